// The settings file "TARVO.INI" of the program folder: ten lines in code page
// 1252 ended by CR LF (print font, last dossier suffix, three euro symbols,
// euro correspondence flag, stored password, two reserved lines, start-up
// options), read item by item as comma-separated input and rewritten whole.
#pragma once
#include "common/erreur.h"

#include <optional>
#include <string>
#include <string_view>

struct Contexte;

inline constexpr const char* kNomFichierParametres = "TARVO.INI";

// Reads the items of comma-separated input one after the other: leading
// blanks skipped, a quoted item runs to its closing quote, any other item to
// the next comma or line end and loses its trailing blanks. A comma inside a
// value cuts it, and the rest of the line is the next item.
class LecteurElements {
public:
    explicit LecteurElements(std::string_view texte) : m_texte(texte) {}
    // The next item; nothing once the end of the text is reached.
    [[nodiscard]] std::optional<std::string> suivant();

private:
    std::string_view m_texte;
    std::size_t m_position = 0;
};

// Applies the settings file's bytes (code page 1252) to the working values by
// the reading rules; a read past the end leaves the value as it was.
void AppliquerParametres(Contexte& ctx, std::string_view octets);
// The ten lines of the settings file as written: code page 1252, CR LF.
[[nodiscard]] std::string OctetsParametres(const Contexte& ctx);

// Steps of the start-up on the settings file: copies a missing file from the
// installed data folder (a failed copy is ignored), creates it empty when it
// is still missing, reads it, and restores the euro symbols when all blank.
void LireParametres(Contexte& ctx);
// Rewrites "TARVO.INI" from the working values (replacing it atomically).
[[nodiscard]] Resultat EcrireParametres(const Contexte& ctx);
