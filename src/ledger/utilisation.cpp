#include "ledger/utilisation.h"

#include "storage/contexte.h"
#include "storage/enr_budget.h"
#include "common/dates.h"
#include "common/texte.h"
#include "storage/catalogues.h"
#include "storage/enr_achats.h"
#include "storage/enr_article.h"
#include "storage/enr_piece_vente.h"
#include "storage/enr_dossier_commercial.h"
#include "storage/fichier_donnees.h"
#include "storage/registre.h"

#include <algorithm>
#include <functional>
#include <string>
#include <string_view>
#include <vector>

namespace fs = std::filesystem;

namespace {

int16_t i16(std::string_view r, std::size_t offset)
{
    return codec::lireEntier<int16_t>(reinterpret_cast<const uint8_t*>(r.data() + offset));
}
int32_t i32(std::string_view r, std::size_t offset)
{
    return codec::lireEntier<int32_t>(reinterpret_cast<const uint8_t*>(r.data() + offset));
}

// Offsets of the fields these checks compare, in records of every subsystem.
namespace ligne { constexpr std::size_t taille = 82, compteG = 2, compteA = 4, secteur = 35; }
namespace ecriture { constexpr std::size_t taille = 68, journal = 16; }
namespace compteG { constexpr std::size_t taille = 51, numero = 0, secteur = 48; }
namespace immo { constexpr std::size_t taille = 887, journal = 75, comptes = 77, secteurs = 81, compteA = 85; }
namespace fournisseur { constexpr std::size_t taille = 306, comptes = 48, analytiques = 58, secteurs = 68; }
namespace banque { constexpr std::size_t taille = 234, journal = 2; }
namespace client { constexpr std::size_t taille = 620, compteG = 189, secteur = 191; }

using Test = std::function<bool(std::string_view)>;

// True when a record of the file (records premier..dernier) passes the test.
bool unEnregistrement(const fs::path& chemin, std::size_t longueur, const Test& test, int64_t premier = 1,
                      int64_t dernier = -1)
{
    std::error_code ec;
    if (!fs::exists(chemin, ec)) return false;
    FichierDonnees f;
    if (f.ouvrir(chemin, static_cast<int>(longueur))) return false;
    const int64_t fin = dernier < 0 ? f.nombre() : std::min(dernier, f.nombre());
    constexpr int64_t kParLecture = 2048;
    for (int64_t debut = std::max<int64_t>(premier, 1); debut <= fin; debut += kParLecture) {
        const int64_t n = std::min(kParLecture, fin - debut + 1);
        std::string octets;
        if (f.lireBloc(debut, n, octets)) return false;
        for (int64_t k = 0; k < n; ++k)
            if (test(std::string_view(octets).substr(std::size_t(k) * longueur, longueur))) return true;
    }
    return false;
}

// A test on a decoded record of type T (sales documents, their lines, articles).
template <class T>
Test surEnregistrement(std::function<bool(const T&)> test)
{
    return [test = std::move(test)](std::string_view r) { return test(lire<T>(r)); };
}
template <class T>
constexpr std::size_t taille = Disposition<T>::taille;

Test champ16(std::size_t offset, int16_t valeur)
{
    return [=](std::string_view r) { return i16(r, offset) == valeur; };
}

Test unDesChamps16(std::size_t offset, int nombre, int16_t valeur)
{
    return [=](std::string_view r) {
        for (int k = 0; k < nombre; ++k)
            if (i16(r, offset + 2 * std::size_t(k)) == valeur) return true;
        return false;
    };
}

class Recherche {
public:
    explicit Recherche(const Contexte& ctx) : m_ctx(ctx) {}

    fs::path fichier(const std::string& racine) const { return m_ctx.CheminDossier / (racine + m_ctx.SuffixeDossier); }
    fs::path annuel(const char* racine, int n) const
    {
        return m_ctx.CheminDossier / (racine + std::to_string(n) + "." + m_ctx.SuffixeDossier);
    }
    fs::path commercial(const char* racine, const Enr_DossierCommercial& d) const { return CheminFichierCode(m_ctx, racine, d.Code); }

    // The fiscal years that have an end date, from 1, stopping at the first without.
    std::vector<int> exercices() const
    {
        std::vector<int> r;
        FichierDonnees f;
        if (f.ouvrir(fichier("S-TVB_EX."), 26)) return r;
        for (int n = 1; n <= 99 && n <= f.nombre(); ++n) {
            Enr_Exercice e;
            if (f.lire(n, e) || e.DateFin == kDateVide || e.DateFin.find('\0') != std::string::npos) break;
            r.push_back(n);
        }
        return r;
    }

    std::vector<Enr_DossierCommercial> dossiersCommerciaux() const
    {
        std::vector<Enr_DossierCommercial> r;
        FichierDonnees f;
        if (f.ouvrir(fichier("C983_DOS."), Disposition<Enr_DossierCommercial>::taille)) return r;
        for (int64_t k = 1; k <= f.nombre(); ++k) {
            Enr_DossierCommercial d;
            if (f.lire(k, d)) break;
            r.push_back(std::move(d));
        }
        return r;
    }

    // Record 1 of a file, when the file holds one.
    template <class T>
    static bool premier(const fs::path& chemin, T& enr)
    {
        std::error_code ec;
        if (!fs::exists(chemin, ec) || fs::file_size(chemin, ec) < Disposition<T>::taille) return false;
        FichierDonnees f;
        return !f.ouvrir(chemin, Disposition<T>::taille) && !f.lire(1, enr);
    }

    bool achats(const std::function<bool(const Enr_ConfigAchats&)>& test) const
    {
        Enr_ConfigAchats a;
        return premier(fichier("CFG_HA65."), a) && test(a);
    }

    bool association(const Enr_DossierCommercial& d, const std::function<bool(const Enr_ConfigAssociation&)>& test) const
    {
        Enr_ConfigAssociation a;
        return premier(commercial("C201_CDM.", d), a) && test(a);
    }

    // A budget line of year n of the given kind (any non-blank kind for 0) that passes the test.
    bool budget(int n, char type, const std::function<bool(const Enr_Budget&)>& test) const
    {
        return unEnregistrement(annuel("S-BDG1", n), Disposition<Enr_Budget>::taille, [&](std::string_view r) {
            const Enr_Budget b = lire<Enr_Budget>(r);
            const std::string t = droiteSansBlancs(b.Type);
            const bool genre = type == 0 ? !t.empty() : t == std::string(1, type);
            return genre && test(b);
        });
    }

    // A line of an order of the commercial dossier that passes the test.
    bool ligneDeCommande(const Enr_DossierCommercial& d, const Test& test) const
    {
        std::vector<std::pair<int64_t, int64_t>> plages;
        (void)unEnregistrement(commercial("C203_CMD.", d), taille<Enr_PieceVente>,
                               surEnregistrement<Enr_PieceVente>([&](const Enr_PieceVente& p) {
                                   plages.emplace_back(p.PremiereLigne, p.DerniereLigne);
                                   return false;
                               }));
        for (const auto& [a, b] : plages)
            if (b >= a && unEnregistrement(commercial("LGCMD_55.", d), taille<Enr_LignePieceVente>, test, a, b)) return true;
        return false;
    }

    bool standard(int32_t numero) const
    {
        for (int m = 71; m <= 89; ++m) {
            const std::string texte = TexteMessage(m_ctx, m, "", "");
            if (!texte.empty() && ValeurEntiere(ChampTexte(texte, 1, "")) == numero) return true;
        }
        return false;
    }

private:
    const Contexte& m_ctx;
};

template <std::size_t N>
bool contient(const std::array<int16_t, N>& t, int16_t v)
{
    return std::find(t.begin(), t.end(), v) != t.end();
}

bool modes(const std::array<Enr_ModeReglement, 5>& m, int16_t Enr_ModeReglement::*champ, int16_t v)
{
    return std::any_of(m.begin(), m.end(), [&](const Enr_ModeReglement& x) { return x.*champ == v; });
}

} // namespace

bool JournalUtilise(const Contexte& ctx, int16_t j)
{
    if (j == 1) return true;
    const Recherche r(ctx);
    for (int n : r.exercices())
        if (unEnregistrement(r.annuel("ECR6-", n), ecriture::taille, champ16(ecriture::journal, j))) return true;
    if (unEnregistrement(r.fichier("C201_IMM."), immo::taille, champ16(immo::journal, j))) return true;
    // The purchase settings and the banks keep journals too: deleting one of
    // them would hand their entries to the next journal created in its slot.
    if (r.achats([&](const Enr_ConfigAchats& a) {
            return a.JournalAchats == j || modes(a.ModesReglement, &Enr_ModeReglement::Journal, j);
        }))
        return true;
    if (unEnregistrement(r.fichier("BANQUE_6."), banque::taille, champ16(banque::journal, j))) return true;
    for (const Enr_DossierCommercial& d : r.dossiersCommerciaux()) {
        if (d.JournalVentes == j || modes(d.ModesReglement, &Enr_ModeReglement::Journal, j)) return true;
        if (unEnregistrement(r.commercial("C203_CMD.", d), taille<Enr_PieceVente>,
                             surEnregistrement<Enr_PieceVente>([&](const Enr_PieceVente& p) { return p.Journal == j; }))) return true;
        if (r.association(d, [&](const Enr_ConfigAssociation& a) { return contient(a.Journaux, j); })) return true;
    }
    return false;
}

bool SecteurUtilise(const Contexte& ctx, int16_t s)
{
    if (s == ctx.SecteurCourant) return true;
    const Recherche r(ctx);
    if (unEnregistrement(r.fichier("S-TVB_G2."), compteG::taille, [&](std::string_view x) {
            return i32(x, compteG::numero) != 0 && i16(x, compteG::secteur) == s;
        }))
        return true;
    for (int n : r.exercices()) {
        if (unEnregistrement(r.annuel("LGN70-", n), ligne::taille, champ16(ligne::secteur, s))) return true;
        if (r.budget(n, 0, [&](const Enr_Budget& b) { return b.Secteur == s; })) return true;
    }
    if (unEnregistrement(r.fichier("C201_IMM."), immo::taille, unDesChamps16(immo::secteurs, 2, s))) return true;
    if (r.achats([&](const Enr_ConfigAchats& a) {
            return a.SecteurFournisseurs == s || a.SecteurTVA == s || modes(a.ModesReglement, &Enr_ModeReglement::Secteur, s);
        }))
        return true;
    if (unEnregistrement(r.fichier("FOURNI65."), fournisseur::taille, unDesChamps16(fournisseur::secteurs, 5, s)))
        return true;
    for (const Enr_DossierCommercial& d : r.dossiersCommerciaux()) {
        if (d.SecteurClients == s || modes(d.ModesReglement, &Enr_ModeReglement::Secteur, s)) return true;
        if (unEnregistrement(r.commercial("CLIEN_55.", d), client::taille, champ16(client::secteur, s))) return true;
        if (unEnregistrement(r.commercial("C203_CMD.", d), taille<Enr_PieceVente>,
                             surEnregistrement<Enr_PieceVente>([&](const Enr_PieceVente& p) { return p.Secteur == s; }))) return true;
        if (r.association(d, [&](const Enr_ConfigAssociation& a) { return contient(a.Secteurs, s); })) return true;
    }
    return false;
}

bool CompteGUtilise(const Contexte& ctx, int16_t n, int32_t numero)
{
    const Recherche r(ctx);
    const std::vector<int> exercices = r.exercices();
    if (numero < 10000000) {   // total and class accounts: only the budgets name them
        for (int k : exercices)
            if (r.budget(k, 'G', [&](const Enr_Budget& b) { return b.Compte == n; })) return true;
        return false;
    }
    if (r.standard(numero)) return true;
    for (int k : exercices) {
        if (unEnregistrement(r.annuel("LGN70-", k), ligne::taille, champ16(ligne::compteG, n))) return true;
        if (r.budget(k, 'G', [&](const Enr_Budget& b) { return b.Compte == n; })) return true;
    }
    if (unEnregistrement(r.fichier("C201_IMM."), immo::taille, unDesChamps16(immo::comptes, 2, n))) return true;
    if (r.achats([&](const Enr_ConfigAchats& a) {
            return a.CompteFournisseurs == n || a.CompteTVA == n || modes(a.ModesReglement, &Enr_ModeReglement::Compte, n);
        }))
        return true;
    if (unEnregistrement(r.fichier("FOURNI65."), fournisseur::taille, unDesChamps16(fournisseur::comptes, 5, n)))
        return true;
    for (const Enr_DossierCommercial& d : r.dossiersCommerciaux()) {
        if (std::any_of(d.CodesTVA.begin(), d.CodesTVA.end(), [&](const auto& t) { return t.CompteG == n; })) return true;
        if (d.CompteClients == n || modes(d.ModesReglement, &Enr_ModeReglement::Compte, n)) return true;
        if (unEnregistrement(r.commercial("ARTIC_55.", d), taille<Enr_Article>,
                             surEnregistrement<Enr_Article>([&](const Enr_Article& a) { return contient(a.Comptes, n); })))
            return true;
        if (unEnregistrement(r.commercial("CLIEN_55.", d), client::taille, champ16(client::compteG, n))) return true;
        if (unEnregistrement(r.commercial("C203_CMD.", d), taille<Enr_PieceVente>,
                             surEnregistrement<Enr_PieceVente>([&](const Enr_PieceVente& p) { return p.CompteG == n; }))) return true;
        if (r.ligneDeCommande(d, surEnregistrement<Enr_LignePieceVente>([&](const Enr_LignePieceVente& l) { return l.CompteG == n; }))) return true;
        if (r.association(d, [&](const Enr_ConfigAssociation& a) { return contient(a.Comptes, n); })) return true;
    }
    return false;
}

bool CompteAUtilise(const Contexte& ctx, int16_t n)
{
    const Recherche r(ctx);
    for (int k : r.exercices()) {
        if (unEnregistrement(r.annuel("LGN70-", k), ligne::taille, champ16(ligne::compteA, n))) return true;
        if (r.budget(k, 'A', [&](const Enr_Budget& b) { return b.Compte == n; })) return true;
    }
    if (unEnregistrement(r.fichier("C201_IMM."), immo::taille, champ16(immo::compteA, n))) return true;
    if (unEnregistrement(r.fichier("FOURNI65."), fournisseur::taille, unDesChamps16(fournisseur::analytiques, 5, n)))
        return true;
    const std::vector<Enr_DossierCommercial> dossiers = r.dossiersCommerciaux();
    for (const Enr_DossierCommercial& d : dossiers)
        if (r.association(d, [&](const Enr_ConfigAssociation& a) { return contient(a.Analytiques, n); })) return true;
    for (const Enr_DossierCommercial& d : dossiers) {
        if (unEnregistrement(r.commercial("ARTIC_55.", d), taille<Enr_Article>,
                             surEnregistrement<Enr_Article>([&](const Enr_Article& a) { return a.CompteA == n; }))) return true;
        if (r.ligneDeCommande(d, surEnregistrement<Enr_LignePieceVente>([&](const Enr_LignePieceVente& l) { return l.CompteA == n; }))) return true;
    }
    return false;
}
