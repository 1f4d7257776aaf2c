/*
 * Finds, reads and writes the articles of a dossier through two files: the records, and an index
 * of 8-byte codes in which slot n belongs to record n. An article off sale has a blank slot, so a
 * search that must see it goes back to the record for its code. ValiderArticle checks an entry,
 * then EcrireArticle writes slot and record as one group. ctx.NombreArticles, refreshed by opening
 * the record file, bounds the index that is read and tells a new article from an existing one.
 */
#include "sales/articles.h"

#include "common/cp1252.h"
#include "common/durabilite.h"
#include "common/texte.h"
#include "ledger/comptes.h"
#include "sales/facture_recherche.h"
#include "storage/contexte.h"
#include "storage/dossier.h"
#include "storage/fichier_donnees.h"
#include "storage/registre.h"
#include "storage/transaction_fichiers.h"

#include <cstring>
#include <filesystem>


namespace {

constexpr std::size_t kLongueurCode = 8;
constexpr std::size_t kLongueurArticle = Disposition<Enr_Article>::taille;

// The code as the index holds it: code page 1252, blank-padded or cut to 8 bytes.
std::string codeIndex(std::string_view code)
{
    std::string octets = utf8VersCp1252(code);
    octets.resize(kLongueurCode, ' ');
    return octets;
}

bool slotBlanc(const char* p)
{
    for (std::size_t k = 0; k < kLongueurCode; ++k)
        if (p[k] != ' ' && p[k] != '\0') return false;
    return true;
}

// The blank slot is what keeps an article off sale out of RemplirCodesArticles when avecHorsVente
// is false.
std::string slotDe(const Enr_Article& a)
{
    return ArticleEnVente(a) ? codeIndex(a.Code) : std::string(kLongueurCode, ' ');
}

// Opens file 32 for its count and reads `n` records from the first into
// `octets`; a file 32 that the caller holds open stays open.
Resultat lireArticles(Contexte& ctx, std::string& octets)
{
    const bool ouvert = ctx.fichier(Fic_Articles).estOuvert();
    if (Resultat r = OuvrirFichier(ctx, Fic_Articles)) return r;
    const int64_t n = ctx.NombreArticles;
    Resultat r = n > 0 ? ctx.fichier(Fic_Articles).lireBloc(1, n, octets) : Resultat{};
    if (n <= 0) octets.clear();
    if (!ouvert) FermerFichier(ctx, Fic_Articles);
    return r;
}

// The index slots 1 to NombreArticles (the count of file 32 as it is now);
// slots missing from a short index read as blanks. Files the caller holds
// open stay open.
Resultat lireIndex(Contexte& ctx, std::string& octets)
{
    // The article file is opened only to refresh NombreArticles, and is done with before the index
    // is read.
    const bool ouvert = ctx.fichier(Fic_Articles).estOuvert();
    if (Resultat r = OuvrirFichier(ctx, Fic_Articles)) return r;
    if (!ouvert) FermerFichier(ctx, Fic_Articles);
    const bool indexOuvert = ctx.fichier(Fic_CodesArticles).estOuvert();
    if (Resultat r = OuvrirFichier(ctx, Fic_CodesArticles)) return r;
    FichierDonnees& index = ctx.fichier(Fic_CodesArticles);
    const int64_t n = ctx.NombreArticles;
    int64_t presents = 0;
    Resultat r = index.nombre(presents);
    // With 5 articles and an index of 3 slots, 3 are read and the resize adds 16 blanks; an index
    // longer than the count is read only up to it.
    presents = std::min<int64_t>(presents, n);
    if (!r && presents > 0) r = index.lireBloc(1, presents, octets);
    if (presents <= 0) octets.clear();
    if (!indexOuvert) FermerFichier(ctx, Fic_CodesArticles);
    octets.resize(static_cast<std::size_t>(std::max<int64_t>(n, 0)) * kLongueurCode, ' ');
    return r;
}

// The code of record i (from 0) of a block of article records.
std::string_view codeDansBloc(const std::string& articles, int64_t i)
{
    return std::string_view(articles).substr(static_cast<std::size_t>(i) * kLongueurArticle, kLongueurCode);
}

Erreur fichierPlein(const Contexte& ctx, int fichier, int limite)
{
    return ErreurHP2(kHp2FichierVentesPlein,
                     {CheminFichier(ctx, fichier).filename().string(), std::to_string(limite)});
}

} // namespace

bool ArticleEnVente(const Enr_Article& article) { return droiteSansBlancs(article.EnVente) != "N"; }

// Compares whole 8-byte slots, capitals and small letters being distinct, and gives the number
// from 1, or 0 when the code is blank or absent. A match at byte 16 is article 16 / 8 + 1 = 3. The
// first match wins.
int16_t IndexArticles::chercher(std::string_view code) const
{
    if (droiteSansBlancs(code).empty()) return 0;
    const std::string cherche = codeIndex(code);
    for (std::size_t p = 0; p + kLongueurCode <= codes.size(); p += kLongueurCode)
        if (std::memcmp(codes.data() + p, cherche.data(), kLongueurCode) == 0)
            return static_cast<int16_t>(p / kLongueurCode + 1);
    return 0;
}

// Fills the blank slots from the records, so that articles off sale can be found too. The records
// are read in one block at the first blank slot, and not at all when each slot holds a code.
Resultat ChargerIndexArticles(Contexte& ctx, IndexArticles& index)
{
    if (Resultat r = lireIndex(ctx, index.codes)) return r;
    const int64_t n = static_cast<int64_t>(index.codes.size() / kLongueurCode);
    std::string articles;
    bool articlesLus = false;
    for (int64_t i = 0; i < n; ++i) {
        char* slot = index.codes.data() + i * kLongueurCode;
        if (!slotBlanc(slot)) continue;
        // An article off sale (or an index slot lost): its record tells its code.
        if (!articlesLus) {
            if (Resultat r = lireArticles(ctx, articles)) return r;
            articlesLus = true;
        }
        if (static_cast<std::size_t>(i + 1) * kLongueurArticle > articles.size()) continue;
        std::memcpy(slot, codeDansBloc(articles, i).data(), kLongueurCode);
    }
    return std::nullopt;
}

// numero 0 with no error means a blank or unknown code. Articles off sale are found, which lets
// ValiderArticle refuse a second use of their codes.
Resultat TrouverArticle(Contexte& ctx, std::string_view code, int16_t& numero)
{
    numero = 0;
    if (droiteSansBlancs(code).empty()) return std::nullopt;
    IndexArticles index;
    if (Resultat r = ChargerIndexArticles(ctx, index)) return r;
    numero = index.chercher(code);
    return std::nullopt;
}

// Lists the codes in record order, in UTF-8 without trailing blanks. With avecHorsVente false,
// blank slots are skipped and the records are not read.
Resultat RemplirCodesArticles(Contexte& ctx, bool avecHorsVente, std::vector<std::string>& codes)
{
    codes.clear();
    std::string index;
    if (Resultat r = lireIndex(ctx, index)) return r;
    const int64_t n = static_cast<int64_t>(index.size() / kLongueurCode);
    std::string articles;
    bool articlesLus = false;
    for (int64_t i = 0; i < n; ++i) {
        const char* slot = index.data() + i * kLongueurCode;
        if (!slotBlanc(slot)) {
            codes.push_back(cp1252VersUtf8(droiteSansBlancs(std::string_view(slot, kLongueurCode))));
        } else if (avecHorsVente) {
            if (!articlesLus) {
                if (Resultat r = lireArticles(ctx, articles)) return r;
                articlesLus = true;
            }
            if (static_cast<std::size_t>(i + 1) * kLongueurArticle <= articles.size())
                codes.push_back(cp1252VersUtf8(droiteSansBlancs(codeDansBloc(articles, i))));
        }
    }
    return std::nullopt;
}

// Rebuilds the whole index from the records: a blank slot for EnVente N, else the code. The old
// index stays as it is when the records cannot be read.
Resultat ReindexerArticles(Contexte& ctx)
{
    std::string articles;
    if (Resultat r = lireArticles(ctx, articles)) return r;
    const int64_t n = static_cast<int64_t>(articles.size() / kLongueurArticle);
    std::string index;
    index.reserve(static_cast<std::size_t>(n) * kLongueurCode);
    // Position of EnVente in the raw record; it must follow any change to the layout of
    // Enr_Article.
    constexpr std::size_t kOffsetEnVente = 83;
    for (int64_t i = 0; i < n; ++i) {
        if (articles[static_cast<std::size_t>(i) * kLongueurArticle + kOffsetEnVente] == 'N')
            index.append(kLongueurCode, ' ');
        else
            index.append(codeDansBloc(articles, i));
    }
    // The index file is replaced whole, so it is closed first; it stays closed afterwards, even
    // for a caller who had it open.
    FermerFichier(ctx, Fic_CodesArticles);
    return ecrireFichierAtomique(CheminFichier(ctx, Fic_CodesArticles), index);
}

Resultat LireArticle(Contexte& ctx, int16_t numero, Enr_Article& article)
{
    const bool ouvert = ctx.fichier(Fic_Articles).estOuvert();
    if (Resultat r = OuvrirFichier(ctx, Fic_Articles)) return r;
    Resultat r = ctx.fichier(Fic_Articles).lire(numero, article);
    if (!ouvert) FermerFichier(ctx, Fic_Articles);
    return r;
}

// Writes over record numero, or adds one when numero is not between 1 and NombreArticles: with 10
// articles, 0 and 12 both become 11. numero tells the caller the place taken.
Resultat EcrireArticle(Contexte& ctx, int16_t& numero, const Enr_Article& article)
{
    const bool ouvert = ctx.fichier(Fic_Articles).estOuvert();
    if (!ouvert)
        if (Resultat r = OuvrirFichier(ctx, Fic_Articles)) return r;
    // The exits below go through fin, which closes the article file only if this call opened it.
    // In the last return the group is validated before that close.
    const auto fin = [&](Resultat r) {
        if (!ouvert) FermerFichier(ctx, Fic_Articles);
        return r;
    };
    const bool nouveau = numero <= 0 || numero > ctx.NombreArticles;
    if (nouveau) {
        if (ctx.NombreArticles >= kMaxArticles) return fin(fichierPlein(ctx, Fic_Articles, kMaxArticles));
        numero = static_cast<int16_t>(ctx.NombreArticles + 1);
    }
    // The slot and the record land together (joined to the caller's group
    // when there is one).
    GardeEcritures garde(ctx);
    const bool indexOuvert = ctx.fichier(Fic_CodesArticles).estOuvert();
    if (!indexOuvert)
        if (Resultat r = OuvrirFichier(ctx, Fic_CodesArticles)) return fin(r);
    Resultat r = ctx.fichier(Fic_CodesArticles).ecrireOctets(numero, slotDe(article));
    if (!indexOuvert) FermerFichier(ctx, Fic_CodesArticles);
    if (r) return fin(r);
    if (Resultat e = ctx.fichier(Fic_Articles).ecrire(numero, article)) return fin(e);
    if (nouveau) ctx.NombreArticles = numero;
    return fin(garde.valider());
}

// Looks in this dossier first, then in the others. trouve with numero 0 means that the article was
// found elsewhere and has no record here yet; trouve false with no error means a blank or unknown
// code.
Resultat ChercherArticleEtoile(Contexte& ctx, std::string_view code, ArticleEtoile& resultat)
{
    resultat = ArticleEtoile{};
    const std::string texte = ajusterTexte(code, kLongueurCode);
    if (droiteSansBlancs(texte).empty()) return std::nullopt;
    if (Resultat r = TrouverArticle(ctx, texte, resultat.numero)) return r;
    if (resultat.numero != 0) {
        if (Resultat r = LireArticle(ctx, resultat.numero, resultat.article)) return r;
        resultat.trouve = true;
        return std::nullopt;
    }
    // Found in another dossier, the article is created here with no stock.
    if (Resultat r = ChercherArticleAutresDossiers(ctx, texte, resultat.article, resultat.trouve)) return r;
    if (resultat.trouve) resultat.article.Stock = 0.0;
    return std::nullopt;
}

std::string CompteArticleAffiche(const Contexte& ctx, int16_t compte)
{
    return compte == 0 ? std::string("4718") : NumeroCompteCourt(NumeroCompteG(ctx, compte));
}

// The four general accounts are required; the analytic one may be left blank. The first fault
// stops the check, champ and indice telling the caller which field it is; accounts already
// resolved stay in article.
Resultat ResoudreComptesArticle(const Contexte& ctx, const ComptesSaisis& saisis, Enr_Article& article,
                                ChampArticle& champ, int& indice)
{
    for (std::size_t i = 0; i < 4; ++i) {
        if (Resultat r = IndexCompteGSaisi(ctx, saisis.comptes[i], article.Comptes[i])) return r;
        if (article.Comptes[i] == 0) {
            champ = ChampArticle::Compte;
            indice = static_cast<int>(i);
            return Erreur{kMsgCompteGeneralInconnu, {}, {}};
        }
    }
    if (Resultat r = IndexCompteA(ctx, saisis.compteA, article.CompteA)) return r;
    if (article.CompteA == 0 && !sansBlancs(saisis.compteA).empty()) {
        champ = ChampArticle::CompteA;
        return Erreur{kMsgCompteAnalytiqueInconnu, {}, {}};
    }
    return std::nullopt;
}

// The checks come before the write and fill the local a, so a refused entry leaves the files
// untouched.
Resultat ValiderArticle(Contexte& ctx, const SaisieArticle& saisie, int16_t& numero, ChampArticle& champ,
                        int& indice)
{
    champ = ChampArticle::Aucun;
    indice = 0;
    int16_t existant = 0;
    if (Resultat r = TrouverArticle(ctx, saisie.code, existant)) return r;
    // Changing article 5 under its own code passes; a new article with the code of 5 is refused,
    // as existant is 5 and numero is not.
    if ((existant != 0 && existant != numero) || droiteSansBlancs(saisie.code).empty()) {
        champ = ChampArticle::Code;
        return Erreur{kMsgCodeArticleIncorrect, {}, {}};
    }
    Enr_Article a;
    const bool nouveau = numero <= 0 || numero > ctx.NombreArticles;
    // An existing record is read first, so that the fields not taken from the entry keep their
    // values, Code, Stock and Reserve among them.
    if (!nouveau)
        if (Resultat r = LireArticle(ctx, numero, a)) return r;
    if (Resultat r = ResoudreComptesArticle(ctx, saisie.comptes, a, champ, indice)) return r;
    if (nouveau) {
        a.Code = ajusterTexte(saisie.code, kLongueurCode);
        a.Stock = 0.0;
        a.Reserve = std::string(6, ' ');
    }
    a.Designation = ajusterTexte(saisie.designation, 40);
    // Ranks outside 0 to 4 are brought to the nearest end: 7 becomes 4 and -1 becomes 0.
    a.CodeTVA = static_cast<uint8_t>(std::clamp(saisie.rangTVA, 0, 4));
    a.PrixTTC = ArrondirCentimes(saisie.prixTTC);
    a.PoidsUnitaire = saisie.poids;
    a.EnVente.assign(1, saisie.enVente ? 'O' : 'N');
    if (nouveau) numero = 0;
    return EcrireArticle(ctx, numero, a);
}
