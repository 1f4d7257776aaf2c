#include "shell/demarrage.h"

#include "storage/contexte.h"
#include "common/dates.h"
#include "common/texte.h"
#include "storage/catalogues.h"
#include "storage/journal_annulation.h"
#include "storage/parametres.h"
#include "storage/programme.h"
#include "storage/registre.h"
#include "storage/transaction_fichiers.h"

#include <system_error>
#include <vector>

namespace fs = std::filesystem;

Resultat PrendreVerrou(Contexte& ctx)
{
    FichierDonnees& verrou = ctx.fichier(Fic_Verrou);
    const fs::path chemin = ctx.DossierProgramme / kNomFichierVerrou;
    Resultat r = verrou.ouvrir(chemin, 1);
    if (!r) r = verrou.verrouiller();
    if (r) {
        verrou.fermer();
        return Erreur{kMsgProgrammeDejaLance, {}, r->detail};
    }
    // The lock file holds nothing: only the lock matters. Emptying it is
    // tidiness: bytes left by a failure are never read, and the lock holds.
    (void)verrou.tronquer(0);
    return std::nullopt;
}

Resultat InitialiserApplication(Contexte& ctx)
{
    std::error_code ec;
    fs::create_directories(ctx.DossierDocuments / kDossierDocumentsTarvo, ec);
    ctx.DateDuJour = DateAujourdhui();
    // The folder must exist for its lock file; making it writes nothing.
    fs::create_directories(ctx.DossierProgramme, ec);
    if (Resultat r = PrendreVerrou(ctx)) return r;
    // Only once the lock is held: this program's catalogues, templates, tips
    // and help in place of what the folder lacks or holds from another build.
    // A copy refused at the lock never touches the data of the one running.
    // A file that cannot be replaced keeps its old copy, and is said.
    if (Resultat r = InstallerDonnees(ctx.DossierProgramme)) ctx.AvisEnAttente.push_back(std::move(*r));

    ctx.TableDevises[0].Symboles = "F  F  F  ";
    ctx.TableDevises[1].Symboles = "€  €  €  ";
    ctx.TableDevises[1].Taux = kTauxEuro;
    ctx.TableDevises[1].Correspondance = "O";
    ctx.PoliceImpression = "Times New Roman";
    ctx.MotDePasseLogiciel.clear();
    ctx.LignesReservees = {};
    ctx.OptionsDemarrage = "NO";

    // Settings that cannot be read end the start: the password they may hold
    // cannot be known, and nothing is written over them.
    if (Resultat r = LireParametres(ctx)) return r;
    // A short or old file becomes a full ten-line file at once; a write that
    // fails is said, and tried again at the exit.
    if (Resultat r = EcrireParametres(ctx)) ctx.AvisEnAttente.push_back(std::move(*r));
    fs::current_path(ctx.DossierProgramme, ec);
    return std::nullopt;
}

Resultat TerminerApplication(Contexte& ctx, Resultat* annulation)
{
    FermerFichiers(ctx);
    Resultat r = ReprendreAnnulationsALaFermeture();
    if (annulation) *annulation = std::move(r);
    return EcrireParametres(ctx);
}

Resultat FermerDossier(Contexte& ctx)
{
    FermerFichiers(ctx);
    if (ctx.CheminDossier.empty()) return std::nullopt;
    return ReprendreAnnulationsALaFermeture(CheminJournalAnnulation(ctx));
}

MessageAAfficher MessageDeFin(const Contexte& ctx, int numero)
{
    // Read as it stands, never created: the lock refused, nothing may be
    // written into a folder that another copy holds.
    std::vector<fs::path> catalogues = {ctx.DossierProgramme / "Messages.HP1"};
    for (const fs::path& source : SourcesDonneesInstallees()) catalogues.push_back(source / "Messages.HP1");
    // A catalogue that cannot be read is said when no other holds the message,
    // never taken for one that lacks it.
    Resultat echec;
    for (const fs::path& catalogue : catalogues) {
        std::optional<BlocMessage> bloc;
        if (Resultat r = LireBlocHP1(catalogue, numero, ctx.TitreApplication, bloc)) {
            if (!echec) echec = std::move(r);
            continue;
        }
        if (bloc && !bloc->texte.empty())
            return {MessageAAfficher::Genre::BoiteMessage, bloc->icone, bloc->titre, bloc->texte};
    }
    return {MessageAAfficher::Genre::BoiteMessage, kIconeErreur, ctx.TitreApplication,
            echec ? TexteCatalogueIllisible(numero, *echec, {}) : TexteMessageAbsent(numero, "Messages.HP1", {})};
}

fs::path FichierAide(const Contexte& ctx)
{
    return ctx.DossierProgramme / "aide" / "index.html";
}

bool TableauDeBordAuChargement(const Contexte& ctx)
{
    return ctx.OptionsDemarrage.size() < 2 || ctx.OptionsDemarrage[1] != 'N';
}

bool AstuceAuDemarrage(const Contexte& ctx)
{
    return ctx.OptionsDemarrage.empty() || ctx.OptionsDemarrage[0] != 'N';
}

EtatMenusExercice EtatMenusDeLExercice(const Contexte& ctx)
{
    EtatMenusExercice etat;
    // No year loaded (its opening refused): nothing of a year is offered.
    etat.exerciceCharge = ExerciceCharge(ctx);
    if (!etat.exerciceCharge) return etat;
    const Enr_Exercice& ex = ctx.ExerciceCourant;
    if (ex.Cloture == "0") {
        const bool nonValideJusquALaFin = ctx.CleValidation != ctx.CleFinExercice;
        etat.validationEcritures = nonValideJusquALaFin;
        if (ex.Ouverture != "0") {
            etat.validationExercice = nonValideJusquALaFin;
            etat.cloture = true;
        } else {
            etat.ouvertureExercice = true;
        }
    }
    etat.tableauDeBord = TableauDeBordAuChargement(ctx);
    return etat;
}

TitresFenetrePrincipale TitresDeLaFenetrePrincipale(const Contexte& ctx)
{
    const std::size_t secteur = ctx.SecteurCourant >= 0 && ctx.SecteurCourant <= kMaxSecteurs
                                    ? static_cast<std::size_t>(ctx.SecteurCourant) : 0;
    const std::string& code = ctx.DossierCommercialCourant.Code;
    TitresFenetrePrincipale t;
    if (!ExerciceCharge(ctx)) {
        t.fenetre = ctx.SuffixeDossier.empty() ? ctx.TitreApplication
                                               : droiteSansBlancs(ctx.DossierCourant.Nom) + " * " + kTitreSansExercice;
        t.configuration = "Configuration";
        return t;
    }
    t.fenetre = droiteSansBlancs(ctx.DossierCourant.Nom) + " * " + droiteSansBlancs(ctx.TableSecteurs[secteur].Libelle)
                + " * " + ctx.ExerciceCourant.DateDebut + " - " + ctx.ExerciceCourant.DateFin + " * Dossier : " + code;
    t.configuration = "Configuration du dossier « " + code;
    if (ctx.SuffixeDossier != code) {
        t.fenetre += " / " + ctx.SuffixeDossier;
        t.configuration += " / " + ctx.SuffixeDossier;
    }
    t.configuration += " »";
    return t;
}
