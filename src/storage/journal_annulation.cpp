#include "storage/journal_annulation.h"

#include <cerrno>
#include <cstring>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

namespace fs = std::filesystem;

namespace {

constexpr std::string_view kSignature = "TVBANNUL";
constexpr uint32_t kVersion = 1;
// Trailer: length of what precedes it (8 bytes) and its checksum (8 bytes).
constexpr std::size_t kQueue = 16;

bool& synchronisation()
{
    static bool actif = true;
    return actif;
}

std::function<void(int)>& pointInterruption()
{
    static std::function<void(int)> point;
    return point;
}

// FNV-1a, 64 bits: enough to tell a torn or scribbled journal from a whole one.
uint64_t empreinte(std::string_view octets)
{
    uint64_t h = 14695981039346656037ull;
    for (const unsigned char c : octets) {
        h ^= c;
        h *= 1099511628211ull;
    }
    return h;
}

template <class T>
void ajouter(std::string& sortie, T valeur)
{
    using U = std::make_unsigned_t<T>;
    auto u = static_cast<U>(valeur);
    for (std::size_t k = 0; k < sizeof(T); ++k) {
        sortie.push_back(static_cast<char>(u & 0xFF));
        u = static_cast<U>(u >> 8);
    }
}

// Reads little-endian values, refusing to run past the end.
class Lecteur {
public:
    explicit Lecteur(std::string_view octets) : m_octets(octets) {}

    template <class T>
    bool lire(T& valeur)
    {
        if (m_octets.size() - m_pos < sizeof(T)) return false;
        std::make_unsigned_t<T> u = 0;
        for (std::size_t k = 0; k < sizeof(T); ++k)
            u |= static_cast<std::make_unsigned_t<T>>(static_cast<unsigned char>(m_octets[m_pos + k])) << (8 * k);
        m_pos += sizeof(T);
        valeur = static_cast<T>(u);
        return true;
    }
    bool lire(std::size_t n, std::string& texte)
    {
        if (m_octets.size() - m_pos < n) return false;
        texte.assign(m_octets.substr(m_pos, n));
        m_pos += n;
        return true;
    }
    [[nodiscard]] bool fini() const { return m_pos == m_octets.size(); }

private:
    std::string_view m_octets;
    std::size_t m_pos = 0;
};

// A name from a journal may only name a file beside it.
bool nomSur(const std::string& nom)
{
    if (nom.empty() || nom == "." || nom == "..") return false;
    for (const char c : nom)
        if (c == '/' || c == '\\' || static_cast<unsigned char>(c) < 32) return false;
    return true;
}

Erreur erreurSysteme(const fs::path& chemin, const char* operation)
{
    const std::string texte = std::strerror(errno);
    return Erreur{kMsgErreurFichier, {chemin.filename().string(), texte},
                  std::string(operation) + " " + chemin.string() + ": " + texte};
}

Resultat ecrireTout(int fd, std::string_view octets, int64_t debut, const fs::path& chemin)
{
    std::size_t ecrits = 0;
    while (ecrits < octets.size()) {
        const ssize_t r = ::pwrite(fd, octets.data() + ecrits, octets.size() - ecrits, off_t(debut) + off_t(ecrits));
        if (r < 0) {
            if (errno == EINTR) continue;
            return erreurSysteme(chemin, "écriture");
        }
        ecrits += std::size_t(r);
    }
    return std::nullopt;
}

void synchroniserDossier(const fs::path& dossier)
{
    const int fd = ::open(dossier.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    if (fd >= 0) {
        ::fsync(fd);
        ::close(fd);
    }
}

// One file put back: old bytes, then old length, then flushed.
Resultat restaurer(const fs::path& dossier, const FichierAnnulation& f)
{
    const fs::path chemin = dossier / f.nom;
    const int fd = ::open(chemin.c_str(), O_RDWR | O_CREAT | O_CLOEXEC, 0644);
    if (fd < 0) return erreurSysteme(chemin, "ouverture");
    Resultat r;
    for (const PlageAnnulation& p : f.plages)
        if ((r = ecrireTout(fd, p.octets, p.debut, chemin))) break;
    if (!r && ::ftruncate(fd, off_t(f.longueur)) != 0) r = erreurSysteme(chemin, "troncature");
    if (!r && ::fsync(fd) != 0) r = erreurSysteme(chemin, "synchronisation");
    ::close(fd);
    return r;
}

} // namespace

std::string EncoderJournalAnnulation(const std::vector<FichierAnnulation>& fichiers)
{
    std::size_t taille = kSignature.size() + 8 + kQueue;
    for (const FichierAnnulation& f : fichiers) {
        taille += 2 + f.nom.size() + 8 + 4;
        for (const PlageAnnulation& p : f.plages) taille += 8 + 4 + p.octets.size();
    }
    std::string sortie;
    sortie.reserve(taille);
    sortie += kSignature;
    ajouter(sortie, kVersion);
    ajouter(sortie, static_cast<uint32_t>(fichiers.size()));
    for (const FichierAnnulation& f : fichiers) {
        ajouter(sortie, static_cast<uint16_t>(f.nom.size()));
        sortie += f.nom;
        ajouter(sortie, f.longueur);
        ajouter(sortie, static_cast<uint32_t>(f.plages.size()));
        for (const PlageAnnulation& p : f.plages) {
            ajouter(sortie, p.debut);
            ajouter(sortie, static_cast<uint32_t>(p.octets.size()));
            sortie += p.octets;
        }
    }
    ajouter(sortie, static_cast<uint64_t>(sortie.size()));
    ajouter(sortie, empreinte(sortie));
    return sortie;
}

bool DecoderJournalAnnulation(std::string_view octets, std::vector<FichierAnnulation>& fichiers)
{
    fichiers.clear();
    if (octets.size() < kSignature.size() + 8 + kQueue || octets.substr(0, kSignature.size()) != kSignature)
        return false;
    const std::string_view corps = octets.substr(0, octets.size() - kQueue);
    Lecteur queue(octets.substr(corps.size()));
    uint64_t longueur = 0, somme = 0;
    if (!queue.lire(longueur) || !queue.lire(somme)) return false;
    if (longueur != corps.size() || somme != empreinte(octets.substr(0, corps.size() + 8))) return false;

    Lecteur l(corps.substr(kSignature.size()));
    uint32_t version = 0, nombre = 0;
    if (!l.lire(version) || version != kVersion || !l.lire(nombre)) return false;
    for (uint32_t i = 0; i < nombre; ++i) {
        FichierAnnulation f;
        uint16_t tailleNom = 0;
        uint32_t plages = 0;
        if (!l.lire(tailleNom) || !l.lire(tailleNom, f.nom) || !nomSur(f.nom)) return false;
        if (!l.lire(f.longueur) || f.longueur < 0 || !l.lire(plages)) return false;
        for (uint32_t k = 0; k < plages; ++k) {
            PlageAnnulation p;
            uint32_t taille = 0;
            if (!l.lire(p.debut) || p.debut < 0 || !l.lire(taille) || !l.lire(taille, p.octets)) return false;
            f.plages.push_back(std::move(p));
        }
        fichiers.push_back(std::move(f));
    }
    if (!l.fini()) {
        fichiers.clear();
        return false;
    }
    return true;
}

Resultat EcrireJournalAnnulation(const fs::path& chemin, std::string_view octets)
{
    const int fd = ::open(chemin.c_str(), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, 0644);
    if (fd < 0) return erreurSysteme(chemin, "création");
    Resultat r = ecrireTout(fd, octets, 0, chemin);
    if (!r && synchronisation() && ::fdatasync(fd) != 0) r = erreurSysteme(chemin, "synchronisation");
    ::close(fd);
    if (r) ::unlink(chemin.c_str());
    return r;
}

Resultat SupprimerJournalAnnulation(const fs::path& chemin)
{
    if (::unlink(chemin.c_str()) != 0 && errno != ENOENT) return erreurSysteme(chemin, "suppression");
    return std::nullopt;
}

Resultat AnnulerJournal(const fs::path& chemin, EtatJournal& etat)
{
    etat = EtatJournal::Absent;
    std::string octets;
    {
        const int fd = ::open(chemin.c_str(), O_RDONLY | O_CLOEXEC);
        if (fd < 0) {
            if (errno == ENOENT) return std::nullopt;
            return erreurSysteme(chemin, "ouverture");
        }
        struct stat st {};
        if (::fstat(fd, &st) != 0) {
            ::close(fd);
            return erreurSysteme(chemin, "lecture");
        }
        octets.resize(std::size_t(st.st_size));
        std::size_t lus = 0;
        while (lus < octets.size()) {
            const ssize_t r = ::pread(fd, octets.data() + lus, octets.size() - lus, off_t(lus));
            if (r < 0 && errno == EINTR) continue;
            if (r <= 0) break;
            lus += std::size_t(r);
        }
        ::close(fd);
        octets.resize(lus);
    }

    std::vector<FichierAnnulation> fichiers;
    if (DecoderJournalAnnulation(octets, fichiers)) {
        for (const FichierAnnulation& f : fichiers)
            if (Resultat r = restaurer(chemin.parent_path(), f)) return r;
        etat = EtatJournal::Annule;
    } else {
        etat = EtatJournal::Abandonne;
    }
    if (Resultat r = SupprimerJournalAnnulation(chemin)) return r;
    synchroniserDossier(chemin.parent_path());
    return std::nullopt;
}

void DefinirSynchronisationJournal(bool synchroniser) { synchronisation() = synchroniser; }
bool SynchronisationJournal() { return synchronisation(); }

void DefinirPointInterruptionEcritures(std::function<void(int)> point) { pointInterruption() = std::move(point); }

void SignalerEcritureFaite(int ecriture)
{
    if (pointInterruption()) pointInterruption()(ecriture);
}
