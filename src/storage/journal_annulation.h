// The undo journal of a group of writes to the files of a dossier folder:
// before the first data write, the old bytes of every range about to be
// overwritten and the old length of every file about to be extended or cut
// are written to a journal file of their own and flushed to disk. Once the
// last data write is done (and flushed) the journal is marked spent by
// overwriting its signature: the file stays, kept open and reused by the next
// group, so that a group costs no file creation or removal. A live journal
// found on disk means the writes were interrupted: rolling it back puts every
// file back as it was. A journal that is itself incomplete (cut short, bytes
// changed) is recognised by its recorded length and checksum and dropped: no
// data write had started. Bytes past the recorded length are what is left of
// an earlier, longer journal and are ignored.
#pragma once
#include "common/erreur.h"
#include "storage/fichier_donnees.h"

#include <cstdint>
#include <filesystem>
#include <functional>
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
// the group: its new content waits beside it, under this name, written and
// flushed before the journal; it takes the file's place by a rename once the
// group's data writes are made. Rolling the group back removes it; finding
// the group whole, the roll-back makes the rename that a stop left unmade.
[[nodiscard]] std::filesystem::path CheminRemplacement(const std::filesystem::path& fichier);
// Renames what waits beside `fichier` over it, then flushes its folder's
// names (best effort: the rename made, the file holds its new content). With `dejaPlacePossible`, nothing waiting is taken for a rename
// already made.
[[nodiscard]] Resultat PlacerRemplacement(const std::filesystem::path& fichier, bool dejaPlacePossible);

// The journal's bytes: a signature, a version, the length of the whole
// journal, the files, the outside files replaced with the group (whole
// paths), then the checksum of all that.
[[nodiscard]] std::string EncoderJournalAnnulation(const std::vector<FichierAnnulation>& fichiers,
                                                   const std::vector<std::string>& remplacements = {});
// False when the bytes do not begin with a whole live journal (torn, damaged,
// spent, foreign) or name a file outside the journal's folder (or an outside
// file by a path that is not whole). Bytes past the journal's recorded length
// are ignored.
[[nodiscard]] bool DecoderJournalAnnulation(std::string_view octets, std::vector<FichierAnnulation>& fichiers,
                                            std::vector<std::string>* remplacements = nullptr);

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
    // Marks the journal spent once its data writes are done. A large journal
    // is cut away instead, so the file does not keep the size of the largest
    // group ever written. `synchroniser` false: the mark is left for the
    // system to write. That is safe only once the data is on disk and the
    // journal tells what it wrote: should the mark be lost, the roll-back
    // then finds every file written and keeps it. Until the mark is flushed
    // (by AssurerJournauxTermines, the next journal, or the file's closing),
    // no other write may touch the files.
    [[nodiscard]] Resultat marquerTermine(bool synchroniser = true);
    // The end of a group whose data writes all reached the files (and were
    // flushed, when journals are): the mark as marquerTermine(false), or,
    // when it cannot be written now, left to AssurerJournauxTermines and the
    // next journal. The group is made either way.
    void terminerGroupe();
    // Writes and flushes a spent mark left unwritten or unflushed.
    [[nodiscard]] Resultat assurerTermine();

private:
    [[nodiscard]] Resultat ouvrir();
    [[nodiscard]] Resultat ecrireA(int64_t debut, std::string_view octets);
    [[nodiscard]] Resultat assurerTermineMaintenant();
    [[nodiscard]] Resultat ecrireMarque();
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
// nothing more is written until it is (word: the dossier's folder).
inline constexpr int kHp2AnnulationEnAttente = 1231;
// The roll-back of a group whose data writes were refused half way, made at
// once (AnnulerJournal, the files always put back). When it is refused too
// (a disk that gives I/O errors, a full copy-on-write file system) the journal
// stays live on disk and is noted waiting: no other journal may be written
// over it, and no write outside a group may start, in its folder, until
// AnnulerJournal has put the files back (ReprendreAnnulations, or the next
// opening of the dossier). Returns the roll-back's failure.
[[nodiscard]] Resultat AnnulerApresRefus(const std::filesystem::path& chemin);
// Tries again the roll-backs left waiting in the folder of `fichier` (any
// folder when empty); while one still fails, kHp2AnnulationEnAttente (the
// dossier must be reopened), its system reason in the detail. The data files
// call it before they are read, sized, joined to a group or written, so that
// no operation reads what a refused group left half written, nor writes over
// it; it costs one test when nothing waits.
[[nodiscard]] Resultat ReprendreAnnulations(const std::filesystem::path& fichier = {});

// True when `chemin` holds a whole live journal: writes were interrupted.
[[nodiscard]] bool JournalAnnulationEnAttente(const std::filesystem::path& chemin);

// What the roll-back of a leftover journal did.
enum class EtatJournal {
    Absent,     // no journal: nothing to do
    Abandonne,  // torn journal dropped: the files were never touched
    Annule,     // the files are back as they were before the interrupted writes
    Acheve,     // every write had reached the files: they are kept as they are
};
// Rolls back the journal at `chemin`, if any: every range back to its old
// bytes, every file back to its old length, flushed, then the journal marked
// spent. A spent journal or an empty file is no journal (Absent). With
// `garderAcheve`, a journal whose files all hold what the group wrote (new
// length and checksum of the bytes written) is only marked spent (Acheve):
// the group ended whole and only its spent mark was lost (its outside files
// then take their new content, when a stop left them without). A journal left
// waiting by AnnulerApresRefus belongs to a group said failed: it is always
// rolled back, and no longer waits once this succeeds.
[[nodiscard]] Resultat AnnulerJournal(const std::filesystem::path& chemin, EtatJournal& etat,
                                      bool garderAcheve = true);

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
