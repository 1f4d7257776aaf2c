/*
 * Compiles a search extract into segments, then looks for them in order in a text. The constructor
 * converts the extract to code page 1252, folds it through the shared table and cuts it at blanks
 * and "*"; each remaining position becomes a 256-bit set of accepted bytes. correspond compares
 * bytes as they come, so its text must have been folded through the same table.
 */
#include "common/motif_mots.h"

#include "common/cp1252.h"

#include <cstring>

namespace {

std::array<uint8_t, 256> construireTable()
{
    std::array<uint8_t, 256> t{};
    for (int c = 0; c < 256; ++c) t[c] = static_cast<uint8_t>(c);
    for (int c = 'a'; c <= 'z'; ++c) t[c] = static_cast<uint8_t>(c - 32);
    for (int c = 0xE0; c <= 0xFE; ++c)
        if (c != 0xF7) t[c] = static_cast<uint8_t>(c - 32);
    t[0xFF] = 0x9F;   // ÿ Ÿ
    t[0x9C] = 0x8C;   // œ Œ
    t[0x9A] = 0x8A;   // š Š
    t[0x9E] = 0x8E;   // ž Ž
    // Works on the capitals produced above, so é goes from 0xE9 to 0xC9 to E; other accented
    // capitals, such as Ç, stay distinct.
    for (int c = 0; c < 256; ++c) {
        switch (t[c]) {
        case 0xC9: case 0xC8: case 0xCA: t[c] = 'E'; break;
        case 0xC0: t[c] = 'A'; break;
        case 0xD4: t[c] = 'O'; break;
        default: break;
        }
    }
    return t;
}

// One bit per byte value: E (69) is bit 5 of word 1.
void ajouter(std::array<uint64_t, 4>& ensemble, uint8_t c) { ensemble[c >> 6] |= uint64_t{1} << (c & 63); }

} // namespace

std::string MotifLitteral(std::string_view texte)
{
    std::string motif;
    for (const char c : texte) {
        if (c == '*' || c == '?' || c == '#' || c == '[') motif += std::string("[") + c + "]";
        else motif += c;
    }
    return motif;
}

const std::array<uint8_t, 256>& MotifMots::table()
{
    static const std::array<uint8_t, 256> t = construireTable();
    return t;
}

MotifMots::MotifMots(std::string_view extraitUtf8)
{
    std::string e = utf8VersCp1252(extraitUtf8);
    for (char& c : e) c = static_cast<char>(plier(static_cast<uint8_t>(c)));
    // Trimmed; every blank stands for "*".
    std::size_t debut = 0, fin = e.size();
    while (debut < fin && (e[debut] == ' ' || e[debut] == '\0')) ++debut;
    while (fin > debut && (e[fin - 1] == ' ' || e[fin - 1] == '\0')) --fin;

    Segment courant;
    // Neighbouring separators make no empty segment; correspond relies on this when it calls
    // front().
    const auto couper = [&] {
        if (!courant.empty()) m_segments.push_back(std::move(courant));
        courant.clear();
    };
    for (std::size_t i = debut; i < fin; ++i) {
        const uint8_t c = static_cast<uint8_t>(e[i]);
        if (c == '*' || c == ' ') {
            couper();
            continue;
        }
        Element el;
        if (c == '?') {
            el.octets.fill(~uint64_t{0});
        } else if (c == '#') {
            for (uint8_t d = '0'; d <= '9'; ++d) ajouter(el.octets, d);
        } else if (c == '[' && e.find(']', i + 1) < fin) {
            // A blank or "*" between the brackets is a listed character, since i jumps to the
            // closing one.
            const std::size_t ferme = e.find(']', i + 1);
            std::size_t k = i + 1;
            const bool negation = k < ferme && e[k] == '!';
            if (negation) ++k;
            for (; k < ferme; ++k) {
                const uint8_t a = static_cast<uint8_t>(e[k]);
                // A "-" just before the closing bracket is an ordinary character: "[A-]" lists A
                // and "-".
                if (k + 2 < ferme && e[k + 1] == '-') {
                    const uint8_t b = static_cast<uint8_t>(e[k + 2]);
                    // x is an int so that the loop can end after 255, where a byte would wrap to
                    // 0; min and max let "M-A" work like "A-M".
                    for (int x = std::min(a, b); x <= std::max(a, b); ++x) ajouter(el.octets, static_cast<uint8_t>(x));
                    k += 2;
                } else {
                    ajouter(el.octets, a);
                }
            }
            if (negation)
                for (uint64_t& m : el.octets) m = ~m;
            i = ferme;
        } else {
            ajouter(el.octets, c);
            el.litteral = c;
        }
        courant.push_back(el);
    }
    couper();
    for (const Segment& s : m_segments) {
        std::string suite;
        for (const Element& el : s) {
            // A run ends at a wildcard, a bracket, a TAB or the end of its segment, and the first
            // of equal length is kept: "AB?CDE F" gives "CDE".
            if (el.litteral > 0 && el.litteral != '\t') {
                suite += static_cast<char>(el.litteral);
                if (suite.size() > m_indispensable.size()) m_indispensable = suite;
            } else {
                suite.clear();
            }
        }
    }
}

// p must have s.size() readable bytes; correspond checks this before the call.
bool MotifMots::segmentIci(const Segment& s, const uint8_t* p)
{
    for (std::size_t k = 0; k < s.size(); ++k)
        if (!s[k].accepte(p[k])) return false;
    return true;
}

bool MotifMots::correspond(std::string_view texte) const
{
    // Every segment has a fixed length and "*" stands between them, so taking
    // each one at its leftmost place is as good as any other choice.
    const uint8_t* p = reinterpret_cast<const uint8_t*>(texte.data());
    const uint8_t* const fin = p + texte.size();
    for (const Segment& s : m_segments) {
        const std::size_t n = s.size();
        const int premier = s.front().litteral;
        for (;;) {
            if (static_cast<std::size_t>(fin - p) < n) return false;
            if (premier >= 0) {
                // Searches only the starts that leave room for the whole segment: 10 bytes left
                // and a length of 4 give 7 places.
                const void* trouve = std::memchr(p, premier, static_cast<std::size_t>(fin - p) - n + 1);
                if (!trouve) return false;
                p = static_cast<const uint8_t*>(trouve);
            }
            if (segmentIci(s, p)) break;
            ++p;
        }
        // Segments cannot overlap: "AB BC" does not match "ABC", where only "C" is left after
        // "AB".
        p += n;
    }
    return true;
}
