// Checks of the records read from the dossier's files, before any of their
// values sizes, indexes or names anything. Each check looks at the record's
// own bytes (so a text holding control bytes is seen before the code page
// conversion hides it) and names the first field out of its range. The
// whole-file check adds the length: a whole number of records, no more
// than the file can hold.
#pragma once
#include "common/erreur.h"

#include <cstddef>
#include <cstdint>
#include <functional>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

// HP2 texts: a damaged file, named with the record and the field (words:
// the file, the damage); the repair's report of what it could not rebuild
// (word: the list, one damage a line).
inline constexpr int kHp2FichierEndommage = 640;
inline constexpr int kHp2ReparationIncomplete = 641;

// Where a file is damaged: record 0 stands for the file as a whole.
struct Dommage {
    std::string fichier;          // file name
    int64_t enregistrement = 0;   // from 1; 0 = the file's length or kind
    std::string champ;            // the field, or what is wrong with the file
};
// "enregistrement 12, champ DerniereLigne", or the file-level reason.
[[nodiscard]] std::string DecrireDommage(const Dommage& dommage);
// Message 640 naming the file and the damage.
[[nodiscard]] Erreur ErreurDommage(const Dommage& dommage);

// What the record numbers of a record may reach; a negative bound is not checked.
struct BornesControle {
    int comptesG = -1;     // records of file 2
    int comptesA = -1;     // records of file 3
    int journaux = -1;     // records of file 4
    int maxSecteurs = -1;  // sector blocks of the dossier (1-9)
    int lignes = -1;       // records of the year's line file
};

// The file that a record number points into, as the check found it.
struct FichierPointe {
    std::string nom;        // file name
    bool present = false;   // the file exists
    int64_t nombre = 0;     // whole records it holds
    int64_t capacite = 0;   // the most records it may ever hold
};
// Whether record number `valeur` needs a record of `cible` that a file
// missing or empty lacks: that file lost its records, and is the damaged
// one. A value that no such file could hold is damage of the record that
// carries it, as is a number past the end of a file that holds records,
// unless more tells that file was cut.
[[nodiscard]] bool FichierPointePerdu(const FichierPointe& cible, int64_t valeur);
// The damage of the file that records point into, named as the user
// restores it: "fichier absent", "fichier vide" or "n enregistrements", then
// the first record that needs more ("alors que l'enregistrement 3 de
// LGN70-1.ABC y renvoie par son champ CompteG (enregistrement 12)"; no
// number in brackets when `valeur` is 0).
[[nodiscard]] Dommage DommageFichierPointe(const FichierPointe& cible, std::string_view fichier,
                                           int64_t enregistrement, std::string_view champ, int64_t valeur = 0);

// Record checks: empty when the record is sound, else the faulty field.
// Each takes exactly one record's bytes.
using ControleEnregistrement = std::function<std::optional<std::string>(std::string_view)>;
[[nodiscard]] std::optional<std::string> ControlerIdentite(std::string_view octets);
[[nodiscard]] std::optional<std::string> ControlerExercice(std::string_view octets);
[[nodiscard]] std::optional<std::string> ControlerCompteGeneral(std::string_view octets);
[[nodiscard]] std::optional<std::string> ControlerCompteAnalytique(std::string_view octets);
// Journals and sectors share one layout; a sector's last piece number stays 0.
[[nodiscard]] std::optional<std::string> ControlerJournal(std::string_view octets);
[[nodiscard]] std::optional<std::string> ControlerEcriture(std::string_view octets, const BornesControle& bornes);
[[nodiscard]] std::optional<std::string> ControlerLigneEcriture(std::string_view octets, const BornesControle& bornes);

// A whole file's bytes: a whole number of records of `longueur`, at most
// `maximum` of them, each sound by `controle`. The first damage found.
[[nodiscard]] std::optional<Dommage> ControlerContenu(std::string_view nom, std::string_view octets,
                                                      std::size_t longueur, int64_t maximum,
                                                      const ControleEnregistrement& controle);
// The same, every damaged record (the file-level damage alone when the
// length is wrong), at most `limite` of them.
[[nodiscard]] std::vector<Dommage> ControlerContenuTout(std::string_view nom, std::string_view octets,
                                                        std::size_t longueur, int64_t maximum,
                                                        const ControleEnregistrement& controle,
                                                        std::size_t limite = 100);

// A free text as stored (names, labels, references): any code page 1252
// character but the control bytes (TAB allowed where the field joins several
// texts with it), and never two 0xFF in a row, which only a damaged stretch
// of disk holds. A field never written (every byte 0) reads as blank.
[[nodiscard]] bool TexteStockeSain(std::string_view texte, bool tabulations = false);

// A stored DateCourte: exactly "dd/mm/yy" and a calendar date.
[[nodiscard]] bool DateStockeeValide(std::string_view date);
// A stored date or the blank date "  /  /  ".
[[nodiscard]] bool DateStockeeOuVide(std::string_view date);
