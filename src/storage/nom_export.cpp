/*
 * Probes the disk without creating anything, so two calls with no write between them return the
 * same path.
 */
#include "storage/nom_export.h"

#include <string>
#include <system_error>

std::filesystem::path CheminExportNumerote(const std::filesystem::path& dossier, std::string_view base)
{
    for (int n = 0;; ++n) {
        std::filesystem::path chemin = dossier / (std::string(base) + " [" + std::to_string(n) + "].txt");
        std::error_code ec;
        // symlink_status does not follow links, so even a dangling link counts as a taken name.
        if (!std::filesystem::exists(std::filesystem::symlink_status(chemin, ec))) return chemin;
    }
}
