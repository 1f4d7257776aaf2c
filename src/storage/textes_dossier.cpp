/*
 * Moves small texts between files in code page 1252 with CR LF and UTF-8 strings with bare line
 * feeds. Reading checks the file's status, loads it whole, converts it, then drops the CRs;
 * writing puts them back, trims the end, converts and replaces the file. A missing file is a
 * success with an empty text, told apart from an empty file only by the flag.
 */
#include "storage/textes_dossier.h"

#include "common/cp1252.h"
#include "common/durabilite.h"
#include "storage/contexte.h"
#include "storage/fichier_donnees.h"
#include "storage/registre.h"

#include <system_error>

namespace fs = std::filesystem;

Resultat LireTexteDossier(const fs::path& chemin, std::string& texte, bool& existe)
{
    texte.clear();
    // A text whose status cannot be read is no missing text: its editor
    // would show the default and write it over the text on closing.
    fs::file_status etat;
    const int e = lireEtat(chemin, etat, true);
    existe = !e && etat.type() != fs::file_type::not_found;
    if (e) return ErreurDisque(chemin, "état", e);
    if (!existe) return std::nullopt;
    if (!fs::is_regular_file(etat))
        return Erreur{kMsgErreurFichier, {chemin.filename().string(), "lecture"}, "pas un fichier : " + chemin.string()};
    std::string octets;
    try {
        if (Resultat r = lireFichierEntier(chemin, octets)) return r;
    } catch (const std::exception& ex) {
        return Erreur{kMsgErreurFichier, {chemin.filename().string(), "lecture"}, ex.what()};
    }
    const std::string utf8 = cp1252VersUtf8(octets);
    texte.reserve(utf8.size());
    // Only a CR directly before an LF goes; a lone CR stays in the text.
    for (std::size_t i = 0; i < utf8.size(); ++i) {
        if (utf8[i] == '\r' && i + 1 < utf8.size() && utf8[i + 1] == '\n') continue;
        texte += utf8[i];
    }
    return std::nullopt;
}

Resultat LireTexteCommercial(const Contexte& ctx, std::string_view racine, std::string& texte)
{
    texte.clear();
    const fs::path chemin = CheminFichierCode(ctx, racine, ctx.DossierCommercialCourant.Code);
    if (chemin.empty()) return ErreurAucunExerciceCharge(racine);
    bool existe = false;
    return LireTexteDossier(chemin, texte, existe);
}

std::string OctetsTexteDossier(const std::string& texte)
{
    std::string avecCrLf;
    avecCrLf.reserve(texte.size() + texte.size() / 16);
    for (char c : texte) {
        // Expects bare line feeds: a "\r\n" in the text would become "\r\r\n".
        if (c == '\n') avecCrLf += '\r';
        avecCrLf += c;
    }
    while (avecCrLf.size() > 1 && avecCrLf.ends_with("\r\n")) avecCrLf.resize(avecCrLf.size() - 2);
    // "a\n\n" is trimmed to "a" and gives "a\r\n"; an empty text still gives two bytes.
    return utf8VersCp1252(avecCrLf + "\r\n");
}

Resultat EcrireTexteDossier(const fs::path& chemin, const std::string& texte)
{
    return ecrireFichierAtomique(chemin, OctetsTexteDossier(texte));
}
