/*
 * Cuts the bytes of a tips file into separate texts, converting them to UTF-8 first and then
 * gathering lines until a closing line.
 */
#include "shell/astuces.h"

#include "common/cp1252.h"

std::vector<std::string> LireAstuces(std::string_view octets, const std::string& titre)
{
    const std::string texte = cp1252VersUtf8(octets);
    std::vector<std::string> astuces;
    std::string courante;
    std::size_t debut = 0;
    while (debut < texte.size()) {
        std::size_t fin = texte.find('\n', debut);
        if (fin == std::string::npos) fin = texte.size();
        std::string ligne = texte.substr(debut, fin - debut);
        debut = fin + 1;
        if (!ligne.empty() && ligne.back() == '\r') ligne.pop_back();
        if (ligne.starts_with('\'')) {
            // Closing lines in a row add no empty tip; a blank line does count as text.
            if (!courante.empty()) astuces.push_back(std::move(courante));
            courante.clear();
            continue;
        }
        // The search resumes after the inserted title, so a title that itself holds "<App.Title>"
        // cannot loop; 11 is that marker's length.
        for (std::size_t p = ligne.find("<App.Title>"); p != std::string::npos; p = ligne.find("<App.Title>", p + titre.size()))
            ligne.replace(p, 11, titre);
        courante += ligne + "\n\r";
    }
    return astuces;
}
