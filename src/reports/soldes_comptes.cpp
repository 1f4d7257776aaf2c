/*
 * Turns the slots of a balance block into display rows, each pair of slots giving debits, credits
 * and their difference. For a general account, the blocks of the whole branch are first added slot
 * by slot; an analytic account uses its single block. The running balance passes by reference from
 * the opening row through the months to the closing row.
 */
#include "reports/soldes_comptes.h"

#include "common/texte.h"
#include "ledger/comptes.h"
#include "ledger/soldes.h"
#include "reports/soldes_secteur.h"
#include "storage/contexte.h"
#include "storage/registre.h"

#include <array>

namespace {

using Slots = std::array<double, kSlotsParBloc>;

// Row k takes slots 2k-2 and 2k-1, counted from 0: the first row reads slots 0 and 1, the
// fifteenth 28 and 29.
LigneSoldesMois ligne(const std::string& libelle, const Slots& s, int k)   // k from 1 to 15
{
    LigneSoldesMois l;
    l.libelle = libelle;
    l.debits = ArrondirCentimes(s[std::size_t(2 * k - 2)]);
    l.credits = ArrondirCentimes(s[std::size_t(2 * k - 1)]);
    l.solde = ArrondirCentimes(l.debits - l.credits);
    return l;
}

LigneSoldesMois separateur()
{
    LigneSoldesMois l;
    l.separateur = true;
    return l;
}

// Month m is row m + 1, because row 1 holds the opening. `cumul` comes in with the starting
// balance and goes out ready for the closing row.
void ajouterMois(const Contexte& ctx, const Slots& s, double& cumul, std::vector<LigneSoldesMois>& lignes)
{
    for (int m = 1; m <= NombrePeriodes(ctx); ++m) {
        LigneSoldesMois l = ligne(LibellePeriode(ctx, m), s, m + 1);
        cumul = ArrondirCentimes(cumul + l.solde);
        l.cumul = cumul;
        lignes.push_back(l);
    }
}

void ajouterLettrage(const Slots& s, std::vector<LigneSoldesMois>& lignes)
{
    lignes.push_back(separateur());
    lignes.push_back(ligne("LETTRAGE", s, 15));
}

} // namespace

Resultat SoldesMensuelsG(const Contexte& ctx, int16_t compte, std::vector<LigneSoldesMois>& lignes)
{
    lignes.clear();
    int32_t racine = 0;
    if (Resultat r = NumeroCompteG(ctx, compte, racine)) return r;
    const std::string numero = std::to_string(racine);
    Slots total{};
    // Accounts are sorted by number as text, so a branch is one run: from "41" the loop takes
    // "41100000" and stops at "42".
    for (int k = RangCompteTrie(ctx, compte); k >= 1 && k <= ctx.NombreComptesG; ++k) {
        const int16_t i = ctx.OrdreComptesG[std::size_t(k)];
        int32_t n = 0;
        if (Resultat r = NumeroCompteG(ctx, i, n)) return r;
        if (!std::to_string(n).starts_with(numero)) break;
        Slots s{};
        if (Resultat r = LireBlocSoldes(ctx, Fic_SoldesGeneraux, i, ctx.SecteurCourant, s)) return r;
        for (std::size_t j = 0; j < s.size(); ++j) total[j] += s[j];
    }
    LigneSoldesMois report = ligne("Report à nouveau", total, 1);
    double cumul = report.solde;
    report.cumul = cumul;
    lignes.push_back(report);
    lignes.push_back(separateur());
    ajouterMois(ctx, total, cumul, lignes);
    lignes.push_back(separateur());
    LigneSoldesMois cloture = ligne("CLOTURE", total, 14);
    cumul = ArrondirCentimes(cumul + cloture.solde);
    cloture.cumul = cumul;
    lignes.push_back(cloture);
    // Added after the closing row and without touching `cumul`, as these amounts are no part of
    // the running balance.
    ajouterLettrage(total, lignes);
    return std::nullopt;
}

Resultat SoldesMensuelsA(const Contexte& ctx, int16_t compte, std::vector<LigneSoldesMois>& lignes)
{
    lignes.clear();
    Slots s{};
    if (Resultat r = LireBlocSoldes(ctx, Fic_SoldesAnalytiques, compte, ctx.SecteurCourant, s)) return r;
    double cumul = 0.0;
    ajouterMois(ctx, s, cumul, lignes);
    ajouterLettrage(s, lignes);
    return std::nullopt;
}

bool SoldesCrediteursParDefaut(int32_t numero)
{
    const std::string n = std::to_string(numero);
    return n[0] == '1' || n[0] == '7';
}
