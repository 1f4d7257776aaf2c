// Lettering the lines of the consulted general account: the toggle of one
// row (letter an unlettered line with the code in use, unletter a lettered
// one) and the automatic lettering of many rows. Each change writes the
// line's code into its own fiscal year's lines file and moves its amounts in
// or out of the lettered slots of its accounts, as one unit: when a write
// fails, what was written is put back (or the year's balances rebuilt from
// its lines) and the failure is reported; when the rebuild fails too, its
// failure is the one reported, and the dossier is marked for the rebuild of
// its balances at the next opening of a year. An earlier year is written
// only once its files pass the checks of its loading
// (ControlerChargementExercice), which name a lost lines file as its
// opening does. The loaded year never changes.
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

// Where the lettering writes its records. Tests give one that fails at a
// chosen write, to show that a failure leaves the files as they were.
class SupportEcriture {
public:
    virtual ~SupportEcriture() = default;
    [[nodiscard]] virtual Resultat ecrire(FichierDonnees& fichier, int64_t premier, std::string_view octets);
};

// The toggle of one row (double click, space bar). Nothing happens while a
// record is edited elsewhere or on a computed row. Column 8 of the row
// receives the new code; when the lettered balance comes back to zero the
// next code is proposed in etat.lettre. `fait` tells whether the line changed.
[[nodiscard]] Resultat BasculerLettrage(Contexte& ctx, EtatLettrage& etat, RangConsultation& rang, bool& fait,
                                        SupportEcriture* support = nullptr);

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
                                           CommandeLettrage commande, std::vector<std::size_t>& changes,
                                           SupportEcriture* support = nullptr);
