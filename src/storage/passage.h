// Hand-over between windows: the command tags that pop-up items and callers
// leave in CommandeFeuille, the names of the windows that receive them, the
// kinds of lookup asked of a picker, the edit counter SaisieEnCours, and the
// currency conversion of a typed amount. Windows never call each other: a
// sender sets the context's hand-over values and brings the target forward.
#pragma once
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

struct Contexte;

// The command tags. A tag's meaning depends on the menu or window that sets it.
namespace BaliseCommande {
inline constexpr std::string_view Modifier = "<M>";
inline constexpr std::string_view C = "<C>";          // reverse, consult an account, order for a customer
inline constexpr std::string_view D = "<D>";          // duplicate, unletter, balances, donation for a member
inline constexpr std::string_view SupprimerEcriture = "<SE>";
inline constexpr std::string_view S = "<S>";          // delete, balances of an account, underline
inline constexpr std::string_view Ajouter = "<A>";
inline constexpr std::string_view I = "<I>";          // insert a line, print, italic
inline constexpr std::string_view B = "<B>";          // consult analytic account, customer statement
inline constexpr std::string_view SoldeCompteA = "<K>";
inline constexpr std::string_view CopieEcran = "<E>";
inline constexpr std::string_view G = "<G>";          // ledger of the account, bold
inline constexpr std::string_view Lettrer = "<L>";
inline constexpr std::string_view ToutLettrer = "<TL>";
inline constexpr std::string_view ToutDelettrer = "<TDL>";
inline constexpr std::string_view Voir = "<V>";
inline constexpr std::string_view R = "<R>";          // record a payment, account statement
inline constexpr std::string_view Facturer = "<F>";
inline constexpr std::string_view ModifierDonateur = "<MD>";
inline constexpr std::string_view ModifierClient = "<MC>";
inline constexpr std::string_view N = "<N>";          // notes of a customer; also CodeChoisi "create new"
inline constexpr std::string_view Historique = "<H>";
inline constexpr std::string_view ConsulterCompteGLigne = "<CCG>";
inline constexpr std::string_view SoldeCompteGLigne = "<SCG>";
inline constexpr std::string_view ConsulterCompteALigne = "<CCA>";
inline constexpr std::string_view SoldeCompteALigne = "<SCA>";
inline constexpr std::string_view ExporterPDF = "<P>";
inline constexpr std::string_view InsererLigne = "<INS>";
inline constexpr std::string_view SupprimerLigne = "<DEL>";

// Aliases by meaning, for the readers of the common tags.
inline constexpr std::string_view Contrepasser = C;
inline constexpr std::string_view Consulter = C;
inline constexpr std::string_view Dupliquer = D;
inline constexpr std::string_view Supprimer = S;
inline constexpr std::string_view Inserer = I;
inline constexpr std::string_view Imprimer = I;

// "<R" + i + ">" for the indent item i (1 to 9, indent i - 1).
[[nodiscard]] std::string Retrait(int index);
// "<T" + ii + ">" for the size item i (1 to 11, two digits, size i + 7).
[[nodiscard]] std::string Taille(int index);
// The indent item (1-9) or size item (1-11) that a tag names; nullopt otherwise.
[[nodiscard]] std::optional<int> IndexRetrait(std::string_view balise);
[[nodiscard]] std::optional<int> IndexTaille(std::string_view balise);
}   // namespace BaliseCommande

// The value of CodeChoisi by which a picker asks for the creation of a new item.
inline constexpr std::string_view kCodeChoisiCreation = "<N>";

// The target's side of the hand-over: on activation it takes the value left
// for it (and the value is gone, so the next window does not act on it again).
[[nodiscard]] std::string PrendreCommandeFeuille(Contexte& ctx);
[[nodiscard]] int32_t PrendreNumeroAOuvrir(Contexte& ctx);

// Kinds of lookup (ModeRecherche).
inline constexpr int16_t kRechercheAucune = 0;
inline constexpr int16_t kRechercheComptesTous = 2;     // any account, full number returned
inline constexpr int16_t kRechercheComptesDetail = 5;   // detail accounts only, short number returned
inline constexpr int16_t kRechercheArticlesEnVente = 32;
inline constexpr int16_t kRechercheArticlesTous = 33;

// Codes of the pickers given to RechercherParTouche (the function keys F1-F12 are 112-123).
inline constexpr int16_t kToucheComptesG = 113;      // F2
inline constexpr int16_t kToucheComptesA = 114;      // F3
inline constexpr int16_t kToucheJournaux = 115;      // F4
inline constexpr int16_t kToucheArticles = 120;      // F9
inline constexpr int16_t kToucheSecteurs = 123;      // F12

// Names of the windows that receive hand-over values (the registry key of each window).
namespace NomFenetre {
inline constexpr std::string_view SaisieEcritures = "SaisieEcritures";
inline constexpr std::string_view GestionImmo = "GestionImmo";
inline constexpr std::string_view GestionFactures = "GestionFactures";
inline constexpr std::string_view GestionRecouvrements = "GestionRecouvrements";
inline constexpr std::string_view GestionAcomptes = "GestionAcomptes";
inline constexpr std::string_view GestionDons = "GestionDons";
inline constexpr std::string_view GestionVersementsCotisations = "GestionVersementsCotisations";
inline constexpr std::string_view Grand_LivreEcr = "Grand_LivreEcr";
inline constexpr std::string_view Grand_LivreAEcr = "Grand_LivreAEcr";
inline constexpr std::string_view SoldesComptesGeneraux = "SoldesComptesGeneraux";
inline constexpr std::string_view SoldesComptesAnalyses = "SoldesComptesAnalyses";
// Pickers and the creation dialogs they lead to.
inline constexpr std::string_view ListeDesComptesG_Saisie = "ListeDesComptesG_Saisie";
inline constexpr std::string_view SaisieComptesG = "SaisieComptesG";
inline constexpr std::string_view ListeDesComptesA_Saisie = "ListeDesComptesA_Saisie";
inline constexpr std::string_view SaisieComptesA = "SaisieComptesA";
inline constexpr std::string_view ListeDesJournaux_Saisie = "ListeDesJournaux_Saisie";
inline constexpr std::string_view SaisieJournaux = "SaisieJournaux";
inline constexpr std::string_view RechercheArticle = "RechercheArticle";
inline constexpr std::string_view ListeDesSecteurs_Saisie = "ListeDesSecteurs_Saisie";
inline constexpr std::string_view SaisieSecteurs = "SaisieSecteurs";
}   // namespace NomFenetre

// What RechercherParTouche shows for a picker code: the picker window, the
// creation dialog shown when the picker returns "<N>" (empty: none), and for
// the article picker whether articles not on sale are listed at first.
struct SelecteurTouche {
    std::string_view selecteur;
    std::string_view creation;
    bool avecArticlesNonVendus = false;
};
// nullopt for a code that shows nothing (112, 116-119, 121, 122, or outside 112-123).
[[nodiscard]] std::optional<SelecteurTouche> SelecteurDeTouche(int16_t touche, int16_t modeRecherche);
// Whether RechercherParTouche acts on the code at all (112 to 123); outside that
// range it returns at once and the code keeps its value.
[[nodiscard]] bool ToucheDeSelecteur(int16_t touche);

// SaisieEnCours: documents and third parties add 100 while one record is
// edited, the reference-data editors add 1; only zero against not zero counts.
inline constexpr int32_t kSaisieDocument = 100;
inline constexpr int32_t kSaisieReference = 1;
void DebuterSaisie(Contexte& ctx, int32_t poids);
void TerminerSaisie(Contexte& ctx, int32_t poids);   // never below 0
[[nodiscard]] bool SaisieEnCoursActive(const Contexte& ctx);

// Keeps SaisieEnCours aside at 0 while a modal payment window is open after a
// new invoice, order or donation was saved, and puts it back on leaving.
class SaisieSuspendue {
public:
    explicit SaisieSuspendue(Contexte& ctx);
    ~SaisieSuspendue();
    SaisieSuspendue(const SaisieSuspendue&) = delete;
    SaisieSuspendue& operator=(const SaisieSuspendue&) = delete;

private:
    Contexte& m_ctx;
    int32_t m_valeur;
};

// The typed amount converted from the other currency: divided by the euro rate
// in a euro dossier, multiplied by it in a franc dossier, formatted with
// `format` (French separators). nullopt when the text is not a number: the
// field then keeps its text.
[[nodiscard]] std::optional<std::string> ConvertirMontantDevise(const Contexte& ctx, std::string_view texte,
                                                                std::string_view format);

// The open list windows whose grids a clearer empties, by window and grid name.
enum class ListesAVider { Ecritures, Clients, Commandes };
[[nodiscard]] bool GrilleAVider(ListesAVider listes, std::string_view fenetre, std::string_view grille);
