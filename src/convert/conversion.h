#pragma once
// Conversion of a dossier written by an older version to the current record
// layouts and data version. Every file conversion writes its new file under a
// temporary name, syncs it, renames it into place and only then deletes the
// old file, so that a stopped run can be started again without losing records.
#include "common/erreur.h"

#include "storage/enr_dossier_commercial.h"

#include <array>
#include <cstdint>
#include <filesystem>
#include <functional>
#include <string>

inline constexpr int kMsgHp2Absent = kDebutMessagesHP2 + 820;      // built-in text, catalogue missing
inline constexpr int kMsgConversionEchouee = kDebutMessagesHP2 + 821;  // file, system reason
// HP2 message: the dossier's folder whose status cannot be read, nothing
// converted (words: the folder, the system's reason).
inline constexpr int kHp2DossierIllisibleConversion = 1321;
inline constexpr const char* kTexteHp2Absent =
    "Le fichier Message.Hp2 est absent du répertoire d'installation de votre logiciel.";

// The identity record of the releases before the data version: 139 bytes.
inline constexpr std::size_t kLongueurIdentiteSansVersion = 139;

// Data version of an identity file: 0 when it holds fewer than 141 bytes or
// is missing; a file that cannot be read is the failure, naming it.
[[nodiscard]] Resultat VersionDuFichierIdentite(const std::filesystem::path& chemin, int16_t& version);

// Widens every record of `ancien` (length lgAncien) into `nouveau` (lgNouveau):
// old bytes before `position` (1-based), the fill bytes, then the rest.
// Runs only when `nouveau` holds no record and `ancien` exists; when both hold
// records (a stop between the rename and the delete) the old file is removed.
[[nodiscard]] Resultat ElargirEnregistrements(const std::filesystem::path& dossier, const std::string& ancien,
                                              int lgAncien, const std::string& nouveau, int lgNouveau,
                                              int position, char remplissage);

struct Contexte;

// Upgrades association settings written by an older version: the six kinds of
// donation set up when the record has none, the attestation flag made "O" or
// "N", and the nature of each payment mode taken from its label. Needs the
// chart and the journals open in `ctx` for the account and journal look-ups;
// a chart or a catalogue that cannot be read is the failure, `config` then
// not to be written.
[[nodiscard]] Resultat MettreAJourConfigAssociation(const Contexte& ctx, const std::array<std::string, 5>& libellesModes,
                                                      Enr_ConfigAssociation& config);

enum class IssueConversion { Convertie, DejaAJour, SuffixeRefuse, Echec };

// The whole run for the dossier `suffixe` of the program folder: refused
// (SuffixeRefuse) for a suffix that is not one or a folder that is not
// there. An identity file of another length than 141 or 139 bytes, or an old
// file that is not a whole number of its records, stops the run before that
// file is touched; so does a status that the disk will not give (the
// folder's, the catalogue's, a file's), said as that failure, never taken
// for a missing one.
[[nodiscard]] IssueConversion ConvertirDossier(const std::filesystem::path& dossierProgramme,
                                               const std::string& suffixe, Resultat& erreur);

// Test hook: called after each file is renamed into place (before the old
// file is deleted); throwing from it stops the run there as a crash would.
void DefinirPointInterruptionConversion(std::function<void(const std::string& fichier)> point);
