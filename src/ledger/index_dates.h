// Walking the loaded year's entries in date order through the date index
// (record 2k - 1: the k-th entry in date order; record 2e: entry e's offset).
#pragma once
#include "common/erreur.h"

#include <cstdint>
#include <vector>

struct Contexte;

struct EntreeIndex {
    int16_t ecriture = 0;
    int16_t decalage = 0;   // CleDate(date) - CleDebutExercice
};

// The entries 1..NombreEcritures in date order with their offsets.
[[nodiscard]] Resultat LireIndexDates(const Contexte& ctx, std::vector<EntreeIndex>& ordre);
