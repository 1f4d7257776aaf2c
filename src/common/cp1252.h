// Windows code page 1252, the encoding of every text stored in the data files,
// settings and catalogues. In memory the program works in UTF-8.
#pragma once
#include <string>
#include <string_view>

// One byte of code page 1252 as UTF-8 (the five unassigned bytes map to C1 controls).
std::string cp1252VersUtf8(std::string_view octets);
// UTF-8 to code page 1252; a character with no byte there becomes "?".
// Invalid UTF-8 bytes are taken as code page 1252 bytes (already encoded text).
std::string utf8VersCp1252(std::string_view texte);
// The same into `dest`, at most `largeur` bytes (one a character): the count written.
std::size_t utf8VersCp1252Dans(std::string_view texte, char* dest, std::size_t largeur);
// True when the text is well-formed UTF-8 (no stray byte, no overlong or cut sequence).
bool utf8Valide(std::string_view texte);
// Number of characters of a UTF-8 text (code points).
std::size_t longueurUtf8(std::string_view texte);
// The first n characters of a UTF-8 text, cut at a character boundary.
std::string debutUtf8(std::string_view texte, std::size_t n);
// Text blank-padded or cut to exactly n characters (the fixed fields' rule).
std::string ajusterTexte(std::string_view texte, std::size_t n);
// Accept UTF-8 (with or without BOM) or code page 1252; gives UTF-8.
std::string texteImporteVersUtf8(std::string_view octets);
// UTF-8 to code points and back (invalid bytes taken as code page 1252).
std::u32string versCodePoints(std::string_view texte);
std::string versUtf8(std::u32string_view points);
