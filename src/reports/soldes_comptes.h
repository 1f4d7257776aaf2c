// Monthly movements and balances of one account (SoldesComptesGeneraux,
// SoldesComptesAnalyses): the debits and credits of each period read from the
// balance files of the current sector, each period's balance and the running
// balance. A class or total general account adds up every account beneath it.
#pragma once
#include "common/erreur.h"

#include <cstdint>
#include <optional>
#include <string>
#include <vector>

struct Contexte;

struct LigneSoldesMois {
    bool separateur = false;      // an empty row between the groups
    std::string libelle;
    double debits = 0.0;
    double credits = 0.0;
    double solde = 0.0;           // debits minus credits of the row
    std::optional<double> cumul;  // running balance; none for "LETTRAGE"
};

// "Report à nouveau", the months, "CLOTURE" and "LETTRAGE" of general account
// record `compte`, summed with the accounts beneath it in number order.
[[nodiscard]] Resultat SoldesMensuelsG(const Contexte& ctx, int16_t compte, std::vector<LigneSoldesMois>& lignes);
// The months and "LETTRAGE" of analytic account record `compte` (no opening
// nor closing row, the running balance starting at 0).
[[nodiscard]] Resultat SoldesMensuelsA(const Contexte& ctx, int16_t compte, std::vector<LigneSoldesMois>& lignes);

// A general account of class 1 or 7 shows credit balances, any other debit balances.
[[nodiscard]] bool SoldesCrediteursParDefaut(int32_t numero);
