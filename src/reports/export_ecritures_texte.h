// The text export of entries: the lines of one journal's entries (or of
// every journal's) over two dates of the loaded year, one tab-separated line
// each in the layout that the import of entries reads, under a heading line,
// in code page 1252 with CR LF line ends. Each export goes to a new numbered
// file of the dossier's documents folder.
#pragma once
#include "common/erreur.h"

#include <cstdint>
#include <filesystem>
#include <string>
#include <string_view>

struct Contexte;
class LectureAnnee;

// A file that could not be written (word: its full path).
inline constexpr int kMsgExportEcrituresImpossible = 720;

// "Ecritures " with "-" and the journal's code for one journal (0: none),
// cleaned so that the name stays in its folder.
[[nodiscard]] std::string NomExportEcritures(const Contexte& ctx, int16_t journal);
// The folder of the exports: "Ru dorirur/<suffix>" of the documents folder.
[[nodiscard]] std::filesystem::path DossierExportEcritures(const Contexte& ctx);

// The piece and label as exported: a generated piece in lower case, a
// generated label's dashes ("-ABC- ...") as guillemets ("«ABC» ...").
[[nodiscard]] std::string PieceExportee(std::string_view piece, std::string_view codeJournal);
[[nodiscard]] std::string LibelleExporte(std::string_view libelle);

// The whole file in memory (UTF-8; the writer turns it into code page 1252).
[[nodiscard]] std::string TexteExportEcritures(const Contexte& ctx, const LectureAnnee& annee,
                                               const std::string& dateDebut, const std::string& dateFin,
                                               int16_t journal);

// Writes the export to the next free "<name> [n].txt" and gives its path; on
// failure no file is left behind and the error names the path.
[[nodiscard]] Resultat ExporterEcrituresTexte(const Contexte& ctx, const LectureAnnee& annee,
                                              const std::string& dateDebut, const std::string& dateFin,
                                              int16_t journal, std::filesystem::path& chemin);
