#include "ledger/comptes_analytiques.h"

#include "ledger/comptes.h"
#include "storage/contexte.h"
#include "common/cp1252.h"
#include "common/texte.h"
#include "ledger/comptes_generaux.h"
#include "storage/registre.h"

Resultat EnregistrerCompteA(Contexte& ctx, int16_t& compte, std::string_view reference, std::string_view libelle)
{
    const std::string ref = Majuscules(droiteSansBlancs(reference));
    if (ref.empty()) return Erreur{kMsgReferenceCompteARefusee, {}, {}};
    const int16_t autre = IndexCompteA(ctx, ref);
    if (autre != 0 && autre != compte) return Erreur{kMsgReferenceCompteARefusee, {}, {}};
    if (compte <= 0 || compte > ctx.NombreComptesA) {
        compte = 0;
        for (int16_t i = 1; i <= ctx.NombreComptesA && compte == 0; ++i)
            if (droiteSansBlancs(ReferenceCompteA(ctx, i)).empty()) compte = i;
        if (compte == 0) {
            if (ctx.NombreComptesA >= INT16_MAX) return Erreur{kMsgTableSaturee, {}, {}};
            compte = static_cast<int16_t>(ctx.NombreComptesA + 1);
            if (Resultat r = ZeroterBlocSoldes(ctx, Fic_SoldesAnalytiques, compte)) return r;
        }
    }
    Enr_CompteAnalytique e;
    e.Reference = ajusterTexte(ref, 3);
    e.Libelle = ajusterTexte(libelle, 30);
    if (Resultat r = ctx.fichier(Fic_ComptesAnalytiques).ecrire(compte, e)) return r;
    return OuvrirFichier(ctx, Fic_ComptesAnalytiques);
}

Resultat SupprimerCompteA(Contexte& ctx, int16_t compte)
{
    if (compte <= 0 || compte > ctx.NombreComptesA) return std::nullopt;
    Enr_CompteAnalytique e;
    e.Reference = "   ";
    e.Libelle = ajusterTexte(LibelleCompteA(ctx, compte), 30);
    if (Resultat r = ctx.fichier(Fic_ComptesAnalytiques).ecrire(compte, e)) return r;
    return OuvrirFichier(ctx, Fic_ComptesAnalytiques);
}
