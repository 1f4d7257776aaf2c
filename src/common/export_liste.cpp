/*
 * Prepares a list for two uses: text for the clipboard and a column layout for a printed table.
 * TexteExportListe passes the cells of each row through CelluleExportee, which decodes UTF-8 to
 * code points, applies its transforms in a fixed order and encodes the result again. The number
 * test behind two of those transforms is also offered alone as EstNombreAffiche.
 * DisposerColonnesExport is independent of the text and works from the column widths alone.
 */
#include "common/export_liste.h"

#include <algorithm>
#include <cmath>
#include <cstdio>

namespace {

// UTF-8 <-> code points, enough for the cell transforms (which count characters).
std::u32string versPoints(std::string_view s)
{
    std::u32string r;
    for (std::size_t i = 0; i < s.size();) {
        const auto c = static_cast<unsigned char>(s[i]);
        // The high bits of the lead byte give the length; a byte that starts no sequence counts as
        // one code point of its own value. Thus 0xC3 0x89 gives (3 << 6) | 9 = 0xC9, É.
        int n = c < 0x80 ? 1 : (c >> 5) == 6 ? 2 : (c >> 4) == 14 ? 3 : (c >> 3) == 30 ? 4 : 1;
        // A sequence cut short by the end of the text is taken byte by byte, so the loop below
        // stays inside it.
        if (i + static_cast<std::size_t>(n) > s.size()) n = 1;
        char32_t cp = n == 1 ? c : n == 2 ? (c & 0x1F) : n == 3 ? (c & 0x0F) : (c & 0x07);
        for (int k = 1; k < n; ++k) cp = (cp << 6) | (static_cast<unsigned char>(s[i + static_cast<std::size_t>(k)]) & 0x3F);
        r += cp;
        i += static_cast<std::size_t>(n);
    }
    return r;
}

std::string versUtf8(std::u32string_view s)
{
    std::string r;
    for (char32_t c : s) {
        if (c < 0x80) {
            r += static_cast<char>(c);
        } else if (c < 0x800) {
            r += static_cast<char>(0xC0 | (c >> 6));
            r += static_cast<char>(0x80 | (c & 0x3F));
        } else if (c < 0x10000) {
            r += static_cast<char>(0xE0 | (c >> 12));
            r += static_cast<char>(0x80 | ((c >> 6) & 0x3F));
            r += static_cast<char>(0x80 | (c & 0x3F));
        } else {
            r += static_cast<char>(0xF0 | (c >> 18));
            r += static_cast<char>(0x80 | ((c >> 12) & 0x3F));
            r += static_cast<char>(0x80 | ((c >> 6) & 0x3F));
            r += static_cast<char>(0x80 | (c & 0x3F));
        }
    }
    return r;
}

bool separateurMilliers(char32_t c) { return c == U' ' || c == 0xA0 || c == 0x202F; }

// Accepts "-1 234,50" but not ",5" or "12 €": a separator must stand between two digits of the
// whole part, and the decimal mark needs a digit before it.
bool estNombre(std::u32string_view s)
{
    while (!s.empty() && s.front() == U' ') s.remove_prefix(1);
    while (!s.empty() && s.back() == U' ') s.remove_suffix(1);
    if (s.empty()) return false;
    std::size_t i = 0;
    if (s[0] == U'-' || s[0] == U'+') i = 1;
    bool chiffre = false, decimale = false;
    for (; i < s.size(); ++i) {
        const char32_t c = s[i];
        if (c >= U'0' && c <= U'9') {
            chiffre = true;
        } else if ((c == U',' || c == U'.') && !decimale && chiffre) {
            decimale = true;
        } else if (separateurMilliers(c) && chiffre && !decimale && i + 1 < s.size() && s[i + 1] >= U'0'
                   && s[i + 1] <= U'9') {
            continue;
        } else {
            return false;
        }
    }
    return chiffre;
}

}   // namespace

bool EstNombreAffiche(std::string_view texte) { return estNombre(versPoints(texte)); }

std::string CelluleExportee(std::string_view texte, std::string_view symboleDevise)
{
    std::u32string t = versPoints(texte);
    // 1. line breaks inside a cell
    for (std::size_t p = t.find(U"\r\n"); p != std::u32string::npos; p = t.find(U"\r\n", p + 3))
        t.replace(p, 2, U" - ");
    // 2. the "-XXX-" prefix of generated labels
    if (t.size() >= 5 && t[0] == U'-' && t[4] == U'-') {
        t[0] = U'*';
        t[4] = U'*';
    }
    // 3. an amount followed by the currency symbol
    if (!symboleDevise.empty()) {
        // The blank is part of the suffix, so "50€" keeps its symbol. "1 234,50 €" becomes "1
        // 234,50" here, which lets step 4 see a number and give "1234,50"; "Total €" stays whole.
        const std::u32string suffixe = U" " + versPoints(symboleDevise);
        if (t.size() > suffixe.size() && t.compare(t.size() - suffixe.size(), suffixe.size(), suffixe) == 0
            && estNombre(std::u32string_view(t).substr(0, t.size() - suffixe.size())))
            t.resize(t.size() - suffixe.size());
    }
    // 4. a number without its thousands separators, so a spreadsheet reads it
    if (estNombre(t))
        std::erase_if(t, separateurMilliers);
    return versUtf8(t);
}

std::string TexteExportListe(const std::vector<std::vector<std::string>>& lignes, int colonnes,
                             std::string_view symboleDevise)
{
    std::string r;
    for (const auto& ligne : lignes) {
        for (int c = 0; c < colonnes; ++c) {
            if (c > 0) r += '\t';
            // A row shorter than `colonnes` yields empty cells, so the lines all hold the same
            // number of TABs.
            if (static_cast<std::size_t>(c) < ligne.size())
                r += CelluleExportee(ligne[static_cast<std::size_t>(c)], symboleDevise);
        }
        r += "\r\n";
    }
    return r;
}

DispositionExport DisposerColonnesExport(const std::vector<int>& largeursTwips)
{
    DispositionExport d;
    long total = 0;
    for (int l : largeursTwips) {
        const int limitee = std::min(l, 4000);
        d.largeursLimitees.push_back(limitee);
        total += limitee + 210;
    }
    // Widths 1000 and 5000 are limited to 1000 and 4000, and total 1210 + 4210 = 5420: portrait.
    d.portrait = total < 10501;
    d.largeurPage = d.portrait ? 19.0 : 27.0;
    for (std::size_t i = 0; i < d.largeursLimitees.size(); ++i) {
        // Each column takes its share of the page width: 19 * 1210 / 5420 gives 4.24cm and 19 *
        // 4210 / 5420 gives 14.76cm.
        const double cm = total > 0 ? d.largeurPage * (d.largeursLimitees[i] + 210) / static_cast<double>(total) : 0.0;
        // Format "##.##": two decimals, no leading zero for values under 1.
        char tampon[32];
        std::snprintf(tampon, sizeof tampon, "%.2f", std::round(cm * 100.0) / 100.0);
        std::string texte = tampon;
        // "0.85" becomes ".85".
        if (texte.rfind("0.", 0) == 0) texte.erase(0, 1);
        texte += "cm";
        d.largeurs.push_back(texte);
        if (i > 0) d.format += '|';
        d.format += '^' + texte;
    }
    return d;
}
