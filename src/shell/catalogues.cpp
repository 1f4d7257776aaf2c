/*
 * Looks up a numbered one-line text in a catalogue and fills in its placeholders. The file is read
 * afresh at each call, and one that cannot be opened gives "" like a missing number.
 */
#include "shell/catalogues.h"

#include "common/contexte.h"
#include "common/cp1252.h"
#include "common/texte.h"

#include <fstream>

namespace {

// `quoi` must not be empty, or the search would never end.
void remplacerTout(std::string& s, const std::string& quoi, const std::string& par)
{
    for (std::size_t p = s.find(quoi); p != std::string::npos; p = s.find(quoi, p + par.size()))
        s.replace(p, quoi.size(), par);
}

} // namespace

std::string TexteMessage(const Contexte& ctx, int numero, const std::string& parametre1,
                         const std::string& parametre2)
{
    std::ifstream f(ctx.DossierProgramme / "Messages.HP2", std::ios::binary);
    // The "=" belongs to the key: 12 must not match a line "120=".
    const std::string tete = std::to_string(numero) + "=";
    std::string ligne;
    while (std::getline(f, ligne)) {
        if (!ligne.empty() && ligne.back() == '\r') ligne.pop_back();
        if (ligne.compare(0, tete.size(), tete) != 0) continue;
        std::string texte = cp1252VersUtf8(ligne.substr(tete.size()));
        // Parameters go in last, so a "<vbCrLf>" inside one stays as written.
        remplacerTout(texte, "<App.Title>", ctx.TitreApplication);
        remplacerTout(texte, "<vbCrLf>", "\r\n");
        remplacerTout(texte, "<Parametre1>", parametre1);
        remplacerTout(texte, "<Parametre2>", parametre2);
        return texte;
    }
    return {};
}
