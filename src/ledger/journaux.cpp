/*
 * Checks what was typed for a journal, picks its record and writes it, then reloads the table in
 * memory. Saving and deleting both end in ecrireEtRecharger, so a change is read back from the
 * file once written. A deleted journal keeps its record with a blank code, and that blank is what
 * premierJournalLibre looks for when a new journal needs a slot.
 */
#include "ledger/journaux.h"

#include "ledger/comptes.h"
#include "storage/contexte.h"
#include "common/cp1252.h"
#include "common/texte.h"
#include "storage/registre.h"
#include "storage/transaction_fichiers.h"

#include <cstdlib>

namespace {

int16_t premierJournalLibre(const Contexte& ctx)
{
    for (int16_t j = 1; j <= ctx.NombreJournaux; ++j)
        if (sansBlancs(ctx.TableJournaux[std::size_t(j)].Code).empty()) return j;
    return 0;
}

// The record and the table read again over it are one group of writes: a
// table that cannot be read again leaves the record as it was.
Resultat ecrireEtRecharger(Contexte& ctx, int16_t journal, const Enr_Journal& e)
{
    GardeEcritures garde(ctx);
    if (Resultat r = ctx.fichier(Fic_Journaux).ecrire(journal, e)) return r;
    if (Resultat r = OuvrirFichier(ctx, Fic_Journaux)) return r;
    int16_t faire = 1;
    if (Resultat r = ChargerJournaux(ctx, faire)) return r;
    return garde.valider();
}

} // namespace

// The same two cases let EnregistrerJournal place a new journal, so the two must stay in step.
bool PeutAjouterJournal(const Contexte& ctx)
{
    return ctx.NombreJournaux < kMaxJournaux || premierJournalLibre(ctx) != 0;
}

Resultat LirePieceJournal(std::string_view texte, int16_t& piece)
{
    if (!EstNumerique(texte)) return Erreur{kMsgPieceNonNumerique, {}, {}};
    const int64_t valeur = std::llabs(ValeurEntiere(texte));
    // The bound is tested before the narrowing to int16_t: "-12" gives 12, "9998" stays, "9999"
    // gives 0 and "10000" is refused like text.
    if (valeur > 9999) return Erreur{kMsgPieceNonNumerique, {}, {}};
    piece = valeur == 9999 ? int16_t{0} : static_cast<int16_t>(valeur);
    return std::nullopt;
}

Resultat EnregistrerJournal(Contexte& ctx, int16_t& journal, std::string_view code, std::string_view libelle,
                            std::string_view piece)
{
    int16_t derniere = 0;
    if (Resultat r = LirePieceJournal(piece, derniere)) return r;
    const std::string c = Majuscules(sansBlancs(code));
    const int16_t autre = IndexJournal(ctx, c);
    // A code found under the journal's own number is accepted, so a label can be changed while the
    // code stays.
    if (c.empty() || (autre != 0 && autre != journal)) return Erreur{kMsgCodeJournalRefuse, {}, {}};
    const bool nouveau = journal <= 0 || journal > ctx.NombreJournaux;
    if (!nouveau && journal == 1 && droiteSansBlancs(ctx.TableJournaux[1].Code) != c)
        return Erreur{kMsgCodeJournalRefuse, {}, {}};   // the opening and closing journal keeps its code
    if (nouveau) {
        journal = premierJournalLibre(ctx);
        if (journal == 0) {
            if (ctx.NombreJournaux >= kMaxJournaux)
                return Erreur{kMsgTableSaturee, {std::to_string(kMaxJournaux)}, {}};
            journal = static_cast<int16_t>(ctx.NombreJournaux + 1);
        }
    }
    Enr_Journal e;
    e.Code = ajusterTexte(c, 2);
    e.Libelle = ajusterTexte(libelle, 30);
    e.DernierePiece = derniere;
    return ecrireEtRecharger(ctx, journal, e);
}

Resultat SupprimerJournal(Contexte& ctx, int16_t journal)
{
    if (journal <= 1 || journal > ctx.NombreJournaux) return Erreur{kMsgCodeJournalRefuse, {}, {}};
    // Starting from the record in the table keeps its label and last piece; blanking only the
    // code, rather than removing the record, leaves the numbers of later journals unchanged.
    Enr_Journal e = ctx.TableJournaux[std::size_t(journal)];
    e.Code = "  ";
    return ecrireEtRecharger(ctx, journal, e);
}
