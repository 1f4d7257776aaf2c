// In-use checks of the reference data: before a journal, a sector, a general
// or an analytic account changes its code or is deleted, every data file that
// can refer to its record number is scanned, in every fiscal year that has an
// end date and in every commercial dossier. A missing file counts as empty.
#pragma once
#include <cstdint>

struct Contexte;

// Journal j (row of TableJournaux / record of file 4). The first journal is
// always in use; the purchase settings and the banks are looked at as well.
[[nodiscard]] bool JournalUtilise(const Contexte& ctx, int16_t journal);
// Sector s (record of file 20). The current sector is always in use.
[[nodiscard]] bool SecteurUtilise(const Contexte& ctx, int16_t secteur);
// General account N (record of file 2) with account number `numero`. A detail
// account (8 digits) gets the whole check; a total or class account is looked
// for in the "G" budget lines only, the one place that names it.
[[nodiscard]] bool CompteGUtilise(const Contexte& ctx, int16_t compte, int32_t numero);
// Analytic account N (record of file 3).
[[nodiscard]] bool CompteAUtilise(const Contexte& ctx, int16_t compte);
