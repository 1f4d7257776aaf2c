#include "storage/nom_export.h"
#include "support/dossier_temporaire.h"

#include <fstream>
#include <unistd.h>
#include <gtest/gtest.h>

namespace fs = std::filesystem;

// Three exports of the same document end in [0], [1] and [2]; a gap left by a
// deleted export is filled first, and no existing file is ever chosen.
TEST(CheminExportNumerote, PrendLePremierNumeroLibreDepuisZero)
{
    const fs::path dossier = fs::temp_directory_path() / ("tarvo-export-" + std::to_string(::getpid()));
    fs::create_directories(dossier);
    const std::string base = "Document de synthèse n° 2";
    for (const char* attendu : {" [0].txt", " [1].txt", " [2].txt"}) {
        const fs::path chemin = CheminExportNumerote(dossier, base);
        EXPECT_EQ(chemin.filename().string(), base + attendu);
        std::ofstream(chemin) << "x";
    }
    fs::remove(dossier / (base + " [1].txt"));
    EXPECT_EQ(CheminExportNumerote(dossier, base).filename().string(), base + " [1].txt");
    EXPECT_EQ(CheminExportNumerote(dossier, "Ecritures ").filename().string(), "Ecritures  [0].txt");
    fs::remove_all(dossier);
}
