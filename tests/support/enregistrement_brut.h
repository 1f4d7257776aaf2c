// Writes records of older file layouts byte by byte, without the current
// record types, so that conversions are checked against independent bytes.
#pragma once
#include <cstdint>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

struct EnrBrut {
    std::string octets;
    explicit EnrBrut(int longueur, char fond = ' ') : octets(static_cast<std::size_t>(longueur), fond) {}
    // Puts `texte` at 1-based position `pos`.
    EnrBrut& texte(int pos, const std::string& t)
    {
        octets.replace(static_cast<std::size_t>(pos - 1), t.size(), t);
        return *this;
    }
    EnrBrut& entier16(int pos, int16_t v)
    {
        std::memcpy(octets.data() + pos - 1, &v, 2);
        return *this;
    }
    EnrBrut& reel(int pos, double v)
    {
        std::memcpy(octets.data() + pos - 1, &v, 8);
        return *this;
    }
    // Every byte a distinct letter pattern, to see where each one moved.
    static EnrBrut motif(int longueur, int graine = 0)
    {
        EnrBrut e(longueur);
        for (int i = 0; i < longueur; ++i) e.octets[static_cast<std::size_t>(i)] = static_cast<char>('A' + (i + graine) % 26);
        return e;
    }
};

inline void ecrireEnregistrementsBruts(const std::filesystem::path& chemin, const std::vector<EnrBrut>& enrs)
{
    std::ofstream f(chemin, std::ios::binary | std::ios::trunc);
    for (const auto& e : enrs) f.write(e.octets.data(), static_cast<std::streamsize>(e.octets.size()));
}
