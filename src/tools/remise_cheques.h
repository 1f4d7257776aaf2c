// Cheque remittances: the cheques received and not yet remitted (unlettered
// debit lines of the cheque account in one sector, of the loaded year and on
// request of the previous one), the bank records that remember each bank
// account's particulars, and the posting of a remittance: one two-line entry
// and one new lettering code on its credit line and on every remitted cheque.
#pragma once
#include "common/erreur.h"
#include "storage/enr_banque.h"

#include <array>
#include <cstdint>
#include <optional>
#include <string>
#include <vector>

struct Contexte;

// One cheque of the list. Columns: piece, commercial dossier, source document
// or external reference, drawer, drawer's bank, amount.
struct ChequeRemise {
    int32_t ligne = 0;          // record of the lines file; negative for the previous year
    std::array<std::string, 6> colonnes;
    double montant = 0.0;       // debit minus credit
    bool selectionne = true;
};

struct ListeCheques {
    std::vector<ChequeRemise> cheques;
    double total = 0.0;            // of the selected cheques
    int nombreSelectionnes = 0;
    std::string codeLettrage;      // the code the next remittance gives
};

// The record of the bank whose general account is `compteG` into `numero`;
// 0 when none. A bank file that cannot be read (its status, its count, a
// record) is an error naming it, never a bank unknown.
[[nodiscard]] Resultat NumeroBanque(const Contexte& ctx, int16_t compteG, int16_t& numero);
[[nodiscard]] Resultat LireBanque(const Contexte& ctx, int16_t numero, Enr_Banque& banque);
// The bank of the last remittance into `numero`, when it still exists; 0 otherwise.
[[nodiscard]] Resultat DerniereBanqueValide(const Contexte& ctx, int16_t& numero);

// The cheques of one year, in date order (the loaded year's files are read
// as they stand; any other year straight from its own files).
[[nodiscard]] Resultat ChargerChequesExercice(const Contexte& ctx, int16_t exercice, int16_t compte,
                                              int16_t secteur, int signe, std::vector<ChequeRemise>& cheques);
// The whole list: the previous year's cheques first when asked, every cheque
// selected, and the next lettering code of the cheque account.
[[nodiscard]] Resultat ChargerListeCheques(const Contexte& ctx, int16_t compte, int16_t secteur,
                                           bool exerciceAnterieur, ListeCheques& liste);
// Sums the selected cheques again.
void RecompterSelection(ListeCheques& liste);

// The remittance as keyed.
struct SaisieRemise {
    std::string date;
    std::string journal;
    std::string piece;
    std::string libelle;
    std::string compteBanque, secteurBanque;
    std::string compteCheques, secteurCheques;
    Enr_Banque banque;   // Nom, Adresse1-3, ReferenceCompte as keyed
};

enum class ChampRemise { Date, Journal, Piece, CompteBanque, SecteurBanque, CompteCheques, SecteurCheques };
struct RefusRemise {
    std::vector<Erreur> messages;
    ChampRemise champ = ChampRemise::Date;
};

// Checks the remittance and posts it: the entry, the bank record and the
// identity's last bank, then the lettering of the selected cheques (the
// previous year's in its own files), all as one group of writes: refused or
// failed, nothing of it stays. With cheques of the previous year selected, a previous year that
// its loading would refuse (ControlerChargementExercice) refuses the
// remittance first, its file named, nothing written. A selected total below
// 0.01 does nothing.
[[nodiscard]] std::optional<RefusRemise> PasserRemise(Contexte& ctx, const SaisieRemise& saisie,
                                                      const ListeCheques& liste);

// Writes the drawer's bank (column 5) into the customer, member or donor
// record the cheque came from; nothing for a cheque of another origin. The
// files of its origin that cannot be read are said, naming them.
[[nodiscard]] Resultat MemoriserBanqueTire(const Contexte& ctx, const ChequeRemise& cheque);
