/*
 * Keeps two process-wide tables: openers by window name, and clearing callbacks for list grids,
 * each tied to an owner object. A window is reached by name through ouvrirFenetre, which returns
 * false until an opener is registered. The three ViderListes functions share viderListes, where
 * GrilleAVider picks the grids to clear.
 */
#include "shell/ui/passage_fenetres.h"

#include <QObject>
#include <QPointer>
#include <map>
#include <vector>

namespace {

std::map<std::string, OuvreurFenetre, std::less<>>& ouvreurs()
{
    // Built on the first call, so a registration made during static initialisation finds the table
    // ready.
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
        // The copy can outlive an owner destroyed by an earlier clearer; its QPointer is then null
        // and the callback is skipped.
        if (g.proprietaire.isNull() || !g.vider) continue;
        if (GrilleAVider(listes, g.fenetre, g.grille)) g.vider();
    }
}

}   // namespace

void enregistrerFenetre(std::string_view nom, OuvreurFenetre ouvreur)
{
    // A second registration under the same name replaces the first.
    ouvreurs().insert_or_assign(std::string(nom), std::move(ouvreur));
}

void retirerFenetre(std::string_view nom)
{
    auto& table = ouvreurs();
    if (const auto it = table.find(nom); it != table.end()) table.erase(it);
}

bool fenetreDisponible(std::string_view nom)
{
    const auto& table = ouvreurs();
    const auto it = table.find(nom);
    // An empty opener counts as unavailable, the same test as in ouvrirFenetre.
    return it != table.end() && it->second;
}

bool ouvrirFenetre(std::string_view nom, const DemandeFenetre& demande)
{
    const auto& table = ouvreurs();
    const auto it = table.find(nom);
    if (it == table.end() || !it->second) return false;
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
        // Matched by the saved address, since the QPointer is already null when destroyed is
        // emitted.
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
