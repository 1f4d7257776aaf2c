#include "sales/compte_acomptes.h"

#include "common/cp1252.h"
#include "ledger/comptes.h"
#include "ledger/comptes_generaux.h"
#include "ledger/index_ecritures.h"
#include "storage/contexte.h"
#include "storage/registre.h"

#include <string>

Resultat CompteAcomptes(Contexte& ctx, int16_t compteClient, int16_t& compteAcomptes)
{
    compteAcomptes = compteClient;
    const int32_t numeroClient = NumeroCompteG(ctx, compteClient);
    std::string numero = std::to_string(numeroClient);
    if (numeroClient <= 0 || numero.size() != 8) return std::nullopt;
    if (numero.starts_with("411")) numero[2] = '9';
    if (numero.starts_with("4190")) numero[3] = '1';
    const int32_t nouveau = std::stoi(numero);
    if (const int16_t existant = IndexCompteG(ctx, nouveau); existant != 0) {
        compteAcomptes = existant;
        return std::nullopt;
    }
    // OrdreComptesG holds 1000 accounts: a deposit account past it is refused.
    if (ctx.NombreComptesG >= kMaxComptesG) return Erreur{kMsgTableSaturee, {std::to_string(kMaxComptesG)}, {}};

    Enr_CompteGeneral compte = LireCompteG(ctx, compteClient);
    std::string debit, credit;
    if (CodesLiasseDefaut(ctx, numero, debit, credit)) {
        compte.CodeLiasseDebit = ajusterTexte(debit, 3);
        compte.CodeLiasseCredit = ajusterTexte(credit, 3);
    }
    compte.Numero = nouveau;
    compte.CodeAppel = std::string(8, ' ');
    const auto n = static_cast<int16_t>(ctx.NombreComptesG + 1);
    if (Resultat r = ZeroterBlocSoldes(ctx, Fic_SoldesGeneraux, n)) return r;
    if (Resultat r = ctx.fichier(Fic_ComptesGeneraux).ecrire(n, compte)) return r;
    ctx.OrdreComptesG[static_cast<std::size_t>(n)] = n;
    if (Resultat r = OuvrirFichier(ctx, Fic_ComptesGeneraux)) return r;
    int16_t faire = 1;
    if (Resultat r = TrierComptes(ctx, faire, kModeRetrier)) return r;
    compteAcomptes = n;
    return std::nullopt;
}
