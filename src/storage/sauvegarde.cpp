#include "storage/sauvegarde.h"

#include "common/durabilite.h"
#include "common/texte.h"
#include "storage/controle_dossier.h"
#include "storage/dossier.h"
#include "storage/enr_dossier.h"
#include "storage/fichier_donnees.h"
#include "storage/fichiers_dossier.h"

#include <algorithm>
#include <cerrno>
#include <cstdint>
#include <cstdio>
#include <cstring>
#include <optional>
#include <set>
#include <fstream>
#include <sys/stat.h>
#include <vector>
#include <zip.h>

namespace fs = std::filesystem;

namespace {

constexpr const char* kMarqueRecalcul = "SOLDES_A_RECALCULER";
// Smaller files are stored as they are: compression would gain a few hundred
// bytes on each, and setting up the compressor costs far more than the file,
// so that the thousands of notes of a dossier would take minutes.
constexpr std::uintmax_t kTailleMinCompressee = 4096;

std::string majuscules(std::string s)
{
    std::transform(s.begin(), s.end(), s.begin(), [](unsigned char c) { return std::toupper(c); });
    return s;
}

Erreur erreurZip(int message, const std::string& quoi, const fs::path& p)
{
    return Erreur{message, {p.filename().string(), quoi}, quoi + " " + p.string()};
}

// The old program's backups spell the registry's files in any case; they
// are restored under the registry's spelling (capitals, but for the ".txt"
// files and the "Relances." texts). Any other name stays as it is.
std::string nomSelonRegistre(const std::string& nom, const std::string& suffixe)
{
    const std::string m = majuscules(nom);
    if (m.size() > 4 && m.ends_with(".TXT")) return nom;
    const std::string canonique = m.rfind("RELANCES.", 0) == 0 ? "Relances." + m.substr(9) : m;
    return FichierDuDossier(canonique, suffixe).genre == GenreFichierDossier::Etranger ? nom : canonique;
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

Erreur sauvegardeNonFaite(const std::string& suffixe, const std::string& raison)
{
    Erreur e = ErreurHP2(kHp2SauvegardeNonFaite, {suffixe, raison});
    e.detail = raison;
    return e;
}

// The bounds every file of a backup keeps to, checked alike when the backup
// is written and when it is restored, so that whatever the one writes the
// other takes: no more files than a dossier with that many commercial
// dossiers holds, each file once, the dossier's files no larger than their
// records allow, the others no larger than a generous fixed size, and a
// total that fits a disk. Each check gives the reason of its refusal.
class BornesSauvegarde {
public:
    explicit BornesSauvegarde(std::uint64_t dossiersCommerciaux)
        : m_commerciaux(dossiersCommerciaux), m_maxFichiers(MaxFichiersDossier(dossiersCommerciaux))
    {
    }

    [[nodiscard]] std::optional<std::string> refuserNombre(std::uint64_t fichiers) const
    {
        if (fichiers <= m_maxFichiers) return std::nullopt;
        return std::to_string(fichiers) + " fichiers, au-delà des " + std::to_string(m_maxFichiers) +
               " que contient au plus un dossier de " + std::to_string(m_commerciaux) + " dossier(s) commercial(aux)";
    }

    // A file that is left out (balances, working files) is only held to being there once.
    [[nodiscard]] std::optional<std::string> refuserFichier(const std::string& nom, const FichierDossier& f,
                                                            std::uintmax_t taille)
    {
        if (!m_vus.insert(nom).second) return "le fichier " + nom + " y figure deux fois";
        if (!EstSauvegarde(f)) return std::nullopt;
        if (taille > f.tailleMax)
            return "le fichier " + nom + " occupe " + std::to_string(taille) + " octets, au-delà des " +
                   std::to_string(f.tailleMax) +
                   (f.genre == GenreFichierDossier::Donnees ? " que permettent ses enregistrements"
                                                            : " admis pour un fichier étranger au dossier");
        m_total += taille;
        if (m_total > kTailleMaxSauvegarde)
            return "plus de " + std::to_string(kTailleMaxSauvegarde) + " octets une fois décompressée";
        return std::nullopt;
    }

private:
    std::uint64_t m_commerciaux;
    std::uint64_t m_maxFichiers;
    std::set<std::string> m_vus;
    std::uintmax_t m_total = 0;
};

// The commercial dossiers of the backed-up dossier, from the size its
// archive states for their file (this program's spelling first).
std::uint64_t dossiersCommerciauxDeLArchive(zip_t* archive, const std::string& suffixe)
{
    const std::string fichier = "C983_DOS." + suffixe;
    const std::pair<std::string, zip_flags_t> noms[] = {{"S-TVB." + suffixe + "/" + fichier, 0},
                                                        {"S-TVB." + suffixe + "/" + fichier, ZIP_FL_NOCASE},
                                                        {"S-TVB." + suffixe + "\\" + fichier, ZIP_FL_NOCASE},
                                                        {fichier, ZIP_FL_NOCASE}};
    for (const auto& [nom, drapeaux] : noms) {
        const zip_int64_t i = zip_name_locate(archive, nom.c_str(), drapeaux);
        zip_stat_t etat;
        zip_stat_init(&etat);
        if (i >= 0 && zip_stat_index(archive, zip_uint64_t(i), 0, &etat) == 0 && (etat.valid & ZIP_STAT_SIZE))
            return DossiersCommerciauxSelonTaille(etat.size);
    }
    return DossiersCommerciauxSelonTaille(0);
}

// The name of the file that entry `i` restores, in `fichier` (empty for a
// folder entry). This program writes "S-TVB.<suffix>/" and the file's name
// byte for byte, whatever it holds; an entry made elsewhere (the old
// program) may separate with "\", lack the folder, and spell the dossier's
// files in any case. A name that leaves the dossier folder refuses the archive.
Resultat nomDeLEntree(zip_t* archive, zip_uint64_t i, const std::string& suffixe, std::string& fichier,
                      const fs::path& zip)
{
    zip_uint8_t systeme = 0;
    zip_uint32_t attributs = 0;
    const bool surUnix = zip_file_get_external_attributes(archive, i, 0, &systeme, &attributs) == 0 &&
                      systeme == ZIP_OPSYS_UNIX;
    // A name made on this system is its bytes; another is read from its code page.
    const char* brut = zip_get_name(archive, i, surUnix ? ZIP_FL_ENC_RAW : ZIP_FL_ENC_GUESS);
    if (!brut) return erreurZip(kMsgRestaurationImpossible, "entrée illisible", zip);
    std::string nom = brut;
    const bool ancien = !surUnix || nom.find('/') == std::string::npos;
    if (ancien) std::replace(nom.begin(), nom.end(), '\\', '/');
    fichier.clear();
    if (nom.ends_with("/")) return std::nullopt;   // a folder entry
    if (nom.starts_with("/") || (nom.size() > 1 && nom[1] == ':'))
        return erreurZip(kMsgRestaurationImpossible, "chemin absolu refusé: " + nom, zip);
    fichier = nom;
    if (const std::size_t barre = nom.find('/'); barre != std::string::npos) {
        if (majuscules(nom.substr(0, barre)) != "S-TVB." + suffixe)
            return erreurZip(kMsgRestaurationImpossible, "entrée hors du dossier: " + nom, zip);
        fichier = nom.substr(barre + 1);
    }
    if (!NomFichierSimple(fichier)) return erreurZip(kMsgRestaurationImpossible, "entrée refusée: " + nom, zip);
    if (ancien) fichier = nomSelonRegistre(fichier, suffixe);
    if (surUnix && attributs >> 16 != 0 && !S_ISREG(mode_t(attributs >> 16)))
        return erreurZip(kMsgRestaurationImpossible, "entrée qui n'est pas un fichier: " + nom, zip);
    return std::nullopt;
}

// Checks every entry of the archive and lists the files to extract, before
// anything is written. A directory entry is skipped; a name outside the
// dossier folder or anything but a plain file makes the whole archive
// refused, and so do the bounds of a backup (a zip bomb would fill the disk
// and leave a dossier that cannot be opened).
Resultat verifierEntrees(zip_t* archive, const std::string& suffixe, std::vector<EntreeSure>& entrees,
                         bool& identiteTrouvee, const fs::path& zip)
{
    const std::string identite = "S-TVB_NM." + suffixe;
    identiteTrouvee = false;
    const zip_int64_t n = zip_get_num_entries(archive, 0);
    BornesSauvegarde bornes(dossiersCommerciauxDeLArchive(archive, suffixe));
    if (const std::optional<std::string> raison = bornes.refuserNombre(std::uint64_t(std::max<zip_int64_t>(n, 0))))
        return sauvegardeRefusee(zip, "elle compte " + *raison);
    for (zip_int64_t i = 0; i < n; ++i) {
        std::string fichier;
        if (Resultat r = nomDeLEntree(archive, zip_uint64_t(i), suffixe, fichier, zip)) return r;
        if (fichier.empty()) continue;
        zip_stat_t etat;
        zip_stat_init(&etat);
        if (zip_stat_index(archive, zip_uint64_t(i), 0, &etat) != 0 || !(etat.valid & ZIP_STAT_SIZE))
            return erreurZip(kMsgRestaurationImpossible, "entrée illisible: " + fichier, zip);
        const FichierDossier genre = FichierDuDossier(fichier, suffixe);
        if (const std::optional<std::string> raison = bornes.refuserFichier(fichier, genre, etat.size))
            return sauvegardeRefusee(zip, *raison);
        if (fichier == identite) identiteTrouvee = true;
        if (EstSauvegarde(genre)) entrees.push_back({zip_uint64_t(i), fichier, etat.size});
    }
    return std::nullopt;
}

struct FichierASauver {
    std::string nom;
    std::uintmax_t taille = 0;
    FichierDossier genre;
};

// The files of the dossier folder that go into its backup, sorted by name,
// held to the bounds that the restore applies. Folders, and links that lead
// to no file, are not files of the dossier.
Resultat fichiersASauver(const fs::path& dossier, const std::string& suffixe, std::vector<FichierASauver>& fichiers)
{
    std::error_code ec;
    std::uintmax_t tailleCommerciaux = 0;
    for (fs::directory_iterator it(dossier, ec), fin; !ec && it != fin; it.increment(ec)) {
        std::error_code ecFichier;
        if (!it->is_regular_file(ecFichier)) continue;
        FichierASauver f{it->path().filename().string(), it->file_size(ecFichier), {}};
        if (ecFichier) return erreurZip(kMsgErreurFichier, ecFichier.message(), it->path());
        f.genre = FichierDuDossier(f.nom, suffixe);
        if (!EstSauvegarde(f.genre)) continue;
        if (!NomFichierSimple(f.nom))
            return sauvegardeNonFaite(suffixe, "le nom du fichier « " + f.nom + " » ne peut pas être restauré");
        if (f.nom == "C983_DOS." + suffixe) tailleCommerciaux = f.taille;
        fichiers.push_back(std::move(f));
    }
    if (ec) return erreurZip(kMsgErreurFichier, ec.message(), dossier);
    std::sort(fichiers.begin(), fichiers.end(), [](const auto& a, const auto& b) { return a.nom < b.nom; });
    BornesSauvegarde bornes(DossiersCommerciauxSelonTaille(tailleCommerciaux));
    if (const std::optional<std::string> raison = bornes.refuserNombre(fichiers.size()))
        return sauvegardeNonFaite(suffixe, "il compte " + *raison);
    for (const FichierASauver& f : fichiers)
        if (const std::optional<std::string> raison = bornes.refuserFichier(f.nom, f.genre, f.taille))
            return sauvegardeNonFaite(suffixe, *raison);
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

// The folders of a dossier's restore and duplication beside the program's
// dossiers: the dossier itself, the restored copy being made, the old dossier
// between the two renames of a file system that cannot swap two folders, and
// the copy that a duplication to this suffix makes.
struct Emplacements {
    fs::path dossier, restauration, ancien, duplication;
};

constexpr const char* kFinsTravail[] = {".restauration~", ".ancien~", ".duplication~"};

Emplacements emplacements(const fs::path& dossierProgramme, const std::string& suffixe)
{
    const std::string nom = "S-TVB." + suffixe;
    return {dossierProgramme / nom, dossierProgramme / (nom + kFinsTravail[0]), dossierProgramme / (nom + kFinsTravail[1]),
            dossierProgramme / (nom + kFinsTravail[2])};
}

Resultat ecrireMarque(const fs::path& dossier)
{
    std::ofstream f(dossier / kMarqueRecalcul, std::ios::binary | std::ios::trunc);
    f.put('1');
    f.close();
    if (!f) return ErreurDisque(dossier / kMarqueRecalcul, "écriture", errno != 0 ? errno : EIO);
    return std::nullopt;
}

// The restore's HP2 message `numero` for dossier `suffixe`, naming the file
// and reason of the system failure `cause` (ErreurDisque).
Erreur restaurationDite(int numero, const std::string& suffixe, const Erreur& cause)
{
    Erreur e = ErreurHP2(numero, {suffixe, cause.mots.at(0) + " : " + cause.mots.at(1)});
    e.detail = cause.detail;
    return e;
}

// Puts the restored copy, whole on the disk, in the dossier's place: both
// folders swap their names in one step where the file system can, else the
// old dossier becomes ".ancien~" and the copy takes its name (a stop between
// the two is undone at the next start). The new name is on the disk before
// anything of the old dossier is deleted. When the disk does not confirm the
// new name, the old dossier takes its place back before the restore is said
// not made: the user is never left in the restored copy told that it failed.
Resultat mettreEnPlace(const fs::path& dossierProgramme, const std::string& suffixe, const Emplacements& e)
{
    std::error_code ec;
    const bool existait = fs::exists(fs::symlink_status(e.dossier, ec));
    bool echange = existait;   // both folders swapped at once
    int echec = existait ? echangerDossiers(e.restauration, e.dossier) : renommer(e.restauration, e.dossier);
    if (existait && (echec == EINVAL || echec == ENOSYS || echec == EOPNOTSUPP)) {
        echange = false;
        echec = renommer(e.dossier, e.ancien);
        if (!echec) {
            echec = renommer(e.restauration, e.dossier);
            // The old dossier not back either: the next start puts it back.
            if (echec && renommer(e.ancien, e.dossier)) return ErreurDisque(e.dossier, "remplacement", echec);
        }
    }
    if (echec) {
        // The old dossier kept its name; a copy that cannot be removed now
        // is a leftover that the next start removes. The failure said is
        // the one that stopped the restore.
        (void)supprimerTout(e.restauration);
        return restaurationDite(kHp2RestaurationNonFaite, suffixe, ErreurDisque(e.dossier, "remplacement", echec));
    }
    const fs::path vieux = echange ? e.restauration : e.ancien;   // the old dossier, now
    const int synchro = synchroniserDossierDisque(dossierProgramme);
    if (synchro == 0) {
        // A copy that cannot be deleted now is a leftover that the next start
        // removes, the dossier in place being whole.
        if (existait) (void)supprimerTout(vieux);
        return std::nullopt;
    }
    const Erreur cause = ErreurDisque(dossierProgramme, "synchronisation", synchro);
    // The restored copy back to its working name, then the old dossier to its own.
    const int retour = echange ? echangerDossiers(e.restauration, e.dossier) : renommer(e.dossier, e.restauration);
    if (retour) {
        // The restored copy keeps the dossier's name: the restore is said
        // made, with the failure. The old dossier stays beside it for the
        // next start, which removes it once the dossier in place is whole;
        // the mark that the copy carries has its balances rebuilt and its
        // notes unpacked at its opening.
        return restaurationDite(kHp2RestaurationNonConfirmee, suffixe, cause);
    }
    // With the dossier's name free, the next start puts the old one back
    // should its rename fail now.
    if (!echange && existait && renommer(e.ancien, e.dossier)) return cause;
    // The dossier is the user's again. Whether or not the disk confirms it
    // this time, the restored copy goes: it is only the backup's, which the
    // user keeps, and on a journalled file system its removal never reaches
    // the disk before the renames that came first.
    (void)synchroniserDossierDisque(dossierProgramme);
    (void)supprimerTout(e.restauration);
    return restaurationDite(kHp2RestaurationNonFaite, suffixe, cause);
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

// A restore or duplication of dossier `suffixe` stopped halfway (see
// RetablirDossiersInterrompus); what the user is told joins `avis`.
Resultat retablir(const fs::path& dossierProgramme, const std::string& suffixe, std::vector<Erreur>& avis)
{
    const Emplacements e = emplacements(dossierProgramme, suffixe);
    std::error_code ec;
    bool enPlace = fs::exists(fs::symlink_status(e.dossier, ec));
    if (ec && ec != std::errc::no_such_file_or_directory) return ErreurDisque(e.dossier, "lecture", ec.value());
    bool retabli = false;
    if (!enPlace && fs::is_directory(e.ancien, ec)) {
        if (const int r = renommer(e.ancien, e.dossier)) return ErreurDisque(e.dossier, "rétablissement", r);
        retabli = enPlace = true;
    }
    std::vector<fs::path> restes;
    for (const fs::path& p : {e.ancien, e.restauration, e.duplication})
        if (fs::exists(fs::symlink_status(p, ec))) restes.push_back(p);
    if (!enPlace || restes.empty() || IdentiteLisible(e.dossier, suffixe)) {
        // The dossier in place is whole, or no dossier was ever there: every
        // copy beside it is a leftover, removed once the dossier's name is on
        // the disk.
        if (!retabli && restes.empty()) return std::nullopt;
        if (const int r = synchroniserDossierDisque(dossierProgramme))
            return ErreurDisque(dossierProgramme, "synchronisation", r);
        if (retabli) avis.push_back(ErreurHP2(kHp2RestaurationInterrompue, {suffixe}));
        for (const fs::path& p : restes)
            if (const int r = supprimerTout(p)) return ErreurDisque(p, "suppression", r);
        return std::nullopt;
    }
    // The folder in the dossier's place is not whole (empty, or without a
    // readable identity): nothing is deleted. The first whole copy beside it
    // takes its place, and every other folder keeps a name of its own.
    std::string fait;
    std::string conserves;
    fs::path copie;
    const auto mettreACote = [&](const fs::path& p) -> Resultat {
        if (const int r = mettreDeCote(p, e.dossier, kFinDossierConserve, copie))
            return ErreurDisque(p, "mise de côté", r);
        conserves += conserves.empty() ? "" : ", ";
        conserves += p == e.dossier ? std::string("le dossier incomplet") : "la copie " + p.filename().string();
        conserves += " est conservé" + std::string(p == e.dossier ? "" : "e") + " sous le nom " + copie.filename().string();
        return std::nullopt;
    };
    const auto entiere = std::find_if(restes.begin(), restes.end(), [&](const fs::path& p) {
        std::error_code ignore;
        return fs::is_directory(p, ignore) && IdentiteLisible(p, suffixe);
    });
    if (entiere != restes.end()) {
        if (Resultat r = mettreACote(e.dossier)) return r;
        if (const int r = renommer(*entiere, e.dossier)) {
            // The folder goes back to its place: with the dossier's name
            // empty, the next start would take the copies for leftovers of a
            // dossier that never was.
            (void)renommer(copie, e.dossier);
            return ErreurDisque(e.dossier, "rétablissement", r);
        }
        fait = "la copie entière " + entiere->filename().string() + " a été remise à sa place";
        restes.erase(entiere);
    } else {
        fait = "aucune copie entière ne se trouvait à côté, il reste tel quel";
    }
    for (const fs::path& p : restes)
        if (Resultat r = mettreACote(p)) return r;
    if (const int r = synchroniserDossierDisque(dossierProgramme))
        return ErreurDisque(dossierProgramme, "synchronisation", r);
    avis.push_back(ErreurHP2(kHp2DossierIncompletRetabli, {suffixe, fait + " ; " + conserves}));
    return std::nullopt;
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

    std::vector<FichierASauver> fichiers;
    if (Resultat r = fichiersASauver(dossier, suffixe, fichiers)) return r;
    // A dossier that cannot be read makes a backup that cannot be restored.
    if (const std::optional<Dommage> illisible = DossierIllisible(dossier, suffixe)) {
        Erreur e = ErreurHP2(kHp2SauvegardeDossierIllisible,
                             {suffixe, "le fichier " + illisible->fichier + " est endommagé (" +
                                           DecrireDommage(*illisible) + ")"});
        e.detail = illisible->fichier + ": " + DecrireDommage(*illisible);
        return e;
    }
    int code = 0;
    zip_t* archive = zip_open(enCours.c_str(), ZIP_CREATE | ZIP_TRUNCATE, &code);
    if (!archive) return erreurZip(kMsgErreurFichier, "création", enCours);
    for (const FichierASauver& f : fichiers) {
        zip_source_t* source = zip_source_file(archive, (dossier / f.nom).c_str(), 0, -1);
        // The name goes in as its bytes: one that is not UTF-8 is stored unmarked, not refused.
        const std::string entree = nomDossier + "/" + f.nom;
        const zip_int64_t index =
            source ? zip_file_add(archive, entree.c_str(), source, ZIP_FL_ENC_GUESS | ZIP_FL_OVERWRITE) : -1;
        if (index < 0 ||
            (f.taille < kTailleMinCompressee && zip_set_file_compression(archive, zip_uint64_t(index), ZIP_CM_STORE, 0) < 0)) {
            if (source && index < 0) zip_source_free(source);
            zip_discard(archive);
            fs::remove(enCours, ec);
            return erreurZip(kMsgErreurFichier, "ajout de " + f.nom, enCours);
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
    // Its bytes on the disk before it takes its name, and the name after.
    if (const int e = synchroniserFichier(enCours)) {
        fs::remove(enCours, ec);
        return ErreurDisque(enCours, "synchronisation", e);
    }
    if (const int e = renommer(enCours, zipConstruit)) {
        fs::remove(enCours, ec);
        return ErreurDisque(zipConstruit, "renommage", e);
    }
    if (const int e = synchroniserDossierDisque(dossier)) return ErreurDisque(dossier, "synchronisation", e);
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

    // A restore of this dossier stopped halfway is undone first: its ".ancien~"
    // may be the only copy of the dossier.
    const Emplacements lieux = emplacements(dossierProgramme, suffixe);
    // What it put right is not said here: the restore replaces the dossier,
    // and a folder set aside keeps a name of its own.
    std::vector<Erreur> dejaRetabli;
    if (Resultat r = retablir(dossierProgramme, suffixe, dejaRetabli)) {
        zip_discard(archive);
        return r;
    }
    const fs::path& nouveau = lieux.restauration;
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
    // Restored, it would open as a new dossier over its years.
    if (const std::optional<Dommage> perdue = ListeExercicesPerdue(nouveau, suffixe)) {
        fs::remove_all(nouveau, ec);
        return sauvegardeRefusee(zip, "son fichier " + perdue->fichier + " est endommagé (" + DecrireDommage(*perdue) + ")");
    }

    // The restored dossier has no balance files until they are rebuilt from
    // its lines: the mark has its opening rebuild them if the program stops first.
    if (Resultat r = ecrireMarque(nouveau)) {
        fs::remove_all(nouveau, ec);
        return r;
    }
    // Every restored file on the disk before the old dossier is moved away.
    if (const int e = synchroniserSysteme(nouveau)) {
        fs::remove_all(nouveau, ec);
        return ErreurDisque(nouveau, "synchronisation", e);
    }
    return mettreEnPlace(dossierProgramme, suffixe, lieux);
}

std::vector<Erreur> RetablirDossiersInterrompus(const fs::path& dossierProgramme)
{
    std::vector<Erreur> avis;
    std::set<std::string> suffixes;
    std::error_code ec;
    for (fs::directory_iterator it(dossierProgramme, ec), fin; !ec && it != fin; it.increment(ec)) {
        const std::string nom = it->path().filename().string();
        for (const std::string_view terminaison : kFinsTravail) {
            if (nom.size() == 9 + terminaison.size() && nom.starts_with("S-TVB.") && nom.ends_with(terminaison) &&
                SuffixeValide(nom.substr(6, 3)))
                suffixes.insert(nom.substr(6, 3));
        }
    }
    if (ec) avis.push_back(ErreurDisque(dossierProgramme, "lecture", ec.value()));
    // A dossier that cannot be put right is said, and the others are all the same.
    for (const std::string& suffixe : suffixes)
        if (Resultat r = retablir(dossierProgramme, suffixe, avis)) avis.push_back(std::move(*r));
    return avis;
}

void MarquerSoldesARecalculer(const fs::path& cheminDossier, bool marque)
{
    // On the disk in both ways: a mark lost would leave balances not rebuilt,
    // one that comes back only costs a rebuild more. A failure of either only
    // leaves the mark as it was, which the next opening or restore handles.
    std::error_code ec;
    if (marque) {
        if (!ecrireMarque(cheminDossier)) (void)synchroniserFichier(cheminDossier / kMarqueRecalcul);
    } else {
        if (!fs::remove(cheminDossier / kMarqueRecalcul, ec)) return;
    }
    (void)synchroniserDossierDisque(cheminDossier);
}

bool SoldesARecalculer(const fs::path& cheminDossier)
{
    std::error_code ec;
    return fs::exists(cheminDossier / kMarqueRecalcul, ec);
}
