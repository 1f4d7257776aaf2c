// The amounts of every synthesis code of the chart over a range of periods,
// computed in one pass over the chart and the balance files. A document, or a
// list of budget lines, asks for many codes at once: the table reads each file
// once instead of reading the whole chart for every code. The rules are those
// of MontantLiasse: 8-digit accounts only; an account counts under its debit
// code only while its balance is a debit, under its credit code only while it
// is a credit (under both when both codes are the same); the first result
// account (standard roles 12 and 129) met under a code also carries the
// year's result (classes 6 and 7).
#pragma once
#include "common/erreur.h"

#include <cstdint>
#include <string>
#include <string_view>
#include <unordered_map>

struct Contexte;

struct MontantCode {
    double courant = 0.0;     // this year (file 8), debit positive
    double precedent = 0.0;   // the previous year (file 18), 0 when that file is not open
};

class TableMontantsLiasse {
public:
    // Periods p1 to p2 of block `bloc` (0 all sectors). The chart (file 2) and
    // file 8 must be open, as they are while a year is loaded; file 18 is read
    // when it is open.
    [[nodiscard]] static Resultat Calculer(const Contexte& ctx, int p1, int p2, int16_t bloc,
                                           TableMontantsLiasse& table);

    // The amounts of a code as a document line holds it (3 characters; a
    // shorter code is compared blank-padded); zeros for a blank or unknown code.
    [[nodiscard]] MontantCode Montant(std::string_view code) const;
    [[nodiscard]] std::size_t NombreCodes() const { return m_codes.size(); }
    // Sets the amounts of one code (a table made by hand, for a document
    // computed from amounts known beforehand).
    void Definir(std::string_view code, MontantCode montant);

private:
    std::unordered_map<std::string, MontantCode> m_codes;
};
