// Customer balances: the customers, members and donors of the commercial
// dossier whose balance is not zero, in the order of their codes, with the
// overall balance of every customer (listed or not).
#pragma once
#include "common/erreur.h"

#include <string>
#include <vector>

struct Contexte;

struct LigneSoldeClient {
    std::string type, code, civilite, nom, ville;   // right-trimmed
    std::string solde;                              // with the currency, "-" for a credit balance
};
struct SoldesClients {
    std::vector<LigneSoldeClient> lignes;
    double total = 0.0;
    std::string texteTotal;   // "Solde global des comptes des usagers : ..."
};

// Reads the customer file: a customer whose balance is 0.01 or more in
// absolute value gets a row; every balance counts in the total.
[[nodiscard]] Resultat CalculerSoldesClients(Contexte& ctx, SoldesClients& soldes);
