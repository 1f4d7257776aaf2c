#include "storage/journal_annulation.h"

#include "common/durabilite.h"

#include <algorithm>
#include <cerrno>
#include <cstring>
#include <fcntl.h>
#include <sys/mman.h>
#include <sys/stat.h>
#include <unistd.h>

namespace fs = std::filesystem;

namespace {

constexpr std::string_view kSignature = "TVBANNUL";
// What overwrites the signature of a journal whose writes are all done.
constexpr std::string_view kSignatureTerminee = "TVBANFIN";
constexpr uint32_t kVersion = 4;
// Journals before outside files could join a group: read, with none.
constexpr uint32_t kVersionSansExterieurs = 3;
// Journals before the written bytes were told: read, always rolled back.
constexpr uint32_t kVersionSansNouveau = 2;
// Head: signature, version (4 bytes), length of the whole journal (8 bytes).
constexpr std::size_t kTete = 8 + 4 + 8;
// Tail: checksum of everything before it.
constexpr std::size_t kQueue = 8;
// A spent journal above this size is cut back to the mapped part rather than marked.
constexpr int64_t kTailleConservee = int64_t{1} << 20;
// The journal file's first bytes, kept mapped: a journal that fits is
// written and marked spent by plain stores.
constexpr int64_t kTailleCarte = int64_t{64} << 10;

bool& synchronisation()
{
    static bool actif = true;
    return actif;
}

// The journals whose spent mark waits to be flushed.
std::vector<FichierJournalAnnulation*>& marquesEnAttente()
{
    static std::vector<FichierJournalAnnulation*> journaux;
    return journaux;
}

// The journals of refused groups whose roll-back was refused too, by path.
std::vector<std::string>& annulationsEnAttente()
{
    static std::vector<std::string> journaux;
    return journaux;
}
// Whether that list holds any: the one test that every read makes.
bool g_annulationsEnAttente = false;

Resultat annulerJournal(const fs::path& chemin, EtatJournal& etat, bool garderAcheve);

bool annulationEnAttente(const fs::path& chemin)
{
    const std::vector<std::string>& j = annulationsEnAttente();
    return std::find(j.begin(), j.end(), chemin.native()) != j.end();
}

std::function<void(int)>& pointInterruption()
{
    static std::function<void(int)> point;
    return point;
}

uint64_t mot(const char* p)
{
    uint64_t v = 0;
    for (int k = 7; k >= 0; --k) v = (v << 8) | static_cast<unsigned char>(p[k]);
    return v;
}

uint64_t rotation(uint64_t v, int n) { return (v << n) | (v >> (64 - n)); }

// A 64-bit checksum, eight bytes a step on four independent lanes: enough to
// tell a torn or scribbled journal from a whole one, at a few bytes a cycle.
uint64_t empreinte(std::string_view octets)
{
    constexpr uint64_t P1 = 0x9E3779B185EBCA87ull, P2 = 0xC2B2AE3D27D4EB4Full;
    uint64_t h[4] = {P1 + P2, P2, 0, 0 - P1};
    const char* p = octets.data();
    std::size_t reste = octets.size();
    for (; reste >= 32; p += 32, reste -= 32)
        for (int k = 0; k < 4; ++k) h[k] = rotation(h[k] + mot(p + 8 * k) * P2, 31) * P1;
    uint64_t v = rotation(h[0], 1) + rotation(h[1], 7) + rotation(h[2], 12) + rotation(h[3], 18) + octets.size();
    for (; reste >= 8; p += 8, reste -= 8) v = rotation(v ^ (mot(p) * P2), 27) * P1 + P2;
    for (; reste > 0; ++p, --reste) v = rotation(v ^ (static_cast<unsigned char>(*p) * P1), 11) * P2;
    v ^= v >> 33;
    v *= P2;
    v ^= v >> 29;
    v *= P1;
    return v ^ (v >> 32);
}

template <class T>
void ajouter(std::string& sortie, T valeur)
{
    using U = std::make_unsigned_t<T>;
    auto u = static_cast<U>(valeur);
    char octets[sizeof(T)];
    for (std::size_t k = 0; k < sizeof(T); ++k) {
        octets[k] = static_cast<char>(u & 0xFF);
        u = static_cast<U>(u >> 8);
    }
    sortie.append(octets, sizeof(T));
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

// An outside file is named by its whole path, with nothing that could make
// its rename act elsewhere than beside it.
bool cheminExterieurSur(const std::string& chemin)
{
    if (chemin.empty() || chemin.front() != '/' || chemin.back() == '/') return false;
    for (const char c : chemin)
        if (c == '\\' || static_cast<unsigned char>(c) < 32) return false;
    for (const fs::path& partie : fs::path(chemin))
        if (partie == "..") return false;
    return true;
}

Erreur erreurSysteme(const fs::path& chemin, const char* operation)
{
    return ErreurDisque(chemin, operation, errno);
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

// Whether the file already holds what the group wrote: its new length and
// the checksum of the bytes written. A file that cannot be read is said, never
// taken for one that does not hold them: the group would be undone.
Resultat fichierAcheve(const fs::path& dossier, const FichierAnnulation& f, bool& acheve)
{
    acheve = false;
    if (f.nouvelleLongueur < 0) return std::nullopt;
    const fs::path chemin = dossier / f.nom;
    const int fd = ::open(chemin.c_str(), O_RDONLY | O_CLOEXEC);
    if (fd < 0) return errno == ENOENT ? std::nullopt : Resultat(erreurSysteme(chemin, "ouverture"));
    struct stat st {};
    if (::fstat(fd, &st) != 0) {
        const Erreur e = erreurSysteme(chemin, "état");
        ::close(fd);
        return e;
    }
    bool egal = int64_t(st.st_size) == f.nouvelleLongueur;
    std::string octets;
    for (const auto& [debut, taille] : f.nouvellesPlages) {
        if (!egal) break;
        const std::size_t deja = octets.size();
        octets.resize(deja + taille);
        std::size_t lus = 0;
        while (lus < taille) {
            const ssize_t r = ::pread(fd, octets.data() + deja + lus, taille - lus, off_t(debut) + off_t(lus));
            if (r < 0 && errno == EINTR) continue;
            if (r < 0) {
                const Erreur e = erreurSysteme(chemin, "lecture");
                ::close(fd);
                return e;
            }
            if (r == 0) break;
            lus += std::size_t(r);
        }
        egal = lus == taille;
    }
    ::close(fd);
    acheve = egal && empreinte(octets) == f.empreinteNouvelle;
    return std::nullopt;
}

} // namespace

Resultat PlacerRemplacement(const fs::path& fichier, bool dejaPlacePossible)
{
    const fs::path attente = CheminRemplacement(fichier);
    if (const int e = renommer(attente, fichier)) {
        if (e == ENOENT && dejaPlacePossible) return std::nullopt;
        return ErreurDisque(fichier, "renommage", e);
    }
    // From the rename on the file holds the group's content: a folder that
    // cannot be flushed is no failure of the group (its names go to disk
    // with the system's next flush, as after any rename).
    if (synchronisation()) (void)synchroniserDossierDisque(fichier.parent_path());
    return std::nullopt;
}

namespace {

// Nothing waiting beside the file: the rename was made before the stop.
Resultat placerRemplacement(const std::string& fichier) { return PlacerRemplacement(fichier, true); }

// The whole journal file; a missing file reads as empty.
Resultat lireJournal(const fs::path& chemin, std::string& octets)
{
    octets.clear();
    const int fd = ::open(chemin.c_str(), O_RDONLY | O_CLOEXEC);
    if (fd < 0) {
        if (errno == ENOENT) return std::nullopt;
        return erreurSysteme(chemin, "ouverture");
    }
    struct stat st {};
    if (::fstat(fd, &st) != 0) {
        const Erreur e = erreurSysteme(chemin, "lecture");
        ::close(fd);
        return e;
    }
    octets.resize(std::size_t(st.st_size));
    std::size_t lus = 0;
    while (lus < octets.size()) {
        const ssize_t r = ::pread(fd, octets.data() + lus, octets.size() - lus, off_t(lus));
        if (r < 0 && errno == EINTR) continue;
        // A journal cut short by a failed read would pass for a torn one,
        // and its files would keep a group's half.
        if (r < 0) {
            const Erreur e = erreurSysteme(chemin, "lecture");
            ::close(fd);
            return e;
        }
        if (r == 0) break;
        lus += std::size_t(r);
    }
    ::close(fd);
    octets.resize(lus);
    return std::nullopt;
}

} // namespace

uint64_t EmpreinteOctets(std::string_view octets) { return empreinte(octets); }

fs::path CheminRemplacement(const fs::path& fichier) { return fichier.string() + ".groupe~"; }

std::string EncoderJournalAnnulation(const std::vector<FichierAnnulation>& fichiers,
                                     const std::vector<std::string>& remplacements)
{
    std::size_t taille = kTete + 4 + 4 + kQueue;
    for (const std::string& r : remplacements) taille += 2 + r.size();
    for (const FichierAnnulation& f : fichiers) {
        taille += 2 + f.nom.size() + 8 + 4;
        for (const PlageAnnulation& p : f.plages) taille += 8 + 4 + p.octets.size();
        taille += 8 + 4 + f.nouvellesPlages.size() * (8 + 4) + 8;
    }
    std::string sortie;
    sortie.reserve(taille);
    sortie += kSignature;
    ajouter(sortie, kVersion);
    ajouter(sortie, static_cast<uint64_t>(taille));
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
        ajouter(sortie, f.nouvelleLongueur);
        ajouter(sortie, static_cast<uint32_t>(f.nouvellesPlages.size()));
        for (const auto& [debut, longueur] : f.nouvellesPlages) {
            ajouter(sortie, debut);
            ajouter(sortie, longueur);
        }
        ajouter(sortie, f.empreinteNouvelle);
    }
    ajouter(sortie, static_cast<uint32_t>(remplacements.size()));
    for (const std::string& r : remplacements) {
        ajouter(sortie, static_cast<uint16_t>(r.size()));
        sortie += r;
    }
    ajouter(sortie, empreinte(sortie));
    return sortie;
}

bool DecoderJournalAnnulation(std::string_view octets, std::vector<FichierAnnulation>& fichiers,
                              std::vector<std::string>* remplacements)
{
    fichiers.clear();
    if (remplacements) remplacements->clear();
    if (octets.size() < kTete + 4 + kQueue || octets.substr(0, kSignature.size()) != kSignature) return false;
    Lecteur tete(octets.substr(kSignature.size(), kTete - kSignature.size()));
    uint32_t version = 0;
    uint64_t longueur = 0;
    if (!tete.lire(version) ||
        (version != kVersion && version != kVersionSansExterieurs && version != kVersionSansNouveau) ||
        !tete.lire(longueur))
        return false;
    if (longueur < kTete + 4 + kQueue || longueur > octets.size()) return false;
    const std::string_view corps = octets.substr(0, std::size_t(longueur) - kQueue);
    Lecteur queue(octets.substr(corps.size(), kQueue));
    uint64_t somme = 0;
    if (!queue.lire(somme) || somme != empreinte(corps)) return false;

    Lecteur l(corps.substr(kTete));
    uint32_t nombre = 0;
    if (!l.lire(nombre)) return false;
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
        if (version >= kVersionSansExterieurs) {
            uint32_t nouvelles = 0;
            if (!l.lire(f.nouvelleLongueur) || !l.lire(nouvelles)) return false;
            for (uint32_t k = 0; k < nouvelles; ++k) {
                int64_t debut = 0;
                uint32_t taille = 0;
                if (!l.lire(debut) || debut < 0 || !l.lire(taille)) return false;
                f.nouvellesPlages.emplace_back(debut, taille);
            }
            if (!l.lire(f.empreinteNouvelle)) return false;
        }
        fichiers.push_back(std::move(f));
    }
    std::vector<std::string> exterieurs;
    if (version >= kVersion) {
        uint32_t n = 0;
        if (!l.lire(n)) return false;
        for (uint32_t i = 0; i < n; ++i) {
            uint16_t taille = 0;
            std::string chemin;
            if (!l.lire(taille) || !l.lire(taille, chemin) || !cheminExterieurSur(chemin)) return false;
            exterieurs.push_back(std::move(chemin));
        }
    }
    if (!l.fini()) {
        fichiers.clear();
        return false;
    }
    if (remplacements) *remplacements = std::move(exterieurs);
    return true;
}

FichierJournalAnnulation::FichierJournalAnnulation(fs::path chemin)
    : m_chemin(std::move(chemin)), m_dossier(m_chemin.parent_path().native())
{
}

FichierJournalAnnulation::~FichierJournalAnnulation()
{
    // A destructor has no one to tell. The spent mark waiting here was
    // written with the data already on disk and a journal that tells what it
    // wrote: should its flush fail and the mark be lost, the next opening
    // finds every file written and keeps them (AnnulerJournal).
    (void)assurerTermine();
    definirMarque(false, false);
    if (m_carte) ::munmap(m_carte, std::size_t(kTailleCarte));
    if (m_fd >= 0) ::close(m_fd);
}

Resultat FichierJournalAnnulation::ouvrir()
{
    if (m_fd >= 0) return std::nullopt;
    bool cree = true;
    m_fd = ::open(m_chemin.c_str(), O_RDWR | O_CREAT | O_EXCL | O_CLOEXEC, 0644);
    if (m_fd < 0 && errno == EEXIST) {
        cree = false;
        m_fd = ::open(m_chemin.c_str(), O_RDWR | O_CLOEXEC);
    }
    if (m_fd < 0) return erreurSysteme(m_chemin, "création");
    struct stat st {};
    if (::fstat(m_fd, &st) != 0) {
        const Erreur e = erreurSysteme(m_chemin, "lecture");
        ::close(m_fd);
        m_fd = -1;
        return e;
    }
    m_taille = int64_t(st.st_size);
    // The mapped part is made file before it is mapped (zeros: no journal).
    // Should that fail, the journal is written with plain writes.
    if (m_taille >= kTailleCarte || ::ftruncate(m_fd, off_t(kTailleCarte)) == 0) {
        m_taille = std::max(m_taille, kTailleCarte);
        void* p = ::mmap(nullptr, std::size_t(kTailleCarte), PROT_READ | PROT_WRITE, MAP_SHARED, m_fd, 0);
        if (p != MAP_FAILED) {
            m_carte = static_cast<char*>(p);
            m_usages.oublier(std::size_t(kTailleCarte));
        }
    }
    // A new file's name must be on disk before a journal in it can be relied on.
    if (cree && synchronisation()) SynchroniserDossier(m_chemin.parent_path());
    return std::nullopt;
}

Resultat FichierJournalAnnulation::ecrireA(int64_t debut, std::string_view octets)
{
    // Flushed journals are written plainly: a store to the mapped page would
    // fault after each flush.
    if (m_carte && !synchronisation() && debut + int64_t(octets.size()) <= kTailleCarte &&
        m_usages.parCarte(debut, octets.size())) {
        std::memcpy(m_carte + debut, octets.data(), octets.size());
        return std::nullopt;
    }
    Resultat r = ecrireTout(m_fd, octets, debut, m_chemin);
    m_taille = std::max(m_taille, debut + int64_t(octets.size()));
    return r;
}

Resultat FichierJournalAnnulation::ecrire(std::string_view octets)
{
    // A journal whose roll-back waits is the only trace of what its files
    // must get back: it is never written over.
    if (Resultat r = ReprendreAnnulations(m_chemin)) return r;
    if (Resultat r = ouvrir()) return r;
    // The new journal overwrites the waiting mark: both go to disk together.
    definirMarque(false, false);
    Resultat r = ecrireA(0, octets);
    if (!r && synchronisation() && ::fdatasync(m_fd) != 0) r = erreurSysteme(m_chemin, "synchronisation");
    // A journal that could not be written whole must not be taken for one.
    // The failure returned is the write's; should the mark fail too, the
    // next opening takes a torn journal for none (its checksum fails), and a
    // whole one only puts back bytes that no write has changed yet.
    if (r) (void)marquerTermine();
    return r;
}

void FichierJournalAnnulation::definirMarque(bool aEcrire, bool enAttente)
{
    const bool avant = m_marqueAEcrire || m_marqueEnAttente;
    m_marqueAEcrire = aEcrire;
    m_marqueEnAttente = enAttente;
    const bool apres = aEcrire || enAttente;
    if (apres && !avant) marquesEnAttente().push_back(this);
    if (!apres && avant) std::erase(marquesEnAttente(), this);
}

Resultat FichierJournalAnnulation::ecrireMarque()
{
    if (Resultat r = ouvrir()) return r;
    if (m_taille > kTailleConservee) {
        const int64_t garde = m_carte ? kTailleCarte : 0;
        if (::ftruncate(m_fd, off_t(garde)) != 0) return erreurSysteme(m_chemin, "troncature");
        m_taille = garde;
    }
    if (m_taille >= int64_t(kSignatureTerminee.size()))
        if (Resultat r = ecrireA(0, kSignatureTerminee)) return r;
    return std::nullopt;
}

Resultat FichierJournalAnnulation::marquerTermine(bool synchroniser)
{
    if (Resultat r = ecrireMarque()) return r;
    if (!synchronisation()) {
        definirMarque(false, false);
        return std::nullopt;
    }
    if (!synchroniser) {
        definirMarque(false, true);
        return std::nullopt;
    }
    return assurerTermineMaintenant();
}

void FichierJournalAnnulation::terminerGroupe()
{
    if (!marquerTermine(false)) return;
    // Every data write is on disk: the group is made. The mark is written
    // before any write outside a group or goes with the next journal; lost
    // meanwhile, the next opening finds every file holding what the journal
    // says was written, and keeps them.
    definirMarque(true, false);
}

Resultat FichierJournalAnnulation::assurerTermine()
{
    if (m_marqueAEcrire) return marquerTermine(true);
    if (!m_marqueEnAttente) return std::nullopt;
    return assurerTermineMaintenant();
}

Resultat FichierJournalAnnulation::assurerTermineMaintenant()
{
    // A flush that fails leaves the mark waiting: the next write outside a
    // group tries again, and is refused while it cannot be made.
    if (::fdatasync(m_fd) != 0) {
        const Erreur e = erreurSysteme(m_chemin, "synchronisation");
        definirMarque(false, true);
        return e;
    }
    definirMarque(false, false);
    return std::nullopt;
}

Resultat AssurerJournauxTermines(const fs::path& fichier)
{
    if (Resultat r = ReprendreAnnulations(fichier)) return r;
    Resultat r;
    // A journal whose mark still cannot be made stays in the list.
    const std::vector<FichierJournalAnnulation*> journaux = marquesEnAttente();
    for (FichierJournalAnnulation* j : journaux)
        if (Resultat e = j->assurerTermine(); e && !r) r = e;
    return r;
}

bool JournalAnnulationEnAttente(const fs::path& chemin)
{
    std::string octets;
    std::vector<FichierAnnulation> fichiers;
    return lireJournal(chemin, octets) == std::nullopt && DecoderJournalAnnulation(octets, fichiers);
}

Resultat AnnulerApresRefus(const fs::path& chemin)
{
    EtatJournal etat;
    Resultat r = AnnulerJournal(chemin, etat, false);
    if (r && !annulationEnAttente(chemin)) {
        annulationsEnAttente().push_back(chemin.native());
        g_annulationsEnAttente = true;
    }
    return r;
}

Resultat ReprendreAnnulations(const fs::path& fichier)
{
    if (!g_annulationsEnAttente) return std::nullopt;
    const std::vector<std::string> journaux = annulationsEnAttente();
    for (const std::string& j : journaux) {
        const fs::path chemin(j);
        if (!fichier.empty() && chemin.parent_path() != fichier.parent_path()) continue;
        EtatJournal etat;
        if (Resultat r = AnnulerJournal(chemin, etat, false)) {
            Erreur e = ErreurHP2(kHp2AnnulationEnAttente, {chemin.parent_path().filename().string()});
            e.detail = "retour en arrière de " + j + " refusé : " + r->detail;
            return e;
        }
    }
    return std::nullopt;
}

Resultat AnnulerJournal(const fs::path& chemin, EtatJournal& etat, bool garderAcheve)
{
    // A group said failed is never kept, even when its writes all landed.
    if (annulationEnAttente(chemin)) garderAcheve = false;
    Resultat r = annulerJournal(chemin, etat, garderAcheve);
    if (!r && g_annulationsEnAttente) {
        std::erase(annulationsEnAttente(), chemin.native());
        g_annulationsEnAttente = !annulationsEnAttente().empty();
    }
    return r;
}

namespace {

Resultat annulerJournal(const fs::path& chemin, EtatJournal& etat, bool garderAcheve)
{
    etat = EtatJournal::Absent;
    std::string octets;
    if (Resultat r = lireJournal(chemin, octets)) return r;
    // No file, an empty one or a spent journal: nothing was interrupted.
    if (octets.size() < kSignature.size() || octets.compare(0, kSignature.size(), kSignature) != 0)
        return std::nullopt;

    std::vector<FichierAnnulation> fichiers;
    std::vector<std::string> exterieurs;
    if (DecoderJournalAnnulation(octets, fichiers, &exterieurs)) {
        bool acheve = garderAcheve;
        for (const FichierAnnulation& f : fichiers) {
            if (!acheve) break;
            if (Resultat r = fichierAcheve(chemin.parent_path(), f, acheve)) return r;
        }
        etat = acheve ? EtatJournal::Acheve : EtatJournal::Annule;
        if (acheve) {
            // A stop between the data writes and the outside files' renames:
            // the renames are made now, the group whole.
            for (const std::string& e : exterieurs)
                if (Resultat r = placerRemplacement(e)) return r;
        } else {
            for (const FichierAnnulation& f : fichiers)
                if (Resultat r = restaurer(chemin.parent_path(), f)) return r;
            // The outside files keep their content: what waited beside them goes.
            for (const std::string& e : exterieurs) {
                std::error_code ec;
                fs::remove(CheminRemplacement(e), ec);
            }
        }
    } else {
        etat = EtatJournal::Abandonne;
    }
    // Marked spent in place (flushed whatever the switch says): a journal
    // file kept open elsewhere stays the dossier's journal.
    const int fd = ::open(chemin.c_str(), O_WRONLY | O_CLOEXEC);
    if (fd < 0) return erreurSysteme(chemin, "ouverture");
    Resultat r = ecrireTout(fd, kSignatureTerminee, 0, chemin);
    if (!r && ::fdatasync(fd) != 0) r = erreurSysteme(chemin, "synchronisation");
    ::close(fd);
    return r;
}

} // namespace

void SynchroniserDossier(const fs::path& dossier)
{
    const int fd = ::open(dossier.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    if (fd >= 0) {
        ::fsync(fd);
        ::close(fd);
    }
}

void DefinirSynchronisationJournal(bool synchroniser) { synchronisation() = synchroniser; }
bool SynchronisationJournal() { return synchronisation(); }

void DefinirPointInterruptionEcritures(std::function<void(int)> point) { pointInterruption() = std::move(point); }

void SignalerEcritureFaite(int ecriture)
{
    if (pointInterruption()) pointInterruption()(ecriture);
}
