// Donations and membership fees (file 51): the six kinds of the association
// settings that give their defaults, the labels offered, the save of a
// donation with its ledger entry "D" and its donor, the checks that keep a
// donation from being changed once it is frozen, and the repair of the links
// from donations, fee payments and tax receipts to the customers.
#pragma once
#include "common/erreur.h"
#include "ledger/ecriture_modif.h"   // kMsgNumeroNonNumerique
#include "storage/enr_client.h"
#include "storage/enr_don_cotisation.h"
#include "storage/enr_ecriture.h"

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

struct Contexte;
struct Enr_ConfigAssociation;

// Catalogue messages of the donation window.
inline constexpr int kMsgAutreSaisieEnCours = 11;
inline constexpr int kMsgDonFige = 17;
inline constexpr int kMsgCodeDonateurVide = 22;
inline constexpr int kMsgDonPeriodeFermee = 80;
inline constexpr int kMsgNumeroDonHorsFichier = 210;
// HP2 texts: a line of the entry is lettered (account, lettering code); the
// offer of a payment (the donation number); the relinked donations and receipts.
inline constexpr int kHp2LigneDonLettree = 50;
inline constexpr int kHp2ProposerVersement = 124;
inline constexpr int kHp2DonsRelies = 158;
inline constexpr int kHp2RecusRelies = 159;
// HP2 help shown while the donor code has the focus.
inline constexpr int kHp2AideCodeDonateur = 64;

inline constexpr int kMaxDons = 32767;
inline constexpr int kNombreGenresDons = 6;
// The letter of the pieces of donation entries.
inline constexpr char kLettrePieceDon = 'D';

// Kind k (1 to 6) of the association settings.
struct GenreDon {
    std::string libelle;        // right-trimmed
    double montant = 0.0;       // default amount, 0 none
    int16_t compte = 0;         // credited account
    int16_t secteur = 0;        // its sector
    int16_t analytique = 0;     // analytic account, 0 none
    bool immediat = true;       // paid at once
    bool recuFiscal = true;     // counts for tax receipts
};
[[nodiscard]] GenreDon GenreDeDon(const Enr_ConfigAssociation& config, int k);
// A kind whose label holds "à définir" is not in use.
[[nodiscard]] bool GenreEnService(const GenreDon& genre);
// The kind (1-6) whose label equals `libelle` (TextesEgaux); 0 when none.
[[nodiscard]] int GenreDuLibelle(const Enr_ConfigAssociation& config, std::string_view libelle);

// The labels offered: the kinds in use, in kind order, then the lines of the
// label list (file 59), each once under TextesEgaux.
[[nodiscard]] Resultat LibellesDons(Contexte& ctx, std::vector<std::string>& libelles);

// "D12" left-aligned in 6: the piece of donation n's entry.
[[nodiscard]] std::string PieceDon(int numero);
// "-ABC- Cotisation": the entry label of a donation (cut to 45).
[[nodiscard]] std::string LibelleEcritureDon(const Contexte& ctx, std::string_view libelle);
// "-ABC" followed by a label: the prefix that tells the entries of the open
// commercial dossier apart from those of the others.
[[nodiscard]] std::string PrefixeLibelleDossier(const Contexte& ctx);
// The payment-mode letter ("C", "E", "A") of slot `mode` (0-4) in the settings.
[[nodiscard]] char NatureModeReglement(const Contexte& ctx, int mode);

// Record n of file 51.
[[nodiscard]] Resultat LireDon(Contexte& ctx, int16_t numero, Enr_DonCotisation& don);

// What the donation window hands to the save, once its checks have passed.
struct SaisieDon {
    int16_t numero = 0;          // NombreCotisations + 1 for a new donation
    int32_t ecriture = 0;        // its entry; 0 for a new one
    std::string valide = "0";    // the entry's Valide as read
    // Every field set from the window; Client from the code (0: new donor),
    // Regle as loaded, Echeance the typed due date (0 when none or not typed).
    Enr_DonCotisation don;
    // The donor's record as loaded when the code was entered, its identity
    // fields (civility to birth date) completed from the window.
    Enr_Client client;
    // How the donation was before this edit: the amount deferred then (0 for
    // one paid at once and for a new donation) and whether it was paid at once.
    double ancienDiffere = 0.0;
    bool etaitImmediat = true;
};

// What the save did.
struct DonEnregistre {
    int16_t client = 0;            // the donor's record number
    bool nouveauClient = false;
    int32_t ecriture = 0;
    bool indexATrier = false;      // the date index needs its sort (deferred)
    Enr_DonCotisation don;         // as written
};

// Saves a donation: its entry (piece "D" + number, two lines or none for a
// zero amount), its donor (created when the code is new, with its notes),
// the donor's balance for a deferred donation and the donation record, all or
// nothing. Refused before any write when files 51 or 33 are full.
[[nodiscard]] Resultat EnregistrerDon(Contexte& ctx, SaisieDon& saisie, DonEnregistre& fait);

// The entry of the current year that a generated piece belongs to: the first
// whose right-trimmed piece is `lettre` + number and whose label starts with
// the dossier prefix; 0 when none.
[[nodiscard]] Resultat TrouverEcritureDon(Contexte& ctx, char lettre, int numero, int32_t& ecriture,
                                          Enr_Ecriture& entete);

// Why an existing donation cannot be modified (or reversed into one), checked
// in the window's order: a tax receipt on it or on one of its payments (17),
// its date closed (80), its entry validated (80), a lettered line (HP2 50).
// `ecriture` is 0 when its entry is gone (shown, not opened, no message).
struct OuvertureDon {
    std::optional<Erreur> refus;
    int32_t ecriture = 0;
    Enr_Ecriture entete;
};
[[nodiscard]] Resultat PreparerModificationDon(Contexte& ctx, int16_t numero, const Enr_DonCotisation& don,
                                               OuvertureDon& ouverture);
// True when a payment of file 60 settles donation `numero` (its debited
// account then cannot change).
[[nodiscard]] Resultat DonAVersements(Contexte& ctx, int16_t numero, bool& avecVersements);

// Relinks every donation to the customer of its code (creating a customer
// from the donation's snapshot for a code that none has), every fee payment
// to its donation's customer, and every tax receipt to the customer of its
// code. The counts are those of the donations and receipts rewritten.
struct LiensDonateurs {
    int dons = 0;
    int versements = 0;
    int recus = 0;
};
[[nodiscard]] Resultat VerifierLiensDonateurs(Contexte& ctx, LiensDonateurs& liens);

// The "*" look-up of the donor code: the customer of that code in the current
// commercial dossier, else in the first other commercial dossier of file 31
// whose code index holds it (the donor is then created here at the save).
// A commercial code that is not three letters or digits is skipped: it would
// name files outside the dossier folder. `trouve` false when none has it.
[[nodiscard]] Resultat ChercherDonateurTousDossiers(Contexte& ctx, std::string_view code, Enr_Client& client,
                                                   bool& trouve);
