// The texts of the accounts that the lines of a printout or an export name,
// each account read once however many lines name it.
#pragma once
#include <cstdint>
#include <string>
#include <unordered_map>
#include <utility>

struct Contexte;

class TextesComptes {
public:
    explicit TextesComptes(const Contexte& ctx) : m_ctx(ctx) {}
    // Short number and right-trimmed label of general account record i.
    [[nodiscard]] const std::pair<std::string, std::string>& general(int16_t i);
    // Right-trimmed reference of analytic account record i ("" for 0).
    [[nodiscard]] const std::string& analytique(int16_t i);

private:
    const Contexte& m_ctx;
    std::unordered_map<int16_t, std::pair<std::string, std::string>> m_generaux;
    std::unordered_map<int16_t, std::string> m_analytiques;
};
