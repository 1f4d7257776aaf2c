/*
 * Converts text between UTF-8 and code page 1252, and counts, cuts and pads UTF-8 text by code
 * points rather than bytes. Conversions to code page 1252 and to code points read through one
 * decoder, which reports an invalid sequence as length 0; the caller then takes that single byte
 * as code page 1252 and goes on. The way back goes through pointDeCode and ajouterUtf8. No state
 * is kept between calls, and the text given is not changed.
 */
#include "common/cp1252.h"

#include <algorithm>
#include <array>
#include <cstdint>
#include <cstring>

namespace {

// Code points of bytes 0x80-0x9F; the others equal their byte value.
constexpr std::array<char32_t, 32> kHaut = {
    0x20AC, 0x0081, 0x201A, 0x0192, 0x201E, 0x2026, 0x2020, 0x2021,
    0x02C6, 0x2030, 0x0160, 0x2039, 0x0152, 0x008D, 0x017D, 0x008F,
    0x0090, 0x2018, 0x2019, 0x201C, 0x201D, 0x2022, 0x2013, 0x2014,
    0x02DC, 0x2122, 0x0161, 0x203A, 0x0153, 0x009D, 0x017E, 0x0178,
};

char32_t pointDeCode(unsigned char o)
{
    // Only 0x80-0x9F needs the table: 0x80 gives U+20AC, while 0xE9 stays U+00E9.
    return (o >= 0x80 && o <= 0x9F) ? kHaut[o - 0x80] : char32_t(o);
}

void ajouterUtf8(std::string& s, char32_t c)
{
    if (c < 0x80) {
        s += char(c);
    } else if (c < 0x800) {
        s += char(0xC0 | (c >> 6));
        s += char(0x80 | (c & 0x3F));
    } else if (c < 0x10000) {
        // U+20AC goes out as E2 82 AC: the top 4 bits, then two groups of 6.
        s += char(0xE0 | (c >> 12));
        s += char(0x80 | ((c >> 6) & 0x3F));
        s += char(0x80 | (c & 0x3F));
    } else {
        s += char(0xF0 | (c >> 18));
        s += char(0x80 | ((c >> 12) & 0x3F));
        s += char(0x80 | ((c >> 6) & 0x3F));
        s += char(0x80 | (c & 0x3F));
    }
}

// Decodes one UTF-8 sequence at i; returns its length, 0 when invalid.
std::size_t decoder(std::string_view t, std::size_t i, char32_t& c)
{
    // The caller must pass i below t.size(), since this byte is read unchecked.
    const auto o = static_cast<unsigned char>(t[i]);
    std::size_t n = 0;
    if (o < 0x80) { c = o; return 1; }
    if ((o & 0xE0) == 0xC0) { c = o & 0x1F; n = 2; }
    else if ((o & 0xF0) == 0xE0) { c = o & 0x0F; n = 3; }
    else if ((o & 0xF8) == 0xF0) { c = o & 0x07; n = 4; }
    else return 0;
    // A sequence cut by the end of the text is invalid; this test also keeps the loop below inside
    // the text.
    if (i + n > t.size()) return 0;
    for (std::size_t k = 1; k < n; ++k) {
        const auto s = static_cast<unsigned char>(t[i + k]);
        if ((s & 0xC0) != 0x80) return 0;
        c = (c << 6) | (s & 0x3F);
    }
    // Overlong forms are refused: C1 81 would decode to 0x41, which has a one-byte form.
    if ((n == 2 && c < 0x80) || (n == 3 && c < 0x800) || (n == 4 && c < 0x10000)) return 0;
    return n;
}

char octetPour(char32_t c)
{
    // These code points equal their byte; those from 0x80 to 0x9F must be searched in the table,
    // where 0x81 is found but 0x80 is not and gives "?".
    if (c < 0x80 || (c >= 0xA0 && c <= 0xFF)) return char(c);
    for (std::size_t k = 0; k < kHaut.size(); ++k)
        if (kHaut[k] == c) return char(0x80 + k);
    return '?';
}

} // namespace

bool utf8Valide(std::string_view t)
{
    for (std::size_t i = 0; i < t.size();) {
        // Eight ASCII bytes at a time: most of any text.
        uint64_t mot;
        // A byte of 0x80 or more has its top bit set, so one mask tests all eight. The memcpy
        // allows a read at any alignment.
        if (i + 8 <= t.size() && (std::memcpy(&mot, t.data() + i, 8), (mot & 0x8080808080808080ull) == 0)) {
            i += 8;
            continue;
        }
        char32_t c;
        const std::size_t n = decoder(t, i, c);
        if (n == 0) return false;
        i += n;
    }
    return true;
}

std::string cp1252VersUtf8(std::string_view octets)
{
    std::string s;
    s.reserve(octets.size() + 8);
    for (std::size_t i = 0; i < octets.size();) {
        // Runs of ASCII, most of any text, are the same bytes in both.
        std::size_t j = i;
        while (j < octets.size() && static_cast<unsigned char>(octets[j]) < 0x80) ++j;
        s.append(octets.data() + i, j - i);
        if (j == octets.size()) break;
        ajouterUtf8(s, pointDeCode(static_cast<unsigned char>(octets[j])));
        i = j + 1;
    }
    return s;
}

std::string utf8VersCp1252(std::string_view texte)
{
    // A character takes at least as many bytes in UTF-8 as in code page 1252, so the input size is
    // always enough; the second resize drops the surplus.
    std::string s(texte.size(), '\0');
    s.resize(utf8VersCp1252Dans(texte, s.data(), s.size()));
    return s;
}

std::size_t utf8VersCp1252Dans(std::string_view texte, char* dest, std::size_t largeur)
{
    std::size_t n = 0;
    // The run may pass neither the end of the text nor the room left in dest, so the memcpy below
    // needs no other check. No terminating zero is written.
    for (std::size_t i = 0; i < texte.size() && n < largeur;) {
        // Runs of ASCII, most of any text, are the same bytes in both.
        const std::size_t borne = i + std::min(texte.size() - i, largeur - n);
        std::size_t j = i;
        while (j < borne && static_cast<unsigned char>(texte[j]) < 0x80) ++j;
        if (j > i) {
            std::memcpy(dest + n, texte.data() + i, j - i);
            n += j - i;
            i = j;
            continue;
        }
        char32_t c;
        const std::size_t l = decoder(texte, i, c);
        if (l == 0) {   // a stray byte: take it as already encoded
            dest[n++] = texte[i];
            ++i;
        } else {
            dest[n++] = octetPour(c);
            i += l;
        }
    }
    return n;
}

std::size_t longueurUtf8(std::string_view texte)
{
    // Each character has one byte that is not of the form 10xxxxxx, so counting those counts
    // characters without decoding.
    std::size_t n = 0;
    for (unsigned char o : texte)
        if ((o & 0xC0) != 0x80) ++n;
    return n;
}

std::string debutUtf8(std::string_view texte, std::size_t n)
{
    std::size_t i = 0, vus = 0;
    while (i < texte.size()) {
        if ((static_cast<unsigned char>(texte[i]) & 0xC0) != 0x80) {
            // Stops on the first byte of character n + 1, not right after the start of character
            // n, so that the latter keeps its continuation bytes.
            if (vus == n) break;
            ++vus;
        }
        ++i;
    }
    return std::string(texte.substr(0, i));
}

std::string ajusterTexte(std::string_view texte, std::size_t n)
{
    std::string s = debutUtf8(texte, n);
    // Counted again because the text may hold fewer than n characters. The padding is in
    // characters: "é" adjusted to 3 is 4 bytes long.
    const std::size_t l = longueurUtf8(s);
    if (l < n) s.append(n - l, ' ');
    return s;
}

std::string texteImporteVersUtf8(std::string_view octets)
{
    if (octets.size() >= 3 && octets.substr(0, 3) == "\xEF\xBB\xBF") octets.remove_prefix(3);
    // UTF-8 is tried first, as every byte string would pass as code page 1252.
    if (utf8Valide(octets)) return std::string(octets);
    return cp1252VersUtf8(octets);
}

std::u32string versCodePoints(std::string_view texte)
{
    std::u32string r;
    for (std::size_t i = 0; i < texte.size();) {
        char32_t c;
        const std::size_t n = decoder(texte, i, c);
        if (n == 0) {
            // Same rule as in utf8VersCp1252Dans: an invalid byte is read as code page 1252, and
            // reading resumes at the next byte.
            r += pointDeCode(static_cast<unsigned char>(texte[i]));
            ++i;
        } else {
            r += c;
            i += n;
        }
    }
    return r;
}

std::string versUtf8(std::u32string_view points)
{
    std::string s;
    for (char32_t c : points) ajouterUtf8(s, c);
    return s;
}
