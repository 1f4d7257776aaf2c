#include "storage/contexte.h"

#include "common/dates.h"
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
    return static_cast<char>(66 + DossierCourant.TypeStructure);
}

std::string Contexte::SymboleDevise() const
{
    const std::size_t ligne = DossierCourant.Devise == 1 ? 1 : 0;
    return droiteSansBlancs(debutUtf8(TableDevises[ligne].Symboles, 3));
}

std::string TexteMontant(const Contexte& ctx, double montant, std::string_view format, std::string_view avecDevise)
{
    const std::string texte = FormaterNombre(montant, format);
    if (texte == FormaterNombre(0.0, format)) return {};
    if (avecDevise == "O") return texte + " " + ctx.SymboleDevise();
    return texte;
}

std::string TexteMontantDevise(const Contexte& ctx, double montant, std::string_view format)
{
    return FormaterNombre(montant, format) + " " + ctx.SymboleDevise();
}

std::string FinPeriode(const Contexte& ctx, int periode) { return FinPeriode(ctx.ExerciceCourant.DateDebut, periode); }
std::string DebutPeriode(const Contexte& ctx, int periode) { return DebutPeriode(ctx.ExerciceCourant.DateDebut, periode); }
std::string LibellePeriode(const Contexte& ctx, int periode) { return LibellePeriode(ctx.ExerciceCourant.DateDebut, periode); }
