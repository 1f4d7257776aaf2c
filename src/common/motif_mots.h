// The word search of the lists: an extract whose words must appear in a text
// in the same order, anything between them, capitals and the accents É È Ê À
// Ô ignored. Typed wildcards keep their meaning: "*" any run, "?" any one
// character, "#" one digit, "[...]" one of the listed characters (ranges
// "A-M", "!" first for "none of"). An unclosed "[" is an ordinary character.
// The extract is compiled once and matched on folded code page 1252 bytes,
// so a search over a whole file makes no string per record.
#pragma once
#include <array>
#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

// The extract that matches `texte` character for character: each wildcard
// character is put in brackets (a code handed over by another window).
[[nodiscard]] std::string MotifLitteral(std::string_view texte);

class MotifMots {
public:
    explicit MotifMots(std::string_view extraitUtf8);

    // The byte as the comparison sees it: capitals, then É È Ê -> E, À -> A, Ô -> O.
    [[nodiscard]] static uint8_t plier(uint8_t octet) { return table()[octet]; }
    [[nodiscard]] static const std::array<uint8_t, 256>& table();

    // `texte` is already folded (plier) code page 1252.
    [[nodiscard]] bool correspond(std::string_view texte) const;
    // An empty extract keeps every text.
    [[nodiscard]] bool vide() const { return m_segments.empty(); }
    // The longest run of plain characters of the extract (folded, no TAB): a
    // text can only match when it holds this run, so a scan may look for it
    // first. Empty when the extract has no plain character.
    [[nodiscard]] std::string_view indispensable() const { return m_indispensable; }

private:
    struct Element {
        std::array<uint64_t, 4> octets{};   // the bytes this position accepts
        bool accepte(uint8_t c) const { return (octets[c >> 6] >> (c & 63)) & 1u; }
        int litteral = -1;                   // the one byte when it is a plain character
    };
    using Segment = std::vector<Element>;
    [[nodiscard]] static bool segmentIci(const Segment& s, const uint8_t* p);

    std::vector<Segment> m_segments;   // matched in order, any run between them
    std::string m_indispensable;
};
