// The plain-text files of a dossier edited in the small text windows
// (reminder, tax-receipt and attestation texts, the notes template): code page
// 1252 with CR LF on disk, UTF-8 with "\n" in the windows.
#pragma once
#include "common/erreur.h"

#include <filesystem>
#include <string>
#include <string_view>

struct Contexte;

// The file's text for an editor: UTF-8, line breaks as "\n". `existe` tells
// whether the file was there; an error means it is there but unreadable.
[[nodiscard]] Resultat LireTexteDossier(const std::filesystem::path& chemin, std::string& texte, bool& existe);
// The text of the dossier file `racine` followed by the commercial code (the
// free text of the tax receipts or of the attestations, the reminder letter
// of the fees), as LireTexteDossier gives it; empty when the file is missing.
// One that is there but cannot be read is that failure, naming it, never an
// empty text for a document to be printed without; no commercial dossier
// loaded is refused (no file to read).
[[nodiscard]] Resultat LireTexteCommercial(const Contexte& ctx, std::string_view racine, std::string& texte);
// The bytes written for an edited text: final line breaks taken off while the
// text is longer than one character, then one CR LF; code page 1252.
[[nodiscard]] std::string OctetsTexteDossier(const std::string& texte);
// Writes the edited text (replacing the file atomically).
[[nodiscard]] Resultat EcrireTexteDossier(const std::filesystem::path& chemin, const std::string& texte);
