#include "storage/controle_dossier.h"

#include "common/dates.h"
#include "common/durabilite.h"
#include "storage/contexte.h"
#include "storage/enr_dossier.h"
#include "storage/enr_dossier_commercial.h"
#include "storage/fichiers_dossier.h"
#include "storage/registre.h"

#include <algorithm>
#include <cerrno>
#include <cstring>
#include <system_error>

namespace fs = std::filesystem;

namespace {

constexpr std::size_t kTailleIdentite = Disposition<Enr_IdentiteDossier>::taille;
constexpr std::size_t kTailleExercice = Disposition<Enr_Exercice>::taille;
constexpr std::size_t kTailleDossierCommercial = Disposition<Enr_DossierCommercial>::taille;
constexpr std::size_t kTailleConfigAssociation = Disposition<Enr_ConfigAssociation>::taille;
// The identity of the releases before the data version ends with
// DerniereBanque: 139 bytes, left to the conversion. No release wrote any
// other length short of the current one.
constexpr std::size_t kLongueurIdentiteAncienne = 139;
// Entry dates are kept in the date index as 16-bit offsets from the start
// of their year (differences of CleDate keys).
constexpr int32_t kEcartCleMax = 32767;

bool codeCommercialValide(std::string_view code)
{
    return code.size() == 3 && std::all_of(code.begin(), code.end(), [](char c) {
               return c > 0x20 && c < 0x7F && c != '/' && c != '\\' && c != '.';
           });
}

// `autres` true when the dossier folder holds anything but `sauf`; a listing
// that the disk stops gives its errno, and no answer.
int autresFichiers(const fs::path& dossier, const fs::path& sauf, bool& autres)
{
    autres = false;
    std::error_code ec;
    for (fs::directory_iterator it(dossier, ec), fin; !ec && it != fin; it.increment(ec))
        if (it->path().filename() != sauf.filename()) {
            autres = true;
            return 0;
        }
    // No folder holds nothing: the identity says what is missing.
    if (ec == std::errc::no_such_file_or_directory) return 0;
    return ec.value();
}

void controlerCommercial(const Contexte& ctx, const Enr_IdentiteDossier& id, std::vector<Dommage>& dommages)
{
    const fs::path chemin = CheminFichier(ctx, Fic_DossiersCommerciaux);
    std::string octets;
    std::optional<Dommage> dommage;
    if (LireFichierAControler(chemin, kTailleDossierCommercial * 32767, octets, dommage)) return;
    const std::string nom = chemin.filename().string();
    if (dommage) { dommages.push_back(*dommage); return; }
    if (octets.size() % kTailleDossierCommercial != 0) {
        dommages.push_back({nom, 0, "longueur de " + std::to_string(octets.size()) +
                                         " octets, pas un nombre entier d'enregistrements"});
        return;
    }
    const auto nombre = static_cast<int64_t>(octets.size() / kTailleDossierCommercial);
    // The identity names the commercial dossier opened last: a record of file
    // 31, or 1 while that file is still empty.
    if (id.DossierCommercial > std::max<int64_t>(nombre, 1)) {
        dommages.push_back({CheminFichier(ctx, Fic_IdentiteDossier).filename().string(), 1, "DossierCommercial"});
        return;
    }
    if (id.DossierCommercial < 1 || nombre == 0) return;
    const std::string_view enr =
        std::string_view(octets).substr(std::size_t(id.DossierCommercial - 1) * kTailleDossierCommercial,
                                        kTailleDossierCommercial);
    // The code becomes the extension of every sales file.
    const std::string code(enr.substr(539, 3));
    if (!codeCommercialValide(code)) {
        dommages.push_back({nom, id.DossierCommercial, "Code"});
        return;
    }
    // Its association settings: record 1 only, written whole. An empty file
    // gets its defaults at the opening; a cut record would be replaced by them.
    const fs::path config = ctx.CheminDossier / ("C201_CDM." + code);
    if (LireFichierAControler(config, kTailleConfigAssociation * 32767, octets, dommage)) return;
    if (dommage) dommages.push_back(*dommage);
    else if (octets.size() % kTailleConfigAssociation != 0)
        dommages.push_back({config.filename().string(), 0,
                            "longueur de " + std::to_string(octets.size()) +
                                " octets, pas un nombre entier d'enregistrements"});
}

bool dateVide(std::string_view d) { return d == kDateVide; }

// The years of the table taken together: every year in use (one of its dates
// set) has a start date, follows a year that has its end, and ends on or
// after its start, within what the date index can hold; the years follow
// each other without overlapping. Each record is known sound on its own.
void controlerSuiteExercices(const std::string& nom, std::string_view octets, std::vector<Dommage>& dommages)
{
    const auto date = [&](int n, std::size_t offset) {
        return octets.substr(std::size_t(n - 1) * kTailleExercice + offset, 8);
    };
    for (int n = 1; n <= kNombreExercices; ++n) {
        const std::string_view debut = date(n, 0), fin = date(n, 8), validation = date(n, 16);
        if (dateVide(debut) && dateVide(fin) && dateVide(validation)) continue;
        if (dateVide(debut)) {
            dommages.push_back({nom, n, "DateDebut (exercice sans date de début)"});
            return;
        }
        if (n > 1) {
            const std::string_view finPrecedent = date(n - 1, 8);
            if (dateVide(finPrecedent)) {
                dommages.push_back({nom, n, "DateDebut (l'exercice précédent n'a pas de date de fin)"});
                return;
            }
            if (CleDate(debut) <= CleDate(finPrecedent)) {
                dommages.push_back({nom, n, "DateDebut (avant la fin de l'exercice précédent)"});
                return;
            }
        }
        if (dateVide(fin)) continue;
        if (CleDate(fin) < CleDate(debut)) {
            dommages.push_back({nom, n, "DateFin (avant la date de début)"});
            return;
        }
        if (CleDate(fin) - CleDate(debut) > kEcartCleMax) {
            dommages.push_back({nom, n, "DateFin (exercice de plus de trois ans)"});
            return;
        }
    }
}

Resultat controlerExercices(const Contexte& ctx, std::vector<Dommage>& dommages)
{
    const fs::path chemin = CheminFichier(ctx, Fic_Exercices);
    std::string octets;
    std::optional<Dommage> dommage;
    if (Resultat r = LireFichierAControler(chemin, kTailleExercice * kNombreExercices, octets, dommage)) return r;
    if (dommage) {
        dommages.push_back(*dommage);
        return std::nullopt;
    }
    // The 99 slots are written together when the dossier is made; an empty
    // file is still to be made by the opening, unless years were opened.
    if (octets.empty()) {
        std::optional<Dommage> perdue;
        if (Resultat r = ListeExercicesPerdue(ctx.CheminDossier, ctx.SuffixeDossier, perdue)) return r;
        if (perdue) dommages.push_back(*perdue);
        return std::nullopt;
    }
    if (octets.size() != kTailleExercice * kNombreExercices) {
        dommages.push_back({chemin.filename().string(), 0,
                            "longueur de " + std::to_string(octets.size()) + " octets au lieu de " +
                                std::to_string(kTailleExercice * kNombreExercices)});
        return std::nullopt;
    }
    std::vector<Dommage> trouves =
        ControlerContenuTout(chemin.filename().string(), octets, kTailleExercice, kNombreExercices, ControlerExercice);
    if (trouves.empty()) controlerSuiteExercices(chemin.filename().string(), octets, trouves);
    for (Dommage& d : trouves) dommages.push_back(std::move(d));
    return std::nullopt;
}

} // namespace

Resultat LireFichierAControler(const fs::path& chemin, std::size_t maximum, std::string& octets,
                               std::optional<Dommage>& dommage)
{
    octets.clear();
    dommage.reset();
    // A status that cannot be read says nothing of the file: the failure is
    // the answer, never "not there" nor "not a file".
    fs::file_status etat;
    if (const int e = lireEtat(chemin, etat)) return ErreurDisque(chemin, "état", e);
    if (etat.type() == fs::file_type::not_found) return std::nullopt;
    const std::string nom = chemin.filename().string();
    fs::file_status cible;   // what a link leads to
    if (const int e = lireEtat(chemin, cible, true)) return ErreurDisque(chemin, "état", e);
    if (!fs::is_regular_file(cible)) {
        dommage = Dommage{nom, 0, "ce n'est pas un fichier"};
        return std::nullopt;
    }
    std::error_code ec;
    const auto taille = fs::file_size(chemin, ec);
    if (ec) return Erreur{kMsgErreurFichier, {nom, ec.message()}, "taille de " + chemin.string()};
    if (taille > maximum) {
        dommage = Dommage{nom, 0, "longueur de " + std::to_string(taille) + " octets, au-delà de " +
                                      std::to_string(maximum)};
        return std::nullopt;
    }
    return lireFichierEntier(chemin, octets);
}

int FichiersAnnuelsDuDossier(const fs::path& dossier, std::string_view suffixe, std::vector<std::string>& noms)
{
    noms.clear();
    std::error_code ec;
    for (fs::directory_iterator it(dossier, ec), fin; !ec && it != fin; it.increment(ec)) {
        std::string nom = it->path().filename().string();
        if (EstFichierAnnuel(nom, suffixe)) noms.push_back(std::move(nom));
    }
    std::sort(noms.begin(), noms.end());
    if (ec == std::errc::no_such_file_or_directory) return 0;
    return ec.value();
}

std::string EtatFichierDit(const fs::path& chemin, const std::string& present)
{
    fs::file_status etat;
    if (const int e = lireEtat(chemin, etat, true)) return "fichier illisible (" + std::string(std::strerror(e)) + ")";
    return etat.type() == fs::file_type::not_found ? "fichier absent" : present;
}

Resultat ListeExercicesPerdue(const fs::path& dossier, std::string_view suffixe, std::optional<Dommage>& perdue)
{
    perdue.reset();
    const fs::path chemin = dossier / ("S-TVB_EX." + std::string(suffixe));
    // A status or a length that the disk will not give says nothing of the
    // years: the list is not known to be there, nor to be new.
    fs::file_status etat;
    if (const int e = lireEtat(chemin, etat)) return ErreurDisque(chemin, "état", e);
    const bool absent = etat.type() == fs::file_type::not_found;
    if (!absent) {
        // Any other state of the file is for the check of its records.
        fs::file_status cible;
        if (const int e = lireEtat(chemin, cible, true)) return ErreurDisque(chemin, "état", e);
        if (!fs::is_regular_file(cible)) return std::nullopt;
        std::error_code ec;
        const auto taille = fs::file_size(chemin, ec);
        if (ec) return ErreurDisque(chemin, "taille", ec.value());
        if (taille != 0) return std::nullopt;
    }
    std::vector<std::string> annuels;
    // A folder whose listing the disk stops may hold the years' files: the
    // list is then not known to be new, and no blank one goes in its place.
    if (const int e = FichiersAnnuelsDuDossier(dossier, suffixe, annuels)) {
        perdue = Dommage{chemin.filename().string(), 0,
                         std::string(absent ? "fichier absent" : "fichier vide") +
                             ", et les fichiers du dossier ne peuvent pas être listés (" + std::strerror(e) + ")"};
        return std::nullopt;
    }
    if (annuels.empty()) return std::nullopt;
    std::string trace = annuels.front();
    if (annuels.size() > 1)
        trace += " et " + std::to_string(annuels.size() - 1) + (annuels.size() > 2 ? " autres" : " autre");
    perdue = Dommage{chemin.filename().string(), 0,
                     std::string(absent ? "fichier absent" : "fichier vide") +
                         ", alors que le dossier a les fichiers d'exercices " + trace};
    return std::nullopt;
}

Resultat JugerIdentite(const fs::path& dossier, std::string_view suffixe, bool& entiere)
{
    entiere = false;
    std::string octets;
    std::optional<Dommage> dommage;
    if (Resultat r = LireFichierAControler(dossier / ("S-TVB_NM." + std::string(suffixe)), kTailleIdentite, octets, dommage))
        return r;
    if (dommage) return std::nullopt;
    // An older version's record is whole for the conversion that the opening starts.
    entiere = octets.size() == kLongueurIdentiteAncienne || (octets.size() == kTailleIdentite && !ControlerIdentite(octets));
    return std::nullopt;
}

std::optional<Dommage> IdentiteIllisible(const fs::path& dossier, std::string_view suffixe)
{
    const fs::path chemin = dossier / ("S-TVB_NM." + std::string(suffixe));
    std::string octets;
    std::optional<Dommage> dommage;
    const Resultat lu = LireFichierAControler(chemin, kTailleIdentite, octets, dommage);
    if (!lu && !dommage && !octets.empty()) return std::nullopt;
    const std::string nom = chemin.filename().string();
    // A listing that the disk stops may hide the dossier's data: the folder
    // is then no abandoned creation, nor a new dossier.
    bool autres = false;
    if (const int e = autresFichiers(dossier, chemin, autres))
        return Dommage{nom, 0, EtatFichierDit(chemin, "fichier vide") +
                                   ", et les fichiers du dossier ne peuvent pas être listés (" + std::strerror(e) + ")"};
    if (!autres) return std::nullopt;
    if (dommage) return dommage;
    if (lu) return Dommage{nom, 0, "fichier illisible (" + (lu->mots.size() > 1 ? lu->mots[1] : lu->detail) + ")"};
    return Dommage{nom, 0, EtatFichierDit(chemin, "fichier vide")};
}

std::optional<Dommage> DossierIllisible(const fs::path& dossier, std::string_view suffixe)
{
    if (std::optional<Dommage> d = IdentiteIllisible(dossier, suffixe)) return d;
    std::optional<Dommage> perdue;
    // As for the identity, a list that cannot be judged keeps the dossier from being copied.
    if (const Resultat r = ListeExercicesPerdue(dossier, suffixe, perdue))
        return Dommage{"S-TVB_EX." + std::string(suffixe), 0,
                       "fichier illisible (" + (r->mots.size() > 1 ? r->mots[1] : r->detail) + ")"};
    return perdue;
}

Resultat ControlerDossierTout(const Contexte& ctx, std::vector<Dommage>& dommages)
{
    dommages.clear();
    const fs::path chemin = CheminFichier(ctx, Fic_IdentiteDossier);
    const std::string nom = chemin.filename().string();
    std::string octets;
    std::optional<Dommage> dommage;
    if (Resultat r = LireFichierAControler(chemin, kTailleIdentite, octets, dommage)) return r;
    if (dommage) {
        dommages.push_back(*dommage);
        return std::nullopt;
    }
    if (octets.empty()) {
        // A new dossier has nothing else yet, and its identity is made by the
        // opening; a dossier whose identity was emptied or lost keeps its data.
        if (std::optional<Dommage> illisible = IdentiteIllisible(ctx.CheminDossier, ctx.SuffixeDossier))
            dommages.push_back(*illisible);
        return std::nullopt;
    }
    if (octets.size() == kLongueurIdentiteAncienne) return std::nullopt;   // an old version, for the conversion
    // A cut or lengthened identity must not be taken for an old one: the
    // conversion would pad it and rewrite the dossier's files from it.
    if (octets.size() != kTailleIdentite) {
        dommages.push_back({nom, 0, "longueur de " + std::to_string(octets.size()) + " octets au lieu de " +
                                        std::to_string(kTailleIdentite) + " (ou " +
                                        std::to_string(kLongueurIdentiteAncienne) + " pour une ancienne version)"});
        return std::nullopt;
    }
    if (std::optional<std::string> champ = ControlerIdentite(octets)) {
        dommages.push_back({nom, 1, *champ});
        return std::nullopt;
    }
    const auto id = lire<Enr_IdentiteDossier>(std::string_view(octets));
    // The other files of an older or newer version are not in this layout.
    if (id.VersionDonnees != kVersionDonneesProgramme) return std::nullopt;
    if (Resultat r = controlerExercices(ctx, dommages)) return r;
    controlerCommercial(ctx, id, dommages);
    return std::nullopt;
}

Resultat ControlerOuvertureDossier(const Contexte& ctx)
{
    std::vector<Dommage> dommages;
    if (Resultat r = ControlerDossierTout(ctx, dommages)) return r;
    if (!dommages.empty()) return ErreurDommage(dommages.front());
    return std::nullopt;
}

Resultat ControlerFichierExercices(const Contexte& ctx)
{
    std::vector<Dommage> dommages;
    if (Resultat r = controlerExercices(ctx, dommages)) return r;
    if (!dommages.empty()) return ErreurDommage(dommages.front());
    return std::nullopt;
}
