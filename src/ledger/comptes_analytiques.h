// The rules of the analytic account editor: a reference of up to 3
// characters in capitals, free slots (blank reference) reused first, an
// appended account zeroes its block of the analytic balance file.
#pragma once
#include "common/erreur.h"

#include <cstdint>
#include <string_view>

struct Contexte;

inline constexpr int kMsgCompteAInconnu = 9;
inline constexpr int kMsgReferenceCompteARefusee = 32;
// The picker offers "Créer" below this number of records; the editor has no limit.
inline constexpr int kMaxComptesACreation = 100;

// Saves account `compte` (NombreComptesA + 1 for a new one). Message 32 when
// the reference is blank or another record's. `compte` receives the record.
[[nodiscard]] Resultat EnregistrerCompteA(Contexte& ctx, int16_t& compte, std::string_view reference,
                                          std::string_view libelle);
// Blanks the reference; the label stays.
[[nodiscard]] Resultat SupprimerCompteA(Contexte& ctx, int16_t compte);
