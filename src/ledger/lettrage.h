// Lettering codes: 1 to 3 characters A-Z then 0-9, read as a base-36 number
// whose digits go from 1 to 36 (A ... Z, 0 ... 9, AA ... 99, AAA ... 999, numbers
// 1 to 47988), the usage table of an account's codes and the next code to propose.
#pragma once
#include "common/erreur.h"

#include <array>
#include <cstdint>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

struct Contexte;

inline constexpr int32_t kMaxNumeroLettrage = 47988;
// Counts of the lines that carry each code, by its number; entry 0 collects
// the codes with a character outside A-Z and 0-9. Owned by the lettering window.
using CompteursLettrage = std::array<int16_t, kMaxNumeroLettrage + 1>;

// The number of a code (trimmed, any case); 0 when it is not a code.
[[nodiscard]] int32_t NumeroLettrage(std::string_view code);
// The code of a number, "" for 0 and below.
[[nodiscard]] std::string CodeLettrage(int32_t n);
// Adds to `compteurs` the lettered lines of general account `compte` (record
// in file 2) of every fiscal year of the dossier, opening-balance lines
// (period 0) left out. The caller clears the table first. A year whose line
// file exists but cannot be read is an error: its codes would go uncounted and
// a code in use could be proposed. The years in `lues` are counted from the
// bytes given there (their lines already read by the caller).
[[nodiscard]] Resultat CompterLettrages(const Contexte& ctx, CompteursLettrage& compteurs, int16_t compte,
                                        const std::vector<std::pair<int, std::string_view>>& lues = {});
// The same for the raw bytes of one year's lines file.
void CompterLettragesLignes(std::string_view octets, CompteursLettrage& compteurs, int16_t compte);
// The first code no line uses, else the first of the least used; "" when
// every count is 32600 or more.
[[nodiscard]] std::string ProchainLettrage(const CompteursLettrage& compteurs);
