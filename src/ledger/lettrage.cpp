/*
 * Converts lettering codes to numbers and back, tallies how many lines of an account carry each
 * code, and picks the code to propose next. A code's number is its index in the tally, so both
 * conversions must agree on the same digits. The tally only ever adds, year after year, into the
 * caller's table; the proposal then scans that table and turns the chosen index back into text.
 */
#include "ledger/lettrage.h"

#include "common/durabilite.h"
#include "storage/contexte.h"
#include "common/texte.h"
#include "storage/registre.h"

#include <algorithm>
#include <cstdint>
#include <filesystem>

namespace {

// Digit value of a character: A = 1 to Z = 26, 0 = 27 to 9 = 36; 0 otherwise.
int valeurChiffre(unsigned char c)
{
    if (c >= 'a' && c <= 'z') c = static_cast<unsigned char>(c - 'a' + 'A');
    if (c >= 'A' && c <= 'Z') return c - 'A' + 1;
    if (c >= '0' && c <= '9') return c - '0' + 27;
    return 0;
}

// Inverse of valeurChiffre, except that 0 becomes a blank: CodeLettrage relies on it to trim
// unused leading positions.
char caractereChiffre(int32_t valeur)
{
    if (valeur >= 1 && valeur <= 26) return static_cast<char>('A' + valeur - 1);
    if (valeur >= 27 && valeur <= 36) return static_cast<char>('0' + valeur - 27);
    return ' ';
}

std::size_t nombreCaracteres(std::string_view utf8)
{
    std::size_t n = 0;
    for (const unsigned char c : utf8)
        if ((c & 0xC0) != 0x80) ++n;
    return n;
}

}  // namespace

int32_t NumeroLettrage(std::string_view code)
{
    const std::string texte = sansBlancs(code);
    // Weights run from the end of the whole text, so a text longer than three
    // characters gives some other code's number, as the stored field never does.
    const std::size_t longueur = nombreCaracteres(texte);
    const std::size_t lus = std::min<std::size_t>(longueur, 3);
    int32_t somme = 0;
    for (std::size_t i = 1; i <= lus; ++i) {
        // Indexing by byte is enough here: a non-ASCII character has digit value 0 and ends the
        // loop at its first byte.
        const int valeur = valeurChiffre(static_cast<unsigned char>(texte[i - 1]));
        if (valeur == 0) return 0;
        const std::size_t depuisFin = longueur - i;
        const int32_t poids = depuisFin == 0 ? 1 : depuisFin == 1 ? 36 : depuisFin == 2 ? 1296 : 0;
        // "B7" gives 2 * 36 + 34 = 106.
        somme += valeur * poids;
    }
    return somme;
}

std::string CodeLettrage(int32_t n)
{
    if (n <= 0) return "";
    // Digits run from 1 to 36, not 0 to 35, hence the shift by one around each modulo. For 106: d3
    // = 34 (7), d2 = 2 (B), d1 = 0, so "B7".
    const int32_t d3 = ((n - 1) % 36) + 1;
    // For n up to 36 the quotient is 0, and -1 % 36 stays -1 in C++, so d2 is 0 and prints as a
    // blank.
    const int32_t d2 = (((n - d3) / 36 - 1) % 36) + 1;
    const int32_t d1 = (n - d3 - 36 * d2) / 1296;
    std::string code{caractereChiffre(d1), caractereChiffre(d2), caractereChiffre(d3)};
    return sansBlancs(code);
}

void CompterLettragesLignes(std::string_view octets, CompteursLettrage& compteurs, int16_t compte)
{
    constexpr std::size_t kLongueur = 82;
    // Only three fields matter: read them in place rather than decoding every line.
    for (std::size_t debut = 0; debut + kLongueur <= octets.size(); debut += kLongueur) {
        const std::string_view ligne = octets.substr(debut, kLongueur);
        const auto entier16 = [&](std::size_t pos) {
            return static_cast<int16_t>(static_cast<unsigned char>(ligne[pos]) |
                                        (static_cast<unsigned char>(ligne[pos + 1]) << 8));
        };
        if (entier16(2) != compte || entier16(33) == 0) continue;
        const std::string_view lettrage = ligne.substr(30, 3);
        if (lettrage.find_first_not_of(' ') == std::string_view::npos) continue;
        int16_t& compteur = compteurs[static_cast<std::size_t>(NumeroLettrage(lettrage))];
        // Saturates instead of wrapping: a negative count would look like the least used code to
        // ProchainLettrage.
        if (compteur < INT16_MAX) ++compteur;
    }
}

Resultat CompterLettrages(const Contexte& ctx, CompteursLettrage& compteurs, int16_t compte,
                          const std::vector<std::pair<int, std::string_view>>& lues)
{
    for (int annee = 1; annee <= 99; ++annee) {
        const auto lue = std::find_if(lues.begin(), lues.end(), [&](const auto& l) { return l.first == annee; });
        if (lue != lues.end()) {
            CompterLettragesLignes(lue->second, compteurs, compte);
            continue;
        }
        const std::filesystem::path chemin = CheminFichierExercice(ctx, Fic_LignesEcritures, annee);
        // A year whose lines cannot be read would count none of its codes,
        // and one of them could be given again.
        bool present = false;
        // An error returns at once, leaving the earlier years already added to the table.
        if (Resultat r = LirePresence(chemin, present, true)) return r;
        if (!present) continue;
        std::string octets;
        if (Resultat r = lireFichierEntier(chemin, octets)) return r;
        CompterLettragesLignes(octets, compteurs, compte);
    }
    return std::nullopt;
}

std::string ProchainLettrage(const CompteursLettrage& compteurs)
{
    int32_t minimum = 32600;
    int32_t candidat = 0;
    // Starts at 1 because entry 0 is no code.
    for (int32_t k = 1; k <= kMaxNumeroLettrage; ++k) {
        const int16_t compte = compteurs[static_cast<std::size_t>(k)];
        // The strict comparison keeps the lowest number among equal counts; if none is below
        // 32600, candidat stays 0 and the result is "".
        if (compte < minimum) {
            minimum = compte;
            candidat = k;
            if (compte == 0) break;
        }
    }
    return CodeLettrage(candidat);
}
