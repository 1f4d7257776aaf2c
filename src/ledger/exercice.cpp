#include "ledger/exercice.h"

#include "storage/contexte.h"
#include "common/dates.h"
#include "common/durabilite.h"
#include "ledger/controle_exercice.h"
#include "ledger/controle_soldes.h"
#include "ledger/exercices.h"
#include "ledger/index_ecritures.h"
#include "ledger/reparation.h"
#include "ledger/soldes.h"
#include "ledger/soldes_exercice.h"
#include "storage/controle_enregistrements.h"
#include "storage/registre.h"
#include "storage/transaction_fichiers.h"

#include <filesystem>

namespace fs = std::filesystem;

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

// Opens the two balance files and brings them to the blocks of the chart and
// the sector count (see ChargerExercice).
Resultat dimensionnerSoldes(Contexte& ctx, bool reconstruire)
{
    struct Fichier {
        int numero;
        int32_t comptes;
        bool existait;
        int64_t nombre;
        TailleSoldes etat;
    };
    const int s = ctx.DossierCourant.MaxSecteurs;
    const bool avecLignes = ctx.NombreLignesEcritures > 0;
    Fichier fichiers[] = {{Fic_SoldesGeneraux, ctx.NombreComptesG, false, 0, {}},
                          {Fic_SoldesAnalytiques, ctx.NombreComptesA, false, 0, {}}};
    bool refaire = reconstruire;
    for (Fichier& f : fichiers) {
        // What the notice of a rebuild says of the file is what was on the disk.
        if (Resultat r = LirePresence(CheminFichier(ctx, f.numero), f.existait, true)) return r;
        if (Resultat r = OuvrirFichier(ctx, f.numero)) return r;
        if (Resultat r = ctx.fichier(f.numero).nombre(f.nombre)) return r;
        f.etat = EtatTailleSoldes(f.nombre, s, f.comptes);
        // Slots laid out otherwise would be read in the wrong places, lines or not.
        if (f.etat == TailleSoldes::Relayee || (avecLignes && f.etat != TailleSoldes::Exacte)) refaire = true;
    }
    if (!refaire) {
        for (const Fichier& f : fichiers)
            if (Resultat r = EtendreFichierSoldes(ctx, f.numero, f.comptes)) return r;
        return std::nullopt;
    }
    for (const Fichier& f : fichiers) {
        FichierDonnees& fichier = ctx.fichier(f.numero);
        // A file only short of the accounts added since held the right
        // amounts where they stand: its rebuild gives them again, unsaid.
        if (avecLignes && !reconstruire && (f.etat == TailleSoldes::Vide || f.etat == TailleSoldes::Relayee))
            ctx.AvisEnAttente.push_back(AvisSoldesRecalcules(fichier.chemin(), f.existait, f.etat, f.nombre * 8,
                                                             TailleFichierSoldes(s, f.comptes) * 8));
        if (f.etat == TailleSoldes::Relayee)
            if (Resultat r = fichier.tronquer(0)) return r;
    }
    return ReconstruireSoldes(ctx);
}

// A year in use whose every file is gone is refused, unless the user asked
// for its files again: made here they would open it empty, unsaid.
Resultat refuserFichiersDisparus(Contexte& ctx, int16_t numero)
{
    std::vector<std::string> absents;
    if (Resultat r = FichiersExerciceDisparus(ctx, numero, absents)) return r;
    if (absents.empty()) return std::nullopt;
    std::string autres;
    for (std::size_t k = 1; k < absents.size(); ++k) autres += (k > 1 ? ", " : "") + absents[k];
    return ErreurDommage({absents.front(), 0, "fichier absent, comme tous les fichiers de l'exercice (" + autres + ")"});
}

} // namespace

Resultat ControlerChargementExercice(Contexte& ctx, int16_t numero, bool reconstruireSoldes,
                                     bool creerFichiersDisparus)
{
    std::vector<Dommage> dommages;
    if (Resultat r = ControlerExerciceTout(ctx, numero, PorteeControle::Chargement, dommages)) return r;
    if (!dommages.empty()) return ErreurDommage(dommages.front());
    if (!creerFichiersDisparus)
        if (Resultat r = refuserFichiersDisparus(ctx, numero)) return r;
    if (reconstruireSoldes) return std::nullopt;
    if (Resultat r = ControlerSoldesExercice(ctx, numero, dommages)) return r;
    if (!dommages.empty()) return ErreurDommage(dommages.front());
    return std::nullopt;
}

namespace {

// The year's own part of the context, forgotten when its loading stops half
// way: its record and date keys, and its files closed (entries, lines, date
// index, balances, budgets), so that no write goes into a year whose dates
// and files are not one year's. The dossier, its chart, journals and sectors
// stay loaded, for a year to be loaded in its place.
void oublierAnnee(Contexte& ctx)
{
    for (int n = 1; n <= kMaxNumeroFichier; ++n)
        if (EntreeDuRegistre(n).annuel) FermerFichier(ctx, n);
    ctx.ExerciceCourant = Enr_Exercice{};
    ctx.CleDebutExercice = ctx.CleFinExercice = ctx.CleValidation = 0;
    ctx.NombreEcritures = ctx.NombreLignesEcritures = ctx.NombreBudgets = 0;
}

// The loading proper, once its checks are passed: the context takes the year
// piece by piece.
Resultat chargerAnnee(Contexte& ctx, const DemandeFinExercice& finExercice, bool reconstruireSoldes)
{
    if (Resultat r = lireExercice(ctx)) return r;
    if (dateVide(ctx.ExerciceCourant.DateFin) && finExercice) {
        // A stored end date tells that the year was opened, its files made
        // (FichiersExerciceDisparus): they are made, empty, before it is
        // asked, so that an opening stopped in between leaves a year that
        // the next opening takes up, not one whose files seem lost.
        for (const std::filesystem::path& f : FichiersDeLExercice(ctx, ctx.NumeroExercice)) {
            FichierDonnees fichier;
            if (Resultat r = fichier.ouvrir(f, 1)) return r;
        }
        if (Resultat r = finExercice(ctx)) return r;
    }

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
    int64_t index = 0;
    if (Resultat r = ctx.fichier(Fic_IndexEcritures).nombre(index)) return r;
    if (index / 2 != ctx.NombreEcritures) {
        int16_t faire = 1;
        if (Resultat r = IndexerEcritures(ctx, faire, kModeReconstruire)) return r;
    } else if (Resultat r = RemettreIndexEnOrdre(ctx)) {
        return r;
    }

    if (Resultat r = dimensionnerSoldes(ctx, reconstruireSoldes)) return r;
    // Every posting reads and rewrites a few records of these files: they are
    // mapped in memory once here, so that a posting costs few system calls.
    for (const int n : kFichiersAnneeEnMemoire)
        if (Resultat r = ctx.fichier(n).garderImage()) return r;

    if (Resultat r = OuvrirFichier(ctx, Fic_Budgets)) return r;
    FermerFichier(ctx, Fic_Budgets);
    return std::nullopt;
}

} // namespace

Resultat ChargerExercice(Contexte& ctx, const DemandeFinExercice& finExercice, bool reconstruireSoldes,
                         ControleChargement controle)
{
    // Writes interrupted by a crash are undone before anything is read.
    if (Resultat r = AnnulerEcrituresInterrompues(ctx)) return r;
    if (controle != ControleChargement::DejaFait)
        if (Resultat r = ControlerChargementExercice(ctx, ctx.NumeroExercice, reconstruireSoldes,
                                                     controle == ControleChargement::FichiersARecreer))
            return r;
    // Stopped half way, by a failure or an exception, the loading leaves no
    // year loaded rather than this year's dates over another year's files.
    struct Garde {
        Contexte& ctx;
        bool charge = false;
        ~Garde()
        {
            if (!charge) oublierAnnee(ctx);
        }
    } garde{ctx};
    Resultat r = chargerAnnee(ctx, finExercice, reconstruireSoldes);
    garde.charge = !r;
    return r;
}
