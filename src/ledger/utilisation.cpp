#include "ledger/utilisation.h"

#include "storage/contexte.h"
#include "storage/enr_budget.h"
#include "common/dates.h"
#include "common/texte.h"
#include "storage/catalogues.h"
#include "storage/enr_achats.h"
#include "storage/enr_article.h"
#include "storage/enr_banque.h"
#include "storage/enr_don_cotisation.h"
#include "storage/enr_dossier.h"
#include "storage/enr_reglement.h"
#include "storage/enr_piece_vente.h"
#include "storage/enr_dossier_commercial.h"
#include "storage/fichier_donnees.h"
#include "storage/registre.h"

#include <algorithm>
#include <functional>
#include <string>
#include <string_view>
#include <tuple>
#include <type_traits>
#include <utility>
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
namespace banque { constexpr std::size_t taille = 234, compteG = 0, journal = 2; }
namespace client { constexpr std::size_t taille = 620, compteG = 189, secteur = 191; }

// The bytes that one read of a walk brings at most.
constexpr std::size_t kOctetsParLecture = std::size_t(1) << 20;

// A test on a record's bytes.
using Test = std::function<bool(std::string_view)>;
// A test on a record number that a field holds.
using Nomme = std::function<bool(int16_t)>;
// Runs of records [premier, dernier] of a file, in file order, apart.
using Plages = std::vector<std::pair<int64_t, int64_t>>;

template <class T>
constexpr std::size_t taille = Disposition<T>::taille;

template <class> struct MembreDe;
template <class T, class M> struct MembreDe<M T::*> {
    using Enregistrement = T;
    using Valeur = M;
};

struct Place {
    std::size_t offset = 0;
    std::size_t largeur = 0;
};

// Where member `Membre` lies in the record of its type, from the record's layout.
template <auto Membre>
constexpr Place placeDe()
{
    using T = typename MembreDe<decltype(Membre)>::Enregistrement;
    Place place;
    std::apply([&](const auto&... c) {
        ([&] {
            if constexpr (std::is_same_v<std::remove_cvref_t<decltype(c.membre)>, decltype(Membre)>)
                if (c.membre == Membre) place = {c.offset, c.largeur};
        }(), ...);
    }, Disposition<T>::champs);
    return place;
}

// Member `Membre` read from the bytes of a record of its type, the other
// fields left as they are: the walks look at one field of records by the
// hundred thousand, where decoding each whole record would cost them most
// of their time.
template <auto Membre>
typename MembreDe<decltype(Membre)>::Valeur champ(std::string_view r)
{
    constexpr Place place = placeDe<Membre>();
    static_assert(place.largeur > 0, "a member of the record's layout");
    typename MembreDe<decltype(Membre)>::Valeur valeur{};
    codec::lireValeur(valeur, reinterpret_cast<const uint8_t*>(r.data()) + place.offset, place.largeur);
    return valeur;
}

// The ranges of records of a file that documents give, as one walk reads
// them: each range begun at record 1 at the earliest, those that hold no
// record left out, the others sorted and those that overlap or touch joined.
Plages ordonner(const Plages& donnees)
{
    Plages plages;
    for (const auto& [premier, dernier] : donnees)
        if (dernier >= std::max<int64_t>(premier, 1)) plages.emplace_back(std::max<int64_t>(premier, 1), dernier);
    if (!std::is_sorted(plages.begin(), plages.end())) std::sort(plages.begin(), plages.end());
    Plages jointes;
    for (const auto& p : plages) {
        if (!jointes.empty() && p.first <= jointes.back().second + 1)
            jointes.back().second = std::max(jointes.back().second, p.second);
        else
            jointes.push_back(p);
    }
    return jointes;
}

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

// The scans of one check. A file that is there but cannot be opened or read
// counts as one that refers to the item (each scan then answers true, so the
// item keeps its code), and its failure is kept for the check to report.
class Recherche {
public:
    explicit Recherche(const Contexte& ctx) : m_ctx(ctx) {}

    // The first failure met, if any.
    [[nodiscard]] const Resultat& echec() const { return m_echec; }

    // True when a record of the file passes the test, or when the file
    // cannot be read. A missing file is empty.
    bool un(const fs::path& chemin, std::size_t longueur, const Test& test) const
    {
        return parcourir(chemin, longueur, test, nullptr);
    }

    // The same over the records of `plages` only (ordonner's), read in one
    // pass front to back: the file is opened once, whatever the number of
    // ranges. Records past the file's end are not there to be read.
    bool parcourir(const fs::path& chemin, std::size_t longueur, const Test& test, const Plages* plages) const
    {
        m_lu = chemin;
        std::error_code ec;
        if (!fs::exists(chemin, ec) && !ec) return false;
        FichierDonnees f;
        if (Resultat r = f.ouvrir(chemin, static_cast<int>(longueur))) return echouer(std::move(r));
        int64_t nombre = 0;
        if (Resultat r = f.nombre(nombre)) return echouer(std::move(r));
        const Plages tout{{1, nombre}};
        // About a megabyte a read, into one buffer: big enough that the
        // calls cost nothing beside the copy, small enough to stay in cache.
        const int64_t parLecture = std::max<int64_t>(1, int64_t(kOctetsParLecture / longueur));
        std::string octets;
        for (const auto& [premier, dernier] : plages ? *plages : tout) {
            const int64_t fin = std::min(dernier, nombre);
            for (int64_t debut = std::max<int64_t>(premier, 1); debut <= fin; debut += parLecture) {
                const int64_t n = std::min(parLecture, fin - debut + 1);
                if (Resultat r = f.lireBloc(debut, n, octets)) return echouer(std::move(r));
                const std::string_view lus(octets.data(), std::size_t(n) * longueur);
                for (std::size_t k = 0; k < lus.size(); k += longueur)
                    if (test(lus.substr(k, longueur))) return true;
            }
        }
        return false;
    }

    // The file whose records the tests are given, or last given.
    const fs::path& lu() const { return m_lu; }
    // For the tests of fields read beforehand from that file.
    void dans(fs::path chemin) const { m_lu = std::move(chemin); }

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
        if (!tousLesEnregistrements<Enr_Exercice>(fichier("S-TVB_EX."), [&](const Enr_Exercice& e) {
                if (r.size() >= 99 || e.DateFin == kDateVide || e.DateFin.find('\0') != std::string::npos) return false;
                r.push_back(int(r.size()) + 1);
                return true;
            }))
            r.clear();   // every year counts as referring, through the failure kept
        return r;
    }

    std::vector<Enr_DossierCommercial> dossiersCommerciaux() const
    {
        std::vector<Enr_DossierCommercial> r;
        tousLesEnregistrements<Enr_DossierCommercial>(fichier("C983_DOS."), [&](const Enr_DossierCommercial& d) {
            r.push_back(d);
            return true;
        });
        return r;
    }

    // True when record 1 of the file, when it holds one, passes the test, or
    // when the file cannot be read.
    template <class T>
    bool premier(const fs::path& chemin, const std::function<bool(const T&)>& test) const
    {
        m_lu = chemin;
        std::error_code ec;
        const bool present = fs::exists(chemin, ec) || ec;
        if (!present) return false;
        const std::uintmax_t taille = fs::file_size(chemin, ec);
        if (!ec && taille < Disposition<T>::taille) return false;
        FichierDonnees f;
        T enr;
        if (Resultat r = f.ouvrir(chemin, Disposition<T>::taille)) return echouer(std::move(r));
        if (Resultat r = f.lire(1, enr)) return echouer(std::move(r));
        return test(enr);
    }

    bool achats(const std::function<bool(const Enr_ConfigAchats&)>& test) const
    {
        return premier<Enr_ConfigAchats>(fichier("CFG_HA65."), test);
    }

    bool association(const Enr_DossierCommercial& d, const std::function<bool(const Enr_ConfigAssociation&)>& test) const
    {
        return premier<Enr_ConfigAssociation>(commercial("C201_CDM.", d), test);
    }

    // A budget line of year n of the given kind (any non-blank kind for 0)
    // whose field `Membre` passes the test.
    template <auto Membre>
    bool budget(int n, char type, const Nomme& nomme) const
    {
        return un(annuel("S-BDG1", n), taille<Enr_Budget>, [&](std::string_view r) {
            const std::string t = droiteSansBlancs(champ<&Enr_Budget::Type>(r));
            const bool genre = type == 0 ? !t.empty() : t == std::string(1, type);
            return genre && nomme(champ<Membre>(r));
        });
    }

    // The orders of the commercial dossier, then their lines: true when an
    // order passes `piece` (none given: no order does), or a line `ligne`.
    bool commandes(const Enr_DossierCommercial& d, const Test& piece, const Test& ligne) const
    {
        return piecesEtLignes(d, "C203_CMD.", "LGCMD_55.", piece, ligne);
    }
    // The same for the invoices.
    bool factures(const Enr_DossierCommercial& d, const Test& piece, const Test& ligne) const
    {
        return piecesEtLignes(d, "C203_FCT.", "LGFCT_55.", piece, ligne);
    }

    // True when a standard role names the account, or when the catalogue cannot be read.
    bool standard(int32_t numero) const
    {
        for (int m = 71; m <= 89; ++m) {
            std::string texte;
            if (Resultat r = TexteMessage(m_ctx, m, "", "", texte)) return echouer(std::move(r));
            if (!texte.empty() && ValeurEntiere(ChampTexte(texte, 1, "")) == numero) return true;
        }
        return false;
    }

private:
    // The documents (orders or invoices), each read once, then the lines
    // within a document's range, in one pass over the line file: those left
    // out of every range by a document written again with more lines are no
    // longer read. Only a document that passes `piece`, or a file that cannot
    // be read, ends the walk of the documents.
    bool piecesEtLignes(const Enr_DossierCommercial& d, const char* pieces, const char* lignes, const Test& piece,
                        const Test& ligne) const
    {
        Plages plages;
        const Test document = [&](std::string_view p) {
            plages.emplace_back(champ<&Enr_PieceVente::PremiereLigne>(p), champ<&Enr_PieceVente::DerniereLigne>(p));
            return piece && piece(p);
        };
        if (un(commercial(pieces, d), taille<Enr_PieceVente>, document)) return true;
        plages = ordonner(plages);
        return !plages.empty() && parcourir(commercial(lignes, d), taille<Enr_LignePieceVente>, ligne, &plages);
    }

    // Keeps the first failure; answers true (the file counts as referring).
    bool echouer(Resultat r) const
    {
        if (!m_echec) m_echec = std::move(r);
        return true;
    }

    // Every record of a file of T, in order, while `garder` answers true;
    // false when the file cannot be read (the failure kept). A missing file
    // is empty and is not created.
    template <class T>
    bool tousLesEnregistrements(const fs::path& chemin, const std::function<bool(const T&)>& garder) const
    {
        bool arret = false;
        const bool fin = un(chemin, Disposition<T>::taille, [&](std::string_view r) {
            arret = !garder(lire<T>(r));
            return arret;
        });
        return !fin || arret;
    }

    const Contexte& m_ctx;
    mutable Resultat m_echec;
    mutable fs::path m_lu;
};

template <std::size_t N>
bool contient(const std::array<int16_t, N>& t, int16_t v)
{
    return std::find(t.begin(), t.end(), v) != t.end();
}
template <std::size_t N>
bool unDe(const std::array<int16_t, N>& t, const Nomme& nomme)
{
    // By reference: a copy of the test would be made for every record.
    return std::any_of(t.begin(), t.end(), std::cref(nomme));
}

bool modes(const std::array<Enr_ModeReglement, 5>& m, int16_t Enr_ModeReglement::*champ, const Nomme& nomme)
{
    return std::any_of(m.begin(), m.end(), [&](const Enr_ModeReglement& x) { return nomme(x.*champ); });
}
bool modes(const std::array<Enr_ModeReglement, 5>& m, int16_t Enr_ModeReglement::*champ, int16_t v)
{
    return modes(m, champ, [v](int16_t x) { return x == v; });
}

Test compte16(std::size_t offset, const Nomme& nomme)
{
    return [offset, &nomme](std::string_view r) { return nomme(i16(r, offset)); };
}

Test comptes16(std::size_t offset, int nombre, const Nomme& nomme)
{
    return [=, &nomme](std::string_view r) {
        for (int k = 0; k < nombre; ++k)
            if (nomme(i16(r, offset + 2 * std::size_t(k)))) return true;
        return false;
    };
}

bool journalUtilise(const Recherche& r, int16_t j)
{
    if (j == 1) return true;
    for (int n : r.exercices())
        if (r.un(r.annuel("ECR6-", n), ecriture::taille, champ16(ecriture::journal, j))) return true;
    if (r.un(r.fichier("C201_IMM."), immo::taille, champ16(immo::journal, j))) return true;
    // The purchase settings and the banks keep journals too: deleting one of
    // them would hand their entries to the next journal created in its slot.
    if (r.achats([&](const Enr_ConfigAchats& a) {
            return a.JournalAchats == j || modes(a.ModesReglement, &Enr_ModeReglement::Journal, j);
        }))
        return true;
    if (r.un(r.fichier("BANQUE_6."), banque::taille, champ16(banque::journal, j))) return true;
    for (const Enr_DossierCommercial& d : r.dossiersCommerciaux()) {
        if (d.JournalVentes == j || modes(d.ModesReglement, &Enr_ModeReglement::Journal, j)) return true;
        if (r.un(r.commercial("C203_CMD.", d), taille<Enr_PieceVente>,
                 [&](std::string_view p) { return champ<&Enr_PieceVente::Journal>(p) == j; }))
            return true;
        if (r.association(d, [&](const Enr_ConfigAssociation& a) { return contient(a.Journaux, j); })) return true;
    }
    return false;
}

bool secteurUtilise(const Contexte& ctx, const Recherche& r, int16_t s)
{
    if (s == ctx.SecteurCourant) return true;
    if (r.un(r.fichier("S-TVB_G2."), compteG::taille, [&](std::string_view x) {
            return i32(x, compteG::numero) != 0 && i16(x, compteG::secteur) == s;
        }))
        return true;
    for (int n : r.exercices()) {
        if (r.un(r.annuel("LGN70-", n), ligne::taille, champ16(ligne::secteur, s))) return true;
        if (r.budget<&Enr_Budget::Secteur>(n, 0, [&](int16_t x) { return x == s; })) return true;
    }
    if (r.un(r.fichier("C201_IMM."), immo::taille, unDesChamps16(immo::secteurs, 2, s))) return true;
    if (r.achats([&](const Enr_ConfigAchats& a) {
            return a.SecteurFournisseurs == s || a.SecteurTVA == s || modes(a.ModesReglement, &Enr_ModeReglement::Secteur, s);
        }))
        return true;
    if (r.un(r.fichier("FOURNI65."), fournisseur::taille, unDesChamps16(fournisseur::secteurs, 5, s)))
        return true;
    for (const Enr_DossierCommercial& d : r.dossiersCommerciaux()) {
        if (d.SecteurClients == s || modes(d.ModesReglement, &Enr_ModeReglement::Secteur, s)) return true;
        if (r.un(r.commercial("CLIEN_55.", d), client::taille, champ16(client::secteur, s))) return true;
        if (r.un(r.commercial("C203_CMD.", d), taille<Enr_PieceVente>,
                 [&](std::string_view p) { return champ<&Enr_PieceVente::Secteur>(p) == s; }))
            return true;
        if (r.association(d, [&](const Enr_ConfigAssociation& a) { return contient(a.Secteurs, s); })) return true;
    }
    return false;
}

// Every place that names a general account record, each record named
// handed to `nomme` until it answers true; true then, as when a file cannot
// be read. `detail`: every place, as for a detail account; otherwise the "G"
// budget lines only, the one place that names a total or class account.
// `etendu`: besides them, the files that keep no account from being deleted
// (ComptesGNommes).
bool comptesGNommes(const Recherche& r, bool detail, bool etendu, const Nomme& nomme)
{
    const std::vector<int> exercices = r.exercices();
    const auto budgets = [&](int k) { return r.budget<&Enr_Budget::Compte>(k, 'G', nomme); };
    if (!detail) {
        for (int k : exercices)
            if (budgets(k)) return true;
        return false;
    }
    const auto lignes = [&](int k) {
        return r.un(r.annuel("LGN70-", k), ligne::taille, compte16(ligne::compteG, nomme));
    };
    for (int k : exercices) {
        if (lignes(k)) return true;
        if (budgets(k)) return true;
    }
    // The lines of a year that the list does not give (started, never
    // opened, or a list cut short) would follow an account all the same.
    if (etendu)
        for (int k = 1; k <= kNombreExercices; ++k)
            if (std::find(exercices.begin(), exercices.end(), k) == exercices.end() && lignes(k)) return true;
    if (r.un(r.fichier("C201_IMM."), immo::taille, comptes16(immo::comptes, 2, nomme))) return true;
    if (r.achats([&](const Enr_ConfigAchats& a) {
            return nomme(a.CompteFournisseurs) || nomme(a.CompteTVA) ||
                   modes(a.ModesReglement, &Enr_ModeReglement::Compte, nomme);
        }))
        return true;
    if (r.un(r.fichier("FOURNI65."), fournisseur::taille, comptes16(fournisseur::comptes, 5, nomme))) return true;
    if (etendu && r.un(r.fichier("BANQUE_6."), banque::taille, compte16(banque::compteG, nomme))) return true;
    for (const Enr_DossierCommercial& d : r.dossiersCommerciaux()) {
        r.dans(r.fichier("C983_DOS."));
        if (std::any_of(d.CodesTVA.begin(), d.CodesTVA.end(), [&](const auto& t) { return nomme(t.CompteG); }))
            return true;
        if (nomme(d.CompteClients) || modes(d.ModesReglement, &Enr_ModeReglement::Compte, nomme)) return true;
        if (r.un(r.commercial("ARTIC_55.", d), taille<Enr_Article>,
                 [&](std::string_view a) { return unDe(champ<&Enr_Article::Comptes>(a), nomme); }))
            return true;
        if (r.un(r.commercial("CLIEN_55.", d), client::taille, compte16(client::compteG, nomme))) return true;
        const Test piece = [&](std::string_view p) { return nomme(champ<&Enr_PieceVente::CompteG>(p)); };
        const Test lignePiece = [&](std::string_view l) { return nomme(champ<&Enr_LignePieceVente::CompteG>(l)); };
        if (r.commandes(d, piece, lignePiece)) return true;
        if (r.association(d, [&](const Enr_ConfigAssociation& a) { return unDe(a.Comptes, nomme); })) return true;
        if (!etendu) continue;
        if (r.factures(d, piece, lignePiece)) return true;
        const Test reglement = [&](std::string_view x) { return unDe(champ<&Enr_Recouvrement::Comptes>(x), nomme); };
        if (r.un(r.commercial("RECOU_70.", d), taille<Enr_Recouvrement>, reglement)) return true;
        if (r.un(r.commercial("ACOMP_70.", d), taille<Enr_Recouvrement>, reglement)) return true;
        if (r.un(r.commercial("VERST_70.", d), taille<Enr_Versement>,
                 [&](std::string_view x) { return unDe(champ<&Enr_Versement::Comptes>(x), nomme); }))
            return true;
        const Test don = [&](std::string_view x) { return unDe(champ<&Enr_DonCotisation::Comptes>(x), nomme); };
        if (r.un(r.commercial("COTIS_64.", d), taille<Enr_DonCotisation>, don)) return true;
    }
    return false;
}

bool compteGUtilise(const Recherche& r, int16_t n, int32_t numero)
{
    const bool detail = numero >= 10000000;   // total and class accounts: only the budgets name them
    if (detail && r.standard(numero)) return true;
    return comptesGNommes(r, detail, false, [n](int16_t c) { return c == n; });
}

bool compteAUtilise(const Recherche& r, int16_t n)
{
    for (int k : r.exercices()) {
        if (r.un(r.annuel("LGN70-", k), ligne::taille, champ16(ligne::compteA, n))) return true;
        if (r.budget<&Enr_Budget::Compte>(k, 'A', [&](int16_t x) { return x == n; })) return true;
    }
    if (r.un(r.fichier("C201_IMM."), immo::taille, champ16(immo::compteA, n))) return true;
    if (r.un(r.fichier("FOURNI65."), fournisseur::taille, unDesChamps16(fournisseur::analytiques, 5, n)))
        return true;
    const std::vector<Enr_DossierCommercial> dossiers = r.dossiersCommerciaux();
    for (const Enr_DossierCommercial& d : dossiers)
        if (r.association(d, [&](const Enr_ConfigAssociation& a) { return contient(a.Analytiques, n); })) return true;
    for (const Enr_DossierCommercial& d : dossiers) {
        if (r.un(r.commercial("ARTIC_55.", d), taille<Enr_Article>,
                 [&](std::string_view a) { return champ<&Enr_Article::CompteA>(a) == n; }))
            return true;
        if (r.commandes(d, nullptr,
                        [&](std::string_view l) { return champ<&Enr_LignePieceVente::CompteA>(l) == n; }))
            return true;
    }
    return false;
}

// The check, then what it could not read: an item whose references could not
// all be looked at counts as used.
template <class Verification>
Resultat verifier(const Contexte& ctx, bool& utilise, Verification&& verification)
{
    const Recherche r(ctx);
    utilise = verification(r);
    if (r.echec()) utilise = true;
    return r.echec();
}

} // namespace

Resultat JournalUtilise(const Contexte& ctx, int16_t journal, bool& utilise)
{
    return verifier(ctx, utilise, [&](const Recherche& r) { return journalUtilise(r, journal); });
}

Resultat SecteurUtilise(const Contexte& ctx, int16_t secteur, bool& utilise)
{
    return verifier(ctx, utilise, [&](const Recherche& r) { return secteurUtilise(ctx, r, secteur); });
}

Resultat CompteGUtilise(const Contexte& ctx, int16_t compte, int32_t numero, bool& utilise)
{
    return verifier(ctx, utilise, [&](const Recherche& r) { return compteGUtilise(r, compte, numero); });
}

namespace {

// The answers kept, for the contexts that ask them, while they are.
std::vector<ComptesGNommesRetenus*>& retenus()
{
    static std::vector<ComptesGNommesRetenus*> r;
    return r;
}

} // namespace

ComptesGNommesRetenus::ComptesGNommesRetenus(const Contexte& ctx) : m_ctx(ctx) { retenus().push_back(this); }

ComptesGNommesRetenus::~ComptesGNommesRetenus() { std::erase(retenus(), this); }

Resultat ComptesGNommes(const Contexte& ctx, std::vector<CompteGNomme>& nommes)
{
    nommes.clear();
    // Held within one another, each keeps the answer: the first to end
    // leaves it to those that go on.
    for (const ComptesGNommesRetenus* retenu : retenus())
        if (&retenu->m_ctx == &ctx && retenu->m_nommes) {
            nommes = *retenu->m_nommes;
            return std::nullopt;
        }
    std::vector<bool> vu(std::size_t(kMaxComptesG) + 1, false);
    const Recherche r(ctx);
    // Every file read through: the test notes each record and never stops the walk.
    (void)comptesGNommes(r, true, true, [&](int16_t c) {
        if (c >= 1 && c <= kMaxComptesG && !vu[std::size_t(c)]) {
            vu[std::size_t(c)] = true;
            nommes.push_back({c, r.lu().filename().string()});
        }
        return false;
    });
    if (r.echec()) {
        nommes.clear();
        return r.echec();
    }
    for (ComptesGNommesRetenus* retenu : retenus())
        if (&retenu->m_ctx == &ctx) retenu->m_nommes = nommes;
    return std::nullopt;
}

Resultat CompteAUtilise(const Contexte& ctx, int16_t compte, bool& utilise)
{
    return verifier(ctx, utilise, [&](const Recherche& r) { return compteAUtilise(r, compte); });
}
