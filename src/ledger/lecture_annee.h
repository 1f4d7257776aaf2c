// Reading a whole fiscal year in one batch: its date index, entry headers and
// entry lines, either the loaded year through its open files or any other year
// straight from its files, without making it the loaded year. And, for the
// few operations that do need another year loaded, a guard that loads it and
// always loads the current year back.
#pragma once
#include "common/erreur.h"
#include "storage/enr_ecriture.h"

#include <cstdint>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

struct Contexte;
class VueFichier;

class LectureAnnee {
public:
    // An entry in date order: its number and its date offset from the start
    // of its year (record 2e of the date index).
    struct Entree {
        int16_t numero = 0;
        int16_t decalage = 0;
    };

    // How the loaded year's entries and lines are held: a copy, or seen in
    // place through a read-only mapping of their files (no copy) for a walk
    // during which nothing is written to the year. While a group of writes is
    // open (its changes are not in the files yet), or when a file is shorter
    // than the year's counts, they are copied all the same.
    enum class Acces { Copie, EnPlace };

    // The loaded year (ctx.NumeroExercice) through files 5, 6 and 14.
    [[nodiscard]] Resultat lire(const Contexte& ctx, Acces acces = Acces::Copie);
    // Year `exercice` of the open dossier from its own files; the loaded year
    // is left as it is. A missing year reads as empty. When its date index
    // does not match its entries, the date order is made in memory.
    [[nodiscard]] Resultat lireExercice(const Contexte& ctx, int exercice, Acces acces = Acces::Copie);

    int exercice() const { return m_exercice; }
    const std::vector<Entree>& ordre() const { return m_ordre; }
    int32_t nombreLignes() const { return int32_t(lignes().size() / kLongueurLigne); }
    // The raw bytes of the lines file, for scans that read a field or two.
    std::string_view octetsLignes() const { return lignes(); }

    // Entry e decoded (a blank record outside the file).
    [[nodiscard]] Enr_Ecriture ecriture(int16_t e) const;
    // The fields of entry e that a walk needs, without decoding its texts.
    [[nodiscard]] int16_t periode(int16_t e) const;
    [[nodiscard]] int16_t premiereLigne(int16_t e) const;
    [[nodiscard]] int16_t derniereLigne(int16_t e) const;
    [[nodiscard]] bool valide(int16_t e) const;
    [[nodiscard]] int16_t journal(int16_t e) const;
    // Line l (from 1) decoded; a blank line outside the file.
    [[nodiscard]] Enr_LigneEcriture ligne(int32_t l) const;
    // Its general or analytic account, without decoding the rest.
    [[nodiscard]] int16_t compteLigne(int32_t l) const;
    [[nodiscard]] int16_t compteALigne(int32_t l) const;

    static constexpr std::size_t kLongueurLigne = 82;
    static constexpr std::size_t kLongueurEcriture = 68;

private:
    void vider();
    void ordonner(const std::string& index, int32_t cleDebut);
    [[nodiscard]] static int16_t entier16(std::string_view octets, std::size_t rang);
    std::string_view ecritures() const { return m_vueEcritures.data() ? m_vueEcritures : std::string_view(m_ecritures); }
    std::string_view lignes() const { return m_vueLignes.data() ? m_vueLignes : std::string_view(m_lignes); }

    int m_exercice = 0;
    int16_t m_nombreEcritures = 0;
    std::string m_ecritures;
    std::string m_lignes;
    // Set when the bytes are seen in place; `m_gardes` keeps those mappings.
    std::string_view m_vueEcritures;
    std::string_view m_vueLignes;
    std::vector<std::shared_ptr<const VueFichier>> m_gardes;
    std::vector<Entree> m_ordre;
};

// Loads fiscal year `exercice` as the current one for the time of an
// operation, and loads the year that was current back when it ends, whatever
// path it ends by. The year is loaded by ChargerExercice, with the checks
// of every loading: a year they refuse is not loaded. `retablir` reports a
// failure to load the current year back, which leaves no year loaded
// (OublierExercice) rather than the other year's files open under its
// number, and so does an exception from that loading, passed on; every path
// of an operation calls it, the destructor making the same attempt only when
// an exception ends the operation.
class ExerciceTemporaire {
public:
    explicit ExerciceTemporaire(Contexte& ctx) : m_ctx(ctx) {}
    ~ExerciceTemporaire();
    ExerciceTemporaire(const ExerciceTemporaire&) = delete;
    ExerciceTemporaire& operator=(const ExerciceTemporaire&) = delete;

    // Makes `exercice` the loaded year (nothing when it already is).
    [[nodiscard]] Resultat charger(int16_t exercice);
    [[nodiscard]] Resultat retablir();

private:
    Contexte& m_ctx;
    int16_t m_ancien = 0;
    bool m_change = false;
};
