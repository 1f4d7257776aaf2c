// The page layout shared by the general and analytic ledgers: an account's
// title and the table of its rows, laid out so that a page that the table
// runs onto starts with the title again.
#pragma once
#include <QString>

#include <vector>

struct Contexte;
struct CompteGrandLivre;
class DocumentImpression;

enum class GenreGrandLivre { General, GeneralSansContreparties, Analytique };

// One cell 19 cm wide, 1 cm high, 16 pt bold, centred.
void ImprimerTitreCompte(const Contexte& ctx, DocumentImpression& document, const QString& titre);

// Lays out every account: its title, then its table while `dansTableau` is
// set (the window's new-page handler repeats `titreCourant` meanwhile).
void ImprimerComptesGrandLivre(const Contexte& ctx, DocumentImpression& document,
                               const std::vector<CompteGrandLivre>& comptes, GenreGrandLivre genre,
                               bool& dansTableau, QString& titreCourant);
