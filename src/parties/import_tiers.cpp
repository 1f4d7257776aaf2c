#include "parties/import_tiers.h"

#include "common/cp1252.h"
#include "common/dates.h"
#include "common/texte.h"
#include "parties/clients.h"
#include "parties/listes_reference.h"
#include "storage/contexte.h"
#include "storage/enr_client.h"
#include "storage/fichier_donnees.h"
#include "storage/registre.h"
#include "storage/transaction_fichiers.h"

#include <algorithm>
#include <cstring>
#include <fstream>
#include <limits>
#include <numeric>
#include <optional>
#include <system_error>
#include <unordered_set>

namespace {

// ---- reading ----

// Splits the table's text into fields in place: a field's value is never
// longer than its spelling in the file (quotes and line breaks only shrink),
// so each value is written over the bytes already read and the text ends as
// the values end to end.
class LecteurImport {
public:
    // The text to split starts at byte `debut` of the table's text (after a
    // BOM); at most `maximum` data lines are kept.
    LecteurImport(TableImport& table, std::size_t debut, std::size_t maximum)
        : m_table(table), m_t(table.texte), m_i(debut), m_maximum(maximum)
    {
    }

    void lire()
    {
        // Lines are counted by their LF (CR alone is rare); most lines have
        // as many fields as the first. Only the lines kept take room.
        std::size_t lignes = 1;
        for (const char *p = m_t.data() + m_i, *fin = m_t.data() + m_t.size();
             (p = static_cast<const char*>(std::memchr(p, '\n', std::size_t(fin - p)))) != nullptr; ++p)
            ++lignes;
        lignes = std::min(lignes, m_maximum + 1);
        m_table.lignes.reserve(lignes + 1);
        m_table.bornes.push_back(0);
        while (m_i < m_t.size()) {
            m_table.lignes.push_back(static_cast<uint32_t>(m_table.bornes.size() - 1));
            ligne();
            if (m_table.lignes.size() == 1)   // each field but a line's last one ends at a separator
                m_table.bornes.reserve(std::min(lignes * (m_table.bornes.size() - 1), m_t.size() + lignes) + 1);
        }
        m_table.lignes.push_back(static_cast<uint32_t>(m_table.bornes.size() - 1));
        m_t.resize(m_w);
    }

private:
    static bool finDeLigne(char c) { return c == '\r' || c == '\n'; }
    static bool separateur(char c) { return c == '\t' || c == ';'; }
    // A character that ends a plain field: a separator or a line end.
    static bool arret(char c)
    {
        static constexpr auto table = [] {
            std::array<bool, 256> t{};
            t[uint8_t('\t')] = t[uint8_t(';')] = t[uint8_t('\r')] = t[uint8_t('\n')] = true;
            return t;
        }();
        return table[static_cast<uint8_t>(c)];
    }

    // The length of the line end (CR LF, LF or CR) at j.
    std::size_t finDeLigneEn(std::size_t j) const
    {
        return (m_t[j] == '\r' && j + 1 < m_t.size() && m_t[j + 1] == '\n') ? 2 : 1;
    }

    // Passes over one line end at m_i.
    void sauterFinDeLigne()
    {
        m_i += finDeLigneEn(m_i);
        ++m_ligneFichier;
    }

    // The length of the run of quotes that starts at j.
    std::size_t guillemets(std::size_t j) const
    {
        std::size_t k = j;
        while (k < m_t.size() && m_t[k] == '"') ++k;
        return k - j;
    }

    // The closing quote of the field opened by the quote at `ouverture`, as
    // any reader of such files finds it: the first run of quotes after it of
    // odd length ends with it (the pairs before are quotes of the value).
    // npos when none follows. Only bytes not yet read are looked at (those
    // before m_i may hold values already); the reading goes on past the
    // closing quote, so no byte is searched twice.
    std::size_t fermeture(std::size_t ouverture) const
    {
        for (std::size_t j = ouverture + 1;;) {
            j = m_t.find('"', j);
            if (j == std::string::npos) return j;
            const std::size_t n = guillemets(j);
            if (n % 2 == 1) return j + n - 1;
            j += n;
        }
    }

    // The line ends (CR LF, LF or CR) among the bytes [j, fin).
    std::size_t finsDeLigne(std::size_t j, std::size_t fin) const
    {
        std::size_t n = 0;
        for (; j < fin; ++j)
            if (m_t[j] == '\n' || (m_t[j] == '\r' && (j + 1 >= m_t.size() || m_t[j + 1] != '\n'))) ++n;
        return n;
    }

    // Appends the bytes [j, k) of the text (already read) to the value being written.
    void copier(std::size_t j, std::size_t k)
    {
        if (k > j && m_w != j) std::memmove(m_t.data() + m_w, m_t.data() + j, k - j);
        m_w += k - j;
    }

    // Ends the value being written: kept as the line's next field, or
    // dropped past the last column kept.
    void garder()
    {
        if (m_table.bornes.size() - 1 - m_table.lignes.back() < static_cast<std::size_t>(kMaxColonnesImport))
            m_table.bornes.push_back(static_cast<uint32_t>(m_w));
        else
            m_w = m_table.bornes.back();
    }

    // The lines `premiere` to `derniere` of the file, refused: counted, the
    // first ones named.
    void refuser(uint32_t premiere, uint32_t derniere)
    {
        for (uint32_t n = premiere; n <= derniere; ++n) {
            ++m_table.nombreRefusees;
            if (m_table.lignesRefusees.size() < kMaxLignesRefuseesNommees) m_table.lignesRefusees.push_back(n);
        }
    }

    // Ends a record read from the lines `numero` to `derniere` of the file:
    // the header is always kept (the lines that a runaway quote of it
    // swallowed are refused); a data record is dropped when blank (it
    // imports nothing), refused with all its lines, or past the lines kept.
    void terminerLigne(bool refusee, uint32_t numero, uint32_t derniere)
    {
        const std::size_t debut = m_table.bornes[m_table.lignes.back()];
        if (m_table.lignes.size() == 1) {
            if (refusee) {
                // Its columns end with the field that ran away, as it stands
                // on the header's line: what follows the closing quote is
                // of the swallowed lines.
                m_table.bornes.resize(m_champFuite);
                if (m_champFuite - 1 - m_table.lignes.back() < static_cast<std::size_t>(kMaxColonnesImport))
                    m_table.bornes.push_back(static_cast<uint32_t>(m_wFuite));
                m_w = m_table.bornes.back();
                refuser(numero + 1, derniere);
            }
            return;
        }
        const bool blanche = std::all_of(m_t.begin() + std::ptrdiff_t(debut), m_t.begin() + std::ptrdiff_t(m_w),
                                         [](char c) { return c == ' '; });
        if (refusee) {
            refuser(numero, derniere);
        } else if (!blanche && m_table.lignes.size() - 1 > m_maximum) {
            ++m_table.lignesOmises;
        } else if (!blanche) {
            return;
        }
        m_table.bornes.resize(m_table.lignes.back() + 1);
        m_table.lignes.pop_back();
        m_w = debut;
    }

    void ligne()
    {
        const uint32_t numero = m_ligneFichier;
        bool refusee = false;
        for (;;) {
            if (m_i < m_t.size() && m_t[m_i] == '"') {
                // A quoted text may carry its record over at most
                // kMaxLignesEnregistrementImport lines of the file; past
                // that, or never closed, it runs away with the records after
                // it, which would be read as the rest of this one.
                const std::size_t fin = fermeture(m_i);
                std::size_t fins = finsDeLigne(m_i, fin == std::string::npos ? m_t.size() : fin);
                if (fin != std::string::npos &&
                    m_ligneFichier - numero + fins < std::size_t(kMaxLignesEnregistrementImport)) {
                    for (std::size_t j = m_i + 1; j < fin;) {
                        // A run of ordinary characters in one move.
                        std::size_t k = j;
                        while (k < fin && m_t[k] != '"' && !finDeLigne(m_t[k])) ++k;
                        if (k > j) {
                            copier(j, k);
                            j = k;
                            continue;
                        }
                        if (m_t[j] == '"') {   // a doubled quote
                            m_t[m_w++] = '"';
                            j += 2;
                        } else {               // a line break
                            m_t[m_w++] = ' ';
                            j += finDeLigneEn(j);
                            ++m_ligneFichier;
                        }
                    }
                    m_i = fin + 1;
                } else {
                    // A runaway: the field is the rest of its line as it
                    // stands (a header keeps its columns so far), and every
                    // line that the quoted text swallows, to its closing
                    // quote or to the end of the file, belongs to this
                    // record, which is refused: none is read as a record.
                    const std::size_t eol = m_t.find_first_of("\r\n", m_i);
                    const std::size_t n = (eol == std::string::npos ? m_t.size() : eol) - m_i;
                    copier(m_i, m_i + n);
                    if (!refusee) {
                        m_champFuite = m_table.bornes.size();
                        m_wFuite = m_w;
                    }
                    refusee = true;
                    if (fin == std::string::npos) {
                        // The last line end of the file begins no line.
                        if (fins > 0 && finDeLigne(m_t.back())) --fins;
                        m_i = m_t.size();
                    } else {
                        m_i = fin + 1;
                    }
                    m_ligneFichier += uint32_t(fins);
                }
            }
            // Plain text up to the next separator or line end; a quote here is
            // an ordinary character.
            std::size_t fin = m_i;
            while (fin < m_t.size() && !arret(m_t[fin])) ++fin;
            copier(m_i, fin);
            m_i = fin;
            if (m_i < m_t.size() && separateur(m_t[m_i])) {
                ++m_i;
                garder();
                continue;
            }
            garder();
            const uint32_t derniere = m_ligneFichier;
            if (m_i < m_t.size()) sauterFinDeLigne();
            terminerLigne(refusee, numero, derniere);
            return;
        }
    }

    TableImport& m_table;
    std::string& m_t;
    std::size_t m_i;       // next byte to read
    std::size_t m_w = 0;   // next byte of the values to write (never past m_i)
    std::size_t m_maximum;
    uint32_t m_ligneFichier = 1;   // line of the file at m_i, from 1
    // Where the record's first runaway field ends: the bound of its end to
    // come, and its end in the values.
    std::size_t m_champFuite = 0;
    std::size_t m_wFuite = 0;
};

// The table of a text already in UTF-8 (a BOM dropped), or read as code
// page 1252 when it is not valid UTF-8.
void decouper(TableImport& table, std::size_t debut, std::size_t maximum)
{
    if (!utf8Valide(std::string_view(table.texte).substr(debut))) {
        table.texte = cp1252VersUtf8(std::string_view(table.texte).substr(debut));
        table.lu1252 = true;
        debut = 0;
    }
    LecteurImport(table, debut, maximum).lire();
}

// ---- mapping ----

// Capitals in place from byte `debut` of `s`: ASCII letters and the
// accented small letters of Latin-1 (two bytes, C3 A0 to C3 BE) directly,
// the rest of the text through Majuscules from the first other character.
void majusculesDepuis(std::string& s, std::size_t debut)
{
    for (std::size_t i = debut; i < s.size(); ++i) {
        const auto o = static_cast<unsigned char>(s[i]);
        if (o < 0x80) {
            if (o >= 'a' && o <= 'z') s[i] = static_cast<char>(o - 'a' + 'A');
            continue;
        }
        if (o == 0xC3 && i + 1 < s.size()) {
            const auto suite = static_cast<unsigned char>(s[i + 1]);
            if (suite >= 0xA0 && suite <= 0xBE && suite != 0xB7) {   // à..þ but ÷
                s[i + 1] = static_cast<char>(suite - 0x20);
                ++i;
                continue;
            }
            if ((suite >= 0x80 && suite < 0xA0) || suite == 0xB7) {   // À..ß and ÷ stay
                ++i;
                continue;
            }
        }
        const std::string reste = Majuscules(std::string_view(s).substr(i));
        s.resize(i);
        s += reste;
        return;
    }
}

std::string majuscules(std::string_view s)
{
    std::string r(s);
    majusculesDepuis(r, 0);
    return r;
}

bool correspond(const std::string& nom, const char* motif) { return TexteContientMots(nom, motif); }

bool correspondChamp(const std::string& nom, int champ)
{
    const ChampImport& c = ChampsImport()[static_cast<std::size_t>(champ - 1)];
    const bool un = std::any_of(c.motifs.begin(), c.motifs.end(), [&](const char* m) { return correspond(nom, m); });
    if (champ == 9) return un && !correspond(nom, "code post");
    return un;
}

bool estPrenom(const std::string& nom) { return correspond(nom, "prenom"); }

// ---- preview ----

// The blanks that sansBlancs and its kin trim.
bool blanc(char c) { return c == ' ' || c == '\0'; }

// Appends a file value to the cells; a TAB inside a value (a quoted one)
// becomes a blank, since TAB separates the grid's cells and the record's
// free texts.
void ajouterValeur(std::string& a, std::string_view v)
{
    const std::size_t debut = a.size();
    a.append(v);
    if (v.find('\t') != std::string_view::npos) std::replace(a.begin() + std::ptrdiff_t(debut), a.end(), '\t', ' ');
}

void rognerDroite(std::string& a, std::size_t debut)
{
    while (a.size() > debut && blanc(a.back())) a.pop_back();
}

void rognerGauche(std::string& a, std::size_t debut)
{
    std::size_t k = debut;
    while (k < a.size() && blanc(a[k])) ++k;
    a.erase(debut, k - debut);
}

// Cuts the text from `debut` to its first n characters.
void couper(std::string& a, std::size_t debut, std::size_t n)
{
    const std::string_view t = std::string_view(a).substr(debut);
    if (longueurUtf8(t) > n) a.resize(debut + debutUtf8(t, n).size());
}

// The first value, then a blank and the second right-trimmed when it is not
// blank (a name and first name, a postal code and town).
void ajouterJoint(std::string& a, std::string_view premier, std::string_view second)
{
    ajouterValeur(a, premier);
    const std::size_t blancAvant = a.size();
    a += ' ';
    ajouterValeur(a, second);
    rognerDroite(a, blancAvant + 1);
    if (a.size() == blancAvant + 1) a.resize(blancAvant);
}

// A file value as a string, TAB made a blank (the rare rows that need whole texts).
std::string champ(std::string_view v)
{
    std::string valeur;
    ajouterValeur(valeur, v);
    return valeur;
}

// The title from `debut` (a file value already appended), in its short form.
void civilite(std::string& a, std::size_t debut)
{
    rognerDroite(a, debut);
    rognerGauche(a, debut);
    majusculesDepuis(a, debut);
    const std::string_view c = std::string_view(a).substr(debut);
    const char* court = c == "MONSIEUR" ? "M." : c == "MADAME" ? "MME" : c == "MADEMOISELLE" ? "MLLE" : nullptr;
    if (court) {
        a.resize(debut);
        a += court;
    } else {
        couper(a, debut, 4);
    }
}

std::string joint(const std::string& premier, const std::string& second)
{
    if (sansBlancs(second).empty()) return premier;
    return premier + " " + droiteSansBlancs(second);
}

// A code made from the name and the town when the file gives none: three
// letters of the name, two characters of the postal code and town, and the
// initial of the first name when the name has one.
std::string codeFabrique(const std::string& nom, const std::string& ville)
{
    std::u32string n = versCodePoints(nom);
    std::u32string colle;
    for (char32_t c : n)
        if (c != U' ') colle += c;
    std::u32string code = colle.substr(0, 3) + versCodePoints(ville).substr(0, 2);
    if (n.size() > 3) {
        const std::size_t blanc = n.find(U' ', 3);
        if (blanc != std::u32string::npos && blanc + 1 < n.size()) code += n[blanc + 1];
    }
    return debutUtf8(gaucheSansBlancs(versUtf8(code)), 6);
}

// A first address line longer than 40 characters, with no second line, is
// split at its last blank among the characters 2 to 40.
void couperAdresse(std::string& ligne1, std::string& ligne2)
{
    if (!ligne2.empty() || ligne1.size() <= 40) return;
    const std::u32string a = versCodePoints(ligne1);
    if (a.size() <= 40) return;
    for (std::size_t p = 39; p >= 1; --p) {
        if (a[p] == U' ') {
            ligne2 = versUtf8(a.substr(p + 1));
            ligne1 = versUtf8(a.substr(0, p));
            return;
        }
    }
}

// The sort key of a code: its code page 1252 bytes (at most six, one a
// character), first byte highest, then its length, so that keys compare as
// the byte strings do (unsigned, a prefix first).
uint64_t cleTri(std::string_view code)
{
    bool ascii = true;
    for (char c : code) ascii = ascii && static_cast<unsigned char>(c) < 0x80;
    const std::string converti = ascii ? std::string() : utf8VersCp1252(code);
    const std::string_view octets = ascii ? code : std::string_view(converti);
    const std::size_t n = std::min<std::size_t>(octets.size(), 6);
    uint64_t cle = 0;
    for (std::size_t k = 0; k < n; ++k) cle |= uint64_t(static_cast<unsigned char>(octets[k])) << (8 * (7 - k));
    return cle | n;
}

// Sorts by key, keeping the order of equal keys: a byte at a time from the
// lowest (a radix sort, linear), passing over the bytes every key shares.
void trierParCle(std::vector<std::pair<uint64_t, uint32_t>>& cles)
{
    std::vector<std::pair<uint64_t, uint32_t>> tampon(cles.size());
    for (int octet = 0; octet < 8; ++octet) {
        const int decalage = 8 * octet;
        std::array<std::size_t, 257> debuts{};
        for (const auto& c : cles) ++debuts[((c.first >> decalage) & 0xFF) + 1];
        if (std::find(debuts.begin() + 1, debuts.end(), cles.size()) != debuts.end()) continue;
        for (std::size_t k = 1; k < debuts.size(); ++k) debuts[k] += debuts[k - 1];
        for (const auto& c : cles) tampon[debuts[(c.first >> decalage) & 0xFF]++] = c;
        cles.swap(tampon);
    }
}

// ---- append ----

// The code as the index holds it: code page 1252, blank-padded or cut to 6 bytes.
std::string cleCode(std::string_view code)
{
    std::string octets = utf8VersCp1252(code);
    octets.resize(6, ' ');
    return octets;
}

// The six bytes of a code as one number: the set of codes taken compares numbers.
uint64_t cleNumerique(std::string_view cle)
{
    uint64_t n = 0;
    std::memcpy(&n, cle.data(), std::min<std::size_t>(cle.size(), 6));
    return n;
}

// The codes taken, as numbers: an open-addressing set in one array, without
// a node per code. 0 marks an empty place; no code of a row is 0 (its last
// character is not blank), so a stored code that would be is left out.
class CodesPris {
public:
    explicit CodesPris(std::size_t n)
    {
        std::size_t taille = 16;
        while (taille < 2 * n) taille *= 2;
        m_cases.assign(taille, 0);
    }
    bool contient(uint64_t cle) const
    {
        for (std::size_t k = place(cle);; k = (k + 1) & (m_cases.size() - 1)) {
            if (m_cases[k] == cle) return true;
            if (m_cases[k] == 0) return false;
        }
    }
    void ajouter(uint64_t cle)
    {
        if (cle == 0) return;
        if (2 * (m_nombre + 1) > m_cases.size()) agrandir();
        for (std::size_t k = place(cle);; k = (k + 1) & (m_cases.size() - 1)) {
            if (m_cases[k] == cle) return;
            if (m_cases[k] == 0) {
                m_cases[k] = cle;
                ++m_nombre;
                return;
            }
        }
    }

private:
    std::size_t place(uint64_t cle) const
    {
        return static_cast<std::size_t>((cle * 0x9E3779B97F4A7C15ull) >> 32) & (m_cases.size() - 1);
    }
    void agrandir()
    {
        std::vector<uint64_t> anciennes(m_cases.size() * 2, 0);
        anciennes.swap(m_cases);
        m_nombre = 0;
        for (uint64_t cle : anciennes)
            if (cle != 0) ajouter(cle);
    }

    std::vector<uint64_t> m_cases;
    std::size_t m_nombre = 0;
};

// Fills `c` (the same record for every row: its texts keep their buffers)
// from a preview row. The fields a row does not give keep their values of a
// new record.
void remplirFiche(const Contexte& ctx, const LigneApercu& l, Enr_Client& c)
{
    const std::string_view code = l[0];
    std::size_t n = code.size();
    while (n > 0 && blanc(code[n - 1])) --n;
    c.Code.assign(code.substr(0, n));
    c.Civilite.assign(l[1]);
    c.Nom.assign(l[2]);
    c.Adresse1.assign(l[3]);
    c.Adresse2.assign(l[4]);
    c.Adresse3.assign(l[5]);
    c.Categorie = 0;
    c.CompteG = ctx.DossierCommercialCourant.CompteClients;
    c.Secteur = ctx.DossierCommercialCourant.SecteurClients;
    c.Solde = 0.0;
    c.TypeClient.assign(l[10]);
    majusculesDepuis(c.TypeClient, 0);
    c.Telephones = TelephonesJoints(l[6], l[7], l[8]);
    c.Courriel.assign(l[9]);
    c.Autres = AutresJoints(l[15], l[16], l[17]);
    c.Qualite.assign(l[11]);
    majusculesDepuis(c.Qualite, 0);
    c.QualiteDu.assign(l[12]);
    c.QualiteAu.assign(l[13]);
    CopierAdresseDansSeconde(c);
    c.AssujettiTVA = 0;
    c.HorsListes = "N";
    const std::optional<double> naissance = LireDateNaissance(l[14]);
    c.DateNaissance = naissance ? *naissance : 0.0;
}

// The value as the record stores it, right-trimmed: what the list compares.
std::string valeurStockee(const std::string& valeur, std::size_t largeur)
{
    if (valeur.empty()) return {};
    return droiteSansBlancs(ajusterTexte(valeur, largeur));
}

void ajouterDistinct(std::vector<std::string>& liste, std::unordered_set<std::string>& vus, std::string valeur)
{
    if (valeur.empty() || !vus.insert(valeur).second) return;
    liste.push_back(std::move(valeur));
}

} // namespace

TableImport LireTexteImport(std::string_view octets, std::size_t maximum)
{
    TableImport table;
    // Offsets are 32 bits: a text beyond 1 GB (never read from a file, which
    // is refused well before) is read up to that size, which code page 1252
    // at most triples.
    table.texte = octets.substr(0, std::numeric_limits<uint32_t>::max() / 4);
    decouper(table, table.texte.starts_with("\xEF\xBB\xBF") ? 3 : 0, maximum);
    return table;
}

Resultat LireFichierImport(const std::filesystem::path& chemin, TableImport& table)
{
    table = {};
    std::error_code ec;
    const std::uintmax_t taille = std::filesystem::file_size(chemin, ec);
    if (!ec && taille > kTailleMaxImport)
        return ErreurHP2(kHp2ImportTropVolumineux,
                         {chemin.filename().string(), std::to_string(kTailleMaxImport / (1024u * 1024u))});
    // The bytes are read straight into the table's text and split there when
    // they are UTF-8: a large file is held once in memory.
    std::string& octets = table.texte;
    std::ifstream f(chemin, std::ios::binary);
    if (f && !ec) {
        octets.resize(static_cast<std::size_t>(taille));
        f.read(octets.data(), static_cast<std::streamsize>(octets.size()));
        octets.resize(static_cast<std::size_t>(f.gcount()));
    }
    if (!f && !f.eof()) {
        if (Resultat r = lireFichierEntier(chemin, octets)) return r;   // the usual report of the failure
    }
    decouper(table, octets.starts_with("\xEF\xBB\xBF") ? 3 : 0, kMaxLignesApercuImport);
    return std::nullopt;
}

std::vector<std::string> ColonnesEntete(const TableImport& table)
{
    std::vector<std::string> colonnes;
    if (table.nombreLignes() == 0) return colonnes;
    for (std::size_t k = 0; k < table.nombreChamps(0); ++k) {
        std::string n = sansBlancs(table.champ(0, k));
        if (n.empty() || colonnes.size() >= static_cast<std::size_t>(kMaxColonnesImport)) break;
        colonnes.push_back(std::move(n));
    }
    return colonnes;
}

const std::array<ChampImport, kChampsImport>& ChampsImport()
{
    static const std::array<ChampImport, kChampsImport> champs = {{
        {"Code", {"code-tiers", "code-client"}},
        {"Civilité", {"civil"}},
        {"NOM (et Prénom)", {"nom"}},
        {"Prénom", {"prenom"}},
        {"Adresse (l1)", {"adresse"}},
        {"Adresse (l2)", {"adresse*2*"}},
        {"Code postal (et ville)", {"adresse*3*", "code post"}},
        {"Ville", {"ville"}},
        {"Téléphone", {"t?l*"}},
        {"Fax", {"fax"}},
        {"Portable", {"portable"}},
        {"E-mail", {"mel*", "*mail*"}},
        {"Type", {}},
        {"Libellé qualité", {}},
        {"Qualité du", {}},
        {"Qualité jusqu'au", {}},
        {"Date naissance", {"date*naiss"}},
        {"Autre(1)", {"autre*1"}},
        {"Autre(2)", {"autre*2"}},
        {"Autre(3)", {"autre*3"}},
    }};
    return champs;
}

void AssocierColonnes(const std::vector<std::string>& colonnes, CorrespondanceImport& correspondance)
{
    const int n = static_cast<int>(std::min<std::size_t>(colonnes.size(), kMaxColonnesImport));
    for (int& p : correspondance)
        if (p < 0 || p > n) p = 0;
    // A column that names a person without being a first name.
    std::vector<bool> nomSeul(static_cast<std::size_t>(n) + 1, false);
    for (int k = 1; k <= n; ++k) {
        const std::string& c = colonnes[static_cast<std::size_t>(k - 1)];
        nomSeul[static_cast<std::size_t>(k)] = correspond(c, "nom") && !estPrenom(c);
    }
    const auto autreNomSeul = [&](int k) {
        for (int j = 1; j <= n; ++j)
            if (j != k && nomSeul[static_cast<std::size_t>(j)]) return true;
        return false;
    };
    auto& pos = correspondance;
    for (int k = 1; k <= n; ++k) {
        const std::string& nom = colonnes[static_cast<std::size_t>(k - 1)];
        for (int champ = 1; champ <= kChampsImport; ++champ) {
            if (pos[static_cast<std::size_t>(champ - 1)] != 0 || !correspondChamp(nom, champ)) continue;
            if (champ == 3 && estPrenom(nom) && autreNomSeul(k)) continue;
            if ((champ == 3 && pos[3] == k) || (champ == 4 && pos[2] == k)) continue;
            if ((champ == 7 && pos[7] == k) || (champ == 8 && pos[6] == k)) continue;
            pos[static_cast<std::size_t>(champ - 1)] = k;
        }
    }
}

ApercuImport ConstruireApercu(const TableImport& table, const CorrespondanceImport& correspondance)
{
    ApercuImport apercu;
    if (table.nombreLignes() <= 1) return apercu;
    const std::size_t n = table.nombreLignes() - 1;
    CorrespondanceImport pos = correspondance;
    // One column feeds the name or the first name, the postal code or the town.
    if (pos[3] == pos[2]) pos[3] = 0;
    if (pos[7] == pos[6]) pos[7] = 0;
    std::size_t ligne = 0;
    const auto F = [&](int k) -> std::string_view {
        const int p = pos[static_cast<std::size_t>(k - 1)];
        return p < 1 ? std::string_view() : table.champ(ligne, static_cast<std::size_t>(p - 1));
    };

    // The cells are mostly the file's values: the text read, plus room for
    // the joins, codes and dates, is reserved once.
    std::string& a = apercu.texte;
    a.reserve(table.texte.size() + n * 16);
    std::vector<uint32_t>& bornes = apercu.bornes;
    bornes.reserve(n * kColonnesApercu + 1);
    bornes.push_back(0);
    const auto finCellule = [&] { bornes.push_back(static_cast<uint32_t>(a.size())); };
    std::vector<std::pair<uint64_t, uint32_t>> cles;
    cles.reserve(n);

    for (std::size_t i = 0; i < n; ++i) {
        ligne = i + 1;
        // Code: the file's, trimmed, in capitals, 6 characters; or one made
        // from the name and town.
        const std::size_t debutCode = a.size();
        ajouterValeur(a, F(1));
        rognerDroite(a, debutCode);
        rognerGauche(a, debutCode);
        majusculesDepuis(a, debutCode);
        couper(a, debutCode, 6);
        if (a.size() == debutCode) {
            const std::string nom = majuscules(joint(champ(F(3)), champ(F(4))));
            const std::string ville = gaucheSansBlancs(majuscules(joint(champ(F(7)), champ(F(8)))));
            a += codeFabrique(nom, ville);
        }
        cles.emplace_back(cleTri(std::string_view(a).substr(debutCode)), static_cast<uint32_t>(i));
        finCellule();
        // Title.
        std::size_t d = a.size();
        ajouterValeur(a, F(2));
        civilite(a, d);
        finCellule();
        // Name (and first name).
        d = a.size();
        ajouterJoint(a, F(3), F(4));
        majusculesDepuis(a, d);
        finCellule();
        // Address lines; a long first line alone is split.
        const std::size_t debutAdresse = a.size();
        ajouterValeur(a, F(5));
        finCellule();
        const std::size_t debutLigne2 = a.size();
        ajouterValeur(a, F(6));
        finCellule();
        if (a.size() == debutLigne2 && debutLigne2 - debutAdresse > 40) {
            std::string ligne1 = a.substr(debutAdresse, debutLigne2 - debutAdresse), ligne2;
            couperAdresse(ligne1, ligne2);
            if (!ligne2.empty()) {
                a.resize(debutAdresse);
                bornes.resize(bornes.size() - 2);
                a += ligne1;
                finCellule();
                a += ligne2;
                finCellule();
            }
        }
        // Postal code and town.
        d = a.size();
        ajouterJoint(a, F(7), F(8));
        majusculesDepuis(a, d);
        rognerGauche(a, d);
        finCellule();
        // Fields 9 to 20 as they stand, the quality dates read.
        for (int k = 9; k <= kChampsImport; ++k) {
            d = a.size();
            ajouterValeur(a, F(k));
            if ((k == 15 || k == 16) && a.size() > d) {
                const std::optional<std::string> date = LireDate(std::string_view(a).substr(d));
                a.resize(d);
                if (date) a += *date;
            }
            finCellule();
        }
    }
    // Sorted by code page 1252 bytes (compared unsigned), rows of one code
    // kept in file order.
    trierParCle(cles);
    apercu.ordre.reserve(n);
    for (const auto& [cle, i] : cles) apercu.ordre.push_back(i);
    return apercu;
}

Resultat ImporterTiers(Contexte& ctx, const ApercuImport& lignes, std::vector<bool>& selection,
                       BilanImport& bilan)
{
    bilan = {};
    selection.resize(lignes.size(), false);
    if (ctx.SaisieEnCours != 0) return Erreur{kMsgFicheSaisieEnCours, {}, {}};
    if (std::none_of(selection.begin(), selection.end(), [](bool b) { return b; }))
        return Erreur{kMsgAucuneLigneChoisie, {}, {}};

    // Every code taken, in the lists or not; the codes of this run join them
    // as the rows are written.
    std::vector<std::string> codes;
    if (Resultat r = CodesClients(ctx, true, codes)) return r;
    CodesPris pris(codes.size() + lignes.size());
    for (const std::string& c : codes) pris.ajouter(cleNumerique(cleCode(c)));

    // The records, their codes in the index and the lists they add to are
    // one group of writes: an import stopped or refused half-way leaves
    // nothing of it, and its rows stay selected, so that importing again
    // makes each record once.
    GardeEcritures garde(ctx);
    if (Resultat r = OuvrirFichier(ctx, Fic_Clients)) return r;
    FichierDonnees& fichier = ctx.fichier(Fic_Clients);
    const int64_t premier = ctx.NombreClients + 1;
    // The records are encoded one after another into one buffer, handed to
    // the group in one write; their codes go to the index in one write too.
    constexpr std::size_t kLongueur = Disposition<Enr_Client>::taille;
    const auto choisies = static_cast<int64_t>(std::count(selection.begin(), selection.end(), true));
    std::string fiches;
    fiches.reserve(static_cast<std::size_t>(std::clamp<int64_t>(kMaxClients - (premier - 1), 0, choisies)) * kLongueur);
    std::string index;
    index.reserve(static_cast<std::size_t>(choisies) * 6);
    std::vector<std::size_t> ecrites;
    std::vector<std::string> qualites, types;
    std::unordered_set<std::string> qualitesVues, typesVues;
    // The values already met as the rows give them: the stored form of each
    // is made once.
    std::unordered_set<std::string> qualitesLues, typesLus;
    Enr_Client c;
    bool tronque = false;
    for (std::size_t i = 0; i < lignes.size(); ++i) {
        if (!selection[i]) continue;
        const LigneApercu l = lignes[i];
        const std::string code = droiteSansBlancs(l[0]);
        if (code.empty()) continue;   // nothing to make a code from: passed over
        const std::string cle = cleCode(code);
        const uint64_t numero = cleNumerique(cle);
        if (pris.contient(numero)) {
            if (tronque) continue;
            const std::string nom = sansBlancs(l[2]).empty() ? code : droiteSansBlancs(l[2]);
            if (longueurUtf8(bilan.nomsRefuses) > 255) {
                bilan.nomsRefuses += "\n...";
                tronque = true;
            } else {
                bilan.nomsRefuses += (bilan.nomsRefuses.empty() ? "" : "\n") + nom;
            }
            continue;
        }
        if (premier - 1 + static_cast<int64_t>(ecrites.size()) >= kMaxClients) {
            bilan.plein = true;
            break;
        }
        remplirFiche(ctx, l, c);
        fiches.resize(fiches.size() + kLongueur);
        ecrire(c, reinterpret_cast<uint8_t*>(fiches.data() + fiches.size() - kLongueur));
        index += cle;
        pris.ajouter(numero);
        ecrites.push_back(i);
        if (!c.Qualite.empty() && qualitesLues.insert(c.Qualite).second)
            ajouterDistinct(qualites, qualitesVues, valeurStockee(c.Qualite, 20));
        if (!c.TypeClient.empty() && typesLus.insert(c.TypeClient).second)
            ajouterDistinct(types, typesVues, valeurStockee(c.TypeClient, 15));
    }
    Resultat r;
    if (!fiches.empty()) r = fichier.ecrireBlocSansCopie(premier, std::move(fiches));
    FermerFichier(ctx, Fic_Clients);
    if (!r && !index.empty()) {
        r = OuvrirFichier(ctx, Fic_CodesClients);
        if (!r) r = ctx.fichier(Fic_CodesClients).ecrireBloc(premier, index);
        FermerFichier(ctx, Fic_CodesClients);
    }
    if (!r) r = AjouterElementsListe(ctx, Fic_Qualites, qualites);
    if (!r) r = AjouterElementsListe(ctx, Fic_TypesClients, types);
    if (!r) r = garde.valider();
    if (r) {
        // Nothing was written: the refused names and a full file are said
        // again when the import is done again.
        bilan = {};
        return r;
    }
    ctx.NombreClients = static_cast<int16_t>(premier - 1 + static_cast<int64_t>(ecrites.size()));
    for (std::size_t i : ecrites) selection[i] = false;
    bilan.importes = static_cast<int>(ecrites.size());
    return std::nullopt;
}
