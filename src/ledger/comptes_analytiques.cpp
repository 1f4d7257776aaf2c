/*
 * Saves and deletes the accounts of the analytic chart. A save normalises the reference, reads the
 * whole chart into memory to check that no other record holds it, picks the record to write and
 * then writes it. Deletion only blanks the reference, and that blank is what a later save looks
 * for when it needs a free slot. Both call OuvrirFichier on the chart after writing it.
 */
#include "ledger/comptes_analytiques.h"

#include "ledger/comptes.h"
#include "storage/contexte.h"
#include "common/cp1252.h"
#include "common/texte.h"
#include "ledger/comptes_generaux.h"
#include "storage/registre.h"
#include "storage/transaction_fichiers.h"

#include <cstdint>
#include <string>
#include <vector>

namespace {

// The analytic chart read for a save: a chart that cannot be read is an
// error, never a free slot nor a reference unused.
Resultat lirePlanA(const Contexte& ctx, std::vector<Enr_CompteAnalytique>& comptes)
{
    comptes.clear();
    const int n = ctx.NombreComptesA;
    if (n <= 0) return std::nullopt;
    constexpr std::size_t taille = Disposition<Enr_CompteAnalytique>::taille;
    std::string octets;
    if (Resultat r = ctx.fichier(Fic_ComptesAnalytiques).lireBloc(1, n, octets)) return r;
    // Records count from 1 in the file but from 0 here: comptes[0] is record 1.
    for (int i = 0; i < n; ++i)
        comptes.push_back(lire<Enr_CompteAnalytique>(std::string_view(octets).substr(std::size_t(i) * taille, taille)));
    return std::nullopt;
}

} // namespace

Resultat EnregistrerCompteA(Contexte& ctx, int16_t& compte, std::string_view reference, std::string_view libelle)
{
    const std::string ref = Majuscules(droiteSansBlancs(reference));
    if (ref.empty()) return Erreur{kMsgReferenceCompteARefusee, {}, {}};
    std::vector<Enr_CompteAnalytique> plan;
    if (Resultat r = lirePlanA(ctx, plan)) return r;
    // Compared in the stored form of 3 characters: "ab" is sought as "AB ", and "abcd" is refused
    // when "ABC" exists.
    const std::string cherche = ajusterTexte(ref, 3);
    // The record under edit is skipped, so an account can be saved with its reference unchanged.
    for (std::size_t i = 0; i < plan.size(); ++i)
        if (plan[i].Reference == cherche && static_cast<int16_t>(i + 1) != compte)
            return Erreur{kMsgReferenceCompteARefusee, {}, {}};
    // A new account's block of balances and its record are one group of
    // writes (joined to the caller's when there is one).
    GardeEcritures garde(ctx);
    int16_t place = compte;
    // A number outside 1..NombreComptesA means a new account: with 12 records and none blank, it
    // gets 13.
    if (place <= 0 || place > ctx.NombreComptesA) {
        place = 0;
        for (std::size_t i = 0; i < plan.size() && place == 0; ++i)
            if (droiteSansBlancs(plan[i].Reference).empty()) place = static_cast<int16_t>(i + 1);
        if (place == 0) {
            if (ctx.NombreComptesA >= INT16_MAX)
                return Erreur{kMsgTableSaturee, {std::to_string(INT16_MAX)}, "plan analytique complet"};
            place = static_cast<int16_t>(ctx.NombreComptesA + 1);
            if (Resultat r = ZeroterBlocSoldes(ctx, Fic_SoldesAnalytiques, place)) return r;
        }
    }
    Enr_CompteAnalytique e;
    e.Reference = ajusterTexte(ref, 3);
    e.Libelle = ajusterTexte(libelle, 30);
    if (Resultat r = ctx.fichier(Fic_ComptesAnalytiques).ecrire(place, e)) return r;
    if (Resultat r = OuvrirFichier(ctx, Fic_ComptesAnalytiques)) return r;
    if (Resultat r = garde.valider()) return r;
    // Set only after the group is validated, so a failed save leaves the caller's number as it
    // was.
    compte = place;
    return std::nullopt;
}

Resultat SupprimerCompteA(Contexte& ctx, int16_t compte)
{
    if (compte <= 0 || compte > ctx.NombreComptesA) return std::nullopt;
    Enr_CompteAnalytique e;
    e.Reference = "   ";
    std::string libelle;
    // The whole record is rewritten, so a failed read must stop here or the label would be lost.
    if (Resultat r = LibelleCompteA(ctx, compte, libelle)) return r;
    e.Libelle = ajusterTexte(libelle, 30);
    if (Resultat r = ctx.fichier(Fic_ComptesAnalytiques).ecrire(compte, e)) return r;
    return OuvrirFichier(ctx, Fic_ComptesAnalytiques);
}
