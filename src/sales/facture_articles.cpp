/*
 * Keeps two files in step: the article records and an index of fixed-width codes in which slot n
 * belongs to record n. Look-ups read the whole index in one block through codesIndex, then work on
 * the vector in memory, where position k stands for record k + 1. The two write functions update
 * the slot before the record, and raise ctx.NombreArticles only once the record is written. Each
 * function closes the files it opened before it returns, on errors too.
 */
#include "sales/facture_articles.h"

#include "common/cp1252.h"
#include "common/texte.h"
#include "storage/contexte.h"
#include "storage/registre.h"

namespace {

constexpr std::size_t kLargeurCode = 8;

// Only "N" takes an article off sale; an empty or other value counts as on sale.
bool enVente(const Enr_Article& a) { return a.EnVente != "N"; }

// The index slots 1 to NombreArticles in one read, each slot's code or, for
// a blank slot, its article's own code when `avecHorsVente` (the article
// file opened once for those).
Resultat codesIndex(Contexte& ctx, bool avecHorsVente, std::vector<std::string>& codes)
{
    codes.clear();
    if (Resultat r = OuvrirFichier(ctx, Fic_Articles)) return r;
    // The file is opened here only so that a failure is returned before the count is used; the
    // records are read further down, if a slot is blank.
    FermerFichier(ctx, Fic_Articles);
    const int n = ctx.NombreArticles;
    if (n == 0) return std::nullopt;
    if (Resultat r = OuvrirFichier(ctx, Fic_CodesArticles)) return r;
    std::string octets;
    Resultat r = ctx.fichier(Fic_CodesArticles).lireBloc(1, n, octets);
    FermerFichier(ctx, Fic_CodesArticles);
    if (r) return r;
    // Brings the buffer to exactly n × 8 bytes, so that no slot below starts past its end; with 3
    // articles and 20 bytes read, the third slot gets 4 blanks.
    octets.resize(std::size_t(n) * kLargeurCode, ' ');
    bool ouvert = false;
    for (int k = 0; k < n; ++k) {
        // Cut as bytes first, converted after: an accented letter is one byte in the file but two
        // in UTF-8, which would shift the later slots.
        std::string code = cp1252VersUtf8(std::string_view(octets).substr(std::size_t(k) * kLargeurCode, kLargeurCode));
        if (avecHorsVente && droiteSansBlancs(code).empty()) {
            if (!ouvert) {
                if (Resultat e = OuvrirFichier(ctx, Fic_Articles)) return e;
                ouvert = true;
            }
            Enr_Article a;
            if (Resultat e = ctx.fichier(Fic_Articles).lire(k + 1, a)) {
                FermerFichier(ctx, Fic_Articles);
                return e;
            }
            code = ajusterTexte(a.Code, kLargeurCode);
        }
        codes.push_back(std::move(code));
    }
    if (ouvert) FermerFichier(ctx, Fic_Articles);
    return std::nullopt;
}

} // namespace

int16_t IndexArticlesFacture::chercher(std::string_view code) const
{
    // Without this test a blank code would be padded to 8 blanks and match an article whose own
    // code is blank.
    if (droiteSansBlancs(code).empty()) return 0;
    const std::string cherche = ajusterTexte(code, kLargeurCode);
    for (std::size_t k = 0; k < codes.size(); ++k)
        if (codes[k] == cherche) return int16_t(k + 1);
    return 0;
}

Resultat ChargerIndexArticlesFacture(Contexte& ctx, IndexArticlesFacture& index)
{
    if (Resultat r = codesIndex(ctx, true, index.codes)) return r;
    for (std::string& c : index.codes) c = ajusterTexte(c, kLargeurCode);
    return std::nullopt;
}

int16_t ChercherArticleFacture(Contexte& ctx, std::string_view code)
{
    if (droiteSansBlancs(code).empty()) return 0;
    IndexArticlesFacture index;
    // 0 also covers an index that could not be loaded, so the caller cannot tell that from an
    // unknown code.
    if (ChargerIndexArticlesFacture(ctx, index)) return 0;
    return index.chercher(code);
}

Resultat CodesArticlesFacture(Contexte& ctx, std::vector<std::string>& codes)
{
    // Read into a local vector, so the caller's list stays as it was when the read fails.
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
    // Writing record 13 when the count is 12 makes it 13; rewriting record 5 leaves it alone.
    if (!r && numero > ctx.NombreArticles) ctx.NombreArticles = numero;
    return r;
}

Resultat EcrireArticlesFacture(Contexte& ctx, const std::map<int16_t, Enr_Article>& articles)
{
    if (articles.empty()) return std::nullopt;
    if (Resultat r = OuvrirFichier(ctx, Fic_CodesArticles)) return r;
    Resultat r;
    for (const auto& [numero, a] : articles) {
        const std::string slot = utf8VersCp1252(ajusterTexte(enVente(a) ? a.Code : std::string(), kLargeurCode));
        // Leaves the loop rather than the function, so that the file is closed before the error is
        // returned.
        if ((r = ctx.fichier(Fic_CodesArticles).ecrireOctets(numero, slot))) break;
    }
    FermerFichier(ctx, Fic_CodesArticles);
    if (r) return r;
    if (Resultat o = OuvrirFichier(ctx, Fic_Articles)) return o;
    for (const auto& [numero, a] : articles) {
        if ((r = ctx.fichier(Fic_Articles).ecrire(numero, a))) break;
        // Raised record by record: after a failure the count covers the records already written
        // and no more.
        if (numero > ctx.NombreArticles) ctx.NombreArticles = numero;
    }
    FermerFichier(ctx, Fic_Articles);
    return r;
}
