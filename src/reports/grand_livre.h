// The general and analytic ledgers computed: for each account that prints,
// its title and the rows of its table (balance brought forward, one row per
// line between the two dates with a running balance and, in the general
// ledger on request, the counterpart accounts, then the total carried
// forward). The year is read once and its lines sorted by account, so each
// account is laid out from its own lines only.
#pragma once
#include <cstdint>
#include <string>
#include <vector>

struct Contexte;
class LectureAnnee;

struct RangeeGrandLivre {
    std::string numero;         // "V" or "P" and the entry number, on the entry's first row
    std::string date;           // "dd/mm"
    std::string journal;
    std::string piece;
    std::string contrepartie;   // general ledger with counterparts
    std::string libelle;        // also "REPORT" and "A REPORTER"
    std::string compteG;        // analytic ledger: the line's general account
    std::string reference;
    std::string lettrage;
    std::string debit;          // "###,##0.00", empty for 0
    std::string credit;
    std::string solde;          // always shown
};

struct CompteGrandLivre {
    int16_t compte = 0;         // record in the chart (general or analytic)
    std::string titre;          // "411-Clients" or "ANI - Animation"
    std::vector<RangeeGrandLivre> rangees;   // first the brought-forward row or the only row, last "A REPORTER"
};

struct CriteresGrandLivre {
    std::string dateDebut;      // "dd/mm/yy", in the year, not after dateFin
    std::string dateFin;
    std::string compteDebut;    // general ledger: completed limits, 8 characters
    std::string compteFin;
    bool avecContreparties = true;
    std::vector<int16_t> comptesAnalytiques;   // analytic ledger: records, in list order
};

[[nodiscard]] std::vector<CompteGrandLivre> CalculerGrandLivreGeneral(const Contexte& ctx, const LectureAnnee& annee,
                                                                      const CriteresGrandLivre& criteres);
[[nodiscard]] std::vector<CompteGrandLivre> CalculerGrandLivreAnalyse(const Contexte& ctx, const LectureAnnee& annee,
                                                                      const CriteresGrandLivre& criteres);

// "PROVISOIRE" while the validation date is before the end date, else "DEFINITIF".
[[nodiscard]] std::string StatutGrandLivre(const Contexte& ctx, const std::string& dateFin);
