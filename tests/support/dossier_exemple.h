// A small accounting dossier on disk for the tests, in a DossierTemporaire:
// identity (MaxSecteurs 2 by default), fiscal year 1 from 01/01/05 to
// 31/12/05, a chart of a few accounts, three analytic accounts, the journals
// HA BQ CA OD VT, the sectors PR and SE, and a "Messages.HP2" holding the
// standard accounts (lines 71-89). Loaded as the program loads a year: chart
// files 2, 3, 4, 20 open, tables and account order read, ChargerExercice done,
// the commercial dossier's code set (the suffix) when none is.
#pragma once
#include "support/dossier_temporaire.h"

#include "storage/enr_ecriture.h"

#include <cstdint>
#include <string>
#include <vector>

struct OptionsDossierExemple {
    std::string suffixe = "EXE";
    int16_t maxSecteurs = 2;
    std::string dateDebut = "01/01/05";
    std::string dateFin = "31/12/05";
};

// Record numbers of the example chart in file 2 (record order).
namespace exemple {
inline constexpr int16_t kResultat = 1;      // 12000000
inline constexpr int16_t kFournisseurs = 2;  // 40100000
inline constexpr int16_t kClients = 3;       // 41100000
inline constexpr int16_t kAttente = 4;       // 47180000
inline constexpr int16_t kBanque = 5;        // 51200000
inline constexpr int16_t kCaisse = 6;        // 53000000
inline constexpr int16_t kAchats = 7;        // 60600000
inline constexpr int16_t kPrestations = 8;   // 70600000
inline constexpr int16_t kClasse7 = 9;       // 7 (class account)
inline constexpr int16_t kNombreComptes = 9;
// Analytic accounts: 1 "ANI", 2 "FOR", 3 "AB ".
// Journals (rows of TableJournaux): 1 HA, 2 BQ, 3 CA, 4 OD, 5 VT. Sectors: 1 PR, 2 SE.
inline constexpr int16_t kHA = 1, kBQ = 2, kCA = 3, kOD = 4, kVT = 5;
} // namespace exemple

// The catalogue lines 71 to 89 of the standard accounts, as the fixture writes them.
void EcrireCatalogueExemple(const std::filesystem::path& dossierProgramme);
// Writes the dossier's files (the dossier folder of ctx must exist).
void CreerDossierExemple(Contexte& ctx, const OptionsDossierExemple& options = {});
// Opens and loads the dossier and its year 1 into ctx (gtest assertions on failure).
void ChargerDossierExemple(Contexte& ctx, int16_t exercice = 1);

// A line for AjouterEcritureExemple.
[[nodiscard]] Enr_LigneEcriture LigneExemple(int16_t compteG, double debit, double credit, int16_t secteur = 1,
                                             int16_t compteA = 0, const std::string& lettrage = "   ");
// Appends an entry and its lines to the loaded year as a posting does (lines
// appended, header, date index records, counts refreshed, lines added to the
// balances when `cumuler`); the period comes from the date. Returns its number.
int16_t AjouterEcritureExemple(Contexte& ctx, const std::string& date, int16_t journal, const std::string& piece,
                               const std::string& libelle, std::vector<Enr_LigneEcriture> lignes,
                               bool cumuler = true);

// Blank lines (belonging to no entry) appended to the loaded year's line
// file until it holds its 32767 lines; the count refreshed.
void RemplirLignesBlanches(Contexte& ctx);
// Into the loaded year 1: entry 1 holding the year's 32767 lines, on the bank
// and cash accounts only (no income or expense), and entry 2 after it
// without lines, posted before entry 1 took its lines. The year opens; once
// its lines are packed, no first line after them holds in 16 bits.
void RemplirAvantUneEcritureSansLignes(Contexte& ctx);

// The fixture: a fresh dossier made and loaded before each test.
class DossierExemple : public DossierTemporaire {
protected:
    void SetUp() override;
    OptionsDossierExemple m_options;   // a subclass may change it in its constructor
};
