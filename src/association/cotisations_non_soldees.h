// The donations and fees not settled to the cent, with what each still owes
// and the days since its due date, the total still owed, and the text file of
// the reminder letters of fees ("RELCOTIS." and the commercial code).
#pragma once
#include "common/erreur.h"

#include <cstdint>
#include <filesystem>
#include <string>
#include <vector>

struct Contexte;

struct CotisationNonSoldee {
    int16_t numero = 0;
    std::string libelle;      // right-trimmed texts of the record
    std::string code;
    std::string civilite;
    std::string nom;
    std::string ville;
    double reste = 0.0;       // Montant - Regle
    double jours = 0.0;       // `maintenant` - Echeance, unrounded
};

// The records of file 51 whose remaining amount is 0.01 or more in absolute
// value, in record order; `total` is the sum of every record's remaining
// amount, listed or not. `maintenant` is the date and time as a date value.
[[nodiscard]] Resultat ListerCotisationsNonSoldees(Contexte& ctx, double maintenant,
                                                   std::vector<CotisationNonSoldee>& lignes, double& total);

// A letter is printed for a record at least 5 days late that still owes 1 or more.
[[nodiscard]] bool RelanceCotisationDue(double jours, double reste);

// The letter text file; created with the built-in text when it is empty or missing.
[[nodiscard]] std::filesystem::path CheminTexteRelanceCotisations(const Contexte& ctx);
[[nodiscard]] Resultat PreparerTexteRelanceCotisations(const Contexte& ctx);
// The letter text into `texte` (UTF-8, line breaks "\n"), empty when the file
// is missing: one that is there but cannot be read is that failure, naming
// it, and no letter is printed without its text.
[[nodiscard]] Resultat LireTexteRelanceCotisations(const Contexte& ctx, std::string& texte);
