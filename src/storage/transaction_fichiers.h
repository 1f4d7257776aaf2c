// Writes to the data files of a dossier made all or nothing. While a
// transaction is open, every write and cut of an attached data file is held
// in memory (reads see it); at the end the old bytes of what changes go to
// the undo journal, flushed, and only then are the changes written to the
// files. An error before the end, or a guard left without validating, throws
// the held changes away: nothing has reached the files.
#pragma once
#include "common/erreur.h"

#include <cstdint>
#include <filesystem>
#include <map>
#include <memory>
#include <optional>
#include <string>
#include <vector>

struct Contexte;
class FichierDonnees;
class FichierJournalAnnulation;
struct ImageFichier;
struct RemplacementExterieur;
enum class EtatJournal;

// The pending changes of one file: ranges of new bytes (disjoint, sorted),
// its length as the changes leave it, and the shortest length it was cut to.
class RecouvrementFichier {
public:
    // `image`, when given, holds the file's bytes as on disk: the old bytes
    // are taken from it, and it follows the writes made at the end.
    RecouvrementFichier(std::string chemin, int fd, int64_t longueur,
                        std::shared_ptr<ImageFichier> image = nullptr);
    ~RecouvrementFichier();
    RecouvrementFichier(const RecouvrementFichier&) = delete;
    RecouvrementFichier& operator=(const RecouvrementFichier&) = delete;

    void ecrire(int64_t debut, std::string_view octets);
    // The same, kept without a copy when they touch no range held.
    void ecrireSansCopie(int64_t debut, std::string&& octets);
    void tronquer(int64_t longueur);
    // `octets` holds bytes [debut, debut + size) as the file has them: the
    // pending changes are laid over it.
    void appliquer(int64_t debut, std::string& octets) const;
    [[nodiscard]] int64_t longueur() const { return m_longueur; }
    [[nodiscard]] bool modifie() const;

    // The file's descriptor stays usable after its FichierDonnees closes.
    [[nodiscard]] int descripteur() const { return m_fd; }
    void prendreDescripteur() { m_proprietaire = true; }

    [[nodiscard]] const std::string& chemin() const { return m_chemin; }
    [[nodiscard]] int64_t longueurInitiale() const { return m_initiale; }
    [[nodiscard]] int64_t coupe() const { return m_coupe; }
    [[nodiscard]] const std::map<int64_t, std::string>& plages() const { return m_plages; }
    [[nodiscard]] std::map<int64_t, std::string>& plages() { return m_plages; }
    [[nodiscard]] ImageFichier* image() const { return m_image.get(); }

private:
    std::string m_chemin;
    int m_fd;
    bool m_proprietaire = false;
    int64_t m_initiale;
    int64_t m_longueur;
    int64_t m_coupe;
    std::map<int64_t, std::string> m_plages;
    std::shared_ptr<ImageFichier> m_image;
};

class TransactionFichiers {
public:
    // Every file changed must be in the journal's folder.
    explicit TransactionFichiers(std::shared_ptr<FichierJournalAnnulation> journal);
    ~TransactionFichiers();

    // The pending changes of `f`'s file, made on first use (null: none yet)
    // from `longueur`, the file's length as its status or mapping gives it.
    [[nodiscard]] RecouvrementFichier* trouver(const std::string& chemin);
    [[nodiscard]] RecouvrementFichier& recouvrement(const std::string& chemin, int fd, int64_t longueur,
                                                    std::shared_ptr<ImageFichier> image = nullptr);

    // Journal written and flushed, data writes (flushed too when journals
    // are), then the group's decision written over the journal's signature
    // and flushed: only from there on is the group made, and kept by the
    // next opening. Bytes rewritten as they already are are neither journaled
    // nor written. A decision that cannot be written or flushed fails the
    // group, which is rolled back at once from the journal written here,
    // whatever the disk reads of it (or, held waiting, before anything more
    // is written, or at the next opening: AnnulerApresRefus).
    [[nodiscard]] Resultat valider();

    // A data file opened outside the context (another year's files, say)
    // joins the transaction: its writes are held with the others. It leaves
    // when the transaction's files are detached, or when it is destroyed.
    // Made by its opening, it is noted as below.
    void rattacher(FichierDonnees& f);

    // A file that an opening made, empty, while the transaction was open (it
    // was missing): the group's own, taken away if the group is not made.
    void noterCree(const std::filesystem::path& chemin);
    // The group not made: each file it made that is still empty is removed
    // (a group said failed leaves no file of its own, not even an empty one),
    // and the files joined to it that are open on one are closed. Never a file
    // that was there before the group. Their paths.
    std::vector<std::string> retirerCrees();
    void oublier(const FichierDonnees* f);
    void remplacer(const FichierDonnees* ancien, FichierDonnees* nouveau);
    void detacherRattaches();

    // A file outside the dossier folder whose new content already waits
    // beside it (CheminRemplacement) takes its place with the group: renamed
    // once the group's decision is on disk, named in the journal with what
    // the group read of it and its new content, so that a stop before the
    // rename is finished (over that same content only) or undone with the
    // group. One outside file a group; what waits is removed when the group
    // is not made.
    [[nodiscard]] Resultat remplacerExterieur(RemplacementExterieur remplacement);

private:
    std::shared_ptr<FichierJournalAnnulation> m_journal;
    std::vector<std::unique_ptr<RecouvrementFichier>> m_fichiers;
    std::vector<FichierDonnees*> m_rattaches;
    std::vector<std::string> m_crees;
    std::unique_ptr<RemplacementExterieur> m_exterieur;   // null when none
    bool m_exterieurPlace = false;
    bool m_exterieurJournalise = false;
};

// The undo journal of the dossier open in ctx (in its folder); ctx keeps it
// open from one group of writes to the next (closed with its files).
[[nodiscard]] std::filesystem::path CheminJournalAnnulation(const Contexte& ctx);

// Opens a transaction over the data files of ctx for its lifetime, or joins
// the one already open (a posting inside a batch, a batch inside a closing):
// only the outermost guard writes. Leaving it without `valider` (an error, an
// exception) throws the changes away, removes the files that the group made
// and leaves empty (closing the files of ctx open on them), and puts back
// what ctx holds in memory of the files: the record counts, the dossier's
// identity, the journal table, the account order and the fiscal year. A read
// that a lenient lookup took for "nothing" while the outermost guard was open
// (Contexte::EchecLecture) makes its `valider` refuse, nothing written, with
// that read's failure.
class GardeEcritures {
public:
    explicit GardeEcritures(Contexte& ctx);
    ~GardeEcritures();
    GardeEcritures(const GardeEcritures&) = delete;
    GardeEcritures& operator=(const GardeEcritures&) = delete;

    [[nodiscard]] Resultat valider();

    // What the guard puts back when it is left without validating.
    struct EtatMemoire;

private:
    void detacher();
    void abandonner();

    Contexte& m_ctx;
    std::unique_ptr<TransactionFichiers> m_transaction;   // null when joining an outer one
    std::unique_ptr<EtatMemoire> m_etat;
    bool m_fini = false;
};

// Joins `f`, a data file of the dossier folder opened outside ctx, to the
// group of writes under way in ctx, if any (nothing otherwise): its writes
// then land with the group's, or not at all.
void RattacherAuGroupe(Contexte& ctx, FichierDonnees& f);

// Writes the whole of `chemin`, a file of the dossier folder that holds no
// fixed records (a reference list, a note, the lines of a synthesis
// document). While a group of writes is under way in ctx, its new bytes join
// the group: written in place at its end, or not at all, and put back with
// it. Otherwise the file is replaced through a temporary neighbour and an
// atomic rename (ecrireFichierAtomique). Within a group the file is made,
// empty, before the group ends when it was missing (its readers take an empty
// file for a missing one), and removed again when the group is not made.
[[nodiscard]] Resultat EcrireFichierEntier(Contexte& ctx, const std::filesystem::path& chemin, std::string_view octets);

// Writes the whole of `chemin`, a file outside the dossier folder (a text
// file of rows imported from elsewhere). While a group of writes is under way
// in ctx, the file takes its new content with the group, or keeps its old
// one: what it holds now is read (the content the group replaces), the new
// content written and flushed beside it, its name flushed, and renamed over
// it once the group is made; a stop before the rename is finished or undone
// by the next opening of the dossier, as the group is. A path that a journal
// cannot hold is refused (kHp2ExterieurNonJournalisable) before anything is
// written. Outside a group the file is replaced at once (ecrireFichierAtomique).
[[nodiscard]] Resultat EcrireFichierExterieur(Contexte& ctx, const std::filesystem::path& chemin, std::string_view octets);

// The outside renames of the dossier open in ctx that a stop left unmade and
// that could not be finished yet (ReprendreRemplacementsExterieurs), tried
// again at the opening of the dossier: what is said joins ctx.AvisEnAttente,
// a failure too (an outside file out of reach, or the list that keeps them,
// never keeps the user out of the dossier).
void RemplacementsExterieursALOuverture(Contexte& ctx);
// The same at the repair, which makes a damaged list again first and asks
// about the files not found (RepriseAttentes::Reparation): the notices join
// ctx.AvisEnAttente, and a failure (the list that cannot be read,
// kHp2AttentesIllisiblesReparation) is returned, for the repair to stop on.
[[nodiscard]] Resultat RemplacementsExterieursALaReparation(Contexte& ctx);

// Rolls back the undo journal left in the dossier folder of ctx by an
// interrupted group of writes (see AnnulerJournal); `etat` tells what was
// done. The copies in memory of the files of ctx are then dropped; the caller
// reopens the files it keeps open. What the user must be told of the outside
// files of a group made joins ctx.AvisEnAttente. A group made over files that
// no longer hold it is refused as damage (kHp2FichierEndommage) at each
// opening; the repair (`reparation`) keeps it as it is (EtatJournal::Endommage).
[[nodiscard]] Resultat AnnulerEcrituresInterrompues(Contexte& ctx, bool* annule = nullptr);
[[nodiscard]] Resultat AnnulerEcrituresInterrompues(Contexte& ctx, EtatJournal& etat, bool reparation);
// The same two ways out of the repair, in the dossier of ctx, the copies in
// memory of its files dropped after: a damaged group made undone whole
// (DefaireGroupeEndommage), and a roll-back finished without its outside
// file, which the user said gone for good (TerminerRetourSansExterieur).
[[nodiscard]] Resultat DefaireGroupeEndommage(Contexte& ctx, std::vector<std::string>& rendus);
[[nodiscard]] Resultat TerminerRetourSansExterieur(Contexte& ctx, const std::string& exterieur);
// Closes the journal file that ctx keeps open (with its data files).
void FermerJournalAnnulation(Contexte& ctx);
