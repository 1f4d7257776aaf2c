// Supplier payments: a supplier's open lines on its account (the unlettered
// lines of its account and sector that carry its code as external reference,
// of the loaded year and on request of the previous one), and the posting of
// one payment: a two-line entry, supplier account against the payment mode's
// account, and one new lettering code on the settled lines and on the
// payment's supplier line.
#pragma once
#include "common/erreur.h"
#include "storage/enr_achats.h"

#include <cstdint>
#include <string>
#include <vector>

struct Contexte;

// One open line offered for payment.
struct LigneFournisseur {
    int32_t ligne = 0;        // record of the lines file; negative for the previous year
    std::string date;         // the entry's date
    std::string libelle;      // the line's label, trimmed
    std::string piece;        // the entry's piece, trimmed
    double montant = 0.0;     // credit minus debit: an invoice is positive
    bool selectionne = true;
};

struct LignesFournisseur {
    std::vector<LigneFournisseur> lignes;
    std::string codeLettrage;   // the code the next payment gives ("" when none is left)
};

// The open lines of `fournisseur` in fiscal year `exercice`, in date order
// (the loaded year through its files, any other year straight from its own
// files: the loaded year never changes), opening and closing entries left out.
[[nodiscard]] Resultat LignesOuvertesFournisseur(const Contexte& ctx, int16_t exercice,
                                                 const Enr_Fournisseur& fournisseur, int signe,
                                                 std::vector<LigneFournisseur>& lignes);
// The whole list: the previous year's lines first when asked (never in year
// 1), every line selected, and the next lettering code of the supplier account.
[[nodiscard]] Resultat ChargerLignesFournisseur(const Contexte& ctx, const Enr_Fournisseur& fournisseur,
                                                bool exerciceAnterieur, LignesFournisseur& liste);

// The sum of the selected lines, rounded to cents.
[[nodiscard]] double TotalPaiement(const LignesFournisseur& liste);
// The piece proposed for the payment: "" when nothing is selected, the line's
// piece for one line, else the next piece of the payment mode's journal.
[[nodiscard]] std::string PiecePaiementProposee(const Contexte& ctx, const Enr_ConfigAchats& config,
                                                const LignesFournisseur& liste, int mode);

// The payment as keyed.
struct SaisiePaiementAchat {
    int16_t fournisseur = 0;   // record of file 27; 0 = none chosen
    std::string code;          // the supplier code as shown
    std::string date, piece, refExterne;
    int16_t mode = 0;          // row of the settings' payment modes
};
enum class ChampPaiement { Fournisseur, Date, Piece };
struct PaiementEnregistre {
    bool ecriture = false;     // a payment entry was posted
    int32_t numero = 0;
    std::string date;          // "dd/mm/yy", the next payment's default
    int lignesLettrees = 0;
};

// Checks the payment (135, 35, 37, 79 in that order; the window shows 202
// before 37), posts the entry when the selected total is not 0 to the cent,
// letters the selected lines and the payment's supplier line with the list's
// code (the previous year's lines in their own files) and saves the
// supplier's payment mode, all as one group of writes: refused or failed,
// nothing of it stays. A selection that cancels out is lettered
// without an entry. With lines of the previous year selected, a previous
// year that its loading would refuse (ControlerChargementExercice) refuses
// the payment before anything is written, its file named.
[[nodiscard]] Resultat EnregistrerPaiementAchat(Contexte& ctx, const Enr_ConfigAchats& config,
                                                const SaisiePaiementAchat& saisie, const LignesFournisseur& liste,
                                                PaiementEnregistre& resultat, ChampPaiement* fautif = nullptr);
