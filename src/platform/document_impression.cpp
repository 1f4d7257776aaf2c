#include "platform/document_impression.h"

#include "common/durabilite.h"
#include "platform/ecriture_pdf.h"
#include "platform/systeme_impression.h"

#include <QDataStream>
#include <QFile>
#include <QFontMetricsF>
#include <QGlyphRun>
#include <QHash>
#include <QPageLayout>
#include <QPageSize>
#include <QPainter>
#include <QPdfWriter>
#include <QRawFont>
#include <QPrintDialog>
#include <QPrinter>
#include <QRegularExpression>
#include <QSaveFile>
#include <QTextLayout>

#include <algorithm>
#include <array>
#include <cstdint>
#include <cmath>
#include <malloc.h>

namespace {

constexpr double kCmParPouce = 2.54;
constexpr double kDpiMesure = 1200.0;   // resolution at which layouts are measured
constexpr double kEspaceColonnesPage = 0.5;   // cm between two page columns
constexpr double kMargeVerticaleCellule = 0.03;

// The paint device on which texts are measured while the pages are laid out,
// so that the layout does not depend on the screen.
const QPaintDevice& deviceMesure()
{
    static const QImage image = [] {
        QImage i(1, 1, QImage::Format_RGB32);
        const int dpm = static_cast<int>(std::lround(kDpiMesure / 0.0254));
        i.setDotsPerMeterX(dpm);
        i.setDotsPerMeterY(dpm);
        return i;
    }();
    return image;
}

QFont policeQt(const PoliceDocument& p)
{
    QFont f(PoliceSubstituee(p.nom));
    f.setPointSizeF(p.taille > 0 ? p.taille : 10.0);
    f.setBold(p.gras);
    f.setItalic(p.italique);
    f.setUnderline(p.souligne);
    return f;
}

Qt::Alignment flagsQt(Alignement a)
{
    switch (a) {
    case Alignement::GaucheHaut: return Qt::AlignLeft | Qt::AlignTop;
    case Alignement::CentreHaut: return Qt::AlignHCenter | Qt::AlignTop;
    case Alignement::DroiteHaut: return Qt::AlignRight | Qt::AlignTop;
    case Alignement::GaucheMilieu: return Qt::AlignLeft | Qt::AlignVCenter;
    case Alignement::CentreMilieu: return Qt::AlignHCenter | Qt::AlignVCenter;
    case Alignement::DroiteMilieu: return Qt::AlignRight | Qt::AlignVCenter;
    case Alignement::GaucheBas: return Qt::AlignLeft | Qt::AlignBottom;
    case Alignement::CentreBas: return Qt::AlignHCenter | Qt::AlignBottom;
    case Alignement::DroiteBas: return Qt::AlignRight | Qt::AlignBottom;
    case Alignement::JustifieHaut: return Qt::AlignJustify | Qt::AlignTop;
    case Alignement::JustifieMilieu: return Qt::AlignJustify | Qt::AlignVCenter;
    case Alignement::JustifieBas: return Qt::AlignJustify | Qt::AlignBottom;
    }
    return Qt::AlignLeft | Qt::AlignTop;
}

Alignement alignementDeFlags(Qt::Alignment f)
{
    const int v = (f & Qt::AlignVCenter) ? 1 : (f & Qt::AlignBottom) ? 2 : 0;
    if (f & Qt::AlignJustify)
        return static_cast<Alignement>(static_cast<int>(Alignement::JustifieHaut) + v);
    const int h = (f & Qt::AlignHCenter) ? 1 : (f & Qt::AlignRight) ? 2 : 0;
    return static_cast<Alignement>(v * 3 + h);
}

QString texteAffiche(QString t)
{
    if (!t.contains(QLatin1Char('\r')))
        return t;
    t.replace(QLatin1String("\r\n"), QLatin1String("\n"));
    t.replace(QLatin1Char('\r'), QLatin1Char('\n'));
    return t;
}

// Lays a text out in lines of `largeur` device units with the line spacing
// in percent; returns the total height. A justified layout spreads the words
// of each line but the last of a paragraph when its lines are drawn.
double disposer(QTextLayout& layout, double largeur, int interligne, bool retour, bool justifie = false)
{
    QTextOption option;
    option.setWrapMode(retour ? QTextOption::WrapAtWordBoundaryOrAnywhere : QTextOption::NoWrap);
    if (justifie)
        option.setAlignment(Qt::AlignJustify);
    layout.setTextOption(option);
    double y = 0;
    layout.beginLayout();
    for (QTextLine ligne = layout.createLine(); ligne.isValid(); ligne = layout.createLine()) {
        ligne.setLineWidth(largeur);
        ligne.setPosition(QPointF(0, y));
        y += ligne.height() * interligne / 100.0;
    }
    layout.endLayout();
    return y;
}

// Lays a text out in its box (lines at the top, middle or bottom of the box,
// each left, centred, right or justified) and hands each line with its
// position over.
template <class Dessiner>
void disposerDansCadre(QTextLayout& layout, const QRectF& cadre, Qt::Alignment a, int interligne, bool retour,
                       Dessiner&& dessiner)
{
    const double hauteur = disposer(layout, cadre.width(), interligne, retour, (a & Qt::AlignJustify) != 0);
    double y = cadre.top();
    if (a & Qt::AlignVCenter)
        y += (cadre.height() - hauteur) / 2;
    else if (a & Qt::AlignBottom)
        y += cadre.height() - hauteur;
    for (int i = 0; i < layout.lineCount(); ++i) {
        const QTextLine ligne = layout.lineAt(i);
        double x = cadre.left();
        if (a & Qt::AlignHCenter)
            x += (cadre.width() - ligne.naturalTextWidth()) / 2;
        else if (a & Qt::AlignRight)
            x += cadre.width() - ligne.naturalTextWidth();
        dessiner(ligne, QPointF(x, y));
    }
}

bool memesPolices(const PoliceDocument& a, const PoliceDocument& b)
{
    return a.taille == b.taille && a.gras == b.gras && a.italique == b.italique && a.souligne == b.souligne
           && a.nom == b.nom;
}

// A font on one paint device with the advances of the Latin-1 characters, read
// once: a table of thousands of cells uses a handful of fonts and characters.
struct MesurePolice {
    PoliceDocument police;
    int dpiX = 0, dpiY = 0;
    QFont font;
    QFontMetricsF metriques;
    mutable std::array<float, 256> avances;   // < 0: not read yet

    MesurePolice(const PoliceDocument& p, const QFont& f, const QPaintDevice* device)
        : police(p), dpiX(device->logicalDpiX()), dpiY(device->logicalDpiY()), font(f, device),
          metriques(font, device)
    {
        avances.fill(-1.0f);
    }

    // True when `texte`, on one line, surely fits in `largeur` device units
    // without shaping it: kerning and ligatures only narrow a Latin text, so
    // the sum of the characters' advances with a margin is an upper bound.
    // False means "not sure": the shaped width decides.
    [[nodiscard]] bool tientSurUneLigne(const QString& texte, double largeur) const
    {
        double total = 0;
        for (const QChar c : texte) {
            const char16_t u = c.unicode();
            if (u >= 256 || u < 32)
                return false;
            float& a = avances[u];
            if (a < 0)
                a = static_cast<float>(metriques.horizontalAdvance(c));
            total += a;
        }
        return total * 1.03 + 1.0 <= largeur;
    }

    // A text of one line shaped once on this font and device: its glyphs
    // placed from the line's top-left corner, its advance and its height.
    struct Ligne {
        QList<QGlyphRun> glyphes;
        double avance = 0;
        double hauteur = 0;
        double montee = 0;
    };
    [[nodiscard]] static Ligne faconner(const QString& texte, const QFont& font, const QPaintDevice* device)
    {
        QTextLayout layout(texte, font, device);
        QTextOption option;
        option.setWrapMode(QTextOption::NoWrap);
        option.setFlags(QTextOption::IncludeTrailingSpaces);
        layout.setTextOption(option);
        layout.beginLayout();
        QTextLine l = layout.createLine();
        if (l.isValid())
            l.setPosition(QPointF(0, 0));
        layout.endLayout();   // lays the line out, on one line of any width
        Ligne r;
        if (layout.lineCount() == 1) {
            const QTextLine ligne = layout.lineAt(0);
            r.avance = ligne.horizontalAdvance();
            r.hauteur = ligne.ascent() + ligne.descent();
            r.montee = ligne.ascent();
            r.glyphes = layout.glyphRuns();
        }
        return r;
    }
    // Reports repeat many of their texts (dates, codes, accounts, amounts):
    // each is shaped once per font, however many cells show it.
    [[nodiscard]] const Ligne& ligne(const QString& texte, const QPaintDevice* device) const
    {
        if (const auto it = lignes.constFind(texte); it != lignes.constEnd())
            return *it;
        if (lignes.size() >= 50000)
            lignes.clear();
        return *lignes.insert(texte, faconner(texte, font, device));
    }
    mutable QHash<QString, Ligne> lignes;

    // Placement of a plain text of one line without shaping it: each glyph
    // follows the one before by its character's advance and the kerning of the
    // pair, both read once from the shaper (one character, then the pairs met
    // in a text). Fonts kern by pairs, so the glyphs land exactly where the
    // shaper puts them; a pair the shaper does not keep as two glyphs of their
    // own (a ligature, a soft hyphen) leaves the text to the shaper. A ledger
    // of thousands of distinct labels, dates and amounts is then placed without
    // laying out each of them.
    struct Placement {
        QRawFont police;
        std::vector<quint32> glyphes;
        std::vector<QPointF> positions;   // baseline origins from the line's top-left corner
        double avance = 0;
        double hauteur = 0;
    };
    // False when the text has a character or a pair this placement does not know.
    [[nodiscard]] bool placer(const QString& texte, const QPaintDevice* device, Placement& sortie) const
    {
        static constexpr char16_t kCp1252[] = u"\u20AC\u201A\u0192\u201E\u2026\u2020\u2021\u02C6\u2030\u0160\u2039\u0152"
                                              u"\u017D\u2018\u2019\u201C\u201D\u2022\u2013\u2014\u02DC\u2122\u0161\u203A"
                                              u"\u0153\u017E\u0178";
        constexpr int kCaracteres = 256 + 27;
        if (!rapide) {
            rapide = std::make_unique<Rapide>();
            rapide->caracteres.resize(kCaracteres);
            rapide->paires.assign(static_cast<std::size_t>(kCaracteres) * kCaracteres, Paire{});
        }
        Rapide& r = *rapide;
        const qsizetype n = texte.size();
        if (n == 0)
            return false;
        r.indices.resize(static_cast<std::size_t>(n));
        for (qsizetype i = 0; i < n; ++i) {
            const char16_t u = texte[i].unicode();
            int c = -1;
            if (u < 256) {
                c = u;
            } else {
                for (int j = 0; j < 27; ++j)
                    if (kCp1252[j] == u) {
                        c = 256 + j;
                        break;
                    }
            }
            if (c < 0)
                return false;
            Caractere& car = r.caracteres[static_cast<std::size_t>(c)];
            if (car.etat == 0) {
                const Ligne l = faconner(QString(QChar(u)), font, device);
                car.etat = -1;
                if (l.glyphes.size() == 1 && l.glyphes[0].glyphIndexes().size() == 1) {
                    if (!r.pret) {
                        r.police = l.glyphes[0].rawFont();
                        r.montee = l.montee;
                        r.hauteur = l.hauteur;
                        r.pret = true;
                    }
                    if (l.glyphes[0].rawFont() == r.police && l.montee == r.montee && l.hauteur == r.hauteur) {
                        car.glyphe = l.glyphes[0].glyphIndexes()[0];
                        car.avance = l.avance;
                        car.etat = 1;
                    }
                }
            }
            if (car.etat < 0)
                return false;
            r.indices[static_cast<std::size_t>(i)] = static_cast<std::uint16_t>(c);
        }
        sortie.police = r.police;
        sortie.glyphes.resize(static_cast<std::size_t>(n));
        sortie.positions.resize(static_cast<std::size_t>(n));
        double x = 0;
        for (qsizetype i = 0; i < n; ++i) {
            const Caractere& car = r.caracteres[r.indices[static_cast<std::size_t>(i)]];
            sortie.glyphes[static_cast<std::size_t>(i)] = car.glyphe;
            sortie.positions[static_cast<std::size_t>(i)] = QPointF(x, r.montee);
            x += car.avance;
            if (i + 1 < n) {
                const std::size_t c1 = r.indices[static_cast<std::size_t>(i)],
                                  c2 = r.indices[static_cast<std::size_t>(i) + 1];
                Paire& p = r.paires[c1 * kCaracteres + c2];
                if (p.etat == 0) {
                    const Ligne l = faconner(texte.mid(i, 2), font, device);
                    p.etat = -1;
                    if (l.glyphes.size() == 1 && l.glyphes[0].rawFont() == r.police
                        && l.glyphes[0].glyphIndexes().size() == 2
                        && l.glyphes[0].glyphIndexes()[0] == car.glyphe
                        && l.glyphes[0].glyphIndexes()[1] == r.caracteres[c2].glyphe) {
                        p.crenage = l.glyphes[0].positions()[1].x() - car.avance;
                        p.etat = 1;
                    }
                }
                if (p.etat < 0)
                    return false;
                x += p.crenage;
            }
        }
        sortie.avance = x;
        sortie.hauteur = r.hauteur;
        return true;
    }
    struct Caractere {
        quint32 glyphe = 0;
        double avance = 0;
        signed char etat = 0;   // 0 not read yet, 1 known, -1 left to the shaper
    };
    struct Paire {
        float crenage = 0;
        signed char etat = 0;
    };
    struct Rapide {
        bool pret = false;
        QRawFont police;
        double montee = 0, hauteur = 0;
        std::vector<Caractere> caracteres;
        std::vector<Paire> paires;
        std::vector<std::uint16_t> indices;
    };
    mutable std::unique_ptr<Rapide> rapide;
};

// The fonts already made, by device resolution (the layout's measuring image,
// the screen, the PDF writer, the printer).
const MesurePolice& mesure(const PoliceDocument& police, const QPaintDevice* device)
{
    static std::vector<std::unique_ptr<MesurePolice>> cache;
    const int dpiX = device->logicalDpiX(), dpiY = device->logicalDpiY();
    for (const auto& m : cache)
        if (m->dpiX == dpiX && m->dpiY == dpiY && memesPolices(m->police, police))
            return *m;
    if (cache.size() >= 32)
        cache.erase(cache.begin());
    cache.push_back(std::make_unique<MesurePolice>(police, policeQt(police), device));
    return *cache.back();
}

const MesurePolice& mesure(const PoliceDocument& police) { return mesure(police, &deviceMesure()); }

// Height in cm of a text in a box of `largeurCm`.
double hauteurTexte(const QString& texte, const PoliceDocument& police, double largeurCm, int interligne)
{
    const double k = kDpiMesure / kCmParPouce;
    const MesurePolice& m = mesure(police);
    const QFontMetricsF& fm = m.metriques;
    if (texte.isEmpty())
        return fm.height() / k;
    const double largeur = std::max(1.0, largeurCm * k);
    if (!texte.contains(QLatin1Char('\n'))
        && (m.tientSurUneLigne(texte, largeur) || fm.horizontalAdvance(texte) <= largeur))
        return fm.height() * interligne / 100.0 / k;
    QTextLayout layout(QString(texte).replace(QLatin1Char('\n'), QChar::LineSeparator), m.font, &deviceMesure());
    return disposer(layout, largeur, interligne, true) / k;
}

// The glyphs of a page's simple text cells that share a font and a colour,
// placed on the page, waiting to be drawn together.
struct LotGlyphes {
    QRawFont police;
    QColor couleur;
    QList<quint32> indices;
    QList<QPointF> positions;
};

// What the painter was last given, so that a page of cells changes the font
// and the pen only where they differ from the cell before, and the glyphs of
// the page's simple cells not drawn yet.
//
// Each text the PDF writer is given costs it a saved and restored graphic
// state, a colour, a text block and a font selection around its glyphs: on a
// page of several hundred short cells that is as much output (and deflating)
// as the glyphs themselves. The glyphs of consecutive cells are therefore
// drawn as one run per font and colour, at the very same positions, before
// anything else is drawn on the page (a fill, a frame, a line, a picture or a
// text that takes the general path), so that what overlaps stays as it was.
struct EtatPeintre {
    const MesurePolice* police = nullptr;
    std::optional<QColor> couleur;
    std::vector<LotGlyphes> lots;
    bool enAttente = false;

    void ajouter(const QGlyphRun& run, QPointF origine, const QColor& c)
    {
        auto it = std::find_if(lots.begin(), lots.end(),
                               [&](const LotGlyphes& l) { return l.couleur == c && l.police == run.rawFont(); });
        if (it == lots.end()) {
            lots.push_back(LotGlyphes{run.rawFont(), c, {}, {}});
            it = lots.end() - 1;
        }
        it->indices.append(run.glyphIndexes());
        for (const QPointF& pt : run.positions())
            it->positions.append(origine + pt);
        enAttente = true;
    }

    void dessinerEnAttente(QPainter& p)
    {
        if (!enAttente)
            return;
        enAttente = false;
        for (LotGlyphes& l : lots) {
            if (l.indices.isEmpty())
                continue;
            if (couleur != l.couleur) {
                p.setPen(l.couleur);
                couleur = l.couleur;
            }
            QGlyphRun run;
            run.setRawFont(l.police);
            run.setGlyphIndexes(l.indices);
            run.setPositions(l.positions);
            p.drawGlyphRun(QPointF(0, 0), run);
            l.indices.clear();
            l.positions.clear();
        }
    }
};

// Most cells of a report hold one short line of plain left-to-right text: its
// shaped glyphs are placed in the box where the painter's own text drawing
// would put them (line at the box's top, middle or bottom, then left, centred
// or right), without laying the text out again. That is for one line of
// plain text that surely fits its box: not several lines, tabs and control
// characters, right-to-left or complex scripts, underlined or struck-out fonts.
bool texteSimple(const QString& texte, const MesurePolice& police, double largeur)
{
    if (police.font.underline() || police.font.strikeOut() || police.font.overline())
        return false;
    for (const QChar c : texte) {
        const char16_t u = c.unicode();
        if (u < 32 || u >= 0x0590 || (u >= 0x7F && u < 0xA0))
            return false;
    }
    return texte.back() != QLatin1Char(' ') && police.tientSurUneLigne(texte, largeur);
}

// The top-left corner of a line of `avance` by `hauteur` in its box; false
// when it does not fit.
bool placerDansCadre(const QRectF& cadre, Qt::Alignment a, double avance, double hauteur, QPointF& origine)
{
    if (avance <= 0 || avance > cadre.width() || hauteur > cadre.height())
        return false;
    double x = cadre.left();
    if (a & Qt::AlignRight)
        x += cadre.width() - avance;
    else if (a & Qt::AlignHCenter)
        x += (cadre.width() - avance) / 2;
    double y = cadre.top();
    if (a & Qt::AlignBottom)
        y += cadre.height() - hauteur;
    else if (a & Qt::AlignVCenter)
        y += (cadre.height() - hauteur) / 2;
    origine = QPointF(x, y);
    return true;
}

// The shaped line of a simple text and its corner in the box; null for any
// other text, or a line that would not fit in its box.
const MesurePolice::Ligne* ligneSimple(const QRectF& cadre, const QString& texte, Qt::Alignment a,
                                       const MesurePolice& police, const QPaintDevice* device, QPointF& origine)
{
    if (!texteSimple(texte, police, cadre.width()))
        return nullptr;
    const MesurePolice::Ligne& l = police.ligne(texte, device);
    if (l.glyphes.isEmpty() || !placerDansCadre(cadre, a, l.avance, l.hauteur, origine))
        return nullptr;
    return &l;
}

bool dessinerLigneSimple(QPainter& p, const QRectF& cadre, const QString& texte, Qt::Alignment a,
                         const MesurePolice& police, const QColor& couleur, EtatPeintre& etat)
{
    QPointF origine;
    const MesurePolice::Ligne* l = ligneSimple(cadre, texte, a, police, p.device(), origine);
    if (!l)
        return false;
    for (const QGlyphRun& g : l->glyphes)
        etat.ajouter(g, origine, couleur);
    return true;
}

void dessinerTexte(QPainter& p, const QRectF& cadre, const ElementPage& e, EtatPeintre& etat)
{
    if (e.texte.isEmpty())
        return;
    const QString texte = e.texte.contains(QLatin1Char('\r')) ? texteAffiche(e.texte) : e.texte;
    if (!etat.police || !memesPolices(etat.police->police, e.police)) {
        etat.police = &mesure(e.police, p.device());
        p.setFont(etat.police->font);
    }
    const Qt::Alignment a = flagsQt(e.alignement);
    if (e.interligne == 100 && dessinerLigneSimple(p, cadre, texte, a, *etat.police, e.couleurTexte, etat))
        return;
    etat.dessinerEnAttente(p);
    if (etat.couleur != e.couleurTexte) {
        p.setPen(e.couleurTexte);
        etat.couleur = e.couleurTexte;
    }
    if (e.interligne == 100 && !(a & Qt::AlignJustify)) {
        p.drawText(cadre, static_cast<int>(a) | (e.retourALaLigne ? Qt::TextWordWrap : 0), texte);
        return;
    }
    QTextLayout layout(QString(texte).replace(QLatin1Char('\n'), QChar::LineSeparator), p.font(), p.device());
    disposerDansCadre(layout, cadre, a, e.interligne, e.retourALaLigne,
                      [&](const QTextLine& ligne, QPointF position) { ligne.draw(&p, position); });
}

// The same text written by the PDF writer, from the layout's own measures.
void ecrireTexte(EcrivainPdf& pdf, const QRectF& cadre, const ElementPage& e)
{
    if (e.texte.isEmpty())
        return;
    const QString texte = e.texte.contains(QLatin1Char('\r')) ? texteAffiche(e.texte) : e.texte;
    const MesurePolice& police = mesure(e.police);
    const Qt::Alignment a = flagsQt(e.alignement);
    QPointF origine;
    if (e.interligne == 100 && texteSimple(texte, police, cadre.width())) {
        static MesurePolice::Placement place;
        if (police.placer(texte, &deviceMesure(), place)) {
            if (placerDansCadre(cadre, a, place.avance, place.hauteur, origine)) {
                pdf.Glyphes(place.police, place.glyphes.data(), place.positions.data(),
                            static_cast<qsizetype>(place.glyphes.size()), origine, e.couleurTexte, texte, false);
                return;
            }
        } else if (const MesurePolice::Ligne* l = ligneSimple(cadre, texte, a, police, &deviceMesure(), origine)) {
            for (const QGlyphRun& g : l->glyphes)
                pdf.Glyphes(g.rawFont(), g.glyphIndexes().constData(), g.positions().constData(),
                            g.glyphIndexes().size(), origine, e.couleurTexte, texte, false);
            return;
        }
    }
    QTextLayout layout(QString(texte).replace(QLatin1Char('\n'), QChar::LineSeparator), police.font,
                       &deviceMesure());
    disposerDansCadre(layout, cadre, a, e.interligne, e.retourALaLigne,
                      [&](const QTextLine& ligne, QPointF position) {
                          const QString morceau = texte.mid(ligne.textStart(), ligne.textLength());
                          for (const QGlyphRun& g : ligne.glyphRuns())
                              pdf.Glyphes(g.rawFont(), g.glyphIndexes().constData(), g.positions().constData(),
                                          std::min(g.glyphIndexes().size(), g.positions().size()), position,
                                          e.couleurTexte, morceau, g.underline() || police.font.underline());
                      });
}

void ecrireCouleur(QDataStream& s, const std::optional<QColor>& c)
{
    s << c.has_value() << (c ? *c : QColor());
}
std::optional<QColor> lireCouleur(QDataStream& s)
{
    bool present = false;
    QColor c;
    s >> present >> c;
    return present ? std::optional<QColor>(c) : std::nullopt;
}

constexpr quint32 kSignatureFichier = 0x54565044;   // "TVPD"
constexpr quint32 kVersionFichier = 1;

}   // namespace

QString PoliceSubstituee(const QString& nom)
{
    const QString n = nom.trimmed().toLower();
    if (n == QLatin1String("times new roman") || n == QLatin1String("times"))
        return QStringLiteral("Liberation Serif");
    if (n == QLatin1String("arial") || n == QLatin1String("ms sans serif") || n == QLatin1String("helvetica"))
        return QStringLiteral("Liberation Sans");
    if (n == QLatin1String("courier new") || n == QLatin1String("courier"))
        return QStringLiteral("Liberation Mono");
    if (n == QLatin1String("arial narrow"))
        return QStringLiteral("Liberation Sans Narrow");
    return nom.trimmed();
}

double CmDeTexte(const QString& mesure)
{
    static const QRegularExpression motif(QStringLiteral(R"(^\s*([0-9]*[.,]?[0-9]+)\s*(cm|mm|in|pt|twips?)?\s*$)"),
                                          QRegularExpression::CaseInsensitiveOption);
    const QRegularExpressionMatch m = motif.match(mesure);
    if (!m.hasMatch())
        return 0.0;
    const double v = m.captured(1).replace(QLatin1Char(','), QLatin1Char('.')).toDouble();
    const QString unite = m.captured(2).toLower();
    if (unite == QLatin1String("mm"))
        return v / 10.0;
    if (unite == QLatin1String("in"))
        return v * kCmParPouce;
    if (unite == QLatin1String("pt"))
        return v * kCmParPouce / 72.0;
    if (unite.startsWith(QLatin1String("twip")))
        return v * kCmParPouce / 1440.0;
    return v;
}

Alignement AlignementHorizontal(Alignement base, Qt::Alignment horizontal)
{
    Qt::Alignment f = flagsQt(base) & Qt::AlignVertical_Mask;
    return alignementDeFlags(f | (horizontal & Qt::AlignHorizontal_Mask));
}

// ------------------------------------------------------------------ tables

struct ColonneTableau {
    double largeur = 2.0;   // cm
    Qt::Alignment alignement = Qt::AlignLeft;
};

struct DocumentImpression::Tableau {
    std::vector<ColonneTableau> colonnes;
    QStringList entete;
    bool avecEntete = false;
    std::vector<QStringList> corps;
    ProprietesCellule base;
    std::vector<ProprietesCellule> parColonne;          // index c - 1
    std::vector<std::optional<ProprietesCellule>> parLigne;    // index = row (0 header)
    std::vector<std::vector<ProprietesCellule>> parCellule;    // index = row, then c - 1; empty rows unset
    std::vector<double> hauteurMin;                      // index = row
    std::vector<bool> fusionnee;                         // index = row: first cell across the table
    std::vector<bool> garderAvecSuivante;                // index = row
    int bordure = 1;
    bool enteteRepete = true;
    double espacement = 0.1;
    PoliceDocument police;
    QColor couleurTexte = Qt::black;
};

namespace {

void fusionner(ProprietesCellule& cible, const ProprietesCellule& p)
{
    if (p.fond) cible.fond = p.fond;
    if (p.couleurTexte) cible.couleurTexte = p.couleurTexte;
    if (p.police) cible.police = p.police;
    if (p.taille) cible.taille = p.taille;
    if (p.gras) cible.gras = p.gras;
    if (p.italique) cible.italique = p.italique;
    if (p.souligne) cible.souligne = p.souligne;
    if (p.alignement) {
        Qt::Alignment a = cible.alignement.value_or(Qt::Alignment());
        if (*p.alignement & Qt::AlignHorizontal_Mask)
            a = (a & ~Qt::AlignHorizontal_Mask) | (*p.alignement & Qt::AlignHorizontal_Mask);
        if (*p.alignement & Qt::AlignVertical_Mask)
            a = (a & ~Qt::AlignVertical_Mask) | (*p.alignement & Qt::AlignVertical_Mask);
        cible.alignement = a;
    }
    if (p.image) cible.image = p.image;
    if (p.alignementImage) cible.alignementImage = p.alignementImage;
}

}   // namespace

// ------------------------------------------------------------------ document

DocumentImpression::DocumentImpression(QObject* parent) : QObject(parent) {}

DocumentImpression::~DocumentImpression() = default;

void DocumentImpression::DefinirPortrait(bool portrait) { m_portrait = portrait; }

void DocumentImpression::DefinirMarges(const QString& haut, const QString& gauche, const QString& droite,
                                       const QString& bas)
{
    m_margeHaut = CmDeTexte(haut);
    m_margeGauche = CmDeTexte(gauche);
    m_margeDroite = CmDeTexte(droite);
    m_margeBas = CmDeTexte(bas);
}

void DocumentImpression::DefinirMargeHaut(const QString& haut) { m_margeHaut = CmDeTexte(haut); }

void DocumentImpression::DefinirColonnes(int colonnes) { m_colonnes = std::clamp(colonnes, 1, 2); }

void DocumentImpression::DefinirEntetePage(const QString& texte, const PoliceDocument& police)
{
    m_entetePage = texte;
    m_policeEntete = police;
}

double DocumentImpression::LargeurPage() const { return m_portraitDocument ? 21.0 : 29.7; }
double DocumentImpression::HauteurPage() const { return m_portraitDocument ? 29.7 : 21.0; }

void DocumentImpression::CommencerDocument()
{
    m_pages.clear();
    m_tableau.reset();
    m_portraitDocument = m_portrait;
    m_enCours = true;
    commencerPage();
    emit documentModifie();
}

void DocumentImpression::NouvellePage()
{
    if (!m_enCours)
        CommencerDocument();
    else
        commencerPage();
}

void DocumentImpression::TerminerDocument()
{
    if (m_tableau)
        TerminerTableau();
    m_enCours = false;
    emit documentModifie();
}

int DocumentImpression::Page() const { return static_cast<int>(m_pages.size()); }
int DocumentImpression::NombrePages() const { return static_cast<int>(m_pages.size()); }

PageDocument& DocumentImpression::pageCourante()
{
    if (m_pages.empty()) {
        m_portraitDocument = m_portrait;
        m_enCours = true;
        commencerPage();
    }
    return m_pages.back();
}

void DocumentImpression::commencerPage()
{
    // A page of a long report holds about as many items as the one before:
    // room for them at once rather than growing the list item by item.
    const std::size_t prevus = m_pages.empty() ? 0 : m_pages.back().elements.size();
    m_pages.push_back(PageDocument{m_portraitDocument, {}});
    m_pages.back().elements.reserve(prevus);
    m_colonneCourante = 0;
    m_y = m_margeHaut;
    const int numero = Page();
    if (!m_entetePage.isEmpty()) {
        const QStringList parties = m_entetePage.split(QLatin1Char('|'));
        const double largeur = LargeurPage() - m_margeGauche - m_margeDroite;
        const double hauteur = 0.6;
        const double haut = std::max(0.0, m_margeHaut - hauteur - 0.2);
        const Alignement alignements[3] = {Alignement::GaucheBas, Alignement::CentreBas, Alignement::DroiteBas};
        for (int i = 0; i < std::min<int>(3, static_cast<int>(parties.size())); ++i) {
            if (parties[i].isEmpty())
                continue;
            ElementPage e;
            e.texte = QString(parties[i]).replace(QLatin1String("%d"), QString::number(numero));
            e.police = m_policeEntete;
            e.alignement = alignements[i];
            e.gauche = m_margeGauche;
            e.haut = haut;
            e.largeur = largeur;
            e.hauteur = hauteur;
            e.retourALaLigne = false;
            m_pages.back().elements.push_back(std::move(e));
        }
    }
    // The page handlers draw the page's frame with their own fonts; what the
    // caller was drawing goes on with its settings.
    const PoliceDocument police = m_police;
    const QColor couleur = m_couleurTexte;
    const Alignement alignement = m_alignement;
    const int interligne = m_interligne;
    const std::optional<QColor> remplissage = m_remplissage;
    emit nouvellePage(numero);
    emit evenementPage(numero);
    m_police = police;
    m_couleurTexte = couleur;
    m_alignement = alignement;
    m_interligne = interligne;
    m_remplissage = remplissage;
    m_y = std::max(m_y, m_margeHaut);
}

double DocumentImpression::basZone() const { return HauteurPage() - m_margeBas; }

double DocumentImpression::largeurColonne() const
{
    const double utile = LargeurPage() - m_margeGauche - m_margeDroite;
    return m_colonnes == 2 ? (utile - kEspaceColonnesPage) / 2 : utile;
}

double DocumentImpression::gaucheColonne() const
{
    return m_margeGauche + m_colonneCourante * (largeurColonne() + kEspaceColonnesPage);
}

void DocumentImpression::allerALaColonneSuivante()
{
    if (m_colonneCourante + 1 < m_colonnes) {
        ++m_colonneCourante;
        m_y = m_margeHaut;
    } else {
        commencerPage();
    }
}

void DocumentImpression::TexteDansCadre(const QString& texte, double gauche, double haut, double largeur,
                                        double hauteur)
{
    ElementPage e;
    e.texte = texte;
    e.police = m_police;
    e.couleurTexte = m_couleurTexte;
    e.alignement = m_alignement;
    e.interligne = m_interligne;
    e.gauche = gauche;
    e.haut = haut;
    e.largeur = largeur;
    e.hauteur = hauteur;
    pageCourante().elements.push_back(std::move(e));
}

void DocumentImpression::Ligne(double x1, double y1, double x2, double y2)
{
    ElementPage e;
    e.genre = ElementPage::Genre::Ligne;
    e.gauche = x1;
    e.haut = y1;
    e.largeur = x2 - x1;
    e.hauteur = y2 - y1;
    e.couleurTrait = m_couleurTrait;
    e.epaisseurTrait = m_epaisseurTrait;
    pageCourante().elements.push_back(std::move(e));
}

void DocumentImpression::Rectangle(double x1, double y1, double x2, double y2)
{
    ElementPage e;
    e.genre = ElementPage::Genre::Rectangle;
    e.gauche = std::min(x1, x2);
    e.haut = std::min(y1, y2);
    e.largeur = std::abs(x2 - x1);
    e.hauteur = std::abs(y2 - y1);
    e.couleurTrait = m_couleurTrait;
    e.epaisseurTrait = m_epaisseurTrait;
    e.remplissage = m_remplissage;
    pageCourante().elements.push_back(std::move(e));
}

void DocumentImpression::Image(const QImage& image, double gauche, double haut, double largeur, double hauteur)
{
    ElementPage e;
    e.genre = ElementPage::Genre::Image;
    e.image = image;
    e.gauche = gauche;
    e.haut = haut;
    e.largeur = largeur;
    e.hauteur = hauteur;
    pageCourante().elements.push_back(std::move(e));
}

void DocumentImpression::Paragraphe(const QString& texte)
{
    pageCourante();
    const double k = kDpiMesure / kCmParPouce;
    const QFont f = policeQt(m_police);
    QTextLayout layout(texteAffiche(texte).replace(QLatin1Char('\n'), QChar::LineSeparator), f, &deviceMesure());
    disposer(layout, largeurColonne() * k, m_interligne, true);
    const QString complet = layout.text();
    for (int i = 0; i < std::max(1, layout.lineCount()); ++i) {
        QString morceau;
        double hauteur = QFontMetricsF(f, &deviceMesure()).height() / k;
        if (i < layout.lineCount()) {
            const QTextLine ligne = layout.lineAt(i);
            morceau = complet.mid(ligne.textStart(), ligne.textLength()).trimmed();
            hauteur = ligne.height() * m_interligne / 100.0 / k;
        }
        if (m_y + hauteur > basZone() + 1e-9 && m_y > m_margeHaut + 1e-9)
            allerALaColonneSuivante();
        TexteDansCadre(morceau, gaucheColonne(), m_y, largeurColonne(), hauteur);
        pageCourante().elements.back().retourALaLigne = false;
        m_y += hauteur;
    }
}

// ------------------------------------------------------------------ tables

void DocumentImpression::CommencerTableau(const QString& format, const QString& entete, std::vector<QStringList> corps)
{
    if (m_tableau)
        TerminerTableau();
    auto t = std::make_unique<Tableau>();
    for (QString f : format.split(QLatin1Char('|'))) {
        ColonneTableau c;
        f = f.trimmed();
        while (!f.isEmpty() && QStringLiteral("<^>=+~").contains(f.front())) {
            if (f.front() == QLatin1Char('^'))
                c.alignement = Qt::AlignHCenter;
            else if (f.front() == QLatin1Char('>'))
                c.alignement = Qt::AlignRight;
            else if (f.front() == QLatin1Char('<'))
                c.alignement = Qt::AlignLeft;
            f.remove(0, 1);
        }
        c.largeur = CmDeTexte(f);
        t->colonnes.push_back(c);
    }
    t->avecEntete = !entete.isEmpty();
    t->entete = entete.split(QLatin1Char('|'));
    t->corps = std::move(corps);
    const std::size_t n = t->colonnes.size();
    t->parColonne.resize(n);
    t->parLigne.resize(t->corps.size() + 1);
    t->parCellule.resize(t->corps.size() + 1);
    t->hauteurMin.assign(t->corps.size() + 1, 0.0);
    t->fusionnee.assign(t->corps.size() + 1, false);
    t->garderAvecSuivante.assign(t->corps.size() + 1, false);
    t->police = m_police;
    t->couleurTexte = m_couleurTexte;
    m_tableau = std::move(t);
}

int DocumentImpression::LignesTableau() const { return m_tableau ? static_cast<int>(m_tableau->corps.size()) : 0; }

void DocumentImpression::DefinirCellules(int l1, int c1, int l2, int c2, const ProprietesCellule& proprietes)
{
    if (!m_tableau)
        return;
    Tableau& t = *m_tableau;
    const int nl = static_cast<int>(t.corps.size());
    const int nc = static_cast<int>(t.colonnes.size());
    l1 = std::clamp(l1, 0, nl);
    l2 = std::clamp(l2, 0, nl);
    c1 = std::clamp(c1, 1, std::max(1, nc));
    c2 = std::clamp(c2, 1, std::max(1, nc));
    if (l1 > l2) std::swap(l1, l2);
    if (c1 > c2) std::swap(c1, c2);
    if (nc == 0)
        return;
    if (l1 == 0 && l2 == nl && nl > 0) {   // whole columns
        for (int c = c1; c <= c2; ++c)
            fusionner(t.parColonne[static_cast<std::size_t>(c - 1)], proprietes);
        // Settings given earlier to single rows or cells give way.
        return;
    }
    for (int l = l1; l <= l2; ++l) {
        if (c1 == 1 && c2 == nc) {
            auto& p = t.parLigne[static_cast<std::size_t>(l)];
            if (!p)
                p.emplace();
            fusionner(*p, proprietes);
            continue;
        }
        auto& cellules = t.parCellule[static_cast<std::size_t>(l)];
        if (cellules.empty())
            cellules.resize(static_cast<std::size_t>(nc));
        for (int c = c1; c <= c2; ++c)
            fusionner(cellules[static_cast<std::size_t>(c - 1)], proprietes);
    }
}

void DocumentImpression::DefinirTableau(const ProprietesCellule& proprietes)
{
    if (m_tableau)
        fusionner(m_tableau->base, proprietes);
}

void DocumentImpression::DefinirHauteurLigneTableau(int ligne, double cm)
{
    if (m_tableau && ligne >= 0 && ligne < static_cast<int>(m_tableau->hauteurMin.size()))
        m_tableau->hauteurMin[static_cast<std::size_t>(ligne)] = cm;
}

void DocumentImpression::FusionnerLigneTableau(int ligne)
{
    if (m_tableau && ligne >= 0 && ligne < static_cast<int>(m_tableau->fusionnee.size()))
        m_tableau->fusionnee[static_cast<std::size_t>(ligne)] = true;
}

void DocumentImpression::DefinirGarderAvecSuivante(int ligne, bool garder)
{
    if (m_tableau && ligne >= 0 && ligne < static_cast<int>(m_tableau->garderAvecSuivante.size()))
        m_tableau->garderAvecSuivante[static_cast<std::size_t>(ligne)] = garder;
}

void DocumentImpression::DefinirBordureTableau(int style)
{
    if (m_tableau)
        m_tableau->bordure = style;
}

void DocumentImpression::DefinirEnteteRepete(bool repete)
{
    if (m_tableau)
        m_tableau->enteteRepete = repete;
}

void DocumentImpression::DefinirEspacementCellules(double cm)
{
    if (m_tableau)
        m_tableau->espacement = cm;
}

void DocumentImpression::TerminerTableau()
{
    if (!m_tableau)
        return;
    const std::unique_ptr<Tableau> t = std::move(m_tableau);
    pageCourante();
    const std::size_t nc = t->colonnes.size();
    if (nc == 0)
        return;

    // The settings of a cell: table < column < row < cell.
    auto resoudre = [&](int l, std::size_t c) {
        ProprietesCellule p = t->base;
        if (l > 0 || !t->avecEntete)
            fusionner(p, t->parColonne[c]);
        else {
            // The header row takes the column's alignment but not its other looks.
            ProprietesCellule a;
            a.alignement = t->parColonne[c].alignement;
            fusionner(p, a);
        }
        if (const auto& pl = t->parLigne[static_cast<std::size_t>(l)])
            fusionner(p, *pl);
        if (const auto& pc = t->parCellule[static_cast<std::size_t>(l)]; !pc.empty())
            fusionner(p, pc[c]);
        return p;
    };
    auto texteCellule = [&](int l, std::size_t c) -> QString {
        const QStringList& cellules = l == 0 ? t->entete : t->corps[static_cast<std::size_t>(l - 1)];
        return c < static_cast<std::size_t>(cellules.size()) ? cellules[static_cast<qsizetype>(c)] : QString();
    };

    struct CelluleResolue {
        QString texte;
        PoliceDocument police;
        QColor couleur;
        std::optional<QColor> fond;
        Qt::Alignment alignement;
        QImage image;
        Qt::Alignment alignementImage;
    };
    double largeurTotale = 0;
    for (const ColonneTableau& c : t->colonnes)
        largeurTotale += c.largeur;

    // The looks of a cell from its settings, without its text.
    auto appliquer = [&](const ProprietesCellule& p, std::size_t c, CelluleResolue& r) {
        r.police = t->police;
        if (p.police) r.police.nom = *p.police;
        if (p.taille) r.police.taille = *p.taille;
        if (p.gras) r.police.gras = *p.gras;
        if (p.italique) r.police.italique = *p.italique;
        if (p.souligne) r.police.souligne = *p.souligne;
        r.couleur = p.couleurTexte.value_or(t->couleurTexte);
        r.fond = p.fond;
        Qt::Alignment a = t->colonnes[c].alignement | Qt::AlignTop;
        if (p.alignement) {
            if (*p.alignement & Qt::AlignHorizontal_Mask)
                a = (a & ~Qt::AlignHorizontal_Mask) | (*p.alignement & Qt::AlignHorizontal_Mask);
            if (*p.alignement & Qt::AlignVertical_Mask)
                a = (a & ~Qt::AlignVertical_Mask) | (*p.alignement & Qt::AlignVertical_Mask);
        }
        r.alignement = a;
        r.image = p.image.value_or(QImage());
        r.alignementImage = p.alignementImage.value_or(Qt::AlignLeft);
    };
    auto resoudreCellule = [&](int l, std::size_t c, CelluleResolue& r) { appliquer(resoudre(l, c), c, r); };
    // Most body rows have no settings of their own: their cells look like
    // their column's, resolved once for the whole table.
    std::vector<CelluleResolue> parColonne(nc);
    for (std::size_t c = 0; c < nc; ++c) {
        ProprietesCellule p = t->base;
        fusionner(p, t->parColonne[c]);
        appliquer(p, c, parColonne[c]);
    }
    auto ligneSansReglages = [&](int l) {
        return (l > 0 || !t->avecEntete) && !t->parLigne[static_cast<std::size_t>(l)]
               && t->parCellule[static_cast<std::size_t>(l)].empty();
    };

    std::vector<CelluleResolue> ligneCourante(nc);
    bool ligneFusionnee = false;
    auto preparerLigne = [&](int l) {
        double hauteur = 0;
        ligneFusionnee = t->fusionnee[static_cast<std::size_t>(l)];
        const bool commeSaColonne = ligneSansReglages(l);
        for (std::size_t c = 0; c < (ligneFusionnee ? 1 : nc); ++c) {
            CelluleResolue& r = ligneCourante[c];
            if (commeSaColonne) {
                const CelluleResolue& m = parColonne[c];
                r.police = m.police;
                r.couleur = m.couleur;
                r.fond = m.fond;
                r.alignement = m.alignement;
                r.image = m.image;
                r.alignementImage = m.alignementImage;
            } else {
                resoudreCellule(l, c, r);
            }
            r.texte = texteAffiche(texteCellule(l, c));
            const double largeur = (ligneFusionnee ? largeurTotale : t->colonnes[c].largeur) - 2 * t->espacement;
            double h = hauteurTexte(r.texte, r.police, largeur, 100) + 2 * kMargeVerticaleCellule;
            if (r.texte.isEmpty() && !r.image.isNull())
                h = std::max(h, 0.5);
            hauteur = std::max(hauteur, h);
        }
        return std::max(hauteur, t->hauteurMin[static_cast<std::size_t>(l)]);
    };

    double debutSegment = m_y;
    double finEntete = -1;
    auto fermerSegment = [&] {
        if (t->bordure == 0 || m_y <= debutSegment)
            return;
        const std::optional<QColor> remplissage = m_remplissage;
        m_remplissage.reset();
        Rectangle(gaucheColonne(), debutSegment, gaucheColonne() + largeurTotale, m_y);
        if (finEntete > 0 && t->bordure == 1)
            Ligne(gaucheColonne(), finEntete, gaucheColonne() + largeurTotale, finEntete);
        m_remplissage = remplissage;
    };
    auto poserLigne = [&](double hauteur) {
        double x = gaucheColonne();
        std::vector<ElementPage>& elements = pageCourante().elements;
        for (std::size_t c = 0; c < (ligneFusionnee ? 1 : nc); ++c) {
            CelluleResolue& r = ligneCourante[c];
            const double largeur = ligneFusionnee ? largeurTotale : t->colonnes[c].largeur;
            if (r.texte.isEmpty() && !r.image.isNull()) {
                ElementPage fond;
                fond.genre = ElementPage::Genre::Rectangle;
                fond.gauche = x;
                fond.haut = m_y;
                fond.largeur = largeur;
                fond.hauteur = hauteur;
                fond.remplissage = r.fond;
                fond.epaisseurTrait = t->bordure == 2 ? 0.01 : 0.0;
                if (r.fond || t->bordure == 2)
                    elements.push_back(std::move(fond));
                const double cote = std::min(hauteur, largeur) * 0.9;
                const double ratio = r.image.height() > 0 ? double(r.image.width()) / r.image.height() : 1.0;
                const double l = std::min(largeur, cote * ratio);
                double gauche = x + t->espacement;
                if (r.alignementImage & Qt::AlignHCenter)
                    gauche = x + (largeur - l) / 2;
                else if (r.alignementImage & Qt::AlignRight)
                    gauche = x + largeur - l - t->espacement;
                ElementPage e;
                e.genre = ElementPage::Genre::Image;
                e.image = r.image;
                e.gauche = gauche;
                e.haut = m_y + (hauteur - cote) / 2;
                e.largeur = l;
                e.hauteur = cote;
                elements.push_back(std::move(e));
            } else if (!r.texte.isEmpty() || (r.fond && *r.fond != QColor(Qt::white)) || t->bordure == 2) {
                // An empty cell without fill nor frame draws nothing: no item for it.
                ElementPage e;
                e.texte = std::move(r.texte);
                e.police = r.police;
                e.couleurTexte = r.couleur;
                e.alignement = alignementDeFlags(r.alignement);
                e.gauche = x;
                e.haut = m_y;
                e.largeur = largeur;
                e.hauteur = hauteur;
                e.remplissage = r.fond;
                e.bordure = t->bordure == 2;
                e.marge = t->espacement;
                elements.push_back(std::move(e));
            }
            x += largeur;
        }
        m_y += hauteur;
    };
    auto poserEntete = [&] {
        if (!t->avecEntete)
            return;
        const double h = preparerLigne(0);
        poserLigne(h);
        finEntete = m_y;
    };

    // Height of row l and of the rows kept with it (each kept row brings the
    // next one). Leaves row l prepared.
    const int nombreLignes = static_cast<int>(t->corps.size());
    auto hauteurGroupe = [&](int l) {
        double h = 0;
        int j = l;
        for (; j < nombreLignes && t->garderAvecSuivante[static_cast<std::size_t>(j)]; ++j)
            h += preparerLigne(j + 1);
        if (j > l)
            h += preparerLigne(l);
        else
            h = preparerLigne(l);
        return h;
    };

    if (m_y < m_margeHaut)
        m_y = m_margeHaut;
    if (t->avecEntete) {
        // The header row does not stand alone at the bottom of a page.
        double h = preparerLigne(0);
        if (!t->corps.empty())
            h += hauteurGroupe(1);
        if (m_y + h > basZone() + 1e-9 && m_y > m_margeHaut + 1e-9)
            allerALaColonneSuivante();
        debutSegment = m_y;
        poserEntete();
    } else {
        debutSegment = m_y;
    }
    for (int l = 1; l <= nombreLignes; ++l) {
        const double besoin = hauteurGroupe(l);
        const double h = t->garderAvecSuivante[static_cast<std::size_t>(l)] ? preparerLigne(l) : besoin;
        if (m_y + besoin > basZone() + 1e-9 && m_y > m_margeHaut + 1e-9) {
            std::vector<CelluleResolue> ligne = std::move(ligneCourante);
            const bool fusion = ligneFusionnee;
            ligneCourante.assign(nc, CelluleResolue{});
            fermerSegment();
            allerALaColonneSuivante();
            debutSegment = m_y;
            finEntete = -1;
            if (t->enteteRepete)
                poserEntete();
            ligneCourante = std::move(ligne);
            ligneFusionnee = fusion;
        }
        poserLigne(h);
    }
    fermerSegment();
    emit documentModifie();
}

// ------------------------------------------------------------------ output

void DocumentImpression::DessinerPage(QPainter& peintre, int index) const
{
    if (index < 0 || index >= NombrePages())
        return;
    const double k = peintre.device()->logicalDpiX() / kCmParPouce;
    const PageDocument& page = m_pages[static_cast<std::size_t>(index)];
    peintre.save();
    peintre.setRenderHint(QPainter::Antialiasing, true);
    EtatPeintre etat;
    peintre.setPen(Qt::black);
    etat.couleur = QColor(Qt::black);
    for (const ElementPage& e : page.elements) {
        const QRectF cadre(e.gauche * k, e.haut * k, e.largeur * k, e.hauteur * k);
        switch (e.genre) {
        case ElementPage::Genre::Texte: {
            // White on the white sheet draws nothing.
            const bool fond = e.remplissage && *e.remplissage != QColor(Qt::white);
            if (fond || e.bordure)
                etat.dessinerEnAttente(peintre);
            if (fond)
                peintre.fillRect(cadre, *e.remplissage);
            if (e.bordure) {
                peintre.setPen(QPen(Qt::black, std::max(1.0, 0.01 * k)));
                etat.couleur.reset();
                peintre.setBrush(Qt::NoBrush);
                peintre.drawRect(cadre);
            }
            const QRectF interieur = cadre.adjusted(e.marge * k, 0, -e.marge * k, 0);
            dessinerTexte(peintre, interieur, e, etat);
            break;
        }
        case ElementPage::Genre::Ligne:
            etat.dessinerEnAttente(peintre);
            etat.couleur.reset();
            peintre.setPen(QPen(e.couleurTrait, std::max(1.0, e.epaisseurTrait * k)));
            peintre.drawLine(QPointF(e.gauche * k, e.haut * k),
                             QPointF((e.gauche + e.largeur) * k, (e.haut + e.hauteur) * k));
            break;
        case ElementPage::Genre::Rectangle:
            etat.dessinerEnAttente(peintre);
            etat.couleur.reset();
            if (e.epaisseurTrait > 0)
                peintre.setPen(QPen(e.couleurTrait, std::max(1.0, e.epaisseurTrait * k)));
            else
                peintre.setPen(Qt::NoPen);
            peintre.setBrush(e.remplissage ? QBrush(*e.remplissage) : QBrush(Qt::NoBrush));
            peintre.drawRect(cadre);
            break;
        case ElementPage::Genre::Image:
            etat.dessinerEnAttente(peintre);
            peintre.drawImage(cadre, e.image);
            break;
        }
    }
    etat.dessinerEnAttente(peintre);
    peintre.restore();
}

QImage DocumentImpression::ImagePage(int index, double dpi) const
{
    if (index < 0 || index >= NombrePages())
        return {};
    const bool portrait = m_pages[static_cast<std::size_t>(index)].portrait;
    const double k = dpi / kCmParPouce;
    QImage image(static_cast<int>(std::lround((portrait ? 21.0 : 29.7) * k)),
                 static_cast<int>(std::lround((portrait ? 29.7 : 21.0) * k)), QImage::Format_RGB32);
    const int dpm = static_cast<int>(std::lround(dpi / 0.0254));
    image.setDotsPerMeterX(dpm);
    image.setDotsPerMeterY(dpm);
    image.fill(Qt::white);
    QPainter peintre(&image);
    DessinerPage(peintre, index);
    return image;
}

namespace {
QPageLayout miseEnPage(bool portrait)
{
    return QPageLayout(QPageSize(QPageSize::A4), portrait ? QPageLayout::Portrait : QPageLayout::Landscape,
                       QMarginsF(0, 0, 0, 0));
}
}   // namespace

namespace {
// Qt's PDF writer compresses every finished page through two work buffers of
// about 10 MB that it allocates and frees again. With the allocator's default
// settings each free gives the memory back to the system and the next page
// takes it again, page faults included: on a document of several hundred
// pages that costs more than compressing. The memory is kept instead (up to
// 64 MB of free heap), once for the whole process.
void garderLaMemoireDesPages()
{
    static const bool fait = [] {
        mallopt(M_MMAP_THRESHOLD, 32 * 1024 * 1024);
        mallopt(M_TRIM_THRESHOLD, 64 * 1024 * 1024);
        return true;
    }();
    (void)fait;
}
}   // namespace

namespace {
// One page for the PDF writer, in the layout's own units: what DessinerPage
// draws, item by item.
void ecrirePage(EcrivainPdf& pdf, const PageDocument& page)
{
    const double k = kDpiMesure / kCmParPouce;
    const double traitMinimal = kDpiMesure / 600.0;   // the thinnest line a 600 dpi printer draws
    pdf.CommencerPage((page.portrait ? 21.0 : 29.7) * k, (page.portrait ? 29.7 : 21.0) * k);
    for (const ElementPage& e : page.elements) {
        const QRectF cadre(e.gauche * k, e.haut * k, e.largeur * k, e.hauteur * k);
        switch (e.genre) {
        case ElementPage::Genre::Texte: {
            if (e.remplissage && *e.remplissage != QColor(Qt::white))
                pdf.Rectangle(cadre, *e.remplissage, std::nullopt, 0);
            if (e.bordure)
                pdf.Rectangle(cadre, std::nullopt, QColor(Qt::black), std::max(traitMinimal, 0.01 * k));
            ecrireTexte(pdf, cadre.adjusted(e.marge * k, 0, -e.marge * k, 0), e);
            break;
        }
        case ElementPage::Genre::Ligne:
            pdf.Trait(QPointF(e.gauche * k, e.haut * k), QPointF((e.gauche + e.largeur) * k, (e.haut + e.hauteur) * k),
                      std::max(traitMinimal, e.epaisseurTrait * k), e.couleurTrait);
            break;
        case ElementPage::Genre::Rectangle:
            pdf.Rectangle(cadre, e.remplissage,
                          e.epaisseurTrait > 0 ? std::optional<QColor>(e.couleurTrait) : std::nullopt,
                          std::max(traitMinimal, e.epaisseurTrait * k));
            break;
        case ElementPage::Genre::Image:
            pdf.Image(e.image, cadre);
            break;
        }
    }
}
}   // namespace

namespace {
// Qt syncs the file before its rename but drops a failure of that sync, and
// leaves the folder unsynced: the PDF that the user is told about is on the
// disk, its name too.
bool validerSurLeDisque(QSaveFile& fichier)
{
    const std::filesystem::path chemin = fichier.fileName().toStdString();
    if (!fichier.flush() || synchroniserFichier(fichier.handle(), chemin) != 0) {
        fichier.cancelWriting();
        return false;
    }
    return fichier.commit() && synchroniserDossierDisque(chemin.parent_path()) == 0;
}
}   // namespace

bool DocumentImpression::EcrirePdf(const QString& chemin, const QString& titre) const
{
    {
        // Written beside the target and renamed over it only when complete, so a
        // failed export never leaves a half file nor passes an old one for new.
        QSaveFile fichier(chemin);
        if (!fichier.open(QIODevice::WriteOnly))
            return false;
        EcrivainPdf pdf(fichier, kDpiMesure);
        pdf.DefinirTitre(titre);
        pdf.DefinirCreateur(QStringLiteral("TARVO GESTION"));
        if (m_pages.empty())
            ecrirePage(pdf, PageDocument{});
        for (const PageDocument& page : m_pages)
            ecrirePage(pdf, page);
        if (pdf.Terminer() && fichier.error() == QFileDevice::NoError)
            return validerSurLeDisque(fichier);
        fichier.cancelWriting();
    }
    // A font without TrueType outlines: Qt's own writer embeds it.
    return ecrirePdfQt(chemin, titre);
}

bool DocumentImpression::ecrirePdfQt(const QString& chemin, const QString& titre) const
{
    garderLaMemoireDesPages();
    // Written beside the target and renamed over it only when complete, so a
    // failed export never leaves a half file nor passes an old one for new.
    QSaveFile fichier(chemin);
    if (!fichier.open(QIODevice::WriteOnly))
        return false;
    bool ok = true;
    {
        QPdfWriter ecrivain(&fichier);
        ecrivain.setResolution(600);
        ecrivain.setTitle(titre);
        ecrivain.setCreator(QStringLiteral("TARVO GESTION"));
        const bool portrait = m_pages.empty() || m_pages.front().portrait;
        ecrivain.setPageLayout(miseEnPage(portrait));
        QPainter peintre;
        if (!peintre.begin(&ecrivain))
            return false;
        for (int i = 0; i < std::max(1, NombrePages()); ++i) {
            if (i > 0) {
                ecrivain.setPageLayout(miseEnPage(m_pages[static_cast<std::size_t>(i)].portrait));
                if (!ecrivain.newPage()) {
                    ok = false;
                    break;
                }
            }
            DessinerPage(peintre, i);
        }
        ok = peintre.end() && ok;
    }
    if (!ok || fichier.error() != QFileDevice::NoError) {
        fichier.cancelWriting();
        return false;
    }
    return validerSurLeDisque(fichier);
}

bool DocumentImpression::Imprimer(QPrinter& imprimante) const
{
    garderLaMemoireDesPages();
    imprimante.setFullPage(true);
    const bool portrait = m_pages.empty() || m_pages.front().portrait;
    imprimante.setPageLayout(miseEnPage(portrait));
    QPainter peintre;
    if (!peintre.begin(&imprimante))
        return false;
    // A page refused on the way aborts the run: no half document is printed.
    const auto abandonner = [&] {
        imprimante.abort();
        peintre.end();
        return false;
    };
    for (int i = 0; i < NombrePages(); ++i) {
        if (i > 0) {
            imprimante.setPageLayout(miseEnPage(m_pages[static_cast<std::size_t>(i)].portrait));
            if (!imprimante.newPage())
                return abandonner();
        }
        DessinerPage(peintre, i);
        if (imprimante.printerState() == QPrinter::Error)
            return abandonner();
    }
    return peintre.end() && imprimante.printerState() != QPrinter::Error;
}

ResultatImpression DocumentImpression::ImprimerSur(QPrinter& imprimante) const
{
    using Etat = ResultatImpression::Etat;
    SystemeImpression& systeme = SystemeImpressionCourant();
    if (const QString destination = systeme.Destination(imprimante); !destination.isEmpty()) {
        const IssueTravail issue = systeme.Suivre(destination, [&] { return Imprimer(imprimante); });
        const Etat etat = issue.etat == IssueTravail::Etat::Pris       ? Etat::Imprime
                          : issue.etat == IssueTravail::Etat::Inconnue ? Etat::NonConfirme
                                                                       : Etat::Refuse;
        return {etat, destination, issue.raison};
    }
    // Qt prints to a PDF file when it has no printer to print on: with no
    // file named, there is nowhere to print.
    const QString fichier =
        imprimante.outputFormat() == QPrinter::PdfFormat ? imprimante.outputFileName() : QString();
    if (fichier.isEmpty())
        return {Etat::SansImprimante, {}};
    if (!Imprimer(imprimante))
        return {Etat::Refuse, fichier};
    return {Etat::Imprime, fichier};
}

namespace {

ResultatImpression imprimerSurLeSysteme(const DocumentImpression& document, QWidget* parent, bool avecDialogue)
{
    QPrinter imprimante(QPrinter::HighResolution);
    if (avecDialogue) {
        QPrintDialog dialogue(&imprimante, parent);
        dialogue.setMinMax(1, std::max(1, document.NombrePages()));
        if (dialogue.exec() != QDialog::Accepted)
            return {ResultatImpression::Etat::Annule, {}};
    }
    return document.ImprimerSur(imprimante);
}

ImprimanteDocuments& imprimanteDocuments()
{
    static ImprimanteDocuments imprimante;
    return imprimante;
}

}   // namespace

void DefinirImprimanteDocuments(ImprimanteDocuments imprimante) { imprimanteDocuments() = std::move(imprimante); }

ResultatImpression DocumentImpression::ImprimerSurImprimante(QWidget* parent, bool avecDialogue) const
{
    if (const ImprimanteDocuments& remplacante = imprimanteDocuments())
        return remplacante(*this, parent, avecDialogue);
    return imprimerSurLeSysteme(*this, parent, avecDialogue);
}

bool DocumentImpression::Enregistrer(const QString& chemin) const
{
    QSaveFile fichier(chemin);
    if (!fichier.open(QIODevice::WriteOnly))
        return false;
    QDataStream s(&fichier);
    s.setVersion(QDataStream::Qt_6_0);
    s << kSignatureFichier << kVersionFichier << quint32(m_pages.size());
    for (const PageDocument& page : m_pages) {
        s << page.portrait << quint32(page.elements.size());
        for (const ElementPage& e : page.elements) {
            s << qint32(e.genre) << e.gauche << e.haut << e.largeur << e.hauteur << e.texte << e.police.nom
              << e.police.taille << e.police.gras << e.police.italique << e.police.souligne << e.couleurTexte
              << qint32(e.alignement) << qint32(e.interligne) << e.retourALaLigne << e.couleurTrait
              << e.epaisseurTrait;
            ecrireCouleur(s, e.remplissage);
            s << e.bordure << e.marge << e.image;
        }
    }
    if (s.status() != QDataStream::Ok) {
        fichier.cancelWriting();
        return false;
    }
    return fichier.commit();
}

bool DocumentImpression::Charger(const QString& chemin)
{
    QFile fichier(chemin);
    if (!fichier.open(QIODevice::ReadOnly))
        return false;
    QDataStream s(&fichier);
    s.setVersion(QDataStream::Qt_6_0);
    quint32 signature = 0, version = 0, nombre = 0;
    s >> signature >> version >> nombre;
    if (signature != kSignatureFichier || version != kVersionFichier || s.status() != QDataStream::Ok)
        return false;
    std::vector<PageDocument> pages;
    for (quint32 i = 0; i < nombre && s.status() == QDataStream::Ok; ++i) {
        PageDocument page;
        quint32 n = 0;
        s >> page.portrait >> n;
        for (quint32 j = 0; j < n && s.status() == QDataStream::Ok; ++j) {
            ElementPage e;
            qint32 genre = 0, alignement = 0, interligne = 100;
            s >> genre >> e.gauche >> e.haut >> e.largeur >> e.hauteur >> e.texte >> e.police.nom >> e.police.taille
              >> e.police.gras >> e.police.italique >> e.police.souligne >> e.couleurTexte >> alignement >> interligne
              >> e.retourALaLigne >> e.couleurTrait >> e.epaisseurTrait;
            e.remplissage = lireCouleur(s);
            s >> e.bordure >> e.marge >> e.image;
            if (genre < 0 || genre > 3 || alignement < 0 || alignement > static_cast<int>(Alignement::JustifieBas))
                return false;
            e.genre = static_cast<ElementPage::Genre>(genre);
            e.alignement = static_cast<Alignement>(alignement);
            e.interligne = interligne;
            page.elements.push_back(std::move(e));
        }
        pages.push_back(std::move(page));
    }
    if (s.status() != QDataStream::Ok)
        return false;
    m_pages = std::move(pages);
    m_tableau.reset();
    m_enCours = false;
    m_portraitDocument = m_pages.empty() || m_pages.front().portrait;
    emit documentModifie();
    return true;
}
