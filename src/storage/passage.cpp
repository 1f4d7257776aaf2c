/*
 * Carries small values between windows through fields of one shared Contexte, and turns menu tags
 * into item numbers and back. Nothing is stored here apart from the value a SaisieSuspendue object
 * holds for its lifetime. Reading a hand-over field also empties it, so a value serves one
 * activation. The edit counter rises and falls by weights that each caller must pass in matching
 * pairs. The remaining functions answer from fixed tables or from the context without changing it.
 */
#include "storage/passage.h"

#include "storage/contexte.h"
#include "common/texte.h"

#include <algorithm>
#include <cstdio>
#include <utility>

namespace BaliseCommande {

std::string Retrait(int index)
{
    return "<R" + std::to_string(index) + ">";
}

std::string Taille(int index)
{
    // The two digits match what IndexTaille demands: Taille(3) gives "<T03>", which reads back as
    // 3.
    char texte[8];
    std::snprintf(texte, sizeof texte, "%02d", index);
    return std::string("<T") + texte + ">";
}

namespace {
// The number between `debut` and ">" when it has exactly `chiffres` digits.
std::optional<int> indexBalise(std::string_view balise, std::string_view debut, std::size_t chiffres)
{
    // The exact length is tested first, so the digits and the closing sign have fixed places. For
    // "<T07>" that is 2 + 2 + 1 = 5 characters; "<T7>" and "<T007>" are both refused.
    if (balise.size() != debut.size() + chiffres + 1 || !balise.starts_with(debut) || balise.back() != '>')
        return std::nullopt;
    int valeur = 0;
    for (char c : balise.substr(debut.size(), chiffres)) {
        if (c < '0' || c > '9') return std::nullopt;
        // "11" goes 0, 1, 11. With one or two digits the value cannot overflow.
        valeur = valeur * 10 + (c - '0');
    }
    return valeur;
}
}   // namespace

std::optional<int> IndexRetrait(std::string_view balise)
{
    const auto i = indexBalise(balise, "<R", 1);
    if (!i || *i < 1 || *i > 9) return std::nullopt;
    return i;
}

std::optional<int> IndexTaille(std::string_view balise)
{
    const auto i = indexBalise(balise, "<T", 2);
    // "<T00>" and "<T12>" have the right form but name no item, so they end here.
    if (!i || *i < 1 || *i > 11) return std::nullopt;
    return i;
}

}   // namespace BaliseCommande

std::string PrendreCommandeFeuille(Contexte& ctx)
{
    // The old text moves out and an empty one takes its place; a second call gets an empty string.
    return std::exchange(ctx.CommandeFeuille, std::string());
}

int32_t PrendreNumeroAOuvrir(Contexte& ctx)
{
    // 0 stands for no number waiting, both before a sender sets one and after this call.
    return std::exchange(ctx.NumeroAOuvrir, 0);
}

bool ToucheDeSelecteur(int16_t touche)
{
    // Wider than the list in SelecteurDeTouche: 112 is true here, yet that function returns
    // nullopt for it.
    return touche >= 112 && touche <= 123;
}

std::optional<SelecteurTouche> SelecteurDeTouche(int16_t touche, int16_t modeRecherche)
{
    switch (touche) {
    case kToucheComptesG:
        return SelecteurTouche{NomFenetre::ListeDesComptesG_Saisie, NomFenetre::SaisieComptesG};
    case kToucheComptesA:
        return SelecteurTouche{NomFenetre::ListeDesComptesA_Saisie, NomFenetre::SaisieComptesA};
    case kToucheJournaux:
        return SelecteurTouche{NomFenetre::ListeDesJournaux_Saisie, NomFenetre::SaisieJournaux};
    // The flag is false only for mode 32; any other mode, 0 included, lists the articles not on
    // sale as well.
    case kToucheArticles:
        // Articles have no creation step from the picker.
        return SelecteurTouche{NomFenetre::RechercheArticle, {}, modeRecherche != kRechercheArticlesEnVente};
    case kToucheSecteurs:
        return SelecteurTouche{NomFenetre::ListeDesSecteurs_Saisie, NomFenetre::SaisieSecteurs};
    default:
        return std::nullopt;
    }
}

void DebuterSaisie(Contexte& ctx, int32_t poids)
{
    // Weights add up when edits overlap: a document and a reference editor give 101, and closing
    // the document leaves 1, still active.
    ctx.SaisieEnCours += poids;
}

void TerminerSaisie(Contexte& ctx, int32_t poids)
{
    // The floor matters because SaisieEnCoursActive tests for not zero: ending 100 on a counter of
    // 1 would leave -99 and look like an open edit.
    ctx.SaisieEnCours = std::max<int32_t>(0, ctx.SaisieEnCours - poids);
}

bool SaisieEnCoursActive(const Contexte& ctx)
{
    return ctx.SaisieEnCours != 0;
}

// The counter is saved in the initialiser list, before the body clears it. Only a reference to the
// context is kept, so the context must outlive this object.
SaisieSuspendue::SaisieSuspendue(Contexte& ctx) : m_ctx(ctx), m_valeur(ctx.SaisieEnCours)
{
    m_ctx.SaisieEnCours = 0;
}

SaisieSuspendue::~SaisieSuspendue()
{
    // The saved value is assigned, not added: whatever the counter became in the meantime is
    // dropped.
    m_ctx.SaisieEnCours = m_valeur;
}

std::optional<std::string> ConvertirMontantDevise(const Contexte& ctx, std::string_view texte,
                                                  std::string_view format)
{
    if (!EstNumerique(texte)) return std::nullopt;
    const double taux = ctx.TableDevises[1].Taux;
    // A rate of zero means no conversion is possible: one branch below would divide by it and the
    // other would turn every amount into 0.
    if (taux == 0.0) return std::nullopt;
    // With a rate of 6.5, a typed 130 becomes 20 when Devise is 1 and 845 otherwise.
    const double facteur = ctx.DossierCourant.Devise == 1 ? 1.0 / taux : taux;
    return FormaterNombre(LireMontant(texte) * facteur, format);
}

// Window and grid must both match: "ListeClients" counts under "SoldeClients" but not under a
// window absent from the table. The pair "ListeDesFactures" and "ListePieces" is in all three
// tables, so each of the clearers empties it.
bool GrilleAVider(ListesAVider listes, std::string_view fenetre, std::string_view grille)
{
    struct Grille {
        std::string_view fenetre, grille;
    };
    static constexpr Grille ecritures[] = {
        {"Grand_LivreAEcr", "ListeEcritures"}, {"Grand_LivreEcr", "ListeEcritures"},
        {"Liste_Ecritures", "ListeEcritures"}, {"ListeDesFactures", "ListePieces"},
    };
    static constexpr Grille clients[] = {
        {"FacturesNonSoldees", "ListeFactures"}, {"CotisationsNonSoldees", "ListeCotisations"},
        {"ListeDesFactures", "ListePieces"},     {"SoldeClients", "ListeClients"},
        {"RechercheClient", "ListeClients"},     {"RechercheClient", "ListeArticles"},
        {"RechercheClient", "ListeDons"},        {"Frm_Repertoire", "TList1"},
    };
    static constexpr Grille commandes[] = {
        {"TransfertCommandes", "ListeCommandes"}, {"ListeDesFactures", "ListePieces"},
        {"RechercheClient", "ListeClients"},      {"RechercheClient", "ListeArticles"},
    };
    // Generic because the tables differ in length and so in type.
    auto contient = [&](const auto& table) {
        return std::any_of(std::begin(table), std::end(table),
                           [&](const Grille& g) { return g.fenetre == fenetre && g.grille == grille; });
    };
    switch (listes) {
    case ListesAVider::Ecritures: return contient(ecritures);
    case ListesAVider::Clients: return contient(clients);
    case ListesAVider::Commandes: return contient(commandes);
    }
    return false;
}
