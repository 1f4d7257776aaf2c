// LesMenus: the one main window of the program, a QMainWindow over a
// multiple-document area, with the menu bar of every command, the side bar of
// shortcuts, the toolbar and the two-panel status bar. It runs the start-up
// sequence (lock, settings, dossier and fiscal-year dialogs) and the exit.
#pragma once
#include <QMainWindow>
#include <QMap>
#include <QKeySequence>
#include <QPointer>
#include <QSize>

#include "platform/fenetres.h"

class QAction;
class QLabel;
class QMdiArea;
class QMdiSubWindow;
class QMenu;
class QPushButton;
class QToolButton;
class QWidget;
class BarreLaterale;
struct Contexte;

class LesMenus : public QMainWindow, public HoteFenetres {
    Q_OBJECT
public:
    // The kinds of menu action, and one row of the menu tables.
    enum class Genre;
    struct Entree;

    explicit LesMenus(Contexte& ctx, QWidget* parent = nullptr);
    ~LesMenus() override;

    // The start-up sequence after the window is made: show, lock and settings,
    // dossier dialog, fiscal-year dialog, menus. False when the program must
    // end (lock refused, or the user quit in the dossier dialog); the exit
    // code is then in codeSortie().
    bool demarrer();
    [[nodiscard]] int codeSortie() const { return m_codeSortie; }
    [[nodiscard]] bool estChargee() const { return m_chargee; }
    [[nodiscard]] bool estTerminee() const { return m_terminee; }

    // Sets the four fiscal-year entries from the current year, then brings
    // the dashboard forward unless the second start-up option is "N".
    void ActualiserMenusExercice();
    // Caption of the window and of the three configuration entries.
    void AfficherTitreFenetrePrincipale() override;
    // Closes every child window as the program (their edits closed and saved
    // first). False, and nothing closed, while SaisieEnCours is not zero;
    // false as well when a window stayed open, which is brought forward and
    // said: the caller then changes nothing.
    [[nodiscard]] bool FermerFenetresFilles();
    // Packs the notes, closes the data files, rewrites the settings, ends.
    void QuitterApplication();

    // Brings a registered child window forward (made and shown when closed);
    // the window, or nullptr when none is registered under that name.
    QWidget* amenerAuPremierPlan(const QString& nom, const ProprietesFenetre& proprietes = {}) override;
    // The open child window of that name, or nullptr.
    [[nodiscard]] QWidget* fenetreOuverte(const QString& nom) const override;
    // Panel 2 of the status bar: the hint of the active list window.
    void ecrireIndication(const QString& texte) override;
    [[nodiscard]] QString indication() const;
    [[nodiscard]] QString texteStatut() const;

    // A menu entry by its name (for the side bar, toolbar and tests).
    [[nodiscard]] QAction* action(const QString& nom) const;
    // The names of every menu entry, and the window or procedure an entry runs ("" for none).
    [[nodiscard]] QStringList nomsActions() const { return m_actions.keys(); }
    [[nodiscard]] QString fenetreDeLEntree(const QString& nom) const;
    [[nodiscard]] QMdiArea* zoneDocuments() const override { return m_zone; }
    [[nodiscard]] BarreLaterale* barreLaterale() const { return m_barreLaterale; }
    [[nodiscard]] QWidget* barreOutils() const { return m_barreOutils; }
    [[nodiscard]] QToolButton* boutonOutil(const QString& nom) const;
    [[nodiscard]] QMenu* menu(const QString& nom) const;
    [[nodiscard]] Contexte& contexte() { return m_ctx; }
    // Enables the entries, buttons and rows whose windows are registered
    // (after registrations made once the window exists).
    void actualiserDisponibilite();
    // Closes one child window (its frame with it) as the program; false when it stayed open.
    bool fermerFenetre(QWidget* fenetre);

    // Runs the menu entry whose shortcut is written in the notation of
    // synthesised keys ("^e", "+{F7}", "+^{F5}", "{F8}", "%{F4}", "%og%s"),
    // gating included. False when no entry has that shortcut.
    bool envoyerTouches(const QString& code) override;
    // The entry that a side-bar row runs by its code.
    void executerCodeBarre(const QString& code);
    // The window that a side-bar code brings forward directly ("" for the others).
    [[nodiscard]] static QString FenetreDeCode(const QString& code);
    // A shortcut in the notation of synthesised keys, as a key sequence.
    [[nodiscard]] static QKeySequence SequenceDeTouches(const QString& code);
    [[nodiscard]] QAction* actionDeTouches(const QString& code) const;

    // The size the main window opens at: its document area holds every child
    // window at that window's own size.
    [[nodiscard]] QSize tailleParDefaut() const;

    // Sizes in twips (15 a pixel) that the resize rules use.
    static constexpr int kLargeurMinimale = 11360;
    static constexpr int kHauteurMinimale = 7200;
    static constexpr int kLargeurBarreLaterale = 11800;
    // The document area at the default size: the widest and the tallest
    // child frames, with a little room.
    static constexpr int kLargeurZoneParDefaut = 15750;
    static constexpr int kHauteurZoneParDefaut = 10800;
    // The window's title bar and borders, which the screen must also hold.
    static constexpr int kHauteurCadreEstimee = 40;

protected:
    void closeEvent(QCloseEvent* event) override;
    void resizeEvent(QResizeEvent* event) override;
    void changeEvent(QEvent* event) override;
    bool eventFilter(QObject* objet, QEvent* event) override;

private:
    void construireMenus();
    void cliquerBouton(const QString& nom);
    QMdiSubWindow* sousFenetre(const QString& nom) const;
    // The window brought forward (made when closed), without the hand-over.
    QWidget* amenerFenetre(const QString& nom, const ProprietesFenetre& proprietes);
    void construireMenu(QMenu* menu, const Entree* entrees, int nombre);
    void construireBarreOutils();
    void construireStatut();
    void executer(const Entree& entree);
    bool ouvrirModal(const QString& nom, const ProprietesFenetre& proprietes = {}, bool erreursIgnorees = false);
    void etapeTableauDeBord();
    void changerDeDossier(bool sauvegarder);
    void changerDExercice();
    // The fiscal-year dialog; the year left forgotten when none is loaded.
    void choisirExercice();
    void rechercheClient(int typeRecherche);
    void premiereActivation();
    void placerBoutonSortie();
    void appliquerDisponibilite();
    bool estDisponible(const Entree& entree) const;

    Contexte& m_ctx;
    QMdiArea* m_zone = nullptr;
    BarreLaterale* m_barreLaterale = nullptr;
    QWidget* m_barreOutils = nullptr;
    QLabel* m_panneau1 = nullptr;
    QLabel* m_panneau2 = nullptr;
    QMap<QString, QAction*> m_actions;
    QMap<QString, QMenu*> m_menus;
    QMap<QString, QToolButton*> m_boutons;
    QMap<QAction*, const Entree*> m_entrees;
    bool m_chargee = false;
    bool m_activee = false;
    bool m_etatExercice[4] = {false, false, false, false};
    int m_codeSortie = 0;
    bool m_terminee = false;
};

// The main window while it exists (windows of the other subsystems reach it
// to bring a window forward or write their status hint), else nullptr.
[[nodiscard]] LesMenus* FenetrePrincipale();

// Leaving the program from a dialog (the "&Quitter" buttons of the dossier
// and password dialogs): the main window's QuitterApplication when it
// exists, else the notes packed, the files closed and the settings written;
// the event loops then end.
void QuitterApplication(Contexte& ctx);
// True once the program is ending (the start-up sequence then stops).
[[nodiscard]] bool ApplicationTerminee();
