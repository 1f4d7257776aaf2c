/*
 * Lowers a text one code point at a time, leaving other characters unchanged.
 */
#include "common/minuscules.h"

#include "common/cp1252.h"

std::string Minuscules(std::string_view texte)
{
    std::u32string points = versCodePoints(texte);
    for (char32_t& c : points) {
        // 0xD7 is the multiplication sign, not a letter.
        if ((c >= U'A' && c <= U'Z') || (c >= 0xC0 && c <= 0xDE && c != 0xD7)) c += 32;
        else if (c == 0x152) c = 0x153;   // Œ
    }
    return versUtf8(points);
}
