/*
 * Reads the direct entries of a folder into a map, compares two such maps, and writes one back. A
 * subfolder is kept as a marker without its content, so it comes back empty.
 */
#include "support/instantane_dossier.h"

#include "support/dossier_temporaire.h"

namespace fs = std::filesystem;

InstantaneDossier PrendreInstantane(const fs::path& dossier)
{
    InstantaneDossier fichiers;
    for (const fs::directory_entry& e : fs::directory_iterator(dossier)) {
        const std::string nom = e.path().filename().string();
        fichiers[nom] = e.is_directory() ? std::string("<dossier>") : lireTexteBrut(e.path());
    }
    return fichiers;
}

std::vector<std::string> FichiersDifferents(const InstantaneDossier& a, const InstantaneDossier& b)
{
    std::vector<std::string> noms;
    for (const auto& [nom, octets] : a)
        if (!b.count(nom) || b.at(nom) != octets) noms.push_back(nom);
    // Only names missing from a are added here; those in both were compared above, so no name
    // comes twice.
    for (const auto& [nom, octets] : b)
        if (!a.count(nom)) noms.push_back(nom);
    return noms;
}

void RemettreInstantane(const fs::path& dossier, const InstantaneDossier& fichiers)
{
    // Removed whole first, or files made since the snapshot would stay.
    fs::remove_all(dossier);
    fs::create_directories(dossier);
    for (const auto& [nom, octets] : fichiers) {
        if (octets == "<dossier>") fs::create_directories(dossier / nom);
        else ecrireTexteBrut(dossier / nom, octets);
    }
}
