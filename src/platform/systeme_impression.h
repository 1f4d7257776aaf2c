// The print system behind the computer's printers (CUPS): what it did with
// the job that a print gave it. Qt hands the finished document over and only
// says that its painter ended; a queue that does not accept jobs refuses the
// document all the same, and only the print system knows it.
#pragma once
#include <QString>

#include <functional>
#include <memory>
#include <optional>
#include <vector>

class QPrinter;

// What the print system says of the job a print gave it.
struct IssueTravail {
    enum class Etat {
        Pris,       // in its queue, held, printing or printed (a stopped queue that still accepts holds it)
        Refuse,     // never queued, or cancelled or aborted at once; or the painter failed before
        Inconnue,   // it did not say (no answer, or the job not found among its jobs)
    };
    Etat etat = Etat::Pris;
    QString raison;   // the print system's own words, when it refused the document with some
};

// The print system's part in a print. Tests put in its place one that
// answers as the system would (DefinirSystemeImpression).
class SystemeImpression {
public:
    virtual ~SystemeImpression() = default;
    // The print system's name of the destination that `imprimante` prints
    // on; empty when it prints elsewhere (a PDF file) or nowhere.
    [[nodiscard]] virtual QString Destination(const QPrinter& imprimante) const = 0;
    // Runs `imprimer`, the print on `destination` (false when the painter
    // failed, nothing then given to the system), and says what became of the
    // job it gave.
    [[nodiscard]] virtual IssueTravail Suivre(const QString& destination, const std::function<bool()>& imprimer) = 0;
};
// The print system of every print: CUPS, which Qt's native printers print
// through. A null pointer puts CUPS back.
void DefinirSystemeImpression(std::shared_ptr<SystemeImpression> systeme);
[[nodiscard]] SystemeImpression& SystemeImpressionCourant();

// A job of the print system, as it lists them.
struct TravailImpression {
    enum class Etat { EnAttente, Retenu, EnCours, Arrete, Annule, Abandonne, Termine };
    int id = 0;   // the system numbers its jobs in the order it receives them
    Etat etat = Etat::EnAttente;
};
// What the print system answered around one print on a destination: the
// jobs of this user there before and after it (none when it did not answer)
// and, when it refused the document handed over, its words.
struct ReleveTravaux {
    std::optional<std::vector<TravailImpression>> avant;
    std::optional<QString> refus;
    std::optional<std::vector<TravailImpression>> apres;
};
// The job is the newest one after the print that was not there before.
[[nodiscard]] IssueTravail IssueDuTravail(const ReleveTravaux& releve);
