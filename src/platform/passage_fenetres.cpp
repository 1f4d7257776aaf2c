#include "platform/passage_fenetres.h"

#include "platform/fenetres.h"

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
