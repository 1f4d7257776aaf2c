// Dossiers generated for the benchmarks, deterministically from a seed, at
// the data limits: 1000 general accounts, 300 analytic accounts, 9 sectors,
// 20 journals and a fiscal year full of two-line entries.
#pragma once
#include "storage/contexte.h"
#include "storage/enr_ecriture.h"

#include <cstdint>
#include <filesystem>
#include <memory>
#include <string_view>
#include <vector>

inline constexpr int kComptesBench = 1000;
inline constexpr int kAnalytiquesBench = 300;
inline constexpr int kSecteursBench = 9;
inline constexpr int kJournauxBench = 20;
// Two lines an entry: as many entries as the 32767 lines of a year allow.
inline constexpr int kEcrituresBench = 16383;

// An entry of the generated year with its two lines.
struct EcritureBench {
    Enr_Ecriture entete;
    std::vector<Enr_LigneEcriture> lignes;
};

// The record of account `numero` (IndexCompteG, or IndexCompteGSaisi for a
// typed text); a chart that cannot be read stops the case.
[[nodiscard]] int16_t CompteBench(const Contexte& ctx, int32_t numero);
[[nodiscard]] int16_t CompteSaisiBench(const Contexte& ctx, std::string_view saisie);

// A temporary program folder holding one generated dossier "BEN".
class DossierBench {
public:
    explicit DossierBench(uint32_t graine = 20261214);
    ~DossierBench();
    DossierBench(const DossierBench&) = delete;
    DossierBench& operator=(const DossierBench&) = delete;

    Contexte& ctx() { return *m_ctx; }
    const std::filesystem::path& dossier() const { return m_ctx->CheminDossier; }
    // The chart, journals, sectors and year 1 (no entry yet), then loaded.
    // `comptesEnPlus` take the places of the last generated detail accounts
    // (the chart keeps its size); without them every case gets the same chart.
    void creer(const std::vector<int32_t>& comptesEnPlus = {});
    // The generated entries of year 1 (same seed, same entries).
    [[nodiscard]] std::vector<EcritureBench> ecritures(int nombre = kEcrituresBench) const;
    // Writes the entries straight into the year's files, then loads the year
    // with its date index and balances rebuilt.
    void remplir(const std::vector<EcritureBench>& ecritures);
    // Loads the dossier and its year 1 as the program does.
    void charger();
    // Saves / restores every file of the dossier folder (a case that changes
    // the year starts each iteration from the same files).
    void memoriser();
    void restaurer();

private:
    uint32_t m_graine;
    std::filesystem::path m_racine;
    std::unique_ptr<Contexte> m_ctx;
    std::vector<std::pair<std::filesystem::path, std::string>> m_memoire;
};

// Peak resident memory in kilobytes since the last reset, above what was
// resident at that reset (the program and the state the case built first).
[[nodiscard]] long MemoireMaximaleKo();
void ReinitialiserMemoireMaximale();
