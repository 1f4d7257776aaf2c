/*
 * Turns each entry into one transaction: a line with date, piece and label, an indented line per
 * account line, and the blank line that closes it.
 */
#include "bench/journal_ledger.h"

#include "ledger/comptes.h"
#include "common/dates.h"
#include "common/texte.h"

#include <cstdio>
#include <ostream>

void EcrireJournalLedger(const Contexte& ctx, const std::vector<EcritureBench>& ecritures, std::ostream& sortie)
{
    for (const EcritureBench& e : ecritures) {
        const std::string& d = e.entete.Date;
        char date[16];
        std::snprintf(date, sizeof date, "%04d/%s/%s", AnneeComplete(std::stoi(d.substr(6, 2))), d.substr(3, 2).c_str(),
                      d.substr(0, 2).c_str());
        sortie << date << " " << droiteSansBlancs(e.entete.Piece) << " " << droiteSansBlancs(e.entete.Libelle) << "\n";
        for (const Enr_LigneEcriture& l : e.lignes) {
            char montant[32];
            // One signed amount replaces the two columns: a credit of 50 becomes -50.00, so a
            // balanced entry adds up to zero.
            std::snprintf(montant, sizeof montant, "%.2f", l.Debit - l.Credit);
            sortie << "    " << NumeroCompteG(ctx, l.CompteG) << "  EUR " << montant << "\n";
        }
        sortie << "\n";
    }
}
