/*
 * Derives print symbols and counter-values from the context's currency table, whose row 1 rate
 * serves both directions.
 */
#include "storage/devises.h"

#include "common/cp1252.h"
#include "common/texte.h"
#include "storage/contexte.h"

int LigneDeviseDossier(const Contexte& ctx) { return ctx.DossierCourant.Devise == 1 ? 1 : 0; }

std::string SymboleImpression(const Contexte& ctx, int ligne)
{
    // Cut by code points, since € alone takes three bytes in UTF-8.
    const std::u32string points = versCodePoints(ctx.TableDevises[std::size_t(ligne & 1)].Symboles);
    if (points.size() <= 6) return {};
    return droiteSansBlancs(versUtf8(points.substr(6, 3)));
}

std::optional<double> ContreValeur(const Contexte& ctx, double montant)
{
    const Enr_Devise& euro = ctx.TableDevises[1];
    if (euro.Correspondance != "O" || euro.Taux == 0.0) return std::nullopt;
    // With Taux at 6.5, row 0 turns 65 into 10, row 1 turns 10 into 65.
    return LigneDeviseDossier(ctx) == 0 ? montant / euro.Taux : montant * euro.Taux;
}
