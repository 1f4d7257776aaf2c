// The notes archive of a dossier: every ".txt" file of the dossier folder is
// packed into "NOTES_61.<suffix>" when the dossier is left and unpacked when
// it is opened. Each file starts with a line "<file>" + its name; every line
// ends with CR LF. A text line that itself begins with "<file>" (or with
// "<<file>", and so on) is written with one more "<" in front and read back
// without it, so a note can never be taken for the start of another file.
#pragma once
#include "common/erreur.h"

#include <filesystem>
#include <string>

[[nodiscard]] std::filesystem::path CheminArchiveNotes(const std::filesystem::path& cheminDossier,
                                                       const std::string& suffixe);
// Packs the ".txt" files of the folder into the archive and deletes them;
// nothing when the archive already exists or there is no ".txt" file.
[[nodiscard]] Resultat RegrouperNotes(const std::filesystem::path& cheminDossier, const std::string& suffixe);
// Unpacks the archive into the folder and deletes it; nothing when a ".txt"
// file exists or there is no archive. A file name that is not a plain ".txt"
// name of the folder is refused (its lines are skipped).
[[nodiscard]] Resultat ExtraireNotes(const std::filesystem::path& cheminDossier, const std::string& suffixe);
