/*
 * Saves a stock movement together with the article it changes, and lists the movements of one
 * article beside its recorded stock. ValiderMouvement works in stages: checks and lookups first,
 * then the new article state computed in memory, then the writes under one GardeEcritures. The
 * record counts kept in the context decide what is new and what exists, so the files are opened
 * before these counts are used.
 */
#include "sales/mouvements_stock.h"

#include "common/cp1252.h"
#include "common/dates.h"
#include "common/texte.h"
#include "storage/contexte.h"
#include "storage/registre.h"
#include "storage/transaction_fichiers.h"

namespace {

constexpr std::size_t kLongueurMouvement = Disposition<Enr_MouvementStock>::taille;

Resultat compterMouvements(Contexte& ctx)
{
    // Remembers whether the caller already had the file open, so that only a file opened here is
    // closed again.
    const bool ouvert = ctx.fichier(Fic_MouvementsStock).estOuvert();
    Resultat r = OuvrirFichier(ctx, Fic_MouvementsStock);
    if (!ouvert) FermerFichier(ctx, Fic_MouvementsStock);
    return r;
}

Resultat compterArticles(Contexte& ctx)
{
    const bool ouvert = ctx.fichier(Fic_Articles).estOuvert();
    Resultat r = OuvrirFichier(ctx, Fic_Articles);
    if (!ouvert) FermerFichier(ctx, Fic_Articles);
    return r;
}

} // namespace

Resultat LireMouvement(Contexte& ctx, int16_t numero, Enr_MouvementStock& mouvement)
{
    const bool ouvert = ctx.fichier(Fic_MouvementsStock).estOuvert();
    if (Resultat r = OuvrirFichier(ctx, Fic_MouvementsStock)) return r;
    Resultat r = ctx.fichier(Fic_MouvementsStock).lire(numero, mouvement);
    if (!ouvert) FermerFichier(ctx, Fic_MouvementsStock);
    return r;
}

Resultat ValiderMouvement(Contexte& ctx, const SaisieMouvement& saisie, BilanMouvement& bilan, ChampArticle& champ,
                          int& indice)
{
    // The outputs are reset first so that a field marked by an earlier attempt does not remain
    // marked.
    bilan = BilanMouvement{};
    champ = ChampArticle::Aucun;
    indice = 0;
    if (droiteSansBlancs(saisie.code).empty()) {
        champ = ChampArticle::Code;
        return Erreur{kMsgCodeArticleVide, {}, {}};
    }
    const std::optional<std::string> date = LireDate(saisie.date);
    if (!date) {
        champ = ChampArticle::Date;
        return Erreur{kMsgMouvementDateIncorrecte, {}, {}};
    }
    // Filled ahead of the save, so the date is present even when a later check fails; the other
    // results are set only after the writes are confirmed.
    bilan.date = *date;
    Enr_Article article = saisie.article;
    if (Resultat r = ResoudreComptesArticle(ctx, saisie.comptes, article, champ, indice)) return r;

    if (Resultat r = compterMouvements(ctx)) return r;
    if (Resultat r = compterArticles(ctx)) return r;
    // With 12 movements on file, 0 and 13 mean a new movement, while 5 edits record 5.
    const bool nouveau = saisie.numero <= 0 || saisie.numero > ctx.NombreMouvementsStock;
    Enr_MouvementStock mouvement;
    double quantiteInitiale = 0.0;
    // Zero stands for an article still to be created, and the steps below branch on it.
    int16_t numeroArticle = 0;
    if (nouveau) {
        if (Resultat r = TrouverArticle(ctx, saisie.code, numeroArticle)) return r;
    } else {
        // The article of a stored movement stays the one it names, and the
        // quantity taken back is the one stored, whatever the window kept.
        if (Resultat r = LireMouvement(ctx, saisie.numero, mouvement)) return r;
        numeroArticle = mouvement.Article;
        quantiteInitiale = mouvement.Quantite;
        // A stored article number outside the file cannot be followed, so the typed code is looked
        // up instead.
        if (numeroArticle < 1 || numeroArticle > ctx.NombreArticles)
            if (Resultat r = TrouverArticle(ctx, saisie.code, numeroArticle)) return r;
    }
    mouvement.Quantite = ArrondirCentimes(saisie.quantite);
    mouvement.CoutUnitaire = ArrondirCentimes(saisie.coutUnitaire);
    // The test uses the rounded quantity, so a new movement of 0.004 is not written. An existing
    // movement brought to 0 still is, since its record must match the stock it gives back.
    const bool ecrireMouvement = !(nouveau && mouvement.Quantite == 0.0);
    // Room for what will be created, before anything is written.
    if (numeroArticle == 0 && ctx.NombreArticles >= kMaxArticles)
        return ErreurHP2(kHp2FichierVentesPlein,
                         {CheminFichier(ctx, Fic_Articles).filename().string(), std::to_string(kMaxArticles)});
    if (nouveau && ecrireMouvement && ctx.NombreMouvementsStock >= kMaxMouvementsStock)
        return ErreurHP2(kHp2FichierVentesPlein, {CheminFichier(ctx, Fic_MouvementsStock).filename().string(),
                                                  std::to_string(kMaxMouvementsStock)});

    Enr_Article stocke;
    // Code, sale flag, reserve and stock come from the record just read, not from the window,
    // whose copy may be out of date.
    if (numeroArticle != 0) {
        if (Resultat r = LireArticle(ctx, numeroArticle, stocke)) return r;
        article.Code = stocke.Code;
        article.EnVente = stocke.EnVente;
        article.Reserve = stocke.Reserve;
        article.Stock = stocke.Stock;
    } else {
        article.Code = ajusterTexte(saisie.code, 8);
        article.Stock = 0.0;
        article.EnVente.assign(1, 'O');
        article.Reserve = std::string(6, ' ');
    }
    article.Designation = ajusterTexte(article.Designation, 40);
    article.PrixTTC = ArrondirCentimes(article.PrixTTC);
    // Takes back the old quantity and applies the new one: a stock of 50 with a movement changed
    // from 10 to 4 becomes 44. For a new movement the quantity taken back is 0.
    article.Stock = ArrondirCentimes(article.Stock - quantiteInitiale + mouvement.Quantite);

    // The article (and its code in the index) and the movement are one group
    // of writes: a save stopped or refused half-way leaves the stock as it
    // was, so that saving again moves it once.
    const bool articleCree = numeroArticle == 0;
    GardeEcritures garde(ctx);
    // The article goes first, since the movement stores its number.
    if (Resultat r = EcrireArticle(ctx, numeroArticle, article)) return r;
    int16_t numero = 0;
    if (ecrireMouvement) {
        mouvement.Article = numeroArticle;
        mouvement.Date = *date;
        mouvement.Libelle = ajusterTexte(saisie.libelle, 40);
        numero = nouveau ? static_cast<int16_t>(ctx.NombreMouvementsStock + 1) : saisie.numero;
        if (Resultat r = OuvrirFichier(ctx, Fic_MouvementsStock)) return r;
        Resultat r = ctx.fichier(Fic_MouvementsStock).ecrire(numero, mouvement);
        // The count grows only after a successful write, so a failed one does not announce a
        // record that is absent.
        if (!r && nouveau) ctx.NombreMouvementsStock = numero;
        FermerFichier(ctx, Fic_MouvementsStock);
        if (r) return r;
    }
    if (Resultat r = garde.valider()) return r;
    // Reached only once the group is confirmed, so the summary does not report a save that failed.
    bilan.article = numeroArticle;
    bilan.articleCree = articleCree;
    bilan.stock = article.Stock;
    bilan.mouvementEcrit = ecrireMouvement;
    bilan.mouvement = numero;
    return std::nullopt;
}

Resultat ListerMouvementsArticle(Contexte& ctx, int16_t article, ListeMouvements& liste)
{
    liste = ListeMouvements{};
    if (article == 0) return Erreur{kMsgArticleManquant, {}, {}};
    Enr_Article a;
    if (Resultat r = LireArticle(ctx, article, a)) return r;
    if (Resultat r = OuvrirFichier(ctx, Fic_MouvementsStock)) return r;
    std::string octets;
    const int64_t n = ctx.NombreMouvementsStock;
    // An empty file skips the block read and yields an empty list, not an error.
    Resultat r = n > 0 ? ctx.fichier(Fic_MouvementsStock).lireBloc(1, n, octets) : Resultat{};
    FermerFichier(ctx, Fic_MouvementsStock);
    if (r) return r;
    double total = 0.0;
    for (int64_t i = 0; i < n; ++i) {
        const std::string_view o = std::string_view(octets).substr(static_cast<std::size_t>(i) * kLongueurMouvement,
                                                                   kLongueurMouvement);
        const auto m = lire<Enr_MouvementStock>(o);
        if (m.Article != article) continue;
        // Record numbers start at 1 while the block is indexed from 0.
        liste.lignes.push_back({static_cast<int16_t>(i + 1), m});
        total += m.Quantite;
    }
    liste.stock = a.Stock;
    // Movements totalling 100 against a recorded stock of 70 mean that 30 went out through sales.
    liste.ventes = ArrondirCentimes(total - a.Stock);
    return std::nullopt;
}
