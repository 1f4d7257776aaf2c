/*
 * Brings the program up: the Qt application and its French setting come first, then the working
 * context and its folders, then the registration of the windows of each subsystem, and last the
 * main window. The order matters, because the main window receives the context and relies on the
 * windows already being registered. Control then passes to the event loop, unless the main
 * window's own start-up refuses, in which case its exit code is returned and the loop never runs.
 */
#include "shell/ui/application.h"
#include "ledger/ui/fenetres_consultation.h"
#include "ledger/ui/fenetres_ecritures.h"
#include "ledger/ui/fenetres_exercice.h"
#include "reports/ui/fenetres_syntheses.h"
#include "ledger/ui/fenetres_plan.h"
#include "ledger/ui/enregistrement_dossier.h"
#include "reports/ui/frm_liste_budgets.h"
#include "parties/ui/fenetres_tiers.h"
#include "parties/ui/fenetres_import_tiers.h"
#include "sales/ui/fenetres_articles.h"
#include "reports/ui/fenetres_balances.h"
#include "reports/ui/fenetres_livres.h"
#include "receivables/ui/fenetres_recouvrements.h"
#include "receivables/ui/recapitulatif_fenetres.h"
#include "association/ui/fenetres_association.h"
#include "association/ui/recus_fiscaux.h"
#include "association/ui/fenetres_repertoire.h"
#include "sales/ui/fenetres_factures.h"
#include "sales/ui/voir_pieces.h"
#include "sales/ui/transfert_commandes.h"
#include "tools/ui/enregistrement_import_remise.h"
#include "tools/ui/fenetres_immobilisations.h"
#include "tools/ui/fenetres_achats.h"

#include "storage/contexte.h"
#include "storage/programme.h"
#include "platform/fenetres.h"
#include "shell/ui/fenetres_shell.h"
#include "shell/ui/les_menus.h"

#include <QApplication>
#include <QLibraryInfo>
#include <QLocale>
#include <QTranslator>
#include <memory>

// The default locale serves QLocale objects built without arguments, so this runs before any
// window is created. `app` owns the translator, which must stay alive while installed. The load
// looks for a name such as "qtbase_fr.qm"; if none is found, Qt's own texts stay untranslated and
// the start goes on.
void configurerFrancais(QApplication& app)
{
    QLocale::setDefault(QLocale(QLocale::French, QLocale::France));
    auto* traducteur = new QTranslator(&app);
    if (traducteur->load(QLocale(QLocale::French), "qtbase", "_",
                         QLibraryInfo::path(QLibraryInfo::TranslationsPath)))
        app.installTranslator(traducteur);
}

// A new family of windows needs its header included above and its registration called here, before
// executerTarvo builds LesMenus.
void enregistrerToutesLesFenetres()
{
    enregistrerFenetresShell();
    enregistrerFenetresDossier();
    enregistrerFenetresPlanComptable();
    enregistrerFenetresEcritures();
    enregistrerFenetresExercice();
    enregistrerFenetresConsultation();
    enregistrerFenetresBudgets();
    enregistrerFenetresTiers();
    enregistrerFenetresImportTiers();
    enregistrerFenetresBalances();
    enregistrerFenetresSyntheses();
    enregistrerFenetresLivres();
    enregistrerFenetresRecouvrements();
    enregistrerFenetresRecapitulatifs();
    enregistrerFenetresArticles();
    enregistrerFenetresAssociation();
    enregistrerFenetresRecusFiscaux();
    enregistrerFenetresRepertoire();
    enregistrerFenetresFactures();
    enregistrerFenetresImpressionVentes();
    enregistrerFenetresCommandes();
    enregistrerFenetresImportRemise();
    enregistrerFenetresImmobilisations();
    enregistrerFenetresAchats();
}

int executerTarvo(int argc, char* argv[])
{
    QApplication app(argc, argv);
    QApplication::setApplicationName("TARVO GESTION");
    configurerFrancais(app);

    // Declared after `app` and before `fenetre`: locals are destroyed in reverse order, so the
    // context outlives the main window that refers to it, and both go before the application
    // object.
    auto ctx = std::make_unique<Contexte>();
    InitialiserDossiers(*ctx);
    // The start-up installs this program's data into the program folder only
    // once it holds the folder's lock (InitialiserApplication): a second copy
    // refused there leaves the running one's catalogues as they are.

    enregistrerToutesLesFenetres();

    LesMenus fenetre(*ctx);
    if (!fenetre.demarrer()) return fenetre.codeSortie();
    return app.exec();
}
