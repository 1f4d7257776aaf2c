#include "sales/facture_recherche.h"

#include "common/cp1252.h"
#include "common/texte.h"
#include "storage/contexte.h"
#include "storage/enr_dossier_commercial.h"
#include "storage/fichier_donnees.h"
#include "storage/registre.h"

#include <filesystem>
#include <string>
#include <vector>

namespace fs = std::filesystem;

namespace {

std::vector<std::string> codesDossiersCommerciaux(const Contexte& ctx)
{
    std::vector<std::string> codes;
    FichierDonnees f;
    const fs::path chemin = ctx.CheminDossier / ("C983_DOS." + ctx.SuffixeDossier);
    std::error_code ec;
    if (!fs::exists(chemin, ec) || f.ouvrir(chemin, Disposition<Enr_DossierCommercial>::taille)) return codes;
    for (int64_t n = 1; n <= f.nombre(); ++n) {
        Enr_DossierCommercial d;
        if (f.lire(n, d)) break;
        if (CodeFichierValide(d.Code)) codes.push_back(d.Code);
    }
    return codes;
}

// Record n of the first dossier whose index (slots of `largeur` bytes) has
// the code, read from its file of `racine`.
template <class T>
bool chercher(const Contexte& ctx, std::string_view code, const char* index, std::size_t largeur, const char* racine,
              T& enr)
{
    const std::string cherche = droiteSansBlancs(code);
    if (cherche.empty()) return false;
    for (const std::string& d : codesDossiersCommerciaux(ctx)) {
        std::error_code ec;
        const fs::path cheminIndex = CheminFichierCode(ctx, index, d);
        const fs::path cheminFichier = CheminFichierCode(ctx, racine, d);
        if (!fs::exists(cheminIndex, ec) || !fs::exists(cheminFichier, ec)) continue;
        FichierDonnees fi;
        std::string octets;
        if (fi.ouvrir(cheminIndex, int(largeur)) || fi.lireBloc(1, fi.nombre(), octets)) continue;
        for (std::size_t k = 0; k * largeur < octets.size(); ++k) {
            if (droiteSansBlancs(cp1252VersUtf8(std::string_view(octets).substr(k * largeur, largeur))) != cherche) continue;
            FichierDonnees f;
            if (f.ouvrir(cheminFichier, int(Disposition<T>::taille)) || int64_t(k + 1) > f.nombre()) break;
            return !f.lire(int64_t(k + 1), enr);
        }
    }
    return false;
}

} // namespace

bool ChercherClientAutresDossiers(const Contexte& ctx, std::string_view code, Enr_Client& client)
{
    return chercher(ctx, code, "C983_CCL.", 6, "CLIEN_55.", client);
}

bool ChercherArticleAutresDossiers(const Contexte& ctx, std::string_view code, Enr_Article& article)
{
    return chercher(ctx, code, "C983_CAR.", 8, "ARTIC_55.", article);
}
