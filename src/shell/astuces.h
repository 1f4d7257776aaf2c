// The tips of the day, read from "Astuces.TVB" of the program folder: lines
// of a tip, each tip closed by a line that begins with "'".
#pragma once
#include <string>
#include <string_view>
#include <vector>

inline constexpr const char* kNomFichierAstuces = "Astuces.TVB";

// The complete tips of the file's bytes (code page 1252), "<App.Title>"
// replaced by `titre`, each line followed by LF then CR; a tip that no "'"
// line closes is dropped.
[[nodiscard]] std::vector<std::string> LireAstuces(std::string_view octets, const std::string& titre);
