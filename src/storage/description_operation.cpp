/*
 * Turns an undo journal that has been read into a short French list of the entries its group of
 * writes touched. The byte ranges kept for each file become record numbers, and those of the entry
 * headers and entry lines of every year are gathered in one map keyed by year and entry number.
 * Contents come from the files as they stand now, with the journal's earlier bytes as a fallback
 * for headers. The text is built only after every read has succeeded, so a failed read returns its
 * error with the text left empty.
 */
#include "storage/description_operation.h"

#include "common/durabilite.h"
#include "common/texte.h"
#include "storage/contexte.h"
#include "storage/enr_dossier.h"
#include "storage/enr_ecriture.h"
#include "storage/enr_plan.h"
#include "storage/journal_annulation.h"
#include "storage/registre.h"

#include <algorithm>
#include <map>
#include <optional>
#include <set>

namespace fs = std::filesystem;

namespace {

constexpr std::size_t kLongueurEcriture = Disposition<Enr_Ecriture>::taille;
constexpr std::size_t kLongueurLigne = Disposition<Enr_LigneEcriture>::taille;
// Beyond this many entries, the others are counted.
constexpr std::size_t kEcrituresNommees = 12;

// The record numbers (from 1) of a file of `longueur`-byte records that the
// group wrote or overwrote.
std::set<int32_t> enregistrementsTouches(const FichierAnnulation& f, std::size_t longueur)
{
    std::set<int32_t> numeros;
    const auto ajouter = [&](int64_t debut, int64_t taille) {
        // An empty range must stop here: with records of 100 bytes, start 150 and size 0 would
        // give 2 for both bounds and name a record nobody wrote.
        if (taille <= 0) return;
        // Both bounds count from 1 and a partly covered record counts. With records of 100 bytes,
        // 100 bytes from offset 250 end at offset 349 and give records 3 and 4.
        const int64_t premier = debut / int64_t(longueur) + 1, dernier = (debut + taille - 1) / int64_t(longueur) + 1;
        for (int64_t k = premier; k <= dernier && k <= INT16_MAX; ++k) numeros.insert(int32_t(k));
    };
    // These ranges carry a start and a size but no earlier bytes, so a record reached only through
    // them can be named but not recovered by ancienEnregistrement. The set merges records that
    // both lists reach.
    for (const auto& [debut, taille] : f.nouvellesPlages) ajouter(debut, int64_t(taille));
    for (const PlageAnnulation& p : f.plages) ajouter(p.debut, int64_t(p.octets.size()));
    return numeros;
}

// The bytes of record `numero` as the journal keeps them from before the
// group, when one of its ranges holds them whole.
std::optional<std::string> ancienEnregistrement(const FichierAnnulation& f, int32_t numero, std::size_t longueur)
{
    const int64_t debut = int64_t(numero - 1) * int64_t(longueur);
    // One range has to cover the record from end to end; a record split between two ranges is not
    // pieced together and gives nullopt.
    for (const PlageAnnulation& p : f.plages)
        if (p.debut <= debut && debut + int64_t(longueur) <= p.debut + int64_t(p.octets.size()))
            return p.octets.substr(std::size_t(debut - p.debut), longueur);
    return std::nullopt;
}

// Zeros and spaces both count as blank, and so does an empty view.
bool blanc(std::string_view octets)
{
    return std::all_of(octets.begin(), octets.end(), [](char c) { return c == '\0' || c == ' '; });
}

// A file the group names, whole: a missing one holds nothing to show (a file
// the group made, taken away); one that cannot be read is said, never taken
// for an empty one.
Resultat lireSiPresent(const fs::path& chemin, std::string& octets)
{
    bool present = false;
    if (const int e = lireContenu(chemin, octets, present)) return ErreurDisque(chemin, "lecture", e);
    return std::nullopt;
}

// What is gathered for one entry. The header stays empty when only lines were touched or when no
// filled header was found; montant tells a total of 0.00 from an entry with no line seen.
struct EcritureVue {
    std::optional<Enr_Ecriture> entete;
    double debit = 0.0;
    bool montant = false;
    std::string libelleLigne;   // the first one its lines carry
};

} // namespace

Resultat DecrireOperation(const Contexte& ctx, const JournalLu& journal, std::string& texte)
{
    texte.clear();
    // Entries by year and number, from the headers and the lines the group wrote.
    std::map<std::pair<int, int32_t>, EcritureVue> ecritures;
    for (int n = 1; n <= kNombreExercices; ++n) {
        // The journal names its files without a folder, so the comparison is made on the bare file
        // name.
        const std::string nomEcritures = CheminFichierExercice(ctx, Fic_Ecritures, n).filename().string();
        const std::string nomLignes = CheminFichierExercice(ctx, Fic_LignesEcritures, n).filename().string();
        for (const FichierAnnulation& f : journal.fichiers) {
            if (f.nom == nomEcritures) {
                std::string octets;
                if (Resultat r = lireSiPresent(ctx.CheminDossier / f.nom, octets)) return r;
                for (const int32_t k : enregistrementsTouches(f, kLongueurEcriture)) {
                    // The lookup creates the entry even if no header can be read below, so it is
                    // still listed by its number.
                    EcritureVue& vue = ecritures[{n, k}];
                    const std::size_t debut = std::size_t(k - 1) * kLongueurEcriture;
                    // The length test must come first, since substr throws when its start lies
                    // past the end. A record cut off or blanked, as for a removed entry, is then
                    // described from its earlier bytes.
                    if (debut + kLongueurEcriture <= octets.size() &&
                        !blanc(std::string_view(octets).substr(debut, kLongueurEcriture))) {
                        vue.entete = lire<Enr_Ecriture>(std::string_view(octets).substr(debut, kLongueurEcriture));
                    } else if (const auto ancien = ancienEnregistrement(f, k, kLongueurEcriture);
                               ancien && !blanc(*ancien)) {
                        vue.entete = lire<Enr_Ecriture>(*ancien);
                    }
                }
            } else if (f.nom == nomLignes) {
                std::string octets;
                if (Resultat r = lireSiPresent(ctx.CheminDossier / f.nom, octets)) return r;
                for (const int32_t k : enregistrementsTouches(f, kLongueurLigne)) {
                    const std::size_t debut = std::size_t(k - 1) * kLongueurLigne;
                    if (debut + kLongueurLigne > octets.size()) continue;
                    const auto ligne = lire<Enr_LigneEcriture>(std::string_view(octets).substr(debut, kLongueurLigne));
                    // A line with no entry number belongs to no entry; counting it would create a
                    // false entry 0.
                    if (ligne.Ecriture < 1) continue;
                    EcritureVue& vue = ecritures[{n, ligne.Ecriture}];
                    // Only the touched lines are added, as they stand now, so this is the debit of
                    // those lines and not necessarily of the whole entry.
                    vue.debit += ligne.Debit;
                    vue.montant = true;
                    if (vue.libelleLigne.empty()) vue.libelleLigne = sansBlancs(ligne.Libelle);
                }
            }
        }
    }
    // The year is written only when the entries span more than one.
    std::set<int> annees;
    for (const auto& [cle, vue] : ecritures) annees.insert(cle.first);

    // The journals' codes, as the dossier holds them.
    std::string journaux;
    if (Resultat r = lireSiPresent(CheminFichier(ctx, Fic_Journaux), journaux)) return r;
    constexpr std::size_t kLongueurJournal = Disposition<Enr_Journal>::taille;
    const auto codeJournal = [&](int16_t j) -> std::string {
        // The number is raised to at least 1 before the subtraction, so that zero or a negative
        // one cannot wrap into a huge offset; the next test then shows it as a plain number.
        const std::size_t debut = std::size_t(std::max<int>(j, 1) - 1) * kLongueurJournal;
        if (j < 1 || debut + kLongueurJournal > journaux.size()) return "n° " + std::to_string(j);
        const std::string code = sansBlancs(lire<Enr_Journal>(std::string_view(journaux).substr(debut, kLongueurJournal)).Code);
        return code.empty() ? "n° " + std::to_string(j) : code;
    };

    std::size_t nommees = 0;
    // The map's order lists entries by year, then by number. With 15 entries, 12 are described and
    // the closing line counts the other 3.
    for (const auto& [cle, vue] : ecritures) {
        if (nommees == kEcrituresNommees) break;
        ++nommees;
        texte += "\r\n- ";
        if (annees.size() > 1) texte += "exercice " + std::to_string(cle.first) + ", ";
        if (vue.entete) {
            texte += "journal " + codeJournal(vue.entete->Journal) + ", " + sansBlancs(vue.entete->Date) + ", pièce " +
                     sansBlancs(vue.entete->Piece);
            if (const std::string libelle = sansBlancs(vue.entete->Libelle); !libelle.empty()) texte += ", « " + libelle + " »";
        } else {
            texte += "écriture n° " + std::to_string(cle.second);
            // The label taken from the lines serves only when there is no header; a header with a
            // blank label shows none.
            if (!vue.libelleLigne.empty()) texte += ", « " + vue.libelleLigne + " »";
        }
        if (vue.montant) texte += ", montant " + FormaterNombre(vue.debit, "#,###,##0.00");
    }
    if (ecritures.size() > nommees)
        texte += "\r\n- et " + std::to_string(ecritures.size() - nommees) + " autres écritures";
    if (ecritures.empty()) {
        // No entry: the files it changed name it.
        texte += "\r\n- fichiers ";
        for (std::size_t k = 0; k < journal.fichiers.size(); ++k)
            texte += (k ? ", " : "") + journal.fichiers[k].nom;
    }
    return std::nullopt;
}

