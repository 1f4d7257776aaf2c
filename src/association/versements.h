// Later payments of deferred donations and fees (file 60): the fee a payment
// settles, the write-off or gain account proposed for a small difference, the
// checks before a payment is reopened, and the save that writes the payment,
// the fee's paid amount, the member's balance and the entry "V" together.
#pragma once
#include "common/erreur.h"
#include "storage/enr_don_cotisation.h"
#include "storage/enr_ecriture.h"
#include "storage/enr_reglement.h"

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

struct Contexte;

inline constexpr int kMaxVersements = 32767;
inline constexpr char kLettrePieceVersement = 'V';
// Catalogue messages of the payment window.
inline constexpr int kMsgEditionEnCours = 118;
inline constexpr int kMsgVersementRecuFiscal = 88;
inline constexpr int kMsgNumeroVersementHorsFichier = 212;
// HP2 text: a line of the payment's entry is lettered (account, lettering code).
inline constexpr int kHp2LigneVersementLettree = 53;

// "V7" left-aligned in 6, and "-ABC- Règlement D12" (cut to 45).
[[nodiscard]] std::string PieceVersement(int numero);
[[nodiscard]] std::string LibelleEcritureVersement(const Contexte& ctx, int cotisation);

// What a payment settles on its fee: minus the amounts of its lines on the
// fee's debited account `compteDon`.
[[nodiscard]] double MontantRegleVersement(const Enr_Versement& v, int16_t compteDon);

// The fee typed in the payment window: a number from 1 to NombreCotisations
// whose fee is deferred. `trouvee` false otherwise (no message).
struct CotisationAPayer {
    bool trouvee = false;
    int16_t numero = 0;
    Enr_DonCotisation don;
    double reste = 0.0;   // Montant - Regle
    int mode = 0;         // payment-mode slot proposed (0 when the stored one is not 0-4)
};
[[nodiscard]] Resultat ChargerCotisation(Contexte& ctx, std::string_view saisie, CotisationAPayer& cotisation);
// The three lines of the name box: label, civility and name, town.
[[nodiscard]] std::string TexteCotisation(const Enr_DonCotisation& don);

// The account proposed for the difference (amount due - amount received):
// the write-off account when 0 < d <= 1, the gain account when -1 <= d < 0,
// the member's account `compteMembre` otherwise (short numbers).
[[nodiscard]] Resultat CompteEcartPropose(const Contexte& ctx, double ecart, const std::string& compteMembre,
                                          std::string& compte);

// A payment opened for modification: refused (88 receipt, 80 closed or
// validated, HP2 53 lettered) or open; `ecriture` 0 when its entry is gone.
struct OuvertureVersement {
    Enr_Versement versement;
    Enr_DonCotisation don;
    double ancienRegle = 0.0;
    std::optional<Erreur> refus;
    int32_t ecriture = 0;
    Enr_Ecriture entete;
};
[[nodiscard]] Resultat PreparerModificationVersement(Contexte& ctx, int16_t numero, OuvertureVersement& ouverture);

// What the window hands over: the payment with its date (a date value),
// fee, mode, kind, journal, accounts, sectors, amounts (Montants[0] = minus
// the amount due, [1] the amount received, [2] the difference) and analytic
// account; its entry (0 new) and what it settled before this edit.
struct SaisieVersement {
    int16_t numero = 0;            // NombreVersements + 1 for a new payment
    int32_t ecriture = 0;
    std::string valide = "0";
    Enr_Versement versement;
    double ancienRegle = 0.0;
};
struct VersementEnregistre {
    int32_t ecriture = 0;
    bool indexATrier = false;
    Enr_DonCotisation don;         // the fee as written back
};
// Writes the payment, the fee's paid amount, the member's balance and the
// entry, all or nothing; refused before any write when file 60 is full.
[[nodiscard]] Resultat EnregistrerVersement(Contexte& ctx, SaisieVersement& saisie, VersementEnregistre& fait);
