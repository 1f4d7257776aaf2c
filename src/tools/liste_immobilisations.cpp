/*
 * Builds the fixed asset list in two passes. The first reads the asset records in order, drops
 * those outside the year, works out the amounts and pairs each row with a sort key. The second
 * walks the sorted pairs, moving rows to the output and adding subtotals when the account changes.
 * Output rows are written only after every record was read, so an error leaves the list empty.
 */
#include "tools/liste_immobilisations.h"

#include "common/cp1252.h"
#include "common/dates.h"
#include "common/texte.h"
#include "ledger/comptes.h"
#include "storage/contexte.h"
#include "storage/enr_immobilisation.h"
#include "storage/registre.h"

#include <algorithm>

std::string CompteImmobilisation(std::string_view compte)
{
    // "2815" gives "215": only the second character goes.
    if (compte.size() >= 2 && compte.substr(0, 2) == "28") return "2" + std::string(compte.substr(2));
    if (compte == "4718") return {};
    return std::string(compte);
}

namespace {

struct Cumuls {
    double valeur = 0.0, anterieur = 0.0, exercice = 0.0;
    void ajouter(const LigneListeImmo& l)
    {
        // Rounding at each addition keeps binary fractions from building up over a long list.
        valeur = ArrondirCentimes(valeur + l.valeur);
        anterieur = ArrondirCentimes(anterieur + l.anterieur);
        exercice = ArrondirCentimes(exercice + l.exercice);
    }
    LigneListeImmo ligne(LigneListeImmo::Genre genre, std::string libelle, std::string compte) const
    {
        LigneListeImmo l;
        l.genre = genre;
        l.libelle = std::move(libelle);
        l.compte = std::move(compte);
        l.valeur = valeur;
        l.anterieur = anterieur;
        l.exercice = exercice;
        l.nette = ArrondirCentimes(valeur - anterieur - exercice);
        return l;
    }
};

// The grouping account padded to 8, then the code, compared as code page
// 1252 bytes.
std::string cleTri(const LigneListeImmo& l)
{
    std::string compte = utf8VersCp1252(l.compte);
    // Fixed width keeps account and code apart: unpadded, account "21" with code "5" would give
    // the same key as account "215" with no code. An empty account becomes eight spaces and sorts
    // ahead of numbered ones.
    compte.resize(8, ' ');
    return compte + utf8VersCp1252(l.code);
}

} // namespace

Resultat ListerImmobilisations(Contexte& ctx, bool avecCedees, std::vector<LigneListeImmo>& lignes)
{
    lignes.clear();
    const std::size_t k = std::size_t(std::clamp<int>(ctx.NumeroExercice, 0, 99));
    if (Resultat r = OuvrirFichier(ctx, Fic_Immobilisations)) return r;
    Resultat r;
    std::vector<std::pair<std::string, LigneListeImmo>> tries;
    for (int16_t n = 1; n <= ctx.NombreImmobilisations && !r; ++n) {
        Enr_Immobilisation immo;
        if ((r = ctx.fichier(Fic_Immobilisations).lire(n, immo))) break;
        if (CleDate(immo.MiseEnService) > ctx.CleFinExercice) continue;
        // The disposal date counts only when Etat is not 0.
        if (immo.Etat != 0 && CleDate(immo.DateCession) <= ctx.CleFinExercice && !avecCedees) continue;
        LigneListeImmo l;
        l.numero = n;
        l.code = droiteSansBlancs(immo.CodeImmo);
        l.libelle = droiteSansBlancs(immo.Libelle);
        l.miseEnService = immo.MiseEnService;
        l.duree = immo.DureeMois;
        l.valeur = ArrondirCentimes(immo.Valeur);
        double anterieur = 0.0;
        // Dotations is indexed by fiscal year: in year 3, entries 0 to 2 add up to the prior
        // depreciation and entry 3 is the year's own.
        for (std::size_t i = 0; i < k; ++i) anterieur += immo.Dotations[i];
        l.anterieur = ArrondirCentimes(anterieur);
        l.exercice = ArrondirCentimes(immo.Dotations[k]);
        l.nette = ArrondirCentimes(l.valeur - l.anterieur - l.exercice);
        // The list is grouped and subtotalled by this account.
        int32_t compte = 0;
        // Leaves by break, not return, so that the file is still closed below.
        if ((r = NumeroCompteG(ctx, immo.Comptes[1], compte))) break;
        l.compte = CompteImmobilisation(NumeroCompteCourt(compte));
        // The key is built before the row is moved from.
        std::string cle = cleTri(l);
        tries.emplace_back(std::move(cle), std::move(l));
    }
    FermerFichier(ctx, Fic_Immobilisations);
    if (r) return r;
    std::stable_sort(tries.begin(), tries.end(), [](const auto& a, const auto& b) { return a.first < b.first; });

    // A subtotal closes each group when the next row's account differs; the
    // grand total ends the walk with the empty account, so a last group with
    // an account gets its subtotal and the empty account's group gets one
    // only when other groups follow it.
    Cumuls total, groupe;
    // Starting on the first row's account makes the first call below add no subtotal.
    std::string courant = tries.empty() ? std::string() : tries.front().second.compte;
    const auto fermerGroupe = [&](const std::string& suivant) {
        if (suivant == courant) return;
        lignes.push_back(groupe.ligne(LigneListeImmo::Genre::SousTotal,
                                      courant.empty() ? "SOUS-TOTAUX" : "SOUS-TOTAUX pour le compte " + courant,
                                      courant));
        courant = suivant;
        groupe = {};
    };
    for (auto& [cle, l] : tries) {
        // Must come before the row is added, or it would count in the previous group's subtotal.
        fermerGroupe(l.compte);
        groupe.ajouter(l);
        total.ajouter(l);
        lignes.push_back(std::move(l));
    }
    fermerGroupe({});
    lignes.push_back(total.ligne(LigneListeImmo::Genre::Total, "TOTAUX", {}));
    return std::nullopt;
}
