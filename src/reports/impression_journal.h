// The journal printout computed: for one journal (or every journal) over two
// dates of the loaded year, the carried totals, the entries in date order
// with their lines, and the totals to carry, as the texts the page shows.
#pragma once
#include <cstdint>
#include <string>
#include <vector>

struct Contexte;
class LectureAnnee;

struct LigneJournalImprimee {
    std::string secteur;
    std::string compte;          // short account number
    std::string libelleCompte;
    std::string libelle;
    std::string analytique;
    std::string reference;
    std::string debit;           // "###,##0.00", empty for 0
    std::string credit;
};

struct EcritureJournalImprimee {
    std::string numero;          // the number followed by "V" (validated) or "P"
    std::string date;
    std::string journal;
    std::string piece;
    std::string libelle;
    std::vector<LigneJournalImprimee> lignes;
};

struct JournalImprime {
    // The "Report" row stands before the first printed entry only.
    bool avecReport = false;
    double reportDebit = 0.0;
    double reportCredit = 0.0;
    std::vector<EcritureJournalImprimee> ecritures;
    // The "A reporter" row: from the start of the year to the end date.
    double totalDebit = 0.0;
    double totalCredit = 0.0;
};

// `dateDebut` and `dateFin` ("dd/mm/yy") lie in the year, the first not after
// the second; `journal` is a row of TableJournaux, 0 for every journal.
[[nodiscard]] JournalImprime CalculerJournal(const Contexte& ctx, const LectureAnnee& annee,
                                             const std::string& dateDebut, const std::string& dateFin,
                                             int16_t journal);

// A journal amount as printed: "###,##0.00", empty for 0.
[[nodiscard]] std::string MontantJournal(double montant);
