// Lookups of the chart: from what the user typed to a record number and back.
#pragma once
#include <cstdint>
#include <string>
#include <string_view>

struct Contexte;

// Record number in file 2 of an account number; 0 when absent, zero or negative.
[[nodiscard]] int16_t IndexCompteG(const Contexte& ctx, int32_t numero);
// Row of TableJournaux whose code equals `code` cut or padded to 2; 0 when none.
[[nodiscard]] int16_t IndexJournal(const Contexte& ctx, std::string_view code);
// The account number configured for a standard role (HP2 messages 71 to 89); 0 when unset.
[[nodiscard]] int32_t CompteStandard(const Contexte& ctx, int32_t role);
// HP2 message number that configures a standard role.
[[nodiscard]] int MessageCompteStandard(int32_t role);
