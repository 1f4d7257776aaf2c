#include "storage/sauvegarde.h"

#include "common/durabilite.h"
#include "common/texte.h"
#include "storage/controle_dossier.h"
#include "storage/dossier.h"
#include "storage/enr_dossier.h"
#include "storage/fichier_donnees.h"
#include "storage/fichiers_dossier.h"
#include "storage/journal_annulation.h"

#include <algorithm>
#include <cerrno>
#include <cstdint>
#include <cstdio>
#include <cstring>
#include <fcntl.h>
#include <optional>
#include <set>
#include <fstream>
#include <sys/stat.h>
#include <unistd.h>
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
        // A file whose status cannot be read is not taken for "no file": the
        // backup would be said made without it.
        fs::file_status etat;
        if (const int e = lireEtat(it->path(), etat, true)) return ErreurDisque(it->path(), "état", e);
        if (!fs::is_regular_file(etat)) continue;
        std::error_code ecFichier;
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

// A failure of libzip on `zip`: the system's, said as a disk failure naming
// the file; any other (not a zip, a damaged entry) as the backup's.
Erreur erreurDeLArchive(zip_error_t* erreur, const fs::path& zip, const std::string& quoi)
{
    if (zip_error_system_type(erreur) == ZIP_ET_SYS && zip_error_code_system(erreur) != 0)
        return ErreurDisque(zip, quoi, zip_error_code_system(erreur));
    if (zip_error_code_zip(erreur) == ZIP_ER_NOENT) return ErreurDisque(zip, quoi, ENOENT);
    return erreurZip(zip_error_code_zip(erreur) == ZIP_ER_NOZIP ? kMsgRestaurationImpossible : kMsgErreurFichier,
                     quoi + " : " + zip_error_strerror(erreur), zip);
}

Resultat extraire(zip_t* archive, const EntreeSure& e, const fs::path& cible, const fs::path& zip)
{
    zip_file_t* f = zip_fopen_index(archive, e.index, 0);
    if (!f) return erreurDeLArchive(zip_get_error(archive), zip, "lecture de " + e.nom);
    errno = 0;
    std::ofstream sortie(cible / e.nom, std::ios::binary | std::ios::trunc);
    if (!sortie) {
        const int numero = errno != 0 ? errno : EIO;
        zip_fclose(f);
        return ErreurDisque(cible / e.nom, "création", numero);
    }
    char tampon[65536];
    zip_int64_t lus;
    zip_uint64_t ecrits = 0;
    int ecriture = 0;
    // Never more than the size the archive states, whatever its data expands to.
    while ((lus = zip_fread(f, tampon, sizeof tampon)) > 0 && ecrits + zip_uint64_t(lus) <= e.taille) {
        errno = 0;
        if (!sortie.write(tampon, lus)) {
            ecriture = errno != 0 ? errno : EIO;
            break;
        }
        ecrits += zip_uint64_t(lus);
    }
    if (lus < 0) {
        const Erreur erreur = erreurDeLArchive(zip_file_get_error(f), zip, "lecture de " + e.nom);
        zip_fclose(f);
        return erreur;
    }
    zip_fclose(f);
    if (ecriture) return ErreurDisque(cible / e.nom, "écriture", ecriture);
    errno = 0;
    sortie.close();
    if (lus > 0) return sauvegardeRefusee(zip, "le fichier " + e.nom + " se décompresse au-delà de sa taille annoncée");
    if (!sortie) return ErreurDisque(cible / e.nom, "écriture", errno != 0 ? errno : EIO);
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

// The signs of a restore in a folder: the names and what each tells.
enum class Signe { Aucun, Entiere, Faite };

int poserSigne(const fs::path& dossier, const char* nom)
{
    const fs::path signe = dossier / nom;
    const int fd = ::open(signe.c_str(), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, 0644);
    if (fd < 0) return errno != 0 ? errno : EIO;
    int e = synchroniserFichier(fd, signe);
    if (::close(fd) != 0 && e == 0) e = errno != 0 ? errno : EIO;
    if (e == 0) e = synchroniserDossierDisque(dossier);
    return e;
}

// The copy in place says the restore confirmed: its sign changes name, on the disk.
int confirmer(const fs::path& dossier)
{
    fs::file_status faite;
    if (const int e = lireEtat(dossier / kSigneRestaurationFaite, faite)) return e;
    if (fs::exists(faite)) return 0;
    if (const int e = renommer(dossier / kSigneCopieEntiere, dossier / kSigneRestaurationFaite)) return e;
    return synchroniserDossierDisque(dossier);
}

int retirerSigne(const fs::path& dossier, const char* nom)
{
    if (const int e = supprimerTout(dossier / nom)) return e;
    return synchroniserDossierDisque(dossier);
}

// Puts the restored copy, whole and signed on the disk, in the dossier's
// place: both folders swap their names in one step where the file system
// can, else the old dossier becomes ".ancien~" and the copy takes its name.
// The new name is on the disk, and the copy signed confirmed, before
// anything of the old dossier is deleted; a stop before that has the next
// start put the old dossier back. When the disk does not confirm the new
// name, the old dossier takes its place back before the restore is said not
// made: the user is never left in the restored copy told that it failed.
Resultat mettreEnPlace(const fs::path& dossierProgramme, const std::string& suffixe, const Emplacements& e)
{
    fs::file_status place;
    if (const int lu = lireEtat(e.dossier, place)) {
        // Nothing moved yet: a copy that cannot be removed now is signed
        // whole beside the dossier, which the next start removes.
        (void)supprimerTout(e.restauration);
        return restaurationDite(kHp2RestaurationNonFaite, suffixe, ErreurDisque(e.dossier, "état", lu));
    }
    const bool existait = fs::exists(place);
    bool echange = existait;   // both folders swapped at once
    int echec = existait ? echangerDossiers(e.restauration, e.dossier) : renommer(e.restauration, e.dossier);
    if (existait && (echec == EINVAL || echec == ENOSYS || echec == EOPNOTSUPP)) {
        echange = false;
        echec = renommer(e.dossier, e.ancien);
        if (!echec) {
            echec = renommer(e.restauration, e.dossier);
            // The old dossier not back either: the caller has the start's
            // recovery put it back, and says what it did.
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
    int synchro = synchroniserDossierDisque(dossierProgramme);
    const fs::path quoi = synchro ? dossierProgramme : e.dossier / kSigneRestaurationFaite;
    if (synchro == 0) synchro = confirmer(e.dossier);
    if (synchro == 0) {
        // What cannot be deleted now goes at the restore's conclusion, or at
        // the next start: the copy in place says the restore confirmed.
        if (existait) (void)supprimerTout(vieux);
        return std::nullopt;
    }
    const Erreur cause = ErreurDisque(quoi, "synchronisation", synchro);
    // The restored copy back to its working name, then the old dossier to its own.
    const int retour = echange ? echangerDossiers(e.restauration, e.dossier) : renommer(e.dossier, e.restauration);
    if (retour) {
        // The restored copy keeps the dossier's name: the restore is said
        // made, with the failure, once the copy says so too; the old
        // dossier stays beside it until the restore's conclusion or the next
        // start. The mark that the copy carries has its balances rebuilt and
        // its notes unpacked at its opening. Should the copy not say it,
        // nothing is said made: the start's recovery decides, and says.
        if (confirmer(e.dossier)) return cause;
        return restaurationDite(kHp2RestaurationNonConfirmee, suffixe, cause);
    }
    // With the dossier's name free, the start's recovery puts the old one
    // back should its rename fail now.
    if (!echange && existait && renommer(e.ancien, e.dossier)) return cause;
    // The dossier is the user's again. Whether or not the disk confirms it
    // this time, the restored copy goes: it is only the backup's, which the
    // user keeps, and on a journalled file system its removal never reaches
    // the disk before the renames that came first.
    (void)synchroniserDossierDisque(dossierProgramme);
    (void)supprimerTout(e.restauration);
    return restaurationDite(kHp2RestaurationNonFaite, suffixe, cause);
}

// One of the folders of a dossier, as the start reads it.
struct Copie {
    fs::path chemin;
    bool presente = false;
    bool dossier = false;   // a folder, or a link to one
    bool entiere = false;   // its identity whole, as the opening judges it
    Signe signe = Signe::Aucun;
    bool gardee = false;    // a start kept it under its name (kSigneCopieGardee)
};

Erreur lectureImpossible(const fs::path& dossier, const std::string& quoi)
{
    Erreur e = ErreurHP2(kHp2RetablissementIllisible, {dossier.filename().string(), quoi});
    e.detail = dossier.string() + ": " + quoi;
    return e;
}

Erreur lectureImpossible(const fs::path& dossier, const fs::path& fichier, int numero)
{
    return lectureImpossible(dossier, fichier.filename().string() + " : " + std::strerror(numero));
}

Resultat lireCopie(const fs::path& chemin, const std::string& suffixe, Copie& c)
{
    c = Copie{chemin};
    fs::file_status etat;
    if (const int e = lireEtat(chemin, etat)) return lectureImpossible(chemin, chemin, e);
    if (etat.type() == fs::file_type::not_found) return std::nullopt;
    c.presente = true;
    // A link is judged by what it leads to: the list and the opening take a
    // link to a folder for that folder.
    if (fs::is_symlink(etat))
        if (const int e = lireEtat(chemin, etat, true)) return lectureImpossible(chemin, chemin, e);
    // Anything but a folder in a dossier's place holds nothing whole.
    c.dossier = fs::is_directory(etat);
    if (!c.dossier) return std::nullopt;
    for (const auto& [nom, signe] : {std::pair{kSigneRestaurationFaite, Signe::Faite}, {kSigneCopieEntiere, Signe::Entiere}}) {
        fs::file_status s;
        if (const int e = lireEtat(chemin / nom, s)) return lectureImpossible(chemin, chemin / nom, e);
        if (s.type() == fs::file_type::not_found) continue;
        c.signe = signe;
        break;
    }
    fs::file_status gardee;
    if (const int e = lireEtat(chemin / kSigneCopieGardee, gardee))
        return lectureImpossible(chemin, chemin / kSigneCopieGardee, e);
    c.gardee = gardee.type() != fs::file_type::not_found;
    if (Resultat r = JugerIdentite(chemin, suffixe, c.entiere))
        return lectureImpossible(chemin, "S-TVB_NM." + suffixe + " : " + (r->mots.size() > 1 ? r->mots[1] : r->detail));
    return std::nullopt;
}

// What the recovery of one dossier did, for what it says.
struct Bilan {
    bool defaite = false;           // a restore undone, or cut short: the dossier as before it
    bool restaureEnPlace = false;   // the backup's copy is now the dossier
    bool coupeeSansDossier = false; // a copy cut short removed, no dossier in its place
    std::string conservesRestaure;  // what was kept aside beside it
    std::string conserveesAcote;    // copies kept beside a whole dossier
    std::string incomplet;          // what was done for a folder that is not whole
    std::string conservesIncomplet;
    std::string sansDossier;        // what was kept aside while no dossier was in its place
};

void ajouter(std::string& liste, const std::string& texte)
{
    liste += liste.empty() ? "" : ", ";
    liste += texte;
}

// A restore or duplication of dossier `suffixe` stopped halfway (see
// RetablirDossiersInterrompus): one step at a time, each read again before
// the next; what the user is told joins `avis`.
Resultat retablir(const fs::path& dossierProgramme, const std::string& suffixe, std::vector<Erreur>& avis)
{
    const Emplacements e = emplacements(dossierProgramme, suffixe);
    Bilan bilan;
    const auto dire = [&] {
        if (!bilan.incomplet.empty())
            avis.push_back(ErreurHP2(kHp2DossierIncompletRetabli, {suffixe, bilan.incomplet + " ; " + bilan.conservesIncomplet}));
        if (!bilan.sansDossier.empty()) avis.push_back(ErreurHP2(kHp2DossierAbsentCopieConservee, {suffixe, bilan.sansDossier}));
        // A copy put in place of a folder that is not whole is said so above.
        if (bilan.restaureEnPlace && bilan.incomplet.empty())
            avis.push_back(ErreurHP2(kHp2RestaurationMiseEnPlace,
                                     {suffixe, bilan.conservesRestaure.empty() ? "" : " ; " + bilan.conservesRestaure}));
        else if (bilan.defaite && bilan.incomplet.empty())
            avis.push_back(ErreurHP2(kHp2RestaurationInterrompue, {suffixe}));
        if (bilan.coupeeSansDossier) avis.push_back(ErreurHP2(kHp2RestaurationCoupeeSansDossier, {suffixe}));
        if (!bilan.conserveesAcote.empty())
            avis.push_back(ErreurHP2(kHp2CopieDossierConservee, {suffixe, bilan.conserveesAcote}));
    };
    const auto echouer = [&](Erreur erreur) -> Resultat {
        dire();
        return erreur;
    };
    // Each step on the disk before anything is read again: a rename with the
    // program folder synced after it, a removal, a sign confirmed.
    const auto deplacer = [&](const fs::path& de, const fs::path& vers) -> Resultat {
        if (const int r = renommer(de, vers)) return ErreurDisque(vers, "rétablissement", r);
        if (const int r = synchroniserDossierDisque(dossierProgramme)) return ErreurDisque(dossierProgramme, "synchronisation", r);
        return std::nullopt;
    };
    const auto supprimer = [&](const fs::path& p) -> Resultat {
        if (const int r = supprimerTout(p)) return ErreurDisque(p, "suppression", r);
        return std::nullopt;
    };
    // What could not be set aside is said with what was: it keeps its name.
    const auto mettreACote = [&](const fs::path& p, const std::string& qui, std::string& liste,
                                 fs::path* garde = nullptr) -> Resultat {
        fs::path copie;
        if (const int r = mettreDeCote(p, e.dossier, kFinDossierConserve, copie)) {
            ajouter(liste, p.filename().string() + " n'a pas pu être renommé et garde son nom");
            return ErreurDisque(p, "mise de côté", r);
        }
        if (garde) *garde = copie;
        if (const int r = synchroniserDossierDisque(dossierProgramme)) return ErreurDisque(dossierProgramme, "synchronisation", r);
        ajouter(liste, qui + " sous le nom " + copie.filename().string());
        return std::nullopt;
    };
    // What is left over goes, but a copy that a start kept under its name:
    // whatever stands in the dossier's place now, that one is set aside again
    // and said kept, never deleted.
    const auto retirer = [&](const Copie& c) -> Resultat {
        if (!c.gardee) return supprimer(c.chemin);
        return mettreACote(c.chemin, "la copie " + c.chemin.filename().string() + " est conservée", bilan.conserveesAcote);
    };
    // The backup's copy in place, confirmed: the next step says the restore
    // made, and its sign goes once the user is told (ConclureRestauration).
    const auto signeConfirme = [&](const fs::path& p) -> Resultat {
        if (const int r = confirmer(p)) return ErreurDisque(p / kSigneRestaurationFaite, "confirmation", r);
        return std::nullopt;
    };

    // A dozen steps at most put any state right; more would be a loop.
    for (int etape = 0; etape < 16; ++etape) {
        Copie d, a, r, p;
        for (auto [copie, chemin] : {std::pair{&d, &e.dossier}, {&a, &e.ancien}, {&r, &e.restauration}, {&p, &e.duplication}})
            if (Resultat lu = lireCopie(*chemin, suffixe, *copie)) return echouer(*lu);
        const bool copieRestauree = r.presente && r.signe != Signe::Aucun && r.entiere;
        Resultat fait;
        if (d.gardee) {
            // A copy that a start kept, now in the dossier's place: it is the dossier.
            if (const int x = retirerSigne(d.chemin, kSigneCopieGardee))
                fait = ErreurDisque(d.chemin / kSigneCopieGardee, "suppression", x);
        } else if (d.presente && !d.entiere && (a.presente || r.presente || p.presente)) {
            // A folder that is not whole, whatever its sign says: nothing is
            // deleted. Beside a copy in place, the old dossier is the
            // unsigned one; any other restore's copy is whole only with its sign.
            const bool rEntiere = r.entiere && (r.signe != Signe::Aucun || d.signe != Signe::Aucun);
            const Copie* entiere = a.entiere ? &a : rEntiere ? &r : nullptr;
            bool enPlace = false;
            if (entiere) {
                const std::string avant = bilan.conservesIncomplet;
                fs::path garde;
                fait = mettreACote(d.chemin, "le dossier incomplet est conservé", bilan.conservesIncomplet, &garde);
                if (!fait) {
                    fait = deplacer(entiere->chemin, d.chemin);
                    enPlace = !fait;
                    // The copy not in its place: the folder set aside goes back.
                    if (fait && !renommer(garde, d.chemin)) {
                        // The failure said is the placing's; unsynced, the
                        // folder is found set aside at the next start, which
                        // puts the whole copy in place then.
                        (void)synchroniserDossierDisque(dossierProgramme);
                        bilan.conservesIncomplet = avant;
                    }
                }
            }
            for (const Copie* c : {&a, &r, &p})
                if (!fait && c->presente && c != entiere)
                    fait = mettreACote(c->chemin, "la copie " + c->chemin.filename().string() + " est conservée",
                                       bilan.conservesIncomplet);
            // A restore's copy in place is confirmed once nothing else is
            // beside it: its sign then goes when this is said.
            if (!fait && enPlace && entiere == &r && r.signe != Signe::Aucun) fait = signeConfirme(d.chemin);
            if (!entiere) {
                bilan.incomplet = "aucune copie entière ne se trouvait à côté, il reste tel quel";
            } else {
                const std::string copie = "la copie entière " + entiere->chemin.filename().string();
                if (enPlace) bilan.incomplet = copie + " a été remise à sa place";
                else if (!bilan.conservesIncomplet.empty()) bilan.incomplet = copie + " n'a pas pu être remise à sa place";
            }
            // Nothing of these is deleted, as the notice says: a copy that
            // keeps its working name says so to the starts to come, which
            // would take it for a leftover once a dossier is made in that
            // folder. One that moved is no longer there to sign; one that
            // cannot be signed stays as the failure said leaves it.
            if (fait)
                for (const Copie* c : {&a, &r, &p})
                    if (c->dossier && !c->gardee) (void)poserSigne(c->chemin, kSigneCopieGardee);
        } else if (d.signe == Signe::Faite) {
            // The restore confirmed: what is left of the old dossier goes. The
            // sign stays until the user is told (ConclureRestauration).
            if (a.presente) fait = retirer(a);
            else if (r.presente) fait = retirer(r);
            else if (p.presente) fait = retirer(p);
            else {
                bilan.restaureEnPlace = true;
                break;
            }
        } else if (d.signe == Signe::Entiere) {
            // The backup's copy in place, the restore not confirmed: undone
            // when the old dossier beside it is whole.
            const Copie* ancien = a.presente ? &a : r.presente && r.signe == Signe::Aucun ? &r : nullptr;
            if (p.presente) fait = retirer(p);
            else if (r.presente && r.signe != Signe::Aucun) fait = retirer(r);   // one more copy of the backup
            else if (a.presente && r.presente) fait = mettreACote(r.chemin, "la copie " + r.chemin.filename().string() + " est conservée", bilan.conservesRestaure);
            else if (ancien && ancien->entiere) {
                if (ancien == &r) {
                    const int x = echangerDossiers(r.chemin, d.chemin);
                    if (x == EINVAL || x == ENOSYS || x == EOPNOTSUPP) fait = deplacer(r.chemin, a.chemin);
                    else if (x) fait = ErreurDisque(d.chemin, "rétablissement", x);
                    else if (const int s = synchroniserDossierDisque(dossierProgramme))
                        fait = ErreurDisque(dossierProgramme, "synchronisation", s);
                } else {
                    fait = deplacer(d.chemin, r.chemin);   // the copy back to its working name
                }
                bilan.defaite = bilan.defaite || !fait;
            } else if (ancien) {
                fait = mettreACote(ancien->chemin, "l'ancien dossier, qui n'était pas entier, est conservé", bilan.conservesRestaure);
            } else {
                fait = signeConfirme(d.chemin);   // the only copy there is
            }
        } else if (d.entiere) {
            // The dossier in place is whole and no restore signed it.
            if (r.presente) {
                // The backup's copy never put in place, or cut short.
                fait = retirer(r);
                bilan.defaite = bilan.defaite || (!fait && !r.gardee);
            } else if (a.presente) {
                // No restore under way left it: it may be the real dossier,
                // out of its place while this one was made.
                fait = mettreACote(a.chemin, "la copie " + a.chemin.filename().string() + " est conservée", bilan.conserveesAcote);
            } else if (p.presente) {
                fait = retirer(p);
            } else {
                break;
            }
        } else if (d.presente) {
            break;   // not whole, and nothing beside it: the opening says it
        } else if (a.dossier) {
            // The old dossier out of its place: back, unless it is not whole
            // while the backup's copy is.
            if (!a.entiere && copieRestauree) fait = deplacer(r.chemin, d.chemin);
            else {
                fait = deplacer(a.chemin, d.chemin);
                bilan.defaite = bilan.defaite || !fait;
            }
        } else if (copieRestauree) {
            fait = deplacer(r.chemin, d.chemin);   // the only whole copy
        } else if (a.presente) {
            // What is not a folder never takes a dossier's place.
            fait = mettreACote(a.chemin, a.chemin.filename().string() + ", qui n'est pas un dossier, est conservé",
                               bilan.sansDossier);
        } else if (r.presente) {
            fait = retirer(r);   // cut short, of a dossier that was not there
            bilan.coupeeSansDossier = bilan.coupeeSansDossier || (!fait && !r.gardee);
        } else if (p.presente) {
            fait = retirer(p);
        } else {
            break;
        }
        if (fait) return echouer(*fait);
    }
    dire();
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

    // A group refused half way whose roll-back waits leaves its files half
    // written: they are packed once it is made, never before.
    if (Resultat r = ReprendreAnnulationsDuDossier(dossier)) return r;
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
    zip_error_t erreur;
    zip_error_init(&erreur);
    zip_source_t* source = zip_source_file_create(zip.c_str(), 0, -1, &erreur);
    zip_t* archive = source ? zip_open_from_source(source, ZIP_RDONLY, &erreur) : nullptr;
    if (!archive) {
        if (source) zip_source_free(source);
        const Erreur e = erreurDeLArchive(&erreur, zip, "ouverture");
        zip_error_fini(&erreur);
        return e;
    }
    zip_error_fini(&erreur);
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

    // A restore of this dossier stopped halfway is put right first: its
    // ".ancien~" may be the only copy of the dossier.
    const Emplacements lieux = emplacements(dossierProgramme, suffixe);
    // What it put right is not said here: the restore replaces the dossier,
    // and a folder set aside keeps a name of its own.
    std::vector<Erreur> dejaRetabli;
    if (Resultat r = retablir(dossierProgramme, suffixe, dejaRetabli)) {
        zip_discard(archive);
        return r;
    }
    // An earlier restore still signed made is concluded: this one replaces
    // it, and its sign must not make the old dossier pass for a copy.
    if (Resultat r = ConclureRestauration(dossierProgramme, suffixe)) {
        zip_discard(archive);
        return restaurationDite(kHp2RestaurationNonFaite, suffixe, *r);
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
    if (ec) return abandonner(ErreurDisque(nouveau, "création", ec.value()));
    for (std::size_t k = 0; k < entrees.size(); ++k) {
        if (Resultat r = extraire(archive, entrees[k], nouveau, zip)) return abandonner(*r);
        if (progression) progression(int((k + 1) * 100 / entrees.size()));
    }
    zip_discard(archive);
    // The identity as the opening will judge it: a backup whose identity is
    // damaged is refused; one that the disk cannot read back is a disk failure.
    bool entiere = false;
    if (Resultat r = JugerIdentite(nouveau, suffixe, entiere)) {
        fs::remove_all(nouveau, ec);
        return r;
    }
    if (!entiere) {
        fs::remove_all(nouveau, ec);
        return erreurZip(kMsgRestaurationImpossible, "identité du dossier illisible", zip);
    }
    // Restored, it would open as a new dossier over its years.
    std::optional<Dommage> perdue;
    if (Resultat r = ListeExercicesPerdue(nouveau, suffixe, perdue)) {
        fs::remove_all(nouveau, ec);
        return r;
    }
    if (perdue) {
        fs::remove_all(nouveau, ec);
        return sauvegardeRefusee(zip, "son fichier " + perdue->fichier + " est endommagé (" + DecrireDommage(*perdue) + ")");
    }

    // The restored dossier has no balance files until they are rebuilt from
    // its lines: the mark has its opening rebuild them if the program stops first.
    if (Resultat r = ecrireMarque(nouveau)) {
        fs::remove_all(nouveau, ec);
        return r;
    }
    // Every restored file on the disk, then the sign that only a whole copy
    // has, before the old dossier is moved away.
    int e = synchroniserSysteme(nouveau);
    if (e == 0) e = poserSigne(nouveau, kSigneCopieEntiere);
    if (e) {
        fs::remove_all(nouveau, ec);
        return restaurationDite(kHp2RestaurationNonFaite, suffixe, ErreurDisque(nouveau, "synchronisation", e));
    }
    Resultat r = mettreEnPlace(dossierProgramme, suffixe, lieux);
    // The restored dossier in place: a roll-back that waited for the old
    // one's files ends, never played over these.
    if (!r || r->message == kDebutMessagesHP2 + kHp2RestaurationNonConfirmee)
        TerminerAnnulationsDuDossier(lieux.dossier, "dossier remplacé par une sauvegarde restaurée");
    return r;
}

Resultat ConclureRestauration(const fs::path& dossierProgramme, const std::string& suffixe)
{
    if (!SuffixeValide(suffixe)) return Erreur{kMsgErreurFichier, {suffixe, "suffixe"}, "suffixe refusé"};
    const Emplacements e = emplacements(dossierProgramme, suffixe);
    fs::file_status signe;
    if (const int lu = lireEtat(e.dossier / kSigneRestaurationFaite, signe))
        return ErreurDisque(e.dossier / kSigneRestaurationFaite, "état", lu);
    if (signe.type() == fs::file_type::not_found) return std::nullopt;
    // A whole copy is never deleted while no whole dossier is in its place:
    // all is left as it is, for the start's recovery to put that copy back.
    Copie enPlace, ancien, restauration;
    for (auto [copie, chemin] : {std::pair{&enPlace, &e.dossier}, {&ancien, &e.ancien}, {&restauration, &e.restauration}})
        if (Resultat lu = lireCopie(*chemin, suffixe, *copie)) return lu;
    if (!enPlace.entiere && (ancien.entiere || restauration.entiere)) return std::nullopt;
    // A copy that a start kept is never deleted: the next start sets it aside.
    for (const Copie* vieux : {&ancien, &restauration})
        if (vieux->presente && !vieux->gardee)
            if (const int r = supprimerTout(vieux->chemin)) return ErreurDisque(vieux->chemin, "suppression", r);
    if (const int r = retirerSigne(e.dossier, kSigneRestaurationFaite))
        return ErreurDisque(e.dossier / kSigneRestaurationFaite, "suppression", r);
    return std::nullopt;
}

Resultat ConclureRestaurationDite(const fs::path& dossierProgramme, const Erreur& avis)
{
    const bool ditFaite = avis.message == kDebutMessagesHP2 + kHp2RestaurationMiseEnPlace ||
                          avis.message == kDebutMessagesHP2 + kHp2DossierIncompletRetabli;
    if (!ditFaite || avis.mots.empty() || !SuffixeValide(avis.mots[0])) return std::nullopt;
    return ConclureRestauration(dossierProgramme, avis.mots[0]);
}

std::vector<Erreur> RetablirDossiersInterrompus(const fs::path& dossierProgramme)
{
    std::vector<Erreur> avis;
    std::set<std::string> suffixes;
    std::error_code ec;
    for (fs::directory_iterator it(dossierProgramme, ec), fin; !ec && it != fin; it.increment(ec)) {
        const std::string nom = it->path().filename().string();
        if (!nom.starts_with("S-TVB.") || nom.size() < 9 || !SuffixeValide(nom.substr(6, 3))) continue;
        const std::string suffixe = nom.substr(6, 3);
        for (const std::string_view terminaison : kFinsTravail)
            if (nom.size() == 9 + terminaison.size() && nom.ends_with(terminaison)) suffixes.insert(suffixe);
        if (nom.size() != 9) continue;
        // A dossier that a restore signed and did not conclude: said, and concluded.
        // A sign that cannot be read is looked at again there, and said.
        for (const char* signe : {kSigneCopieEntiere, kSigneRestaurationFaite}) {
            fs::file_status s;
            if (lireEtat(it->path() / signe, s) != 0 || s.type() != fs::file_type::not_found) suffixes.insert(suffixe);
        }
    }
    if (ec) avis.push_back(ErreurDisque(dossierProgramme, "lecture", ec.value()));
    // A dossier that cannot be put right is said, and the others are all the same.
    for (const std::string& suffixe : suffixes)
        if (Resultat r = retablir(dossierProgramme, suffixe, avis)) avis.push_back(std::move(*r));
    return avis;
}

Resultat CopiesDuDossierACote(const fs::path& dossierProgramme, const std::string& suffixe, std::vector<fs::path>& copies)
{
    copies.clear();
    const std::string base = "S-TVB." + suffixe;
    std::error_code ec;
    for (fs::directory_iterator it(dossierProgramme, ec), fin; !ec && it != fin; it.increment(ec)) {
        const std::string nom = it->path().filename().string();
        if (!nom.starts_with(base)) continue;
        const std::string_view reste = std::string_view(nom).substr(base.size());
        if (reste.starts_with(kFinDossierConserve) ||
            std::any_of(std::begin(kFinsTravail), std::end(kFinsTravail), [&](std::string_view t) { return reste == t; }))
            copies.push_back(it->path());
    }
    if (ec) return ErreurDisque(dossierProgramme, "lecture", ec.value());
    std::sort(copies.begin(), copies.end());
    return std::nullopt;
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

Resultat SoldesARecalculer(const fs::path& cheminDossier, bool& marque)
{
    return LirePresence(cheminDossier / kMarqueRecalcul, marque);
}
