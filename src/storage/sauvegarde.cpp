#include "storage/sauvegarde.h"

#include "common/texte.h"
#include "storage/enr_dossier.h"
#include "storage/fichier_donnees.h"
#include "storage/fichiers_dossier.h"

#include <algorithm>
#include <cstdio>
#include <optional>
#include <set>
#include <fstream>
#include <sys/stat.h>
#include <vector>
#include <zip.h>

namespace fs = std::filesystem;

namespace {

constexpr const char* kMarqueRecalcul = "SOLDES_A_RECALCULER";

std::string majuscules(std::string s)
{
    std::transform(s.begin(), s.end(), s.begin(), [](unsigned char c) { return std::toupper(c); });
    return s;
}

bool estFichierDeSoldes(const std::string& nom)
{
    const std::string n = majuscules(nom);
    return n.rfind("S-TVBG", 0) == 0 || n.rfind("S-TVBA", 0) == 0;
}

Erreur erreurZip(int message, const std::string& quoi, const fs::path& p)
{
    return Erreur{message, {p.filename().string(), quoi}, quoi + " " + p.string()};
}

// The registry's files are all named in capitals; text files keep their
// own name, but for the reminder texts, whose stem is spelled "Relances.".
std::string nomCanonique(const std::string& nom)
{
    const std::string m = majuscules(nom);
    if (m.size() > 4 && m.ends_with(".TXT")) return nom;
    if (m.rfind("RELANCES.", 0) == 0) return "Relances." + m.substr(9);
    return m;
}

struct EntreeSure {
    zip_uint64_t index;
    std::string nom;           // file name inside the dossier folder
    zip_uint64_t taille = 0;   // bytes once expanded, as the archive states it
};

Erreur sauvegardeRefusee(const fs::path& zip, const std::string& raison)
{
    Erreur e = ErreurHP2(kHp2SauvegardeRefusee, {zip.filename().string(), raison});
    e.detail = raison + " " + zip.string();
    return e;
}

// Checks every entry of the archive and lists the files to extract, before
// anything is written. A directory entry is skipped; anything else that is
// not a plain file of the dossier folder makes the whole archive refused,
// and so do more entries than a dossier holds, a file named twice, and a
// file larger once expanded than its records allow (a zip bomb would fill
// the disk and leave a dossier that cannot be opened).
Resultat verifierEntrees(zip_t* archive, const std::string& suffixe, std::vector<EntreeSure>& entrees,
                         bool& identiteTrouvee, const fs::path& zip)
{
    const std::string dossier = "S-TVB." + suffixe;
    const std::string identite = "S-TVB_NM." + suffixe;
    identiteTrouvee = false;
    const zip_int64_t n = zip_get_num_entries(archive, 0);
    if (n > kMaxEntreesSauvegarde)
        return sauvegardeRefusee(zip, std::to_string(n) + " entrées, au-delà des " +
                                          std::to_string(kMaxEntreesSauvegarde) + " fichiers que compte un dossier");
    std::set<std::string> vus;
    zip_uint64_t total = 0;
    for (zip_int64_t i = 0; i < n; ++i) {
        const char* brut = zip_get_name(archive, zip_uint64_t(i), ZIP_FL_ENC_GUESS);
        if (!brut) return erreurZip(kMsgRestaurationImpossible, "entrée illisible", zip);
        std::string nom = brut;
        std::replace(nom.begin(), nom.end(), '\\', '/');
        if (nom.ends_with("/")) continue;   // a folder entry
        if (nom.starts_with("/") || (nom.size() > 1 && nom[1] == ':'))
            return erreurZip(kMsgRestaurationImpossible, "chemin absolu refusé: " + nom, zip);
        std::string fichier = nom;
        if (const std::size_t barre = nom.find('/'); barre != std::string::npos) {
            if (majuscules(nom.substr(0, barre)) != dossier)
                return erreurZip(kMsgRestaurationImpossible, "entrée hors du dossier: " + nom, zip);
            fichier = nom.substr(barre + 1);
        }
        if (!NomFichierSimple(fichier))
            return erreurZip(kMsgRestaurationImpossible, "entrée refusée: " + nom, zip);
        zip_uint8_t systeme = 0;
        zip_uint32_t attributs = 0;
        if (zip_file_get_external_attributes(archive, zip_uint64_t(i), 0, &systeme, &attributs) == 0 &&
            systeme == ZIP_OPSYS_UNIX) {
            const mode_t mode = attributs >> 16;
            if (mode != 0 && !S_ISREG(mode))
                return erreurZip(kMsgRestaurationImpossible, "entrée qui n'est pas un fichier: " + nom, zip);
        }
        const std::string canonique = nomCanonique(fichier);
        const std::optional<FichierDossier> genre = FichierDuDossier(canonique, suffixe);
        if (!genre) return sauvegardeRefusee(zip, "l'entrée " + nom + " n'est pas un fichier du dossier");
        if (!vus.insert(majuscules(canonique)).second)
            return sauvegardeRefusee(zip, "le fichier " + canonique + " y figure deux fois");
        zip_stat_t etat;
        zip_stat_init(&etat);
        if (zip_stat_index(archive, zip_uint64_t(i), 0, &etat) != 0 || !(etat.valid & ZIP_STAT_SIZE))
            return erreurZip(kMsgRestaurationImpossible, "entrée illisible: " + nom, zip);
        if (genre->genre == GenreFichierDossier::Travail || estFichierDeSoldes(canonique)) {
            if (canonique == identite) identiteTrouvee = true;
            continue;
        }
        if (etat.size > genre->tailleMax)
            return sauvegardeRefusee(zip, "le fichier " + canonique + " y occupe " + std::to_string(etat.size) +
                                              " octets, au-delà des " + std::to_string(genre->tailleMax) +
                                              " que permettent ses enregistrements");
        total += etat.size;
        if (total > kTailleMaxSauvegarde)
            return sauvegardeRefusee(zip, "plus de " + std::to_string(kTailleMaxSauvegarde) +
                                              " octets une fois décompressée");
        if (canonique == identite) identiteTrouvee = true;
        entrees.push_back({zip_uint64_t(i), canonique, etat.size});
    }
    return std::nullopt;
}

Resultat extraire(zip_t* archive, const EntreeSure& e, const fs::path& cible, const fs::path& zip)
{
    zip_file_t* f = zip_fopen_index(archive, e.index, 0);
    if (!f) return erreurZip(kMsgErreurFichier, "lecture de " + e.nom, zip);
    std::ofstream sortie(cible / e.nom, std::ios::binary | std::ios::trunc);
    char tampon[65536];
    zip_int64_t lus;
    zip_uint64_t ecrits = 0;
    // Never more than the size the archive states, whatever its data expands to.
    while ((lus = zip_fread(f, tampon, sizeof tampon)) > 0 && ecrits + zip_uint64_t(lus) <= e.taille) {
        sortie.write(tampon, lus);
        ecrits += zip_uint64_t(lus);
    }
    zip_fclose(f);
    sortie.close();
    if (lus > 0) return sauvegardeRefusee(zip, "le fichier " + e.nom + " se décompresse au-delà de sa taille annoncée");
    if (lus < 0 || !sortie) return erreurZip(kMsgErreurFichier, "extraction de " + e.nom, zip);
    return std::nullopt;
}

// The folder holds a readable identity record of a dossier.
bool identiteValide(const fs::path& dossier, const std::string& suffixe)
{
    FichierDonnees f;
    const fs::path p = dossier / ("S-TVB_NM." + suffixe);
    std::error_code ec;
    if (!fs::exists(p, ec) || fs::file_size(p, ec) < Disposition<Enr_IdentiteDossier>::taille) return false;
    if (f.ouvrir(p, Disposition<Enr_IdentiteDossier>::taille)) return false;
    Enr_IdentiteDossier d;
    if (f.lire(1, d)) return false;
    return d.MaxSecteurs >= 1 && d.MaxSecteurs <= 9;
}

} // namespace

std::string NomSauvegardeParDefaut(const std::string& suffixe, int annee, int mois, int jour, int heure, int minute)
{
    char t[64];
    std::snprintf(t, sizeof t, " [%04d-%02d-%02d %02dh%02d].zip", annee, mois, jour, heure, minute);
    return "S-TVB." + suffixe + t;
}

Resultat ConstruireSauvegarde(const fs::path& dossierProgramme, const std::string& suffixe, fs::path& zipConstruit,
                              const Progression& progression)
{
    if (suffixe.size() != 3 || !NomDeFichierSur(suffixe))
        return Erreur{kMsgErreurFichier, {suffixe, "suffixe"}, "suffixe refusé"};
    const std::string nomDossier = "S-TVB." + suffixe;
    const fs::path dossier = dossierProgramme / nomDossier;
    zipConstruit = dossier / (nomDossier + ".zip");
    const fs::path enCours = dossier / (nomDossier + ".zip.tmp~");
    std::error_code ec;
    fs::remove(enCours, ec);

    std::vector<fs::path> fichiers;
    for (const auto& e : fs::directory_iterator(dossier, ec)) {
        const std::string nom = e.path().filename().string();
        if (!e.is_regular_file() || estFichierDeSoldes(nom) || nom.ends_with(".zip") || nom.ends_with("~")) continue;
        fichiers.push_back(e.path());
    }
    if (ec) return erreurZip(kMsgErreurFichier, ec.message(), dossier);
    std::sort(fichiers.begin(), fichiers.end());

    int code = 0;
    zip_t* archive = zip_open(enCours.c_str(), ZIP_CREATE | ZIP_TRUNCATE, &code);
    if (!archive) return erreurZip(kMsgErreurFichier, "création", enCours);
    for (const fs::path& p : fichiers) {
        zip_source_t* source = zip_source_file(archive, p.c_str(), 0, -1);
        const std::string entree = nomDossier + "/" + p.filename().string();
        if (!source || zip_file_add(archive, entree.c_str(), source, ZIP_FL_ENC_UTF_8 | ZIP_FL_OVERWRITE) < 0) {
            if (source) zip_source_free(source);
            zip_discard(archive);
            fs::remove(enCours, ec);
            return erreurZip(kMsgErreurFichier, "ajout de " + p.filename().string(), enCours);
        }
    }
    if (progression) {
        zip_register_progress_callback_with_state(
            archive, 0.01,
            [](zip_t*, double part, void* etat) { (*static_cast<const Progression*>(etat))(int(part * 100)); },
            nullptr, const_cast<Progression*>(&progression));
    }
    if (zip_close(archive) != 0) {
        zip_discard(archive);
        fs::remove(enCours, ec);
        return erreurZip(kMsgErreurFichier, "écriture", enCours);
    }
    fs::rename(enCours, zipConstruit, ec);
    if (ec) return erreurZip(kMsgErreurFichier, ec.message(), zipConstruit);
    return std::nullopt;
}

Resultat RestaurerSauvegarde(const fs::path& dossierProgramme, const std::string& suffixe, const fs::path& zip,
                             const Progression& progression)
{
    if (suffixe.size() != 3 || !NomDeFichierSur(suffixe))
        return Erreur{kMsgErreurFichier, {suffixe, "suffixe"}, "suffixe refusé"};
    int code = 0;
    zip_t* archive = zip_open(zip.c_str(), ZIP_RDONLY, &code);
    if (!archive) return erreurZip(kMsgRestaurationImpossible, "archive illisible", zip);
    std::vector<EntreeSure> entrees;
    bool identite = false;
    if (Resultat r = verifierEntrees(archive, suffixe, entrees, identite, zip)) {
        zip_discard(archive);
        return r;
    }
    if (!identite) {
        zip_discard(archive);
        return erreurZip(kMsgRestaurationImpossible, "aucun dossier " + suffixe, zip);
    }

    const fs::path dossier = dossierProgramme / ("S-TVB." + suffixe);
    const fs::path nouveau = dossierProgramme / ("S-TVB." + suffixe + ".restauration~");
    const fs::path ancien = dossierProgramme / ("S-TVB." + suffixe + ".ancien~");
    std::error_code ec;
    fs::remove_all(nouveau, ec);
    fs::create_directories(nouveau, ec);
    const auto abandonner = [&](Erreur e) {
        zip_discard(archive);
        std::error_code ignore;
        fs::remove_all(nouveau, ignore);
        return e;
    };
    if (ec) return abandonner(erreurZip(kMsgErreurFichier, ec.message(), nouveau));
    for (std::size_t k = 0; k < entrees.size(); ++k) {
        if (Resultat r = extraire(archive, entrees[k], nouveau, zip)) return abandonner(*r);
        if (progression) progression(int((k + 1) * 100 / entrees.size()));
    }
    zip_discard(archive);
    if (!identiteValide(nouveau, suffixe)) {
        fs::remove_all(nouveau, ec);
        return erreurZip(kMsgRestaurationImpossible, "identité du dossier illisible", zip);
    }

    // Swap the folders; the old one is only deleted once the new one is in place.
    fs::remove_all(ancien, ec);
    const bool existait = fs::exists(dossier);
    if (existait) {
        fs::rename(dossier, ancien, ec);
        if (ec) {
            fs::remove_all(nouveau, ec);
            return erreurZip(kMsgErreurFichier, "remplacement", dossier);
        }
    }
    fs::rename(nouveau, dossier, ec);
    if (ec) {
        const std::string texte = ec.message();
        if (existait) fs::rename(ancien, dossier, ec);
        fs::remove_all(nouveau, ec);
        return erreurZip(kMsgErreurFichier, texte, dossier);
    }
    fs::remove_all(ancien, ec);
    return std::nullopt;
}

void MarquerSoldesARecalculer(const fs::path& cheminDossier, bool marque)
{
    std::error_code ec;
    if (marque) std::ofstream(cheminDossier / kMarqueRecalcul).put('1');
    else fs::remove(cheminDossier / kMarqueRecalcul, ec);
}

bool SoldesARecalculer(const fs::path& cheminDossier)
{
    std::error_code ec;
    return fs::exists(cheminDossier / kMarqueRecalcul, ec);
}
