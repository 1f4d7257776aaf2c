// Every file of a dossier folder in memory: to show that a refused operation
// wrote nothing, and to put the folder back between the cases of a table.
#pragma once
#include <filesystem>
#include <map>
#include <string>
#include <vector>

// File name -> bytes ("<dossier>" for a folder in a file's place).
using InstantaneDossier = std::map<std::string, std::string>;
[[nodiscard]] InstantaneDossier PrendreInstantane(const std::filesystem::path& dossier);
// The names of the files that differ between two states (made, removed or changed).
[[nodiscard]] std::vector<std::string> FichiersDifferents(const InstantaneDossier& a, const InstantaneDossier& b);
// The folder emptied and filled again with the files of `fichiers`.
void RemettreInstantane(const std::filesystem::path& dossier, const InstantaneDossier& fichiers);
