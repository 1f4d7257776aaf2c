// The balance files of a fiscal year: file 8 (general accounts) and file 9
// (analytic accounts), one f64 total a record. Account i owns S + 1 blocks of
// 30 slots (S = the dossier's MaxSecteurs; block 0 all sectors, block s the
// sector s); slot 2p + 1 / 2p + 2 hold the debit / credit of period p (0-13),
// slots 29 / 30 those of the lettered lines. Every change of lines is
// bracketed by DecumulerLignes and CumulerLignes so that the balances always
// equal the sums of the lines. The I/O is batched: one read and one write per
// account touched, never one per slot.
#pragma once
#include "common/erreur.h"
#include "storage/enr_ecriture.h"

#include <array>
#include <cstdint>
#include <string_view>
#include <vector>

struct Contexte;

inline constexpr int kSlotsParBloc = 30;
inline constexpr int kSlotLettreDebit = 29;
inline constexpr int kSlotLettreCredit = 30;
[[nodiscard]] constexpr int SlotDebit(int periode) { return 2 * periode + 1; }
[[nodiscard]] constexpr int SlotCredit(int periode) { return 2 * periode + 2; }

// Record number of slot k (1-30) of block s of account i (from 1).
[[nodiscard]] constexpr int64_t AdresseSolde(int maxSecteurs, int compte, int bloc, int slot)
{
    return int64_t(compte - 1) * kSlotsParBloc * (maxSecteurs + 1) + int64_t(bloc) * kSlotsParBloc + slot;
}
// Records a balance file holds for `nombreComptes` accounts.
[[nodiscard]] constexpr int64_t TailleFichierSoldes(int maxSecteurs, int nombreComptes)
{
    return int64_t(nombreComptes) * kSlotsParBloc * (maxSecteurs + 1);
}

// How the length of a balance file (in records) stands against the blocks
// of `nombreComptes` accounts: exact; empty (or missing); short by whole
// accounts (accounts added to the chart since the file was sized); or laid
// out for another chart or sector count (no whole number of accounts'
// blocks, or longer than the chart), so that its slots cannot be trusted
// where they stand.
enum class TailleSoldes { Exacte, Vide, Courte, Relayee };
[[nodiscard]] constexpr TailleSoldes EtatTailleSoldes(int64_t enregistrements, int maxSecteurs, int32_t nombreComptes)
{
    const int64_t voulu = TailleFichierSoldes(maxSecteurs, nombreComptes);
    if (enregistrements == voulu) return TailleSoldes::Exacte;
    if (enregistrements == 0) return TailleSoldes::Vide;
    if (enregistrements < voulu && enregistrements % TailleFichierSoldes(maxSecteurs, 1) == 0)
        return TailleSoldes::Courte;
    return TailleSoldes::Relayee;
}

// The 30 slots of block `bloc` of account `compte` in balance file `fichier`
// (8, 9 or 18, open); index 0 is slot 1. Past the end of the file: zeros.
// A file number that is not open reads as zeros.
[[nodiscard]] Resultat LireBlocSoldes(const Contexte& ctx, int fichier, int16_t compte, int16_t bloc,
                                      std::array<double, kSlotsParBloc>& slots);

// Adds sens x the line's amounts to its accounts' slots in block `bloc`.
[[nodiscard]] Resultat MettreAJourSoldes(Contexte& ctx, const Enr_LigneEcriture& ligne, int16_t bloc, double sens);
// Adds sens x `lignes` (lines as they are or will be in file 6) to the
// balances, block 0 and each line's sector: one read and one write per account.
[[nodiscard]] Resultat AjouterLignesAuxSoldes(Contexte& ctx, const std::vector<Enr_LigneEcriture>& lignes,
                                              double sens);
// Adds lines a to b of file 6 to the balances (block 0 and the line's sector).
[[nodiscard]] Resultat CumulerLignes(Contexte& ctx, int32_t a, int32_t b);
// Takes lines a to b of file 6 out of the balances.
[[nodiscard]] Resultat DecumulerLignes(Contexte& ctx, int32_t a, int32_t b);
// Zeros for every account's blocks of both balance files of the loaded year,
// then every line of the year added: the lines' part of the year's rebuild,
// which is ReconstruireSoldes (soldes_exercice.h) and adds the carried-forward
// balances. Nothing else calls this.
[[nodiscard]] Resultat CumulerToutesLignes(Contexte& ctx);
// Writes zero records from the end of balance file `fichier` (8 or 9, open)
// up to the blocks of `nombreComptes` accounts; never shortens it.
[[nodiscard]] Resultat EtendreFichierSoldes(Contexte& ctx, int fichier, int32_t nombreComptes);

// The amount (debit positive) of synthesis code `code` over periods 0 to p of
// block `bloc`, for this year (file 8) and the previous one (file 18, opened
// by the caller; zeros when it is not open or holds no such account).
[[nodiscard]] Resultat MontantLiasse(const Contexte& ctx, std::string_view code, int16_t p, double& montant,
                                     double& montantPrecedent, int16_t bloc);
// The same over periods p1 to p2 of this year only.
[[nodiscard]] Resultat MontantLiassePeriode(const Contexte& ctx, std::string_view code, int16_t p1, int16_t p2,
                                            double& montant, int16_t bloc);
