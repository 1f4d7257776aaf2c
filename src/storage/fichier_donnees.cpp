#include "storage/fichier_donnees.h"

#include "common/durabilite.h"
#include "storage/journal_annulation.h"
#include "storage/transaction_fichiers.h"

#include <algorithm>
#include <atomic>
#include <cerrno>
#include <cstring>
#include <fcntl.h>
#include <fstream>
#include <sys/file.h>
#include <sys/mman.h>
#include <sys/stat.h>
#include <unistd.h>

namespace {

// Room mapped beyond a file's end, so that a growing file is seldom remapped.
constexpr int64_t kMargeCarte = int64_t{8} << 20;

bool ecrireTout(int fd, int64_t debut, const char* octets, std::size_t n)
{
    std::size_t ecrits = 0;
    while (ecrits < n) {
        const ssize_t r = ::pwrite(fd, octets + ecrits, n - ecrits, off_t(debut) + off_t(ecrits));
        if (r < 0) {
            if (errno == EINTR) continue;
            return false;
        }
        ecrits += std::size_t(r);
    }
    return true;
}

// Uses of a page made by system calls before it is reached through the
// mapping: more than one save makes of a page (a read, its old bytes taken
// for the undo journal, the write).
constexpr uint8_t kUsagesAvantCarte = 6;

std::size_t taillePage()
{
    static const auto page = std::size_t(::sysconf(_SC_PAGESIZE));
    return page;
}

bool lireTout(int fd, int64_t debut, char* sortie, std::size_t n)
{
    std::size_t lus = 0;
    return lirePlage(fd, debut, sortie, n, lus) == 0 && lus == n;
}

} // namespace

void UsagePages::oublier(std::size_t octets) { m_usages.assign((octets + taillePage() - 1) / taillePage(), 0); }

std::pair<std::size_t, std::size_t> UsagePages::pages(int64_t debut, std::size_t n) const
{
    const std::size_t premiere = std::size_t(debut) / taillePage();
    return {premiere, std::min((std::size_t(debut) + n - 1) / taillePage() + 1, m_usages.size())};
}

bool UsagePages::parCarte(int64_t debut, std::size_t n)
{
    if (n == 0) return true;
    const auto [premiere, derniere] = pages(debut, n);
    bool toutes = premiere < derniere;
    for (std::size_t p = premiere; p < derniere; ++p)
        if (m_usages[p] < kUsagesAvantCarte) {
            ++m_usages[p];
            toutes = false;
        }
    return toutes;
}

bool UsagePages::chaudes(int64_t debut, std::size_t n) const
{
    if (n == 0) return true;
    const auto [premiere, derniere] = pages(debut, n);
    if (premiere >= derniere) return false;
    for (std::size_t p = premiere; p < derniere; ++p)
        if (m_usages[p] < kUsagesAvantCarte) return false;
    return true;
}

ImageFichier::~ImageFichier()
{
    if (m_carte) ::munmap(m_carte, m_reserve);
    if (m_fd >= 0) ::close(m_fd);
}

bool ImageFichier::projeter(int fd)
{
    struct stat st {};
    if (::fstat(fd, &st) != 0) return false;
    m_fd = ::fcntl(fd, F_DUPFD_CLOEXEC, 0);
    if (m_fd < 0) return false;
    m_taille = int64_t(st.st_size);
    return reserver(m_taille);
}

bool ImageFichier::reserver(int64_t taille)
{
    if (m_carte && std::size_t(taille) <= m_reserve) return true;
    if (m_carte) ::munmap(m_carte, m_reserve);
    m_carte = nullptr;
    const auto page = std::size_t(::sysconf(_SC_PAGESIZE));
    const std::size_t voulu = std::size_t(std::max(taille * 2, taille + kMargeCarte));
    m_reserve = (voulu + page - 1) / page * page;
    // Pages past the file's end are mapped but never touched.
    void* p = ::mmap(nullptr, m_reserve, PROT_READ | PROT_WRITE, MAP_SHARED, m_fd, 0);
    if (p == MAP_FAILED) {
        m_reserve = 0;
        return false;
    }
    m_carte = static_cast<char*>(p);
    m_usages.oublier(m_reserve);
    return true;
}

void ImageFichier::copier(int64_t debut, char* sortie, std::size_t n) const
{
    std::size_t dedans = 0;
    if (debut < m_taille) dedans = std::min<std::size_t>(n, std::size_t(m_taille - debut));
    // A page seldom used is read (a failed read takes the mapping's bytes).
    if (dedans && (m_usages.parCarte(debut, dedans) || !lireTout(m_fd, debut, sortie, dedans)))
        std::memcpy(sortie, m_carte + debut, dedans);
    std::memset(sortie + dedans, 0, n - dedans);
}

bool ImageFichier::ecrire(int64_t debut, std::string_view octets)
{
    const int64_t fin = debut + int64_t(octets.size());
    // When writes are flushed, a store to a mapped page costs a page fault
    // after each flush (the page is write-protected again): a plain write is
    // cheaper then. The mapping still serves the reads.
    if (SynchronisationJournal()) {
        if (!ecrireTout(m_fd, debut, octets.data(), octets.size())) return false;
        m_taille = std::max(m_taille, fin);
        return reserver(m_taille);
    }
    if (debut < m_taille) {
        const std::size_t dedans = std::min<std::size_t>(octets.size(), std::size_t(m_taille - debut));
        if (m_usages.parCarte(debut, dedans)) std::memcpy(m_carte + debut, octets.data(), dedans);
        else if (!ecrireTout(m_fd, debut, octets.data(), dedans)) return false;
    }
    if (fin <= m_taille) return true;
    const int64_t depuis = std::max(debut, m_taille);
    if (!ecrireTout(m_fd, depuis, octets.data() + (depuis - debut), std::size_t(fin - depuis))) return false;
    m_taille = fin;
    return reserver(fin);
}

bool ImageFichier::tronquer(int64_t longueur)
{
    if (longueur == m_taille) return true;
    if (::ftruncate(m_fd, off_t(longueur)) != 0) return false;
    m_taille = longueur;
    return reserver(longueur);
}

namespace {

// Versions are drawn from one count for every object: a version seen once
// is never given again, to this object or to another.
std::atomic<uint64_t> g_versions{0};

} // namespace

void FichierDonnees::changer() { m_version = g_versions.fetch_add(1, std::memory_order_relaxed) + 1; }

FichierDonnees::FichierDonnees(FichierDonnees&& autre) noexcept
    : m_fd(autre.m_fd), m_cree(autre.m_cree), m_transaction(autre.m_transaction), m_recouvrement(autre.m_recouvrement),
      m_longueur(autre.m_longueur), m_chemin(std::move(autre.m_chemin)), m_image(std::move(autre.m_image))
{
    if (m_transaction) m_transaction->remplacer(&autre, this);
    autre.m_fd = -1;
    autre.m_transaction = nullptr;
    autre.m_recouvrement = nullptr;
    changer();
    autre.changer();
}

FichierDonnees& FichierDonnees::operator=(FichierDonnees&& autre) noexcept
{
    if (this != &autre) {
        fermer();
        if (m_transaction) m_transaction->oublier(this);
        m_fd = autre.m_fd;
        m_cree = autre.m_cree;
        m_longueur = autre.m_longueur;
        m_chemin = std::move(autre.m_chemin);
        m_transaction = autre.m_transaction;
        m_recouvrement = autre.m_recouvrement;
        m_image = std::move(autre.m_image);
        if (m_transaction) m_transaction->remplacer(&autre, this);
        autre.m_fd = -1;
        autre.m_transaction = nullptr;
        autre.m_recouvrement = nullptr;
        changer();
        autre.changer();
    }
    return *this;
}

FichierDonnees::~FichierDonnees()
{
    fermer();
    if (m_transaction) m_transaction->oublier(this);
}

Erreur FichierDonnees::erreurSysteme(const char* operation) const
{
    return Erreur{kMsgErreurFichier, {m_chemin.filename().string(), std::strerror(errno)},
                  std::string(operation) + " " + m_chemin.string() + ": " + std::strerror(errno)};
}

Resultat FichierDonnees::ouvrir(const std::filesystem::path& chemin, int longueurEnregistrement)
{
    fermer();
    m_chemin = chemin;
    m_longueur = longueurEnregistrement;
    // Made when missing, and known to be made here: never a file that was there.
    m_fd = ::open(chemin.c_str(), O_RDWR | O_CLOEXEC);
    if (m_fd < 0 && errno == ENOENT) {
        m_fd = ::open(chemin.c_str(), O_RDWR | O_CREAT | O_EXCL | O_CLOEXEC, 0644);
        if (m_fd >= 0) m_cree = true;
        else if (errno == EEXIST) m_fd = ::open(chemin.c_str(), O_RDWR | O_CLOEXEC);
    }
    if (m_fd < 0) return erreurSysteme("ouverture");
    changer();
    if (m_cree && m_transaction) m_transaction->noterCree(m_chemin);
    return std::nullopt;
}

Resultat FichierDonnees::verrouiller()
{
    if (m_fd < 0 || ::flock(m_fd, LOCK_EX | LOCK_NB) != 0) return erreurSysteme("verrouillage");
    return std::nullopt;
}

void FichierDonnees::fermer()
{
    // A transaction still holding changes of this file keeps its descriptor
    // until it writes them.
    if (m_recouvrement && m_recouvrement->descripteur() == m_fd)
        m_recouvrement->prendreDescripteur();
    else if (m_fd >= 0)
        ::close(m_fd);
    m_fd = -1;
    m_cree = false;
    m_recouvrement = nullptr;
    m_image.reset();
    changer();
}

void FichierDonnees::rattacher(TransactionFichiers* transaction)
{
    m_transaction = transaction;
    m_recouvrement = nullptr;
}

RecouvrementFichier* FichierDonnees::recouvrement() const
{
    if (!m_transaction || m_fd < 0) return nullptr;
    if (!m_recouvrement) m_recouvrement = m_transaction->trouver(m_chemin.native());
    return m_recouvrement;
}

Resultat FichierDonnees::rejoindre(RecouvrementFichier*& r)
{
    r = recouvrement();
    if (r || !m_transaction || m_fd < 0) return std::nullopt;
    // The transaction keeps the length that its undo and its reads start from.
    int64_t longueur = 0;
    if (Resultat e = taille(longueur)) return e;
    m_recouvrement = &m_transaction->recouvrement(m_chemin.native(), m_fd, longueur, image() ? m_image : nullptr);
    r = m_recouvrement;
    return std::nullopt;
}

ImageFichier* FichierDonnees::image() const
{
    if (m_image && !m_image->valide) m_image.reset();
    return m_image.get();
}

Resultat FichierDonnees::garderImage()
{
    m_image.reset();
    // Changes held by a transaction keep the state they were made against.
    if (m_transaction) return std::nullopt;
    if (m_fd < 0) return Erreur{kMsgErreurFichier, {m_chemin.filename().string(), "lecture"}, "fichier fermé"};
    auto image = std::make_shared<ImageFichier>();
    // A file that cannot be mapped is read and written plainly.
    if (image->projeter(m_fd)) m_image = std::move(image);
    return std::nullopt;
}

Resultat FichierDonnees::taille(int64_t& longueur) const
{
    longueur = 0;
    if (m_fd < 0)
        return Erreur{kMsgErreurFichier, {m_chemin.filename().string(), "lecture"}, "fichier fermé " + m_chemin.string()};
    // Never the length that a refused group left half made.
    if (Resultat r = ReprendreAnnulations(m_chemin)) return r;
    if (const RecouvrementFichier* r = recouvrement()) {
        longueur = r->longueur();
        return std::nullopt;
    }
    if (const ImageFichier* i = image()) {
        longueur = i->taille();
        return std::nullopt;
    }
    struct stat st {};
    if (::fstat(m_fd, &st) != 0) return erreurSysteme("état");
    longueur = int64_t(st.st_size);
    return std::nullopt;
}

Resultat FichierDonnees::nombre(int64_t& n) const
{
    n = 0;
    int64_t longueur = 0;
    if (Resultat r = taille(longueur)) return r;
    if (m_longueur > 0) n = longueur / m_longueur;
    return std::nullopt;
}

Resultat FichierDonnees::toujoursOuvertSur(const std::filesystem::path& chemin, bool& meme, int64_t& nombre) const
{
    meme = false;
    nombre = 0;
    if (m_fd < 0 || m_longueur <= 0 || chemin != m_chemin) return std::nullopt;
    if (Resultat r = ReprendreAnnulations(m_chemin)) return r;
    struct stat ouvert {}, nomme {};
    if (::fstat(m_fd, &ouvert) != 0) return erreurSysteme("état");
    // A name that leads to nothing any more is reopened (and made again).
    if (::stat(chemin.c_str(), &nomme) != 0) return errno == ENOENT ? std::nullopt : Resultat(erreurSysteme("état"));
    if (ouvert.st_dev != nomme.st_dev || ouvert.st_ino != nomme.st_ino) return std::nullopt;
    const RecouvrementFichier* r = recouvrement();
    nombre = (r ? r->longueur() : int64_t(ouvert.st_size)) / m_longueur;
    meme = true;
    return std::nullopt;
}

Erreur FichierDonnees::erreurNumero(int64_t n) const
{
    return Erreur{kMsgErreurFichier, {m_chemin.filename().string(), "n° " + std::to_string(n)},
                  "enregistrement " + std::to_string(n) + " absent de " + m_chemin.string()};
}

Resultat FichierDonnees::lireOctets(int64_t n, std::string& octets) const
{
    return lireBloc(n, 1, octets);
}

Resultat FichierDonnees::ecrireOctets(int64_t n, std::string_view octets)
{
    if (static_cast<int>(octets.size()) != m_longueur)
        return Erreur{kMsgErreurFichier, {m_chemin.filename().string(), "longueur"},
                      "enregistrement de longueur incorrecte pour " + m_chemin.string()};
    return ecrireBloc(n, octets);
}

Resultat FichierDonnees::lireBloc(int64_t premier, int64_t nombre, std::string& octets) const
{
    // A buffer of the right size already is reused as it stands: every byte
    // is overwritten below (zeros past the end of the file).
    octets.resize(static_cast<std::size_t>(nombre * m_longueur));
    if (m_fd < 0 || premier < 1) {
        std::fill(octets.begin(), octets.end(), '\0');
        return Erreur{kMsgErreurFichier, {m_chemin.filename().string(), "lecture"},
                      "lecture hors fichier " + m_chemin.string()};
    }
    // Never the bytes that a refused group left half written.
    if (Resultat r = ReprendreAnnulations(m_chemin)) {
        std::fill(octets.begin(), octets.end(), '\0');
        return r;
    }
    std::size_t lus = 0;
    const off_t debut = static_cast<off_t>(premier - 1) * m_longueur;
    if (const ImageFichier* i = image()) {
        // Past the end of the file the rest is zeroed.
        i->copier(debut, octets.data(), octets.size());
        lus = octets.size();
    }
    while (lus < octets.size()) {
        const ssize_t r = ::pread(m_fd, octets.data() + lus, octets.size() - lus, debut + off_t(lus));
        if (r < 0) {
            if (errno == EINTR) continue;
            const Erreur e = erreurSysteme("lecture");
            std::fill(octets.begin(), octets.end(), '\0');
            return e;
        }
        if (r == 0) break;   // past the end: the rest is zero
        lus += static_cast<std::size_t>(r);
    }
    std::memset(octets.data() + lus, 0, octets.size() - lus);
    if (const RecouvrementFichier* r = recouvrement()) r->appliquer(debut, octets);
    return std::nullopt;
}

Resultat FichierDonnees::ecrireBlocSansCopie(int64_t premier, std::string&& octets)
{
    changer();
    RecouvrementFichier* r = nullptr;
    if (m_fd >= 0 && premier >= 1)
        if (Resultat e = rejoindre(r)) return e;
    if (!r) return ecrireBloc(premier, std::string_view(octets));
    r->ecrireSansCopie(int64_t(premier - 1) * m_longueur, std::move(octets));
    return std::nullopt;
}

Resultat FichierDonnees::ecrireBloc(int64_t premier, std::string_view octets)
{
    // A write refused half way may have changed part of the file: the version changes first.
    changer();
    if (m_fd < 0 || premier < 1)
        return Erreur{kMsgErreurFichier, {m_chemin.filename().string(), "écriture"},
                      "écriture hors fichier " + m_chemin.string()};
    RecouvrementFichier* r = nullptr;
    if (Resultat e = rejoindre(r)) return e;
    if (r) {
        r->ecrire(int64_t(premier - 1) * m_longueur, octets);
        return std::nullopt;
    }
    // Straight to the file: no waiting roll-back may reach this write.
    if (Resultat r = AssurerJournauxTermines(m_chemin)) return r;
    const int64_t debut = (premier - 1) * m_longueur;
    if (ImageFichier* i = image()) {
        if (!i->ecrire(debut, octets)) {
            const Erreur e = erreurSysteme("écriture");
            i->valide = false;
            return e;
        }
    } else if (!ecrireTout(m_fd, debut, octets.data(), octets.size())) {
        return erreurSysteme("écriture");
    }
    SignalerEcritureFaite(0);
    return std::nullopt;
}

Resultat FichierDonnees::tronquer(int64_t nombre)
{
    changer();
    RecouvrementFichier* recouvre = nullptr;
    if (Resultat e = rejoindre(recouvre)) return e;
    if (recouvre) {
        recouvre->tronquer(nombre * m_longueur);
        return std::nullopt;
    }
    if (Resultat r = AssurerJournauxTermines(m_chemin)) return r;
    if (ImageFichier* i = image()) {
        if (i->tronquer(nombre * m_longueur)) {
            SignalerEcritureFaite(0);
            return std::nullopt;
        }
        const Erreur e = erreurSysteme("troncature");
        i->valide = false;
        return e;
    }
    if (m_fd < 0 || ::ftruncate(m_fd, static_cast<off_t>(nombre) * m_longueur) != 0) return erreurSysteme("troncature");
    SignalerEcritureFaite(0);
    return std::nullopt;
}

Resultat FichierDonnees::synchroniser()
{
    if (m_transaction) return std::nullopt;   // the transaction's end decides
    if (m_fd >= 0 && ::fsync(m_fd) != 0) return erreurSysteme("synchronisation");
    return std::nullopt;
}

Resultat lireFichierEntier(const std::filesystem::path& chemin, std::string& octets)
{
    // The file and the system's reason, as the user reads them.
    const auto echec = [&](int numero) {
        const std::string texte = std::strerror(numero);
        return Erreur{kMsgErreurFichier, {chemin.filename().string(), texte}, "lecture " + chemin.string() + ": " + texte};
    };
    octets.clear();
    // A text file of the dossier goes back with a refused group's data files.
    if (Resultat r = ReprendreAnnulations(chemin)) return r;
    const int fd = ::open(chemin.c_str(), O_RDONLY | O_CLOEXEC);
    if (fd < 0) return echec(errno);
    // One buffer of the file's size, filled by as few reads as the system
    // allows; a folder opens but fails to read.
    struct stat st {};
    int erreur = ::fstat(fd, &st) != 0 ? errno : S_ISDIR(st.st_mode) ? EISDIR : 0;
    if (!erreur) {
        octets.resize(std::size_t(st.st_size));
        std::size_t lus = 0;
        while (lus < octets.size()) {
            const ssize_t n = ::read(fd, octets.data() + lus, octets.size() - lus);
            if (n < 0 && errno == EINTR) continue;
            if (n < 0) erreur = errno;
            if (n <= 0) break;
            lus += std::size_t(n);
        }
        octets.resize(lus);
        // Whatever the file gained since its size was taken is read too.
        char tampon[4096];
        while (!erreur) {
            const ssize_t n = ::read(fd, tampon, sizeof tampon);
            if (n < 0 && errno == EINTR) continue;
            if (n < 0) erreur = errno;
            if (n <= 0) break;
            octets.append(tampon, std::size_t(n));
        }
    }
    ::close(fd);
    if (erreur) {
        octets.clear();
        return echec(erreur);
    }
    return std::nullopt;
}

std::filesystem::path CheminTemporaireAtomique(const std::filesystem::path& chemin)
{
    return chemin.string() + ".tmp~";
}

namespace {

// Writes `chemin` whole and flushes it; a failure names `dit`, the file the
// user knows of, and removes what was written.
Resultat ecrireEtSynchroniser(const std::filesystem::path& chemin, const std::filesystem::path& dit,
                              std::string_view octets)
{
    const auto echec = [&](const char* quoi, int numero) {
        const std::string texte = std::strerror(numero);
        std::error_code ec;
        std::filesystem::remove(chemin, ec);
        return Erreur{kMsgErreurFichier, {dit.filename().string(), texte},
                      std::string(quoi) + " " + dit.string() + ": " + texte};
    };
    const int fd = ::open(chemin.c_str(), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, 0644);
    if (fd < 0) return echec("création", errno);
    std::size_t ecrits = 0;
    while (ecrits < octets.size()) {
        const ssize_t r = ::write(fd, octets.data() + ecrits, octets.size() - ecrits);
        if (r < 0) {
            if (errno == EINTR) continue;
            const int e = errno;
            ::close(fd);
            return echec("écriture", e);
        }
        ecrits += static_cast<std::size_t>(r);
    }
    if (::fsync(fd) != 0) {
        const int e = errno;
        ::close(fd);
        return echec("synchronisation", e);
    }
    ::close(fd);
    return std::nullopt;
}

} // namespace

Resultat ecrireFichierDurable(const std::filesystem::path& chemin, std::string_view octets,
                              const std::filesystem::path& dit)
{
    return ecrireEtSynchroniser(chemin, dit, octets);
}

Resultat ecrireFichierAtomique(const std::filesystem::path& chemin, std::string_view octets)
{
    if (Resultat r = AssurerJournauxTermines(chemin)) return r;
    const std::filesystem::path temporaire = CheminTemporaireAtomique(chemin);
    if (Resultat r = ecrireEtSynchroniser(temporaire, chemin, octets)) return r;
    if (::rename(temporaire.c_str(), chemin.c_str()) != 0) {
        const std::string texte = std::strerror(errno);
        std::error_code ec;
        std::filesystem::remove(temporaire, ec);
        return Erreur{kMsgErreurFichier, {chemin.filename().string(), texte},
                      "renommage " + chemin.string() + ": " + texte};
    }
    // The new name must outlive a power cut too, or the old file comes back.
    if (SynchronisationJournal()) SynchroniserDossier(chemin.parent_path());
    return std::nullopt;
}
