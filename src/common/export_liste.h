// The rules of a list copied to the clipboard and laid out as a printable
// table (Ctrl+K of every list window): the cell transforms, the text, and the
// printed column widths with the page orientation.
#pragma once
#include <string>
#include <string_view>
#include <vector>

// A number as the lists show it: a sign, digits grouped by blanks or
// non-breaking spaces, one decimal comma or point.
[[nodiscard]] bool EstNombreAffiche(std::string_view texte);
// One cell as it goes to the clipboard: CR LF -> " - "; "-XXX-..." -> "*XXX*...";
// a number followed by a blank and the currency symbol loses the symbol; a
// number loses its thousands separators.
[[nodiscard]] std::string CelluleExportee(std::string_view texte, std::string_view symboleDevise);
// The clipboard text: the first `colonnes` cells of each row joined by TAB,
// each row ended by CR LF (rows: the header first, then the data rows).
[[nodiscard]] std::string TexteExportListe(const std::vector<std::vector<std::string>>& lignes, int colonnes,
                                           std::string_view symboleDevise);

// Printed columns of a list: each grid column limited to 4000 twips plus 210;
// portrait when the total is below 10501 twips (19 cm wide), landscape
// otherwise (27 cm); widths as "##.##cm" with a decimal point.
struct DispositionExport {
    bool portrait = true;
    double largeurPage = 19.0;
    std::vector<std::string> largeurs;   // "4.75cm"
    std::string format;                  // "^4.75cm|^14.25cm"
    std::vector<int> largeursLimitees;   // twips
};
[[nodiscard]] DispositionExport DisposerColonnesExport(const std::vector<int>& largeursTwips);
