// The loaded year read in one pass for the journal and ledger printouts and
// the text export: the entries in date order with their date keys, and every
// line of the year, each file read as one block.
// (Kept here until the search's year reader is shared; the two then merge.)
#pragma once
#include "common/erreur.h"
#include "storage/enr_ecriture.h"

#include <cstdint>
#include <string>
#include <unordered_map>
#include <utility>
#include <vector>

struct Contexte;

struct EcritureDatee {
    int16_t numero = 0;
    int32_t cle = 0;   // CleDate(date) - CleDebutExercice
    Enr_Ecriture ecriture;
    [[nodiscard]] bool sansLignes() const { return ecriture.DerniereLigne < ecriture.PremiereLigne; }
};

class AnneeEcritures {
public:
    [[nodiscard]] Resultat lire(const Contexte& ctx);
    [[nodiscard]] const std::vector<EcritureDatee>& ordre() const { return m_ordre; }
    // Line l (from 1); a blank line outside the file.
    [[nodiscard]] const Enr_LigneEcriture& ligne(int32_t l) const;

private:
    std::vector<EcritureDatee> m_ordre;
    std::vector<Enr_LigneEcriture> m_lignes;
};

// The texts of the accounts that lines name, each account read once however
// many lines name it.
class TextesComptes {
public:
    explicit TextesComptes(const Contexte& ctx) : m_ctx(ctx) {}
    // Short number and right-trimmed label of general account record i.
    [[nodiscard]] const std::pair<std::string, std::string>& general(int16_t i);
    // Right-trimmed reference of analytic account record i ("" for 0).
    [[nodiscard]] const std::string& analytique(int16_t i);

private:
    const Contexte& m_ctx;
    std::unordered_map<int16_t, std::pair<std::string, std::string>> m_generaux;
    std::unordered_map<int16_t, std::string> m_analytiques;
};
