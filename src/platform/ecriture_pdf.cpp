/*
 * Builds a PDF and writes it to a QIODevice as drawing goes on. Each drawing call appends
 * operators to the current page's text buffer, converting device units with a top origin into
 * points with a bottom origin. Pages wait in a batch that is deflated on a few threads and written
 * in page order, while pictures are written as soon as they are first drawn. Fonts gather the
 * glyphs used and the characters these stand for, and come out as TrueType subsets only in
 * Terminer. That last call also writes the shared resources, the page tree, the catalogue and the
 * cross-reference table, so without it the output is not a readable PDF.
 */
#include "platform/ecriture_pdf.h"

#include <QBuffer>
#include <QDateTime>
#include <QIODevice>
#include <QtEndian>

#include <algorithm>
#include <charconv>
#include <cmath>
#include <cstring>
#include <string>
#include <thread>
#include <vector>

namespace {

// Pages deflated together, side by side, before they are written.
constexpr int kPagesParLot = 48;
// zlib level shared by page contents, pictures, font files and character maps.
constexpr int kNiveauCompression = 6;

// Writes a number in fixed notation with a point whatever the locale, since PDF accepts neither
// exponents nor decimal commas. Trailing zeros are cut: 12.50 gives 12.5 and 3.00 gives 3.
void ajouterNombre(std::string& o, double v, int decimales = 2)
{
    char tampon[40];
    // NaN and infinities have no PDF spelling, so they become 0.
    if (!std::isfinite(v))
        v = 0;
    // A value too long for the buffer makes to_chars fail, and 0 is written instead.
    auto [fin, ec] = std::to_chars(tampon, tampon + sizeof tampon, v, std::chars_format::fixed, decimales);
    if (ec != std::errc()) {
        o += '0';
        return;
    }
    char* p = fin;
    // With no decimals there is no point to stop at, and trimming would turn 100 into 1.
    if (decimales > 0) {
        while (p > tampon && p[-1] == '0')
            --p;
        if (p > tampon && p[-1] == '.')
            --p;
    }
    // A tiny negative such as -0.001 is formatted as -0.00 and trimmed to -0; it is written as
    // plain 0.
    if (p - tampon == 2 && tampon[0] == '-' && tampon[1] == '0')
        o += '0';
    else
        o.append(tampon, static_cast<std::size_t>(p - tampon));
}

void ajouterEntier(std::string& o, long long v)
{
    // The longest 64-bit value takes 20 characters, so this conversion cannot run out of room.
    char tampon[24];
    auto [fin, ec] = std::to_chars(tampon, tampon + sizeof tampon, v);
    o.append(tampon, static_cast<std::size_t>(fin - tampon));
}

// Writes exactly four digits and keeps the low 16 bits only, which suits both glyph numbers and
// UTF-16 units.
void ajouterHex4(std::string& o, unsigned v)
{
    static const char chiffres[] = "0123456789ABCDEF";
    o += chiffres[(v >> 12) & 15];
    o += chiffres[(v >> 8) & 15];
    o += chiffres[(v >> 4) & 15];
    o += chiffres[v & 15];
}

// The operator decides the use: rg sets the fill colour, RG the stroke colour. Components run from
// 0 to 1.
void ajouterCouleur(std::string& o, const QColor& c, const char* operateur)
{
    ajouterNombre(o, c.redF(), 3);
    o += ' ';
    ajouterNombre(o, c.greenF(), 3);
    o += ' ';
    ajouterNombre(o, c.blueF(), 3);
    o += ' ';
    o += operateur;
    o += '\n';
}

// A PDF text string: UTF-16BE with its byte order mark, in hexadecimal.
std::string texteHex(const QString& s)
{
    // The mark tells readers the string is UTF-16. "A" becomes <FEFF0041>, and a character outside
    // the basic plane simply gives its two surrogates. Hexadecimal needs no escaping of
    // parentheses or backslashes.
    std::string o = "<FEFF";
    for (const QChar c : s)
        ajouterHex4(o, c.unicode());
    o += '>';
    return o;
}

// Font tables are big-endian. A read that would leave the table gives 0, so the callers can parse
// short or missing tables without checking each offset.
quint16 lu16(const QByteArray& t, qsizetype pos)
{
    if (pos < 0 || pos + 2 > t.size())
        return 0;
    return qFromBigEndian<quint16>(t.constData() + pos);
}
qint16 lis16(const QByteArray& t, qsizetype pos) { return static_cast<qint16>(lu16(t, pos)); }
quint32 lu32(const QByteArray& t, qsizetype pos)
{
    if (pos < 0 || pos + 4 > t.size())
        return 0;
    return qFromBigEndian<quint32>(t.constData() + pos);
}
// Overwrites in place and does nothing when the two bytes do not fit; it never lengthens the
// table.
void ecrire16(QByteArray& t, qsizetype pos, quint16 v)
{
    if (pos >= 0 && pos + 2 <= t.size())
        qToBigEndian<quint16>(v, t.data() + pos);
}
void ajouter32(QByteArray& t, quint32 v)
{
    char b[4];
    qToBigEndian<quint32>(v, b);
    t.append(b, 4);
}
void ajouter16(QByteArray& t, quint16 v)
{
    char b[2];
    qToBigEndian<quint16>(v, b);
    t.append(b, 2);
}

// TrueType table checksum: the sum of big-endian 32-bit words, wrapping modulo 2^32.
quint32 sommeControle(const QByteArray& t)
{
    quint32 somme = 0;
    qsizetype i = 0;
    for (; i + 4 <= t.size(); i += 4)
        somme += qFromBigEndian<quint32>(t.constData() + i);
    // A last partial word counts as if padded with zeros. The six bytes 00 00 00 01 00 02 give 1 +
    // 0x00020000 = 0x00020001.
    if (i < t.size()) {
        char fin[4] = {0, 0, 0, 0};
        std::memcpy(fin, t.constData() + i, static_cast<std::size_t>(t.size() - i));
        somme += qFromBigEndian<quint32>(fin);
    }
    return somme;
}

// A font of the document: its TrueType tables, the glyphs used and the
// characters each stands for.
struct PoliceEcrite {
    QRawFont police;
    QString famille, style;
    int poids = 0;
    int inclinaison = 0;
    int numero = 0;         // resource name /F<n>
    int objet = 0;          // the Type0 font object
    bool valide = false;
    int unitesParEm = 1000;
    int nombreGlyphes = 0;
    QByteArray head, hhea, maxp, hmtx, loca, glyf, cvt, fpgm, prep, post, os2, cmap, name;
    std::vector<double> largeurs;        // advance of each glyph in 1/1000 em
    // One flag per glyph, set while drawing and extended by marquerComposants; it decides which
    // outlines, widths and character mappings are written.
    std::vector<unsigned char> utilise;
    std::vector<QString> caracteres;     // what each glyph stands for, when known
    std::vector<unsigned char> caracteresConnus;

    // Copies what is needed out of the font and checks it. When a required table is missing or
    // short, valide stays false and the per-glyph vectors stay empty, so they must not be indexed.
    explicit PoliceEcrite(const QRawFont& p) : police(p)
    {
        famille = p.familyName();
        style = p.styleName();
        poids = p.weight();
        inclinaison = static_cast<int>(p.style());
        head = p.fontTable("head");
        hhea = p.fontTable("hhea");
        maxp = p.fontTable("maxp");
        hmtx = p.fontTable("hmtx");
        loca = p.fontTable("loca");
        glyf = p.fontTable("glyf");
        cvt = p.fontTable("cvt ");
        fpgm = p.fontTable("fpgm");
        prep = p.fontTable("prep");
        post = p.fontTable("post");
        os2 = p.fontTable("OS/2");
        cmap = p.fontTable("cmap");
        name = p.fontTable("name");
        // The floor of 16 keeps the divisions by the em size away from zero when head is missing.
        unitesParEm = std::max<int>(16, lu16(head, 18));
        nombreGlyphes = lu16(maxp, 4);
        const int formatLoca = lis16(head, 50);
        const qsizetype tailleLoca = formatLoca ? 4 : 2;
        // loca holds one entry more than there are glyphs, because the end of a glyph is the start
        // of the next. With 500 glyphs and long offsets it needs 501 * 4 = 2004 bytes.
        valide = head.size() >= 54 && hhea.size() >= 36 && maxp.size() >= 6 && !glyf.isEmpty() && nombreGlyphes > 0
                 && loca.size() >= (nombreGlyphes + 1) * tailleLoca && !hmtx.isEmpty();
        if (!valide)
            return;
        // hhea says how many advances hmtx stores. Glyphs past that count share the last advance,
        // as in fixed-pitch fonts, hence the min below.
        const int metriques = std::max(1, static_cast<int>(lu16(hhea, 34)));
        largeurs.resize(static_cast<std::size_t>(nombreGlyphes));
        for (int g = 0; g < nombreGlyphes; ++g) {
            const int i = std::min(g, metriques - 1);
            // Each full hmtx entry is four bytes, the advance first. An advance of 1024 in a
            // 2048-unit em gives 500.
            largeurs[static_cast<std::size_t>(g)] = lu16(hmtx, 4LL * i) * 1000.0 / unitesParEm;
        }
        utilise.assign(static_cast<std::size_t>(nombreGlyphes), 0);
        caracteres.resize(static_cast<std::size_t>(nombreGlyphes));
        caracteresConnus.assign(static_cast<std::size_t>(nombreGlyphes), 0);
        // Glyph 0 is always kept: it is the missing-glyph shape, and Glyphes falls back on it for
        // an index out of range.
        utilise[0] = 1;
    }

    // The size is deliberately not compared: outlines scale, so one embedded font serves every
    // size of the same face.
    [[nodiscard]] bool meme(const QRawFont& p) const
    {
        return p.weight() == poids && static_cast<int>(p.style()) == inclinaison && p.familyName() == famille
               && p.styleName() == style;
    }

    // Start and end of a glyph's outline within glyf; equal values mean an empty glyph such as a
    // space.
    [[nodiscard]] std::pair<quint32, quint32> bornesGlyphe(quint32 g) const
    {
        // The short format stores half offsets: entries 50 and 80 stand for bytes 100 to 160.
        if (lis16(head, 50))
            return {lu32(loca, 4LL * g), lu32(loca, 4LL * g + 4)};
        return {2u * lu16(loca, 2LL * g), 2u * lu16(loca, 2LL * g + 2)};
    }

    // The glyphs a composite glyph is made of are kept with it.
    void marquerComposants()
    {
        // Work list of glyphs whose components remain to be looked at, seeded with those drawn
        // directly. Components may be composite in turn, so they are pushed as well.
        std::vector<quint32> aVoir;
        for (int g = 0; g < nombreGlyphes; ++g)
            if (utilise[static_cast<std::size_t>(g)])
                aVoir.push_back(static_cast<quint32>(g));
        while (!aVoir.empty()) {
            const quint32 g = aVoir.back();
            aVoir.pop_back();
            const auto [debut, fin] = bornesGlyphe(g);
            // Skips empty, out of range or truncated outlines, and simple glyphs: only a negative
            // contour count marks a composite one.
            if (fin <= debut || fin > static_cast<quint32>(glyf.size()) || fin - debut < 10
                || lis16(glyf, debut) >= 0)
                continue;
            // The component records follow the ten-byte glyph header of contour count and bounding
            // box.
            qsizetype pos = debut + 10;
            // The counter and the end of the outline both bound the loop, so damaged flags cannot
            // make it run on.
            for (int garde = 0; garde < 256 && pos + 4 <= fin; ++garde) {
                const quint16 drapeaux = lu16(glyf, pos);
                const quint16 composant = lu16(glyf, pos + 2);
                // The flag is set before pushing, so a glyph enters the list once and components
                // that refer to each other cannot loop for ever.
                if (composant < nombreGlyphes && !utilise[composant]) {
                    utilise[composant] = 1;
                    aVoir.push_back(composant);
                }
                // Records vary in length, and the flags give the size: offsets as words or bytes,
                // then an optional scale of one, two or four values of two bytes. With word
                // offsets and no scale a record takes 4 + 4 = 8 bytes.
                pos += 4 + ((drapeaux & 0x0001) ? 4 : 2);
                if (drapeaux & 0x0008)
                    pos += 2;
                else if (drapeaux & 0x0040)
                    pos += 4;
                else if (drapeaux & 0x0080)
                    pos += 8;
                // This bit announces a further component.
                if (!(drapeaux & 0x0020))
                    break;
            }
        }
    }

    // The font file with the outlines of the used glyphs only; the other
    // glyphs keep their number, empty.
    [[nodiscard]] QByteArray sousEnsemble()
    {
        // Must run before the copy below, or a composite such as an accented letter would lose its
        // parts.
        marquerComposants();
        QByteArray nouveauGlyf, nouveauLoca;
        nouveauLoca.reserve((nombreGlyphes + 1) * 4);
        for (int g = 0; g < nombreGlyphes; ++g) {
            // The offset is recorded for unused glyphs too, so theirs equals the next one and they
            // read as empty. Numbers do not shift, which keeps hmtx, cmap, the component
            // references and the glyph codes already in the pages valid.
            ajouter32(nouveauLoca, static_cast<quint32>(nouveauGlyf.size()));
            if (!utilise[static_cast<std::size_t>(g)])
                continue;
            const auto [debut, fin] = bornesGlyphe(static_cast<quint32>(g));
            if (fin > debut && fin <= static_cast<quint32>(glyf.size())) {
                nouveauGlyf.append(glyf.constData() + debut, fin - debut);
                // Padding keeps every outline on a four-byte boundary.
                while (nouveauGlyf.size() % 4)
                    nouveauGlyf.append('\0');
            }
        }
        // The extra entry that closes the last glyph.
        ajouter32(nouveauLoca, static_cast<quint32>(nouveauGlyf.size()));
        QByteArray nouveauHead = head;
        // The field is cleared before the checksum of head is taken, as the font format asks. The
        // write is within bounds because valide requires 54 bytes; data() detaches, so the head
        // member keeps its original bytes.
        std::memset(nouveauHead.data() + 8, 0, 4);   // checkSumAdjustment
        // Must agree with nouveauLoca, which is always written with 32-bit offsets, whatever the
        // source font used.
        ecrire16(nouveauHead, 50, 1);                  // long offsets in loca

        struct Table {
            const char* etiquette;
            QByteArray donnees;
        };
        // The tables a reader needs to draw the glyphs, and those that make
        // the file a whole font for readers that check it (the glyph names
        // left out).
        std::vector<Table> tables;
        if (post.size() >= 32) {
            // Version 3.0 of post means no glyph names, and such a table is just its 32-byte
            // header.
            QByteArray sansNoms = post.left(32);
            qToBigEndian<quint32>(0x00030000, sansNoms.data());
            tables.push_back({"post", sansNoms});
        }
        if (!os2.isEmpty()) tables.push_back({"OS/2", os2});
        if (!cmap.isEmpty()) tables.push_back({"cmap", cmap});
        if (!name.isEmpty()) tables.push_back({"name", name});
        if (!cvt.isEmpty()) tables.push_back({"cvt ", cvt});
        if (!fpgm.isEmpty()) tables.push_back({"fpgm", fpgm});
        tables.push_back({"glyf", nouveauGlyf});
        tables.push_back({"head", nouveauHead});
        tables.push_back({"hhea", hhea});
        tables.push_back({"hmtx", hmtx});
        tables.push_back({"loca", nouveauLoca});
        tables.push_back({"maxp", maxp});
        if (!prep.isEmpty()) tables.push_back({"prep", prep});
        // Sorted by tag, as the table directory must be.
        std::sort(tables.begin(), tables.end(),
                  [](const Table& a, const Table& b) { return std::memcmp(a.etiquette, b.etiquette, 4) < 0; });
        // The directory header carries values for a binary search over the tables. With 10 tables
        // the largest power of two is 8, so it holds 8 * 16 = 128, log2 = 3 and 160 - 128 = 32.
        const auto n = static_cast<quint16>(tables.size());
        quint16 puissance = 1, log2 = 0;
        while (puissance * 2 <= n) {
            puissance *= 2;
            ++log2;
        }
        QByteArray f;
        ajouter32(f, 0x00010000);
        ajouter16(f, n);
        ajouter16(f, static_cast<quint16>(puissance * 16));
        ajouter16(f, log2);
        ajouter16(f, static_cast<quint16>(n * 16 - puissance * 16));
        // Data starts after the 12-byte header and one 16-byte entry per table.
        quint32 position = 12 + 16u * n;
        for (const Table& t : tables) {
            f.append(t.etiquette, 4);
            ajouter32(f, sommeControle(t.donnees));
            ajouter32(f, position);
            ajouter32(f, static_cast<quint32>(t.donnees.size()));
            // The entry holds the exact length while the position moves on by the padded one: a
            // 54-byte head takes 56. The loop below pads the same way, and the two must stay in
            // step or the offsets are wrong.
            position += static_cast<quint32>((t.donnees.size() + 3) & ~qsizetype(3));
        }
        for (const Table& t : tables) {
            f.append(t.donnees);
            while (f.size() % 4)
                f.append('\0');
        }
        return f;
    }

    // Name used after the subset tag in /BaseFont and /FontName. "Open Sans" with style "Bold
    // Italic" gives OpenSans-BoldItalic; Regular adds nothing.
    [[nodiscard]] QString nomPostScript() const
    {
        // Printable ASCII without blanks nor the characters that end a PDF name.
        auto propre = [](const QString& t) {
            QString r;
            for (const QChar c : t)
                if (c.unicode() > 32 && c.unicode() < 127 && !QStringLiteral("()<>[]{}/%#").contains(c))
                    r += c;
            return r;
        };
        QString nom = propre(famille);
        const QString s = propre(style);
        if (!s.isEmpty() && s != QLatin1String("Regular"))
            nom += QLatin1Char('-') + s;
        return nom.isEmpty() ? QStringLiteral("Police") : nom;
    }
};

struct PageEnCours {
    double largeur = 0, hauteur = 0;   // points
    std::string contenu;
};

}   // namespace

struct EcrivainPdf::Etat {
    // Held by reference, so the device must outlive the writer.
    QIODevice& sortie;
    double echelle;   // points per device unit
    bool erreur = false;
    // Bytes sent so far, counted here rather than asked of the device. Offsets in the file are
    // therefore relative to the first byte this writer sends.
    qint64 position = 0;
    std::vector<qint64> positions{0};   // offset of each object, by number
    QString titre, createur;

    // Held by pointer so that a reference to a font stays good when the vector grows. The order
    // gives the resource names: index 0 is /F1.
    std::vector<std::unique_ptr<PoliceEcrite>> polices;
    std::vector<std::pair<qint64, int>> images;   // picture key, object
    std::vector<int> pagesEcrites;                // page objects
    // The pages waiting to be deflated; their buffers serve again for the next ones.
    std::vector<PageEnCours> lot;
    // The first pagesEnAttente entries of lot are in use and the last of them is the current page;
    // entries beyond are only spare buffers.
    std::size_t pagesEnAttente = 0;
    bool pageOuverte = false;

    // What the page's content stream has set, so that it is only set again when it changes.
    PageEnCours* page = nullptr;
    bool enTexte = false;
    int policeCourante = -1;
    // Negative, which no real size equals, so the first text of a page always sets its font.
    double tailleCourante = -1;
    std::optional<QColor> remplissage, contour;
    double epaisseurCourante = -1;

    Etat(QIODevice& s, double unites) : sortie(s), echelle(72.0 / unites) {}

    // Reserves a number without writing anything, so an object can be referred to before its
    // content is known. commencerObjet fills in the offset later.
    int nouvelObjet()
    {
        positions.push_back(0);
        return static_cast<int>(positions.size()) - 1;
    }
    void ecrire(const char* donnees, qint64 taille)
    {
        // Once erreur is set nothing more is sent. Callers need not test each write; Terminer
        // reports the outcome.
        if (erreur || taille <= 0)
            return;
        if (sortie.write(donnees, taille) != taille)
            erreur = true;
        position += taille;
    }
    void ecrire(const std::string& s) { ecrire(s.data(), static_cast<qint64>(s.size())); }
    void ecrire(const QByteArray& s) { ecrire(s.constData(), s.size()); }
    // Must be called just before the object's bytes go out, since the current position becomes its
    // cross-reference entry.
    void commencerObjet(int numero)
    {
        positions[static_cast<std::size_t>(numero)] = position;
        std::string s;
        ajouterEntier(s, numero);
        s += " 0 obj\n";
        ecrire(s);
    }
    void objet(int numero, const std::string& dictionnaire)
    {
        commencerObjet(numero);
        ecrire(dictionnaire);
        ecrire("\nendobj\n", 8);
    }
    // The dictionary comes in with its opening << but not closed; the length and the closing >>
    // are added here. The length covers the data alone, not the line breaks around it.
    void flux(int numero, std::string dictionnaire, const char* donnees, qint64 taille)
    {
        commencerObjet(numero);
        dictionnaire += " /Length ";
        ajouterEntier(dictionnaire, taille);
        dictionnaire += " >>\nstream\n";
        ecrire(dictionnaire);
        ecrire(donnees, taille);
        ecrire("\nendstream\nendobj\n", 18);
    }
    // Here the caller passes bare entries, without <<. "/Length1 500" becomes "<< /Length1 500
    // /Filter /FlateDecode", which flux then completes.
    void fluxComprime(int numero, std::string dictionnaire, const QByteArray& brut)
    {
        const QByteArray z = qCompress(brut, kNiveauCompression);
        dictionnaire = "<< " + dictionnaire + " /Filter /FlateDecode";
        // qCompress puts the length in front of the zlib stream.
        flux(numero, std::move(dictionnaire), z.constData() + 4, std::max<qsizetype>(0, z.size() - 4));
    }

    double x(double v) const { return v * echelle; }
    // PDF measures upwards from the bottom of the page. At 96 units per inch the scale is 0.75, so
    // y = 100 on a page 842 points high gives 842 - 75 = 767. Needs a current page.
    double y(double v) const { return page->hauteur - v * echelle; }

    // Paths and pictures are not allowed inside a text object, so the drawing calls for them start
    // here. The font and size outlive ET, which is why policeCourante and tailleCourante are left
    // alone.
    void sortirDuTexte()
    {
        if (enTexte) {
            page->contenu += "ET\n";
            enTexte = false;
        }
    }
    void couleurRemplissage(const QColor& c)
    {
        if (remplissage != c) {
            ajouterCouleur(page->contenu, c, "rg");
            remplissage = c;
        }
    }
    // The width is already in points here; the callers apply the scale.
    void couleurContour(const QColor& c, double epaisseur)
    {
        if (contour != c) {
            ajouterCouleur(page->contenu, c, "RG");
            contour = c;
        }
        if (epaisseur != epaisseurCourante) {
            ajouterNombre(page->contenu, epaisseur, 3);
            page->contenu += " w\n";
            epaisseurCourante = epaisseur;
        }
    }

    QRawFont dernierePolice;
    int derniereNumero = -1;
    // Returns an index into polices, not the resource number. Consecutive calls with the same raw
    // font skip the search by name.
    int police(const QRawFont& p)
    {
        if (derniereNumero >= 0 && p == dernierePolice)
            return derniereNumero;
        derniereNumero = trouverPolice(p);
        dernierePolice = p;
        return derniereNumero;
    }
    // Finds the face or registers it. The object number is reserved now and the font written by
    // Terminer, when all its glyphs are known.
    int trouverPolice(const QRawFont& p)
    {
        for (std::size_t i = 0; i < polices.size(); ++i)
            if (polices[i]->meme(p))
                return static_cast<int>(i);
        auto nouvelle = std::make_unique<PoliceEcrite>(p);
        nouvelle->numero = static_cast<int>(polices.size()) + 1;
        nouvelle->objet = nouvelObjet();
        // An unusable font counts as an error: output stops from here and Terminer returns false.
        // The entry is still stored, so later calls find it again.
        if (!nouvelle->valide)
            erreur = true;
        polices.push_back(std::move(nouvelle));
        return static_cast<int>(polices.size()) - 1;
    }

    // What the glyphs stand for: first each character's own glyph, then a
    // glyph made of several characters (a ligature) from its place among them.
    void noterCaracteres(PoliceEcrite& f, const quint32* indices, qsizetype nombre, const QString& texte)
    {
        bool tousConnus = true;
        // Cheap exit for ordinary text: once every glyph of the run has its characters, the lookup
        // below is not repeated.
        for (qsizetype j = 0; j < nombre; ++j)
            if (indices[j] < f.caracteresConnus.size() && !f.caracteresConnus[indices[j]]) {
                tousConnus = false;
                break;
            }
        if (tousConnus || texte.isEmpty())
            return;
        // One glyph per character through the font's character map, without shaping; comparing
        // this with the drawn glyphs reveals the ligatures.
        const QList<quint32> propres = f.police.glyphIndexesForString(texte);
        const qsizetype n = std::min(propres.size(), texte.size());
        for (qsizetype i = 0; i < n; ++i) {
            // Glyph 0 stands for whatever the font lacks, so it gets no mapping. When two
            // characters share a glyph, the first one met is kept.
            const quint32 g = propres[i];
            if (g > 0 && g < f.caracteresConnus.size() && !f.caracteresConnus[g]
                && !texte[i].isSurrogate()) {
                f.caracteres[g] = QString(texte[i]);
                f.caracteresConnus[g] = 1;
            }
        }
        // Ligatures: walk the glyphs and the characters together.
        qsizetype i = 0;
        for (qsizetype j = 0; j < nombre && i < n; ++j) {
            const quint32 g = indices[j];
            if (g == propres[i]) {
                ++i;
                continue;
            }
            // The drawn glyph is not the character's own, so it is taken to cover everything up to
            // the character of the next glyph. For "office" drawn as o, ffi, c, e: at i = 1 the
            // search stops on c at k = 4, and the ligature gets the three characters "ffi".
            const quint32 suivant = j + 1 < nombre ? indices[j + 1] : 0;
            qsizetype k = i + 1;
            while (k < n && propres[k] != suivant)
                ++k;
            if (j + 1 < nombre && k == n)
                return;   // the glyphs do not follow the text: leave the rest unknown
            // A longer stretch is unlikely to be one ligature; it is left unmapped, but the walk
            // goes on after it.
            if (g < f.caracteresConnus.size() && !f.caracteresConnus[g] && k - i <= 4) {
                f.caracteres[g] = texte.mid(i, k - i);
                f.caracteresConnus[g] = 1;
            }
            i = k;
        }
    }

    // Deflates the waiting pages in parallel, then writes them one after another from the calling
    // thread, so that page order, object numbers and offsets do not depend on timing.
    void viderLot()
    {
        const std::size_t n = pagesEnAttente;
        if (n == 0)
            return;
        std::vector<QByteArray> comprimes(n);
        // hardware_concurrency may return 0 when unknown; the clamp turns that into one thread.
        const unsigned fils = std::clamp<unsigned>(std::thread::hardware_concurrency(), 1, 4);
        auto travail = [&](unsigned t) {
            // Each worker takes every fils-th page: with 4 threads and 10 pages, worker 1 does 1,
            // 5 and 9. No element is touched by two threads and lot is only read, so no lock is
            // needed.
            for (std::size_t i = t; i < n; i += fils)
                comprimes[i] = qCompress(reinterpret_cast<const uchar*>(lot[i].contenu.data()),
                                         static_cast<qsizetype>(lot[i].contenu.size()), kNiveauCompression);
        };
        if (fils == 1 || n == 1) {
            travail(0);
        } else {
            std::vector<std::thread> ouvriers;
            // Starts no worker whose share would be empty; the calling thread does share 0 itself.
            // All are joined before comprimes is read.
            for (unsigned t = 1; t < std::min<std::size_t>(fils, n); ++t)
                ouvriers.emplace_back(travail, t);
            travail(0);
            for (std::thread& o : ouvriers)
                o.join();
        }
        for (std::size_t i = 0; i < n; ++i) {
            const int contenu = nouvelObjet();
            const QByteArray& z = comprimes[i];
            // As in fluxComprime, the four length bytes qCompress puts first are skipped, because
            // FlateDecode expects a bare zlib stream.
            flux(contenu, "<< /Filter /FlateDecode", z.constData() + 4, std::max<qsizetype>(0, z.size() - 4));
            const int objetPage = nouvelObjet();
            // Objects 2 and 3 are the page tree and the resources shared by every page. Their
            // numbers are fixed by the constructor, and Terminer writes them at the end.
            std::string p = "<< /Type /Page /Parent 2 0 R /MediaBox [0 0 ";
            ajouterNombre(p, lot[i].largeur);
            p += ' ';
            ajouterNombre(p, lot[i].hauteur);
            p += "] /Resources 3 0 R /Contents ";
            ajouterEntier(p, contenu);
            p += " 0 R >>";
            objet(objetPage, p);
            pagesEcrites.push_back(objetPage);
        }
        // Only the count is reset; the buffers keep their memory for the next batch. The page
        // pointer now refers to a written page, so the callers replace it or clear it.
        pagesEnAttente = 0;
    }

    // Writes the five objects of a font: the Type0 font, its descendant, the descriptor, the font
    // file and the map back to Unicode. Text is coded directly by glyph number, hence Identity-H
    // and the identity glyph map.
    void ecrirePolice(PoliceEcrite& f)
    {
        const int descendante = nouvelObjet(), descripteur = nouvelObjet(), fichier = nouvelObjet(),
                  unicode = nouvelObjet();
        // The subset's tag, from the glyphs it holds.
        quint32 h = 2166136261u;
        // Runs before sousEnsemble marks the components, so the tag and the widths below cover the
        // glyphs drawn directly and glyph 0. The same set of glyphs always gives the same tag.
        for (int g = 0; g < f.nombreGlyphes; ++g)
            if (f.utilise[static_cast<std::size_t>(g)])
                h = (h ^ static_cast<quint32>(g)) * 16777619u;
        std::string etiquette;
        // Six letters taken as base 26 digits, lowest first: 27 would give BBAAAA.
        for (int i = 0; i < 6; ++i) {
            etiquette += static_cast<char>('A' + h % 26);
            h /= 26;
        }
        const std::string nom = etiquette + '+' + f.nomPostScript().toStdString();

        std::string s = "<< /Type /Font /Subtype /Type0 /BaseFont /" + nom
                        + " /Encoding /Identity-H /DescendantFonts [";
        ajouterEntier(s, descendante);
        s += " 0 R] /ToUnicode ";
        ajouterEntier(s, unicode);
        s += " 0 R >>";
        objet(f.objet, s);

        s = "<< /Type /Font /Subtype /CIDFontType2 /BaseFont /" + nom
            + " /CIDSystemInfo << /Registry (Adobe) /Ordering (Identity) /Supplement 0 >> /FontDescriptor ";
        ajouterEntier(s, descripteur);
        s += " 0 R /CIDToGIDMap /Identity /DW ";
        ajouterNombre(s, f.largeurs.empty() ? 1000 : f.largeurs[0]);
        s += " /W [";
        // Consecutive used glyphs share one array. Glyphs 3, 4 and 7 with widths 500, 600 and 250
        // give "3 [500 600] 7 [250]"; glyphs not listed take the /DW width.
        for (int g = 0; g < f.nombreGlyphes;) {
            if (!f.utilise[static_cast<std::size_t>(g)]) {
                ++g;
                continue;
            }
            ajouterEntier(s, g);
            s += " [";
            for (; g < f.nombreGlyphes && f.utilise[static_cast<std::size_t>(g)]; ++g) {
                ajouterNombre(s, f.largeurs[static_cast<std::size_t>(g)]);
                s += ' ';
            }
            // Turns the blank after the last width into the closing bracket; a run has at least
            // one glyph, so that blank is there.
            s.back() = ']';
            s += ' ';
        }
        s += "] >>";
        objet(descendante, s);

        // Font units to thousandths of an em: with 2048 units, an ascent of 1900 becomes 928 once
        // rounded.
        const double k = 1000.0 / f.unitesParEm;
        const double montee = lis16(f.hhea, 4) * k, descente = lis16(f.hhea, 6) * k;
        // The capital height exists in OS/2 only from version 2 on; otherwise the ascent stands in
        // for it.
        const double capitales = (f.os2.size() >= 90 && lu16(f.os2, 0) >= 2) ? lis16(f.os2, 88) * k : montee;
        // Signed 16.16 fixed point: 0xFFF40000 is -12 degrees. A missing post table reads as 0,
        // upright.
        const double angle = static_cast<qint32>(lu32(f.post, 4)) / 65536.0;
        // Descriptor flags: 32 marks a nonsymbolic font, 64 an italic one.
        int drapeaux = 32;
        if (angle != 0 || f.inclinaison != 0)
            drapeaux |= 64;
        s = "<< /Type /FontDescriptor /FontName /" + nom + " /Flags ";
        ajouterEntier(s, drapeaux);
        s += " /FontBBox [";
        for (int i = 0; i < 4; ++i) {
            ajouterNombre(s, lis16(f.head, 36 + 2 * i) * k, 0);
            s += i < 3 ? " " : "]";
        }
        s += " /ItalicAngle ";
        ajouterNombre(s, angle);
        s += " /Ascent ";
        ajouterNombre(s, montee, 0);
        s += " /Descent ";
        ajouterNombre(s, descente, 0);
        s += " /CapHeight ";
        ajouterNombre(s, capitales, 0);
        s += " /StemV ";
        // TrueType tables give no stem width, so a plausible one is chosen from the weight.
        ajouterEntier(s, f.poids >= QFont::Bold ? 120 : 80);
        s += " /FontFile2 ";
        ajouterEntier(s, fichier);
        s += " 0 R >>";
        objet(descripteur, s);

        const QByteArray police = f.sousEnsemble();
        std::string d = "/Length1 ";
        // /Length1 is the size of the font file before compression; flux adds the compressed one.
        ajouterEntier(d, police.size());
        fluxComprime(fichier, d, police);

        std::string cmap = "/CIDInit /ProcSet findresource begin\n12 dict begin\nbegincmap\n"
                           "/CIDSystemInfo << /Registry (Adobe) /Ordering (UCS) /Supplement 0 >> def\n"
                           "/CMapName /Adobe-Identity-UCS def\n/CMapType 2 def\n"
                           "1 begincodespacerange\n<0000> <FFFF>\nendcodespacerange\n";
        std::vector<int> connus;
        // Both tests are needed: letters that were only drawn as part of a ligature are known but
        // not used, and some used glyphs have no known characters.
        for (int g = 1; g < f.nombreGlyphes; ++g)
            if (f.utilise[static_cast<std::size_t>(g)] && f.caracteresConnus[static_cast<std::size_t>(g)])
                connus.push_back(g);
        // A bfchar block may hold at most 100 entries, so 250 glyphs are written as 100, 100 and
        // 50.
        for (std::size_t debut = 0; debut < connus.size(); debut += 100) {
            const std::size_t fin = std::min(connus.size(), debut + 100);
            ajouterEntier(cmap, static_cast<long long>(fin - debut));
            cmap += " beginbfchar\n";
            for (std::size_t i = debut; i < fin; ++i) {
                cmap += '<';
                ajouterHex4(cmap, static_cast<unsigned>(connus[i]));
                cmap += "> <";
                // A ligature maps to several units in a row, so that copying or searching text
                // finds its letters: ffi gives <006600660069>.
                for (const QChar c : f.caracteres[static_cast<std::size_t>(connus[i])])
                    ajouterHex4(cmap, c.unicode());
                cmap += ">\n";
            }
            cmap += "endbfchar\n";
        }
        cmap += "endcmap\nCMapName currentdict /CMap defineresource pop\nend\nend\n";
        fluxComprime(unicode, {}, QByteArray::fromStdString(cmap));
    }
};

// Writes the header at once, so the device must already be open for writing.
EcrivainPdf::EcrivainPdf(QIODevice& sortie, double unitesParPouce)
    : d(std::make_unique<Etat>(sortie, unitesParPouce))
{
    // Entry 0 is the head of the free list, and the next number handed out is 4.
    d->positions.resize(4, 0);   // 1 catalogue, 2 page tree, 3 resources
    // The comment line with four bytes above 127 tells transfer tools that the file is binary.
    d->ecrire(std::string("%PDF-1.4\n%\xE2\xE3\xCF\xD3\n"));
}

// Defined here, where Etat is a complete type. It does not finish the document; only Terminer
// does.
EcrivainPdf::~EcrivainPdf() = default;

// Kept until Terminer writes the information object, so it may be set at any time before that.
void EcrivainPdf::DefinirTitre(const QString& titre) { d->titre = titre; }
void EcrivainPdf::DefinirCreateur(const QString& createur) { d->createur = createur; }

// Takes the page size in device units. The batch is flushed when the 49th page is asked for, not
// when the 48th is filled, because that one may still be drawn on.
void EcrivainPdf::CommencerPage(double largeur, double hauteur)
{
    if (d->pagesEnAttente >= kPagesParLot)
        d->viderLot();
    if (d->lot.size() <= d->pagesEnAttente)
        d->lot.emplace_back();
    // Taken after any emplace_back, which may move the pages and leave an older pointer dangling.
    d->page = &d->lot[d->pagesEnAttente++];
    d->page->largeur = largeur * d->echelle;
    d->page->hauteur = hauteur * d->echelle;
    // assign drops the old text but keeps the buffer's memory. The operators choose projecting
    // square line ends and bevelled joins for the whole page.
    d->page->contenu.assign("2 J 2 j\n");
    d->enTexte = false;
    d->policeCourante = -1;
    d->tailleCourante = -1;
    // These are the values a PDF page starts with, black and a width of 1, so drawing in them
    // emits no operator.
    d->remplissage = QColor(Qt::black);
    d->contour = QColor(Qt::black);
    d->epaisseurCourante = 1;
}

// Draws a shaped run. Positions are relative to origine, in device units, and texte is the source
// text, used only to make the result searchable.
void EcrivainPdf::Glyphes(const QRawFont& police, const quint32* indices, const QPointF* positions, qsizetype nombre,
                          QPointF origine, const QColor& couleur, const QString& texte, bool souligne)
{
    if (!d->page || nombre <= 0)
        return;
    const int numero = d->police(police);
    PoliceEcrite& f = *d->polices[static_cast<std::size_t>(numero)];
    if (!f.valide)
        return;
    d->noterCaracteres(f, indices, nombre, texte);
    std::string& o = d->page->contenu;
    if (!d->enTexte) {
        o += "BT\n";
        d->enTexte = true;
    }
    // Pixels to points: 16 pixels at 96 units per inch is 12 points.
    const double taille = police.pixelSize() * d->echelle;
    if (numero != d->policeCourante || taille != d->tailleCourante) {
        o += "/F";
        ajouterEntier(o, f.numero);
        o += ' ';
        ajouterNombre(o, taille, 3);
        o += " Tf\n";
        d->policeCourante = numero;
        d->tailleCourante = taille;
    }
    d->couleurRemplissage(couleur);

    // One string per baseline; a glyph placed off the font's own advance gets
    // a correction in thousandths of the size.
    const double unite = taille / 1000.0;
    // plume follows where the reader's pen will stand after the glyphs written so far, judged by
    // the widths the font declares.
    double plume = 0, ligneY = 0;
    bool ouvert = false;
    for (qsizetype i = 0; i < nombre; ++i) {
        const quint32 g = indices[i] < static_cast<quint32>(f.nombreGlyphes) ? indices[i] : 0;
        // This mark is what brings the glyph into the embedded subset.
        f.utilise[g] = 1;
        const double gx = d->x(origine.x() + positions[i].x());
        const double gy = d->y(origine.y() + positions[i].y());
        // A new baseline needs its own text matrix; differences under a thousandth of a point are
        // rounding noise.
        if (!ouvert || std::abs(gy - ligneY) > 0.001) {
            if (ouvert)
                o += ">] TJ\n";
            o += "1 0 0 1 ";
            ajouterNombre(o, gx);
            o += ' ';
            ajouterNombre(o, gy);
            o += " Tm [<";
            plume = gx;
            ligneY = gy;
            ouvert = true;
        } else if (const double ecart = gx - plume; std::abs(ecart) > 0.01 && unite > 0) {
            // Numbers in TJ are subtracted, hence the minus sign. At 12 points a thousandth is
            // 0.012, so a glyph 0.6 point further right gives -50.
            const long long correction = std::llround(-ecart / unite);
            if (correction != 0) {
                o += '>';
                ajouterEntier(o, correction);
                o += '<';
                // Moves by the rounded correction actually written, not by the gap, so rounding
                // errors do not add up along the line.
                plume -= static_cast<double>(correction) * unite;
            }
        }
        ajouterHex4(o, g);
        plume += f.largeurs[g] * unite;
    }
    o += ">] TJ\n";

    // The underline is a filled bar from the first glyph to the end of the last one's advance, at
    // least one device unit thick. Everything here stays in device units because Rectangle applies
    // the scale.
    if (souligne) {
        const qsizetype dernier = nombre - 1;
        const QList<QPointF> avances = police.advancesForGlyphIndexes(QList<quint32>{indices[dernier]});
        const double debut = origine.x() + positions[0].x();
        const double fin = origine.x() + positions[dernier].x() + (avances.isEmpty() ? 0 : avances[0].x());
        const double base = origine.y() + positions[0].y() + police.underlinePosition();
        const double epaisseur = std::max(1.0, police.lineThickness());
        Rectangle(QRectF(debut, base - epaisseur / 2, fin - debut, epaisseur), couleur, std::nullopt, 0);
    }
}

void EcrivainPdf::Trait(QPointF debut, QPointF fin, double epaisseur, const QColor& couleur)
{
    if (!d->page)
        return;
    d->sortirDuTexte();
    // Colour and width come before the path, since they may not be set between building a path and
    // painting it.
    d->couleurContour(couleur, epaisseur * d->echelle);
    std::string& o = d->page->contenu;
    ajouterNombre(o, d->x(debut.x()));
    o += ' ';
    ajouterNombre(o, d->y(debut.y()));
    o += " m ";
    ajouterNombre(o, d->x(fin.x()));
    o += ' ';
    ajouterNombre(o, d->y(fin.y()));
    o += " l S\n";
}

// An absent colour means that part is not painted; with neither, nothing is written. Width and
// frame are in device units.
void EcrivainPdf::Rectangle(const QRectF& cadre, std::optional<QColor> fond, std::optional<QColor> trait,
                            double epaisseur)
{
    if (!d->page || (!fond && !trait))
        return;
    d->sortirDuTexte();
    if (fond)
        d->couleurRemplissage(*fond);
    if (trait)
        d->couleurContour(*trait, epaisseur * d->echelle);
    std::string& o = d->page->contenu;
    ajouterNombre(o, d->x(cadre.left()));
    o += ' ';
    // re wants the lower left corner, which is the frame's bottom edge once y is turned over. A
    // frame from y = 100 to 140, on 842 points at scale 0.75, starts at 737 and is 30 high, ending
    // at 767.
    ajouterNombre(o, d->y(cadre.bottom()));
    o += ' ';
    ajouterNombre(o, cadre.width() * d->echelle);
    o += ' ';
    ajouterNombre(o, cadre.height() * d->echelle);
    // B fills and strokes, f fills only, S strokes only.
    o += fond && trait ? " re B\n" : fond ? " re f\n" : " re S\n";
}

void EcrivainPdf::Image(const QImage& image, const QRectF& cadre)
{
    if (!d->page || image.isNull() || cadre.width() <= 0 || cadre.height() <= 0)
        return;
    d->sortirDuTexte();
    int numero = 0;
    // cacheKey identifies the picture's contents, so a logo repeated on every page through copies
    // of one QImage is embedded once.
    for (std::size_t i = 0; i < d->images.size(); ++i)
        if (d->images[i].first == image.cacheKey())
            numero = static_cast<int>(i) + 1;
    if (numero == 0) {
        const bool alpha = image.hasAlphaChannel();
        const QImage rgb = image.convertToFormat(QImage::Format_RGB888);
        QByteArray pixels, masque;
        pixels.reserve(static_cast<qsizetype>(rgb.width()) * rgb.height() * 3);
        // Copied row by row because QImage pads its rows to four bytes: 5 pixels use 15 bytes of a
        // 16-byte row, and the padding must not reach the PDF.
        for (int ligne = 0; ligne < rgb.height(); ++ligne)
            pixels.append(reinterpret_cast<const char*>(rgb.constScanLine(ligne)), rgb.width() * 3);
        int objetMasque = 0;
        if (alpha) {
            // PDF keeps transparency in a separate grey picture, tied to the colours by /SMask;
            // the RGB conversion above has no alpha left.
            const QImage a = image.convertToFormat(QImage::Format_ARGB32);
            masque.reserve(static_cast<qsizetype>(a.width()) * a.height());
            for (int ligne = 0; ligne < a.height(); ++ligne) {
                const auto* p = reinterpret_cast<const QRgb*>(a.constScanLine(ligne));
                for (int c = 0; c < a.width(); ++c)
                    masque.append(static_cast<char>(qAlpha(p[c])));
            }
            objetMasque = d->nouvelObjet();
            std::string m = "/Type /XObject /Subtype /Image /Width ";
            ajouterEntier(m, a.width());
            m += " /Height ";
            ajouterEntier(m, a.height());
            m += " /ColorSpace /DeviceGray /BitsPerComponent 8";
            d->fluxComprime(objetMasque, m, masque);
        }
        const int objetImage = d->nouvelObjet();
        std::string s = "/Type /XObject /Subtype /Image /Width ";
        ajouterEntier(s, rgb.width());
        s += " /Height ";
        ajouterEntier(s, rgb.height());
        s += " /ColorSpace /DeviceRGB /BitsPerComponent 8";
        if (objetMasque) {
            s += " /SMask ";
            ajouterEntier(s, objetMasque);
            s += " 0 R";
        }
        d->fluxComprime(objetImage, s, pixels);
        d->images.emplace_back(image.cacheKey(), objetImage);
        // Position in the list plus one, the same rule by which Terminer names the /Im resources.
        numero = static_cast<int>(d->images.size());
    }
    std::string& o = d->page->contenu;
    // A picture fills a unit square, which the matrix stretches to the frame: 200 by 100 units at
    // scale 0.75 gives 150 0 0 75. q and Q confine the matrix to this picture, so the remembered
    // colours and font stay true.
    o += "q ";
    ajouterNombre(o, cadre.width() * d->echelle, 3);
    o += " 0 0 ";
    ajouterNombre(o, cadre.height() * d->echelle, 3);
    o += ' ';
    ajouterNombre(o, d->x(cadre.left()), 3);
    o += ' ';
    ajouterNombre(o, d->y(cadre.bottom()), 3);
    o += " cm /Im";
    ajouterEntier(o, numero);
    o += " Do Q\n";
}

// Finishes the document; call it once, after the last page. It returns false when a write failed
// or a font was unusable. The device is not closed here.
bool EcrivainPdf::Terminer()
{
    if (d->enTexte && d->page)
        d->sortirDuTexte();
    // Pages go out before the resources and the page tree, which need the complete lists of fonts,
    // pictures and page objects.
    d->viderLot();
    d->page = nullptr;
    for (auto& f : d->polices)
        if (f->valide)
            d->ecrirePolice(*f);

    std::string r = "<< /ProcSet [/PDF /Text /ImageB /ImageC] /Font <<";
    for (const auto& f : d->polices) {
        r += " /F";
        ajouterEntier(r, f->numero);
        r += ' ';
        ajouterEntier(r, f->objet);
        r += " 0 R";
    }
    r += " >> /XObject <<";
    for (std::size_t i = 0; i < d->images.size(); ++i) {
        r += " /Im";
        ajouterEntier(r, static_cast<long long>(i) + 1);
        r += ' ';
        ajouterEntier(r, d->images[i].second);
        r += " 0 R";
    }
    r += " >> >>";
    d->objet(3, r);

    // Kids follows the order in which pages were written, which is the reading order.
    std::string p = "<< /Type /Pages /Kids [";
    for (const int page : d->pagesEcrites) {
        ajouterEntier(p, page);
        p += " 0 R ";
    }
    p += "] /Count ";
    ajouterEntier(p, static_cast<long long>(d->pagesEcrites.size()));
    p += " >>";
    d->objet(2, p);
    d->objet(1, "<< /Type /Catalog /Pages 2 0 R >>");

    const int info = d->nouvelObjet();
    std::string i = "<< /Producer " + texteHex(QStringLiteral("TARVO GESTION"));
    if (!d->titre.isEmpty())
        i += " /Title " + texteHex(d->titre);
    if (!d->createur.isEmpty())
        i += " /Creator " + texteHex(d->createur);
    // The time is in UTC, which the Z states. It is plain digits, so it can stand between
    // parentheses without escaping.
    i += " /CreationDate (D:" + QDateTime::currentDateTimeUtc().toString(QStringLiteral("yyyyMMddHHmmss")).toStdString()
         + "Z) >>";
    d->objet(info, i);

    // Taken before the table is written, because startxref must point at the word xref itself.
    const qint64 xref = d->position;
    std::string x = "xref\n0 ";
    ajouterEntier(x, static_cast<long long>(d->positions.size()));
    x += "\n0000000000 65535 f \n";
    for (std::size_t n = 1; n < d->positions.size(); ++n) {
        char ligne[24];
        // Readers find an entry by its number, so each must be exactly 20 bytes, including the
        // blank before the line break. The header takes 15 bytes, so the first object written
        // reads 0000000015 00000 n.
        std::snprintf(ligne, sizeof ligne, "%010lld 00000 n \n", static_cast<long long>(d->positions[n]));
        x += ligne;
    }
    x += "trailer\n<< /Size ";
    // /Size counts entry 0 too, so it is the highest object number plus one.
    ajouterEntier(x, static_cast<long long>(d->positions.size()));
    x += " /Root 1 0 R /Info ";
    ajouterEntier(x, info);
    x += " 0 R >>\nstartxref\n";
    ajouterEntier(x, xref);
    x += "\n%%EOF\n";
    d->ecrire(x);
    return !d->erreur;
}
