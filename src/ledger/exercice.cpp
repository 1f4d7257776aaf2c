#include "ledger/exercice.h"

#include "storage/contexte.h"
#include "common/dates.h"
#include "ledger/index_ecritures.h"
#include "ledger/reparation.h"
#include "ledger/soldes.h"
#include "storage/controle_enregistrements.h"
#include "storage/registre.h"
#include "storage/transaction_fichiers.h"

namespace {

// The files of the loaded year kept mapped in memory.
constexpr int kFichiersAnneeEnMemoire[] = {Fic_Ecritures, Fic_LignesEcritures, Fic_IndexEcritures,
                                           Fic_SoldesGeneraux, Fic_SoldesAnalytiques};

Resultat lireExercice(Contexte& ctx)
{
    if (Resultat r = OuvrirFichier(ctx, Fic_Exercices)) return r;
    std::string octets;
    Resultat r = ctx.fichier(Fic_Exercices).lireOctets(ctx.NumeroExercice, octets);
    FermerFichier(ctx, Fic_Exercices);
    if (r) return r;
    // Its dates become keys and file names: a damaged one stops the loading here.
    if (std::optional<std::string> champ = ControlerExercice(octets))
        return ErreurDommage({CheminFichier(ctx, Fic_Exercices).filename().string(), ctx.NumeroExercice, *champ});
    ctx.ExerciceCourant = lire<Enr_Exercice>(std::string_view(octets));
    return std::nullopt;
}

bool dateVide(const std::string& date) { return date == kDateVide || date.find_first_not_of(" /") == std::string::npos; }

} // namespace

Resultat ChargerExercice(Contexte& ctx, const DemandeFinExercice& finExercice)
{
    // Writes interrupted by a crash are undone before anything is read.
    if (Resultat r = AnnulerEcrituresInterrompues(ctx)) return r;
    if (Resultat r = lireExercice(ctx)) return r;
    if (dateVide(ctx.ExerciceCourant.DateFin) && finExercice)
        if (Resultat r = finExercice(ctx)) return r;

    ctx.CleDebutExercice = CleDate(ctx.ExerciceCourant.DateDebut);
    ctx.CleFinExercice = CleDate(ctx.ExerciceCourant.DateFin);
    ctx.CleValidation = dateVide(ctx.ExerciceCourant.DateValidation) ? 0 : CleDate(ctx.ExerciceCourant.DateValidation);

    // A year whose line file was being switched must not be loaded half-switched.
    if (Resultat r = TerminerOptimisationInterrompue(ctx)) return r;
    // The year's files are read afresh: copies mapped by an earlier loading
    // may no longer match files changed since by other means.
    for (const int n : kFichiersAnneeEnMemoire) ctx.fichier(n).oublierImage();
    for (const int n : {Fic_Ecritures, Fic_LignesEcritures, Fic_IndexEcritures})
        if (Resultat r = OuvrirFichier(ctx, n)) return r;
    // Whole division of the index length: a partial record does not count.
    if (ctx.fichier(Fic_IndexEcritures).nombre() / 2 != ctx.NombreEcritures) {
        int16_t faire = 1;
        if (Resultat r = IndexerEcritures(ctx, faire, kModeReconstruire)) return r;
    } else if (Resultat r = RemettreIndexEnOrdre(ctx)) {
        return r;
    }

    if (Resultat r = OuvrirFichier(ctx, Fic_SoldesGeneraux)) return r;
    if (Resultat r = EtendreFichierSoldes(ctx, Fic_SoldesGeneraux, ctx.NombreComptesG)) return r;
    if (Resultat r = OuvrirFichier(ctx, Fic_SoldesAnalytiques)) return r;
    if (Resultat r = EtendreFichierSoldes(ctx, Fic_SoldesAnalytiques, ctx.NombreComptesA)) return r;
    // Every posting reads and rewrites a few records of these files: they are
    // mapped in memory once here, so that a posting costs few system calls.
    for (const int n : kFichiersAnneeEnMemoire)
        if (Resultat r = ctx.fichier(n).garderImage()) return r;

    if (Resultat r = OuvrirFichier(ctx, Fic_Budgets)) return r;
    FermerFichier(ctx, Fic_Budgets);
    return std::nullopt;
}
