#include "ledger/preparation_exercice.h"

#include "storage/sauvegarde.h"
#include "ledger/soldes_dossier.h"

#include "storage/contexte.h"
#include "common/dates.h"
#include "common/durabilite.h"
#include "common/texte.h"
#include "ledger/comptes.h"
#include "ledger/controle_exercice.h"
#include "ledger/controle_soldes.h"
#include "ledger/exercice.h"
#include "ledger/index_ecritures.h"
#include "ledger/soldes.h"
#include "ledger/exercices.h"
#include "ledger/soldes_exercice.h"
#include "ledger/utilisation.h"
#include "ledger/dossier_commercial.h"
#include "storage/registre.h"
#include "storage/transaction_fichiers.h"

#include <cstdio>
#include <cstring>
#include <filesystem>

namespace fs = std::filesystem;

namespace {

DemandeFinExercice& demandeFinExercice()
{
    static DemandeFinExercice demande;
    return demande;
}

// A data file that a step still finds empty gets this record 1.
Enr_Journal journalParDefaut(const char* code, const char* libelle)
{
    Enr_Journal j;
    j.Code = code;
    j.Libelle = libelle;
    j.DernierePiece = 0;
    return j;
}

Resultat copierModeleVers(const fs::path& modele, FichierDonnees& dest, int longueur, int16_t& nombre)
{
    nombre = 0;
    // A missing template counts as empty; one whose status cannot be read is said.
    fs::file_status etat;
    if (const int e = lireEtat(modele, etat, true)) return ErreurDisque(modele, "état", e);
    if (!fs::is_regular_file(etat)) return std::nullopt;
    std::string octets;
    if (Resultat r = lireFichierEntier(modele, octets)) return r;
    const std::size_t n = std::min<std::size_t>(octets.size() / std::size_t(longueur), 32767);
    if (n == 0) return std::nullopt;
    if (Resultat r = dest.ecrireBloc(1, std::string_view(octets).substr(0, n * std::size_t(longueur)))) return r;
    nombre = static_cast<int16_t>(n);
    return std::nullopt;
}

std::string nomModele(const Contexte& ctx, const std::string& racine) { return racine + ctx.LettreStructure(); }

Resultat preparerPlan(Contexte& ctx)
{
    if (Resultat r = OuvrirFichier(ctx, Fic_ComptesGeneraux)) return r;
    if (ctx.NombreComptesG == 0) {
        int16_t n = 0;
        if (Resultat r = CopierModele(ctx, nomModele(ctx, "S-TVB_G2.TV"), Fic_ComptesGeneraux, n)) return r;
        if (Resultat r = OuvrirFichier(ctx, Fic_ComptesGeneraux)) return r;
    }
    if (Resultat r = CreerComptesStandards(ctx)) return r;

    // The account order follows the chart: rebuilt when its length disagrees.
    if (Resultat r = ChargerOrdreComptesG(ctx)) return r;
    return OuvrirFichier(ctx, Fic_ComptesAnalytiques);
}

Resultat preparerJournauxSecteurs(Contexte& ctx)
{
    if (Resultat r = OuvrirFichier(ctx, Fic_Journaux)) return r;
    if (ctx.NombreJournaux == 0) {
        int16_t n = 0;
        if (Resultat r = CopierModele(ctx, nomModele(ctx, "S-TVB_J2.TV"), Fic_Journaux, n)) return r;
        if (Resultat r = OuvrirFichier(ctx, Fic_Journaux)) return r;
    }
    if (ctx.NombreJournaux == 0) {
        if (Resultat r = ctx.fichier(Fic_Journaux).ecrire(1, journalParDefaut("OD", "Opérations diverses"))) return r;
        if (Resultat r = OuvrirFichier(ctx, Fic_Journaux)) return r;
    }
    int16_t faire = 1;
    if (Resultat r = ChargerJournaux(ctx, faire)) return r;

    if (Resultat r = OuvrirFichier(ctx, Fic_Secteurs)) return r;
    if (ctx.NombreSecteurs == 0) {
        if (Resultat r = ctx.fichier(Fic_Secteurs).ecrire(1, journalParDefaut("PR", "SECTEUR GENERAL"))) return r;
        if (Resultat r = OuvrirFichier(ctx, Fic_Secteurs)) return r;
    }
    ctx.SecteurCourant = 0;
    faire = 1;
    return ChargerSecteurs(ctx, faire);
}

Resultat preparerDocumentsSynthese(Contexte& ctx)
{
    if (Resultat r = OuvrirFichier(ctx, Fic_DocumentsSynthese)) return r;
    Resultat r;
    if (ctx.NombreDocumentsSynthese == 0) {
        int16_t n = 0;
        r = CopierModele(ctx, nomModele(ctx, "S-TVB_DS.TV"), Fic_DocumentsSynthese, n);
        if (!r) ctx.NombreDocumentsSynthese = n;
        for (int i = 1; !r && i <= n; ++i) {
            char numero[12];
            std::snprintf(numero, sizeof numero, "%02d", i);
            // The lines file of each document is opened in turn on the same
            // slot of ctx, which the group of writes holds: each joins it.
            FichierDonnees& lignes = ctx.fichier(Fic_LignesSynthese);
            r = lignes.ouvrir(CheminLignesSynthese(ctx, i), LongueurEnregistrement(Fic_LignesSynthese));
            int16_t copies = 0;
            if (!r)
                r = copierModeleVers(ctx.DossierProgramme / nomModele(ctx, "S-TVBS" + std::string(numero) + ".TV"),
                                     lignes, LongueurEnregistrement(Fic_LignesSynthese), copies);
            lignes.fermer();
        }
    }
    FermerFichier(ctx, Fic_DocumentsSynthese);
    return r;
}

// The year is loaded only with an end date: the end month is asked first.
// Its checks were made before the preparation's first write.
Resultat chargerAnnee(Contexte& ctx, bool recalculerSoldes)
{
    const DemandeFinExercice& demande = demandeFinExercice();
    return ChargerExercice(
        ctx,
        [&demande](Contexte& c) -> Resultat {
            if (!demande) return Erreur{kMsgErreurInterne, {}, "aucune demande de fin d'exercice"};
            return demande(c);
        },
        recalculerSoldes, ControleChargement::DejaFait);
}

Resultat ouvrirFermer(Contexte& ctx, int numero)
{
    Resultat r = OuvrirFichier(ctx, numero);
    FermerFichier(ctx, numero);
    return r;
}

Resultat preparerLibellesStandards(Contexte& ctx)
{
    if (Resultat r = OuvrirFichier(ctx, Fic_LibellesStandards)) return r;
    Resultat r;
    if (ctx.NombreLibellesStandard == 0) {
        int16_t n = 0;
        r = CopierModele(ctx, nomModele(ctx, "LIB_STD6.TV"), Fic_LibellesStandards, n);
        if (!r) ctx.NombreLibellesStandard = n;
    }
    FermerFichier(ctx, Fic_LibellesStandards);
    return r;
}

// The files that a new dossier gets from its templates and defaults (the
// chart with the standard accounts and their order, journals and sectors,
// the synthesis documents with their lines, the standard labels) are filled
// as one group of writes. A file is filled only while it is empty: one
// filled half by a stop would never be filled again. Stopped or refused, the
// group leaves them all as they were, and the next opening fills them.
Resultat preparerFichiersDuDossier(Contexte& ctx)
{
    GardeEcritures garde(ctx);
    if (Resultat r = preparerPlan(ctx)) return r;
    if (Resultat r = preparerJournauxSecteurs(ctx)) return r;
    if (Resultat r = preparerDocumentsSynthese(ctx)) return r;
    if (Resultat r = preparerLibellesStandards(ctx)) return r;
    return garde.valider();
}

} // namespace

void DefinirDemandeFinExercice(DemandeFinExercice demande) { demandeFinExercice() = std::move(demande); }

Resultat CopierModele(Contexte& ctx, const std::string& nom, int numeroFichier, int16_t& nombre)
{
    return copierModeleVers(ctx.DossierProgramme / nom, ctx.fichier(numeroFichier),
                            LongueurEnregistrement(numeroFichier), nombre);
}

namespace {

// Every file that the preparation reads or sizes from is checked before the
// first write (a damaged dossier is refused as it stands), then the
// dossier's files are made ready up to the account order loaded. What the
// data files name of the chart is read once for them all: none of these
// steps writes a file that its walk reads.
Resultat controlerEtPreparerFichiers(Contexte& ctx, bool recalculerSoldes, bool creerFichiersDisparus)
{
    const ComptesGNommesRetenus temoinPlan(ctx);
    if (Resultat r = ControlerOuvertureExercice(ctx, ctx.NumeroExercice)) return r;
    if (!creerFichiersDisparus)
        if (Resultat r = ControlerFichiersExercice(ctx, ctx.NumeroExercice)) return r;
    // A restore whose balances could not be rebuilt left its mark: every
    // year's balances are rebuilt from the lines before anything reads them.
    bool marque = false;
    if (Resultat r = SoldesARecalculer(ctx.CheminDossier, marque)) return r;
    if (marque)
        if (Resultat r = RecalculerSoldesMarques(ctx)) return r;
    // Damaged balance files are refused, or made ready for their rebuild.
    if (Resultat r = PreparerSoldesOuverture(ctx, recalculerSoldes)) return r;
    return preparerFichiersDuDossier(ctx);
}

Resultat preparer(Contexte& ctx, bool recalculerSoldes, bool creerFichiersDisparus)
{
    // Writes interrupted by a crash are undone before anything is read.
    if (Resultat r = AnnulerEcrituresInterrompues(ctx)) return r;
    if (Resultat r = controlerEtPreparerFichiers(ctx, recalculerSoldes, creerFichiersDisparus)) return r;
    // The rebuild asked for is made as the year is loaded.
    if (Resultat r = chargerAnnee(ctx, recalculerSoldes)) return r;
    // Until the year has its opening entries, every opening shows the
    // previous year's balances in period 0 (the rebuild carries them too).
    if (!recalculerSoldes) {
        bool avecReport = false;
        if (Resultat r = ExerciceAvecReport(ctx, ctx.NumeroExercice, avecReport)) return r;
        if (avecReport)
            if (Resultat r = ReporterSoldesPrecedents(ctx)) return r;
    }
    if (Resultat r = ouvrirFermer(ctx, Fic_Banques)) return r;
    if (ctx.DossierCourant.DossierCommercial == 0) ctx.DossierCourant.DossierCommercial = 1;
    ctx.NumeroDossierCommercial = ctx.DossierCourant.DossierCommercial;
    if (Resultat r = OuvrirDossierCommercial(ctx)) return r;
    return ouvrirFermer(ctx, Fic_Immobilisations);
}

} // namespace

Resultat OuvrirExerciceChoisi(Contexte& ctx, int16_t numero, bool recalculerSoldes, bool creerFichiersDisparus)
{
    const ComptesGNommesRetenus temoinPlan(ctx);
    if (Resultat r = MemoriserExerciceChoisi(ctx, numero, recalculerSoldes, creerFichiersDisparus)) return r;
    return PreparerExercice(ctx, recalculerSoldes, creerFichiersDisparus);
}

Resultat PreparerExercice(Contexte& ctx, bool recalculerSoldes, bool creerFichiersDisparus)
{
    // A preparation stopped on its way, by a failure or an exception, leaves
    // nothing loaded: neither the year half prepared nor the one before it,
    // whose files and tables would be taken for the chosen year's.
    struct Garde {
        Contexte& ctx;
        bool prepare = false;
        ~Garde()
        {
            if (!prepare) OublierExercice(ctx);
        }
    } garde{ctx};
    Resultat r = preparer(ctx, recalculerSoldes, creerFichiersDisparus);
    garde.prepare = !r;
    return r;
}
