#include "ledger/soldes_dossier.h"

#include "storage/contexte.h"
#include "common/dates.h"
#include "common/durabilite.h"
#include "ledger/exercices.h"
#include "ledger/soldes.h"
#include "ledger/soldes_exercice.h"
#include "storage/journal_annulation.h"
#include "storage/transaction_fichiers.h"
#include "storage/notes.h"
#include "storage/registre.h"
#include "storage/sauvegarde.h"

#include <cstring>
#include <filesystem>
#include <memory>

Resultat RecalculerSoldesExercice(Contexte& ctx, int exercice)
{
    // A year without a single file has no lines to rebuild from: files made
    // here would hide the loss from the question its opening asks.
    if (FichiersExerciceTousAbsents(ctx, static_cast<int16_t>(exercice))) return std::nullopt;
    const int16_t ancien = ctx.NumeroExercice;
    ctx.NumeroExercice = static_cast<int16_t>(exercice);
    Resultat r;
    // The sector file gives the count of sector blocks that the carry-forward writes.
    for (int n : {Fic_ComptesGeneraux, Fic_ComptesAnalytiques, Fic_Secteurs, Fic_LignesEcritures,
                  Fic_SoldesGeneraux, Fic_SoldesAnalytiques})
        if (!r) r = OuvrirFichier(ctx, n);
    if (!r) r = ReconstruireSoldes(ctx);
    for (int n : {Fic_SoldesAnalytiques, Fic_SoldesGeneraux, Fic_LignesEcritures, Fic_Secteurs,
                  Fic_ComptesAnalytiques, Fic_ComptesGeneraux})
        FermerFichier(ctx, n);
    ctx.NumeroExercice = ancien;
    return r;
}

Resultat RecalculerSoldesExerciceAPart(Contexte& ctx, int exercice)
{
    // Within a group of writes (a closing), the rebuild is part of it: its
    // files join the group, their writes land with the group's or not at
    // all. Outside one it is written straight, and no roll-back may undo
    // part of it.
    TransactionFichiers* const groupe = ctx.TransactionEnCours;
    if (!groupe)
        if (Resultat r = AssurerJournauxTermines(CheminJournalAnnulation(ctx))) return r;
    const auto annexe = std::make_unique<Contexte>();
    annexe->DossierProgramme = ctx.DossierProgramme;
    annexe->DossierDocuments = ctx.DossierDocuments;
    annexe->TitreApplication = ctx.TitreApplication;
    annexe->SuffixeDossier = ctx.SuffixeDossier;
    annexe->CheminDossier = ctx.CheminDossier;
    annexe->DossierCourant = ctx.DossierCourant;
    annexe->NumeroExercice = static_cast<int16_t>(exercice);
    if (groupe) {
        annexe->TransactionEnCours = groupe;
        annexe->JournalAnnulation = ctx.JournalAnnulation;
        for (FichierDonnees& f : annexe->fichiers) groupe->rattacher(f);
    }
    Resultat r;
    // Emptied first: a file laid out for another chart keeps no slot past the new end.
    for (const int n : {Fic_SoldesGeneraux, Fic_SoldesAnalytiques}) {
        if (!r) r = OuvrirFichier(*annexe, n);
        if (!r) r = annexe->fichier(n).tronquer(0);
        FermerFichier(*annexe, n);
    }
    if (!r) r = RecalculerSoldesExercice(*annexe, exercice);
    // A lookup of the rebuild that took a failed read for nothing stops the
    // group of ctx as one of its own would.
    if (annexe->EchecLecture) NoterEchecLecture(ctx, *annexe->EchecLecture);
    FermerFichiers(*annexe);
    for (Erreur& avis : annexe->AvisEnAttente) ctx.AvisEnAttente.push_back(std::move(avis));
    return r;
}

Resultat RecalculerSoldesDossier(Contexte& ctx)
{
    // Without its list of years a dossier has no year to rebuild; the file is
    // not made here, so that its opening names it. A list whose status cannot
    // be read is no missing list: the rebuild stops, and its mark stays.
    bool liste = false;
    if (Resultat r = LirePresence(CheminFichier(ctx, Fic_Exercices), liste, true)) return r;
    if (!liste) return std::nullopt;
    if (Resultat r = OuvrirFichier(ctx, Fic_Exercices)) return r;
    for (int n = 1; n <= kNombreExercices; ++n) {
        Enr_Exercice e;
        if (Resultat r = ctx.fichier(Fic_Exercices).lire(n, e)) return r;
        if (e.DateFin == kDateVide || e.DateFin.find('\0') != std::string::npos) break;
        if (Resultat r = RecalculerSoldesExercice(ctx, n)) {
            FermerFichier(ctx, Fic_Exercices);
            return r;
        }
    }
    FermerFichier(ctx, Fic_Exercices);
    return std::nullopt;
}

Resultat RecalculerSoldesMarques(Contexte& ctx)
{
    Resultat r = RecalculerSoldesDossier(ctx);
    // The rebuilt balances are on the disk before the mark that asks for
    // their rebuild goes; without them the mark stays, and the next opening
    // rebuilds them.
    if (!r)
        if (const int e = synchroniserSysteme(ctx.CheminDossier))
            r = ErreurDisque(ctx.CheminDossier, "synchronisation", e);
    MarquerSoldesARecalculer(ctx.CheminDossier, r.has_value());
    return r;
}

Resultat TerminerRestauration(Contexte& ctx, const std::string& suffixe)
{
    FermerFichiers(ctx);
    // A roll-back that waited for the old dossier's files ended with them:
    // said after the restore.
    for (Erreur& avis : AvisAnnulationsTerminees()) ctx.AvisEnAttente.push_back(std::move(avis));
    ctx.SuffixeDossier = suffixe;
    ctx.CheminDossier = ctx.DossierProgramme / ("S-TVB." + suffixe);
    std::optional<Erreur> ecartees;
    if (Resultat r = ExtraireNotes(ctx.CheminDossier, suffixe, ecartees)) {
        // The notes stay in their archive for the opening; so do the balances.
        // An archive already kept aside is said all the same.
        if (ecartees) ctx.AvisEnAttente.push_back(std::move(*ecartees));
        MarquerSoldesARecalculer(ctx.CheminDossier, true);
        return r;
    }
    // What the backup's archive held that can never be a note here is kept
    // aside in the dossier: said after the restore.
    if (ecartees) ctx.AvisEnAttente.push_back(std::move(*ecartees));
    Resultat r = OuvrirFichier(ctx, Fic_IdentiteDossier);
    if (!r) r = ctx.fichier(Fic_IdentiteDossier).lire(1, ctx.DossierCourant);
    FermerFichier(ctx, Fic_IdentiteDossier);
    if (r) {
        MarquerSoldesARecalculer(ctx.CheminDossier, true);
        return r;
    }
    return RecalculerSoldesMarques(ctx);
}
