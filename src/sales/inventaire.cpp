/*
 * Values stock by charging it to the latest entries first. ValeurPEPS does so for one article over
 * movements already in memory, CalculerInventaire for the articles in stock, from the raw records
 * of two projected files. Both end in valeurDesEntrees, so the costing rule is in one place. The
 * bulk path groups the entries by article in one flat array, then hands each row its slice.
 */
#include "sales/inventaire.h"

#include "common/cp1252.h"
#include "common/texte.h"
#include "storage/vue_fichier.h"
#include "storage/contexte.h"
#include "storage/registre.h"

#include <algorithm>

namespace {


// One entry movement, as the valuation needs it.
struct Entree {
    double quantite;
    double cout;
};

// Decodes one field straight from the record bytes. The offsets passed by the callers repeat the
// stored layout by hand, so a change of record layout must be carried into them.
template <class V> V champ(const char* p, std::size_t offset)
{
    V v{};
    codec::lireValeur(v, reinterpret_cast<const uint8_t*>(p) + offset, sizeof(V));
    return v;
}

// Takes entries from the most recent until `quantite` is covered.
double valeurDesEntrees(std::span<const Entree> recentesDAbord, double quantite)
{
    double reste = quantite;
    double valeur = 0.0;
    for (const Entree& e : recentesDAbord) {
        // The last entry used may be taken in part: 8 pieces over entries of 5 at 3.00 and 10 at
        // 2.00 are worth 5 × 3.00 + 3 × 2.00 = 21.00.
        const double prise = std::min(reste, e.quantite);
        reste -= prise;
        valeur += prise * e.cout;
        if (reste <= 0.0) break;
    }
    return valeur;
}

} // namespace

double ValeurPEPS(std::span<const Enr_MouvementStock> mouvements, int16_t article, double quantite)
{
    std::vector<Entree> entrees;
    for (auto it = mouvements.rbegin(); it != mouvements.rend(); ++it)
        if (it->Article == article && it->Quantite > 0.0) entrees.push_back({it->Quantite, it->CoutUnitaire});
    return valeurDesEntrees(entrees, quantite);
}

Resultat CalculerInventaire(Contexte& ctx, std::vector<LigneInventaire>& lignes, double& total)
{
    lignes.clear();
    total = 0.0;
    VueFichier articles, mouvements;
    Resultat r = articles.projeter(ctx, Fic_Articles);
    if (!r) r = mouvements.projeter(ctx, Fic_MouvementsStock);
    // Both files are closed whether or not the projection worked; the views are still read after
    // this point, so they must not depend on the open files.
    FermerFichier(ctx, Fic_Articles);
    FermerFichier(ctx, Fic_MouvementsStock);
    if (r) return r;
    const int64_t nArticles = articles.nombre();
    const int64_t nMouvements = mouvements.nombre();

    // The entries of each article, most recent first, gathered in one pass
    // over the movements (counted, then placed), so that each article walks
    // its own entries only.
    std::vector<int32_t> debut(static_cast<std::size_t>(nArticles) + 2, 0);
    for (int64_t i = 0; i < nMouvements; ++i) {
        const char* p = mouvements.enregistrement(i + 1);
        const auto a = champ<int16_t>(p, 0);
        // Counting one slot further on makes the running sum below give start positions. With 2
        // entries for article 1 and 3 for article 2, debut becomes 0, 0, 2, 5: article 1 owns 0 to
        // 1 and article 2 owns 2 to 4.
        if (a >= 1 && a <= nArticles && champ<double>(p, 50) > 0.0) ++debut[static_cast<std::size_t>(a) + 1];
    }
    for (std::size_t k = 1; k < debut.size(); ++k) debut[k] += debut[k - 1];
    std::vector<Entree> entrees(static_cast<std::size_t>(debut.back()));
    // A separate copy serves as the moving write position, because debut is needed intact for the
    // slices.
    std::vector<int32_t> place(debut.begin(), debut.end() - 1);
    for (int64_t i = nMouvements - 1; i >= 0; --i) {
        const char* p = mouvements.enregistrement(i + 1);
        const auto a = champ<int16_t>(p, 0);
        const double q = champ<double>(p, 50);
        // This filter must stay the same as the one used for counting, or entries would spill into
        // a neighbour's slice.
        if (a >= 1 && a <= nArticles && q > 0.0)
            entrees[static_cast<std::size_t>(place[static_cast<std::size_t>(a)]++)] = {q, champ<double>(p, 58)};
    }

    // The lines placed once, without the moves of a growing list.
    std::size_t enStock = 0;
    for (int64_t n = 1; n <= nArticles; ++n) enStock += champ<double>(articles.enregistrement(n), 73) > 0.0;
    lignes.reserve(enStock);
    for (int64_t n = 1; n <= nArticles; ++n) {
        const char* p = articles.enregistrement(n);
        const double stock = champ<double>(p, 73);
        // Written as a negation so that a NaN stock is skipped too, in line with the count above.
        if (!(stock > 0.0)) continue;
        const auto k = static_cast<std::size_t>(n);
        const std::span<const Entree> siennes(entrees.data() + debut[k], entrees.data() + debut[k + 1]);
        LigneInventaire l;
        l.article = static_cast<int16_t>(n);
        l.code = cp1252VersUtf8(droiteSansBlancs(std::string_view(p, 8)));
        l.designation = cp1252VersUtf8(droiteSansBlancs(std::string_view(p + 8, 40)));
        l.stock = stock;
        l.valeur = valeurDesEntrees(siennes, stock);
        total += l.valeur;
        lignes.push_back(std::move(l));
    }
    return std::nullopt;
}
