/*
 * Reads balance files as raw 8-byte doubles and sorts what it meets into two outcomes: a file that
 * cannot be read returns an error, while one whose content or length is wrong adds a damage to a
 * list and returns success. Callers therefore test the returned error first, then whether the list
 * is empty. The opening either turns the first damage into a refusal or, when a rebuild is asked
 * for, deletes the damaged files. The year's own files are only removed here, whereas the previous
 * year's are also recalculated, going back through the damaged years it depends on.
 */
#include "ledger/controle_soldes.h"

#include "common/durabilite.h"

#include "ledger/exercices.h"
#include "ledger/soldes.h"
#include "ledger/soldes_dossier.h"
#include "storage/contexte.h"
#include "storage/journal_annulation.h"
#include "storage/transaction_fichiers.h"
#include "storage/registre.h"

#include <cmath>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <limits>

namespace fs = std::filesystem;

namespace {

constexpr std::size_t kOctetsSlot = 8;
// The largest balance file: 32767 accounts of 10 blocks.
constexpr std::uintmax_t kTailleMax = std::uintmax_t(TailleFichierSoldes(9, 32767)) * kOctetsSlot;

// The bound is inclusive and applies to both signs.
bool montantSain(double v) { return std::isfinite(v) && std::fabs(v) <= kSoldeMax; }

std::string texteMontant(double v)
{
    if (std::isnan(v)) return "NaN";
    if (std::isinf(v)) return v > 0 ? "+infini" : "-infini";
    char t[64];
    // Six significant digits keep the message short: 1234567890 reads 1.23457e+09.
    std::snprintf(t, sizeof t, "%.6g", v);
    return t;
}

// The first damage of one balance file, read a block at a time.
Resultat controlerFichier(const fs::path& chemin, std::vector<Dommage>& dommages)
{
    const std::string nom = chemin.filename().string();
    // A status that cannot be read is said as such: no damage to rebuild from.
    fs::file_status etat;
    if (const int e = lireEtat(chemin, etat)) return ErreurDisque(chemin, "état", e);
    if (etat.type() == fs::file_type::not_found) return std::nullopt;
    // A directory under this name is a damage, not a disk error, so the rebuild can clear it with
    // remove_all.
    if (!fs::is_regular_file(etat)) {
        dommages.push_back({nom, 0, "ce n'est pas un fichier"});
        return std::nullopt;
    }
    std::error_code ec;
    const std::uintmax_t taille = fs::file_size(chemin, ec);
    if (ec) return Erreur{kMsgErreurFichier, {nom, ec.message()}, "taille de " + chemin.string()};
    // Tested before any read, so an oversized file costs no scan.
    if (taille > kTailleMax) {
        dommages.push_back({nom, 0, "longueur de " + std::to_string(taille) + " octets, au-delà de " +
                                        std::to_string(kTailleMax)});
        return std::nullopt;
    }
    // A length of 20 leaves 4 bytes over and is damage; a length of 0 passes, and the loop below
    // never runs.
    if (taille % kOctetsSlot != 0) {
        dommages.push_back({nom, 0, "longueur de " + std::to_string(taille) +
                                        " octets, pas un nombre entier d'enregistrements"});
        return std::nullopt;
    }
    std::ifstream f(chemin, std::ios::binary);
    if (!f) return Erreur{kMsgErreurFichier, {nom, "lecture"}, "ouverture de " + chemin.string()};
    // 65536 is a multiple of 8, as is the length by now, so no slot straddles two blocks.
    std::string bloc(std::size_t(1) << 16, '\0');
    int64_t enregistrement = 0;
    for (std::uintmax_t reste = taille; reste > 0;) {
        const std::size_t n = std::size_t(std::min<std::uintmax_t>(reste, bloc.size()));
        if (!f.read(bloc.data(), std::streamsize(n))) return Erreur{kMsgErreurFichier, {nom, "lecture"}, chemin.string()};
        for (std::size_t k = 0; k < n; k += kOctetsSlot) {
            // Counted from 1 across blocks: the first slot of the second block is 8193.
            ++enregistrement;
            double v = 0.0;
            std::memcpy(&v, bloc.data() + k, kOctetsSlot);
            if (montantSain(v)) continue;
            dommages.push_back({nom, enregistrement, "montant " + texteMontant(v)});
            return std::nullopt;
        }
        reste -= n;
    }
    return std::nullopt;
}

// Rebuilds the damaged general balances of year `annee` and, first, those of
// the years before it whose damage its carry-forward would take in: each
// year's rebuild carries the previous year's balances forward while it has
// no opening entries, so the years go in ascending order.
Resultat reconstruirePrecedents(Contexte& ctx, int16_t annee)
{
    // Walks back while a year carries balances forward from a damaged file. With annee 5, file 4
    // damaged and file 3 sound, premier stops at 4, then years 4 and 5 are rebuilt.
    int16_t premier = annee;
    for (;;) {
        bool reporte = false;
        if (Resultat r = ExerciceAvecReport(ctx, premier, reporte)) return r;
        if (!reporte) break;
        std::vector<Dommage> dommages;
        if (Resultat r = controlerFichier(CheminFichierExercice(ctx, Fic_SoldesGeneraux, premier - 1), dommages))
            return r;
        // A sound file can be carried forward as it stands, so earlier years need no look.
        if (dommages.empty()) break;
        --premier;
    }
    for (int16_t n = premier; n <= annee; ++n) {
        const fs::path chemin = CheminFichierExercice(ctx, Fic_SoldesGeneraux, n);
        std::error_code ec;
        fs::remove_all(chemin, ec);
        if (ec) return Erreur{kMsgErreurFichier, {chemin.filename().string(), ec.message()}, "suppression de " + chemin.string()};
        if (Resultat r = RecalculerSoldesExercice(ctx, n)) return r;
    }
    return std::nullopt;
}

} // namespace

// Adds to dommages without clearing it: at most one damage a file, the year's own files before the
// previous year's.
Resultat ControlerSoldesExercice(Contexte& ctx, int16_t numero, std::vector<Dommage>& dommages)
{
    for (const int fichier : {Fic_SoldesGeneraux, Fic_SoldesAnalytiques})
        if (Resultat r = controlerFichier(CheminFichierExercice(ctx, fichier, numero), dommages)) return r;
    bool reporte = false;
    if (Resultat r = ExerciceAvecReport(ctx, numero, reporte)) return r;
    if (reporte) return controlerFichier(CheminFichierExercice(ctx, Fic_SoldesGeneraux, numero - 1), dommages);
    return std::nullopt;
}

Resultat ControlerSoldesOuverture(Contexte& ctx, int16_t numero)
{
    std::vector<Dommage> dommages;
    if (Resultat r = ControlerSoldesExercice(ctx, numero, dommages)) return r;
    if (dommages.empty()) return std::nullopt;
    Erreur e = ErreurHP2(kHp2SoldesEndommages, {dommages.front().fichier, DecrireDommage(dommages.front())});
    e.detail = "soldes endommagés " + dommages.front().fichier + ": " + DecrireDommage(dommages.front());
    return e;
}

Resultat PreparerSoldesOuverture(Contexte& ctx, bool recalculer)
{
    const int16_t numero = ctx.NumeroExercice;
    if (!recalculer) return ControlerSoldesOuverture(ctx, numero);
    std::vector<Dommage> dommages;
    if (Resultat r = ControlerSoldesExercice(ctx, numero, dommages)) return r;
    // A rebuild asked for on sound files changes nothing.
    if (dommages.empty()) return std::nullopt;
    // Written outside any group of writes: no roll-back may undo part of it.
    if (Resultat r = AssurerJournauxTermines(CheminJournalAnnulation(ctx))) return r;
    for (const Dommage& d : dommages) {
        for (const int fichier : {Fic_SoldesGeneraux, Fic_SoldesAnalytiques}) {
            const fs::path chemin = CheminFichierExercice(ctx, fichier, numero);
            // A damage carries only a file name, so the name is matched back to its file number.
            if (chemin.filename().string() != d.fichier) continue;
            FermerFichier(ctx, fichier);
            ctx.fichier(fichier).oublierImage();
            std::error_code ec;
            fs::remove_all(chemin, ec);
            if (ec) return Erreur{kMsgErreurFichier, {d.fichier, ec.message()}, "suppression de " + chemin.string()};
        }
        // The test on numero keeps year 1 from asking for a year 0.
        if (numero > 1 && CheminFichierExercice(ctx, Fic_SoldesGeneraux, numero - 1).filename().string() == d.fichier)
            if (Resultat r = reconstruirePrecedents(ctx, numero - 1)) return r;
    }
    return std::nullopt;
}
