// In-use checks of the reference data: before a journal, a sector, a general
// or an analytic account changes its code or is deleted, every data file that
// can refer to its record number is scanned, in every fiscal year that has an
// end date and in every commercial dossier. A missing file counts as empty.
// Each check sets `utilise`; a file that is there but cannot be read is
// reported, and the item counts as used (it keeps its code, it is not deleted).
#pragma once
#include "common/erreur.h"

#include <cstdint>
#include <optional>
#include <string>
#include <vector>

struct Contexte;

// Journal j (row of TableJournaux / record of file 4). The first journal is
// always in use; the purchase settings and the banks are looked at as well.
[[nodiscard]] Resultat JournalUtilise(const Contexte& ctx, int16_t journal, bool& utilise);
// Sector s (record of file 20). The current sector is always in use.
[[nodiscard]] Resultat SecteurUtilise(const Contexte& ctx, int16_t secteur, bool& utilise);
// General account N (record of file 2) with account number `numero`. A detail
// account (8 digits) gets the whole check; a total or class account is looked
// for in the "G" budget lines only, the one place that names it.
[[nodiscard]] Resultat CompteGUtilise(const Contexte& ctx, int16_t compte, int32_t numero, bool& utilise);
// A record of file 2 that a data file names, with the first file met that names it.
struct CompteGNomme {
    int16_t compte = 0;
    std::string fichier;
};
// Every record of file 2 (1 to 1000) that a data file of the dossier names,
// each once, in the order the scan meets them: the files that CompteGUtilise
// reads for a detail account (the lines and budgets of each year first), and
// besides them those that keep no account from being deleted but would follow
// whatever account took the record: the lines of the years that the list of
// years does not give, the banks, and in each commercial dossier
// the invoices with their lines, the payments received, the deposits, the
// later payments and the donations and fees. Read only to say what a record
// that the chart has lost or freed still serves. A file there but unreadable
// is said, and nothing is answered.
[[nodiscard]] Resultat ComptesGNommes(const Contexte& ctx, std::vector<CompteGNomme>& nommes);
// While it lives, the first answer of ComptesGNommes for `ctx` is kept and
// given again: the files are read once. For a stretch of work that asks more
// than once and writes none of the files that the walk reads (an opening,
// from its checks to the account order loaded: it writes the chart, its
// order, the journals, sectors and balances). A failure is not kept: the
// next call reads again.
class ComptesGNommesRetenus {
public:
    explicit ComptesGNommesRetenus(const Contexte& ctx);
    ~ComptesGNommesRetenus();
    ComptesGNommesRetenus(const ComptesGNommesRetenus&) = delete;
    ComptesGNommesRetenus& operator=(const ComptesGNommesRetenus&) = delete;

private:
    friend Resultat ComptesGNommes(const Contexte& ctx, std::vector<CompteGNomme>& nommes);
    const Contexte& m_ctx;
    std::optional<std::vector<CompteGNomme>> m_nommes;
};
// Analytic account N (record of file 3).
[[nodiscard]] Resultat CompteAUtilise(const Contexte& ctx, int16_t compte, bool& utilise);
