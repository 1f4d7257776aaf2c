#include "storage/notes.h"

#include "common/texte.h"
#include "storage/fichier_donnees.h"

#include <algorithm>
#include <fstream>
#include <vector>

namespace fs = std::filesystem;

namespace {

constexpr std::string_view kMarque = "<file>";

bool estTexte(const fs::path& p)
{
    std::string ext = p.extension().string();
    std::transform(ext.begin(), ext.end(), ext.begin(), [](unsigned char c) { return std::tolower(c); });
    return ext == ".txt";
}

std::vector<fs::path> textesDuDossier(const fs::path& dossier)
{
    std::vector<fs::path> r;
    std::error_code ec;
    for (const auto& e : fs::directory_iterator(dossier, ec))
        if (e.is_regular_file(ec) && estTexte(e.path())) r.push_back(e.path());
    std::sort(r.begin(), r.end());
    return r;
}

// A line "<<...<file>..." (one or more "<" before "file>").
bool ressembleAMarque(std::string_view ligne)
{
    std::size_t i = 0;
    while (i < ligne.size() && ligne[i] == '<') ++i;
    return i >= 1 && ligne.substr(i, 5) == "file>";
}

// The lines of a text file, without their CR LF / LF ends.
std::vector<std::string> lignes(const std::string& octets)
{
    std::vector<std::string> r;
    std::size_t debut = 0;
    while (debut < octets.size()) {
        std::size_t fin = octets.find('\n', debut);
        if (fin == std::string::npos) fin = octets.size();
        std::string l = octets.substr(debut, fin - debut);
        if (!l.empty() && l.back() == '\r') l.pop_back();
        r.push_back(std::move(l));
        debut = fin + 1;
    }
    return r;
}

Erreur erreurNotes(const fs::path& p, const std::string& quoi)
{
    return Erreur{kMsgErreurFichier, {p.filename().string(), quoi}, quoi + " " + p.string()};
}

} // namespace

fs::path CheminArchiveNotes(const fs::path& cheminDossier, const std::string& suffixe)
{
    return cheminDossier / ("NOTES_61." + suffixe);
}

Resultat RegrouperNotes(const fs::path& cheminDossier, const std::string& suffixe)
{
    const fs::path archive = CheminArchiveNotes(cheminDossier, suffixe);
    std::error_code ec;
    if (fs::exists(archive, ec)) return std::nullopt;
    const std::vector<fs::path> textes = textesDuDossier(cheminDossier);
    if (textes.empty()) return std::nullopt;

    std::string contenu;
    for (const fs::path& t : textes) {
        std::string octets;
        if (Resultat r = lireFichierEntier(t, octets)) return r;
        contenu += std::string(kMarque) + t.filename().string() + "\r\n";
        for (const std::string& l : lignes(octets)) {
            if (ressembleAMarque(l)) contenu += '<';
            contenu += l + "\r\n";
        }
    }
    // The archive is complete on disk before any text is deleted.
    if (Resultat r = ecrireFichierAtomique(archive, contenu)) return r;
    for (const fs::path& t : textes) fs::remove(t, ec);
    return std::nullopt;
}

Resultat ExtraireNotes(const fs::path& cheminDossier, const std::string& suffixe)
{
    const fs::path archive = CheminArchiveNotes(cheminDossier, suffixe);
    std::error_code ec;
    if (!fs::exists(archive, ec) || !textesDuDossier(cheminDossier).empty()) return std::nullopt;
    std::string octets;
    if (Resultat r = lireFichierEntier(archive, octets)) return r;

    struct Fichier { fs::path chemin; std::string contenu; };
    std::vector<Fichier> fichiers;
    bool ignorer = true;   // lines before the first header, or of a refused name
    for (const std::string& l : lignes(octets)) {
        if (l.compare(0, kMarque.size(), kMarque) == 0) {
            const std::string nom = l.substr(kMarque.size());
            ignorer = !NomFichierSimple(nom) || !estTexte(nom);
            if (!ignorer) fichiers.push_back({cheminDossier / nom, {}});
            continue;
        }
        if (ignorer) continue;
        std::string_view texte = l;
        if (ressembleAMarque(texte)) texte.remove_prefix(1);   // "<<file>" written for "<file>"
        fichiers.back().contenu.append(texte).append("\r\n");
    }
    for (const Fichier& f : fichiers)
        if (Resultat r = ecrireFichierAtomique(f.chemin, f.contenu)) return r;
    fs::remove(archive, ec);
    if (ec) return erreurNotes(archive, "suppression");
    return std::nullopt;
}
