// The articles of the open commercial dossier (file 32, 90 bytes a record)
// and their code index (file 36, 8 bytes a slot: the code of article n while
// it is on sale, blanks otherwise): the lookup of a code, the code lists of
// the windows, the rebuild of the index, the one writer that every window
// saving an article goes through, and the star lookup that copies an article
// from another commercial dossier.
#pragma once
#include "common/erreur.h"
#include "storage/enr_article.h"

#include <array>
#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

struct Contexte;

// A dossier holds at most this many articles, and as many stock movements.
inline constexpr int kMaxArticles = 32767;
inline constexpr int kMaxMouvementsStock = 32767;

inline constexpr int kMsgCompteAnalytiqueInconnu = 9;
inline constexpr int kMsgCompteGeneralInconnu = 10;
inline constexpr int kMsgArticleSaisieEnCours = 118;
inline constexpr int kMsgCodeArticleIncorrect = 122;
// HP2: a sales file is full (words: the file name, the limit); nothing written.
inline constexpr int kHp2FichierVentesPlein = 830;

// The record number of the article whose code is `code` padded or cut to 8
// characters (exact, case-sensitive), on sale or not, into `numero`; 0 when
// the code is blank or no article has it. Of two articles with one code the
// lower wins. A file that cannot be read is an error naming it, `numero`
// then 0: "no article has the code" only ever comes from files that were
// read (a save would make a second one, a list would show another's).
[[nodiscard]] Resultat TrouverArticle(Contexte& ctx, std::string_view code, int16_t& numero);
// The codes of every article read once, for the look-up of many codes (the
// lines of an invoice): slot n holds article n's code as the index holds it
// or, for a blank slot (off sale), the code its record holds.
struct IndexArticles {
    std::string codes;   // 8 bytes (code page 1252) an article, in record order
    // As TrouverArticle, over the codes read.
    [[nodiscard]] int16_t chercher(std::string_view code) const;
};
[[nodiscard]] Resultat ChargerIndexArticles(Contexte& ctx, IndexArticles& index);
// The article codes, right-trimmed, in record order; those not on sale only
// when `avecHorsVente`. (The windows put them into their code combo boxes.)
[[nodiscard]] Resultat RemplirCodesArticles(Contexte& ctx, bool avecHorsVente, std::vector<std::string>& codes);
// Rebuilds file 36 from file 32: each slot the article's code, blanks when
// its on-sale flag is "N" (a blank flag counts as on sale).
[[nodiscard]] Resultat ReindexerArticles(Contexte& ctx);

// Record n of file 32 (opened and closed around the read, unless the caller
// holds it open).
[[nodiscard]] Resultat LireArticle(Contexte& ctx, int16_t numero, Enr_Article& article);
// The one writer of an article: `numero` 0 or past the count creates it as
// record NombreArticles + 1 (refused, nothing written, when the file is
// full); then its index slot (its code unless the flag is "N") and its
// record are written, and the count raised for a new one. `numero` receives
// the record written. Files 32 and 36 that the caller holds open (a run of
// articles written in one go) stay open and are not reopened.
[[nodiscard]] Resultat EcrireArticle(Contexte& ctx, int16_t& numero, const Enr_Article& article);
// The index slot of an article: its code, or 8 blanks when it is off sale.
[[nodiscard]] bool ArticleEnVente(const Enr_Article& article);

// The star lookup of an article code field. `trouve` is false when the code
// is blank or no dossier has it. Found in the open dossier: `numero` is its
// record and `article` the record. Found only in another commercial dossier
// (through the code index of each dossier of file 31, on-sale codes only):
// `numero` 0 and `article` the copy, stock 0, so that saving creates it here.
// Codes of file 31 that cannot name a file are skipped; no file is created.
// A file that cannot be read, here or in another dossier, is an error naming
// it, never a code that no dossier has.
struct ArticleEtoile {
    bool trouve = false;
    int16_t numero = 0;
    Enr_Article article;
};
[[nodiscard]] Resultat ChercherArticleEtoile(Contexte& ctx, std::string_view code, ArticleEtoile& resultat);

// The field a refused save names (the window puts the focus there).
enum class ChampArticle { Aucun, Code, Compte, CompteA, Date };

// The account fields of an article as typed: the four sales accounts by
// customer category and the analytic reference.
struct ComptesSaisis {
    std::array<std::string, 4> comptes;
    std::string compteA;
};
// Resolves the typed accounts into `article`: each sales account must name
// an account of the chart (10, `indice` the field), a typed analytic
// reference an analytic account (9).
[[nodiscard]] Resultat ResoudreComptesArticle(const Contexte& ctx, const ComptesSaisis& saisis, Enr_Article& article,
                                              ChampArticle& champ, int& indice);
// How an account slot is shown: the short number, "4718" for an empty slot.
[[nodiscard]] std::string CompteArticleAffiche(const Contexte& ctx, int16_t compte);

// The save of the article window. `numero` is the record edited,
// NombreArticles + 1 for a new one. Checks in order: the new code (122 when
// blank or used by another article), the accounts (10), the analytic
// reference (9). A new article gets stock 0; an existing one keeps its code
// and its stock as stored. Prices are rounded to cents.
struct SaisieArticle {
    std::string code;
    std::string designation;
    double prixTTC = 0.0;
    int rangTVA = 0;
    double poids = 0.0;
    ComptesSaisis comptes;
    bool enVente = true;
};
[[nodiscard]] Resultat ValiderArticle(Contexte& ctx, const SaisieArticle& saisie, int16_t& numero,
                                      ChampArticle& champ, int& indice);
