/*
 * Saves an invoice or an order from the texts of its window, and builds the accounting entry of an
 * invoice. NouvelleFacture and AfficherClientFacture fill the window's structure;
 * EnregistrerFacture checks it, works out lines, articles and entry in memory, then writes them as
 * one group. The checks and the preparation share one Recherches, so both resolve an account or an
 * article code the same way. The structure is also working state: dates, default types, line range
 * and customer number are put into it on the way. Orders take the same path without stock, balance
 * or entry.
 */
#include "sales/facture.h"

#include "sales/articles.h"

#include "common/cp1252.h"
#include "common/dates.h"
#include "common/texte.h"
#include "ledger/comptabilisation.h"
#include "ledger/comptes.h"
#include "parties/clients.h"
#include "parties/notes_client.h"
#include "sales/piece_vente.h"
#include "storage/contexte.h"
#include "storage/registre.h"
#include "storage/transaction_fichiers.h"

#include <algorithm>
#include <cmath>
#include <initializer_list>
#include <map>
#include <set>
#include <string_view>

namespace {

// Roles handed to IndexCompteStandard, which gives the record of the matching account in the open
// chart. kRoleAttente fills the account slots of a new article that nobody has chosen yet; the
// other two take the cents by which an entry misses its header's total.
constexpr int32_t kRoleAttente = 4718;
constexpr int32_t kRoleEcartDebit = 6588;
constexpr int32_t kRoleEcartCredit = 7588;
// Article, customer and piece numbers are held in int16_t, whose largest value this is. Sums
// compared with it are made as int, before any narrowing.
constexpr int kLimite16 = 32767;

// Texts joined end to end (appends, so no temporary is copied in front of another).
std::string joindre(std::initializer_list<std::string_view> morceaux)
{
    std::string r;
    for (const std::string_view m : morceaux) r.append(m);
    return r;
}

// Gives a text at the length its field can hold but without the padding, so two texts that differ
// only past character n, or by blanks at the end, compare equal.
std::string coupe(std::string_view texte, std::size_t n) { return droiteSansBlancs(ajusterTexte(texte, n)); }

// A cell that is not a number counts as 0 instead of refusing the line.
double nombreCellule(std::string_view cellule) { return EstNumerique(cellule) ? LireMontant(cellule) : 0.0; }

// Whole cents make the sums of an entry exact. Rounding again after the multiplication matters:
// 0.29 * 100 is slightly under 29 in a double, and a plain cast would give 28.
int64_t centimes(double montant) { return std::llround(ArrondirCentimes(montant) * 100.0); }

RefusFacture refus(int message, int onglet, ChampFacture champ, std::vector<std::string> mots = {})
{
    RefusFacture r;
    r.messages.push_back(Erreur{message, std::move(mots), {}});
    r.onglet = onglet;
    r.champ = champ;
    return r;
}

// `ligne` starts at 1, unlike the positions in `lignes`. Message 0 leaves `messages` empty, for a
// refusal that only has to move the focus.
RefusFacture refusLigne(int message, int ligne, int colonne, std::vector<std::string> mots = {})
{
    RefusFacture r;
    if (message) r.messages.push_back(Erreur{message, std::move(mots), {}});
    r.onglet = 1;
    r.champ = ChampFacture::Ligne;
    r.ligne = ligne;
    r.colonne = colonne;
    return r;
}

RefusFacture refusErreur(Erreur e)
{
    RefusFacture r;
    r.messages.push_back(std::move(e));
    return r;
}


// The row of the dossier's VAT codes whose text is the cell's: the last one
// when several codes share a text; 0 when none has it.
uint8_t codeTvaDeCellule(const Contexte& ctx, std::string_view cellule)
{
    uint8_t k = 0;
    for (std::size_t i = 0; i < 5; ++i)
        if (droiteSansBlancs(ctx.DossierCommercialCourant.CodesTVA[i].Code) == droiteSansBlancs(cellule)) k = uint8_t(i);
    return k;
}

// ---- checks 1 to 11 ----

std::optional<RefusFacture> verifierDates(const Contexte& ctx, SaisieFacture& s)
{
    // Both dates are optional and stay unset when blank, so the exchange below runs only when the
    // two are given. An accepted date is put back into `s` in the form LireDate returns.
    std::optional<std::string> du, au;
    if (!droiteSansBlancs(s.dateIni).empty()) {
        du = LireDate(s.dateIni);
        if (!du) return refus(kMsgDateIncorrecte, 0, ChampFacture::DateIni);
        s.dateIni = *du;
    }
    if (!droiteSansBlancs(s.dateFin).empty()) {
        au = LireDate(s.dateFin);
        if (!au) return refus(kMsgDateIncorrecte, 0, ChampFacture::DateFin);
        s.dateFin = *au;
    }
    // Dates given in reverse order are swapped rather than refused.
    if (du && au && CleDate(*au) < CleDate(*du)) std::swap(s.dateIni, s.dateFin);

    const std::optional<std::string> date = LireDate(s.dateFacturation);
    if (!date) return refus(kMsgDateIncorrecte, 1, ChampFacture::DateFacturation);
    s.dateFacturation = *date;
    if (s.genre == GenrePiece::Commande) {
        // An order may carry any date; its Echeance only keeps the date the
        // window proposed, and must never read as the mark of a closed order.
        const std::optional<std::string> proposee = LireDate(s.echeance);
        s.echeance = proposee ? *proposee : *date;
        return std::nullopt;
    }
    const int32_t cle = CleDate(*date);
    // The last validated day is itself closed, while the first and last days of the fiscal year
    // are allowed. With entries validated up to 31 March, an invoice of 31 March is refused and
    // one of 1 April passes, as long as the year contains it.
    if (cle <= ctx.CleValidation || cle < ctx.CleDebutExercice || cle > ctx.CleFinExercice) {
        RefusFacture r = refus(kMsgFactureDateHorsExercice, 1, ChampFacture::DateFacturation);
        r.messages.push_back(Erreur{kMsgFactureHorsPeriode, {}, {}});
        return r;
    }
    const std::optional<std::string> echeance = LireDate(s.echeance);
    if (!echeance) return refus(kMsgDateIncorrecte, 1, ChampFacture::Echeance);
    s.echeance = *echeance;
    return std::nullopt;
}

// The customer record and the header's copy of it, from the window.
void remplirClientEtEntete(const Contexte& ctx, SaisieFacture& s)
{
    // The typed fields go into the customer record first and the header copies them from there, so
    // the piece and the customer cannot disagree about a cut or a default. The account, the sector
    // and the customer number are not settled yet; verifierEnteteEtLignes fills them next.
    Enr_Client& c = s.client;
    Enr_PieceVente& e = s.entete;
    c.Code = coupe(s.codeClient, 6);
    if (droiteSansBlancs(s.typeClient).empty()) s.typeClient = "CLIENT";
    c.TypeClient = coupe(s.typeClient, 15);
    c.AssujettiTVA = s.sousTVA ? 1 : 0;
    c.Civilite = s.civilite;
    c.Nom = s.nom;
    c.Adresse1 = s.adresse1;
    c.Adresse2 = s.adresse2;
    c.Adresse3 = s.adresse3;
    const bool livraisonVide = droiteSansBlancs(s.civiliteLivraison + s.nomLivraison + s.adresse1Livraison
                                                + s.adresse2Livraison + s.adresse3Livraison)
                                   .empty();
    // An empty delivery block means the main address and is stored as a copy of it.
    // AfficherClientFacture does the reverse and shows an equal second address as blank, so
    // displaying and saving a customer keeps the two together when the main address changes.
    if (livraisonVide) {
        CopierAdresseDansSeconde(c);
    } else {
        c.CiviliteLivraison = s.civiliteLivraison;
        c.NomLivraison = s.nomLivraison;
        c.Adresse1Livraison = s.adresse1Livraison;
        c.Adresse2Livraison = s.adresse2Livraison;
        c.Adresse3Livraison = s.adresse3Livraison;
    }
    c.Qualite = coupe(s.qualite, 20);
    c.QualiteDu = s.dateIni;
    c.QualiteAu = s.dateFin;
    c.Telephones = TelephonesJoints(s.telephones[0], s.telephones[1], s.telephones[2]);
    c.Courriel = s.courriel;
    c.Autres = AutresJoints(s.autres[0], s.autres[1], s.autres[2]);
    // The clamp to 0-3 protects later code: the category indexes the four account slots of an
    // article.
    c.Categorie = uint8_t(std::clamp(s.categorie, 0, 3));
    c.CodePays = s.codePays;
    c.NumeroTVA = s.numeroTVA;

    e.CodeClient = c.Code;
    e.TypeClient = c.TypeClient;
    e.Civilite = c.Civilite;
    e.Nom = c.Nom;
    e.Adresse1 = c.Adresse1;
    e.Adresse2 = c.Adresse2;
    e.Adresse3 = c.Adresse3;
    e.CiviliteLivraison = c.CiviliteLivraison;
    e.NomLivraison = c.NomLivraison;
    e.Adresse1Livraison = c.Adresse1Livraison;
    e.Adresse2Livraison = c.Adresse2Livraison;
    e.Adresse3Livraison = c.Adresse3Livraison;
    e.AssujettiTVA = c.AssujettiTVA;
    e.Categorie = c.Categorie;
    e.CodePays = c.CodePays;
    e.NumeroTVA = c.NumeroTVA;
    e.Date = s.dateFacturation;
    e.Echeance = s.echeance;
    (void)ctx;
}

// The look-ups of one save, each made once: the account typed on many
// lines reads the chart once, the article codes are read once for the checks
// and the lines.
struct Recherches {
    // Keyed by the text as typed, so two spellings of one account take two entries. std::less<>
    // lets a string_view be looked up without building a string.
    std::map<std::string, int16_t, std::less<>> comptesG, comptesA;
    IndexArticles articles;
    bool articlesLus = false;

    Resultat compteG(const Contexte& ctx, std::string_view saisie, int16_t& compte)
    {
        auto it = comptesG.find(saisie);
        if (it == comptesG.end()) {
            // A failed read is returned and not remembered, so a later call tries again. An
            // unknown account is remembered, as 0.
            if (Resultat r = IndexCompteGSaisi(ctx, saisie, compte)) return r;
            it = comptesG.emplace(std::string(saisie), compte).first;
        }
        compte = it->second;
        return std::nullopt;
    }
    Resultat compteA(const Contexte& ctx, std::string_view saisie, int16_t& compte)
    {
        auto it = comptesA.find(saisie);
        if (it == comptesA.end()) {
            if (Resultat r = IndexCompteA(ctx, saisie, compte)) return r;
            it = comptesA.emplace(std::string(saisie), compte).first;
        }
        compte = it->second;
        return std::nullopt;
    }
    Resultat chargerArticles(Contexte& ctx)
    {
        // The codes stay as they were when first read. Articles this save creates are not among
        // them, which is why preparerLignes keeps its own nouveauxCodes.
        if (articlesLus) return std::nullopt;
        if (Resultat r = ChargerIndexArticles(ctx, articles)) return r;
        articlesLus = true;
        return std::nullopt;
    }
};

std::optional<RefusFacture> verifierEnteteEtLignes(Contexte& ctx, SaisieFacture& s, const QuestionsFacture& q,
                                                   Recherches& recherches)
{
    // The order of the checks decides which refusal the user meets first. The dates also have to
    // come before remplirClientEtEntete, which copies them into the header in the form
    // verifierDates leaves them.
    if (std::optional<RefusFacture> r = verifierDates(ctx, s)) return r;
    if (droiteSansBlancs(s.codeClient).empty()) return refus(kMsgFactureClientManquant, -1, ChampFacture::CodeClient);
    remplirClientEtEntete(ctx, s);

    if (Resultat r = IndexCompteGSaisi(ctx, s.compteGClient, s.entete.CompteG)) return RefusFacture{{*r}};
    if (s.entete.CompteG == 0) return refus(kMsgFactureCompteGInconnu, 0, ChampFacture::CompteGClient);
    s.client.CompteG = s.entete.CompteG;
    s.entete.Secteur = IndexSecteur(ctx, s.secteur);
    if (s.entete.Secteur == 0) return refus(kMsgFactureSecteurInconnu, 0, ChampFacture::Secteur);
    s.client.Secteur = s.entete.Secteur;
    s.entete.Journal = IndexJournal(ctx, s.journal);
    if (s.entete.Journal == 0) return refus(kMsgFactureJournalInconnu, 0, ChampFacture::Journal);

    // Record 0 in entete.Client is not a refusal: it marks a customer to be created, which
    // ecrireClient does inside the write group.
    if (Resultat r = TrouverClient(ctx, s.client.Code, s.entete.Client)) return RefusFacture{{*r}};
    if (droiteSansBlancs(s.typePiece).empty())
        s.typePiece = s.genre == GenrePiece::Commande ? TypeCommandeParDefaut(ctx) : TypeFactureParDefaut(ctx);
    s.entete.TypePiece = coupe(s.typePiece, 22);
    s.entete.ModeReglement = coupe(s.modeReglement, 12);

    if (!s.lignes.empty())
        if (Resultat r = recherches.chargerArticles(ctx)) return RefusFacture{{*r}};
    const IndexArticles& articles = recherches.articles;
    for (std::size_t i = 0; i < s.lignes.size(); ++i) {
        const LigneFacture& l = s.lignes[i];
        const int rang = int(i) + 1;
        // Only the existence of the accounts matters in this loop and the numbers are dropped.
        // preparerLignes asks for them again and gets them from the memory of Recherches, without
        // a second read.
        int16_t compte = 0;
        if (Resultat r = recherches.compteG(ctx, l.cellule(kColCompteG), compte)) return RefusFacture{{*r}};
        if (compte == 0) return refusLigne(kMsgFactureCompteGInconnu, rang, kColCompteG);
        if (!droiteSansBlancs(l.cellule(kColCompteA)).empty()) {
            if (Resultat r = recherches.compteA(ctx, l.cellule(kColCompteA), compte)) return RefusFacture{{*r}};
            if (compte == 0) return refusLigne(kMsgFactureCompteAInconnu, rang, kColCompteA);
        }
        const std::string code = coupe(l.cellule(kColCode), 8);
        if (code.empty()) return refusLigne(kMsgFactureCodeArticleManquant, rang, kColCode);
        // An unknown code passes only when the window supplied creerArticle and the answer is yes;
        // without that question the line is refused. The refusal carries no message, since the
        // question stands in for it.
        if (articles.chercher(code) == 0 && !(q.creerArticle && q.creerArticle(code)))
            return refusLigne(0, rang, kColCode);
    }
    // The limit is tested on the absolute value in whole cents, so a large credit is refused like
    // a large charge, and a total equal to the limit is already too much.
    const int64_t total = TotalPieceCentimes(s.lignes);
    s.entete.TotalTTC = double(total) / 100.0;
    if (std::llabs(total) >= int64_t(kLimiteMontant * 100)) return refus(kMsgFactureTotalTropGrand, 1, ChampFacture::Aucun);
    return std::nullopt;
}

// ---- articles and lines worked out before any write ----

struct Preparation {
    // These results are complete before the first write. The map of articles is ordered by record
    // number, and ecrireArticles relies on that order to create the new ones in sequence.
    std::vector<Enr_LignePieceVente> lignes;
    std::map<int16_t, Enr_Article> articles;   // every article written, as it will be
    std::map<int16_t, double> mouvements;      // stock change by article
    int nouveauxArticles = 0;
};

// Gives the question to put about an article whose typed values differ from the stored ones, one
// paragraph for each difference. An empty text means that nothing differs, and preparerLignes then
// asks nothing. Of the four sales accounts, only the one of the customer's category is compared.
std::string texteArticleChange(const Contexte& ctx, const Enr_Article& nouveau, const Enr_Article& stocke, int categorie,
                               int16_t attente)
{
    const auto d = [](const std::string& s) { return droiteSansBlancs(s); };
    const auto& tva = ctx.DossierCommercialCourant.CodesTVA;
    std::string t;
    if (d(nouveau.Designation) != d(stocke.Designation))
        t += joindre({"> Le LIBELLE : « ", d(nouveau.Designation), " » au lieu de « ", d(stocke.Designation), " »\r\n"});
    // Half a cent is the threshold, so the tiny residue of a computed price, such as 12.0000001
    // against 12.00, does not count as a change.
    if (std::fabs(nouveau.PrixTTC - stocke.PrixTTC) >= 0.005)
        t += joindre({"> Le PRIX UNITAIRE TTC : ", TexteMontantDevise(ctx, nouveau.PrixTTC, "#,##0.00"), " au lieu de ",
                      TexteMontantDevise(ctx, stocke.PrixTTC, "#,##0.00"), "\r\n"});
    // The min keeps a row number read from a record inside the five VAT codes.
    if (nouveau.CodeTVA != stocke.CodeTVA)
        t += joindre({"> Le CODE TVA : « ", d(tva[std::min<std::size_t>(nouveau.CodeTVA, 4)].Code), " » au lieu de « ",
                      tva[std::min<std::size_t>(stocke.CodeTVA, 4)].Code, " »\r\n"});
    const std::size_t cat = std::size_t(categorie);
    // A slot that holds the waiting account is filled without asking: preparerLignes puts that
    // account in the slots of a new article, and it stays there until a customer of the category
    // is billed.
    if (nouveau.Comptes[cat] != stocke.Comptes[cat] && stocke.Comptes[cat] != attente)
        t += joindre({"> Le COMPTE : « ", NumeroLibelleCompteG(ctx, nouveau.Comptes[cat]), " » au lieu de « ",
                      NumeroLibelleCompteG(ctx, stocke.Comptes[cat]), " »\r\n"});
    if (nouveau.CompteA != stocke.CompteA) {
        if (nouveau.CompteA != 0) {
            t += joindre({"> Utilisation du compte analytique : « ", LibelleCompteA(ctx, nouveau.CompteA), " »"});
            if (stocke.CompteA != 0) t += joindre({" au lieu de « ", LibelleCompteA(ctx, stocke.CompteA), " »"});
            t += "\r\n";
        } else {
            t += joindre({"> Suppression du compte analytique : « ", LibelleCompteA(ctx, stocke.CompteA), " »\r\n"});
        }
    }
    if (nouveau.PoidsUnitaire != stocke.PoidsUnitaire)
        t += joindre({"> Le POIDS : ", FormaterNombre(nouveau.PoidsUnitaire, "#,##0"), " g au lieu de ",
                      FormaterNombre(stocke.PoidsUnitaire, "#,##0"), " g\r\n"});
    if (t.empty()) return t;
    return joindre({"DES DONNEES DE L'ARTICLE DE CODE « ", d(stocke.Code), " » ONT CHANGE :\r\n\r\n", t,
                    "\r\n\r\nFAUT-IL ENREGISTRER CES CHANGEMENTS ?"});
}

Resultat preparerLignes(Contexte& ctx, const SaisieFacture& s, const QuestionsFacture& q, Preparation& p,
                        Recherches& recherches)
{
    const int categorie = s.entete.Categorie;
    const std::size_t cat = std::size_t(categorie);
    const auto& tva = ctx.DossierCommercialCourant.CodesTVA;
    int16_t attente = 0;
    if (Resultat r = IndexCompteStandard(ctx, kRoleAttente, attente)) return r;
    // Codes created by earlier lines of this piece. The index cannot know them, and without this
    // map a new code typed on two lines would create two articles.
    std::map<std::string, int16_t> nouveauxCodes;
    if (!s.lignes.empty())
        if (Resultat r = recherches.chargerArticles(ctx)) return r;
    const IndexArticles& index = recherches.articles;
    if (Resultat r = OuvrirFichier(ctx, Fic_Articles)) return r;
    // Closes the articles file on the early returns of the loop as well as at its end.
    struct Fermeture {
        Contexte& ctx;
        ~Fermeture() { FermerFichier(ctx, Fic_Articles); }
    } fermeture{ctx};
    // One article read per line: the file is mapped in memory for the loop.
    if (s.lignes.size() > 1)
        if (Resultat r = ctx.fichier(Fic_Articles).garderImage()) return r;

    // The stock the invoice's old lines took goes back first (orders never move stock).
    const bool stock = s.genre == GenrePiece::Facture;
    // A last line below the first marks a piece without lines, as NouvelleFacture sets it, so
    // there is nothing to give back. The new quantities are taken off further down: an invoice
    // that took 5 and now takes 3 ends with a movement of 5 - 3 = +2, and a stock of 10 becomes
    // 12.
    if (stock && s.entete.DerniereLigne >= s.entete.PremiereLigne && s.numero <= ctx.NombreFactures) {
        Enr_PieceVente stocke;
        std::vector<Enr_LignePieceVente> anciennes;
        if (Resultat r = LirePieceVente(ctx, Fic_Factures, Fic_LignesFactures, s.numero, stocke, anciennes)) return r;
        for (const Enr_LignePieceVente& l : anciennes)
            if (l.Article > 0 && l.Article <= ctx.NombreArticles) p.mouvements[l.Article] += l.Quantite;
    }

    for (const LigneFacture& cellules : s.lignes) {
        Enr_LignePieceVente l;
        const std::string code = coupe(cellules.cellule(kColCode), 8);
        int16_t numero = 0;
        if (auto n = nouveauxCodes.find(code); n != nouveauxCodes.end()) numero = n->second;
        else numero = index.chercher(code);

        Enr_Article stocke;
        // When an earlier line has already changed this article, its version is the one to compare
        // with. Reading the record again would lose that change and put the same question twice.
        if (auto a = p.articles.find(numero); numero && a != p.articles.end()) stocke = a->second;
        else if (numero) {
            if (Resultat r = ctx.fichier(Fic_Articles).lire(numero, stocke)) return r;
        }
        Enr_Article article = stocke;
        // A new article starts with the waiting account in its four slots; the slot of this
        // customer's category takes the typed account below.
        if (!numero) article.Comptes.fill(attente);

        l.CodeArticle = code;
        article.Code = code;
        l.Designation = coupe(cellules.cellule(kColDesignation), 40);
        article.Designation = l.Designation;
        const uint8_t k = codeTvaDeCellule(ctx, cellules.cellule(kColTVA));
        l.CodeTVA = k;
        article.CodeTVA = k;
        // For categories 2 and 3 the line carries no tax and its price is a net one, while the
        // article keeps a price with tax. A price of 100.00 under a 20 % code stays 100.00 at rate
        // 0 on the line and becomes 120.00 in the article.
        l.TauxTVA = categorie <= 1 ? tva[k].Taux : 0.0;
        l.PrixTTC = nombreCellule(cellules.cellule(kColPrix));
        l.Remise = RemiseDeCellule(cellules.cellule(kColRemise));
        l.Quantite = nombreCellule(cellules.cellule(kColQuantite));
        l.PoidsUnitaire = nombreCellule(cellules.cellule(kColPoids));
        article.PrixTTC = categorie >= 2 ? ArrondirCentimes(l.PrixTTC * (1.0 + tva[k].Taux / 100.0)) : l.PrixTTC;
        if (Resultat r = recherches.compteG(ctx, cellules.cellule(kColCompteG), l.CompteG)) return r;
        article.Comptes[cat] = l.CompteG;
        l.CompteA = 0;
        if (!droiteSansBlancs(cellules.cellule(kColCompteA)).empty())
            if (Resultat r = recherches.compteA(ctx, cellules.cellule(kColCompteA), l.CompteA)) return r;
        article.CompteA = l.CompteA;
        article.PoidsUnitaire = l.PoidsUnitaire;

        if (numero) {
            // The question names the accounts: one that could not be read is said instead of asked about.
            VeilleLectures veille(ctx);
            const std::string question = texteArticleChange(ctx, article, stocke, categorie, attente);
            if (Resultat r = veille.echec()) return r;
            // A "no", or a window that supplies no question, puts the stored values back into the
            // article only. The line keeps what was typed, so one piece can depart from the
            // article without changing it.
            if (!question.empty() && !(q.changerArticle && q.changerArticle(question))) {
                article.Designation = stocke.Designation;
                article.PrixTTC = stocke.PrixTTC;
                article.CodeTVA = stocke.CodeTVA;
                article.Comptes[cat] = stocke.Comptes[cat];
                article.CompteA = stocke.CompteA;
                article.PoidsUnitaire = stocke.PoidsUnitaire;
            }
            article.EnVente = stocke.EnVente;
            article.Reserve = stocke.Reserve;
            // The stock stays as stored here. ecrireArticles applies the summed movement once,
            // however many lines name the article.
            article.Stock = stocke.Stock;
        } else {
            ++p.nouveauxArticles;
            if (int(ctx.NombreArticles) + p.nouveauxArticles > kLimite16)
                return Erreur{kMsgFichierPlein, {CheminFichier(ctx, Fic_Articles).filename().string(), "32767"}, {}};
            // Numbers are given from the count without raising it: with 120 articles, two new
            // codes get 121 and 122. NombreArticles itself moves when EcrireArticle writes them,
            // inside the write group.
            numero = int16_t(ctx.NombreArticles + p.nouveauxArticles);
            nouveauxCodes[code] = numero;
            article.Stock = 0.0;
            article.EnVente.assign(1, 'O');
            article.Reserve = std::string(6, ' ');
        }
        l.Article = numero;
        p.articles[numero] = article;
        if (stock) p.mouvements[numero] -= l.Quantite;
        p.lignes.push_back(l);
    }
    return std::nullopt;
}

// ---- writes ----

Resultat ecrireArticles(Contexte& ctx, Preparation& p)
{
    if (p.mouvements.empty() && p.articles.empty()) return std::nullopt;
    // Files 32 and 36 held open for the run of articles.
    if (Resultat r = OuvrirFichier(ctx, Fic_Articles)) return r;
    if (Resultat r = OuvrirFichier(ctx, Fic_CodesArticles)) return r;
    Resultat r;
    // An article that only the old lines named is missing from p.articles. Its stored record is
    // read here, or the stock given back to it would never be written.
    for (const auto& [numero, mouvement] : p.mouvements) {
        if (p.articles.count(numero)) continue;
        Enr_Article a;
        if ((r = LireArticle(ctx, numero, a))) break;
        p.articles[numero] = a;
    }
    if (!r)
        for (auto& [numero, article] : p.articles) {
            // An article without a movement gets 0 from the map, so an order rewrites it with its
            // stock unchanged. With 10 in stock, 5 given back and 8 taken now, the movement is -3
            // and 7 is written.
            article.Stock = ArrondirCentimes(article.Stock + p.mouvements[numero]);
            int16_t ecrit = numero;
            if ((r = EcrireArticle(ctx, ecrit, article))) break;
            // New articles are numbered in order from the count: the record
            // written is the one the lines name.
            if (ecrit != numero) {
                r = Erreur{kMsgErreurInterne, {}, "article écrit hors de son rang"};
                break;
            }
        }
    FermerFichier(ctx, Fic_CodesArticles);
    FermerFichier(ctx, Fic_Articles);
    return r;
}

Resultat ecrireLignes(Contexte& ctx, SaisieFacture& s, const Preparation& p)
{
    const int fichier = FichierLignes(s.genre);
    if (Resultat r = OuvrirFichier(ctx, fichier)) return r;
    int32_t& nombre = s.genre == GenrePiece::Commande ? ctx.NombreLignesCommandes : ctx.NombreLignesFactures;
    // The loop raises DerniereLigne before each write, so the range must come back with its last
    // line one below its first. From 201 and 200, three lines go to records 201 to 203 and
    // DerniereLigne ends at 203.
    const PlageLignes plage = AllouerLignesPiece(s.entete.PremiereLigne, s.entete.DerniereLigne,
                                                 int32_t(p.lignes.size()), nombre);
    s.entete.PremiereLigne = plage.premiere;
    s.entete.DerniereLigne = plage.derniere;
    for (const Enr_LignePieceVente& l : p.lignes) {
        ++s.entete.DerniereLigne;
        if (Resultat r = ctx.fichier(fichier).ecrire(s.entete.DerniereLigne, l)) return r;
    }
    FermerFichier(ctx, fichier);
    return std::nullopt;
}

// Settles entete.Client for a new customer, so it has to run before ecrireEntete. For an invoice
// the balance moves by the difference between the totals: 300.00 with an old total of 120.00 and a
// new one of 150.00 becomes 330.00. A new invoice starts from NouvelleFacture with an old total of
// 0.
Resultat ecrireClient(Contexte& ctx, SaisieFacture& s, FactureEnregistree& res)
{
    Enr_Client& c = s.client;
    if (s.entete.Client == 0) {
        c.Solde = 0.0;
        c.BanqueCheques.clear();
        c.HorsListes = "N";
        c.DateNaissance = 0.0;
        int16_t numero = 0;
        // The customer is added with balance 0 to obtain a number; the write shared by both
        // branches then stores the balance that includes this invoice.
        if (Resultat r = AjouterClient(ctx, c, numero)) return r;
        s.entete.Client = numero;
        res.nouveauClient = true;
    } else {
        // The balance as stored now: a payment recorded since the customer
        // was shown has moved it.
        Enr_Client stocke;
        if (Resultat r = LireClient(ctx, s.entete.Client, stocke)) return r;
        c.Solde = stocke.Solde;
        // Like the balance, these fields are taken from the record and not from the copy in `s`,
        // which may be older than the file.
        c.BanqueCheques = stocke.BanqueCheques;
        c.HorsListes = stocke.HorsListes;
        c.DateNaissance = stocke.DateNaissance;
    }
    // An order leaves the balance as it is: only its transfer into an invoice moves it.
    if (s.genre == GenrePiece::Facture)
        c.Solde = ArrondirCentimes(c.Solde - s.totalAvantModification + s.entete.TotalTTC);
    if (Resultat r = OuvrirFichier(ctx, Fic_Clients)) return r;
    Resultat r = ctx.fichier(Fic_Clients).ecrire(s.entete.Client, c);
    FermerFichier(ctx, Fic_Clients);
    res.client = s.entete.Client;
    return r;
}

Resultat ecrireEntete(Contexte& ctx, SaisieFacture& s)
{
    const int fichier = FichierEntetes(s.genre);
    if (Resultat r = OuvrirFichier(ctx, fichier)) return r;
    Resultat r = ctx.fichier(fichier).ecrire(s.numero, s.entete);
    FermerFichier(ctx, fichier);
    int16_t& nombre = s.genre == GenrePiece::Commande ? ctx.NombreCommandes : ctx.NombreFactures;
    // Saving an existing piece again leaves the count alone. A piece numbered count + 1 raises it,
    // and only once its header is written.
    if (!r && s.numero > nombre) nombre = s.numero;
    return r;
}

} // namespace

std::string TypeFactureParDefaut(const Contexte& ctx)
{
    return coupe(joindre({"FACTURE ", ctx.DossierCommercialCourant.Code}), 22);
}

std::string TypeCommandeParDefaut(const Contexte& ctx)
{
    return coupe(joindre({"COMMANDE ", ctx.DossierCommercialCourant.Code}), 22);
}

int FichierEntetes(GenrePiece genre) { return genre == GenrePiece::Commande ? Fic_Commandes : Fic_Factures; }
int FichierLignes(GenrePiece genre) { return genre == GenrePiece::Commande ? Fic_LignesCommandes : Fic_LignesFactures; }
int16_t NombrePieces(const Contexte& ctx, GenrePiece genre)
{
    return genre == GenrePiece::Commande ? ctx.NombreCommandes : ctx.NombreFactures;
}

std::string PieceFacture(int numero) { return joindre({"F", std::to_string(numero)}); }

std::string LibelleEcritureFacture(const Contexte& ctx, const std::string& typePiece, int numero)
{
    // The start is cut at 24 before the number is added, so a long type cannot cut the number off.
    // Code "AB", type "FACTURE AB" and number 12 give "-AB - FACTURE AB-12".
    const std::string debut = joindre({"-", ajusterTexte(ctx.DossierCommercialCourant.Code, 3), "- ", droiteSansBlancs(typePiece)});
    return joindre({debutUtf8(debut, 24), "-", std::to_string(numero)});
}

void NouvelleFacture(const Contexte& ctx, SaisieFacture& s, const std::string& dateProposee, GenrePiece genre)
{
    const Enr_DossierCommercial& d = ctx.DossierCommercialCourant;
    s = SaisieFacture{};
    s.genre = genre;
    s.dateFacturation = dateProposee;
    s.echeance = dateProposee;
    s.compteGClient = NumeroCompteCourt(NumeroCompteG(ctx, d.CompteClients));
    // A sector or journal number that names no slot of its table leaves the box empty, and the
    // save then asks for one.
    if (d.SecteurClients > 0 && d.SecteurClients <= kMaxSecteurs)
        s.secteur = droiteSansBlancs(ctx.TableSecteurs[std::size_t(d.SecteurClients)].Code);
    if (d.JournalVentes > 0 && d.JournalVentes <= kMaxJournaux)
        s.journal = droiteSansBlancs(ctx.TableJournaux[std::size_t(d.JournalVentes)].Code);
    s.typeClient = droiteSansBlancs(d.TypeClientDefaut);
    const bool commande = genre == GenrePiece::Commande;
    s.typePiece = droiteSansBlancs(commande ? d.TypeCommandeDefaut : d.TypeFactureDefaut);
    s.modeReglement = droiteSansBlancs(d.ModesReglement[0].Libelle);
    // With 32767 pieces the cast wraps to -32768, which EnregistrerFacture refuses because it is
    // below 1.
    s.numero = int16_t(NombrePieces(ctx, genre) + 1);
    const int32_t lignes = commande ? ctx.NombreLignesCommandes : ctx.NombreLignesFactures;
    // A last line one below the first says that the piece has no lines yet: with 200 lines on file
    // this gives 201 and 200.
    s.entete.PremiereLigne = lignes + 1;
    s.entete.DerniereLigne = lignes;
    s.entete.Regle = 0.0;
    s.totalAvantModification = 0.0;
    s.numeroEcriture = 0;
    s.ecriture = Enr_Ecriture{};
}

// Replaces the customer's boxes and leaves those of the piece alone, such as the journal and the
// type of document. The proposed sector also stays when the record names none. The whole record is
// kept in s.client, because the save starts from it and SoldeAvantFacture reads its balance.
void AfficherClientFacture(const Contexte& ctx, SaisieFacture& s, const Enr_Client& c)
{
    const auto d = [](const std::string& t) { return droiteSansBlancs(t); };
    s.client = c;
    s.typeClient = d(c.TypeClient);
    s.sousTVA = c.AssujettiTVA != 0;
    s.civilite = d(c.Civilite);
    s.nom = d(c.Nom);
    s.adresse1 = d(c.Adresse1);
    s.adresse2 = d(c.Adresse2);
    s.adresse3 = d(c.Adresse3);
    if (SecondeAdresseEgale(c)) {
        s.civiliteLivraison = s.nomLivraison = s.adresse1Livraison = s.adresse2Livraison = s.adresse3Livraison = "";
    } else {
        s.civiliteLivraison = d(c.CiviliteLivraison);
        s.nomLivraison = d(c.NomLivraison);
        s.adresse1Livraison = d(c.Adresse1Livraison);
        s.adresse2Livraison = d(c.Adresse2Livraison);
        s.adresse3Livraison = d(c.Adresse3Livraison);
    }
    s.qualite = d(c.Qualite);
    s.dateIni = d(c.QualiteDu);
    s.dateFin = d(c.QualiteAu);
    for (int k = 0; k < 3; ++k) {
        s.telephones[std::size_t(k)] = TelephoneClient(c, k);
        s.autres[std::size_t(k)] = LigneAdresse(k + 1, c);
    }
    s.courriel = d(c.Courriel);
    s.categorie = std::clamp<int>(c.Categorie, 0, 3);
    s.codePays = d(c.CodePays);
    s.numeroTVA = d(c.NumeroTVA);
    s.compteGClient = NumeroCompteCourt(NumeroCompteG(ctx, c.CompteG));
    if (c.Secteur > 0 && c.Secteur <= kMaxSecteurs) s.secteur = d(ctx.TableSecteurs[std::size_t(c.Secteur)].Code);
}

// The customer's balance as it would be without this piece: the total it already carries is taken
// off and the amount settled on it is added back. A balance of 300.00 with a total of 120.00 and
// 50.00 settled gives 230.00. Saving an order does not add its total to the balance, so for an
// order only the settled part goes back.
double SoldeAvantFacture(const SaisieFacture& s)
{
    if (s.genre == GenrePiece::Commande) return ArrondirCentimes(s.client.Solde + s.entete.Regle);
    return ArrondirCentimes(s.client.Solde - s.totalAvantModification + s.entete.Regle);
}

// Builds the entry in memory and writes nothing. Amounts gather in cells keyed by general and
// analytic account, debits positive and credits negative. The cells are rounded to cents, balanced
// on the customer's cell, brought to the header's total and then turned into lines. The header
// must already hold its account, sector, customer code and total.
Resultat ConstruireEcritureFacture(const Contexte& ctx, const Enr_PieceVente& entete,
                                   const std::vector<Enr_LignePieceVente>& lignes, const std::string& libelle,
                                   EcritureFacture& ecriture)
{
    ecriture = EcritureFacture{};
    MontantsEcriture& m = ecriture.montants;
    const auto& tva = ctx.DossierCommercialCourant.CodesTVA;
    const std::pair<int16_t, int16_t> client{entete.CompteG, 0};
    for (const Enr_LignePieceVente& l : lignes) {
        // A price of 12.00 with 10 % off, twice, at a rate of 20 % gives t = 21.60, h = 18.00 net
        // and v = 3.60 of tax: credits of 18.00 and 3.60 against a debit of 21.60 for the
        // customer. At rate 0, h equals t and no tax cell is touched.
        const double t = l.PrixTTC * (1.0 - l.Remise / 100.0) * l.Quantite;
        const double h = t / (1.0 + l.TauxTVA / 100.0);
        const double v = h * l.TauxTVA / 100.0;
        m[{l.CompteG, l.CompteA}] -= h;
        if (v != 0.0) {
            const Enr_CodeTVA& code = tva[std::min<std::size_t>(l.CodeTVA, 4)];
            // Without its account the tax would only land on the rounding account.
            if (code.CompteG == 0)
                return ErreurHP2(kHp2FactureTvaSansCompte, {droiteSansBlancs(code.Code), FormaterNombre(code.Taux, "##0.00")});
            m[{code.CompteG, 0}] -= v;
        }
        m[client] += h + v;
    }
    // Each cell is rounded on its own, then the customer's cell balances the entry.
    int64_t somme = 0;
    std::map<std::pair<int16_t, int16_t>, int64_t> cents;
    for (const auto& [cle, montant] : m) {
        if (cle.first < 1 || cle.first > ctx.NombreComptesG) continue;
        cents[cle] = centimes(montant);
        somme += cents[cle];
    }
    // From here the cells add up to zero. Two sales accounts of 10.004 each round to -1000 and the
    // customer's 20.008 to 2001; the sum is 1, so the customer's cell drops to 2000.
    cents[client] -= somme;
    const int64_t total = centimes(entete.TotalTTC);
    // The customer must owe exactly the header's total, and the gap goes to another account so
    // that the sum stays zero. If the total in that example is 2001, the gap is -1: the customer
    // gets 2001 and the account of kRoleEcartCredit is credited with 1 cent.
    const int64_t ecart = cents[client] - total;
    cents[client] = total;
    if (ecart != 0) {
        const int32_t role = ecart > 0 ? kRoleEcartDebit : kRoleEcartCredit;
        int16_t compte = 0;
        if (Resultat r = IndexCompteStandard(ctx, role, compte)) return r;
        if (compte == 0)
            return ErreurHP2(kHp2FactureEcartSansCompte, {FormaterNombre(std::fabs(double(ecart)) / 100.0, "##0.00"),
                                                          std::to_string(role)});
        cents[{compte, 0}] += ecart;
    }
    int16_t attente = 0;
    if (Resultat r = IndexCompteStandard(ctx, kRoleAttente, attente)) return r;
    // Reports the amount the entry leaves on the waiting account without analytic reference;
    // EnregistrerFacture passes it on to the caller.
    if (auto a = cents.find({attente, 0}); attente && a != cents.end()) ecriture.attente = std::fabs(double(a->second)) / 100.0;

    // The unrounded amounts give way to the final cents, so `montants` agrees with the lines.
    // Cells that came to 0 stay in it but give no line.
    m.clear();
    for (const auto& [cle, c] : cents) m[cle] = double(c) / 100.0;
    // Lines in the chart's order, then analytic order within an account.
    std::vector<std::pair<int16_t, int16_t>> cles;
    for (const auto& [cle, c] : cents)
        if (c != 0) cles.push_back(cle);
    // Record numbers follow the order in which accounts were added to the chart, so the sort goes
    // through RangCompteTrie to place a late account among its neighbours.
    std::stable_sort(cles.begin(), cles.end(), [&](const auto& a, const auto& b) {
        const int16_t ra = RangCompteTrie(ctx, a.first), rb = RangCompteTrie(ctx, b.first);
        return ra != rb ? ra < rb : a.second < b.second;
    });
    for (const auto& cle : cles) {
        const int64_t c = cents[cle];
        Enr_LigneEcriture e;
        e.CompteG = cle.first;
        e.CompteA = cle.second;
        e.Reference = ajusterTexte(entete.CodeClient, 6);
        // The sign chooses the side and the amount itself is stored positive. Cells at 0 were left
        // out above, so each line has exactly one side filled.
        if (c > 0) e.Debit = double(c) / 100.0;
        else e.Credit = double(-c) / 100.0;
        e.Lettrage = "   ";
        e.Secteur = entete.Secteur;
        e.Libelle = libelle;
        ecriture.lignes.push_back(std::move(e));
    }
    return std::nullopt;
}

// Returns the refusal, or nothing once the piece is written and `res` is filled. The checks come
// first, then the preparation with its questions about changed articles, then the group of writes.
// A refusal leaves the files as they were, though `s` may already hold normalised dates and
// default types.
std::optional<RefusFacture> EnregistrerFacture(Contexte& ctx, SaisieFacture& s, const QuestionsFacture& questions,
                                               FactureEnregistree& res)
{
    res = FactureEnregistree{};
    Recherches recherches;
    if (std::optional<RefusFacture> r = verifierEnteteEtLignes(ctx, s, questions, recherches)) return r;

    // Everything the writes need, and every refusal, before the first write.
    const bool commande = s.genre == GenrePiece::Commande;
    // Decided before the writes, because ecrireEntete raises the very count it is compared with.
    const bool nouvelle = s.numero > NombrePieces(ctx, s.genre);
    // A new order without lines would be an empty header: only its customer
    // is written (a new one created), as the customer was keyed for it.
    const bool sansEntete = commande && nouvelle && s.lignes.empty();
    // A piece either replaces an existing one or takes the next number; a higher one would leave a
    // gap in the file.
    if (s.numero < 1 || int(s.numero) > kLimite16 || s.numero > NombrePieces(ctx, s.genre) + 1)
        return refusErreur(
            Erreur{kMsgFichierPlein, {CheminFichier(ctx, FichierEntetes(s.genre)).filename().string(), "32767"}, {}});
    if (s.entete.Client == 0 && ctx.NombreClients >= kLimite16)
        return refusErreur(Erreur{kMsgFichierPlein, {CheminFichier(ctx, Fic_Clients).filename().string(), "32767"}, {}});
    Preparation p;
    if (Resultat r = preparerLignes(ctx, s, questions, p, recherches)) return refusErreur(*r);

    // An edited invoice starts from the header of its stored entry, whose line range is needed
    // below to count the old lines. Only the fields set here change.
    Enr_Ecriture entete = s.numeroEcriture ? s.ecriture : Enr_Ecriture{};
    entete.Date = s.dateFacturation;
    entete.Periode = PeriodeExercice(ctx, s.dateFacturation);
    // Six characters are just enough for the highest number, "F32767".
    entete.Piece = ajusterTexte(PieceFacture(s.numero), 6);
    entete.Journal = s.entete.Journal;
    entete.Libelle = LibelleEcritureFacture(ctx, s.entete.TypePiece, s.numero);
    entete.Valide = "0";
    EcritureFacture ecriture;
    if (!commande) {
        if (Resultat r = ConstruireEcritureFacture(ctx, s.entete, p.lignes, entete.Libelle, ecriture))
            return refusErreur(*r);
        // An entry that keeps its number of lines or loses some asks for no room. One that grows
        // asks for room for its whole new set and not just the difference: 3 lines before and 4
        // now ask for 4.
        const int ancienne = s.numeroEcriture ? std::max(0, entete.DerniereLigne - entete.PremiereLigne + 1) : 0;
        const int ajoutees = int(ecriture.lignes.size()) > ancienne ? int(ecriture.lignes.size()) : 0;
        if (Resultat r = VerifierCapaciteExercice(ctx, s.numeroEcriture ? 0 : 1, ajoutees)) return refusErreur(*r);
    }

    // ecrireLignes and ecrireClient change the line range, the customer number and the balance in
    // `s`. Without these copies, a second try after a failure would name a customer whose creation
    // was undone and count the total twice.
    const Enr_PieceVente enteteAvant = s.entete;
    const Enr_Client clientAvant = s.client;
    // Noted now because ecrireClient replaces the 0 with the number of the customer it creates.
    const bool nouveauClient = s.entete.Client == 0;
    Resultat r;
    {
        GardeEcritures garde(ctx);
        EcritureAPasser a;
        a.numero = s.numeroEcriture;
        a.entete = entete;
        a.lignes = ecriture.lignes;
        EcriturePassee passee;
        // The header comes last since it stores the line range from ecrireLignes and the customer
        // number from ecrireClient. Each step runs only when the ones before it succeeded, and
        // valider() closes the group. The inner block ends the guard before `r` is examined below.
        r = ecrireArticles(ctx, p);
        if (!r) r = ecrireLignes(ctx, s, p);
        // The sort of the index is put off, and res.indexATrier hands the caller what
        // PasserEcriture reports about it.
        if (!r && !commande) r = PasserEcriture(ctx, a, TriIndex::Differe, &passee);
        if (!r) r = ecrireClient(ctx, s, res);
        // The notes typed for a new customer become its code's with the group.
        if (!r && nouveauClient) r = DonnerNotesNouveau(ctx, s.client.Code);
        if (!r && !sansEntete) r = ecrireEntete(ctx, s);
        if (!r) r = garde.valider();
        res.ecriture = passee.numero;
        res.indexATrier = passee.indexATrier;
    }
    // Abandoned, the guard has put the counts back with the files.
    if (r) {
        s.entete = enteteAvant;
        s.client = clientAvant;
        res = FactureEnregistree{};
        return refusErreur(*r);
    }
    // The counts follow the records written (as reopening the files would give).
    int32_t& lignes = commande ? ctx.NombreLignesCommandes : ctx.NombreLignesFactures;
    lignes = std::max<int32_t>(lignes, s.entete.DerniereLigne);
    if (nouveauClient) RetirerNoteNouveauVide(ctx);
    res.commandeSansLigne = sansEntete;
    // Number 0 tells the caller that the customer was saved but no order exists.
    res.numero = sansEntete ? 0 : s.numero;
    res.total = s.entete.TotalTTC;
    res.attente = ecriture.attente;
    res.date = s.dateFacturation;
    return std::nullopt;
}
