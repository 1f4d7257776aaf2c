// Little-endian values in the byte files of the program's own (the undo
// journal, the list of renames waiting): appended to a string, and read back
// by a reader that never runs past the end of what it was given.
#pragma once
#include <cstddef>
#include <string>
#include <string_view>
#include <type_traits>

namespace octets_journal {

template <class T>
inline void ajouter(std::string& sortie, T valeur)
{
    using U = std::make_unsigned_t<T>;
    auto u = static_cast<U>(valeur);
    char octets[sizeof(T)];
    for (std::size_t k = 0; k < sizeof(T); ++k) {
        octets[k] = static_cast<char>(u & 0xFF);
        u = static_cast<U>(u >> 8);
    }
    sortie.append(octets, sizeof(T));
}

// Reads little-endian values, refusing to run past the end.
class Lecteur {
public:
    explicit Lecteur(std::string_view octets) : m_octets(octets) {}

    template <class T>
    bool lire(T& valeur)
    {
        if (m_octets.size() - m_pos < sizeof(T)) return false;
        std::make_unsigned_t<T> u = 0;
        for (std::size_t k = 0; k < sizeof(T); ++k)
            u |= static_cast<std::make_unsigned_t<T>>(static_cast<unsigned char>(m_octets[m_pos + k])) << (8 * k);
        m_pos += sizeof(T);
        valeur = static_cast<T>(u);
        return true;
    }
    bool lire(std::size_t n, std::string& texte)
    {
        if (m_octets.size() - m_pos < n) return false;
        texte.assign(m_octets.substr(m_pos, n));
        m_pos += n;
        return true;
    }
    [[nodiscard]] bool fini() const { return m_pos == m_octets.size(); }
    [[nodiscard]] std::size_t position() const { return m_pos; }
    [[nodiscard]] std::size_t reste() const { return m_octets.size() - m_pos; }

private:
    std::string_view m_octets;
    std::size_t m_pos = 0;
};

} // namespace octets_journal
