// What every payment window shares (payments of invoices, deposits on orders,
// later payments of fees): the three editing states, the difference between
// the amount due and the amount received with the account proposed for it,
// the two or three lines of the payment's entry, and the settled amount of a
// payment on its document. Plain functions on the values they need, so that
// each kind of payment keeps its own record and files.
#pragma once
#include "common/erreur.h"
#include "storage/enr_ecriture.h"

#include <array>
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

struct Contexte;

// Amounts are stored as binary doubles: a threshold in cents is compared with
// this margin, so that an exact cent (0.01, 1.00 - 0.99) is never missed.
inline constexpr double kToleranceMontant = 1e-6;
// |montant| >= 0.01 within the margin: something is left to pay or to show.
[[nodiscard]] bool AuMoinsUnCentime(double montant);
// |montant| is zero within the margin.
[[nodiscard]] bool MontantNul(double montant);

// An amount typed in a payment is refused from this absolute value on.
inline constexpr double kMontantMaxPiece = 1000000.0;

// The editing states of a payment window. The window adds kSaisieDocument to
// SaisieEnCours while adding or modifying.
enum class EtatReglement { Repos, Ajout, Modification };
// A new payment may be started unless the year is validated up to its last day.
[[nodiscard]] bool AjoutReglementPermis(const Contexte& ctx);

// How the account of the difference line is proposed.
enum class PropositionEcart {
    Arrondis,   // a shortfall or surplus of at most 1.00 goes to the standard rounding accounts
    Aucune,     // the difference stays on the settled account unless the user types another one
};
// amount due - amount received, in cents.
[[nodiscard]] double EcartReglement(double du, double recu);
// The account text proposed for the difference line into `compte`, or
// nothing when the field keeps what it holds. `compteRegle` is the text of the
// settled account. A catalogue that cannot be read is returned.
[[nodiscard]] Resultat CompteEcartPropose(const Contexte& ctx, PropositionEcart proposition, double ecart,
                                          std::string_view compteRegle, std::optional<std::string>& compte);

// The three lines of a payment as its record holds them: [0] the settled
// account, [1] the bank or cash account, [2] the difference; amounts positive
// for a debit, [0] + [1] + [2] = 0.
struct LignesReglement {
    std::array<int16_t, 3> comptes{};
    std::array<int16_t, 3> secteurs{};
    std::array<double, 3> montants{};
    int16_t compteA = 0;   // analytic account of the difference line
};
// Fills the amounts from the amount due and the amount received (rounded to
// cents); the analytic account is dropped when there is no difference.
void DefinirMontantsReglement(LignesReglement& lignes, double du, double recu);
// The settled amount on the document: minus the lines on `compteRegle`.
[[nodiscard]] double MontantRegle(const std::array<int16_t, 3>& comptes, const std::array<double, 3>& montants,
                                  int16_t compteRegle);
// The entry lines: two when the difference is nil or stays on the settled
// account, three otherwise. Each carries `reference` and `libelle`; the caller's
// posting numbers them and gives them the entry's period.
[[nodiscard]] std::vector<Enr_LigneEcriture> LignesEcritureReglement(const LignesReglement& lignes,
                                                                     std::string_view reference,
                                                                     std::string_view libelle);
