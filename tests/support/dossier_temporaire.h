// Test fixtures: a fresh program folder and documents folder per test, and a
// context whose dossier folder lies in it. Nothing touches the user's folders.
#pragma once
#include "storage/contexte.h"

#include <filesystem>
#include <gtest/gtest.h>
#include <initializer_list>
#include <memory>
#include <string>

// A temporary folder removed with its content on destruction.
class DossierTemp {
public:
    DossierTemp();
    ~DossierTemp();
    DossierTemp(const DossierTemp&) = delete;
    DossierTemp& operator=(const DossierTemp&) = delete;
    const std::filesystem::path& chemin() const { return m_chemin; }

private:
    std::filesystem::path m_chemin;
};

// Sets TARVO_HOME and HOME to temporary folders for the test's duration and
// gives a context pointing at them, with the dossier `suffixe` folder made.
class DossierTemporaire : public ::testing::Test {
protected:
    void SetUp() override;
    void TearDown() override;
    // Creates the dossier folder and sets SuffixeDossier / CheminDossier.
    void preparerDossier(Contexte& ctx, const std::string& suffixe);
    // Copies the installed data (catalogues, templates) into the program folder.
    void installerDonnees();
    // Adds to the program folder's "Messages.HP2" the installed lines of
    // these numbers (a fixture's own catalogue keeps its other lines).
    void ajouterMessagesInstalles(std::initializer_list<int> numeros);

    std::unique_ptr<DossierTemp> m_racine;
    std::filesystem::path m_programme;
    std::filesystem::path m_home;
    std::unique_ptr<Contexte> m_ctx;
    Contexte& ctx() { return *m_ctx; }
};

// Writes a text file (bytes as given).
void ecrireTexteBrut(const std::filesystem::path& chemin, const std::string& octets);
std::string lireTexteBrut(const std::filesystem::path& chemin);
// The record count of an open data file; a count that cannot be read fails the test.
[[nodiscard]] int64_t NombreEnregistrementsDe(const FichierDonnees& f);
// Whether the dossier folder carries the mark asking for its balances'
// rebuild; a mark whose status cannot be read fails the test.
[[nodiscard]] bool MarqueDeRecalcul(const std::filesystem::path& cheminDossier);
