#include "storage/parametres.h"

#include "storage/contexte.h"
#include "common/cp1252.h"
#include "common/texte.h"
#include "storage/programme.h"
#include "storage/fichier_donnees.h"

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
        const std::size_t fermeture = m_texte.find('"', p + 1);
        const std::size_t finTexte = fermeture == std::string_view::npos ? fin : fermeture;
        element.assign(m_texte.substr(p + 1, finTexte - p - 1));
        p = finTexte == fin ? fin : finTexte + 1;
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

void AppliquerParametres(Contexte& ctx, std::string_view octets)
{
    const std::string texte = cp1252VersUtf8(octets);
    LecteurElements lecteur(texte);
    auto lire = [&](std::string& valeur) {
        if (std::optional<std::string> e = lecteur.suivant()) valeur = std::move(*e);
    };
    lire(ctx.PoliceImpression);
    lire(ctx.SuffixeDossier);
    // The three symbols share one text: a missing line repeats the last one read.
    std::string partage;
    std::string symboles;
    for (int i = 0; i < 3; ++i) {
        lire(partage);
        symboles += ajusterTexte(partage, 3);
    }
    ctx.TableDevises[1].Symboles = symboles;
    if (std::optional<std::string> e = lecteur.suivant())
        ctx.TableDevises[1].Correspondance = e->empty() ? " " : debutUtf8(*e, 1);
    lire(ctx.MotDePasseLogiciel);
    lire(ctx.LignesReservees[0]);
    lire(ctx.LignesReservees[1]);
    if (std::optional<std::string> e = lecteur.suivant()) ctx.OptionsDemarrage = ajusterTexte(*e, 2);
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
    for (const std::string& ligne : lignes) texte += ligne + "\r\n";
    return utf8VersCp1252(texte);
}

void LireParametres(Contexte& ctx)
{
    const fs::path chemin = ctx.DossierProgramme / kNomFichierParametres;
    std::error_code ec;
    if (!fs::exists(chemin, ec)) {
        // The installed settings when there are some, else an empty file;
        // either is written whole, so that a kill never leaves a cut copy
        // that a later start would take for the user's settings.
        std::string installes;
        if (lireFichierEntier(DossierDonneesInstallees() / kNomFichierParametres, installes)) installes.clear();
        (void)ecrireFichierAtomique(chemin, installes);
    }
    std::string octets;
    if (!lireFichierEntier(chemin, octets)) AppliquerParametres(ctx, octets);
    if (droiteSansBlancs(ctx.TableDevises[1].Symboles).empty()) ctx.TableDevises[1].Symboles = "€  €  €  ";
}

Resultat EcrireParametres(const Contexte& ctx)
{
    return ecrireFichierAtomique(ctx.DossierProgramme / kNomFichierParametres, OctetsParametres(ctx));
}
