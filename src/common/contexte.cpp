/*
 * Sets the starting values of the context's tables, two currencies with blank journals and
 * sectors, and reads the current dossier's settings as a structure letter and a currency symbol.
 */
#include "common/contexte.h"

#include "common/texte.h"

Contexte::Contexte()
{
    TableDevises[0].Symboles = "F  F  F  ";
    TableDevises[0].Taux = 1.0;
    TableDevises[0].Correspondance = "O";
    TableDevises[1].Symboles = "€  €  €  ";
    TableDevises[1].Taux = kTauxEuro;
    TableDevises[1].Correspondance = "O";
    for (auto& j : TableJournaux) j = Enr_Journal{"  ", "", 0};
    for (auto& s : TableSecteurs) s = Enr_Journal{"  ", "", 0};
}

char Contexte::LettreStructure() const
{
    // 66 is 'B': type 0 gives B, type 1 gives C.
    return static_cast<char>(66 + DossierCourant.TypeStructure);
}

std::string Contexte::SymboleDevise() const
{
    const std::size_t ligne = DossierCourant.Devise == 1 ? 1 : 0;
    // Three characters, not bytes: the euro sign alone takes three bytes in UTF-8.
    return droiteSansBlancs(debutUtf8(TableDevises[ligne].Symboles, 3));
}
