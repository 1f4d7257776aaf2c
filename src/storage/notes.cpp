#include "storage/notes.h"

#include "common/durabilite.h"
#include "common/texte.h"
#include "storage/fichier_donnees.h"
#include "storage/journal_annulation.h"

#include <algorithm>
#include <cerrno>
#include <cstring>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>
#include <unordered_set>
#include <vector>

namespace fs = std::filesystem;

namespace {

constexpr std::string_view kMarque = "<file>";
// The archive is read and written by blocks of this size: a dossier's
// thousands of notes pass through without being held at once.
constexpr std::size_t kBloc = 64 * 1024;

void etape()
{
    if (crochetEtapeNotes) crochetEtapeNotes();
}

bool estTexte(std::string_view nom)
{
    if (nom.size() <= 4) return false;   // ".txt" alone is a hidden file's name, not a note's
    std::string ext(nom.substr(nom.size() - 4));
    std::transform(ext.begin(), ext.end(), ext.begin(), [](unsigned char c) { return std::tolower(c); });
    return ext == ".txt";
}

// A name the archive can carry and the unpacking writes: a plain ".txt" name
// of the folder (a name with a line end would not even survive its header).
bool noteValide(std::string_view nom)
{
    return NomFichierSimple(nom) && estTexte(nom);
}

// A line "<<...<file>..." (one or more "<" before "file>").
bool ressembleAMarque(std::string_view ligne)
{
    std::size_t i = 0;
    while (i < ligne.size() && ligne[i] == '<') ++i;
    return i >= 1 && ligne.substr(i, 5) == "file>";
}

bool estEntete(std::string_view ligne) { return ligne.starts_with(kMarque); }

// Calls `f` with each line of `octets` without its LF or CR LF end; a last
// line without an end counts, an empty remainder does not.
template <class F>
void pourChaqueLigne(std::string_view octets, F&& f)
{
    while (!octets.empty()) {
        std::size_t fin = octets.find('\n');
        std::string_view ligne = octets.substr(0, fin);
        if (ligne.ends_with('\r')) ligne.remove_suffix(1);
        f(ligne);
        octets.remove_prefix(fin == std::string_view::npos ? octets.size() : fin + 1);
    }
}

std::string erreurSysteme() { return std::strerror(errno); }

Erreur erreurNotes(const fs::path& p, const std::string& quoi, const std::string& raison)
{
    return Erreur{kMsgErreurFichier, {p.filename().string(), raison}, quoi + " " + p.string() + ": " + raison};
}

// A file descriptor closed when it goes out of scope.
class Descripteur {
public:
    explicit Descripteur(int fd = -1) : m_fd(fd) {}
    ~Descripteur() { fermer(); }
    Descripteur(const Descripteur&) = delete;
    Descripteur& operator=(const Descripteur&) = delete;
    void prendre(int fd)
    {
        fermer();
        m_fd = fd;
    }
    int fd() const { return m_fd; }
    bool ouvert() const { return m_fd >= 0; }
    // Closes now; false when the system reports a failure (a write lost).
    bool fermer()
    {
        if (m_fd < 0) return true;
        const bool ok = ::close(m_fd) == 0;
        m_fd = -1;
        return ok;
    }

private:
    int m_fd;
};

bool ecrireTout(int fd, std::string_view octets)
{
    while (!octets.empty()) {
        const ssize_t n = ::write(fd, octets.data(), octets.size());
        if (n < 0 && errno == EINTR) continue;
        if (n <= 0) return false;
        octets.remove_prefix(std::size_t(n));
    }
    return true;
}

// The lines of a file read block by block, without their LF or CR LF ends,
// as pourChaqueLigne cuts them.
class LecteurLignes {
public:
    explicit LecteurLignes(int fd) : m_fd(fd) {}
    // The next line, valid until the next call; false at the end or on a
    // read failure (echec() tells which).
    bool suivante(std::string_view& ligne)
    {
        for (;;) {
            const std::size_t fin = m_tampon.find('\n', m_debut);
            if (fin != std::string::npos || m_finFichier) {
                const std::size_t bout = fin == std::string::npos ? m_tampon.size() : fin;
                if (bout == m_debut && fin == std::string::npos) return false;
                ligne = std::string_view(m_tampon).substr(m_debut, bout - m_debut);
                if (ligne.ends_with('\r')) ligne.remove_suffix(1);
                m_debut = fin == std::string::npos ? bout : fin + 1;
                return true;
            }
            if (!lire()) return false;
        }
    }
    bool echec() const { return m_echec; }

private:
    bool lire()
    {
        m_tampon.erase(0, m_debut);
        m_debut = 0;
        const std::size_t avant = m_tampon.size();
        m_tampon.resize(avant + kBloc);
        ssize_t n;
        do n = ::read(m_fd, m_tampon.data() + avant, kBloc);
        while (n < 0 && errno == EINTR);
        m_tampon.resize(avant + std::size_t(std::max<ssize_t>(n, 0)));
        if (n < 0) m_echec = true;
        if (n == 0) m_finFichier = true;
        return n >= 0;
    }

    int m_fd;
    std::string m_tampon;
    std::size_t m_debut = 0;
    bool m_finFichier = false;
    bool m_echec = false;
};

// The dossier folder, opened once: every file of the notes is named
// relative to it, and it is what the syncs make durable.
struct Dossier {
    fs::path chemin;
    Descripteur fd;
};

// What the folder holds for the notes, from one listing.
struct EtatNotes {
    std::vector<std::string> textes;           // the ".txt" files to pack, sorted
    std::unordered_set<std::string> noms;      // every name of the folder
    std::vector<std::string> restes;           // working files of a run that was stopped
};

std::string nomArchive(const std::string& suffixe) { return "NOTES_61." + suffixe; }
std::string prefixeTravail(const std::string& suffixe) { return nomArchive(suffixe) + "."; }

// A listing cut short is an error: the unpacking would take a note it did
// not see for missing and put the archived copy over it.
Resultat etatDuDossier(const fs::path& dossier, const std::string& suffixe, EtatNotes& etat)
{
    const std::string travail = prefixeTravail(suffixe);
    std::error_code ec;
    for (fs::directory_iterator it(dossier, ec), fin; !ec && it != fin; it.increment(ec)) {
        std::string nom = it->path().filename().string();
        std::error_code ecFichier;
        if (nom.starts_with(travail) && nom.ends_with('~')) {
            etat.restes.push_back(nom);
        } else if (noteValide(nom)) {
            // A note whose status cannot be read is no "name without a note":
            // its newer text would be left out of the archive.
            const bool fichier = it->is_regular_file(ecFichier);
            if (ecFichier && ecFichier != std::errc::no_such_file_or_directory && ecFichier != std::errc::not_a_directory)
                return erreurNotes(it->path(), "état", ecFichier.message());
            if (fichier) etat.textes.push_back(nom);
        }
        etat.noms.insert(std::move(nom));
    }
    // No folder, no notes: the dossier being left may have been deleted.
    if (ec && ec != std::errc::no_such_file_or_directory) return erreurNotes(dossier, "lecture", ec.message());
    std::sort(etat.textes.begin(), etat.textes.end());
    return std::nullopt;
}

Resultat ouvrirDossier(const fs::path& chemin, Dossier& d)
{
    d.chemin = chemin;
    d.fd.prendre(::open(chemin.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC));
    if (!d.fd.ouvert()) return erreurNotes(chemin, "ouverture", erreurSysteme());
    return std::nullopt;
}

void supprimer(const Dossier& d, const std::string& nom)
{
    etape();
    ::unlinkat(d.fd.fd(), nom.c_str(), 0);
}

Resultat renommer(const Dossier& d, const std::string& de, const std::string& vers)
{
    etape();
    if (::renameat(d.fd.fd(), de.c_str(), d.fd.fd(), vers.c_str()) != 0)
        return erreurNotes(d.chemin / vers, "renommage", erreurSysteme());
    return std::nullopt;
}

// Makes the folder durable: `toutLeSysteme` syncs the data of every file
// written in it at once (one flush, where a sync per file would cost one
// flush each), otherwise only its entries (names given, renamed, removed).
Resultat synchroniser(const Dossier& d, bool toutLeSysteme)
{
    if ((toutLeSysteme ? ::syncfs(d.fd.fd()) : ::fsync(d.fd.fd())) != 0)
        return erreurNotes(d.chemin, "synchronisation", erreurSysteme());
    return std::nullopt;
}

// Creates (or empties) file `nom` of the folder for writing.
Resultat creer(const Dossier& d, const std::string& nom, Descripteur& f)
{
    etape();
    f.prendre(::openat(d.fd.fd(), nom.c_str(), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, 0644));
    if (!f.ouvert()) return erreurNotes(d.chemin / nom, "création", erreurSysteme());
    return std::nullopt;
}

// The archive being written, by blocks.
class EcritureArchive {
public:
    EcritureArchive(const Dossier& d, std::string nom) : m_dossier(d), m_nom(std::move(nom)) {}
    ~EcritureArchive()
    {
        if (m_fichier.ouvert()) {
            m_fichier.fermer();
            ::unlinkat(m_dossier.fd.fd(), m_nom.c_str(), 0);
        }
    }

    Resultat ouvrir() { return creer(m_dossier, m_nom, m_fichier); }
    Resultat entete(std::string_view nom)
    {
        m_tampon.append(kMarque).append(nom).append("\r\n");
        return vider(false);
    }
    // A line as the archive holds it (escaped already).
    Resultat ligneArchivee(std::string_view ligne)
    {
        m_tampon.append(ligne).append("\r\n");
        return vider(false);
    }
    Resultat ligneDeTexte(std::string_view ligne)
    {
        if (ressembleAMarque(ligne)) m_tampon += '<';
        return ligneArchivee(ligne);
    }
    // Writes the rest and makes the file durable.
    Resultat terminer()
    {
        if (Resultat r = vider(true)) return r;
        if (::fsync(m_fichier.fd()) != 0 || !m_fichier.fermer())
            return erreurNotes(m_dossier.chemin / m_nom, "synchronisation", erreurSysteme());
        return std::nullopt;
    }

private:
    Resultat vider(bool tout)
    {
        if (m_tampon.empty() || (!tout && m_tampon.size() < kBloc)) return std::nullopt;
        etape();
        if (!ecrireTout(m_fichier.fd(), m_tampon)) return erreurNotes(m_dossier.chemin / m_nom, "écriture", erreurSysteme());
        m_tampon.clear();
        return std::nullopt;
    }

    const Dossier& m_dossier;
    std::string m_nom;
    Descripteur m_fichier;
    std::string m_tampon;
};

// Which entries of the present archive a pass of its copy takes.
enum class Passage {
    // All but the notes whose file is packed: the lines before the first
    // header, the entries whose name is not a note's, the notes without file.
    SansLesFichiers,
    // Only the later entries of a name whose file is packed: the texts that
    // the unpacking leaves in the archive, never replaced by that file.
    SecondesDesFichiers,
};

// Copies the entries of the archive open in `lecteur` that `passage` takes,
// lines as they are: only a note's newer file ever takes the place of its
// archived text, which is the first entry of its name. `secondes` is set when
// the archive holds some that SecondesDesFichiers takes.
Resultat recopierArchive(LecteurLignes& lecteur, EcritureArchive& sortie, Passage passage,
                         const std::unordered_set<std::string_view>& fichiers, bool& secondes)
{
    std::unordered_set<std::string> vus;   // every note's name met
    bool copier = passage == Passage::SansLesFichiers;
    std::string_view ligne;
    while (lecteur.suivante(ligne)) {
        if (estEntete(ligne)) {
            const std::string_view nom = ligne.substr(kMarque.size());
            const bool note = noteValide(nom);
            const bool remplacee = note && fichiers.contains(nom);
            const bool seconde = note && !vus.insert(std::string(nom)).second;
            if (remplacee && seconde) secondes = true;
            copier = passage == Passage::SansLesFichiers ? !remplacee : remplacee && seconde;
        }
        if (copier)
            if (Resultat r = sortie.ligneArchivee(ligne)) return r;
    }
    return std::nullopt;
}

// The new archive under the name `enCours`: the entries of the present one
// (when there is one) but the notes whose file is packed, then the files
// `textes`, then the later entries of those files' names. The unpacking
// takes the first entry of a name as its note: the file stays it.
Resultat ecrireArchive(const Dossier& d, const std::string& archive, const std::string& enCours,
                       const std::vector<std::string>& textes)
{
    EcritureArchive sortie(d, enCours);
    if (Resultat r = sortie.ouvrir()) return r;
    const std::unordered_set<std::string_view> fichiers(textes.begin(), textes.end());
    const Descripteur ancienne(::openat(d.fd.fd(), archive.c_str(), O_RDONLY | O_CLOEXEC));
    if (!ancienne.ouvert() && errno != ENOENT) return erreurNotes(d.chemin / archive, "lecture", erreurSysteme());
    bool secondes = false;
    if (ancienne.ouvert()) {
        LecteurLignes lecteur(ancienne.fd());
        if (Resultat r = recopierArchive(lecteur, sortie, Passage::SansLesFichiers, fichiers, secondes)) return r;
        if (lecteur.echec()) return erreurNotes(d.chemin / archive, "lecture", erreurSysteme());
    }
    std::string octets;
    for (const std::string& nom : textes) {
        if (Resultat r = lireFichierEntier(d.chemin / nom, octets)) return r;
        if (Resultat r = sortie.entete(nom)) return r;
        Resultat erreur;
        pourChaqueLigne(octets, [&](std::string_view ligne) {
            if (!erreur) erreur = sortie.ligneDeTexte(ligne);
        });
        if (erreur) return erreur;
    }
    if (secondes) {
        if (::lseek(ancienne.fd(), 0, SEEK_SET) != 0) return erreurNotes(d.chemin / archive, "lecture", erreurSysteme());
        LecteurLignes lecteur(ancienne.fd());
        if (Resultat r = recopierArchive(lecteur, sortie, Passage::SecondesDesFichiers, fichiers, secondes)) return r;
        if (lecteur.echec()) return erreurNotes(d.chemin / archive, "lecture", erreurSysteme());
    }
    return sortie.terminer();
}

// The archive written whole under `enCours` takes the archive's name, and
// the replacement is on disk before anything else changes.
Resultat installerArchive(const Dossier& d, const std::string& enCours, const std::string& archive)
{
    if (Resultat r = renommer(d, enCours, archive)) {
        ::unlinkat(d.fd.fd(), enCours.c_str(), 0);
        return r;
    }
    return synchroniser(d, false);
}

// A note of the archive that the unpacking writes, under the provisional
// name given by its position among the archive's notes: a run stopped once
// it was written whole finds it again under that name.
struct Cible {
    std::size_t position;
    std::string nom;
};

// The provisional name of the note at `position`: not a ".txt" name, so
// that it never passes for a note.
std::string nomProvisoire(const std::string& suffixe, std::size_t position)
{
    return prefixeTravail(suffixe) + std::to_string(position) + "~";
}

// True when `nom` has the form of a provisional name.
bool peutEtreProvisoire(const std::string& suffixe, std::string_view nom)
{
    const std::string prefixe = prefixeTravail(suffixe);
    if (!nom.starts_with(prefixe) || !nom.ends_with('~')) return false;
    nom = nom.substr(prefixe.size(), nom.size() - prefixe.size() - 1);
    return !nom.empty() && std::all_of(nom.begin(), nom.end(), [](char c) { return c >= '0' && c <= '9'; });
}

// True when `nom` of the folder is a regular file holding exactly `octets`.
bool contientDeja(const Dossier& d, const std::string& nom, std::string_view octets, std::string& lu)
{
    const Descripteur f(::openat(d.fd.fd(), nom.c_str(), O_RDONLY | O_CLOEXEC | O_NOFOLLOW));
    struct stat etat {};
    if (!f.ouvert() || ::fstat(f.fd(), &etat) != 0 || !S_ISREG(etat.st_mode)
        || static_cast<std::uint64_t>(etat.st_size) != octets.size())
        return false;
    lu.resize(octets.size());
    for (std::size_t n = 0; n < lu.size();) {
        const ssize_t k = ::read(f.fd(), lu.data() + n, lu.size() - n);
        if (k < 0 && errno == EINTR) continue;
        if (k <= 0) return false;
        n += std::size_t(k);
    }
    return lu == octets;
}

// Writes the note under its provisional name `nom`. A working file of that
// name that already holds the note's bytes (left by a stopped run) is kept
// as it is: the sync of the whole file system that follows makes it
// durable, like one written now. Any other is replaced.
Resultat ecrireProvisoire(const Dossier& d, const std::string& nom, std::string_view octets, bool existe, std::string& lu)
{
    if (existe) {
        if (contientDeja(d, nom, octets, lu)) return std::nullopt;
        supprimer(d, nom);
    }
    Descripteur f;
    if (Resultat r = creer(d, nom, f)) return r;
    if (!octets.empty()) {
        etape();
        if (!ecrireTout(f.fd(), octets)) return erreurNotes(d.chemin / nom, "écriture", erreurSysteme());
    }
    if (!f.fermer()) return erreurNotes(d.chemin / nom, "écriture", erreurSysteme());
    return std::nullopt;
}

// What an unpacking leaves in the archive, that can never be written here
// as a note: each as the user reads it.
using Ecartes = std::vector<std::string>;

// A name as a message shows it: a long one cut.
std::string nomMontre(std::string_view nom)
{
    constexpr std::size_t kMax = 60;
    if (nom.size() <= kMax) return std::string(nom);
    std::size_t fin = kMax;
    while (fin > 0 && (static_cast<unsigned char>(nom[fin]) & 0xC0) == 0x80) --fin;   // a whole UTF-8 character
    return std::string(nom.substr(0, fin)) + "…";
}

std::string noteEcartee(std::string_view nom, const char* raison)
{
    return "la note « " + nomMontre(nom) + " » (" + raison + ")";
}

// Why an archived name can never be a note's file here; nothing for one that can.
const char* nomImpossible(std::string_view nom, long nomMax)
{
    if (nom.empty()) return "sans nom";
    if (nom.find('/') != std::string_view::npos || nom == "." || nom == "..")
        return "nom de chemin, pas celui d'un fichier du dossier";
    if (!NomFichierSimple(nom)) return "nom qui contient un caractère de commande";
    if (!estTexte(nom)) return "nom qui n'est pas celui d'une note";
    if (nomMax > 0 && nom.size() > static_cast<std::size_t>(nomMax)) return "nom trop long pour un fichier";
    return nullptr;
}

// A failure of a note's rename that no retry mends: the name itself is refused here.
bool nomRefuse(int numero) { return numero == ENAMETOOLONG || numero == EILSEQ || numero == EINVAL; }

// Writes each note of the archive that has no file under its provisional
// name; `cibles` receives them, in the archive's order. A note whose name is
// taken by something else than a file stops the run: it would stay out of
// sight, and a note written later under its name would replace it. What can
// never be a note here (lines before the first header, a name that is not a
// note's or too long for a file, a second note of the same name) is left in
// the archive and named in `ecartes`.
Resultat ecrireProvisoires(const Dossier& d, const std::string& suffixe, const std::string& archive,
                           const EtatNotes& etat, std::vector<Cible>& cibles, Ecartes& ecartes)
{
    const Descripteur source(::openat(d.fd.fd(), archive.c_str(), O_RDONLY | O_CLOEXEC));
    if (!source.ouvert()) return erreurNotes(d.chemin / archive, "lecture", erreurSysteme());
    const long nomMax = ::fpathconf(d.fd.fd(), _PC_NAME_MAX);
    const std::unordered_set<std::string_view> fichiers(etat.textes.begin(), etat.textes.end());
    std::unordered_set<std::string> vus;   // every note of the archive met
    LecteurLignes lecteur(source.fd());
    std::string contenu;
    std::string lu;
    std::size_t position = 0;
    std::size_t preambule = 0;   // lines of text before the first header
    bool entete = false;         // a header met
    bool enCours = false;        // lines of a refused or present note are skipped
    const auto terminer = [&]() -> Resultat {
        if (!enCours) return std::nullopt;
        enCours = false;
        const std::string provisoire = nomProvisoire(suffixe, cibles.back().position);
        return ecrireProvisoire(d, provisoire, contenu, etat.noms.contains(provisoire), lu);
    };
    std::string_view ligne;
    while (lecteur.suivante(ligne)) {
        if (estEntete(ligne)) {
            if (Resultat r = terminer()) return r;
            entete = true;
            const std::string_view nom = ligne.substr(kMarque.size());
            if (const char* raison = nomImpossible(nom, nomMax)) {
                ecartes.push_back(noteEcartee(nom, raison));
                continue;
            }
            const std::size_t n = position++;
            if (!vus.insert(std::string(nom)).second) {
                ecartes.push_back(noteEcartee(nom, "seconde note du même nom dans l'archive"));
                continue;
            }
            if (fichiers.contains(nom)) continue;   // the file is the newer copy
            if (etat.noms.contains(std::string(nom)))
                return erreurNotes(d.chemin / nom, "extraction", "nom déjà pris par autre chose qu'un fichier");
            cibles.push_back({n, std::string(nom)});
            contenu.clear();
            enCours = true;
            continue;
        }
        if (!entete && !ligne.empty()) ++preambule;
        if (!enCours) continue;
        if (ressembleAMarque(ligne)) ligne.remove_prefix(1);   // "<<file>" written for "<file>"
        contenu.append(ligne).append("\r\n");
    }
    if (lecteur.echec()) return erreurNotes(d.chemin / archive, "lecture", erreurSysteme());
    if (preambule > 0)
        ecartes.insert(ecartes.begin(), std::to_string(preambule) +
                                            (preambule > 1 ? " lignes de texte" : " ligne de texte") +
                                            " avant la première note (en-tête de note endommagé)");
    return terminer();
}

// A failure of the packing or unpacking as the user reads it: the archive,
// by the name it bears on the disk, then the file and reason that stopped
// the run.
Erreur erreurOperation(int numero, const std::string& archive, const Erreur& cause)
{
    const std::string raison = cause.mots.size() >= 2 ? cause.mots[0] + " : " + cause.mots[1] : cause.detail;
    return Erreur{kDebutMessagesHP2 + numero, {archive, raison}, cause.detail};
}

Resultat regrouper(const fs::path& cheminDossier, const std::string& suffixe)
{
    EtatNotes etat;
    if (Resultat r = etatDuDossier(cheminDossier, suffixe, etat)) return r;
    if (etat.textes.empty()) return std::nullopt;
    Dossier d;
    if (Resultat r = ouvrirDossier(cheminDossier, d)) return r;
    const std::string archive = nomArchive(suffixe);
    const std::string enCours = prefixeTravail(suffixe) + "tmp~";
    for (const std::string& nom : etat.restes) supprimer(d, nom);
    if (Resultat r = ecrireArchive(d, archive, enCours, etat.textes)) return r;
    // The whole new archive is on disk before the first text goes.
    if (Resultat r = installerArchive(d, enCours, archive)) return r;
    for (const std::string& nom : etat.textes) supprimer(d, nom);
    return std::nullopt;
}

// The notice of an unpacking that left `ecartes` in the archive kept as `copie`.
Erreur avisEcartes(const fs::path& copie, const Ecartes& ecartes)
{
    constexpr std::size_t kMontres = 10;
    std::string liste;
    for (std::size_t i = 0; i < ecartes.size() && i < kMontres; ++i) liste += (i ? ", " : "") + ecartes[i];
    if (ecartes.size() > kMontres) liste += " et " + std::to_string(ecartes.size() - kMontres) + " autres";
    Erreur avis = ErreurHP2(kHp2NotesEcartees, {copie.filename().string(), liste});
    avis.detail = copie.string();
    return avis;
}

// `surLeDisque` receives the name the archive bears once the run is over
// (the archive's own, but when it stays set aside after a failure).
Resultat extraire(const fs::path& cheminDossier, const std::string& suffixe, std::optional<Erreur>& avis,
                  std::string& surLeDisque)
{
    const std::string archive = nomArchive(suffixe);
    EtatNotes etat;
    if (Resultat r = etatDuDossier(cheminDossier, suffixe, etat)) return r;
    if (etat.restes.empty() && !etat.noms.contains(archive)) return std::nullopt;
    Dossier d;
    if (Resultat r = ouvrirDossier(cheminDossier, d)) return r;
    if (!etat.noms.contains(archive)) {
        for (const std::string& nom : etat.restes) supprimer(d, nom);
        return std::nullopt;
    }

    // Working files that cannot be notes written by a stopped unpacking go
    // first (the room they take may be needed), the others once this run
    // has taken up those it could.
    for (const std::string& nom : etat.restes)
        if (!peutEtreProvisoire(suffixe, nom)) supprimer(d, nom);
    std::vector<Cible> cibles;
    Ecartes ecartes;
    Resultat r = ecrireProvisoires(d, suffixe, archive, etat, cibles, ecartes);
    std::unordered_set<std::string> provisoires;
    for (const Cible& c : cibles) provisoires.insert(nomProvisoire(suffixe, c.position));
    for (const std::string& nom : etat.restes)
        if (!r && peutEtreProvisoire(suffixe, nom) && !provisoires.contains(nom)) supprimer(d, nom);
    // The notes' bytes are on disk before any takes its name, so that a power
    // cut never leaves an empty ".txt" that would win over its archived text;
    // their names are on disk before the archive goes.
    if (!r && !cibles.empty()) r = synchroniser(d, true);
    for (std::size_t n = 0; !r && n < cibles.size(); ++n) {
        const std::string provisoire = nomProvisoire(suffixe, cibles[n].position);
        etape();
        if (::renameat(d.fd.fd(), provisoire.c_str(), d.fd.fd(), cibles[n].nom.c_str()) == 0) continue;
        const int numero = errno;
        if (!nomRefuse(numero)) {
            r = erreurNotes(d.chemin / cibles[n].nom, "renommage", std::strerror(numero));
        } else {
            // A name this folder refuses: the note stays in the archive.
            ecartes.push_back(noteEcartee(cibles[n].nom, "nom que ce disque refuse pour un fichier"));
            supprimer(d, provisoire);
        }
    }
    // Also when every note had its file: they may be the names given by a
    // run that stopped before making them durable.
    if (!r) r = synchroniser(d, false);
    if (r) {
        // The archive is whole; what was not renamed is written again by the
        // next unpacking, and a full disk gets its space back.
        for (const std::string& nom : provisoires) ::unlinkat(d.fd.fd(), nom.c_str(), 0);
        for (const std::string& nom : etat.restes) ::unlinkat(d.fd.fd(), nom.c_str(), 0);
        return r;
    }
    if (!ecartes.empty()) {
        // What the archive holds and no note of the folder does is kept whole:
        // the archive is set aside under a name of its own, and said.
        etape();
        fs::path copie;
        if (const int e = mettreDeCote(d.chemin / archive, kFinArchiveConservee, copie))
            return erreurNotes(d.chemin / archive, "mise de côté", std::strerror(e));
        if (const int e = synchroniserDossierDisque(d.chemin)) {
            // The disk has not confirmed it: the archive takes its name back,
            // whole as the failure says, and the next opening sets it aside
            // again and says so. When it cannot, the failure names it as it
            // is, and the notice goes with the failure.
            etape();
            if (renommerSansRemplacer(copie, d.chemin / archive) != 0) {
                surLeDisque = copie.filename().string();
                avis = avisEcartes(copie, ecartes);
            }
            return erreurNotes(d.chemin, "synchronisation", std::strerror(e));
        }
        avis = avisEcartes(copie, ecartes);
        return std::nullopt;
    }
    etape();
    if (::unlinkat(d.fd.fd(), archive.c_str(), 0) != 0) return erreurNotes(d.chemin / archive, "suppression", erreurSysteme());
    return std::nullopt;
}

} // namespace

fs::path CheminArchiveNotes(const fs::path& cheminDossier, const std::string& suffixe)
{
    return cheminDossier / nomArchive(suffixe);
}

Resultat RegrouperNotes(const fs::path& cheminDossier, const std::string& suffixe)
{
    // The notes that a group gives a new record are among its files: while
    // its roll-back waits, they are packed once it is made, never before
    // (gone from the folder, they would end it unplayed).
    if (Resultat r = ReprendreAnnulationsDuDossier(cheminDossier)) return r;
    if (Resultat r = regrouper(cheminDossier, suffixe))
        return erreurOperation(kHp2NotesNonRegroupees, nomArchive(suffixe), *r);
    return std::nullopt;
}

Resultat ExtraireNotes(const fs::path& cheminDossier, const std::string& suffixe, std::optional<Erreur>& ecartees)
{
    ecartees.reset();
    std::string surLeDisque = nomArchive(suffixe);
    if (Resultat r = extraire(cheminDossier, suffixe, ecartees, surLeDisque))
        return erreurOperation(kHp2NotesNonExtraites, surLeDisque, *r);
    return std::nullopt;
}
