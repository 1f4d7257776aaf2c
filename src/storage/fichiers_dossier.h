// The one list of the names a dossier folder holds and how large each may
// grow: the data files of the registry (with the suffix, a commercial code or
// a year in their name), the lines of the synthesis documents, the notes
// archive and the texts, the files of older versions that the conversion
// reads, the working files the program leaves there, and anything else (the
// user's own files). The backup and the restore sort every name through it,
// the conversion takes the old names from it, and the most files a backup
// may hold is counted from it: a file type added here is known to all three.
#pragma once
#include <cstdint>
#include <filesystem>
#include <string>
#include <string_view>

// What a name of the dossier folder is.
enum class GenreFichierDossier {
    Donnees,    // a data or text file of the dossier: backed up and restored
    Etranger,   // a file the program does not know (a PDF, a desktop's file): backed up and restored as it is
    Soldes,     // a balance file: left out of a backup, rebuilt from the lines after a restore
    Travail,    // a working file of the program (marks, temporaries, the backup's own zip): left out
};

struct FichierDossier {
    GenreFichierDossier genre = GenreFichierDossier::Etranger;
    std::uintmax_t tailleMax = 0;   // bytes: what its record count allows, or a generous fixed limit
};

// A backup holds the data files and the foreign files; the balance files and
// the working files are left out of it and out of a restore alike.
[[nodiscard]] inline bool EstSauvegarde(const FichierDossier& f)
{
    return f.genre == GenreFichierDossier::Donnees || f.genre == GenreFichierDossier::Etranger;
}

// The largest text a dossier keeps in one file (notes, letters, lists).
inline constexpr std::uintmax_t kTailleMaxTexteDossier = 16u << 20;
// Files without a record count of their own (the sales line files counted
// in 32 bits, the notes archive, the undo journal) and the foreign files.
inline constexpr std::uintmax_t kTailleMaxFichierDossier = 256u << 20;

// `nom` exactly as it is spelled in the folder of dossier `suffixe` (the
// registry spells its files in capitals, the reminder texts "Relances.").
[[nodiscard]] FichierDossier FichierDuDossier(std::string_view nom, std::string_view suffixe);

// Whether `nom` is a file of one fiscal year of dossier `suffixe` ("ECR6-1."
// and the suffix, its lines, index, balances and budgets, or such a file of
// an older version): what a dossier holds once a year was opened.
[[nodiscard]] bool EstFichierAnnuel(std::string_view nom, std::string_view suffixe);

// The commercial dossiers that a file "C983_DOS" of this many bytes
// describes; a dossier has at least one (its code is the dossier suffix).
[[nodiscard]] std::uint64_t DossiersCommerciauxSelonTaille(std::uintmax_t octets);
// The most files the folder of a dossier with that many commercial dossiers
// holds: its own files, those of every fiscal year and synthesis document,
// and each commercial dossier's files with the notes of all its customers.
[[nodiscard]] std::uint64_t MaxFichiersDossier(std::uint64_t dossiersCommerciaux);

// A file of an older version that the conversion reads. Its name is the
// stem, then the year and a dot for a yearly file, then the dossier suffix
// or the commercial code.
enum class PorteeFichier { Dossier, Exercice, Commercial };
struct FichierAncien {
    const char* racine;
    int longueur;   // record length
    PorteeFichier portee;
    bool compte32 = false;   // a sales line file, counted in 32 bits
};
inline constexpr FichierAncien kAncienEcritures53{"S-TVB1", 53, PorteeFichier::Exercice};
inline constexpr FichierAncien kAncienLignes35{"S-TVB2", 35, PorteeFichier::Exercice};
inline constexpr FichierAncien kAncienLignes80{"LGN61-", 80, PorteeFichier::Exercice};
inline constexpr FichierAncien kAncienBanques{"C204_BNQ.", 219, PorteeFichier::Dossier};
inline constexpr FichierAncien kAncienLibelles{"C201_LIB.", 78, PorteeFichier::Dossier};
inline constexpr FichierAncien kAncienClients390{"C995_CLI.", 390, PorteeFichier::Commercial};
inline constexpr FichierAncien kAncienClients426{"C202_CLI.", 426, PorteeFichier::Commercial};
inline constexpr FichierAncien kAncienClients586{"C203_CLI.", 586, PorteeFichier::Commercial};
inline constexpr FichierAncien kAncienClients611{"C204_CLI.", 611, PorteeFichier::Commercial};
inline constexpr FichierAncien kAncienFactures{"C994_FCT.", 286, PorteeFichier::Commercial};
inline constexpr FichierAncien kAncienCommandes{"C994_CMD.", 286, PorteeFichier::Commercial};
inline constexpr FichierAncien kAncienArticles{"C992_ART.", 81, PorteeFichier::Commercial};
inline constexpr FichierAncien kAncienLignesFactures{"C983_LFT.", 93, PorteeFichier::Commercial, true};
inline constexpr FichierAncien kAncienLignesCommandes{"C991_LCM.", 93, PorteeFichier::Commercial, true};
inline constexpr FichierAncien kAncienRecouvrements{"C983_REC.", 60, PorteeFichier::Commercial};
inline constexpr FichierAncien kAncienAcomptes{"C991_ACP.", 60, PorteeFichier::Commercial};
inline constexpr FichierAncien kAncienDons234{"C201_DNM.", 234, PorteeFichier::Commercial};
inline constexpr FichierAncien kAncienDons236{"C202_DNM.", 236, PorteeFichier::Commercial};
inline constexpr FichierAncien kAncienDons300{"COTIS_55.", 300, PorteeFichier::Commercial};
inline constexpr FichierAncien kAncienVersements53{"VERST_55.", 53, PorteeFichier::Commercial};
inline constexpr FichierAncien kAncienVersements54{"VERST_63.", 54, PorteeFichier::Commercial};
inline constexpr FichierAncien kAncienRecus{"C201_RFI.", 202, PorteeFichier::Commercial};
inline constexpr FichierAncien kFichiersAnciens[] = {
    kAncienEcritures53,   kAncienLignes35,        kAncienLignes80,       kAncienBanques,     kAncienLibelles,
    kAncienClients390,    kAncienClients426,      kAncienClients586,     kAncienClients611,  kAncienFactures,
    kAncienCommandes,     kAncienArticles,        kAncienLignesFactures, kAncienLignesCommandes,
    kAncienRecouvrements, kAncienAcomptes,        kAncienDons234,        kAncienDons236,     kAncienDons300,
    kAncienVersements53,  kAncienVersements54,    kAncienRecus,
};

// Where a file is written before it is renamed into place: a working file,
// left out of backups and restores.
[[nodiscard]] std::filesystem::path CheminTemporaire(const std::filesystem::path& cible);
