// The table through which the windows of the other subsystems plug into the
// main window: a child window is known by its name with a function that makes
// it, a modal dialog or procedure by its name with a function that runs it.
// A menu entry, side-bar row or toolbar button whose window is not in the
// table stays disabled. Modules register their windows before the main window
// is made (the shell registers its own at start-up).
#pragma once
#include <QString>
#include <QStringList>
#include <QVariantMap>

#include <functional>

class QWidget;
struct Contexte;

// Values handed to a window before it loads (its public properties:
// "TypeRecherche", "AvecArticlesNonVendus", "NomFichier", "Sauvegarder"...).
using ProprietesFenetre = QVariantMap;

// Makes a child window of the main window; the main window gives it its name,
// puts it into its multiple-document area and shows it.
using FabriqueFenetre = std::function<QWidget*(Contexte& ctx, const ProprietesFenetre& proprietes)>;
// Hands the properties to a child window that is already open, before it is
// brought forward (the factory hands them to a window that it makes).
using ApplicationProprietes = std::function<void(QWidget* fenetre, const ProprietesFenetre& proprietes)>;
// Runs a modal dialog (or a procedure with its own boxes) over `parent`;
// returns the dialog's result (QDialog::Accepted / Rejected).
using ProcedureFenetre = std::function<int(Contexte& ctx, QWidget* parent, const ProprietesFenetre& proprietes)>;

// `appliquer`, when given, lets the window take new properties while it is open.
void EnregistrerFenetre(const QString& nom, FabriqueFenetre fabrique, ApplicationProprietes appliquer = {});
void EnregistrerProcedure(const QString& nom, ProcedureFenetre procedure);
// Takes a registration out again (tests).
void RetirerFenetre(const QString& nom);
void RetirerProcedure(const QString& nom);
// Forgets every window and procedure registered, so that the next test
// starts from an empty table (tests).
void OublierFenetresEnregistrees();

// The names of every registered child window, sorted (the window tests walk them).
[[nodiscard]] QStringList NomsFenetresEnregistrees();
[[nodiscard]] bool FenetreEnregistree(const QString& nom);
[[nodiscard]] bool ProcedureEnregistree(const QString& nom);
[[nodiscard]] const FabriqueFenetre* FabriqueDe(const QString& nom);
// nullptr when the window takes no properties once open.
[[nodiscard]] const ApplicationProprietes* ApplicationDe(const QString& nom);
[[nodiscard]] const ProcedureFenetre* ProcedureDe(const QString& nom);

// Names of the procedures that the shell calls when they are registered.
namespace procedures {
inline const QString ChoixSuffixe = QStringLiteral("ChoixSuffixe");     // dossier dialog; Accepted once a dossier is open
inline const QString ChoixExercice = QStringLiteral("ChoixExercice");   // fiscal-year dialog
inline const QString RegrouperNotes = QStringLiteral("RegrouperNotes"); // packs the dossier's notes when it is left
inline const QString ReparationFichiers = QStringLiteral("ReparationFichiers");
inline const QString OptimiserFichierEcritures = QStringLiteral("OptimiserFichierEcritures");
inline const QString EcrituresOuverture = QStringLiteral("EcrituresOuverture");
inline const QString VerifierConfigurationAchats = QStringLiteral("VerifierConfigurationAchats");
}

// What the windows may ask of the main window without knowing its class: it
// registers itself here while it exists, so a window of any subsystem can bring
// another forward, write its status hint or refresh the caption.
class QMdiArea;
class HoteFenetres {
public:
    virtual ~HoteFenetres() = default;
    // Brings a registered child window forward (made and shown when closed);
    // nullptr when none is registered under that name.
    virtual QWidget* amenerAuPremierPlan(const QString& nom, const ProprietesFenetre& proprietes = {}) = 0;
    // The open child window of that name, or nullptr.
    [[nodiscard]] virtual QWidget* fenetreOuverte(const QString& nom) const = 0;
    // Panel 2 of the status bar: the hint of the active list window.
    virtual void ecrireIndication(const QString& texte) = 0;
    // The caption of the main window, after the dossier's identity changed.
    virtual void AfficherTitreFenetrePrincipale() = 0;
    // The area that holds the child windows.
    [[nodiscard]] virtual QMdiArea* zoneDocuments() const = 0;
    // Runs the menu entry whose shortcut is written in the notation of
    // synthesised keys ("{F5}", "^t", "+{F6}"), as if the keys were typed;
    // false when no entry has that shortcut.
    virtual bool envoyerTouches(const QString& code)
    {
        static_cast<void>(code);
        return false;
    }
};
// The main window while it exists, else nullptr.
[[nodiscard]] HoteFenetres* HotePrincipal();
void DefinirHotePrincipal(HoteFenetres* hote);
