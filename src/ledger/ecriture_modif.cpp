/*
 * Loads, checks, copies and deletes ledger entries by number. Reversal and duplication share
 * posterCopie, which loads the source, adapts its header and lines and hands the result to
 * PasserEcriture as an entry to post, leaving the source as it is. Deletion works in place: it
 * takes the lines out of the balances, blanks them and empties the header, inside a GardeEcritures
 * validated only on success.
 */
#include "ledger/ecriture_modif.h"

#include "storage/transaction_fichiers.h"
#include "storage/contexte.h"
#include "common/cp1252.h"
#include "common/dates.h"
#include "ledger/reparation.h"
#include "ledger/soldes.h"
#include "common/texte.h"
#include "storage/registre.h"

#include <cmath>

namespace {

// Both kinds clear the lettering and come out unvalidated. Only Contrepassation swaps the amounts
// and rewrites the labels, and only Duplicata may blank the piece.
enum class Copie { Contrepassation, Duplicata };

Resultat posterCopie(Contexte& ctx, int32_t numero, Copie copie, TriIndex tri, EcriturePassee& nouvelle)
{
    EcritureLue source;
    if (Resultat r = ChargerEcriture(ctx, numero, source)) return r;

    EcritureAPasser e;
    e.entete = source.entete;
    e.entete.Valide.assign(1, '0');
    // A copy cannot fall in the validated period, so it moves to the first day after it, and the
    // period is worked out again to match. A later date is kept as it is.
    if (CleDate(e.entete.Date) <= ctx.CleValidation) {
        e.entete.Date = JourSuivant(ctx.ExerciceCourant.DateValidation);
        e.entete.Periode = PeriodeExercice(ctx, e.entete.Date);
    }
    if (copie == Copie::Contrepassation) {
        e.entete.Libelle = ajusterTexte(kLibelleContrepassation + std::to_string(numero), 45);
    } else {
        const int16_t j = e.entete.Journal;
        // A numbered piece of the journal is left for the next proposal.
        if (j >= 1 && j <= kMaxJournaux &&
            NumeroPieceJournal(e.entete.Piece, ctx.TableJournaux[std::size_t(j)].Code) > 0)
            e.entete.Piece = std::string(6, ' ');
    }
    for (Enr_LigneEcriture l : source.lignes) {
        l.Lettrage = "   ";
        if (copie == Copie::Contrepassation) {
            // A line with debit 120.00 and credit 0.00 becomes debit 0.00 and credit 120.00, so
            // source and reversal cancel out on each account.
            std::swap(l.Debit, l.Credit);
            l.Libelle = ajusterTexte(kPrefixeLigneContrepassee + droiteSansBlancs(l.Libelle), 45);
        }
        e.lignes.push_back(l);
    }
    return PasserEcriture(ctx, e, tri, &nouvelle);
}

}  // namespace

Resultat ControlerNumeroEcriture(const Contexte& ctx, std::string_view texte, int32_t& numero)
{
    if (ctx.SaisieEnCours != 0) return Erreur{kMsgSaisieEnCours, {}, {}};
    if (!EstNumerique(texte)) return Erreur{kMsgNumeroNonNumerique, {}, {}};
    const double valeur = ValeurNombre(sansBlancs(texte));
    // The limits are tested on the double, before the conversion, so that a very large number is
    // refused rather than overflowing int32_t. With no entries in the file, every number is
    // refused.
    if (valeur < 1 || valeur > ctx.NombreEcritures)
        return Erreur{kMsgNumeroHorsLimites, {std::to_string(ctx.NombreEcritures)}, {}};
    numero = static_cast<int32_t>(valeur);
    return std::nullopt;
}

Resultat ChargerEcriture(const Contexte& ctx, int32_t numero, EcritureLue& ecriture)
{
    // Clearing the result first keeps lines of an earlier load from mixing with this one.
    ecriture = EcritureLue{};
    ecriture.numero = numero;
    if (Resultat r = ctx.fichier(Fic_Ecritures).lire(numero, ecriture.entete)) return r;
    const int32_t premiere = ecriture.entete.PremiereLigne;
    const int32_t derniere = ecriture.entete.DerniereLigne;
    // A header without a valid line range, such as the 0 and -1 left by a deletion, is a success
    // with no lines.
    if (premiere < 1 || derniere < premiere) return std::nullopt;
    std::string octets;
    if (Resultat r = ctx.fichier(Fic_LignesEcritures).lireBloc(premiere, derniere - premiere + 1, octets)) return r;
    constexpr std::size_t kTaille = Disposition<Enr_LigneEcriture>::taille;
    for (std::size_t debut = 0; debut + kTaille <= octets.size(); debut += kTaille)
        ecriture.lignes.push_back(lire<Enr_LigneEcriture>(std::string_view(octets).substr(debut, kTaille)));
    return std::nullopt;
}

Resultat ControlerEcritureModifiable(const Contexte& ctx, const Enr_Ecriture& entete)
{
    const int16_t j = entete.Journal;
    // The range test keeps the index inside TableJournaux; a journal number outside it is checked
    // with an empty code.
    const std::string code = (j >= 1 && j <= kMaxJournaux) ? ctx.TableJournaux[std::size_t(j)].Code : "";
    if (EstPieceGeneree(entete.Piece, code)) return Erreur{kMsgEcritureGeneree, {}, {}};
    return std::nullopt;
}

// Any value other than "0", a blank included, counts as validated and so protects the entry from
// deletion.
bool EstEcritureValidee(const Enr_Ecriture& entete)
{
    return entete.Valide != "0";
}

// A validated entry is not an error: the result is a success with `supprimee` false, so a caller
// that must tell the cases apart has to pass the pointer.
static Resultat supprimerEcritureGroupe(Contexte& ctx, int32_t numero, bool* supprimee)
{
    if (supprimee) *supprimee = false;
    Enr_Ecriture entete;
    if (Resultat r = ctx.fichier(Fic_Ecritures).lire(numero, entete)) return r;
    if (EstEcritureValidee(entete)) return std::nullopt;

    const int32_t premiere = entete.PremiereLigne;
    const int32_t derniere = entete.DerniereLigne;
    if (premiere >= 1 && derniere >= premiere) {
        // DecumulerLignes receives only line numbers, so it has to run while the file still holds
        // the amounts. Once the lines are blanked, there is nothing left to take out of the
        // balances.
        if (Resultat r = DecumulerLignes(ctx, premiere, derniere)) return r;
        const std::string blanc = ecrire(Enr_LigneEcriture{});
        std::string octets;
        for (int32_t i = premiere; i <= derniere; ++i) octets += blanc;
        if (Resultat r = ctx.fichier(Fic_LignesEcritures).ecrireBloc(premiere, octets)) return r;
    }
    entete.Piece = std::string(6, ' ');
    entete.Libelle = kLibelleEcritureSupprimee;
    entete.PremiereLigne = 0;
    entete.DerniereLigne = -1;
    if (Resultat r = ctx.fichier(Fic_Ecritures).ecrire(numero, entete)) return r;
    for (const int fichier : {Fic_Ecritures, Fic_LignesEcritures})
        if (Resultat r = OuvrirFichier(ctx, fichier)) return r;
    if (Resultat r = OptimiserFichierEcritures(ctx)) return r;
    if (supprimee) *supprimee = true;
    return std::nullopt;
}

// `tri` goes through to PasserEcriture. With TriIndex::Differe the caller looks at
// `nouvelle.indexATrier` and sorts the date index itself, as RecalculerDotationsImmo does.
Resultat ContrepasserEcriture(Contexte& ctx, int32_t numero, TriIndex tri, EcriturePassee& nouvelle)
{
    return posterCopie(ctx, numero, Copie::Contrepassation, tri, nouvelle);
}

Resultat DupliquerEcriture(Contexte& ctx, int32_t numero, TriIndex tri, EcriturePassee& nouvelle)
{
    return posterCopie(ctx, numero, Copie::Duplicata, tri, nouvelle);
}

Resultat SupprimerEcriture(Contexte& ctx, int32_t numero, bool* supprimee)
{
    GardeEcritures garde(ctx);
    if (Resultat r = supprimerEcritureGroupe(ctx, numero, supprimee)) return r;
    return garde.valider();
}
