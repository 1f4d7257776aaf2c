// Names of the text exports: every export goes beside the earlier ones under
// its base name followed by " [n].txt", n the smallest number from 0 for which
// no such file exists yet, so that no earlier export is ever overwritten.
#pragma once
#include <filesystem>
#include <string_view>

// The first free "<base> [n].txt" in `dossier` (n from 0, "##0"). The base name
// is used as it is: callers build it from fixed texts and codes of the dossier.
[[nodiscard]] std::filesystem::path CheminExportNumerote(const std::filesystem::path& dossier,
                                                         std::string_view base);
