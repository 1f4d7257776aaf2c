// The names a dossier folder may hold and how large each may grow: the data
// files of the registry (with the suffix, a commercial code or a year in
// their name), the lines of the synthesis documents, the notes archive and
// the texts, the files of older versions that the conversion reads, and the
// few working files the program leaves there. A restore takes nothing else.
#pragma once
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

// What a name of the dossier folder is.
enum class GenreFichierDossier {
    Donnees,   // a data or text file of the dossier, restored
    Travail,   // a working file of the program, left out of a restore
};

struct FichierDossier {
    GenreFichierDossier genre = GenreFichierDossier::Donnees;
    std::uintmax_t tailleMax = 0;   // bytes: what its record count allows, or a generous fixed limit
};

// The largest text a dossier keeps in one file (notes, letters, lists).
inline constexpr std::uintmax_t kTailleMaxTexteDossier = 16u << 20;
// Files without a record count of their own (the sales line files counted
// in 32 bits, the notes archive, the undo journal).
inline constexpr std::uintmax_t kTailleMaxFichierDossier = 256u << 20;

// `nom` as the registry spells it (capitals, but for the ".txt" files and the
// "Relances." texts) in the folder of dossier `suffixe`; nothing when no
// dossier file has that name.
[[nodiscard]] std::optional<FichierDossier> FichierDuDossier(std::string_view nom, std::string_view suffixe);
