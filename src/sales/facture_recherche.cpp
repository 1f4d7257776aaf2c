#include "sales/facture_recherche.h"

#include "common/cp1252.h"
#include "common/durabilite.h"
#include "common/texte.h"
#include "storage/contexte.h"
#include "storage/dossier.h"
#include "storage/enr_dossier_commercial.h"
#include "storage/fichier_donnees.h"
#include "storage/registre.h"

#include <filesystem>
#include <string>
#include <vector>

namespace fs = std::filesystem;

namespace {

Resultat codesDossiersCommerciaux(const Contexte& ctx, std::vector<std::string>& codes)
{
    codes.clear();
    const fs::path chemin = ctx.CheminDossier / ("C983_DOS." + ctx.SuffixeDossier);
    bool present = false;
    if (Resultat r = LirePresence(chemin, present, true)) return r;
    if (!present) return std::nullopt;
    FichierDonnees f;
    int64_t nombre = 0;
    if (Resultat r = f.ouvrir(chemin, Disposition<Enr_DossierCommercial>::taille)) return r;
    if (Resultat r = f.nombre(nombre)) return r;
    for (int64_t n = 1; n <= nombre; ++n) {
        Enr_DossierCommercial d;
        if (Resultat r = f.lire(n, d)) return r;
        // The code names files of the dossier folder: only the three capitals
        // or digits that a commercial dossier is created with, none that could
        // lead elsewhere.
        if (SuffixeValide(d.Code)) codes.push_back(d.Code);
    }
    return std::nullopt;
}

// The record of the code in one dossier, through its index (slots of
// `largeur` bytes); `trouve` false when the dossier lacks either file or the
// code. A slot past the end of the file is an error naming the file.
template <class T>
Resultat chercherDans(const fs::path& cheminIndex, const fs::path& cheminFichier, const std::string& cherche,
                      std::size_t largeur, T& enr, bool& trouve)
{
    bool index = false, fichier = false;
    if (Resultat r = LirePresence(cheminIndex, index, true)) return r;
    if (Resultat r = LirePresence(cheminFichier, fichier, true)) return r;
    if (!index || !fichier) return std::nullopt;
    std::string octets;
    if (Resultat r = lireFichierEntier(cheminIndex, octets)) return r;
    for (std::size_t k = 0; (k + 1) * largeur <= octets.size(); ++k) {
        const std::string_view slot = std::string_view(octets).substr(k * largeur, largeur);
        if (droiteSansBlancs(cp1252VersUtf8(slot)) != cherche) continue;
        // An index that names a record past its file is a dossier to mend,
        // not a code that no record has.
        FichierDonnees f;
        if (Resultat r = f.ouvrir(cheminFichier, int(Disposition<T>::taille))) return r;
        if (Resultat r = f.lireExistant(int64_t(k + 1), enr)) return r;
        trouve = true;
        return std::nullopt;
    }
    return std::nullopt;
}

// Record n of the first dossier whose index (slots of `largeur` bytes) has
// the code, read from its file of `racine`.
template <class T>
Resultat chercher(const Contexte& ctx, std::string_view code, const char* index, std::size_t largeur,
                  const char* racine, T& enr, bool& trouve)
{
    trouve = false;
    // Cut to the width of a slot, as the lookup in the open dossier does.
    const std::string cherche = droiteSansBlancs(debutUtf8(code, largeur));
    if (cherche.empty()) return std::nullopt;
    std::vector<std::string> codes;
    if (Resultat r = codesDossiersCommerciaux(ctx, codes)) return r;
    for (const std::string& d : codes) {
        if (Resultat r = chercherDans(CheminFichierCode(ctx, index, d), CheminFichierCode(ctx, racine, d), cherche,
                                      largeur, enr, trouve))
            return r;
        if (trouve) return std::nullopt;
    }
    return std::nullopt;
}

} // namespace

Resultat ChercherClientAutresDossiers(const Contexte& ctx, std::string_view code, Enr_Client& client, bool& trouve)
{
    return chercher(ctx, code, "C983_CCL.", 6, "CLIEN_55.", client, trouve);
}

Resultat ChercherArticleAutresDossiers(const Contexte& ctx, std::string_view code, Enr_Article& article, bool& trouve)
{
    return chercher(ctx, code, "C983_CAR.", 8, "ARTIC_55.", article, trouve);
}
