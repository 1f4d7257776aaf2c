#include "storage/transaction_fichiers.h"

#include "common/durabilite.h"
#include "storage/attentes_exterieures.h"
#include "storage/contexte.h"
#include "storage/description_operation.h"
#include "storage/fichier_donnees.h"
#include "storage/journal_annulation.h"

#include <algorithm>
#include <cerrno>
#include <cstring>
#include <fcntl.h>
#include <unistd.h>
#include <utility>

namespace fs = std::filesystem;

namespace {

Erreur erreurSysteme(const fs::path& chemin, const char* operation)
{
    return ErreurDisque(chemin, operation, errno);
}

// Past the end of the file the rest is zeros.
Resultat lireBase(int fd, int64_t debut, int64_t fin, std::string& octets, const fs::path& chemin)
{
    const auto n = std::size_t(fin - debut);
    if (const int e = lirePlage(fd, debut, n, octets)) return ErreurDisque(chemin, "lecture", e);
    octets.resize(n, '\0');
    return std::nullopt;
}

Resultat ecrireBase(int fd, int64_t debut, std::string_view octets, const fs::path& chemin)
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

// The bytes [debut, fin) of the file as it is on disk: from its copy in
// memory when it has one, else read.
Resultat lireFichier(const RecouvrementFichier& f, int64_t debut, int64_t fin, std::string& octets)
{
    if (const ImageFichier* i = f.image()) {
        octets.resize(std::size_t(fin - debut));
        i->copier(debut, octets.data(), octets.size());
        return std::nullopt;
    }
    return lireBase(f.descripteur(), debut, fin, octets, f.chemin());
}

// Equal bytes that may lie inside one changed run: a longer stretch of
// unchanged bytes splits the run in two. A file kept in memory takes each
// run by a copy; any other takes one system call a run, so that only long
// stretches split there.
constexpr std::size_t kEcartEnMemoire = 32;
constexpr std::size_t kEcartSurDisque = 4096;

// The first byte from `i` where a and b differ (n when none).
std::size_t premiereDifference(const char* a, const char* b, std::size_t i, std::size_t n)
{
    for (; i + 8 <= n; i += 8) {
        uint64_t x, y;
        std::memcpy(&x, a + i, 8);
        std::memcpy(&y, b + i, 8);
        if (x != y) break;
    }
    while (i < n && a[i] == b[i]) ++i;
    return i;
}

// The old bytes of what the changes of `f` will overwrite or cut off. Each
// range is first narrowed to the runs of bytes that really change (the
// balance blocks of a posting are rewritten whole where a few slots move);
// a range that changes nothing is dropped. Bytes past the file's end (or
// past a cut) are always written, as one range.
Resultat anciennesValeurs(RecouvrementFichier& f, FichierAnnulation& annulation)
{
    const std::string& chemin = f.chemin();
    annulation.nom = chemin.substr(chemin.rfind('/') + 1);
    annulation.longueur = f.longueurInitiale();
    const int64_t initiale = f.longueurInitiale();
    // Bytes past the shortest cut are lost whole; ranges before it one by one.
    const int64_t limite = std::min(f.coupe(), initiale);
    std::map<int64_t, std::string>& plages = f.plages();
    std::map<int64_t, std::string> retenues;
    // A file in memory is still written by system calls when writes are
    // flushed, and where its pages are seldom used.
    const bool enMemoire = f.image() && !SynchronisationJournal();
    std::string ancien;
    for (auto& [debut, octets] : plages) {
        const int64_t fin = std::min<int64_t>(debut + int64_t(octets.size()), limite);
        std::size_t compare = 0;
        if (debut < fin) {
            compare = std::size_t(fin - debut);
            const std::size_t ecart =
                enMemoire && f.image()->parCarte(debut, compare) ? kEcartEnMemoire : kEcartSurDisque;
            if (Resultat r = lireFichier(f, debut, fin, ancien)) return r;
            std::size_t i = premiereDifference(ancien.data(), octets.data(), 0, compare);
            while (i < compare) {
                // A run: from a changed byte to the last changed byte before
                // a long enough stretch of equal ones.
                std::size_t b = i + 1;
                for (;;) {
                    while (b < compare && ancien[b] != octets[b]) ++b;
                    const std::size_t suivant = premiereDifference(ancien.data(), octets.data(), b, compare);
                    if (suivant >= compare || suivant - b >= ecart) break;
                    b = suivant + 1;
                }
                annulation.plages.push_back(PlageAnnulation{debut + int64_t(i), ancien.substr(i, b - i)});
                retenues.emplace(debut + int64_t(i), octets.substr(i, b - i));
                i = premiereDifference(ancien.data(), octets.data(), b, compare);
            }
        }
        if (compare < octets.size()) {
            if (compare == 0) retenues.emplace(debut, std::move(octets));
            else retenues.emplace(debut + int64_t(compare), octets.substr(compare));
        }
    }
    plages.swap(retenues);
    if (limite < initiale) {
        PlageAnnulation p{limite, {}};
        if (Resultat r = lireFichier(f, limite, initiale, p.octets)) return r;
        annulation.plages.push_back(std::move(p));
    }
    // What the file will hold: found there after a crash, the group is whole.
    annulation.nouvelleLongueur = f.longueur();
    std::size_t total = 0;
    for (const auto& [debut, octets] : plages) {
        annulation.nouvellesPlages.emplace_back(debut, uint32_t(octets.size()));
        total += octets.size();
    }
    // One range (records appended, a block rewritten) is read where it lies:
    // a copy of many megabytes would cost more than the hash.
    if (plages.size() == 1) {
        annulation.empreinteNouvelle = EmpreinteOctets(plages.begin()->second);
        return std::nullopt;
    }
    std::string nouveaux;
    nouveaux.reserve(total);
    for (const auto& [debut, octets] : plages) nouveaux += octets;
    annulation.empreinteNouvelle = EmpreinteOctets(nouveaux);
    return std::nullopt;
}

// The plain name of `chemin` when it is a file of the folder `dossier` that a
// journal can name.
std::optional<std::string_view> nomDansDossier(std::string_view chemin, std::string_view dossier)
{
    const bool dedans = chemin.size() > dossier.size() + 1 && chemin.compare(0, dossier.size(), dossier) == 0 &&
                        chemin[dossier.size()] == '/' && chemin.find('/', dossier.size() + 1) == std::string::npos;
    if (!dedans || !NomJournalisable(chemin.substr(dossier.size() + 1))) return std::nullopt;
    return chemin.substr(dossier.size() + 1);
}

// The changes of `f` written to its file through its mapping when it has
// one (rewrites then cost no system call); `compteur` numbers the writes.
Resultat appliquer(const RecouvrementFichier& f, int& compteur)
{
    ImageFichier* image = f.image();
    const auto couper = [&](int64_t longueur) -> Resultat {
        if (image ? !image->tronquer(longueur) : ::ftruncate(f.descripteur(), off_t(longueur)) != 0)
            return erreurSysteme(f.chemin(), "troncature");
        return std::nullopt;
    };
    if (f.coupe() < f.longueurInitiale()) {
        if (Resultat r = couper(f.coupe())) return r;
        SignalerEcritureFaite(++compteur);
    }
    for (const auto& [debut, octets] : f.plages()) {
        if (image) {
            if (!image->ecrire(debut, octets)) return erreurSysteme(f.chemin(), "écriture");
        } else if (Resultat r = ecrireBase(f.descripteur(), debut, octets, f.chemin())) {
            return r;
        }
        SignalerEcritureFaite(++compteur);
    }
    const int64_t atteinte = f.plages().empty() ? 0 : f.plages().rbegin()->first +
                                                          int64_t(f.plages().rbegin()->second.size());
    const int64_t actuelle = std::max(std::min(f.coupe(), f.longueurInitiale()), atteinte);
    if (f.longueur() != actuelle) {
        if (Resultat r = couper(f.longueur())) return r;
        SignalerEcritureFaite(++compteur);
    }
    return std::nullopt;
}

} // namespace

RecouvrementFichier::RecouvrementFichier(std::string chemin, int fd, int64_t longueur,
                                         std::shared_ptr<ImageFichier> image)
    : m_chemin(std::move(chemin)), m_fd(fd), m_initiale(longueur), m_longueur(longueur), m_coupe(longueur),
      m_image(std::move(image))
{
}

RecouvrementFichier::~RecouvrementFichier()
{
    if (m_proprietaire && m_fd >= 0) ::close(m_fd);
}

bool RecouvrementFichier::modifie() const
{
    return !m_plages.empty() || m_longueur != m_initiale || m_coupe < m_initiale;
}

void RecouvrementFichier::ecrire(int64_t debut, std::string_view octets)
{
    if (octets.empty()) return;
    int64_t a = debut;
    int64_t b = debut + int64_t(octets.size());
    // The ranges that touch [a, b] are merged with it into one.
    auto premier = m_plages.upper_bound(a);
    if (premier != m_plages.begin()) {
        auto avant = std::prev(premier);
        if (avant->first + int64_t(avant->second.size()) >= a) premier = avant;
    }
    auto dernier = premier;
    while (dernier != m_plages.end() && dernier->first <= b) ++dernier;
    if (premier == dernier) {
        m_plages.emplace(a, std::string(octets));
    } else if (std::next(premier) == dernier && premier->first <= a &&
               premier->first + int64_t(premier->second.size()) >= b) {
        // Inside one range already held: rewritten in place.
        premier->second.replace(std::size_t(a - premier->first), octets.size(), octets);
    } else if (premier->first <= a) {
        // Grown from the range that holds its start: extended in place, so
        // that records appended one after another cost no copy of the range.
        std::string& plage = premier->second;
        const int64_t debutFusion = premier->first;
        const auto fin = std::prev(dernier);
        const int64_t finFusion = std::max(b, fin->first + int64_t(fin->second.size()));
        plage.resize(std::size_t(finFusion - debutFusion), '\0');
        for (auto it = std::next(premier); it != dernier; ++it)
            plage.replace(std::size_t(it->first - debutFusion), it->second.size(), it->second);
        plage.replace(std::size_t(a - debutFusion), octets.size(), octets);
        m_plages.erase(std::next(premier), dernier);
    } else {
        const int64_t debutFusion = std::min(a, premier->first);
        const auto fin = std::prev(dernier);
        const int64_t finFusion = std::max(b, fin->first + int64_t(fin->second.size()));
        std::string fusion(std::size_t(finFusion - debutFusion), '\0');
        for (auto it = premier; it != dernier; ++it)
            fusion.replace(std::size_t(it->first - debutFusion), it->second.size(), it->second);
        fusion.replace(std::size_t(a - debutFusion), octets.size(), octets);
        m_plages.erase(premier, dernier);
        m_plages.emplace(debutFusion, std::move(fusion));
    }
    m_longueur = std::max(m_longueur, b);
}

void RecouvrementFichier::ecrireSansCopie(int64_t debut, std::string&& octets)
{
    if (octets.empty()) return;
    const int64_t fin = debut + int64_t(octets.size());
    auto apres = m_plages.upper_bound(debut);
    const bool touche = (apres != m_plages.end() && apres->first <= fin) ||
                        (apres != m_plages.begin() &&
                         std::prev(apres)->first + int64_t(std::prev(apres)->second.size()) >= debut);
    if (touche) {
        ecrire(debut, std::string_view(octets));
        return;
    }
    m_plages.emplace_hint(apres, debut, std::move(octets));
    m_longueur = std::max(m_longueur, fin);
}

void RecouvrementFichier::tronquer(int64_t longueur)
{
    m_longueur = longueur;
    m_coupe = std::min(m_coupe, longueur);
    auto it = m_plages.lower_bound(longueur);
    m_plages.erase(it, m_plages.end());
    if (!m_plages.empty()) {
        auto& [debut, octets] = *m_plages.rbegin();
        if (debut + int64_t(octets.size()) > longueur) octets.resize(std::size_t(longueur - debut));
    }
}

void RecouvrementFichier::appliquer(int64_t debut, std::string& octets) const
{
    const int64_t fin = debut + int64_t(octets.size());
    // What lies past a cut or past the end reads as zeros, as past a real end.
    const int64_t zero = std::min(m_coupe, m_longueur);
    if (zero < fin) {
        const int64_t depuis = std::max(zero, debut);
        std::fill(octets.begin() + (depuis - debut), octets.end(), '\0');
    }
    auto it = m_plages.upper_bound(debut);
    if (it != m_plages.begin()) --it;
    for (; it != m_plages.end() && it->first < fin; ++it) {
        const int64_t a = std::max(debut, it->first);
        const int64_t b = std::min(fin, it->first + int64_t(it->second.size()));
        if (a >= b) continue;
        std::memcpy(octets.data() + (a - debut), it->second.data() + (a - it->first), std::size_t(b - a));
    }
}

TransactionFichiers::TransactionFichiers(std::shared_ptr<FichierJournalAnnulation> journal)
    : m_journal(std::move(journal))
{
}

TransactionFichiers::~TransactionFichiers()
{
    // A group not made leaves the outside file as it was. Once the journal
    // names it, what waits beside it is the journal's: renamed or removed
    // with the group's roll-back.
    if (m_exterieur && !m_exterieurPlace && !m_exterieurJournalise) {
        std::error_code ec;
        fs::remove(CheminRemplacement(m_exterieur->chemin), ec);
    }
}

Resultat TransactionFichiers::remplacerExterieur(RemplacementExterieur remplacement)
{
    if (m_exterieur && m_exterieur->chemin != remplacement.chemin)
        return Erreur{kMsgErreurInterne, {}, "deux fichiers extérieurs dans un groupe : " + m_exterieur->chemin + ", " +
                                                 remplacement.chemin};
    m_exterieur = std::make_unique<RemplacementExterieur>(std::move(remplacement));
    return std::nullopt;
}

RecouvrementFichier* TransactionFichiers::trouver(const std::string& chemin)
{
    for (const auto& f : m_fichiers)
        if (f->chemin() == chemin) return f.get();
    return nullptr;
}

RecouvrementFichier& TransactionFichiers::recouvrement(const std::string& chemin, int fd, int64_t longueur,
                                                      std::shared_ptr<ImageFichier> image)
{
    if (RecouvrementFichier* f = trouver(chemin)) return *f;
    m_fichiers.push_back(std::make_unique<RecouvrementFichier>(chemin, fd, longueur, std::move(image)));
    return *m_fichiers.back();
}

Resultat TransactionFichiers::valider()
{
    std::vector<FichierAnnulation> annulation;
    const std::string& dossier = m_journal->dossier();
    for (const auto& f : m_fichiers) {
        if (!f->modifie()) continue;
        // What the journal names, its reader reads back: a group that the
        // next opening could neither undo nor finish is never begun.
        if (!nomDansDossier(f->chemin(), dossier))
            return Erreur{kMsgErreurInterne, {}, "écriture hors du dossier: " + f->chemin()};
        FichierAnnulation a;
        if (Resultat r = anciennesValeurs(*f, a)) return r;
        if (f->modifie()) annulation.push_back(std::move(a));
    }
    if (annulation.empty()) {
        // The outside file alone: its rename is whole by itself.
        if (!m_exterieur) return std::nullopt;
        if (Resultat r = PlacerRemplacement(m_exterieur->chemin, false)) return r;
        m_exterieurPlace = true;
        SignalerEcritureFaite(1);
        return std::nullopt;
    }
    std::vector<RemplacementExterieur> exterieurs;
    if (m_exterieur) exterieurs.push_back(*m_exterieur);
    // The files the group made, so that a roll-back made at the next opening
    // takes them away too.
    std::vector<std::string> crees;
    for (const std::string& chemin : m_crees)
        if (const auto nom = nomDansDossier(chemin, dossier)) crees.emplace_back(*nom);
    if (Resultat r = m_journal->ecrire(EncoderJournalAnnulation(annulation, exterieurs, crees))) return r;
    m_exterieurJournalise = m_exterieur != nullptr;
    // Until every write is made the copies in memory are not to be trusted:
    // an interruption half-way leaves them dropped.
    for (const auto& f : m_fichiers)
        if (f->modifie() && f->image()) f->image()->valide = false;
    int compteur = 0;
    Resultat r;
    for (const auto& f : m_fichiers) {
        if (!f->modifie()) continue;
        if ((r = appliquer(*f, compteur))) break;
    }
    if (!r)
        for (const auto& f : m_fichiers)
            if (f->modifie() && f->image()) f->image()->valide = true;
    // When journals are flushed, the data is flushed before the group ends:
    // the write-back of every file is started first, so that the disk takes
    // them together, then each is waited for.
    if (!r && SynchronisationJournal()) {
        for (const auto& f : m_fichiers)
            // Only starts the write-back: the fdatasync below waits for it
            // and reports its failure.
            if (f->modifie()) (void)::sync_file_range(f->descripteur(), 0, 0, SYNC_FILE_RANGE_WRITE);
        for (const auto& f : m_fichiers)
            if (f->modifie() && ::fdatasync(f->descripteur()) != 0) {
                r = erreurSysteme(f->chemin(), "synchronisation");
                break;
            }
    }
    // The data on disk, then the decision: written and flushed, it makes the
    // group, now and for the next opening. Should it fail, the group is not
    // made, though every data write landed: it is rolled back. A decision
    // written is taken back; whether the disk holds it then is not known.
    // The decision "made" is never the spent mark, which follows it: a
    // decision that the disk keeps while the roll-back after it stops half
    // way leaves a journal that the next opening reads, and files that it
    // finds put back in part (AnnulerJournal).
    bool vivant = true;
    if (!r) {
        r = m_journal->marquerFait();
        if (r) vivant = m_journal->retirerDecision();
        else SignalerEcritureFaite(++compteur);
    }
    // The outside file last: a stop before its rename leaves it to the next
    // opening, which finds the group made.
    if (!r && m_exterieur) {
        r = PlacerRemplacement(m_exterieur->chemin, false);
        if (r) {
            vivant = m_journal->retirerDecision();
        } else {
            m_exterieurPlace = true;
            SignalerEcritureFaite(++compteur);
        }
    }
    if (r) {
        // A write refused half-way (a full disk): the files go back at once,
        // from the journal written here, whatever the disk reads of it.
        // Should that fail too, the roll-back is noted waiting: nothing more
        // is written in the dossier until it is made, at the next write or at
        // the next opening. The caller reports the first failure.
        for (const auto& f : m_fichiers)
            if (f->image()) f->image()->valide = false;
        JournalLu journal;
        journal.fichiers = std::move(annulation);
        journal.exterieurs = std::move(exterieurs);
        journal.crees = std::move(crees);
        if (Resultat a = AnnulerApresRefus(m_journal->chemin(), std::move(journal), vivant)) {
            // Held with the group's decision perhaps on disk: not said
            // plainly failed, since the next opening may keep it.
            if (a->message == kDebutMessagesHP2 + kHp2OperationPeutEtreEnregistree) {
                a->detail = r->detail + " ; retour en arrière refusé : " + a->detail;
                return a;
            }
            r->detail += " ; retour en arrière refusé : " + a->detail;
        }
        return r;
    }
    // Made (its outside file renamed): the journal is spent, its mark left
    // for the system to write (lost, the journal still says the group is
    // made, over files that hold it).
    m_journal->terminerGroupe();
    return std::nullopt;
}

void TransactionFichiers::rattacher(FichierDonnees& f)
{
    if (std::find(m_rattaches.begin(), m_rattaches.end(), &f) == m_rattaches.end()) m_rattaches.push_back(&f);
    f.rattacher(this);
    if (f.estOuvert() && f.cree()) noterCree(f.chemin());
}

void TransactionFichiers::noterCree(const fs::path& chemin)
{
    if (std::find(m_crees.begin(), m_crees.end(), chemin.native()) == m_crees.end()) m_crees.push_back(chemin.native());
}

std::vector<std::string> TransactionFichiers::retirerCrees()
{
    std::vector<std::string> retires;
    for (const std::string& chemin : std::exchange(m_crees, {}))
        // Only what is still empty: a write refused half way whose roll-back
        // was refused too leaves the file to the roll-back waiting for it.
        if (RetirerFichierVide(chemin)) retires.push_back(chemin);
    for (FichierDonnees* f : m_rattaches)
        if (f->estOuvert() && std::find(retires.begin(), retires.end(), f->chemin().native()) != retires.end())
            f->fermer();
    return retires;
}

void TransactionFichiers::oublier(const FichierDonnees* f) { std::erase(m_rattaches, f); }

void TransactionFichiers::remplacer(const FichierDonnees* ancien, FichierDonnees* nouveau)
{
    std::replace(m_rattaches.begin(), m_rattaches.end(), const_cast<FichierDonnees*>(ancien), nouveau);
}

void TransactionFichiers::detacherRattaches()
{
    // Each leaves the list as it is detached.
    for (FichierDonnees* f : std::exchange(m_rattaches, {})) f->rattacher(nullptr);
}

void RattacherAuGroupe(Contexte& ctx, FichierDonnees& f)
{
    if (ctx.TransactionEnCours) ctx.TransactionEnCours->rattacher(f);
}

Resultat EcrireFichierEntier(Contexte& ctx, const fs::path& chemin, std::string_view octets)
{
    if (!ctx.TransactionEnCours) return ecrireFichierAtomique(chemin, octets);
    // Read and written as records of one byte: the group holds the new bytes
    // and the cut to their length; the file's descriptor stays with the
    // group once this object closes.
    FichierDonnees f;
    if (Resultat r = f.ouvrir(chemin, 1)) return r;
    ctx.TransactionEnCours->rattacher(f);
    if (!octets.empty())
        if (Resultat r = f.ecrireBloc(1, octets)) return r;
    return f.tronquer(int64_t(octets.size()));
}

Resultat EcrireFichierExterieur(Contexte& ctx, const fs::path& chemin, std::string_view octets)
{
    if (!ctx.TransactionEnCours) return ecrireFichierAtomique(chemin, octets);
    // Named whole in the journal, whatever the current folder is then.
    std::error_code ec;
    const fs::path complet = fs::absolute(chemin, ec).lexically_normal();
    if (ec) return ErreurDisque(chemin, "chemin", ec.value());
    if (!CheminExterieurJournalisable(complet.native()) || octets.size() > UINT32_MAX)
        return ErreurHP2(kHp2ExterieurNonJournalisable, {complet.filename().string(), complet.string()});
    // The spent mark of an earlier group left unflushed goes to disk first:
    // lost with this group's journal, it would leave the earlier group's
    // rename to finish over what this one reads.
    if (Resultat r = AssurerJournauxTermines(complet)) return r;
    // What the group replaces: after a stop, its rename is made over that only.
    RemplacementExterieur remplacement{complet.native(), -1, 0, std::string(octets)};
    bool present = false;
    if (Resultat r = LirePresence(complet, present, true)) return r;
    // What it holds goes to the journal too: the repair may have to give it back.
    remplacement.ancienContenu.emplace();
    if (present) {
        std::string actuel;
        if (Resultat r = lireFichierEntier(complet, actuel)) return r;
        remplacement.ancienneLongueur = int64_t(actuel.size());
        remplacement.ancienneEmpreinte = EmpreinteOctets(actuel);
        remplacement.ancienContenu = std::move(actuel);
    }
    const fs::path attente = CheminRemplacement(complet);
    if (Resultat r = ecrireFichierDurable(attente, octets, complet)) return r;
    // Its name on disk before the journal that relies on it.
    if (SynchronisationJournal())
        if (const int e = synchroniserDossierDisque(complet.parent_path())) {
            fs::remove(attente, ec);
            return ErreurDisque(complet.parent_path(), "synchronisation", e);
        }
    if (Resultat r = ctx.TransactionEnCours->remplacerExterieur(std::move(remplacement))) {
        fs::remove(attente, ec);
        return r;
    }
    return std::nullopt;
}

void RemplacementsExterieursALOuverture(Contexte& ctx)
{
    std::vector<Erreur> avis;
    if (Resultat r = ReprendreRemplacementsExterieurs(CheminJournalAnnulation(ctx), avis, {},
                                                      RepriseAttentes::Ouverture))
        avis.push_back(std::move(*r));
    for (Erreur& a : avis) ctx.AvisEnAttente.push_back(std::move(a));
}

Resultat RemplacementsExterieursALaReparation(Contexte& ctx)
{
    std::vector<Erreur> avis;
    Resultat r = ReprendreRemplacementsExterieurs(CheminJournalAnnulation(ctx), avis, {}, RepriseAttentes::Reparation);
    for (Erreur& a : avis) ctx.AvisEnAttente.push_back(std::move(a));
    return r;
}

fs::path CheminJournalAnnulation(const Contexte& ctx)
{
    return ctx.CheminDossier / ("S-TVB_AN." + ctx.SuffixeDossier);
}

void FermerJournalAnnulation(Contexte& ctx) { ctx.JournalAnnulation.reset(); }

// The record counts that ctx keeps of its files, each put back with the files.
constexpr int16_t Contexte::*kComptes16[] = {
    &Contexte::NombreComptesG,        &Contexte::NombreComptesA,         &Contexte::NombreJournaux,
    &Contexte::NombreEcritures,       &Contexte::NombreLignesEcritures,  &Contexte::NombreSecteurs,
    &Contexte::NombreBudgets,         &Contexte::NombreDocumentsSynthese, &Contexte::NombreFournisseurs,
    &Contexte::NombreDossiersCommerciaux, &Contexte::NombreArticles,     &Contexte::NombreClients,
    &Contexte::NombreFactures,        &Contexte::NombreRecouvrements,    &Contexte::NombreCommandes,
    &Contexte::NombreAcomptes,        &Contexte::NombreMouvementsStock,  &Contexte::NombreCotisations,
    &Contexte::NombreRecusFiscaux,    &Contexte::NombreImmobilisations,  &Contexte::NombreLibellesStandard,
    &Contexte::NombreBanques,         &Contexte::NombreVersements,
};
constexpr int32_t Contexte::*kComptes32[] = {&Contexte::NombreLignesFactures, &Contexte::NombreLignesCommandes};

struct GardeEcritures::EtatMemoire {
    std::array<int16_t, std::size(kComptes16)> comptes16;
    std::array<int32_t, std::size(kComptes32)> comptes32;
    Enr_IdentiteDossier DossierCourant;
    Enr_Exercice ExerciceCourant;
    int32_t CleValidation;
    std::array<Enr_Journal, kMaxJournaux + 1> TableJournaux;
    std::array<int16_t, kMaxJournaux + 1> OrdreJournaux;
    std::array<Enr_Journal, kMaxSecteurs + 1> TableSecteurs;
    std::array<int16_t, kMaxSecteurs + 1> OrdreSecteurs;
    std::array<int16_t, kMaxComptesG + 1> OrdreComptesG;
};

namespace {

// The saved state of the last guard, kept for the next one: assigning into
// it reuses its texts' storage, so that a posting allocates nothing for it.
std::unique_ptr<GardeEcritures::EtatMemoire>& etatDisponible()
{
    thread_local std::unique_ptr<GardeEcritures::EtatMemoire> etat;
    return etat;
}

} // namespace

GardeEcritures::GardeEcritures(Contexte& ctx) : m_ctx(ctx)
{
    if (ctx.TransactionEnCours) return;
    ctx.EchecLecture.reset();
    m_etat = std::move(etatDisponible());
    if (!m_etat) m_etat = std::make_unique<EtatMemoire>();
    EtatMemoire& e = *m_etat;
    for (std::size_t i = 0; i < std::size(kComptes16); ++i) e.comptes16[i] = ctx.*kComptes16[i];
    for (std::size_t i = 0; i < std::size(kComptes32); ++i) e.comptes32[i] = ctx.*kComptes32[i];
    e.DossierCourant = ctx.DossierCourant;
    e.ExerciceCourant = ctx.ExerciceCourant;
    e.CleValidation = ctx.CleValidation;
    e.TableJournaux = ctx.TableJournaux;
    e.OrdreJournaux = ctx.OrdreJournaux;
    e.TableSecteurs = ctx.TableSecteurs;
    e.OrdreSecteurs = ctx.OrdreSecteurs;
    e.OrdreComptesG = ctx.OrdreComptesG;
    // The journal kept from the last group, unless ctx now holds another dossier.
    const FichierJournalAnnulation* j = ctx.JournalAnnulation.get();
    const std::string& nom = j ? j->chemin().native() : std::string();
    const std::string& dossier = ctx.CheminDossier.native();
    const bool memeJournal = j && j->dossier() == dossier && nom.size() == j->dossier().size() + 10 + ctx.SuffixeDossier.size() &&
                             nom.compare(nom.size() - ctx.SuffixeDossier.size(), std::string::npos, ctx.SuffixeDossier) == 0;
    if (!memeJournal) {
        fs::path chemin = CheminJournalAnnulation(ctx);
        if (!j || j->chemin().native() != chemin.native())
            ctx.JournalAnnulation = std::make_shared<FichierJournalAnnulation>(std::move(chemin));
    }
    m_transaction = std::make_unique<TransactionFichiers>(ctx.JournalAnnulation);
    ctx.TransactionEnCours = m_transaction.get();
    for (FichierDonnees& f : ctx.fichiers) f.rattacher(m_transaction.get());
}

GardeEcritures::~GardeEcritures()
{
    if (m_transaction && !m_fini) abandonner();
    if (m_etat && !etatDisponible()) etatDisponible() = std::move(m_etat);
}

void GardeEcritures::detacher()
{
    m_transaction->detacherRattaches();
    for (FichierDonnees& f : m_ctx.fichiers) f.rattacher(nullptr);
    m_ctx.TransactionEnCours = nullptr;
}

void GardeEcritures::abandonner()
{
    // The files that the group made go with it; nothing stays open on them,
    // where a later write would reach no file.
    const std::vector<std::string> retires = m_transaction->retirerCrees();
    if (!retires.empty())
        for (FichierDonnees& f : m_ctx.fichiers)
            if (f.estOuvert() && std::find(retires.begin(), retires.end(), f.chemin().native()) != retires.end())
                f.fermer();
    detacher();
    m_fini = true;
    const EtatMemoire& e = *m_etat;
    for (std::size_t i = 0; i < std::size(kComptes16); ++i) m_ctx.*kComptes16[i] = e.comptes16[i];
    for (std::size_t i = 0; i < std::size(kComptes32); ++i) m_ctx.*kComptes32[i] = e.comptes32[i];
    m_ctx.DossierCourant = e.DossierCourant;
    m_ctx.ExerciceCourant = e.ExerciceCourant;
    m_ctx.CleValidation = e.CleValidation;
    m_ctx.TableJournaux = e.TableJournaux;
    m_ctx.OrdreJournaux = e.OrdreJournaux;
    m_ctx.TableSecteurs = e.TableSecteurs;
    m_ctx.OrdreSecteurs = e.OrdreSecteurs;
    m_ctx.OrdreComptesG = e.OrdreComptesG;
}

Resultat GardeEcritures::valider()
{
    if (!m_transaction || m_fini) return std::nullopt;
    // A lookup answered "nothing" on a read that failed: what the group holds may rest on it.
    if (m_ctx.EchecLecture) {
        abandonner();
        return m_ctx.EchecLecture;
    }
    // Detached first: the writes below go to the files themselves.
    detacher();
    Resultat r = m_transaction->valider();
    if (r) {
        // A failed journal means nothing was written; a failure after it leaves
        // the journal for the next load to roll back. Either way the memory
        // goes back to the files' state before the group.
        m_fini = false;
        abandonner();
        return r;
    }
    m_fini = true;
    return std::nullopt;
}

Resultat AnnulerEcrituresInterrompues(Contexte& ctx, EtatJournal& etat, bool reparation)
{
    etat = EtatJournal::Absent;
    std::vector<Erreur> avis;
    Resultat r = AnnulerJournal(CheminJournalAnnulation(ctx), etat, true, &avis, reparation,
                                [&ctx](const JournalLu& j, std::string& texte) {
                                    return DecrireOperation(ctx, j, texte);
                                });
    for (Erreur& a : avis) ctx.AvisEnAttente.push_back(std::move(a));
    // A roll-back that waited for files gone since (here or in another
    // dossier) is said at the next opening.
    for (Erreur& a : AvisAnnulationsTerminees()) ctx.AvisEnAttente.push_back(std::move(a));
    // The files changed under the copies kept in memory.
    if (etat == EtatJournal::Annule || r)
        for (FichierDonnees& f : ctx.fichiers) f.oublierImage();
    return r;
}

Resultat DefaireGroupeEndommage(Contexte& ctx, std::vector<std::string>& rendus)
{
    Resultat r = DefaireGroupeEndommage(CheminJournalAnnulation(ctx), rendus);
    for (FichierDonnees& f : ctx.fichiers) f.oublierImage();
    return r;
}

Resultat TerminerRetourSansExterieur(Contexte& ctx, const std::string& exterieur)
{
    EtatJournal etat = EtatJournal::Absent;
    Resultat r = TerminerRetourSansExterieur(CheminJournalAnnulation(ctx), exterieur, etat);
    for (FichierDonnees& f : ctx.fichiers) f.oublierImage();
    return r;
}

Resultat AnnulerEcrituresInterrompues(Contexte& ctx, bool* annule)
{
    EtatJournal etat = EtatJournal::Absent;
    Resultat r = AnnulerEcrituresInterrompues(ctx, etat, false);
    if (annule) *annule = etat == EtatJournal::Annule;
    return r;
}
