#include "reports/impression_journal.h"

#include "common/dates.h"
#include "common/texte.h"
#include "ledger/comptes.h"
#include "reports/lecture_annee_livres.h"
#include "storage/contexte.h"

namespace {

std::string codeTable(const Contexte& ctx, int16_t i, bool secteur)
{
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
    return ArrondirCentimes(montant) == 0.0 ? std::string() : FormaterNombre(montant, "###,##0.00");
}

JournalImprime CalculerJournal(const Contexte& ctx, const AnneeEcritures& annee, const std::string& dateDebut,
                               const std::string& dateFin, int16_t journal)
{
    JournalImprime j;
    TextesComptes comptes(ctx);
    const int32_t k1 = CleDate(dateDebut) - ctx.CleDebutExercice;
    const int32_t k2 = CleDate(dateFin) - ctx.CleDebutExercice;
    double debit = 0.0, credit = 0.0;
    for (const EcritureDatee& e : annee.ordre()) {
        if (e.sansLignes()) continue;
        if (e.cle > k2) break;   // whatever its journal: the walk is in date order
        if (journal != 0 && e.ecriture.Journal != journal) continue;
        const Enr_Ecriture& ec = e.ecriture;
        if (e.cle < k1) {
            for (int32_t l = ec.PremiereLigne; l <= ec.DerniereLigne; ++l) {
                debit = ArrondirCentimes(debit + annee.ligne(l).Debit);
                credit = ArrondirCentimes(credit + annee.ligne(l).Credit);
            }
            continue;
        }
        if (!j.avecReport) {
            j.avecReport = true;
            j.reportDebit = debit;
            j.reportCredit = credit;
        }
        EcritureJournalImprimee imp;
        imp.numero = std::to_string(e.numero) + (ec.Valide == "1" ? "V" : "P");
        imp.date = ec.Date;
        imp.journal = codeTable(ctx, ec.Journal, false);
        imp.piece = droiteSansBlancs(ec.Piece);
        imp.libelle = droiteSansBlancs(ec.Libelle);
        for (int32_t l = ec.PremiereLigne; l <= ec.DerniereLigne; ++l) {
            const Enr_LigneEcriture& ligne = annee.ligne(l);
            imp.lignes.push_back(ligneImprimee(ctx, comptes, ligne));
            debit = ArrondirCentimes(debit + ligne.Debit);
            credit = ArrondirCentimes(credit + ligne.Credit);
        }
        j.ecritures.push_back(std::move(imp));
    }
    j.totalDebit = debit;
    j.totalCredit = credit;
    return j;
}
