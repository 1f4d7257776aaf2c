// The undo journal of a group of writes to the files of a dossier folder:
// before the first data write, the old bytes of every range about to be
// overwritten and the old length of every file about to be extended or cut
// are written to a journal file of their own and flushed to disk. The journal
// is removed after the last data write. One found on disk means the writes
// were interrupted: rolling it back puts every file back as it was. A journal
// that is itself incomplete (cut short, bytes changed) is recognised by its
// recorded length and checksum and dropped: no data write had started.
#pragma once
#include "common/erreur.h"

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
// `nom` is a plain file name inside the folder of the journal.
struct FichierAnnulation {
    std::string nom;
    int64_t longueur = 0;
    std::vector<PlageAnnulation> plages;
};

// The journal's bytes: a signature, the files, then the length of all that
// and its checksum.
[[nodiscard]] std::string EncoderJournalAnnulation(const std::vector<FichierAnnulation>& fichiers);
// False when the bytes are not a whole journal (torn, damaged, foreign) or
// name a file outside the journal's folder.
[[nodiscard]] bool DecoderJournalAnnulation(std::string_view octets, std::vector<FichierAnnulation>& fichiers);

// Writes the journal file (replacing any), flushed to disk unless the
// process-wide switch below says otherwise.
[[nodiscard]] Resultat EcrireJournalAnnulation(const std::filesystem::path& chemin, std::string_view octets);
// Removes the journal once the data writes are done.
[[nodiscard]] Resultat SupprimerJournalAnnulation(const std::filesystem::path& chemin);

// What the roll-back of a leftover journal did.
enum class EtatJournal {
    Absent,     // no journal: nothing to do
    Abandonne,  // torn journal dropped: the files were never touched
    Annule,     // the files are back as they were before the interrupted writes
};
// Rolls back the journal at `chemin`, if any: every range back to its old
// bytes, every file back to its old length, flushed, then the journal removed.
[[nodiscard]] Resultat AnnulerJournal(const std::filesystem::path& chemin, EtatJournal& etat);

// Whether journals are flushed to disk (fsync) before the first data write.
// Always on in the program; the benchmarks turn it off to show its cost.
void DefinirSynchronisationJournal(bool synchroniser);
[[nodiscard]] bool SynchronisationJournal();

// Test builds: called after each data write of a journaled group (1 for the
// first); throwing from it stops the writes there, as a crash would, and
// leaves the journal on disk. Empty in the program.
void DefinirPointInterruptionEcritures(std::function<void(int ecriture)> point);
void SignalerEcritureFaite(int ecriture);
