#include "sales/compte_acomptes.h"

#include "common/cp1252.h"
#include "ledger/comptes.h"
#include "ledger/comptes_generaux.h"
#include "ledger/index_ecritures.h"
#include "ledger/utilisation.h"
#include "storage/contexte.h"
#include "storage/registre.h"
#include "storage/transaction_fichiers.h"

#include <string>
#include <vector>

Resultat CompteAcomptes(Contexte& ctx, int16_t compteClient, int16_t& compteAcomptes)
{
    compteAcomptes = compteClient;
    if (compteClient <= 0 || compteClient > ctx.NombreComptesG) return std::nullopt;
    // The chart read as a whole, its failure said: an account unread is
    // neither taken for another kind nor missing (a second one created).
    constexpr std::size_t taille = Disposition<Enr_CompteGeneral>::taille;
    std::string plan;
    if (Resultat r = ctx.fichier(Fic_ComptesGeneraux).lireBloc(1, ctx.NombreComptesG, plan)) return r;
    const auto compteDe = [&](int i) {
        return lire<Enr_CompteGeneral>(std::string_view(plan).substr(std::size_t(i - 1) * taille, taille));
    };
    Enr_CompteGeneral compte = compteDe(compteClient);
    const int32_t numeroClient = compte.Numero;
    std::string numero = std::to_string(numeroClient);
    if (numeroClient <= 0 || numero.size() != 8) return std::nullopt;
    if (numero.starts_with("411")) numero[2] = '9';
    if (numero.starts_with("4190")) numero[3] = '1';
    const int32_t nouveau = std::stoi(numero);
    for (int i = 1; i <= ctx.NombreComptesG; ++i)
        if (compteDe(i).Numero == nouveau) {
            compteAcomptes = static_cast<int16_t>(i);
            return std::nullopt;
        }
    // OrdreComptesG holds 1000 accounts: a deposit account past it is
    // refused; and so is one that would take the record of an account that
    // the chart lost (a file naming a record past its end).
    std::vector<CompteGNomme> nommes;
    if (Resultat r = ComptesGNommes(ctx, nommes)) return r;
    if (Resultat r = VerifierAjoutCompteG(ctx, nommes)) return r;

    std::string debit, credit;
    bool codes = false;
    if (Resultat r = CodesLiasseDefaut(ctx, numero, debit, credit, codes)) return r;
    if (codes) {
        compte.CodeLiasseDebit = ajusterTexte(debit, 3);
        compte.CodeLiasseCredit = ajusterTexte(credit, 3);
    }
    compte.Numero = nouveau;
    compte.CodeAppel = std::string(8, ' ');
    // Its balances, its record and the chart's order are one group of writes
    // (joined to the caller's when there is one); the order in memory goes
    // back with them.
    const auto ordreAvant = ctx.OrdreComptesG;
    const auto n = static_cast<int16_t>(ctx.NombreComptesG + 1);
    Resultat r;
    {
        GardeEcritures garde(ctx);
        r = ZeroterBlocSoldes(ctx, Fic_SoldesGeneraux, n);
        if (!r) r = ctx.fichier(Fic_ComptesGeneraux).ecrire(n, compte);
        ctx.OrdreComptesG[static_cast<std::size_t>(n)] = n;
        if (!r) r = OuvrirFichier(ctx, Fic_ComptesGeneraux);
        int16_t faire = 1;
        if (!r) r = TrierComptes(ctx, faire, kModeRetrier);
        if (!r) r = garde.valider();
    }
    if (r) {
        ctx.OrdreComptesG = ordreAvant;
        return r;
    }
    compteAcomptes = n;
    return std::nullopt;
}
