// Lower case of a text by the program's rules (Latin letters, accented ones included).
#pragma once
#include <string>
#include <string_view>

[[nodiscard]] std::string Minuscules(std::string_view texte);
