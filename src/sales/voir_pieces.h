// What the invoice viewer shows beside the document: the invoice's ledger
// entry, found in the fiscal year whose dates enclose the invoice date (an
// earlier year's files are read in place, the current year is not changed).
#pragma once
#include "common/erreur.h"

#include <string>
#include <vector>

struct Contexte;

struct LigneEcritureVue {
    std::string secteur;    // sector code, 2 characters
    std::string compteG;    // short account number
    std::string compteA;    // analytic reference, right-trimmed ("" without one)
    std::string libelle;    // label of the general account
    std::string reference;  // external reference, right-trimmed
    double debit = 0.0;
    double credit = 0.0;
};
struct EcritureFactureVue {
    bool trouvee = false;
    int exercice = 0;
    std::string etiquette;   // "Ecriture n° 12 du 15/03/05 de l'exercice 1 du 01/01/05 au 31/12/05"
    std::vector<LigneEcritureVue> lignes;
};

// The entry of invoice `numero` dated `date`: piece "F" + number and a label
// beginning with "-" and the commercial dossier's code. Nothing found (no
// year encloses the date, no such entry) is no failure: `trouvee` stays false.
[[nodiscard]] Resultat LireEcritureFactureVue(Contexte& ctx, int numero, const std::string& date,
                                              EcritureFactureVue& vue);

// The number typed in a viewing box: not numeric gives message 200, out of
// 1..dernier 205 (invoices) or 207 (orders); else the plain number ("007" -> 7).
[[nodiscard]] int LireNumeroPiece(const std::string& texte, int dernier, bool facture, int& numero);
