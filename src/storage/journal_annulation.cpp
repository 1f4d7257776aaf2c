#include "storage/journal_annulation.h"

#include "common/durabilite.h"
#include "storage/attentes_exterieures.h"
#include "storage/controle_enregistrements.h"
#include "storage/octets_journal.h"

#include <algorithm>
#include <cerrno>
#include <cstring>
#include <fcntl.h>
#include <optional>
#include <sys/mman.h>
#include <sys/stat.h>
#include <unistd.h>
#include <utility>

namespace fs = std::filesystem;

namespace {

using octets_journal::ajouter;
using octets_journal::Lecteur;

constexpr std::string_view kSignature = "TVBANNUL";
// What overwrites the signature of a journal whose group was made but for
// the renames of its outside files.
constexpr std::string_view kSignatureFaite = "TVBANFAI";
// What overwrites the signature of a journal whose group is made whole.
constexpr std::string_view kSignatureTerminee = "TVBANFIN";
constexpr uint32_t kVersion = 7;
// Journals before an outside file's old content was kept: read, with none
// (the repair cannot give it back).
constexpr uint32_t kVersionSansAncienContenu = 6;
// Journals before the files a group made were named: read, with none (the
// roll-back left those files empty).
constexpr uint32_t kVersionSansCrees = 5;
// Journals before the group's decision was written, whose outside files were
// named by their path alone: read, kept when every file holds the group.
constexpr uint32_t kVersionSansDecision = 4;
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

// Which file a path names: its device and inode, or none.
struct Identite {
    bool present = false;
    dev_t dev = 0;
    ino_t ino = 0;
    bool operator==(const Identite&) const = default;
};

// The roll-back of a group said failed that could not be finished: the
// journal the group wrote, as it wrote it, how far the roll-back went, and
// which files it is for (its folder, its journal, each file it names, as
// they were when the group failed), so that it is never played over others.
struct AnnulationEnAttente {
    std::string chemin;             // of the journal
    JournalLu journal;
    bool vivant = false;            // the journal's live signature known on disk
    bool remis = false;             // the files back and flushed: only the spent mark waits
    bool retirerCrees = false;      // the files the group made are removed here
    // Empty where the status could not be read then: taken at the first try
    // that reads it.
    std::optional<Identite> dossier;
    std::optional<Identite> fichierJournal;
    std::vector<std::optional<Identite>> fichiers;   // of journal.fichiers, in order
};

// Whether the group may be kept by the next opening, said failed as it was:
// neither its journal's live signature nor its files put back are known to
// be on disk, and the disk may read its decision.
bool peutEtreEnregistree(const AnnulationEnAttente& a) { return !a.vivant && !a.remis; }

// Those roll-backs, in the order of their groups.
std::vector<AnnulationEnAttente>& annulationsEnAttente()
{
    static std::vector<AnnulationEnAttente> journaux;
    return journaux;
}
// Whether that list holds any: the one test that every read makes.
bool g_annulationsEnAttente = false;

// What is to be said of the roll-backs ended unmade, their files gone.
std::vector<Erreur>& avisAnnulationsTerminees()
{
    static std::vector<Erreur> avis;
    return avis;
}

Resultat annulerJournal(const fs::path& chemin, EtatJournal& etat, bool garderAcheve, std::vector<Erreur>* avis,
                        bool garderEndommage, const std::string* sansExterieur = nullptr,
                        const std::function<Resultat(const JournalLu&, std::string&)>* decrire = nullptr);
Resultat reprendreAnnulation(AnnulationEnAttente& a);
Resultat reprendre(const fs::path& dossier, bool marques, Resultat* cause = nullptr);
// The folder of `fichier`, or nothing (any folder) when it is empty.
fs::path dossierDe(const fs::path& fichier) { return fichier.empty() ? fichier : fichier.parent_path(); }
Resultat lireIdentite(const fs::path& chemin, Identite& identite);
Resultat memesFichiers(AnnulationEnAttente& a, bool& memes);
void terminer(const AnnulationEnAttente& a, const std::string& raison);
std::string raisonSysteme(const Erreur& e);
void oublierAnnulationsRemises(const fs::path& chemin);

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


// A name from a journal may only name a file beside it.
bool nomSur(std::string_view nom) { return NomJournalisable(nom); }

// An outside file is named by its whole path, with nothing that could make
// its rename act elsewhere than beside it: what CheminExterieurJournalisable
// lets a writer put in, and nothing else.
bool cheminExterieurSur(std::string_view chemin) { return CheminExterieurJournalisable(chemin); }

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

// One file put back: old bytes, then old length, then flushed. A file that
// is missing is left so: made up from the journal's pieces, it would hold
// only the ranges saved and zeros, and pass for whole.
Resultat restaurer(const fs::path& dossier, const FichierAnnulation& f)
{
    const fs::path chemin = dossier / f.nom;
    const int fd = ::open(chemin.c_str(), O_RDWR | O_CLOEXEC);
    if (fd < 0) return errno == ENOENT ? std::nullopt : Resultat(erreurSysteme(chemin, "ouverture"));
    Resultat r;
    for (const PlageAnnulation& p : f.plages)
        if ((r = ecrireTout(fd, p.octets, p.debut, chemin))) break;
    if (!r && ::ftruncate(fd, off_t(f.longueur)) != 0) r = erreurSysteme(chemin, "troncature");
    if (!r && ::fsync(fd) != 0) r = erreurSysteme(chemin, "synchronisation");
    ::close(fd);
    return r;
}

// Whether the open file holds what the group wrote: its new length and the
// checksum of the bytes written.
Resultat tientLeGroupe(int fd, int64_t taille, const fs::path& chemin, const FichierAnnulation& f, bool& tient)
{
    tient = false;
    if (f.nouvelleLongueur < 0 || taille != f.nouvelleLongueur) return std::nullopt;
    std::string octets, plage;
    for (const auto& [debut, longueur] : f.nouvellesPlages) {
        if (const int e = lirePlage(fd, debut, longueur, plage)) return ErreurDisque(chemin, "lecture", e);
        if (plage.size() != longueur) return std::nullopt;
        octets += plage;
    }
    tient = empreinte(octets) == f.empreinteNouvelle;
    return std::nullopt;
}

// What a file holds of the group of a journal, as the group's roll-back
// finds it: the roll-back puts the files back one after the other, in the
// journal's order, each one whole (its old bytes, its old length) and flushed
// before the next.
struct ExamenFichier {
    bool ecrit = false;    // what the group wrote: its new length, the checksum of its bytes
    bool remis = false;    // put back whole: its old length, the old bytes of every range it changed
    bool entame = false;   // some of that: its old length where the group changed it, or one range's old bytes
};

// A file that cannot be read is said, never taken for one that does not hold
// the group: the group would be undone, or taken for damage.
Resultat examinerFichier(const fs::path& dossier, const FichierAnnulation& f, const std::vector<std::string>& crees,
                         ExamenFichier& examen)
{
    examen = ExamenFichier{};
    const fs::path chemin = dossier / f.nom;
    const int fd = ::open(chemin.c_str(), O_RDONLY | O_CLOEXEC);
    if (fd < 0) {
        if (errno != ENOENT) return erreurSysteme(chemin, "ouverture");
        // A file that the group made is taken away as the group is given up
        // (as soon as it is empty) and by the end of its roll-back.
        if (f.longueur == 0 && std::find(crees.begin(), crees.end(), f.nom) != crees.end())
            examen.remis = examen.entame = true;
        return std::nullopt;
    }
    Resultat r;
    struct stat st {};
    if (::fstat(fd, &st) != 0) r = erreurSysteme(chemin, "état");
    if (!r) r = tientLeGroupe(fd, int64_t(st.st_size), chemin, f, examen.ecrit);
    if (!r) {
        const bool longueurRemise = int64_t(st.st_size) == f.longueur;
        bool toutes = true, une = false;
        std::string octets;
        for (const PlageAnnulation& p : f.plages) {
            if (p.octets.empty()) continue;
            if (const int e = lirePlage(fd, p.debut, p.octets.size(), octets)) {
                r = ErreurDisque(chemin, "lecture", e);
                break;
            }
            const bool remise = octets == p.octets;
            toutes = toutes && remise;
            une = une || remise;
        }
        examen.remis = longueurRemise && toutes;
        examen.entame = examen.remis || une || (longueurRemise && f.longueur != f.nouvelleLongueur);
    }
    ::close(fd);
    return r;
}

// Whether the file already holds what the group wrote. A file that cannot
// be read is said, never taken for one that does not hold it.
Resultat fichierAcheve(const fs::path& dossier, const FichierAnnulation& f, bool& acheve)
{
    acheve = false;
    if (f.nouvelleLongueur < 0) return std::nullopt;
    const fs::path chemin = dossier / f.nom;
    const int fd = ::open(chemin.c_str(), O_RDONLY | O_CLOEXEC);
    if (fd < 0) return errno == ENOENT ? std::nullopt : Resultat(erreurSysteme(chemin, "ouverture"));
    struct stat st {};
    Resultat r;
    if (::fstat(fd, &st) != 0) r = erreurSysteme(chemin, "état");
    if (!r) r = tientLeGroupe(fd, int64_t(st.st_size), chemin, f, acheve);
    ::close(fd);
    return r;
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

// The whole journal file; a missing file reads as empty.
Resultat lireJournal(const fs::path& chemin, std::string& octets)
{
    bool present = false;
    // A journal cut short by a failed read would pass for a torn one, and its
    // files would keep a group's half.
    if (const int e = lireContenu(chemin, octets, present)) return ErreurDisque(chemin, "lecture", e);
    return std::nullopt;
}

// What waits beside an outside file is the group's when it holds its content.
bool remplacementDuGroupe(const RemplacementExterieur& r)
{
    std::string octets;
    bool present = false;
    return lireContenu(CheminRemplacement(r.chemin), octets, present) == 0 && present && octets == r.contenu;
}

// Whether a journal keeps what an outside file held before its group: known,
// and of the length the group read (none when there was no file).
bool ancienContenuJournalise(const RemplacementExterieur& r)
{
    return r.ancienContenu &&
           (r.ancienneLongueur < 0 ? r.ancienContenu->empty() : int64_t(r.ancienContenu->size()) == r.ancienneLongueur);
}
std::size_t ancienContenuAEcrire(const RemplacementExterieur& r)
{
    return r.ancienneLongueur > 0 ? std::size_t(r.ancienneLongueur) : 0;
}

void retirerAttente(const fs::path& fichier)
{
    std::error_code ec;
    fs::remove(CheminRemplacement(fichier), ec);
}

} // namespace

uint64_t EmpreinteOctets(std::string_view octets) { return empreinte(octets); }

fs::path CheminRemplacement(const fs::path& fichier) { return fichier.string() + ".groupe~"; }

void EncoderRemplacementExterieur(std::string& sortie, const RemplacementExterieur& r)
{
    ajouter(sortie, static_cast<uint16_t>(r.chemin.size()));
    sortie += r.chemin;
    ajouter(sortie, r.ancienneLongueur);
    ajouter(sortie, r.ancienneEmpreinte);
    ajouter(sortie, static_cast<uint32_t>(r.contenu.size()));
    sortie += r.contenu;
}

std::size_t TailleRemplacementExterieur(const RemplacementExterieur& r) { return 2 + r.chemin.size() + 8 + 8 + 4 + r.contenu.size(); }

bool DecoderRemplacementExterieur(octets_journal::Lecteur& l, RemplacementExterieur& r)
{
    uint16_t taille = 0;
    uint32_t contenu = 0;
    return l.lire(taille) && l.lire(taille, r.chemin) && l.lire(r.ancienneLongueur) && r.ancienneLongueur >= -1 &&
           l.lire(r.ancienneEmpreinte) && l.lire(contenu) && l.lire(contenu, r.contenu);
}

bool NomJournalisable(std::string_view nom)
{
    if (nom.empty() || nom.size() > UINT16_MAX || nom == "." || nom == "..") return false;
    for (const char c : nom)
        if (c == '/' || c == '\\' || static_cast<unsigned char>(c) < 32) return false;
    return true;
}

bool RetirerFichierVide(const fs::path& chemin)
{
    // Never a file that holds anything: it is not the group's to take.
    struct stat etat {};
    if (::lstat(chemin.c_str(), &etat) != 0 || !S_ISREG(etat.st_mode) || etat.st_size != 0) return false;
    return ::unlink(chemin.c_str()) == 0;
}

bool CheminExterieurJournalisable(std::string_view chemin)
{
    if (chemin.empty() || chemin.size() > UINT16_MAX || chemin.front() != '/' || chemin.back() == '/') return false;
    if (chemin.find('\0') != std::string_view::npos) return false;
    for (const fs::path& partie : fs::path(std::string(chemin)))
        if (partie == "..") return false;
    return true;
}

IssueRemplacement TerminerRemplacement(const RemplacementExterieur& r, std::string& raison)
{
    raison.clear();
    const auto enAttente = [&](int e) {
        raison = std::strerror(e);
        return IssueRemplacement::EnAttente;
    };
    const fs::path fichier(r.chemin);
    if (!r.lie) {
        // The previous version's reading: nothing waiting is a rename made.
        if (Resultat e = PlacerRemplacement(fichier, true)) {
            raison = e->detail;
            return IssueRemplacement::EnAttente;
        }
        return IssueRemplacement::Fait;
    }
    const auto introuvable = [&]() {
        raison = std::strerror(ENOENT);
        return IssueRemplacement::Introuvable;
    };
    std::string actuel;
    bool present = false;
    if (const int e = lireContenu(fichier, actuel, present)) return enAttente(e);
    if (!present) {
        // An absent folder (a medium not plugged in, a share not mounted) is
        // no rename made: the rows would be posted again.
        fs::file_status etat;
        if (const int e = lireEtat(fichier.parent_path(), etat, true)) return enAttente(e);
        if (etat.type() == fs::file_type::not_found) return introuvable();
        if (etat.type() != fs::file_type::directory) return enAttente(ENOTDIR);
        if (r.ancienneLongueur >= 0) {
            // The file was there when the group read it. What waits beside it
            // shows the folder is the one the group wrote in: the user took the
            // file away, and it stays away. Nothing beside it either: the folder
            // may stand for a medium not there (an empty mount point).
            std::string attente;
            bool attend = false;
            if (const int e = lireContenu(CheminRemplacement(fichier), attente, attend)) return enAttente(e);
            if (!attend) return introuvable();
            retirerAttente(fichier);
            return IssueRemplacement::Modifie;
        }
    } else {
        if (actuel == r.contenu) {
            // Renamed before the stop: what else waits there is of a group
            // never made. The rename is made for good once its folder is flushed.
            retirerAttente(fichier);
            if (synchronisation())
                if (const int e = synchroniserDossierDisque(fichier.parent_path())) return enAttente(e);
            return IssueRemplacement::Fait;
        }
        if (int64_t(actuel.size()) != r.ancienneLongueur || empreinte(actuel) != r.ancienneEmpreinte) {
            // Changed since the group read it: kept as the user left it.
            retirerAttente(fichier);
            return IssueRemplacement::Modifie;
        }
    }
    // What waits beside the file is made again from the journal when it is
    // gone or other than the group's.
    if (!remplacementDuGroupe(r)) {
        if (Resultat e = ecrireFichierDurable(CheminRemplacement(fichier), r.contenu, fichier)) {
            raison = e->mots.size() > 1 ? e->mots[1] : e->detail;
            return IssueRemplacement::EnAttente;
        }
    }
    if (const int e = renommer(CheminRemplacement(fichier), fichier)) return enAttente(e);
    // The rename is made for good once the folder is flushed: until then it
    // waits, and is found made (or made again) when next tried.
    if (synchronisation())
        if (const int e = synchroniserDossierDisque(fichier.parent_path())) return enAttente(e);
    return IssueRemplacement::Fait;
}

std::string EncoderJournalAnnulation(const std::vector<FichierAnnulation>& fichiers,
                                     const std::vector<RemplacementExterieur>& remplacements,
                                     const std::vector<std::string>& crees)
{
    std::size_t taille = kTete + 4 + 4 + 4 + kQueue;
    for (const RemplacementExterieur& r : remplacements)
        taille += TailleRemplacementExterieur(r) + 1 + (ancienContenuJournalise(r) ? ancienContenuAEcrire(r) : 0);
    for (const std::string& nom : crees) taille += 2 + nom.size();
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
    for (const RemplacementExterieur& r : remplacements) {
        EncoderRemplacementExterieur(sortie, r);
        // What the file held, after the record: the list of renames waiting,
        // which shares the record, never holds it.
        const bool connu = ancienContenuJournalise(r);
        ajouter(sortie, static_cast<uint8_t>(connu ? 1 : 0));
        if (connu) sortie.append(*r.ancienContenu, 0, ancienContenuAEcrire(r));
    }
    ajouter(sortie, static_cast<uint32_t>(crees.size()));
    for (const std::string& nom : crees) {
        ajouter(sortie, static_cast<uint16_t>(nom.size()));
        sortie += nom;
    }
    // The signature is left out: the decision is written over it.
    ajouter(sortie, empreinte(std::string_view(sortie).substr(kSignature.size())));
    return sortie;
}

LectureJournal LireJournalAnnulation(std::string_view octets, JournalLu& j)
{
    j = JournalLu{};
    if (octets.size() < kSignature.size()) return LectureJournal::Aucun;
    const std::string_view signature = octets.substr(0, kSignature.size());
    if (signature != kSignature && signature != kSignatureFaite) return LectureJournal::Aucun;
    j.fait = signature == kSignatureFaite;
    if (octets.size() < kTete + 4 + kQueue) return LectureJournal::Dechire;
    Lecteur tete(octets.substr(kSignature.size(), kTete - kSignature.size()));
    uint64_t longueur = 0;
    if (!tete.lire(j.version) ||
        (j.version != kVersion && j.version != kVersionSansAncienContenu && j.version != kVersionSansCrees &&
         j.version != kVersionSansDecision &&
         j.version != kVersionSansExterieurs && j.version != kVersionSansNouveau) ||
        !tete.lire(longueur))
        return LectureJournal::Dechire;
    // Only a journal that writes its decision can carry one.
    if (j.fait && j.version < kVersionSansCrees) return LectureJournal::Dechire;
    if (longueur < kTete + 4 + kQueue || longueur > octets.size()) return LectureJournal::Dechire;
    const std::string_view corps = octets.substr(0, std::size_t(longueur) - kQueue);
    Lecteur queue(octets.substr(corps.size(), kQueue));
    uint64_t somme = 0;
    const std::string_view couvert = j.version >= kVersionSansCrees ? corps.substr(kSignature.size()) : corps;
    if (!queue.lire(somme) || somme != empreinte(couvert)) return LectureJournal::Dechire;

    // Whole from here on: what cannot be read back is refused, never dropped
    // as a torn journal would be.
    const auto refuser = [&]() {
        j.fichiers.clear();
        j.exterieurs.clear();
        return LectureJournal::Refuse;
    };
    Lecteur l(corps.substr(kTete));
    uint32_t nombre = 0;
    if (!l.lire(nombre)) return refuser();
    for (uint32_t i = 0; i < nombre; ++i) {
        FichierAnnulation f;
        uint16_t tailleNom = 0;
        uint32_t plages = 0;
        if (!l.lire(tailleNom) || !l.lire(tailleNom, f.nom) || !nomSur(f.nom)) return refuser();
        if (!l.lire(f.longueur) || f.longueur < 0 || !l.lire(plages)) return refuser();
        for (uint32_t k = 0; k < plages; ++k) {
            PlageAnnulation p;
            uint32_t taille = 0;
            if (!l.lire(p.debut) || p.debut < 0 || !l.lire(taille) || !l.lire(taille, p.octets)) return refuser();
            f.plages.push_back(std::move(p));
        }
        if (j.version >= kVersionSansExterieurs) {
            uint32_t nouvelles = 0;
            if (!l.lire(f.nouvelleLongueur) || !l.lire(nouvelles)) return refuser();
            for (uint32_t k = 0; k < nouvelles; ++k) {
                int64_t debut = 0;
                uint32_t taille = 0;
                if (!l.lire(debut) || debut < 0 || !l.lire(taille)) return refuser();
                f.nouvellesPlages.emplace_back(debut, taille);
            }
            if (!l.lire(f.empreinteNouvelle)) return refuser();
        }
        j.fichiers.push_back(std::move(f));
    }
    if (j.version >= kVersionSansDecision) {
        uint32_t n = 0;
        if (!l.lire(n)) return refuser();
        for (uint32_t i = 0; i < n; ++i) {
            RemplacementExterieur r;
            if (j.version >= kVersionSansCrees) {
                if (!DecoderRemplacementExterieur(l, r)) return refuser();
            } else {
                uint16_t taille = 0;
                if (!l.lire(taille) || !l.lire(taille, r.chemin)) return refuser();
                r.lie = false;
            }
            if (!cheminExterieurSur(r.chemin)) return refuser();
            if (j.version > kVersionSansAncienContenu) {
                uint8_t connu = 0;
                if (!l.lire(connu) || connu > 1) return refuser();
                if (connu) {
                    std::string ancien;
                    const std::size_t taille = r.ancienneLongueur > 0 ? std::size_t(r.ancienneLongueur) : 0;
                    if (!l.lire(taille, ancien)) return refuser();
                    if (r.ancienneLongueur >= 0 && empreinte(ancien) != r.ancienneEmpreinte) return refuser();
                    r.ancienContenu = std::move(ancien);
                }
            }
            j.exterieurs.push_back(std::move(r));
        }
    }
    if (j.version >= kVersionSansAncienContenu) {
        uint32_t n = 0;
        if (!l.lire(n)) return refuser();
        for (uint32_t i = 0; i < n; ++i) {
            uint16_t taille = 0;
            std::string nom;
            if (!l.lire(taille) || !l.lire(taille, nom) || !nomSur(nom)) return refuser();
            j.crees.push_back(std::move(nom));
        }
    }
    if (!l.fini()) return refuser();
    return LectureJournal::Vivant;
}

bool DecoderJournalAnnulation(std::string_view octets, std::vector<FichierAnnulation>& fichiers,
                              std::vector<RemplacementExterieur>* remplacements)
{
    JournalLu j;
    const bool vivant = LireJournalAnnulation(octets, j) == LectureJournal::Vivant;
    fichiers = std::move(j.fichiers);
    if (remplacements) *remplacements = std::move(j.exterieurs);
    return vivant;
}

FichierJournalAnnulation::FichierJournalAnnulation(fs::path chemin)
    : m_chemin(std::move(chemin)), m_dossier(m_chemin.parent_path().native())
{
}

FichierJournalAnnulation::~FichierJournalAnnulation()
{
    // A destructor has no one to tell. A roll-back waiting in the folder is
    // tried a last time (the program leaves, the disk may answer again): not
    // made, the next opening makes it. The spent mark waiting here follows
    // the group's decision, already on disk: lost, it leaves a journal that
    // says "made", and the next opening keeps the group.
    (void)reprendre(m_chemin.parent_path(), true);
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
    // must get back: it is never written over. Once its files are back, only
    // its spent mark waits, and the new journal takes its place.
    if (Resultat r = ReprendreAnnulations(m_chemin)) return r;
    oublierAnnulationsRemises(m_chemin);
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

Resultat FichierJournalAnnulation::ecrireMarque(std::string_view signature)
{
    if (Resultat r = ouvrir()) return r;
    if (m_taille >= int64_t(signature.size()))
        if (Resultat r = ecrireA(0, signature)) return r;
    return std::nullopt;
}

void FichierJournalAnnulation::reduire()
{
    // Only a spent journal is cut: cut before its mark is on disk, a journal
    // would read as torn, and a group half rolled back as never begun.
    if (m_taille <= kTailleConservee) return;
    const int64_t garde = m_carte ? kTailleCarte : 0;
    if (::ftruncate(m_fd, off_t(garde)) == 0) m_taille = garde;
}

Resultat FichierJournalAnnulation::marquerTermine(bool synchroniser)
{
    if (Resultat r = ecrireMarque(kSignatureTerminee)) return r;
    if (!synchronisation()) {
        definirMarque(false, false);
        reduire();
        return std::nullopt;
    }
    if (!synchroniser) {
        definirMarque(false, true);
        return std::nullopt;
    }
    return assurerTermineMaintenant();
}

Resultat FichierJournalAnnulation::marquerFait()
{
    if (Resultat r = ecrireMarque(kSignatureFaite)) return r;
    if (synchronisation() && ::fdatasync(m_fd) != 0) return erreurSysteme(m_chemin, "synchronisation");
    return std::nullopt;
}

bool FichierJournalAnnulation::retirerDecision()
{
    definirMarque(false, false);
    if (m_fd < 0 || ecrireA(0, kSignature)) return false;
    return !synchronisation() || ::fdatasync(m_fd) == 0;
}

void FichierJournalAnnulation::terminerGroupe()
{
    // A large journal is cut back once its mark is on disk: flushed now,
    // rather than keep its size until the next write outside a group.
    if (!marquerTermine(m_taille > kTailleConservee)) return;
    // The group is made and its decision on disk: the spent mark is written
    // before any write outside a group, or goes with the next journal.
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
    reduire();
    return std::nullopt;
}

Resultat AssurerJournauxTermines(const fs::path& fichier)
{
    // A roll-back whose spent mark waits still holds writes outside a group:
    // its journal, live on disk, could undo them at the next opening.
    if (g_annulationsEnAttente)
        if (Resultat r = reprendre(dossierDe(fichier), true)) return r;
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
    JournalLu j;
    return lireJournal(chemin, octets) == std::nullopt && LireJournalAnnulation(octets, j) == LectureJournal::Vivant &&
           !j.fait;
}

Resultat AnnulerApresRefus(const fs::path& chemin, JournalLu journal, bool vivant)
{
    // The files that the group made are removed by the group itself, which
    // closes what is open on them; a later try removes them.
    AnnulationEnAttente a{chemin.native(), std::move(journal), vivant, false, false, {}, {}, {}};
    // Which files it is for, before anything is put back.
    const auto noter = [](const fs::path& p, std::optional<Identite>& identite) {
        Identite i;
        if (!lireIdentite(p, i)) identite = i;
    };
    noter(chemin.parent_path(), a.dossier);
    noter(chemin, a.fichierJournal);
    for (const FichierAnnulation& f : a.journal.fichiers)
        noter(chemin.parent_path() / f.nom, a.fichiers.emplace_back());
    Resultat r = reprendreAnnulation(a);
    if (!r) return r;
    a.retirerCrees = true;
    if (peutEtreEnregistree(a)) {
        Erreur e = ErreurHP2(kHp2OperationPeutEtreEnregistree,
                             {chemin.parent_path().filename().string(), raisonSysteme(*r)});
        e.detail = std::move(r->detail);
        r = std::move(e);
    }
    std::vector<AnnulationEnAttente>& liste = annulationsEnAttente();
    std::erase_if(liste, [&](const AnnulationEnAttente& x) { return x.chemin == a.chemin; });
    liste.push_back(std::move(a));
    g_annulationsEnAttente = true;
    return r;
}

Resultat ReprendreAnnulations(const fs::path& fichier)
{
    // Every read and write of a data file asks: one test when nothing waits.
    if (!g_annulationsEnAttente) return std::nullopt;
    return reprendre(dossierDe(fichier), false);
}

Resultat ReprendreAnnulationsDuDossier(const fs::path& dossier) { return reprendre(dossier, false); }

Resultat AnnulerJournal(const fs::path& chemin, EtatJournal& etat, bool garderAcheve, std::vector<Erreur>* avis,
                        bool garderEndommage, const std::function<Resultat(const JournalLu&, std::string&)>& decrire)
{
    // A group said failed in this process is never kept, even when its writes
    // all landed, and is undone from the journal it wrote, over the files it
    // was made for only.
    if (g_annulationsEnAttente) {
        std::vector<AnnulationEnAttente>& liste = annulationsEnAttente();
        const auto a = std::find_if(liste.begin(), liste.end(),
                                    [&](const AnnulationEnAttente& x) { return x.chemin == chemin.native(); });
        if (a != liste.end()) {
            bool memes = false;
            if (Resultat r = memesFichiers(*a, memes)) return r;
            if (memes) {
                etat = EtatJournal::Annule;
                if (Resultat r = reprendreAnnulation(*a)) return r;
            } else {
                terminer(*a, "fichiers supprimés, remplacés ou déplacés");
            }
            liste.erase(a);
            g_annulationsEnAttente = !liste.empty();
            if (memes) return std::nullopt;
        }
    }
    return annulerJournal(chemin, etat, garderAcheve, avis, garderEndommage, nullptr, &decrire);
}

void TerminerAnnulationsDuDossier(const fs::path& dossier, const std::string& raison)
{
    if (!g_annulationsEnAttente) return;
    std::vector<AnnulationEnAttente>& liste = annulationsEnAttente();
    std::erase_if(liste, [&](const AnnulationEnAttente& a) {
        if (fs::path(a.chemin).parent_path() != dossier) return false;
        terminer(a, raison);
        return true;
    });
    g_annulationsEnAttente = !liste.empty();
}

std::vector<Erreur> AvisAnnulationsTerminees() { return std::exchange(avisAnnulationsTerminees(), {}); }

Resultat ReprendreAnnulationsALaFermeture(const fs::path& fichier)
{
    if (!g_annulationsEnAttente) return std::nullopt;
    Resultat cause;
    Resultat r = reprendre(dossierDe(fichier), true, &cause);
    if (!r) return r;
    // Said of the first left waiting (the one that failed first), and
    // possibly recorded when any may be found so by the next opening.
    std::string dossier;
    bool incertaine = false, remises = true;
    for (const AnnulationEnAttente& a : annulationsEnAttente()) {
        const fs::path chemin(a.chemin);
        if (!fichier.empty() && chemin.parent_path() != fichier.parent_path()) continue;
        if (dossier.empty()) dossier = chemin.parent_path().filename().string();
        incertaine = incertaine || peutEtreEnregistree(a);
        remises = remises && a.remis;
    }
    Erreur e = ErreurHP2(incertaine ? kHp2FermeturePeutEtreEnregistree
                         : remises  ? kHp2FermetureMarqueEnAttente
                                    : kHp2FermetureSansAnnulation,
                         {dossier, raisonSysteme(*cause)});
    e.detail = std::move(r->detail);
    return e;
}

namespace {

// Finishes the outside renames of a group made; those that cannot be are
// added to the list of renames waiting, before the journal is spent. A list
// that cannot be read fails the roll-back: the journal, left made, keeps
// them for the next opening.
Resultat terminerExterieurs(const fs::path& journal, const std::vector<RemplacementExterieur>& exterieurs,
                            std::vector<Erreur>* avis)
{
    std::vector<RemplacementExterieur> restants;
    for (const RemplacementExterieur& e : exterieurs) {
        std::string raison;
        switch (TerminerRemplacement(e, raison)) {
        case IssueRemplacement::Fait: break;
        case IssueRemplacement::Modifie:
            if (avis) avis->push_back(ErreurHP2(kHp2ExterieurModifie, {e.chemin}));
            break;
        case IssueRemplacement::EnAttente:
        case IssueRemplacement::Introuvable: restants.push_back(e); break;
        }
    }
    if (restants.empty()) return std::nullopt;
    return AjouterAttentes(journal, restants, avis);
}

// Writes `signature` over the start of the journal at `chemin`, flushed
// whatever the switch says.
Resultat ecrireSignature(const fs::path& chemin, std::string_view signature)
{
    const int fd = ::open(chemin.c_str(), O_WRONLY | O_CLOEXEC);
    if (fd < 0) return erreurSysteme(chemin, "ouverture");
    Resultat r = ecrireTout(fd, signature, 0, chemin);
    if (!r && ::fdatasync(fd) != 0) r = erreurSysteme(chemin, "synchronisation");
    ::close(fd);
    return r;
}

// The file that `chemin` names now (none: not there). A status that cannot
// be read is said.
Resultat lireIdentite(const fs::path& chemin, Identite& identite)
{
    identite = Identite{};
    struct stat st {};
    if (::lstat(chemin.c_str(), &st) != 0)
        return errno == ENOENT ? std::nullopt : Resultat(erreurSysteme(chemin, "état"));
    identite = Identite{true, st.st_dev, st.st_ino};
    return std::nullopt;
}

// Whether the folder, the journal and (while they are not back) the files
// of a roll-back waiting are still those it was made for: a dossier deleted,
// replaced by a restore or a copy, or moved, has others under the same names.
Resultat memesFichiers(AnnulationEnAttente& a, bool& memes)
{
    memes = false;
    const fs::path chemin(a.chemin);
    const auto meme = [](const fs::path& p, std::optional<Identite>& attendue, bool& egale) -> Resultat {
        Identite i;
        if (Resultat r = lireIdentite(p, i)) return r;
        if (!attendue) attendue = i;
        egale = i == *attendue;
        return std::nullopt;
    };
    bool egale = false;
    if (Resultat r = meme(chemin.parent_path(), a.dossier, egale); r || !egale || !a.dossier->present) return r;
    if (Resultat r = meme(chemin, a.fichierJournal, egale); r || !egale || !a.fichierJournal->present) return r;
    const std::vector<std::string>& crees = a.journal.crees;
    for (std::size_t k = 0; !a.remis && k < a.fichiers.size(); ++k) {
        // A file that the group made goes with it (the group removes it, and
        // an opening may make it again, empty): its roll-back only empties it.
        const std::string& nom = a.journal.fichiers[k].nom;
        if (std::find(crees.begin(), crees.end(), nom) != crees.end()) continue;
        if (Resultat r = meme(chemin.parent_path() / nom, a.fichiers[k], egale); r || !egale) return r;
    }
    memes = true;
    return std::nullopt;
}

// A roll-back waiting ends without being played: said, unless its files
// were already back.
void terminer(const AnnulationEnAttente& a, const std::string& raison)
{
    if (a.remis) return;
    const fs::path chemin(a.chemin);
    Erreur e = ErreurHP2(kHp2AnnulationAbandonnee, {chemin.parent_path().filename().string(), raison});
    e.detail = "retour en arrière de " + a.chemin + " abandonné : " + raison;
    avisAnnulationsTerminees().push_back(std::move(e));
}

// The file and the system's reason of a failure, as its words give them.
std::string raisonSysteme(const Erreur& e)
{
    if (e.message == kMsgErreurFichier && e.mots.size() > 1) return e.mots[0] + " : " + e.mots[1];
    return e.mots.empty() ? e.detail : e.mots.back();
}

// Puts back, in `dossier`, what the group of `j` changed: every file to its
// old bytes and length, flushed; what the group left waiting beside its
// outside files removed (the files keep their content); and with
// `retirerCrees` the files it made, back to empty, removed.
Resultat defaire(const fs::path& dossier, const JournalLu& j, bool retirerCrees)
{
    for (const FichierAnnulation& f : j.fichiers)
        if (Resultat r = restaurer(dossier, f)) return r;
    for (const RemplacementExterieur& e : j.exterieurs)
        if (!e.lie || remplacementDuGroupe(e)) retirerAttente(e.chemin);
    if (!retirerCrees) return std::nullopt;
    bool retire = false;
    for (const std::string& nom : j.crees) retire = RetirerFichierVide(dossier / nom) || retire;
    if (retire && synchronisation()) SynchroniserDossier(dossier);
    return std::nullopt;
}

Resultat reprendreAnnulation(AnnulationEnAttente& a)
{
    const fs::path chemin(a.chemin);
    if (!a.remis) {
        // The live signature first, so that a stop before the end leaves the
        // next opening a journal to roll back; not written, the files are put
        // back all the same: the disk may read the decision, and only files
        // put back agree with it (a stop half way leaves files that the next
        // opening finds put back in part, and it finishes the roll-back).
        if (!a.vivant) a.vivant = !ecrireSignature(chemin, kSignature);
        if (Resultat r = defaire(chemin.parent_path(), a.journal, a.retirerCrees)) return r;
        a.remis = true;
    }
    return ecrireSignature(chemin, kSignatureTerminee);
}

// Tries again the roll-backs waiting in `dossier` (any folder when empty):
// with `marques`, those whose spent mark alone waits too. One whose files
// are no longer those it was made for ends, said. The first failure goes to
// `cause`, as the system gave it.
Resultat reprendre(const fs::path& dossier, bool marques, Resultat* cause)
{
    if (!g_annulationsEnAttente) return std::nullopt;
    std::vector<AnnulationEnAttente>& liste = annulationsEnAttente();
    Resultat echec;
    for (std::size_t i = 0; i < liste.size();) {
        AnnulationEnAttente& a = liste[i];
        const fs::path chemin(a.chemin);
        if ((!dossier.empty() && chemin.parent_path() != dossier) || (a.remis && !marques)) {
            ++i;
            continue;
        }
        bool memes = false;
        Resultat r = memesFichiers(a, memes);
        if (!r && !memes) {
            terminer(a, "fichiers supprimés, remplacés ou déplacés");
            liste.erase(liste.begin() + std::ptrdiff_t(i));
            continue;
        }
        if (!r) r = reprendreAnnulation(a);
        if (!r) {
            liste.erase(liste.begin() + std::ptrdiff_t(i));
            continue;
        }
        // Its files back now, they may be read.
        if (!(a.remis && !marques) && !echec) {
            echec = ErreurHP2(a.remis                  ? kHp2AnnulationMarqueEnAttente
                              : peutEtreEnregistree(a) ? kHp2AnnulationEnAttenteIncertaine
                                                       : kHp2AnnulationEnAttente,
                              {chemin.parent_path().filename().string()});
            echec->detail = "retour en arrière de " + a.chemin + " refusé : " + r->detail;
            if (cause) *cause = r;
        }
        ++i;
    }
    g_annulationsEnAttente = !liste.empty();
    return echec;
}

void oublierAnnulationsRemises(const fs::path& chemin)
{
    if (!g_annulationsEnAttente) return;
    std::vector<AnnulationEnAttente>& liste = annulationsEnAttente();
    std::erase_if(liste, [&](const AnnulationEnAttente& a) { return a.remis && a.chemin == chemin.native(); });
    g_annulationsEnAttente = !liste.empty();
}

// Whether an outside file of the group holds the content that the group
// gives it, which is not what the group read of it: renamed, and the rename
// only follows the group's decision on disk. One that cannot be read is said,
// never taken for one not renamed: the group made would be undone. One that
// is missing cannot be seen either when it was there before the group (taken
// away, or on a medium, a share, a folder not there now), nor when its folder
// is missing: said too, naming it, until it can be seen. A file missing in
// its folder, where the group found none, is one not renamed.
Resultat exterieurRenomme(const RemplacementExterieur& r, bool& renomme)
{
    renomme = false;
    if (!r.lie) return std::nullopt;
    std::string octets;
    bool present = false;
    if (const int e = lireContenu(r.chemin, octets, present)) return ErreurDisqueExterieur(r.chemin, "lecture", e);
    if (!present) {
        const auto invisible = [&](int e) { return ErreurHP2(kHp2ExterieurInvisible, {r.chemin, std::strerror(e)}); };
        if (r.ancienneLongueur >= 0) return invisible(ENOENT);
        fs::file_status etat;
        if (const int e = lireEtat(fs::path(r.chemin).parent_path(), etat, true)) return invisible(e);
        if (etat.type() == fs::file_type::not_found) return invisible(ENOENT);
        if (etat.type() != fs::file_type::directory) return invisible(ENOTDIR);
        return std::nullopt;
    }
    if (octets != r.contenu) return std::nullopt;
    renomme = r.ancienneLongueur < 0 || int64_t(octets.size()) != r.ancienneLongueur ||
              empreinte(octets) != r.ancienneEmpreinte;
    return std::nullopt;
}

// What becomes of a group whose journal reads "made". Kept (Acheve) when
// every file holds what it wrote. Else the decision may be that of a group
// said failed, which could not take it back, and whose roll-back had begun
// when the program stopped. That roll-back leaves only this: the first files
// of the journal's order put back whole, the next one put back whole or in
// part or not at all, every later one holding the group (a file that the
// group made, gone, is one put back). There, and only when no
// outside file shows the group made (renamed, which only follows the decision
// on disk), the roll-back is finished (Annule); an outside file that cannot
// be seen decides nothing: said, and the group left as it is. Any other
// state cannot come from a roll-back (a file back to its old length after a
// file that holds the group: storage that lost the end of a file it said
// flushed): the files that do not hold the group are damage (Endommage,
// named in `endommages`), never a group to undo.
Resultat jugerGroupeFait(const fs::path& dossier, const JournalLu& j, EtatJournal& etat,
                         std::vector<std::string>& endommages, const std::string* sansExterieur)
{
    std::vector<ExamenFichier> examens(j.fichiers.size());
    for (std::size_t k = 0; k < j.fichiers.size(); ++k) {
        if (Resultat r = examinerFichier(dossier, j.fichiers[k], j.crees, examens[k])) return r;
        if (!examens[k].ecrit) endommages.push_back(j.fichiers[k].nom);
    }
    if (endommages.empty()) {
        etat = EtatJournal::Acheve;
        return std::nullopt;
    }
    std::size_t suivant = 0;
    while (suivant < examens.size() && examens[suivant].remis) ++suivant;
    bool retourEnArriere = true;
    if (suivant < examens.size()) {
        retourEnArriere = examens[suivant].ecrit || examens[suivant].entame;
        for (std::size_t k = suivant + 1; k < examens.size(); ++k) retourEnArriere = retourEnArriere && examens[k].ecrit;
    }
    bool renomme = false;
    for (std::size_t i = 0; retourEnArriere && !renomme && i < j.exterieurs.size(); ++i)
        if (Resultat r = exterieurRenomme(j.exterieurs[i], renomme)) {
            // The user said this file is gone for good: it proves nothing,
            // and the roll-back that the files show is finished.
            const bool abandonne = sansExterieur && *sansExterieur == j.exterieurs[i].chemin &&
                                   r->message == kDebutMessagesHP2 + kHp2ExterieurInvisible;
            if (!abandonne) return r;
        }
    etat = retourEnArriere && !renomme ? EtatJournal::Annule : EtatJournal::Endommage;
    return std::nullopt;
}

// Whether every byte that `f`'s file lost below the length it had before
// the group is one that the group overwrote, whose old bytes the journal
// keeps: the file can then be put back whole. A file missing is so only
// when it was empty before the group (or the group made it).
Resultat fichierRemettable(const fs::path& dossier, const FichierAnnulation& f, bool& remettable)
{
    remettable = false;
    struct stat st {};
    const fs::path chemin = dossier / f.nom;
    if (::stat(chemin.c_str(), &st) != 0) {
        if (errno != ENOENT) return erreurSysteme(chemin, "état");
        remettable = f.longueur == 0;
        return std::nullopt;
    }
    if (!S_ISREG(st.st_mode)) return std::nullopt;
    int64_t couvert = int64_t(st.st_size);
    std::vector<std::pair<int64_t, int64_t>> plages;
    for (const PlageAnnulation& p : f.plages) plages.emplace_back(p.debut, p.debut + int64_t(p.octets.size()));
    std::sort(plages.begin(), plages.end());
    for (const auto& [debut, fin] : plages)
        if (debut <= couvert) couvert = std::max(couvert, fin);
    remettable = couvert >= f.longueur;
    return std::nullopt;
}

// What an outside file holds against its group, for the undoing of a group
// made: what it held before (or no file, as before), what the group gave it,
// missing where it was (its folder there), or anything else.
enum class EtatExterieur { Ancien, DuGroupe, Disparu, Autre };

Resultat lireEtatExterieur(const RemplacementExterieur& r, EtatExterieur& etat)
{
    etat = EtatExterieur::Autre;
    std::string octets;
    bool present = false;
    if (const int e = lireContenu(r.chemin, octets, present)) return ErreurDisqueExterieur(r.chemin, "lecture", e);
    if (!present) {
        if (r.ancienneLongueur < 0) {
            etat = EtatExterieur::Ancien;
            return std::nullopt;
        }
        fs::file_status dossier;
        if (const int e = lireEtat(fs::path(r.chemin).parent_path(), dossier, true))
            return ErreurDisqueExterieur(fs::path(r.chemin).parent_path(), "état", e);
        if (dossier.type() == fs::file_type::directory) etat = EtatExterieur::Disparu;
        return std::nullopt;
    }
    if (r.ancienneLongueur >= 0 && int64_t(octets.size()) == r.ancienneLongueur &&
        empreinte(octets) == r.ancienneEmpreinte)
        etat = EtatExterieur::Ancien;
    else if (octets == r.contenu)
        etat = EtatExterieur::DuGroupe;
    return std::nullopt;
}

// Judges a group made whose files do not all hold it: which do not, and
// whether it can be undone whole (see GroupeEndommage).
Resultat examinerGroupeEndommage(const fs::path& chemin, const std::string& octets, GroupeEndommage& g, bool& trouve)
{
    trouve = false;
    g = GroupeEndommage{};
    if (LireJournalAnnulation(octets, g.journal) != LectureJournal::Vivant || !g.journal.fait ||
        g.journal.version < kVersionSansCrees)
        return std::nullopt;
    EtatJournal etat = EtatJournal::Absent;
    if (Resultat r = jugerGroupeFait(chemin.parent_path(), g.journal, etat, g.endommages, nullptr)) return r;
    if (etat != EtatJournal::Endommage) return std::nullopt;
    trouve = true;
    g.defaisable = true;
    for (const FichierAnnulation& f : g.journal.fichiers) {
        bool remettable = false;
        if (Resultat r = fichierRemettable(chemin.parent_path(), f, remettable)) return r;
        g.defaisable = g.defaisable && remettable;
    }
    for (const RemplacementExterieur& e : g.journal.exterieurs) {
        if (!e.lie) {
            g.defaisable = false;
            continue;
        }
        // One that cannot be read is said: whether it can be given back is not known.
        EtatExterieur etatExterieur = EtatExterieur::Autre;
        if (Resultat r = lireEtatExterieur(e, etatExterieur)) return r;
        const bool rendu = etatExterieur == EtatExterieur::Ancien ||
                           ((etatExterieur == EtatExterieur::DuGroupe || etatExterieur == EtatExterieur::Disparu) &&
                            e.ancienContenu);
        g.defaisable = g.defaisable && rendu;
    }
    return std::nullopt;
}

Resultat annulerJournal(const fs::path& chemin, EtatJournal& etat, bool garderAcheve, std::vector<Erreur>* avis,
                        bool garderEndommage, const std::string* sansExterieur,
                        const std::function<Resultat(const JournalLu&, std::string&)>* decrire)
{
    etat = EtatJournal::Absent;
    std::string octets;
    if (Resultat r = lireJournal(chemin, octets)) return r;
    JournalLu j;
    switch (LireJournalAnnulation(octets, j)) {
    case LectureJournal::Aucun: return std::nullopt;
    case LectureJournal::Refuse:
        // Whole, so written by a group: never dropped as a torn one.
        return Erreur{kMsgErreurFichier, {chemin.filename().string(), "journal illisible"},
                      "journal " + chemin.string() + " : fichier ou chemin refusé"};
    case LectureJournal::Dechire: etat = EtatJournal::Abandonne; break;
    case LectureJournal::Vivant: {
        std::vector<std::string> endommages;
        if (!garderAcheve) {
            etat = EtatJournal::Annule;
        } else if (j.version >= kVersionSansCrees && j.fait) {
            if (Resultat r = jugerGroupeFait(chemin.parent_path(), j, etat, endommages, sansExterieur)) return r;
        } else if (j.version >= kVersionSansCrees) {
            // Never said made: undone, even where every data write landed.
            etat = EtatJournal::Annule;
        } else {
            // Journals before the decision: what the files hold decides.
            bool garder = true;
            for (const FichierAnnulation& f : j.fichiers) {
                if (!garder) break;
                if (Resultat r = fichierAcheve(chemin.parent_path(), f, garder)) return r;
            }
            etat = garder ? EtatJournal::Acheve : EtatJournal::Annule;
        }
        if (etat == EtatJournal::Annule) {
            // A group said made, undone: the user may have been told it made,
            // or possibly recorded. Named from its files before they go back.
            // One whose files cannot be read is neither named nor undone:
            // the failure is said, and the next opening tries again.
            std::optional<Erreur> dite;
            if (j.fait && garderAcheve && avis) {
                std::string operation;
                if (decrire && *decrire)
                    if (Resultat r = (*decrire)(j, operation)) return r;
                dite = ErreurHP2(kHp2OperationDefaiteALOuverture,
                                 {chemin.parent_path().filename().string(), operation});
                dite->detail = "journal " + chemin.string() + " : groupe fait, retour en arrière terminé";
            }
            if (Resultat r = defaire(chemin.parent_path(), j, true)) return r;
            if (dite) avis->push_back(std::move(*dite));
            break;
        }
        if (etat == EtatJournal::Endommage && !garderEndommage) {
            // Left as it is, said at each opening until the repair keeps it.
            std::string noms;
            for (const std::string& nom : endommages) noms += (noms.empty() ? "" : ", ") + nom;
            Erreur e =
                ErreurDommage(Dommage{noms, 0, "il ne contient pas ce qu'y a écrit une opération enregistrée"});
            e.detail = "journal " + chemin.string() + " : groupe fait, fichiers sans ses écritures : " + noms;
            return e;
        }
        // A stop between the decision and the outside files' renames.
        if (Resultat r = terminerExterieurs(chemin, j.exterieurs, avis)) return r;
        break;
    }
    }
    // Marked spent in place: a journal file kept open elsewhere stays the
    // dossier's journal.
    return ecrireSignature(chemin, kSignatureTerminee);
}

} // namespace

Resultat ExaminerGroupeEndommage(const fs::path& chemin, GroupeEndommage& groupe, bool& trouve)
{
    trouve = false;
    groupe = GroupeEndommage{};
    std::string octets;
    if (Resultat r = lireJournal(chemin, octets)) return r;
    return examinerGroupeEndommage(chemin, octets, groupe, trouve);
}

Resultat DefaireGroupeEndommage(const fs::path& chemin, std::vector<std::string>& rendus)
{
    rendus.clear();
    std::string octets;
    if (Resultat r = lireJournal(chemin, octets)) return r;
    GroupeEndommage g;
    bool trouve = false;
    if (Resultat r = examinerGroupeEndommage(chemin, octets, g, trouve)) return r;
    if (!trouve || !g.defaisable)
        return Erreur{kMsgErreurInterne, {}, "journal " + chemin.string() + " : plus de groupe à défaire entier"};
    // The outside files first: given back what they held, the group looks
    // like one whose decision was not followed by its renames, which any
    // later opening judges by its files alone.
    for (const RemplacementExterieur& e : g.journal.exterieurs) {
        EtatExterieur etat = EtatExterieur::Autre;
        if (Resultat r = lireEtatExterieur(e, etat)) return r;
        if (etat == EtatExterieur::DuGroupe && e.ancienneLongueur < 0) {
            if (::unlink(e.chemin.c_str()) != 0 && errno != ENOENT)
                return ErreurDisqueExterieur(e.chemin, "suppression", errno);
            if (synchronisation()) SynchroniserDossier(fs::path(e.chemin).parent_path());
            rendus.push_back(e.chemin);
        } else if (etat == EtatExterieur::DuGroupe || etat == EtatExterieur::Disparu) {
            if (Resultat r = ecrireFichierAtomique(e.chemin, *e.ancienContenu)) {
                if (!r->mots.empty()) r->mots[0] = e.chemin;
                return r;
            }
            rendus.push_back(e.chemin);
        } else if (etat != EtatExterieur::Ancien) {
            return Erreur{kMsgErreurInterne, {}, "fichier " + e.chemin + " : changé depuis l'examen"};
        }
        if (remplacementDuGroupe(e)) retirerAttente(e.chemin);
    }
    if (Resultat r = defaire(chemin.parent_path(), g.journal, true)) return r;
    return ecrireSignature(chemin, kSignatureTerminee);
}

Resultat TerminerRetourSansExterieur(const fs::path& chemin, const std::string& exterieur, EtatJournal& etat)
{
    return annulerJournal(chemin, etat, true, nullptr, false, &exterieur);
}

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
