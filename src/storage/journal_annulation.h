// The undo journal of a group of writes to the files of a dossier folder:
// before the first data write, the old bytes of every range about to be
// overwritten and the old length of every file about to be extended or cut
// are written to a journal file of their own and flushed to disk. Once every
// data write is made and flushed, the group's decision is written over the
// journal's signature and flushed: "made", and only then is the group said
// made; its outside file, if any, is renamed, then the spent mark written
// over the decision, left for the system to flush before any write outside a
// group. The decision is never the spent mark: a journal found "made" at the
// next opening is checked against the files. The file stays, kept open and
// reused by the next group, so that a group costs no file creation or
// removal. A live journal found on disk without that decision means the
// group was never said made: rolling it back puts every file back as it was,
// even where every data write had landed. A journal that is itself
// incomplete (cut short, bytes changed) is recognised by its recorded length
// and checksum and dropped: no data write had started. Bytes past the
// recorded length are what is left of an earlier, longer journal and are
// ignored. The files that the group made (missing before it) are named too:
// rolled back, they are removed, as the group's own roll-back does.
#pragma once
#include "common/erreur.h"
#include "storage/fichier_donnees.h"

#include <cstdint>
#include <filesystem>
#include <functional>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

// Old bytes of one range of a file, from byte `debut`.
struct PlageAnnulation {
    int64_t debut = 0;
    std::string octets;
};

// What a file must get back: its old length and the old bytes of its ranges.
// `nom` is a plain file name inside the folder of the journal. What the group
// leaves in it is told too, without its bytes: the new length, the places of
// the bytes written and a checksum of those bytes (EmpreinteOctets of them
// end to end), so that a file found wholly written needs no roll-back. A new
// length of -1 says nothing is known of it: the file is always rolled back.
struct FichierAnnulation {
    std::string nom;
    int64_t longueur = 0;
    std::vector<PlageAnnulation> plages;
    int64_t nouvelleLongueur = -1;
    std::vector<std::pair<int64_t, uint32_t>> nouvellesPlages;
    uint64_t empreinteNouvelle = 0;
};

// The 64-bit checksum of the journal, for the bytes a group writes.
[[nodiscard]] uint64_t EmpreinteOctets(std::string_view octets);

// A file outside the journal's folder (an imported text file) replaced with
// the group: its new content waits beside it (CheminRemplacement), written
// and flushed, its name flushed too, before the journal; it takes the file's
// place by a rename once the group is made. The journal binds the rename to
// what the group read of the file (its length and checksum) and holds the new
// content, so that the rename left unmade by a stop is finished only over
// that same content, never over what the user wrote since, and even when
// what waited beside the file is gone.
struct RemplacementExterieur {
    std::string chemin;                   // whole path
    int64_t ancienneLongueur = -1;        // -1: no file by that name
    uint64_t ancienneEmpreinte = 0;       // EmpreinteOctets of what it held
    std::string contenu;                  // what it takes
    // Journals of the previous version named the file only: their rename is
    // finished as it was then, without these checks.
    bool lie = true;
    // What it held before the group ("" when there was no file), kept by the
    // journal alone, so that the repair can give it back when it undoes a
    // group made; unknown in journals of the previous versions and in the
    // list of renames waiting.
    std::optional<std::string> ancienContenu{};
};
[[nodiscard]] std::filesystem::path CheminRemplacement(const std::filesystem::path& fichier);
// Whether a name can name a file of the journal's folder in a journal: a
// plain file name, no separator, no control character. Writer and reader both ask it.
[[nodiscard]] bool NomJournalisable(std::string_view nom);
// Whether a path can name an outside file in a journal, so that the journal's
// reader finds it again: whole, with no ".." and no null byte, short enough
// for its length field. Writer and reader both ask it.
[[nodiscard]] bool CheminExterieurJournalisable(std::string_view chemin);
// Removes `chemin` if it is a plain file and empty: a file that a group made,
// put back as it found it by the group's roll-back. True when removed.
[[nodiscard]] bool RetirerFichierVide(const std::filesystem::path& chemin);
// Renames what waits beside `fichier` over it, then flushes its folder's
// names (best effort: the rename made, the file holds its new content). With `dejaPlacePossible`, nothing waiting is taken for a rename
// already made (the reading of journals of the previous version).
[[nodiscard]] Resultat PlacerRemplacement(const std::filesystem::path& fichier, bool dejaPlacePossible);

// An outside file's record, as a journal and the list of renames waiting
// hold it: its path, what the group read of it, and its new content.
namespace octets_journal { class Lecteur; }
void EncoderRemplacementExterieur(std::string& sortie, const RemplacementExterieur& r);
[[nodiscard]] std::size_t TailleRemplacementExterieur(const RemplacementExterieur& r);
[[nodiscard]] bool DecoderRemplacementExterieur(octets_journal::Lecteur& l, RemplacementExterieur& r);

// What became of an outside file's rename finished after a stop.
enum class IssueRemplacement {
    Fait,        // the file holds the group's content (renamed now, or before the stop)
    Modifie,     // the file no longer holds what the group read: kept as it is, what waited removed
    EnAttente,   // the file or its folder cannot be reached: nothing done, to be tried again
    // Nothing bears the file's name, nor waits beside it, or its folder is
    // gone: a medium not plugged in, or a file the user deleted, which the
    // program cannot tell apart. Nothing done, to be tried again, or ended by
    // the user (RepriseAttentes::CesserIntrouvables).
    Introuvable,
};
// Finishes the rename of `r` left unmade by a stop; `raison` gets the
// system's reason of an EnAttente or an Introuvable.
[[nodiscard]] IssueRemplacement TerminerRemplacement(const RemplacementExterieur& r, std::string& raison);

// HP2 messages of the outside files whose rename a stop left unmade, each
// naming the file: changed since, kept as the user left it (the rows already
// posted are still in it); not reachable, to be finished later (the system's
// reason second); a path that a journal cannot hold (the path).
inline constexpr int kHp2ExterieurModifie = 1247;
inline constexpr int kHp2ExterieurEnAttente = 1248;
inline constexpr int kHp2ExterieurNonJournalisable = 1249;
// HP2 message: a group said made whose files show its roll-back under way
// cannot be judged while its outside file cannot be seen (the file's path,
// the system's reason): left as it is until it can.
inline constexpr int kHp2ExterieurInvisible = 1330;
// The journal's bytes: a signature, a version, the length of the whole
// journal, the files, the outside files replaced with the group, the names
// of the files it made, then the checksum of all that but the signature
// (which the decision overwrites).
[[nodiscard]] std::string EncoderJournalAnnulation(const std::vector<FichierAnnulation>& fichiers,
                                                   const std::vector<RemplacementExterieur>& remplacements = {},
                                                   const std::vector<std::string>& crees = {});

// A journal read back.
struct JournalLu {
    uint32_t version = 0;
    bool fait = false;   // its group was said made: kept, its outside renames finished
    std::vector<FichierAnnulation> fichiers;
    std::vector<RemplacementExterieur> exterieurs;
    // Plain names of the files of the folder that the group made; none in
    // journals of the previous versions (those files were left empty).
    std::vector<std::string> crees;
};
enum class LectureJournal {
    Aucun,     // no journal: spent, empty, foreign
    Dechire,   // cut short or changed: never whole, no data write had started
    Refuse,    // whole, but naming a file it may not touch: said, never taken for a torn one
    Vivant,    // a whole live journal
};
[[nodiscard]] LectureJournal LireJournalAnnulation(std::string_view octets, JournalLu& journal);
// True for a whole live journal only (torn, damaged, spent, foreign or
// refused: false). Bytes past the journal's recorded length are ignored.
[[nodiscard]] bool DecoderJournalAnnulation(std::string_view octets, std::vector<FichierAnnulation>& fichiers,
                                            std::vector<RemplacementExterieur>* remplacements = nullptr);

// The journal file of one dossier, kept open from one group of writes to the
// next. Each group overwrites it from its start; it is never removed, and
// once used it is never shorter than the part kept mapped in memory (bytes
// past a journal's recorded length are ignored).
class FichierJournalAnnulation {
public:
    explicit FichierJournalAnnulation(std::filesystem::path chemin);
    ~FichierJournalAnnulation();
    FichierJournalAnnulation(const FichierJournalAnnulation&) = delete;
    FichierJournalAnnulation& operator=(const FichierJournalAnnulation&) = delete;

    [[nodiscard]] const std::filesystem::path& chemin() const { return m_chemin; }
    // The folder of the journal, as the text of its path.
    [[nodiscard]] const std::string& dossier() const { return m_dossier; }
    // Writes a journal (made by EncoderJournalAnnulation) over the file's
    // start, creating it when missing; flushed to disk unless the switch
    // below says otherwise.
    [[nodiscard]] Resultat ecrire(std::string_view octets);
    // Marks the journal spent, flushed (unless `synchroniser` is false or
    // journals are not flushed): a group rolled back, or a journal that
    // could not be written whole. A large journal is then cut back, so the
    // file does not keep the size of the largest group ever written.
    [[nodiscard]] Resultat marquerTermine(bool synchroniser = true);
    // The group's decision "made", flushed: only once it is on disk is the
    // group made, kept by the next opening, and its outside files renamed (a
    // stop before the renames leaves them to the next opening).
    [[nodiscard]] Resultat marquerFait();
    // Takes a decision back, written but not known to be on disk (its flush
    // failed, or the rename after it was refused): the journal's live
    // signature written again and flushed, for the roll-back that follows
    // (AnnulerApresRefus). False when that could not be made: the disk may
    // read the decision still.
    [[nodiscard]] bool retirerDecision();
    // The end of a group made, its outside files renamed: the spent mark,
    // left for the system to write. Lost, the journal still says "made" and
    // the next opening finds the files holding the group. It is flushed
    // before any write outside a group (AssurerJournauxTermines) or goes with
    // the next journal.
    void terminerGroupe();
    // Writes and flushes a spent mark left unwritten or unflushed.
    [[nodiscard]] Resultat assurerTermine();

private:
    [[nodiscard]] Resultat ouvrir();
    [[nodiscard]] Resultat ecrireA(int64_t debut, std::string_view octets);
    [[nodiscard]] Resultat assurerTermineMaintenant();
    [[nodiscard]] Resultat ecrireMarque(std::string_view signature);
    // Cuts a large spent journal back to the part kept mapped.
    void reduire();
    // Sets what the mark still waits for (its write, its flush), keeping
    // the list of waiting journals in step.
    void definirMarque(bool aEcrire, bool enAttente);

    std::filesystem::path m_chemin;
    std::string m_dossier;
    int m_fd = -1;
    int64_t m_taille = 0;   // bytes of the file
    // The file's first bytes mapped in memory (the file is never shorter):
    // an unflushed journal that fits is stored there, with no system call,
    // once its pages were used a few times (written plainly until then).
    char* m_carte = nullptr;
    UsagePages m_usages;   // of the mapped part
    bool m_marqueEnAttente = false;   // spent mark written, not yet flushed
    bool m_marqueAEcrire = false;     // spent mark not written yet (its write failed)
};

// Flushes the spent mark of every journal that left it unflushed: called
// before any write made outside a group of writes (a file written straight,
// or replaced whole), so that no roll-back could ever undo part of it.
// Costs nothing when no mark waits. A roll-back left waiting in the folder of
// `fichier` (any folder when empty) is tried first: while it cannot be made,
// the write is refused (AnnulerApresRefus below).
[[nodiscard]] Resultat AssurerJournauxTermines(const std::filesystem::path& fichier = {});

// HP2 message: a group of writes refused half way could not be rolled back;
// nothing more is written until it is, and the next opening puts the files
// back (word: the dossier's folder).
inline constexpr int kHp2AnnulationEnAttente = 1231;
// The same once the files are back as before the group, and only the
// journal's spent mark waits for the disk (word: the dossier's folder).
inline constexpr int kHp2AnnulationMarqueEnAttente = 1233;
// HP2 messages of a group said failed whose roll-back waits while neither
// its journal's live signature nor its files put back are known on disk, so
// that the next opening may find it recorded: what refuses a write while it
// waits (word: the dossier's folder); the group's own failure (words: the
// dossier's folder, the file and the system's reason).
inline constexpr int kHp2AnnulationEnAttenteIncertaine = 1290;
inline constexpr int kHp2OperationPeutEtreEnregistree = 1291;
// Whether a failure says its operation possibly recorded: what goes with the
// operation outside its group is then left as after a stop of the program.
[[nodiscard]] inline bool OperationPeutEtreEnregistree(const Erreur& e)
{
    return e.message == kDebutMessagesHP2 + kHp2OperationPeutEtreEnregistree;
}
// HP2 message: a roll-back waiting ended unmade, its files deleted, replaced
// or moved (words: the dossier's folder, what became of them).
inline constexpr int kHp2AnnulationAbandonnee = 1292;
// HP2 messages of a roll-back still waiting as the dossier is closed or the
// program ends (words: the dossier's folder, the file and the system's
// reason): the next opening puts the files back; the group may be found
// recorded.
inline constexpr int kHp2FermetureSansAnnulation = 1293;
inline constexpr int kHp2FermeturePeutEtreEnregistree = 1294;
// The same when the files are back and only the spent mark could not be written.
inline constexpr int kHp2FermetureMarqueEnAttente = 1295;
// The roll-back of a group said failed (a write, a flush or its decision
// refused), made at once from `journal`, what the group wrote to the journal
// at `chemin`: never from what the disk reads back there, where a decision
// whose flush failed may read as made, or as spent. `vivant` says the
// journal's live signature is known on disk; when it is not, it is written
// again first at each later try, so that a stop leaves the next opening a
// journal to roll back. The files are put back and flushed (even when that
// signature could not be written: only files put back agree with a decision
// the disk may still read), then the journal is marked spent. When the files
// cannot be put back (a disk that gives I/O errors, a full copy-on-write
// file system) the roll-back is noted waiting: nothing is read in the
// journal's folder, no other journal written over it, and no write outside a
// group may start there, until it is made (ReprendreAnnulations,
// AssurerJournauxTermines, AnnulerJournal at the next opening, the closing
// of the journal). Once the files are back, only the spent mark may wait: the
// files are read again, and writes outside a group wait for it. A roll-back
// waiting belongs to the files it was made for (its folder, its journal and
// each file it names, by device and inode): when they are no longer those
// (the dossier deleted, replaced by a restore or a copy, moved), it ends
// unplayed, said (AvisAnnulationsTerminees). Returns the roll-back's failure:
// kHp2OperationPeutEtreEnregistree when it waits with neither the journal's
// live signature nor the files put back known on disk (the next opening may
// keep the group).
[[nodiscard]] Resultat AnnulerApresRefus(const std::filesystem::path& chemin, JournalLu journal, bool vivant);
// Tries again the roll-backs left waiting in the folder of `fichier` (any
// folder when empty) whose files are not back yet; while one still fails,
// kHp2AnnulationEnAttente (the dossier must be reopened), or
// kHp2AnnulationEnAttenteIncertaine when the next opening may keep its
// group, its system reason in the detail. The data files call it before they
// are read, sized, joined to a group or written, so that no operation reads
// what a refused group left half written, nor writes over it; it costs one
// test when nothing waits.
[[nodiscard]] Resultat ReprendreAnnulations(const std::filesystem::path& fichier = {});
// The same for the roll-backs waiting in the folder `dossier`: what copies or
// packs a dossier's files as they are (a backup, a duplication) asks it
// first, so that it never takes what a refused group left half written.
[[nodiscard]] Resultat ReprendreAnnulationsDuDossier(const std::filesystem::path& dossier);

// Tries the roll-backs left waiting in the folder of `fichier` (any folder
// when empty) a last time, their spent marks too, as the dossier is closed or
// the program ends (nothing retries them after). One still waiting is said:
// kHp2FermetureSansAnnulation, or kHp2FermeturePeutEtreEnregistree when the
// next opening may keep its group.
[[nodiscard]] Resultat ReprendreAnnulationsALaFermeture(const std::filesystem::path& fichier = {});
// Ends, unplayed, the roll-backs waiting in `dossier` (a dossier folder the
// program deletes, or replaces by a restore or a copy): their files are no
// longer there. Each one whose files were not back yet is said (`raison`
// what became of them) through AvisAnnulationsTerminees.
void TerminerAnnulationsDuDossier(const std::filesystem::path& dossier, const std::string& raison);
// What is to be said of the roll-backs waiting that ended unplayed since the
// last call (kHp2AnnulationAbandonnee), taken once.
[[nodiscard]] std::vector<Erreur> AvisAnnulationsTerminees();

// True when `chemin` holds a whole live journal whose group was not said
// made: writes were interrupted, to be rolled back.
[[nodiscard]] bool JournalAnnulationEnAttente(const std::filesystem::path& chemin);

// What the roll-back of a leftover journal did.
enum class EtatJournal {
    Absent,     // no journal: nothing to do
    Abandonne,  // torn journal dropped: the files were never touched
    Annule,     // the files are back as they were before the interrupted writes
    Acheve,     // the group was made: the files are kept as they are
    // The group was made, but files do not hold what it wrote: damage,
    // never a group to undo. Said (kept for the repair), or kept as it is.
    Endommage,
};
// Rolls back the journal at `chemin`, if any: every range back to its old
// bytes, every file back to its old length, flushed, the files the group made
// removed, then the journal marked spent. A spent journal or an empty file is
// no journal (Absent). A data file that is missing is never made up from the
// journal's pieces: it is left missing, for the opening's checks to say, as
// they say it without a journal. A journal whose group was said made is kept
// (Acheve) when every file holds what the group wrote, and its outside files
// renamed where a stop left them unrenamed: `avis` gets those found changed
// since (kHp2ExterieurModifie); those that cannot be reached join the list
// of renames waiting (ReprendreRemplacementsExterieurs), a damaged list
// being set aside and made again for them (RemettreEnEtatAttentes, said in
// `avis`); a list that cannot be read is the failure returned, the journal
// left made, not spent, so that they join it at the next opening
// (AjouterAttentes). Said made over files that show what the roll-back of a
// group said failed leaves when it stops half way (the first files of the
// journal's order put back whole, the next put back in part or not, the
// others holding the group), it is such a group, whose decision could not be
// taken back: rolled back (Annule), unless an outside file holds what the
// group gave it (renamed, so made for sure); an outside file that cannot be
// seen then is said (kHp2ExterieurInvisible, or the read's failure) and the
// journal left as it is. Any other state (a file without the group before one
// that holds it), or an outside file renamed, and the group is never undone:
// the files that do not hold it are damage (Endommage), said by
// kHp2FichierEndommage naming them, the journal left as it is so that each
// opening says it, until a call with `garderEndommage` (the repair) keeps the
// files as they are and marks the journal spent. Journals of the previous
// versions, which wrote no decision, are kept when every file holds what the
// group wrote (with `garderAcheve`), as they were read then. With
// `garderAcheve` false the group is always rolled back. The roll-back of a
// group said failed in this process (AnnulerApresRefus) is made from the
// journal the group wrote, whatever the disk reads. A whole journal that
// names a file it may not touch is said, never dropped.
// A group said made whose roll-back it finishes may be one the user was told
// made (storage that lost what it said flushed, in just that shape) or
// possibly recorded: it is said in `avis` (kHp2OperationDefaiteALOuverture),
// named by `decrire` from its files before they are put back.
[[nodiscard]] Resultat AnnulerJournal(const std::filesystem::path& chemin, EtatJournal& etat,
                                      bool garderAcheve = true, std::vector<Erreur>* avis = nullptr,
                                      bool garderEndommage = false,
                                      const std::function<Resultat(const JournalLu&, std::string&)>& decrire = {});
// HP2 message: a group said made whose files showed its roll-back under way,
// that roll-back finished at an opening (words: the dossier's folder, the
// operation as its files showed it).
inline constexpr int kHp2OperationDefaiteALOuverture = 1333;

// A group said made whose files no longer all hold what it wrote (what
// AnnulerJournal finds Endommage), as the repair judges it.
struct GroupeEndommage {
    JournalLu journal;
    std::vector<std::string> endommages;   // the files of the folder that do not hold it
    // Whether it can be undone whole: every file of the folder can be put
    // back to what it held before the group (none lost bytes below its old
    // length that the group did not overwrite, whose old bytes the journal
    // keeps), and every outside file holds what it held before the group, or
    // what the group gave it, or is gone from its folder, the journal keeping
    // what it held.
    bool defaisable = false;
};
// Reads the journal at `chemin`: `trouve` when it holds such a group.
[[nodiscard]] Resultat ExaminerGroupeEndommage(const std::filesystem::path& chemin, GroupeEndommage& groupe,
                                               bool& trouve);
// Undoes whole the damaged group of the journal at `chemin`, refused unless
// it can be (examined again here): each outside file given back what it held
// before the group (`rendus`: those written back or removed), then every file
// of the folder put back to its old bytes and length, flushed, the files that
// the group made removed, and the journal marked spent.
[[nodiscard]] Resultat DefaireGroupeEndommage(const std::filesystem::path& chemin, std::vector<std::string>& rendus);
// AnnulerJournal, the outside file `exterieur` said gone for good by the
// user: where only it kept the group from being judged (kHp2ExterieurInvisible,
// the files showing the roll-back of a group said failed under way), the
// roll-back is finished. The group's rows are then in neither the dossier nor
// the file.
[[nodiscard]] Resultat TerminerRetourSansExterieur(const std::filesystem::path& chemin, const std::string& exterieur,
                                                   EtatJournal& etat);

// Whether journals are flushed to disk (fsync) before the first data write.
// Always on in the program; the benchmarks turn it off to show its cost.
void DefinirSynchronisationJournal(bool synchroniser);
[[nodiscard]] bool SynchronisationJournal();

// Flushes a folder's entries (the names made, renamed or removed in it), so
// that a rename survives a power cut; best effort, as a folder that cannot be
// opened has nothing of ours to flush.
void SynchroniserDossier(const std::filesystem::path& dossier);

// Test builds: called after each data write of a journaled group (1 for the
// first), and with 0 after each write made straight to a data file outside a
// group; throwing from it stops the writes there, as a crash would, and
// leaves the journal on disk. Empty in the program.
void DefinirPointInterruptionEcritures(std::function<void(int ecriture)> point);
void SignalerEcritureFaite(int ecriture);
