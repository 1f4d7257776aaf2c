#include "storage/dossier.h"

#include "storage/contexte.h"
#include "common/cp1252.h"
#include "common/dates.h"
#include "common/durabilite.h"
#include "common/texte.h"
#include "storage/controle_dossier.h"
#include "storage/journal_annulation.h"
#include "storage/registre.h"
#include "storage/sauvegarde.h"

#include <algorithm>
#include <fstream>
#include <system_error>

namespace fs = std::filesystem;

namespace {

constexpr const char* kPrefixeDossier = "S-TVB.";
constexpr const char* kListeStructures = "LIST-STR.TVB";

bool caractereSuffixe(char c) { return (c >= 'A' && c <= 'Z') || (c >= '0' && c <= '9'); }

Erreur erreurSuffixe(std::string_view suffixe)
{
    return Erreur{kMsgAideCreerDossier, {}, "code de dossier refusé: " + std::string(suffixe)};
}

// The text cut or padded with blanks to `n` characters (not bytes).
std::string ajuste(std::string_view texte, std::size_t n)
{
    std::string s = debutUtf8(texte, n);
    s.append(n - std::min(n, longueurUtf8(s)), ' ');
    return s;
}

// The length of a file, 0 when it is not there; a status that cannot be
// read is an error naming it, never an empty file.
Resultat tailleFichier(const fs::path& chemin, int64_t& taille)
{
    taille = 0;
    std::error_code ec;
    const auto octets = fs::file_size(chemin, ec);
    if (ec == std::errc::no_such_file_or_directory) return std::nullopt;
    if (ec) return ErreurDisque(chemin, "état", ec.value());
    taille = static_cast<int64_t>(octets);
    return std::nullopt;
}

// The notice of a folder without its identity beside the copies of the
// dossier: where they are, by their full paths, for the user to find them.
Erreur avisIncomplet(std::string_view suffixe, const std::vector<fs::path>& copies)
{
    std::string liste;
    for (const fs::path& c : copies) liste += (liste.empty() ? "« " : ", « ") + c.string() + " »";
    return ErreurHP2(kHp2DossierIncompletACote, {std::string(suffixe), liste});
}

// A dossier listed with the failure that keeps its identity from being read.
LigneDossier ligneIllisible(const std::string& code, const fs::path& identite, const Erreur& e)
{
    const std::string raison = e.mots.size() > 1 ? e.mots[1] : e.detail;
    return {code, "", 0, Dommage{identite.filename().string(), 0, "fichier illisible (" + raison + ")"}, std::nullopt};
}

} // namespace

bool SuffixeValide(std::string_view suffixe)
{
    return suffixe.size() == 3 && std::all_of(suffixe.begin(), suffixe.end(), caractereSuffixe);
}

std::string FiltrerSuffixe(std::string_view texte)
{
    const std::string capitales = TexteSansAccents(Majuscules(texte));
    std::string suffixe;
    for (const char c : capitales) {
        if (suffixe.size() == 3) break;
        if (caractereSuffixe(c)) suffixe += c;
    }
    return suffixe;
}

fs::path CheminDossierDe(const Contexte& ctx, std::string_view suffixe)
{
    if (!SuffixeValide(suffixe)) return {};
    return ctx.DossierProgramme / (kPrefixeDossier + std::string(suffixe));
}

Resultat DefinirSuffixe(Contexte& ctx, std::string_view suffixe)
{
    if (!SuffixeValide(suffixe)) {
        ctx.SuffixeDossier.clear();
        ctx.CheminDossier.clear();
        return erreurSuffixe(suffixe);
    }
    ctx.SuffixeDossier = std::string(suffixe);
    ctx.CheminDossier = CheminDossierDe(ctx, suffixe);
    return std::nullopt;
}

Resultat ListerDossiers(Contexte& ctx, std::vector<LigneDossier>& lignes)
{
    lignes.clear();
    std::error_code ec;
    // Stepped without throwing: a listing that the disk stops is said.
    for (fs::directory_iterator it(ctx.DossierProgramme, ec), fin; !ec && it != fin; it.increment(ec)) {
        const fs::directory_entry& e = *it;
        const std::string nom = e.path().filename().string();
        if (nom.size() != 9 || nom.compare(0, 6, kPrefixeDossier) != 0) continue;
        const std::string code = nom.substr(6);
        if (!SuffixeValide(code)) continue;
        // A dossier folder (or the link to it) whose status cannot be read is
        // listed as unreadable, never left out as if it were not there.
        std::error_code ecDossier;
        const bool estDossier = e.is_directory(ecDossier);
        if (ecDossier && ecDossier != std::errc::no_such_file_or_directory && ecDossier != std::errc::not_a_directory) {
            lignes.push_back(ligneIllisible(code, e.path(), ErreurDisque(e.path(), "état", ecDossier.value())));
            continue;
        }
        if (!estDossier) continue;
        // A folder that holds data without a readable identity is a damaged
        // dossier, not an abandoned creation: kept as it is and listed, for
        // the user to restore or delete.
        if (std::optional<Dommage> illisible = IdentiteIllisible(e.path(), code)) {
            lignes.push_back({code, "", 0, std::move(illisible), std::nullopt});
            continue;
        }
        const fs::path identite = e.path() / ("S-TVB_NM." + code);
        std::string octets;
        int64_t taille = 0;
        // An identity that cannot be read is listed as such: never taken for
        // an abandoned creation, whose folder would be removed.
        Resultat lu = tailleFichier(identite, taille);
        if (!lu && taille == 0) {
            // Beside a copy of the dossier, the start has spoken of this
            // folder: it stays, listed without a name, for the user to decide.
            // A program folder that cannot be read may hold one.
            std::vector<fs::path> copies;
            if (Resultat r = CopiesDuDossierACote(ctx.DossierProgramme, code, copies); r || !copies.empty()) {
                lignes.push_back({code, "", 0, std::nullopt, r ? *r : avisIncomplet(code, copies)});
                continue;
            }
            // A creation abandoned before its identity: nothing else is there.
            std::error_code ignore;
            fs::remove(identite, ignore);
            fs::remove(e.path(), ignore);
            continue;
        }
        if (!lu) lu = lireFichierEntier(identite, octets);
        if (lu) {
            lignes.push_back(ligneIllisible(code, identite, *lu));
            continue;
        }
        const auto id = lire<Enr_IdentiteDossier>(std::string_view(octets));
        lignes.push_back({code, droiteSansBlancs(id.Nom), id.Devise, std::nullopt, std::nullopt});
        ctx.DossierCourant = id;
    }
    std::sort(lignes.begin(), lignes.end(),
              [](const LigneDossier& a, const LigneDossier& b) { return a.code < b.code; });
    if (ec) return ErreurHP2(kHp2ListeDossiersIncomplete, {ctx.DossierProgramme.string(), ec.message()});
    return std::nullopt;
}

std::optional<Erreur> AvisDossiersIllisibles(const std::vector<LigneDossier>& lignes)
{
    std::string liste;
    for (const LigneDossier& l : lignes) {
        if (!l.illisible) continue;
        if (!liste.empty()) liste += ", ";
        liste += "dossier " + l.code + " (" + l.illisible->fichier + " : " + DecrireDommage(*l.illisible) + ")";
    }
    if (liste.empty()) return std::nullopt;
    return ErreurHP2(kHp2DossiersIllisibles, {liste});
}

std::optional<Erreur> AvisDossierIncomplet(const Contexte& ctx, std::string_view suffixe)
{
    const fs::path dossier = CheminDossierDe(ctx, suffixe);
    if (dossier.empty()) return std::nullopt;
    fs::file_status etat;
    if (const int e = lireEtat(dossier, etat, true)) return ErreurDisque(dossier, "état", e);
    if (!fs::is_directory(etat)) return std::nullopt;
    int64_t taille = 0;
    if (Resultat r = tailleFichier(dossier / ("S-TVB_NM." + std::string(suffixe)), taille)) return r;
    if (taille != 0) return std::nullopt;
    std::vector<fs::path> copies;
    if (Resultat r = CopiesDuDossierACote(ctx.DossierProgramme, std::string(suffixe), copies)) return r;
    if (copies.empty()) return std::nullopt;
    return avisIncomplet(suffixe, copies);
}

Resultat LireIdentite(Contexte& ctx, int64_t& longueur)
{
    longueur = 0;
    if (!SuffixeValide(ctx.SuffixeDossier)) return erreurSuffixe(ctx.SuffixeDossier);
    if (Resultat r = OuvrirFichier(ctx, Fic_IdentiteDossier)) return r;
    Resultat r = ctx.fichier(Fic_IdentiteDossier).lire(1, ctx.DossierCourant);
    // A length that cannot be read is no new dossier, whose defaults would be written over it.
    if (!r) r = tailleFichier(ctx.fichier(Fic_IdentiteDossier).chemin(), longueur);
    FermerFichier(ctx, Fic_IdentiteDossier);
    return r;
}

Resultat EcrireIdentite(Contexte& ctx)
{
    if (!SuffixeValide(ctx.SuffixeDossier)) return erreurSuffixe(ctx.SuffixeDossier);
    if (Resultat r = OuvrirFichier(ctx, Fic_IdentiteDossier)) return r;
    Resultat r = ctx.fichier(Fic_IdentiteDossier).ecrire(1, ctx.DossierCourant);
    if (!r) r = ctx.fichier(Fic_IdentiteDossier).synchroniser();
    FermerFichier(ctx, Fic_IdentiteDossier);
    return r;
}

Enr_IdentiteDossier IdentiteParDefaut(std::string_view dateDuJour)
{
    Enr_IdentiteDossier id;
    id.Nom = "<NOUVEAU DOSSIER>";
    const std::string annee = dateDuJour.size() >= 2 ? std::string(dateDuJour.substr(dateDuJour.size() - 2)) : "00";
    id.DateOuverture = "01/01/" + annee;
    id.MaxSecteurs = 1;
    id.Devise = 1;
    id.DossierCommercial = 1;
    id.DernierExercice = 1;
    id.TypeStructure = 0;
    id.DerniereBanque = 0;
    id.VersionDonnees = kVersionDonneesProgramme;
    return id;
}

Resultat CreerDossier(Contexte& ctx)
{
    if (Resultat r = DefinirSuffixe(ctx, ctx.SuffixeDossier)) return r;
    std::error_code ec;
    fs::create_directories(ctx.CheminDossier, ec);
    if (ec) return Erreur{kMsgErreurFichier, {ctx.CheminDossier.filename().string()}, ec.message()};
    return std::nullopt;
}

Resultat CreerExercices(Contexte& ctx)
{
    if (!SuffixeValide(ctx.SuffixeDossier)) return erreurSuffixe(ctx.SuffixeDossier);
    std::optional<Dommage> perdue;
    if (Resultat r = ListeExercicesPerdue(ctx.CheminDossier, ctx.SuffixeDossier, perdue)) return r;
    if (perdue) return ErreurDommage(*perdue);
    const fs::path chemin = CheminFichier(ctx, Fic_Exercices);
    // Only a list missing or empty gets the blank years: one whose length
    // cannot be read is never written over.
    int64_t taille = 0;
    if (Resultat r = tailleFichier(chemin, taille)) return r;
    if (taille != 0) return std::nullopt;
    FermerFichier(ctx, Fic_Exercices);
    Enr_Exercice premier;
    premier.DateDebut = ctx.DossierCourant.DateOuverture;
    premier.Ouverture = "1";
    std::string octets = ecrire(premier);
    const std::string vierge = ecrire(Enr_Exercice{});
    for (int n = 2; n <= kNombreExercices; ++n) octets += vierge;
    return ecrireFichierAtomique(chemin, octets);
}

Resultat CreerDossiersDocuments(Contexte& ctx)
{
    if (!SuffixeValide(ctx.SuffixeDossier)) return erreurSuffixe(ctx.SuffixeDossier);
    const fs::path racine = ctx.DossierDocuments / "Ru dorirur" / ctx.SuffixeDossier;
    for (const std::string_view sous : kSousDossiersDocuments) {
        std::error_code ec;
        fs::create_directories(racine / sous, ec);
        if (ec) return Erreur{kMsgErreurFichier, {(racine / sous).string()}, ec.message()};
    }
    return std::nullopt;
}

Resultat SupprimerDossier(Contexte& ctx, std::string_view suffixe)
{
    const fs::path dossier = CheminDossierDe(ctx, suffixe);
    if (dossier.empty()) return erreurSuffixe(suffixe);
    if (ctx.SuffixeDossier == suffixe) FermerFichiers(ctx);
    ctx.SuffixeDossier.clear();
    ctx.CheminDossier.clear();
    fs::file_status etat;
    if (const int e = lireEtat(dossier, etat, false)) return ErreurDisque(dossier, "état", e);
    // A roll-back that waits for the dossier's files ends with them: never
    // played over a dossier made again under this code.
    const auto terminerAnnulations = [&]() {
        TerminerAnnulationsDuDossier(dossier, "dossier supprimé");
        for (Erreur& avis : AvisAnnulationsTerminees()) ctx.AvisEnAttente.push_back(std::move(avis));
    };
    if (etat.type() == fs::file_type::not_found) {
        terminerAnnulations();
        return std::nullopt;
    }
    // A link is removed, never what it leads to.
    std::error_code ec;
    if (!fs::is_symlink(etat)) {
        for (fs::directory_iterator it(dossier, ec), fin; !ec && it != fin; it.increment(ec)) {
            std::error_code ecFichier;
            if (it->is_directory(ecFichier) || ecFichier) continue;
            if (fs::remove(it->path(), ecFichier); ecFichier) return ErreurDisque(it->path(), "suppression", ecFichier.value());
        }
        if (ec) return ErreurDisque(dossier, "lecture", ec.value());
    }
    if (fs::remove(dossier, ec); ec) return ErreurDisque(dossier, "suppression", ec.value());
    terminerAnnulations();
    return std::nullopt;
}

Resultat EnregistrerIdentite(Contexte& ctx, const SaisieIdentite& saisie)
{
    const std::string secteurs = sansBlancs(saisie.secteurs);
    const int64_t nombre = EstNumerique(secteurs) ? ValeurEntiere(secteurs) : 0;
    if (nombre < 1 || nombre > kMaxSecteurs) return Erreur{kMsgNombreSecteurs, {}, ""};
    const std::optional<std::string> date = LireDate(saisie.dateOuverture);
    if (!date) return Erreur{kMsgDateOuvertureInvalide, {}, ""};

    Enr_IdentiteDossier& id = ctx.DossierCourant;
    id.Nom = ajuste(saisie.nom, 30);
    id.Adresse1 = ajuste(saisie.adresse1, 30);
    id.Adresse2 = ajuste(saisie.adresse2, 30);
    id.Adresse3 = ajuste(saisie.adresse3, 30);
    id.DateOuverture = "01" + date->substr(2);
    id.MaxSecteurs = static_cast<int16_t>(nombre);
    id.Devise = saisie.devise;
    if (id.DernierExercice == 0) id.DernierExercice = 1;
    id.TypeStructure = saisie.typeStructure;
    return EcrireIdentite(ctx);
}

EtatVersion VerifierVersion(Contexte& ctx, int16_t& version)
{
    int64_t longueur = 0;
    version = 0;
    if (!LireIdentite(ctx, longueur) && longueur >= 141) version = ctx.DossierCourant.VersionDonnees;
    if (version == kVersionDonneesProgramme) return EtatVersion::AJour;
    if (version > kVersionDonneesProgramme) return EtatVersion::TropRecente;
    return EtatVersion::AConvertir;
}

Resultat LireListeStructures(const Contexte& ctx, std::vector<std::string>& lignes)
{
    const fs::path chemin = ctx.DossierProgramme / kListeStructures;
    lignes.clear();
    std::string octets;
    std::error_code ec;
    const bool present = fs::exists(chemin, ec) || ec;
    // A list there that cannot be read is never written over: it may be the
    // only copy of the names the dossiers' types point to.
    if (Resultat r = lireFichierEntier(chemin, octets); r && present) {
        lignes.push_back("Association");
        return r;
    } else if (!r) {
        std::size_t debut = 0;
        while (debut < octets.size()) {
            std::size_t fin = octets.find('\n', debut);
            if (fin == std::string::npos) fin = octets.size();
            std::string ligne = octets.substr(debut, fin - debut);
            if (!ligne.empty() && ligne.back() == '\r') ligne.pop_back();
            lignes.push_back(texteImporteVersUtf8(ligne));
            debut = fin + 1;
        }
    }
    if (lignes.empty()) {
        lignes.push_back("Association");
        return ecrireFichierAtomique(chemin, "Association\r\n");
    }
    return std::nullopt;
}

int16_t TypeStructureValide(int16_t type, std::size_t nombreLignes)
{
    return type < 0 || static_cast<std::size_t>(type) >= nombreLignes ? int16_t{0} : type;
}

void FiltrerSymboleDevise(char32_t& code)
{
    MettreEnMajuscule(code);
    if ((code >= 32 && code <= 64) || (code >= 91 && code <= 126)) code = 0;
}

void DefinirSymbolesEuro(Contexte& ctx, const std::string& ecran, const std::string& ecranFixe,
                         const std::string& impression, bool correspondance)
{
    Enr_Devise& euro = ctx.TableDevises[1];
    euro.Symboles = ajuste(Majuscules(ecran), 3) + ajuste(Majuscules(ecranFixe), 3) +
                    ajuste(Majuscules(impression), 3);
    euro.Correspondance = correspondance ? "O" : "N";
}

bool AdresseWebSure(std::string_view adresse)
{
    const std::string a = Majuscules(sansBlancs(adresse));
    const auto commence = [&](std::string_view p) { return a.size() > p.size() && a.compare(0, p.size(), p) == 0; };
    if (!commence("HTTP://") && !commence("HTTPS://")) return false;
    return std::none_of(a.begin(), a.end(), [](unsigned char c) { return c < 32 || c == 127 || c == ' '; });
}

int LigneSuivanteParInitiale(const std::vector<std::string>& codes, int courante, char32_t touche)
{
    const int n = static_cast<int>(codes.size());
    const std::string initiale = Majuscules(versUtf8(std::u32string(1, touche)));
    for (int pas = 1; pas <= n; ++pas) {
        const int ligne = ((courante < 0 ? -1 : courante) + pas) % n;
        if (codes[std::size_t(ligne)].compare(0, initiale.size(), initiale) == 0) return ligne;
    }
    return -1;
}
