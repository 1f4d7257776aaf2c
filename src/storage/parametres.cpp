#include "storage/parametres.h"

#include "storage/contexte.h"
#include "common/cp1252.h"
#include "common/durabilite.h"
#include "common/texte.h"
#include "storage/programme.h"
#include "storage/fichier_donnees.h"
#include "storage/mot_de_passe.h"

#include <algorithm>
#include <array>
#include <cerrno>
#include <system_error>

namespace fs = std::filesystem;

std::optional<std::string> LecteurElements::suivant()
{
    const std::size_t fin = m_texte.size();
    std::size_t p = m_position;
    while (p < fin && (m_texte[p] == ' ' || m_texte[p] == '\t')) ++p;
    if (p >= fin) {
        m_position = fin;
        return std::nullopt;
    }
    std::string element;
    if (m_texte[p] == '"') {
        // One value a line: a quote left open ends with its line.
        const std::size_t finTexte = std::min(m_texte.find_first_of("\"\r\n", p + 1), fin);
        element.assign(m_texte.substr(p + 1, finTexte - p - 1));
        p = finTexte < fin && m_texte[finTexte] == '"' ? finTexte + 1 : finTexte;
        // What follows the closing quote up to the delimiter is skipped.
        while (p < fin && m_texte[p] != ',' && m_texte[p] != '\r' && m_texte[p] != '\n') ++p;
    } else {
        const std::size_t debut = p;
        while (p < fin && m_texte[p] != ',' && m_texte[p] != '\r' && m_texte[p] != '\n') ++p;
        element.assign(m_texte.substr(debut, p - debut));
        while (!element.empty() && (element.back() == ' ' || element.back() == '\t')) element.pop_back();
    }
    if (p < fin) {
        if (m_texte[p] == ',') {
            ++p;
        } else if (m_texte[p] == '\r') {
            ++p;
            if (p < fin && m_texte[p] == '\n') ++p;
        } else {
            ++p;
        }
    }
    m_position = p;
    return element;
}

namespace {

// The values of a settings file as read, each starting from the working one
// so that a read past the end leaves it as it was.
struct ValeursParametres {
    std::string police;
    std::string suffixe;
    std::string symboles;
    std::string correspondance;
    std::string motDePasse;
    std::array<std::string, 2> reservees;
    std::string options;
};

ValeursParametres lireValeurs(ValeursParametres v, std::string_view octets)
{
    const std::string texte = cp1252VersUtf8(octets);
    LecteurElements lecteur(texte);
    auto lire = [&](std::string& valeur) {
        if (std::optional<std::string> e = lecteur.suivant()) valeur = std::move(*e);
    };
    lire(v.police);
    lire(v.suffixe);
    // The three symbols share one text: a missing line repeats the last one read.
    std::string partage;
    v.symboles.clear();
    for (int i = 0; i < 3; ++i) {
        lire(partage);
        v.symboles += ajusterTexte(partage, 3);
    }
    if (std::optional<std::string> e = lecteur.suivant()) v.correspondance = e->empty() ? " " : debutUtf8(*e, 1);
    lire(v.motDePasse);
    lire(v.reservees[0]);
    lire(v.reservees[1]);
    if (std::optional<std::string> e = lecteur.suivant()) v.options = ajusterTexte(*e, 2);
    return v;
}

// The lines of the bytes up to the last one that is not blank, each line
// ended as the reader ends it (CR LF, CR or LF).
std::size_t nombreLignes(std::string_view octets)
{
    std::size_t lignes = 0;
    std::size_t utiles = 0;
    bool enCours = false;    // a line begun and not yet ended
    bool nonBlanche = false;
    for (std::size_t p = 0; p < octets.size(); ++p) {
        const char c = octets[p];
        if (c == '\r' || c == '\n') {
            if (c == '\r' && p + 1 < octets.size() && octets[p + 1] == '\n') ++p;
            ++lignes;
            if (nonBlanche) utiles = lignes;
            enCours = nonBlanche = false;
        } else {
            enCours = true;
            if (c != ' ' && c != '\t') nonBlanche = true;
        }
    }
    if (enCours && nonBlanche) utiles = lignes + 1;
    return utiles;
}

constexpr std::size_t kLignesParametres = 10;

std::optional<std::string> dommage(const ValeursParametres& v, std::string_view octets)
{
    if (const std::size_t n = nombreLignes(octets); n > kLignesParametres)
        return std::to_string(n) + " lignes au lieu de " + std::to_string(kLignesParametres) + " au plus";
    if (!EstMotDePasseStocke(v.motDePasse))
        return "la ligne du mot de passe n'est ni un mot de passe de 1 à 10 caractères ni une empreinte entière";
    return std::nullopt;
}

// A settings file that the disk would not give: message `numero`, naming the
// file whole with the system's reason.
Erreur parametresIllisibles(int numero, const fs::path& chemin, const Erreur& lecture)
{
    Erreur e = ErreurHP2(numero, {chemin.string(), lecture.mots.size() > 1 ? lecture.mots[1] : lecture.detail});
    e.detail = lecture.detail;
    return e;
}

bool present(const fs::path& chemin)
{
    std::error_code ec;
    const fs::file_status statut = fs::symlink_status(chemin, ec);
    if (statut.type() == fs::file_type::not_found) return false;
    // A status that cannot be had counts as present: nothing may replace it unread.
    return ec || fs::exists(statut);
}

// Moves a damaged settings file aside, under the first name beside it that is
// free or that already holds the same bytes; `copie` is that name.
Resultat mettreDeCoteParametres(const fs::path& chemin, fs::path& copie)
{
    std::string octets;
    const bool lu = !lireFichierEntier(chemin, octets);
    const auto pareil = [&](const fs::path& nom) {
        std::string deja;
        return lu && !lireFichierEntier(nom, deja) && deja == octets;
    };
    if (const int e = mettreDeCote(chemin, kSuffixeParametresEndommages, copie, pareil)) {
        Erreur r = ErreurDisque(chemin, "renommage", e);
        r.mots[0] = chemin.string();
        if (e == EEXIST) {
            r.mots[1] = "aucun nom libre pour sa copie";
            r.detail = std::to_string(kCopiesEndommagees);
            r.detail.append(" copies endommagées déjà présentes à côté de ").append(chemin.string());
        }
        return r;
    }
    return std::nullopt;
}

} // namespace

std::optional<std::string> DommageParametres(std::string_view octets)
{
    return dommage(lireValeurs({}, octets), octets);
}

std::optional<std::string> AppliquerParametres(Contexte& ctx, std::string_view octets)
{
    ValeursParametres v = lireValeurs({ctx.PoliceImpression, ctx.SuffixeDossier, ctx.TableDevises[1].Symboles,
                                       ctx.TableDevises[1].Correspondance, ctx.MotDePasseLogiciel,
                                       ctx.LignesReservees, ctx.OptionsDemarrage},
                                      octets);
    if (std::optional<std::string> raison = dommage(v, octets)) return raison;
    ctx.PoliceImpression = std::move(v.police);
    ctx.SuffixeDossier = std::move(v.suffixe);
    ctx.TableDevises[1].Symboles = std::move(v.symboles);
    ctx.TableDevises[1].Correspondance = std::move(v.correspondance);
    ctx.MotDePasseLogiciel = std::move(v.motDePasse);
    ctx.LignesReservees = std::move(v.reservees);
    ctx.OptionsDemarrage = std::move(v.options);
    return std::nullopt;
}

std::string OctetsParametres(const Contexte& ctx)
{
    const std::string& symboles = ctx.TableDevises[1].Symboles;
    const std::u32string points = versCodePoints(ajusterTexte(symboles, 9));
    auto symbole = [&](std::size_t i) { return versUtf8(points.substr(i * 3, 3)); };
    const std::string lignes[10] = {
        ctx.PoliceImpression,
        ctx.SuffixeDossier,
        symbole(0),
        symbole(1),
        symbole(2),
        ajusterTexte(ctx.TableDevises[1].Correspondance, 1),
        ctx.MotDePasseLogiciel,
        ctx.LignesReservees[0],
        ctx.LignesReservees[1],
        ajusterTexte(ctx.OptionsDemarrage, 2),
    };
    std::string texte;
    // One value a line: a value never carries a line end into the file.
    for (const std::string& ligne : lignes) texte.append(ligne, 0, ligne.find_first_of("\r\n")).append("\r\n");
    return utf8VersCp1252(texte);
}

Resultat LireParametres(Contexte& ctx)
{
    // A read that fails says nothing of what the file holds: taken for a
    // damaged or missing file, its password would be gone and its content
    // replaced by the defaults.
    const auto illisible = [&](const fs::path& chemin, const Erreur& lecture) -> Resultat {
        ctx.ParametresIllisibles = parametresIllisibles(kHp2ParametresIllisibles, chemin, lecture);
        return ctx.ParametresIllisibles;
    };
    const fs::path chemin = ctx.DossierProgramme / kNomFichierParametres;
    bool commeAbsent = true;
    if (present(chemin)) {
        std::string octets;
        if (Resultat r = lireFichierEntier(chemin, octets)) return illisible(chemin, *r);
        const std::optional<std::string> raison = AppliquerParametres(ctx, octets);
        commeAbsent = raison.has_value();
        // Not a file that this program wrote: read as a missing one, and its
        // content kept beside it before the rewrite takes its place. When it
        // cannot be moved, the rewrite refuses to replace it and says so.
        fs::path copie;
        if (raison && !mettreDeCoteParametres(chemin, copie)) {
            Erreur avis = ErreurHP2(kHp2ParametresEndommages, {chemin.string(), copie.string()});
            avis.detail = chemin.string() + " : " + *raison;
            ctx.AvisEnAttente.push_back(std::move(avis));
        }
    }
    if (commeAbsent) {
        // The installed settings when there are some, else the defaults.
        const fs::path installes = DossierDonneesInstallees() / kNomFichierParametres;
        bool presents = false;
        if (Resultat r = LirePresence(installes, presents, true)) return illisible(installes, *r);
        if (presents) {
            std::string octets;
            if (Resultat r = lireFichierEntier(installes, octets)) return illisible(installes, *r);
            if (std::optional<std::string> raison = AppliquerParametres(ctx, octets)) {
                Erreur avis = ErreurHP2(kHp2ParametresEndommages, {installes.string(), installes.string()});
                avis.detail = installes.string() + " : " + *raison;
                ctx.AvisEnAttente.push_back(std::move(avis));
            }
        }
    }
    if (droiteSansBlancs(ctx.TableDevises[1].Symboles).empty()) ctx.TableDevises[1].Symboles = "€  €  €  ";
    return std::nullopt;
}

Resultat EcrireParametres(const Contexte& ctx)
{
    const fs::path chemin = ctx.DossierProgramme / kNomFichierParametres;
    if (ctx.ParametresIllisibles) return ctx.ParametresIllisibles;
    // A file that this program did not write never gives way unkept, nor one
    // whose content cannot be read to tell.
    if (present(chemin)) {
        std::string octets;
        if (Resultat r = lireFichierEntier(chemin, octets))
            return parametresIllisibles(kHp2ParametresNonRelus, chemin, *r);
        if (std::optional<std::string> raison = DommageParametres(octets)) {
            fs::path copie;
            if (Resultat r = mettreDeCoteParametres(chemin, copie)) {
                Erreur refus = ErreurHP2(kHp2ParametresNonRemplaces, {chemin.string(), r->mots.size() > 1 ? r->mots[1] : r->detail});
                refus.detail = r->detail + " (" + *raison + ")";
                return refus;
            }
        }
    }
    return ecrireFichierAtomique(chemin, OctetsParametres(ctx));
}
