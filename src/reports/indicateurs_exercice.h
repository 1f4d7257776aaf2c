// The figures of the fiscal-year dashboard (LExercice): the state of the
// year, the record counts of the dossier with the keys of their lists, and the
// key figures of the balances and of the customer file (treasury, result,
// analytic result, association income, sales, customers' balance).
#pragma once
#include "common/erreur.h"

#include <optional>
#include <string>
#include <utility>
#include <vector>

struct Contexte;

// A row of one of the dashboard's lists. A title row holds its text in
// `libelle` (column 1 of the state list, column 2 of the others).
struct LigneTableau {
    enum class Genre { Titre, Ligne, Espace } genre = Genre::Ligne;
    std::string code;                 // count, short account number, class number or blank
    std::string libelle;
    std::optional<double> montant;    // key figures only
    std::string cle;                  // the link's key (hidden column)
    bool lienCode = false;            // column 1 is a link (account rows)
    bool lienLibelle = false;         // column 2 is a link
    int hauteur = 300;                // twips
    std::string image;                // name of the shared picture of the row, if any
};

// Caption of the window: "Indicateurs de l'exercice N° n - Dossier ccc", with
// " / suffix" when the commercial dossier's code differs from the suffix.
[[nodiscard]] std::string TitreIndicateurs(const Contexte& ctx);
// The state of the year: text and value of each row (the first is the title).
[[nodiscard]] std::vector<std::pair<std::string, std::string>> EtatExercice(const Contexte& ctx);
// The record counts by section; a "Facturation" title left last is removed.
[[nodiscard]] std::vector<LigneTableau> DonneesDossier(const Contexte& ctx);
// The key figures. The customers' balance is read from the customer file of
// the commercial dossier (opened for the time of the reading when it is not).
[[nodiscard]] Resultat IndicateursComptes(Contexte& ctx, std::vector<LigneTableau>& lignes);

// The sum of the customers' balances of the open commercial dossier; a
// balance that is no amount within the files' range is named as damage
// (message 640), and nothing is summed.
[[nodiscard]] Resultat SoldeClients(Contexte& ctx, double& total);
