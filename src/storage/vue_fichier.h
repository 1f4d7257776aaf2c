// The records of a data file seen whole through a read-only mapping: no copy
// is made, the reader finds the fields where the file's pages lie. For the
// passes that read whole files once (inventory, repairs, walks of a year).
// What a mapping shows is what the file holds: changes a group of writes has
// not written yet are not there.
#pragma once
#include "common/erreur.h"

#include <cstddef>
#include <cstdint>
#include <filesystem>
#include <string_view>

struct Contexte;

class VueFichier {
public:
    VueFichier() = default;
    ~VueFichier();
    VueFichier(const VueFichier&) = delete;
    VueFichier& operator=(const VueFichier&) = delete;

    // File `numero` opened (its count refreshed, as OuvrirFichier does) and
    // its whole records mapped; the file stays open in the context.
    [[nodiscard]] Resultat projeter(Contexte& ctx, int numero);
    // The first `octets` bytes of the file at `chemin`; false, with nothing
    // mapped, when the file is shorter or cannot be mapped.
    [[nodiscard]] bool projeterDebut(const std::filesystem::path& chemin, std::size_t octets);
    // Everything mapped.
    [[nodiscard]] std::string_view octets() const { return {m_donnees, m_projete}; }
    [[nodiscard]] int64_t nombre() const { return m_nombre; }
    [[nodiscard]] std::size_t longueur() const { return m_longueur; }
    // Record n, from 1 to nombre().
    [[nodiscard]] const char* enregistrement(int64_t n) const
    {
        return m_donnees + static_cast<std::size_t>(n - 1) * m_longueur;
    }
    // Records [premier, premier + combien).
    [[nodiscard]] std::string_view enregistrements(int64_t premier, int64_t combien) const
    {
        return {enregistrement(premier), static_cast<std::size_t>(combien) * m_longueur};
    }

private:
    const char* m_donnees = nullptr;
    std::size_t m_projete = 0;
    std::size_t m_longueur = 0;
    int64_t m_nombre = 0;
};
