#include "common/texte.h"

#include "common/cp1252.h"
#include "common/dates.h"
#include "common/motif_mots.h"

#include <charconv>
#include <cmath>
#include <cstdlib>
#include <limits>
#include <ostream>
#include <vector>

namespace {

bool estBlanc(char c) { return c == ' ' || c == '\0'; }

// The length of the blank that starts at `i`, 0 when none: an ordinary blank
// or NUL, or a no-break or narrow no-break blank (the thousands separators of
// texts pasted from elsewhere).
std::size_t longueurBlanc(std::string_view s, std::size_t i)
{
    if (estBlanc(s[i])) return 1;
    if (s.substr(i, 2) == "\xC2\xA0") return 2;
    if (s.substr(i, 3) == "\xE2\x80\xAF") return 3;
    return 0;
}

// Digits with at most one "." as a number; nothing for a text past the
// range of a double. std::from_chars reads the same under every locale,
// where strtod stops at the "." once the C locale has a decimal comma, as it
// has after Qt has taken the user's French locale.
std::optional<double> valeurDecimale(std::string_view chiffres, bool negatif)
{
    if (chiffres.empty() || chiffres == ".") return 0.0;
    double v = 0.0;
    const auto [fin, erreur] = std::from_chars(chiffres.data(), chiffres.data() + chiffres.size(), v,
                                               std::chars_format::fixed);
    if (erreur != std::errc() || fin != chiffres.data() + chiffres.size()) return std::nullopt;
    return negatif && v != 0.0 ? -v : v;
}

} // namespace

std::string droiteSansBlancs(std::string_view s)
{
    std::size_t n = s.size();
    while (n > 0 && estBlanc(s[n - 1])) --n;
    return std::string(s.substr(0, n));
}

std::string gaucheSansBlancs(std::string_view s)
{
    std::size_t i = 0;
    while (i < s.size() && estBlanc(s[i])) ++i;
    return std::string(s.substr(i));
}

std::string sansBlancs(std::string_view s) { return gaucheSansBlancs(droiteSansBlancs(s)); }

char32_t MajusculeCaractere(char32_t c)
{
    if (c >= U'a' && c <= U'z') return c - 32;
    if (c >= 0xE0 && c <= 0xFE && c != 0xF7) return c - 32;
    switch (c) {
    case 0xFF: return 0x178;
    case 0x153: return 0x152;
    case 0x161: return 0x160;
    case 0x17E: return 0x17D;
    default: return c;
    }
}

std::string Majuscules(std::string_view s)
{
    std::u32string points = versCodePoints(s);
    for (char32_t& c : points) c = MajusculeCaractere(c);
    return versUtf8(points);
}

std::string TexteSansAccents(std::string_view texte)
{
    std::string s = sansBlancs(texte);
    const std::pair<const char*, const char*> remplacements[] = {
        {"É", "E"}, {"È", "E"}, {"Ê", "E"}, {"À", "A"}, {"Ô", "O"}};
    for (const auto& [de, vers] : remplacements) {
        const std::string d = de;
        for (std::size_t p = s.find(d); p != std::string::npos; p = s.find(d, p + 1)) s.replace(p, d.size(), vers);
    }
    return s;
}


bool TexteContientMots(std::string_view texte, std::string_view extrait)
{
    std::string t = utf8VersCp1252(sansBlancs(texte));
    for (char& c : t) c = static_cast<char>(MotifMots::plier(static_cast<uint8_t>(c)));
    return MotifMots(extrait).correspond(t);
}

bool TextesEgaux(std::string_view texte1, std::string_view texte2)
{
    return TexteSansAccents(Majuscules(texte1)) == TexteSansAccents(Majuscules(texte2));
}

std::string ChampTexte(std::string_view texte, int n, std::string_view separateur)
{
    std::string sep = separateur.empty() ? std::string("\t") : std::string(separateur);
    if (longueurUtf8(sep) != 1) return n == 1 ? std::string(texte) : std::string();
    if (n <= 0) return {};
    std::vector<std::size_t> positions;
    for (std::size_t p = texte.find(sep); p != std::string_view::npos; p = texte.find(sep, p + sep.size()))
        positions.push_back(p);
    const int nombre = static_cast<int>(positions.size());
    if (n == 1) return std::string(nombre == 0 ? texte : texte.substr(0, positions[0]));
    if (n > nombre + 1) return {};
    const std::size_t debut = positions[std::size_t(n - 2)] + sep.size();
    if (n == nombre + 1) return std::string(texte.substr(debut));
    return std::string(texte.substr(debut, positions[std::size_t(n - 1)] - debut));
}

void NettoyerNomFichier(std::string& nom)
{
    for (char& c : nom)
        switch (c) {
        case '/': case ':': case '*': case '?': case '"': case '<': case '>': case '|': c = '-'; break;
        default: break;
        }
}

bool NomDeFichierSur(std::string_view nom)
{
    if (nom.empty() || nom == "." || nom == "..") return false;
    if (nom.find("..") != std::string_view::npos) return false;
    for (unsigned char c : nom)
        if (c < 32 || c == 127 || c == '/' || c == '\\') return false;
    return true;
}

bool NomFichierSimple(std::string_view nom)
{
    if (nom.empty() || nom == "." || nom == "..") return false;
    for (unsigned char c : nom)
        if (c < 32 || c == 127 || c == '/') return false;
    return true;
}

double ValeurNombre(std::string_view texte)
{
    // Val skips the blanks anywhere in the number, but stops at a NUL.
    const auto blanc = [texte](std::size_t i) { return texte[i] == '\0' ? std::size_t{0} : longueurBlanc(texte, i); };
    std::size_t i = 0;
    while (i < texte.size() && (texte[i] == '\t' || blanc(i) > 0)) i += texte[i] == '\t' ? 1 : blanc(i);
    bool negatif = false;
    if (i < texte.size() && (texte[i] == '-' || texte[i] == '+')) negatif = texte[i++] == '-';
    std::string chiffres;
    bool point = false;
    while (i < texte.size()) {
        const char c = texte[i];
        if (const std::size_t n = blanc(i)) {
            i += n;
            continue;
        }
        if (c >= '0' && c <= '9') chiffres += c;
        else if (c == '.' && !point) { chiffres += '.'; point = true; }
        else break;
        ++i;
    }
    return valeurDecimale(chiffres, negatif).value_or(0.0);
}

int64_t ValeurEntiere(std::string_view texte)
{
    // A number past the 64-bit range keeps its side of it: it fails every
    // range check as the huge number it is (the conversion itself would be
    // undefined).
    const double v = std::trunc(ValeurNombre(texte));
    if (v >= 9223372036854775807.0) return std::numeric_limits<int64_t>::max();
    if (v <= -9223372036854775808.0) return std::numeric_limits<int64_t>::min();
    return static_cast<int64_t>(v);
}

namespace {

// The digits of a typed amount, with "." as their separator, and its sign;
// false when the text has not the form of an amount.
bool formeDeMontant(std::string_view texte, std::string& chiffres, bool& negatif)
{
    bool signe = false, chiffre = false, separateur = false;
    negatif = false;
    for (std::size_t i = 0; i < texte.size();) {
        if (const std::size_t n = longueurBlanc(texte, i)) {
            i += n;
            continue;
        }
        const char c = texte[i++];
        if (c >= '0' && c <= '9') {
            chiffres += c;
            chiffre = true;
        } else if ((c == ',' || c == '.') && !separateur) {
            chiffres += '.';
            separateur = true;
        } else if ((c == '-' || c == '+') && !signe && chiffres.empty()) {
            signe = true;
            negatif = c == '-';
        } else {
            return false;
        }
    }
    return chiffre;
}

} // namespace

std::optional<double> MontantSaisi(std::string_view texte)
{
    std::string chiffres;
    bool negatif = false;
    if (!formeDeMontant(texte, chiffres, negatif)) return std::nullopt;
    const std::optional<double> v = valeurDecimale(chiffres, negatif);
    if (!v || std::fabs(*v) > kMontantMaxSaisi) return std::nullopt;
    return v;
}

bool MontantHorsLimite(std::string_view texte)
{
    std::string chiffres;
    bool negatif = false;
    if (!formeDeMontant(texte, chiffres, negatif)) return false;
    // Digits past the range of a double are past the limit too.
    const std::optional<double> v = valeurDecimale(chiffres, negatif);
    return !v || std::fabs(*v) > kMontantMaxSaisi;
}

bool EstNumerique(std::string_view texte) { return MontantSaisi(texte).has_value(); }

void FiltrerChiffres(char32_t& code)
{
    if ((code >= 32 && code <= 47) || code >= 58) code = 0;
}

void FiltrerMontant(char32_t& code)
{
    if (code == U'.') code = U',';
    if (code < 32) return;
    if (code == U'+' || code == U',' || code == U'-' || code == U'.' || (code >= U'0' && code <= U'9')) return;
    code = 0;
}

void MettreEnMajuscule(char32_t& code) { code = MajusculeCaractere(code); }

double ValeurArrondie(double valeur, double pas)
{
    if (pas == 0.0) return valeur;
    if (pas == 0.01) return ArrondirCentimes(valeur);   // amounts: the one rule for cents
    const double signe = valeur < 0 ? -1.0 : 1.0;
    // The quotient is cleaned of its binary error before the whole part is taken.
    const double q = std::round((std::fabs(valeur) + pas / 2) / pas * 1e6) / 1e6;
    const double r = signe * std::floor(q) * pas;
    return std::round(r * 1e9) / 1e9 == 0.0 ? 0.0 : std::round(r * 1e9) / 1e9;
}

double ArrondirCentimes(double montant)
{
    // montant * 100 keeps the binary error of montant (1.005 is 1.00499999...).
    // Rounding to a millionth of a cent first absorbs it; the second rounding
    // is the paper one, half away from zero, the same for debits and credits.
    const double centimes = std::round(montant * 100.0 * 1e6) / 1e6;
    const double arrondi = std::round(centimes) / 100.0;
    return arrondi == 0.0 ? 0.0 : arrondi;
}

bool EstEquilibre(double debits, double credits) { return std::fabs(debits - credits) < 0.001; }

std::string FormaterNombre(double valeur, std::string_view format)
{
    // Split the format: literal prefix, numeric part, literal suffix ("%" scales).
    std::size_t debut = format.find_first_of("#0");
    if (debut == std::string_view::npos) return std::string(format);
    std::size_t fin = format.find_last_of("#0") + 1;
    const std::string prefixe(format.substr(0, debut));
    const std::string suffixe(format.substr(fin));
    const std::string_view num = format.substr(debut, fin - debut);
    if (suffixe.find('%') != std::string::npos) valeur *= 100.0;

    const std::size_t point = num.find('.');
    const std::string_view entier = num.substr(0, point);
    const std::string_view decimales = point == std::string_view::npos ? std::string_view() : num.substr(point + 1);
    const bool groupes = entier.find(',') != std::string_view::npos;
    int zerosEntiers = 0;
    for (char c : entier) if (c == '0') ++zerosEntiers;
    int decObligatoires = 0, decFacultatives = 0;
    for (char c : decimales) {
        if (c == '0') ++decObligatoires;
        else if (c == '#') ++decFacultatives;
    }
    const int nbDec = decObligatoires + decFacultatives;

    if (!std::isfinite(valeur))
        return prefixe + (std::isnan(valeur) ? "NaN" : valeur < 0 ? "-infini" : "infini") + suffixe;
    const double facteur = std::pow(10.0, nbDec);
    // The digits, the last `nbDec` of them decimals. Clean the binary error,
    // then round halves away from zero, as the old formatter did. Past 2^53
    // units of the last decimal a double holds no fraction to round: its
    // digits are written whole, however many (a buffer sized for them).
    std::string chiffres;
    bool negatif = false;
    if (const double unites = std::fabs(valeur) * facteur; unites < 9007199254740992.0) {
        double a = std::round(unites * 1e6) / 1e6;
        a = std::floor(a + 0.5);
        negatif = valeur < 0 && a != 0.0;
        char tampon[32];
        const auto fin = std::to_chars(tampon, tampon + sizeof tampon, a, std::chars_format::fixed, 0).ptr;
        chiffres.assign(tampon, fin);
    } else {
        negatif = valeur < 0;
        std::string tampon(std::size_t(std::numeric_limits<double>::max_exponent10) + 2 + std::size_t(nbDec) + 2, '\0');
        const auto fin = std::to_chars(tampon.data(), tampon.data() + tampon.size(), std::fabs(valeur),
                                       std::chars_format::fixed, nbDec).ptr;
        tampon.resize(std::size_t(fin - tampon.data()));
        std::erase(tampon, '.');
        chiffres = std::move(tampon);
    }
    if (static_cast<int>(chiffres.size()) <= nbDec) chiffres.insert(0, std::size_t(nbDec) + 1 - chiffres.size(), '0');
    std::string partieEntiere = chiffres.substr(0, chiffres.size() - std::size_t(nbDec));
    std::string partieDec = chiffres.substr(chiffres.size() - std::size_t(nbDec));
    while (static_cast<int>(partieDec.size()) > decObligatoires && partieDec.back() == '0') partieDec.pop_back();
    // Leading zeros: as many digits as the format's zeros require, none otherwise.
    std::size_t z = 0;
    while (z + 1 < partieEntiere.size() && partieEntiere[z] == '0') ++z;
    partieEntiere.erase(0, z);
    if (partieEntiere == "0" && zerosEntiers == 0) partieEntiere.clear();
    if (static_cast<int>(partieEntiere.size()) < zerosEntiers)
        partieEntiere.insert(0, std::size_t(zerosEntiers) - partieEntiere.size(), '0');
    if (groupes && partieEntiere.size() > 3) {
        std::string g;
        const std::size_t n = partieEntiere.size();
        for (std::size_t i = 0; i < n; ++i) {
            if (i > 0 && (n - i) % 3 == 0) g += ' ';
            g += partieEntiere[i];
        }
        partieEntiere = g;
    }
    std::string r = prefixe;
    if (negatif) r += '-';
    r += partieEntiere;
    if (point != std::string_view::npos && (!partieDec.empty() || decFacultatives > 0)) r += ',' + partieDec;
    r += suffixe;
    return r;
}

double LireMontant(std::string_view texte) { return MontantSaisi(texte).value_or(0.0); }

std::string TexteSolde(double solde, bool soldesDebiteurs)
{
    if (solde == 0.0) return {};
    return FormaterNombre(soldesDebiteurs ? solde : -solde, "###,###,##0.00");
}

std::string TexteDateNaissance(double dateNaissance, double aujourdhui)
{
    if (dateNaissance == 0.0) return {};
    int jn, mn, an, ja, ma, aa;
    SerieVersJourMoisAn(dateNaissance, jn, mn, an);
    SerieVersJourMoisAn(aujourdhui, ja, ma, aa);
    int age = (aa - an) - 1;
    if (ma * 100 + ja >= mn * 100 + jn) ++age;
    char d[16];
    std::snprintf(d, sizeof d, "%02d/%02d/%04d", jn, mn, an);
    return std::string("Né(e) le ") + d + " (" + FormaterNombre(age, "##0") + " ans)";
}

namespace {
// Slot of each stream where EcrireTexte notes the byte after its last piece
// (plus one, so that 0 means "nothing written yet").
int slotPositionEcriture()
{
    static const int slot = std::ios_base::xalloc();
    return slot;
}
} // namespace

void EcrireTexte(std::string_view texte, int32_t& position, std::ostream& fichier)
{
    const std::string octets = utf8VersCp1252(droiteSansBlancs(texte));
    // A seek flushes a file stream's buffer and costs a system call: pieces
    // written one after the other go through the buffer, and a seek happens
    // only when the caller moves the position elsewhere.
    long& suivante = fichier.iword(slotPositionEcriture());
    if (suivante != long{position} + 1) fichier.seekp(position);
    fichier.write(octets.data(), static_cast<std::streamsize>(octets.size()));
    position += static_cast<int32_t>(octets.size());
    suivante = fichier ? long{position} + 1 : 0;
}
