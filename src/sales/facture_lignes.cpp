/*
 * Does the arithmetic of the invoice grid on the texts of its cells, so that the totals agree with
 * what is displayed. Stored lines and articles are turned into texts, typed texts are checked by
 * the editor functions, and RecalculerLigne reads quantity, discount and price back to rewrite the
 * amount. The total adds up the amount cells alone, so a row whose quantity, discount or price
 * changes must be recalculated before the total is taken.
 */
#include "sales/facture_lignes.h"

#include "common/texte.h"
#include "ledger/comptes.h"
#include "storage/contexte.h"

#include <algorithm>
#include <cmath>
#include <string>

namespace {

// Shared by the four editors; the range test is a plain function pointer, so the lambdas passed to
// it cannot capture anything.
ValeurEditeur editee(std::string_view texte, bool (*accepte)(double))
{
    if (!EstNumerique(texte)) return {0.0, true};
    const double v = LireMontant(texte);
    if (!accepte(v)) return {0.0, true};
    return {v, false};
}

double valeurCellule(std::string_view cellule) { return EstNumerique(cellule) ? LireMontant(cellule) : 0.0; }

} // namespace

ValeurEditeur QuantiteEditee(std::string_view texte)
{
    // 999.99 passes and 1000 is refused. Negative quantities must pass, since credit notes are
    // made of them.
    return editee(texte, [](double v) { return std::fabs(v) < kLimiteQuantite; });
}
ValeurEditeur RemiseEditee(std::string_view texte)
{
    return editee(texte, [](double v) { return v >= 0.0 && v <= 100.0; });
}
ValeurEditeur PrixEdite(std::string_view texte)
{
    return editee(texte, [](double v) { return std::fabs(v) < kLimiteMontant; });
}
ValeurEditeur PoidsEdite(std::string_view texte)
{
    return editee(texte, [](double v) { return v >= 0.0; });
}

std::string TexteQuantite(double q) { return FormaterNombre(q, "###0.00"); }
// The % of the format multiplies by 100, hence the division: 12.5 becomes 0.125 and shows as
// "12,50%".
std::string TexteRemise(double pourcent) { return FormaterNombre(pourcent / 100.0, "##0.00%"); }
std::string TextePrix(double p) { return FormaterNombre(p, "#####0.00"); }
std::string TexteMontantLigne(double m) { return FormaterNombre(m, "######0.00"); }
std::string TextePoids(double g) { return FormaterNombre(g, "###0"); }

double RemiseDeCellule(std::string_view cellule)
{
    std::string t(cellule);
    // Undoes TexteRemise: "12,50%" is read as 12.5. A text without the sign is read as it is, and
    // one that is not a number counts as 0.
    if (!t.empty() && t.back() == '%') t.pop_back();
    return valeurCellule(t);
}

MontantLigneCalcule CalculerMontantLigne(double quantite, double remisePourcent, double prix)
{
    // 3 at 19.99 less 10% is 53.973, kept as 53.97. Rounding comes before the limit test, so
    // 999,999.996 becomes 1,000,000.00 and is refused.
    const double a = ArrondirCentimes(prix * quantite * (1.0 - remisePourcent / 100.0));
    if (std::fabs(a) >= kLimiteMontant) return {0.0, true};
    return {a, false};
}

bool RecalculerLigne(LigneFacture& ligne)
{
    const MontantLigneCalcule m = CalculerMontantLigne(valeurCellule(ligne.cellule(kColQuantite)),
                                                RemiseDeCellule(ligne.cellule(kColRemise)),
                                                valeurCellule(ligne.cellule(kColPrix)));
    // Quantity and amount both go to zero, so the row still agrees with itself; the price and
    // discount typed are kept.
    if (m.tropGrand) ligne.cellule(kColQuantite) = TexteQuantite(0.0);
    ligne.cellule(kColMontant) = TexteMontantLigne(m.montant);
    return !m.tropGrand;
}

int64_t TotalPieceCentimes(const std::vector<LigneFacture>& lignes)
{
    int64_t total = 0;
    for (const LigneFacture& l : lignes) {
        const std::string& c = l.cellule(kColMontant);
        // Added as whole cents so that no binary error builds up over many lines. The rounding to
        // the nearest integer matters: 19.99 × 100 can fall just under 1999, and truncation would
        // lose a cent.
        if (EstNumerique(c)) total += std::llround(ArrondirCentimes(LireMontant(c)) * 100.0);
    }
    return total;
}

double CalculerTotalPiece(const std::vector<LigneFacture>& lignes)
{
    return ArrondirCentimes(double(TotalPieceCentimes(lignes)) / 100.0);
}

double MasseFacture(const std::vector<LigneFacture>& lignes)
{
    double masse = 0.0;
    for (const LigneFacture& l : lignes) {
        if (!EstNumerique(l.cellule(kColPoids))) continue;
        // Negative quantities count as such: -2 at a unit weight of 250 takes 500 off the total.
        masse += valeurCellule(l.cellule(kColQuantite)) * LireMontant(l.cellule(kColPoids));
    }
    return masse;
}

std::vector<std::string> TextesCodesTVA(const Contexte& ctx)
{
    std::vector<std::string> textes;
    // Keeps the order of the dossier's table, so a position in this list is also the index that
    // ArticleLigne::codeTVA holds.
    for (const Enr_CodeTVA& t : ctx.DossierCommercialCourant.CodesTVA) textes.push_back(droiteSansBlancs(t.Code));
    return textes;
}

LigneFacture ModeleNouvelleLigne(const Contexte& ctx)
{
    LigneFacture l;
    l.cellule(kColQuantite) = "0";
    l.cellule(kColRemise) = "0%";
    l.cellule(kColPrix) = "0";
    l.cellule(kColMontant) = "0";
    l.cellule(kColPoids) = "0";
    l.cellule(kColTVA) = TextesCodesTVA(ctx).front();
    l.cellule(kColCompteG) = "707";
    return l;
}

LigneFacture LigneDeFacture(const Contexte& ctx, const Enr_LignePieceVente& e)
{
    LigneFacture l;
    l.cellule(kColCode) = droiteSansBlancs(e.CodeArticle);
    l.cellule(kColDesignation) = droiteSansBlancs(e.Designation);
    l.cellule(kColQuantite) = TexteQuantite(e.Quantite);
    l.cellule(kColRemise) = TexteRemise(e.Remise);
    l.cellule(kColPrix) = TextePrix(e.PrixTTC);
    // Recomputed from the stored price, quantity and discount, without the limit test of
    // CalculerMontantLigne.
    l.cellule(kColMontant) = TexteMontantLigne(e.PrixTTC * e.Quantite * (1.0 - e.Remise / 100.0));
    l.cellule(kColPoids) = TextePoids(e.PoidsUnitaire);
    // An index above 4 falls back on the last of the five codes rather than reading past the
    // table.
    const std::size_t k = std::min<std::size_t>(e.CodeTVA, 4);
    l.cellule(kColTVA) = droiteSansBlancs(ctx.DossierCommercialCourant.CodesTVA[k].Code);
    l.cellule(kColCompteG) = NumeroCompteCourt(NumeroCompteG(ctx, e.CompteG));
    // Account 0 means none, and leaves the cell empty.
    l.cellule(kColCompteA) = e.CompteA ? droiteSansBlancs(ReferenceCompteA(ctx, e.CompteA)) : std::string();
    return l;
}

ArticleLigne AfficherArticleLigne(const Contexte& ctx, const Enr_Article& article, int categorie)
{
    ArticleLigne a;
    const std::size_t k = std::min<std::size_t>(article.CodeTVA, 4);
    double prix = article.PrixTTC;
    // Takes the tax out of the stored price: 120.00 at a rate of 20 gives 100.00.
    if (categorie == 2 || categorie == 3) prix /= 1.0 + ctx.DossierCommercialCourant.CodesTVA[k].Taux / 100.0;
    a.prix = TextePrix(prix);
    a.designation = droiteSansBlancs(article.Designation);
    a.codeTVA = int(k);
    const std::size_t cat = std::size_t(std::clamp(categorie, 0, 3));
    int16_t compte = article.Comptes[cat];
    // Only category 1 borrows the account of category 0; for 2 and 3 a missing account stays 0.
    if (cat == 1 && compte == 0) compte = article.Comptes[0];
    a.compteG = NumeroCompteCourt(NumeroCompteG(ctx, compte));
    a.poids = TextePoids(article.PoidsUnitaire);
    a.compteA = article.CompteA ? droiteSansBlancs(ReferenceCompteA(ctx, article.CompteA)) : std::string();
    return a;
}

void ContrepasserLignes(std::vector<LigneFacture>& lignes)
{
    for (LigneFacture& l : lignes) {
        // Goes through the editor's rule, so a quantity that is not a number or is out of range
        // counts as 0. A row of "2,00" at "50,00" becomes "-2,00" with amount "-100,00"; price and
        // discount keep their sign.
        const ValeurEditeur q = QuantiteEditee(l.cellule(kColQuantite));
        l.cellule(kColQuantite) = TexteQuantite(-q.valeur);
        // Nothing can fail: the negated line's amount is the stored one,
        // negated (the rounding is the same both ways), so within the limit.
        (void)RecalculerLigne(l);
    }
}
