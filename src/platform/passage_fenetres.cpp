#include "platform/passage_fenetres.h"

#include "platform/fenetres.h"
#include "storage/contexte.h"

#include <QMdiArea>
#include <QMdiSubWindow>
#include <QObject>
#include <QPointer>
#include <map>
#include <vector>

namespace {

std::map<std::string, OuvreurFenetre, std::less<>>& ouvreurs()
{
    static std::map<std::string, OuvreurFenetre, std::less<>> table;
    return table;
}

struct GrilleListe {
    QPointer<QObject> proprietaire;
    const QObject* cle = nullptr;   // the owner's address, to remove it once destroyed
    std::string fenetre;
    std::string grille;
    std::function<void()> vider;
};

std::vector<GrilleListe>& grilles()
{
    static std::vector<GrilleListe> table;
    return table;
}

void viderListes(ListesAVider listes)
{
    // Copy first: a clearer may register or remove grids while it runs.
    const std::vector<GrilleListe> copie = grilles();
    for (const GrilleListe& g : copie) {
        if (g.proprietaire.isNull() || !g.vider) continue;
        if (GrilleAVider(listes, g.fenetre, g.grille)) g.vider();
    }
}

}   // namespace

namespace {

// What a window brought forward for a hand-over has left of it, waiting for
// that window alone (PassageVersFenetre). A child of the window's frame: it
// goes with the window. Only the values still as the sender left them are
// held: a window that took one, or a sender that wrote another, owns it.
class PassageEnAttente : public QObject {
public:
    PassageEnAttente(Contexte& ctx, std::string commande, int32_t numero, QMdiSubWindow* cadre)
        : QObject(cadre), m_ctx(ctx), m_commande(std::move(commande)), m_numero(numero), m_cadre(cadre)
    {
        QMdiArea* zone = cadre->mdiArea();
        // "About to activate" comes before the frame's state changes and before
        // the area says which frame is active: the values are put aside, or
        // back, before the window that follows either reads them.
        for (QMdiSubWindow* autre : zone->subWindowList())
            connect(autre, &QMdiSubWindow::aboutToActivate, this, [this, autre] { avantActivation(autre); });
        // Once every window has heard of the activation (the area says so last).
        connect(zone, &QMdiArea::subWindowActivated, this, [this](QMdiSubWindow* active) {
            if (active == m_cadre) prevoirFin();
        });
        // Active already: the window has had its activation as it came forward.
        if (zone->activeSubWindow() == cadre && cadre->isActiveWindow()) prevoirFin();
    }
    // Its window gone before it took them: no other window will.
    ~PassageEnAttente() override
    {
        if (!m_fini && !m_deCote && dansLeContexte()) retirerDuContexte();
    }
    static QPointer<PassageEnAttente>& courant()
    {
        static QPointer<PassageEnAttente> attente;
        return attente;
    }
    // A new hand-over: this one waits no longer, and leaves the context to it.
    void abandonner()
    {
        m_fini = true;
        deleteLater();
    }

private:
    [[nodiscard]] bool dansLeContexte() const
    {
        return (m_commande.empty() || m_ctx.CommandeFeuille == m_commande) && (m_numero == 0 || m_ctx.NumeroAOuvrir == m_numero);
    }
    void retirerDuContexte()
    {
        if (!m_commande.empty()) m_ctx.CommandeFeuille.clear();
        if (m_numero != 0) m_ctx.NumeroAOuvrir = 0;
    }
    void avantActivation(QMdiSubWindow* cadre)
    {
        if (m_fini) return;
        if (cadre == m_cadre) {
            // Its window: the values come back for its activation.
            if (m_deCote) {
                if (!m_commande.empty() && m_ctx.CommandeFeuille.empty()) m_ctx.CommandeFeuille = m_commande;
                if (m_numero != 0 && m_ctx.NumeroAOuvrir == 0) m_ctx.NumeroAOuvrir = m_numero;
                m_deCote = false;
            }
        } else if (!m_deCote && dansLeContexte()) {
            retirerDuContexte();
            m_deCote = true;
        }
    }
    // After the turn of the event loop that the window may have used to read
    // them: what it has left is taken by no one.
    void prevoirFin()
    {
        if (m_finPrevue || m_fini) return;
        m_finPrevue = true;
        QMetaObject::invokeMethod(
            this,
            [this] {
                if (m_fini) return;
                if (!m_deCote && dansLeContexte()) retirerDuContexte();
                abandonner();
            },
            Qt::QueuedConnection);
    }

    Contexte& m_ctx;
    const std::string m_commande;   // empty: the command was taken
    const int32_t m_numero;         // 0: the number was taken
    QMdiSubWindow* m_cadre;
    bool m_deCote = false;
    bool m_finPrevue = false;
    bool m_fini = false;
};

}   // namespace

PassageVersFenetre::PassageVersFenetre(Contexte& ctx)
    : m_ctx(ctx), m_commande(ctx.CommandeFeuille), m_numero(ctx.NumeroAOuvrir)
{
    if (PassageEnAttente* attente = PassageEnAttente::courant()) attente->abandonner();
}

void PassageVersFenetre::remettre(QWidget* fenetre)
{
    const std::string commande = m_ctx.CommandeFeuille == m_commande ? m_commande : std::string();
    const int32_t numero = m_ctx.NumeroAOuvrir == m_numero ? m_numero : 0;
    if (commande.empty() && numero == 0) return;
    if (!fenetre) {
        // No window came: no value may wait for it.
        if (!commande.empty()) m_ctx.CommandeFeuille.clear();
        if (numero != 0) m_ctx.NumeroAOuvrir = 0;
        return;
    }
    // A window outside an area takes them at its own activation, as it stands.
    auto* cadre = qobject_cast<QMdiSubWindow*>(fenetre->parentWidget());
    if (!cadre || !cadre->mdiArea()) return;
    PassageEnAttente::courant() = new PassageEnAttente(m_ctx, commande, numero, cadre);
}

void enregistrerFenetre(std::string_view nom, OuvreurFenetre ouvreur)
{
    ouvreurs().insert_or_assign(std::string(nom), std::move(ouvreur));
}

void retirerFenetre(std::string_view nom)
{
    auto& table = ouvreurs();
    if (const auto it = table.find(nom); it != table.end()) table.erase(it);
}

namespace {

// A window that registered with the main window's table instead: a child
// window is brought forward in the main window, a dialog runs modal.
bool ouvrirParLaFenetrePrincipale(std::string_view nom, const DemandeFenetre& demande)
{
    const QString nomQt = QString::fromUtf8(nom.data(), qsizetype(nom.size()));
    ProprietesFenetre proprietes;
    if (nom == NomFenetre::RechercheArticle) proprietes.insert("AvecArticlesNonVendus", demande.avecArticlesNonVendus);
    if (FenetreEnregistree(nomQt)) {
        HoteFenetres* principale = HotePrincipal();
        return principale && principale->amenerAuPremierPlan(nomQt, proprietes) != nullptr;
    }
    if (const ProcedureFenetre* procedure = ProcedureDe(nomQt)) {
        const ProcedureFenetre copie = *procedure;
        copie(demande.ctx, demande.appelant, proprietes);
        return true;
    }
    return false;
}

}   // namespace

void OublierFenetresPassage()
{
    ouvreurs().clear();
    grilles().clear();
}

bool fenetreDisponible(std::string_view nom)
{
    const auto& table = ouvreurs();
    if (const auto it = table.find(nom); it != table.end() && it->second) return true;
    const QString nomQt = QString::fromUtf8(nom.data(), qsizetype(nom.size()));
    return (FenetreEnregistree(nomQt) && HotePrincipal()) || ProcedureEnregistree(nomQt);
}

bool ouvrirFenetre(std::string_view nom, const DemandeFenetre& demande)
{
    const auto& table = ouvreurs();
    const auto it = table.find(nom);
    if (it == table.end() || !it->second) return ouvrirParLaFenetrePrincipale(nom, demande);
    // Copy: the opener may register or remove windows while its window is open.
    const OuvreurFenetre ouvreur = it->second;
    ouvreur(demande);
    return true;
}

void enregistrerGrilleListe(QObject* proprietaire, std::string_view fenetre, std::string_view grille,
                            std::function<void()> vider)
{
    if (!proprietaire) return;
    grilles().push_back({proprietaire, proprietaire, std::string(fenetre), std::string(grille), std::move(vider)});
    QObject::connect(proprietaire, &QObject::destroyed, [cle = static_cast<const QObject*>(proprietaire)] {
        std::erase_if(grilles(), [cle](const GrilleListe& g) { return g.cle == cle; });
    });
}

void retirerGrillesListe(QObject* proprietaire)
{
    std::erase_if(grilles(), [proprietaire](const GrilleListe& g) { return g.cle == proprietaire; });
}

void ViderListesEcritures()
{
    viderListes(ListesAVider::Ecritures);
}

void ViderListesClients()
{
    viderListes(ListesAVider::Clients);
}

void ViderListesCommandes()
{
    viderListes(ListesAVider::Commandes);
}
