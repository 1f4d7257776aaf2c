// The byte codec of the fixed-length records. A record type declares its
// layout once, as a Disposition<T> specialisation listing its fields with
// their offsets and widths; lire() and ecrire() both walk that list.
// Numbers are little-endian, texts are code page 1252 blank-padded, and
// nothing depends on the in-memory layout of the struct.
#pragma once
#include "common/cp1252.h"

#include <array>
#include <bit>
#include <cstdint>
#include <cstring>
#include <string>
#include <string_view>
#include <tuple>
#include <type_traits>
#include <vector>

template <class T> struct Disposition;   // specialised by every record type

template <class T>
concept Enregistrement = requires { Disposition<T>::taille; Disposition<T>::champs; };

// One field: the member, its offset in the record and its width in bytes.
// For an array member the width is the width of the whole array.
template <class T, class M>
struct Champ {
    using Membre = M;
    M T::*membre;
    std::size_t offset;
    std::size_t largeur;
};
template <class T, class M> Champ(M T::*, std::size_t, std::size_t) -> Champ<T, M>;

namespace codec {

template <class V> constexpr std::size_t largeurNaturelle()
{
    if constexpr (std::is_same_v<V, std::string>) return 0;
    else if constexpr (Enregistrement<V>) return Disposition<V>::taille;
    else return sizeof(V);
}

template <class V> struct EstTableau : std::false_type {};
template <class E, std::size_t N> struct EstTableau<std::array<E, N>> : std::true_type {};

template <class V>
constexpr bool largeurValide(std::size_t largeur)
{
    if constexpr (EstTableau<V>::value) {
        using E = typename V::value_type;
        constexpr std::size_t n = std::tuple_size_v<V>;
        if (largeur % n != 0) return false;
        return largeurValide<E>(largeur / n);
    } else if constexpr (std::is_same_v<V, std::string>) {
        return largeur > 0;
    } else {
        return largeur == largeurNaturelle<V>();
    }
}

template <class I> I lireEntier(const uint8_t* p)
{
    if constexpr (std::endian::native == std::endian::little) {
        I v;
        std::memcpy(&v, p, sizeof v);
        return v;
    }
    using U = std::make_unsigned_t<I>;
    U v = 0;
    for (std::size_t k = 0; k < sizeof(I); ++k) v |= U(U(p[k]) << (8 * k));
    return static_cast<I>(v);
}
template <class I> void ecrireEntier(I valeur, uint8_t* p)
{
    if constexpr (std::endian::native == std::endian::little) {
        std::memcpy(p, &valeur, sizeof valeur);
        return;
    }
    using U = std::make_unsigned_t<I>;
    const U v = static_cast<U>(valeur);
    for (std::size_t k = 0; k < sizeof(I); ++k) p[k] = uint8_t(v >> (8 * k));
}

template <class V> void lireValeur(V& v, const uint8_t* p, std::size_t largeur);
template <class V> void ecrireValeur(const V& v, uint8_t* p, std::size_t largeur);

template <class T> void lireEnr(T& enr, const uint8_t* p);
template <class T> void ecrireEnr(const T& enr, uint8_t* p);

template <class V> void lireValeur(V& v, const uint8_t* p, std::size_t largeur)
{
    if constexpr (EstTableau<V>::value) {
        const std::size_t l = largeur / std::tuple_size_v<V>;
        for (std::size_t k = 0; k < v.size(); ++k) lireValeur(v[k], p + k * l, l);
    } else if constexpr (std::is_same_v<V, std::string>) {
        v = cp1252VersUtf8(std::string_view(reinterpret_cast<const char*>(p), largeur));
    } else if constexpr (std::is_same_v<V, double>) {
        v = std::bit_cast<double>(lireEntier<uint64_t>(p));
    } else if constexpr (std::is_same_v<V, float>) {
        v = std::bit_cast<float>(lireEntier<uint32_t>(p));
    } else if constexpr (std::is_integral_v<V>) {
        v = lireEntier<V>(p);
    } else {
        lireEnr(v, p);
    }
}

template <class V> void ecrireValeur(const V& v, uint8_t* p, std::size_t largeur)
{
    if constexpr (EstTableau<V>::value) {
        const std::size_t l = largeur / std::tuple_size_v<V>;
        for (std::size_t k = 0; k < v.size(); ++k) ecrireValeur(v[k], p + k * l, l);
    } else if constexpr (std::is_same_v<V, std::string>) {
        // Plain ASCII, most texts, has the same bytes in code page 1252: no
        // converted copy is made.
        uint64_t ou = 0;
        std::size_t k = 0;
        for (; k + 8 <= v.size(); k += 8) {
            uint64_t mot;
            std::memcpy(&mot, v.data() + k, 8);
            ou |= mot;
        }
        for (; k < v.size(); ++k) ou |= static_cast<unsigned char>(v[k]);
        if ((ou & 0x8080808080808080ull) == 0) {
            const std::size_t n = std::min(v.size(), largeur);
            std::memcpy(p, v.data(), n);
            std::memset(p + n, ' ', largeur - n);
            return;
        }
        const std::size_t n = utf8VersCp1252Dans(v, reinterpret_cast<char*>(p), largeur);
        std::memset(p + n, ' ', largeur - n);
    } else if constexpr (std::is_same_v<V, double>) {
        ecrireEntier(std::bit_cast<uint64_t>(v), p);
    } else if constexpr (std::is_same_v<V, float>) {
        ecrireEntier(std::bit_cast<uint32_t>(v), p);
    } else if constexpr (std::is_integral_v<V>) {
        ecrireEntier(v, p);
    } else {
        ecrireEnr(v, p);
    }
}

template <class T> void lireEnr(T& enr, const uint8_t* p)
{
    std::apply([&](const auto&... c) { (lireValeur(enr.*(c.membre), p + c.offset, c.largeur), ...); },
               Disposition<T>::champs);
}
template <class T> void ecrireEnr(const T& enr, uint8_t* p)
{
    std::apply([&](const auto&... c) { (ecrireValeur(enr.*(c.membre), p + c.offset, c.largeur), ...); },
               Disposition<T>::champs);
}

} // namespace codec

// True when the fields follow each other from offset 0 with no gap or overlap,
// cover exactly `taille` bytes and each width suits its member's type.
template <class Tuple>
constexpr bool champsContigus(const Tuple& champs, std::size_t taille)
{
    std::size_t attendu = 0;
    bool ok = true;
    std::apply([&](const auto&... c) {
        ((ok = ok && c.offset == attendu &&
               codec::largeurValide<typename std::remove_cvref_t<decltype(c)>::Membre>(c.largeur),
          attendu += c.largeur), ...);
    }, champs);
    return ok && attendu == taille;
}

// A record from its bytes; bytes past the end of `octets` read as zero.
template <Enregistrement T>
T lire(std::string_view octets)
{
    std::array<uint8_t, Disposition<T>::taille> tampon{};
    std::memcpy(tampon.data(), octets.data(), std::min(octets.size(), tampon.size()));
    T enr{};
    codec::lireEnr(enr, tampon.data());
    return enr;
}
template <Enregistrement T>
T lire(const uint8_t* octets)
{
    T enr{};
    codec::lireEnr(enr, octets);
    return enr;
}

// The record's exact bytes.
template <Enregistrement T>
std::string ecrire(const T& enr)
{
    std::string octets(Disposition<T>::taille, '\0');
    codec::ecrireEnr(enr, reinterpret_cast<uint8_t*>(octets.data()));
    return octets;
}
template <Enregistrement T>
void ecrire(const T& enr, uint8_t* octets)
{
    codec::ecrireEnr(enr, octets);
}
