// The consultation of a general account: the rows of its list (lines of the
// loaded year, and of the earlier years on request, with the carried balance,
// the balance of the hidden lettered lines, and the breakdown by analytic
// account), its balances read from the balance files, and the consultation
// of an analytic account built the same way. Only reads.
#pragma once
#include "common/erreur.h"
#include "ledger/lettrage.h"

#include <array>
#include <cstdint>
#include <optional>
#include <string>
#include <vector>

struct Contexte;

// What a row of the list is: a line, or one of the computed rows.
enum class GenreRang : uint8_t { Ligne, SoldeLettrage, Report, SousTotal, Cloture };

// One row of the list, as the grid shows it: the texts of columns 1 to 12
// (column 12 the sort key), then the hidden columns 13 (fiscal year), 14
// (line record) and 15 (debit minus credit). Computed rows carry 0 in 13 and 14.
struct RangConsultation {
    GenreRang genre = GenreRang::Ligne;
    std::array<std::string, 12> textes;
    int16_t annee = 0;
    int32_t ligne = 0;
    double montant = 0.0;
    bool valide = false;      // the entry is validated: padlock, no link on column 1
    bool anterieur = false;   // a line of an earlier fiscal year: no link cell

    std::string& colonne(int c) { return textes[std::size_t(c - 1)]; }
    const std::string& colonne(int c) const { return textes[std::size_t(c - 1)]; }
    // Column 1 opens the entry; column 5 the other consultation.
    bool lienEcriture() const { return genre == GenreRang::Ligne && !valide && !anterieur; }
    bool lienCompte() const { return genre == GenreRang::Ligne && !anterieur && !colonne(5).empty(); }
};

inline constexpr const char* kFormatMontant = "###,###,##0.00";

// The controls that shape the general list.
struct CriteresConsultation {
    int16_t compte = 0;          // record in file 2
    int periode = 1;             // first period listed (1 = the first month)
    bool sansLettrees = true;    // "Sans (toutes) les écritures lettrées"
    bool anterieurs = false;     // "Mouvements des exercices antérieurs"
    bool repartition = false;    // "Répartir par comptes analytiques"
    std::string lettre;          // the code in use
};

struct Consultation {
    std::vector<RangConsultation> rangs;
    double soldeDuCompte = 0.0;
    // Set when the build recomputes the lettered balance (hidden lettered
    // lines, or every year listed with the lettered lines shown).
    std::optional<double> soldeLignesLettrees;
    std::string lettre;          // the code in use, proposed when it was empty
};

// Debit minus credit of periods p1 to p2 of block `bloc` of account `compte`
// in balance file `fichier` (8 or 9, open), as the file holds it (not
// rounded); and the balance of its lettered slots, to the cent.
[[nodiscard]] Resultat SoldePeriodes(const Contexte& ctx, int fichier, int16_t compte, int16_t bloc, int p1, int p2,
                                     double& solde);
[[nodiscard]] Resultat SoldeLettre(const Contexte& ctx, int fichier, int16_t compte, int16_t bloc, double& solde);

// Builds the list of a general account. `compteurs` receives the account's
// lettering codes over every fiscal year of the dossier, counted in the same
// reading of the line files. A file that cannot be read is reported.
[[nodiscard]] Resultat ConstruireConsultation(const Contexte& ctx, const CriteresConsultation& criteres,
                                              Consultation& resultat, CompteursLettrage& compteurs);

// The analytic list: the lines of one analytic account of the loaded year
// from the first day of period `periode`, optionally grouped by general account.
struct ConsultationAnalytique {
    std::vector<RangConsultation> rangs;
    double solde = 0.0;          // periods 0 to 12
    double soldeLettre = 0.0;    // lettered slots
};
[[nodiscard]] Resultat ConstruireConsultationAnalytique(const Contexte& ctx, int16_t compteA, int periode,
                                                        bool repartition, ConsultationAnalytique& resultat);
