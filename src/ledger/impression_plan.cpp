/*
 * Turns two typed account numbers into a range of 8-character keys, then collects the chart rows
 * whose key falls inside it. BornesPlanComptable comes first, since LignesPlanComptable compares
 * with the bounds it completes. Bounds and account keys are padded to 8 digits, so comparing them
 * as text gives the same order as comparing them as numbers.
 */
#include "ledger/impression_plan.h"

#include "ledger/comptes.h"
#include "storage/contexte.h"
#include "common/texte.h"
#include "ledger/comptes_generaux.h"

#include <algorithm>
#include <cctype>

namespace {

bool queChiffres(std::string_view s)
{
    return !s.empty() && std::all_of(s.begin(), s.end(), [](unsigned char c) { return std::isdigit(c) != 0; });
}

} // namespace

Resultat NormaliserBornePlan(std::string& borne)
{
    const std::string s = sansBlancs(borne);
    // Eight digits at most, so stoll cannot overflow; signs are refused too, which leaves zero as
    // the only value below 1.
    if (!queChiffres(s) || s.size() > 8) return Erreur{200, {}, {}};
    const long long valeur = std::stoll(s);
    if (valeur < 1) return Erreur{kMsgBorneInferieure, {}, {}};
    // Leading zeros go: "0401" becomes "401", later completed to 40100000 instead of 04010000.
    borne = std::to_string(valeur);
    return std::nullopt;
}

Resultat BornesPlanComptable(std::string& compteIni, std::string& compteFin, BornesPlan& bornes,
                             bool& premierEnFaute)
{
    premierEnFaute = true;
    if (Resultat r = NormaliserBornePlan(compteIni)) {
        compteIni = "1";
        return r;
    }
    premierEnFaute = false;
    if (Resultat r = NormaliserBornePlan(compteFin)) {
        compteFin = "9";
        return r;
    }
    // Compared once completed: "401" to "40" is the range 40100000-40999999,
    // not the two typed texts exchanged.
    const auto completer = [&] {
        bornes.debut = (compteIni + "00000000").substr(0, 8);
        bornes.fin = (compteFin + "99999999").substr(0, 8);
    };
    completer();
    // The typed fields are exchanged, not the completed bounds: for "5" to "41" those would give
    // 41999999-50000000 instead of 41000000-59999999.
    if (bornes.debut > bornes.fin) {
        std::swap(compteIni, compteFin);
        completer();
    }
    return std::nullopt;
}

Resultat LignesPlanComptable(const Contexte& ctx, const BornesPlan& bornes, std::vector<LignePlan>& lignes)
{
    lignes.clear();
    for (int k = 1; k <= ctx.NombreComptesG; ++k) {
        Enr_CompteGeneral c;
        if (Resultat r = LireCompteG(ctx, ctx.OrdreComptesG[std::size_t(k)], c)) {
            lignes.clear();
            return r;
        }
        if (c.Numero <= 0) continue;
        const std::string numero = std::to_string(c.Numero);
        // Seven zeros are enough because the number has at least one digit: 401 gives 40100000, so
        // a range starting at 401 leaves out class 4 (40000000).
        const std::string cle = (numero + "0000000").substr(0, 8);
        if (cle < bornes.debut || cle > bornes.fin) continue;
        LignePlan l;
        l.chiffres = ChiffresNumero(c.Numero);
        l.numeroLibelle = std::string(std::size_t(l.chiffres - 1), ' ') + numero + " - " + droiteSansBlancs(c.Libelle);
        l.codeDebit = droiteSansBlancs(c.CodeLiasseDebit);
        l.codeCredit = droiteSansBlancs(c.CodeLiasseCredit);
        l.codeAppel = droiteSansBlancs(c.CodeAppel);
        if (l.chiffres == 8 && c.Secteur >= 1 && c.Secteur <= kMaxSecteurs)
            l.secteur = droiteSansBlancs(ctx.TableSecteurs[std::size_t(c.Secteur)].Code);
        l.sens = c.Prepositionnement == 0 ? "D" : c.Prepositionnement == 1 ? "C" : "";
        lignes.push_back(std::move(l));
    }
    return std::nullopt;
}
