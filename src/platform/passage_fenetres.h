// The windows that receive hand-over values, opened by name, and the open
// list windows whose grids go stale when entries, customers or orders change.
// Each window registers itself here when its code is linked in (a window not
// registered is simply unavailable): the senders never include the targets.
#pragma once
#include "storage/passage.h"

#include <cstdint>
#include <functional>
#include <string>
#include <string_view>

class QObject;
class QWidget;
struct Contexte;

// What an opener receives. The hand-over values are already in the context
// (CommandeFeuille, NumeroAOuvrir, ModeRecherche); the opener brings its window
// forward (MDI child: create it when not open, then activate it) or shows it
// modal and returns when it closes (pickers, creation dialogs, payment windows).
struct DemandeFenetre {
    Contexte& ctx;
    QWidget* appelant = nullptr;          // the window that asks, as dialog parent
    bool avecArticlesNonVendus = false;   // article picker: all articles listed at first
};
using OuvreurFenetre = std::function<void(const DemandeFenetre&)>;

// Registers (or replaces) the opener of the window `nom` (NomFenetre::...).
// A window may instead be in the main window's table (EnregistrerFenetre for
// a child window, EnregistrerProcedure for a dialog, shell/ui/fenetres.h):
// ouvrirFenetre then brings the child forward in the main window or runs the
// dialog, with "AvecArticlesNonVendus" among its properties for the article picker.
void enregistrerFenetre(std::string_view nom, OuvreurFenetre ouvreur);
void retirerFenetre(std::string_view nom);
// Forgets every opener and list grid registered here (tests: each starts
// with none, as the program does before it registers its windows).
void OublierFenetresPassage();
[[nodiscard]] bool fenetreDisponible(std::string_view nom);
// Calls the opener; false, doing nothing, when the window is not registered.
bool ouvrirFenetre(std::string_view nom, const DemandeFenetre& demande);

// The hand-over values (CommandeFeuille, NumeroAOuvrir) that a sender leaves
// for the window it brings forward are that window's alone. The door that
// brings windows forward (the main window's amenerAuPremierPlan) makes one
// before it acts and calls remettre once the window is forward. Whatever the
// window has taken at its activation or while it loaded is gone; what it has
// not taken waits for it alone:
// - another window of the area that becomes active meanwhile finds the
//   values empty (they are put aside as it is about to be activated), so that
//   a list never takes a command tag for one of its own criteria;
// - the window they were meant for finds them back when it becomes active;
// - once it has had its activation (and what it postpones to the next turn
//   of the event loop has run) they are dropped: a value it did not take is
//   taken by no other window later;
// - a window that did not come (not registered, not made) drops them at once.
// A new hand-over ends the waiting of the previous one.
class PassageVersFenetre {
public:
    explicit PassageVersFenetre(Contexte& ctx);
    PassageVersFenetre(const PassageVersFenetre&) = delete;
    PassageVersFenetre& operator=(const PassageVersFenetre&) = delete;
    void remettre(QWidget* fenetre);

private:
    Contexte& m_ctx;
    std::string m_commande;
    int32_t m_numero;
};

// A grid of an open list window, emptied by the clearers that the window and
// grid names call for (GrilleAVider). The registration ends with `proprietaire`
// (normally the list window), so a closed window is never touched; `vider`
// removes every row of the grid.
void enregistrerGrilleListe(QObject* proprietaire, std::string_view fenetre, std::string_view grille,
                            std::function<void()> vider);
void retirerGrillesListe(QObject* proprietaire);

// After every change of entries (validation, deletion, reversal, duplication,
// generated postings): the entry lists and the invoice list.
void ViderListesEcritures();
// After the validation of invoices, donations, payments, fee payments and order transfers.
void ViderListesClients();
// After the validation of orders and deposits.
void ViderListesCommandes();
