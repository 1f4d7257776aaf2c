/*
 * Computes the printable journal between two dates, for one journal or for all. A single walk in
 * date order accumulates debit and credit: entries before the start date only feed the totals,
 * later ones are also turned into printable text. The totals reached before the first printed
 * entry are kept as the brought-forward amounts. Account texts come from one TextesComptes shared
 * by the whole walk.
 */
#include "reports/impression_journal.h"

#include "common/dates.h"
#include "common/texte.h"
#include "ledger/comptes.h"
#include "ledger/lecture_annee.h"
#include "reports/textes_comptes.h"
#include "storage/contexte.h"

namespace {

std::string codeTable(const Contexte& ctx, int16_t i, bool secteur)
{
    // An index outside its table yields an empty code, so a bad number in a record cannot read
    // past the end.
    if (secteur) return i >= 0 && i <= kMaxSecteurs ? droiteSansBlancs(ctx.TableSecteurs[std::size_t(i)].Code) : "";
    return i >= 0 && i <= kMaxJournaux ? droiteSansBlancs(ctx.TableJournaux[std::size_t(i)].Code) : "";
}

LigneJournalImprimee ligneImprimee(const Contexte& ctx, TextesComptes& comptes, const Enr_LigneEcriture& l)
{
    LigneJournalImprimee r;
    r.secteur = codeTable(ctx, l.Secteur, true);
    const auto& [numero, libelle] = comptes.general(l.CompteG);
    r.compte = numero;
    r.libelleCompte = libelle;
    r.libelle = droiteSansBlancs(l.Libelle);
    r.analytique = comptes.analytique(l.CompteA);
    r.reference = droiteSansBlancs(l.Reference);
    r.debit = MontantJournal(l.Debit);
    r.credit = MontantJournal(l.Credit);
    return r;
}

} // namespace

std::string MontantJournal(double montant)
{
    // The zero test is made on the rounded amount, so 0.004 gives an empty cell and not "0.00".
    return ArrondirCentimes(montant) == 0.0 ? std::string() : FormaterNombre(montant, "###,##0.00");
}

JournalImprime CalculerJournal(const Contexte& ctx, const LectureAnnee& annee, const std::string& dateDebut,
                               const std::string& dateFin, int16_t journal)
{
    JournalImprime j;
    TextesComptes comptes(ctx);
    const int32_t k1 = CleDate(dateDebut) - ctx.CleDebutExercice;
    const int32_t k2 = CleDate(dateFin) - ctx.CleDebutExercice;
    double debit = 0.0, credit = 0.0;
    for (const LectureAnnee::Entree& e : annee.ordre()) {
        const int32_t premiere = annee.premiereLigne(e.numero), derniere = annee.derniereLigne(e.numero);
        if (derniere < premiere) continue;   // an entry without lines
        if (e.decalage > k2) break;          // whatever its journal: the walk is in date order
        if (journal != 0 && annee.journal(e.numero) != journal) continue;
        if (e.decalage < k1) {
            for (int32_t l = premiere; l <= derniere; ++l) {
                const Enr_LigneEcriture ligne = annee.ligne(l);
                debit = ArrondirCentimes(debit + ligne.Debit);
                credit = ArrondirCentimes(credit + ligne.Credit);
            }
            continue;
        }
        // Taken once, before the first printed entry adds its own lines. If no entry prints,
        // `avecReport` keeps its initial value.
        if (!j.avecReport) {
            j.avecReport = true;
            j.reportDebit = debit;
            j.reportCredit = credit;
        }
        const Enr_Ecriture ec = annee.ecriture(e.numero);
        EcritureJournalImprimee imp;
        // The status letter follows the number here ("12V"), whereas the ledger puts it first
        // ("V12").
        imp.numero = std::to_string(e.numero) + (ec.Valide == "1" ? "V" : "P");
        imp.date = ec.Date;
        imp.journal = codeTable(ctx, ec.Journal, false);
        imp.piece = droiteSansBlancs(ec.Piece);
        imp.libelle = droiteSansBlancs(ec.Libelle);
        for (int32_t l = premiere; l <= derniere; ++l) {
            const Enr_LigneEcriture ligne = annee.ligne(l);
            imp.lignes.push_back(ligneImprimee(ctx, comptes, ligne));
            debit = ArrondirCentimes(debit + ligne.Debit);
            credit = ArrondirCentimes(credit + ligne.Credit);
        }
        j.ecritures.push_back(std::move(imp));
    }
    // The totals include what was brought forward: 100 before the start date and 50 printed give
    // 150.
    j.totalDebit = debit;
    j.totalCredit = credit;
    return j;
}
