#include "sales/facture_articles.h"

#include "common/cp1252.h"
#include "common/texte.h"
#include "storage/contexte.h"
#include "storage/registre.h"

namespace {

constexpr std::size_t kLargeurCode = 8;

bool enVente(const Enr_Article& a) { return a.EnVente != "N"; }

// The index slots 1 to NombreArticles in one read, each slot's code or, for
// a blank slot, its article's own code when `avecHorsVente`.
Resultat codesIndex(Contexte& ctx, bool avecHorsVente, std::vector<std::string>& codes)
{
    codes.clear();
    if (Resultat r = OuvrirFichier(ctx, Fic_Articles)) return r;
    FermerFichier(ctx, Fic_Articles);
    const int n = ctx.NombreArticles;
    if (n == 0) return std::nullopt;
    if (Resultat r = OuvrirFichier(ctx, Fic_CodesArticles)) return r;
    std::string octets;
    Resultat r = ctx.fichier(Fic_CodesArticles).lireBloc(1, n, octets);
    FermerFichier(ctx, Fic_CodesArticles);
    if (r) return r;
    octets.resize(std::size_t(n) * kLargeurCode, ' ');
    for (int k = 0; k < n; ++k) {
        std::string code = cp1252VersUtf8(std::string_view(octets).substr(std::size_t(k) * kLargeurCode, kLargeurCode));
        if (avecHorsVente && droiteSansBlancs(code).empty()) {
            Enr_Article a;
            if (Resultat e = LireArticleFacture(ctx, int16_t(k + 1), a)) return e;
            code = ajusterTexte(a.Code, kLargeurCode);
        }
        codes.push_back(std::move(code));
    }
    return std::nullopt;
}

} // namespace

int16_t ChercherArticleFacture(Contexte& ctx, std::string_view code)
{
    if (droiteSansBlancs(code).empty()) return 0;
    const std::string cherche = ajusterTexte(code, kLargeurCode);
    std::vector<std::string> codes;
    if (codesIndex(ctx, true, codes)) return 0;
    for (std::size_t k = 0; k < codes.size(); ++k)
        if (ajusterTexte(codes[k], kLargeurCode) == cherche) return int16_t(k + 1);
    return 0;
}

Resultat CodesArticlesFacture(Contexte& ctx, std::vector<std::string>& codes)
{
    std::vector<std::string> tous;
    if (Resultat r = codesIndex(ctx, false, tous)) return r;
    codes.clear();
    for (const std::string& c : tous)
        if (!droiteSansBlancs(c).empty()) codes.push_back(droiteSansBlancs(c));
    return std::nullopt;
}

Resultat LireArticleFacture(Contexte& ctx, int16_t numero, Enr_Article& article)
{
    if (Resultat r = OuvrirFichier(ctx, Fic_Articles)) return r;
    Resultat r = ctx.fichier(Fic_Articles).lire(numero, article);
    FermerFichier(ctx, Fic_Articles);
    return r;
}

Resultat EcrireArticleFacture(Contexte& ctx, int16_t numero, const Enr_Article& article)
{
    if (Resultat r = OuvrirFichier(ctx, Fic_CodesArticles)) return r;
    const std::string slot = utf8VersCp1252(ajusterTexte(enVente(article) ? article.Code : std::string(), kLargeurCode));
    Resultat r = ctx.fichier(Fic_CodesArticles).ecrireOctets(numero, slot);
    FermerFichier(ctx, Fic_CodesArticles);
    if (r) return r;
    if (Resultat o = OuvrirFichier(ctx, Fic_Articles)) return o;
    r = ctx.fichier(Fic_Articles).ecrire(numero, article);
    FermerFichier(ctx, Fic_Articles);
    if (!r && numero > ctx.NombreArticles) ctx.NombreArticles = numero;
    return r;
}
