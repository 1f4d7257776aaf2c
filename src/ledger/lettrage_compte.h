// Lettering: the lines of the consulted general account (the toggle of one
// row, which letters an unlettered line with the code in use and unletters a
// lettered one, and the automatic lettering of many rows), and the lines
// that a cheque remittance or a supplier payment letters. Each change writes
// the line's code into its own fiscal year's lines file and moves its amounts
// in or out of the lettered slots of its accounts; a command is one group of
// writes (GardeEcritures) over every year it touches, joined to its caller's:
// it lands whole or not at all, and a failure leaves every file as it was.
// An earlier year is written through its own files, only once they pass the
// checks of its loading (ControlerChargementExercice), which name a lost
// lines file as its opening does. The loaded year never changes.
#pragma once
#include "common/erreur.h"
#include "ledger/consultation_compte.h"
#include "ledger/lettrage.h"

#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

struct Contexte;
class FichierDonnees;

// What the window keeps between two letterings of the account shown.
struct EtatLettrage {
    std::string lettre;                 // the code in use ("Lettre")
    double soldeLignesLettrees = 0.0;   // shown in "Solde lettrage"
    CompteursLettrage compteurs{};      // lines of the account by code, every year
};

// The toggle of one row (double click, space bar). Nothing happens while a
// record is edited elsewhere or on a computed row. Column 8 of the row
// receives the new code; when the lettered balance comes back to zero the
// next code is proposed in etat.lettre. `fait` tells whether the line changed.
[[nodiscard]] Resultat BasculerLettrage(Contexte& ctx, EtatLettrage& etat, RangConsultation& rang, bool& fait);

enum class CommandeLettrage { Lettrage, Delettrage, ToutLettrer, ToutDelettrer };
// The command of a tag of the "Lettrage auto" menu ("<L>", "<D>", "<TL>", "<TDL>").
[[nodiscard]] std::optional<CommandeLettrage> CommandeDeBalise(std::string_view balise);

// The automatic lettering on the rows of the list, in their order:
// - Lettrage: each balanced group of unlettered lines that share the sector
//   and the external reference (a start row and the following rows that
//   bring the running sum within 0.005 of zero) is lettered row by row as the
//   toggle does: it takes the code in use, the next code being proposed
//   whenever the account's lettered balance comes back to zero, and after
//   the group;
// - Delettrage: the same groups among lettered lines lose their codes;
// - ToutLettrer / ToutDelettrer: every unlettered / lettered row, through the toggle.
// `changes` receives the indexes of the rows whose column 8 changed.
[[nodiscard]] Resultat LettrageAutomatique(Contexte& ctx, EtatLettrage& etat, std::vector<RangConsultation>& rangs,
                                           CommandeLettrage commande, std::vector<std::size_t>& changes);

// Gives the lines `lignes` (records of the lines file of fiscal year
// `annee`) the lettering code `code` ("" takes their codes off), in the
// caller's group of writes when there is one: each line's code, and its
// amounts in or out of the lettered slots of its accounts (block 0 and its
// sector's, general and analytic), as adding the line to the balances does.
[[nodiscard]] Resultat LettrerLignes(Contexte& ctx, int16_t annee, const std::vector<int32_t>& lignes,
                                     std::string_view code);
