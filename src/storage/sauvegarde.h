// Zip backup of a dossier folder (every file but the balance files, which
// are rebuilt from the lines, and the program's working files) and its
// restore. Entries are stored as "S-TVB.<suffix>/<file>", the file's name
// byte for byte; a restore also takes the old program's backups ("\"
// separators, names in another case, entries without the folder).
#pragma once
#include "common/erreur.h"

#include <filesystem>
#include <functional>
#include <string>
#include <vector>

// Catalogue numbers of the backup and restore.
inline constexpr int kMsgRestaurationImpossible = 50;   // no identity file of this dossier in the zip
inline constexpr int kMsgRestaurationTerminee = 73;
inline constexpr int kMsgSauvegardeTerminee = 74;
// HP2: a backup refused before anything is written (words: the backup, why).
inline constexpr int kHp2SauvegardeRefusee = 1144;
// HP2: a backup not made, since it could not be restored (words: the suffix, why).
inline constexpr int kHp2SauvegardeNonFaite = 1143;
// HP2: a restore stopped halfway (a crash, a power cut) was undone at the
// start: the dossier is back as it was before it (word: the suffix).
inline constexpr int kHp2RestaurationInterrompue = 1197;
// HP2: a restore not made, the dossier left as it was before it (words: the
// suffix, the file and reason that stopped it).
inline constexpr int kHp2RestaurationNonFaite = 1193;
// HP2: a restore made, the restored dossier in place, but the disk did not
// confirm its name and the old dossier could not take its place back
// (words: the suffix, the file and reason).
inline constexpr int kHp2RestaurationNonConfirmee = 1194;
// HP2: a folder in a dossier's place that is not whole, found at the start
// beside the copies that a stopped restore or duplication left: the first
// whole copy put in its place, every other folder kept under a name of its
// own (words: the suffix, what was done and the names kept).
inline constexpr int kHp2DossierIncompletRetabli = 1198;
// HP2: a restore stopped once its copy was in the dossier's place (or made
// and not yet said): the backup's copy is now the dossier (words: the
// suffix, what was kept aside, or nothing).
inline constexpr int kHp2RestaurationMiseEnPlace = 1201;
// HP2: a copy of a dossier found beside the whole dossier in its place, not
// left by a restore under way: kept under a name of its own (words: the
// suffix, the names kept).
inline constexpr int kHp2CopieDossierConservee = 1202;
// HP2: what a stopped restore or duplication left of a dossier could not be
// read: nothing deleted, set aside or put in place (words: the folder, the
// file and reason).
inline constexpr int kHp2RetablissementIllisible = 1203;
// HP2: a restore made, whose finishing step then failed (word: the suffix);
// the failure is said after it.
inline constexpr int kHp2RestaurationFaiteInachevee = 1204;
// HP2: a restore stopped before its copy was whole, while no dossier was in
// its place: the copy removed, and still no dossier (word: the suffix).
inline constexpr int kHp2RestaurationCoupeeSansDossier = 1205;
// HP2: a restore made, whose dossier cannot be opened until its files are of
// this program's version, as the message before it said (word: the suffix).
inline constexpr int kHp2RestaurationFaiteNonOuverte = 1206;
// HP2: no dossier in its place, and what a stopped restore left of the old one
// is not a folder: kept under a name of its own (words: the suffix, the names).
inline constexpr int kHp2DossierAbsentCopieConservee = 1207;
// What the name of a folder kept aside by the start ends with (then "-2", "-3"...).
inline constexpr const char* kFinDossierConserve = ".conserve";
// The signs that a restore writes in its copy: the first once every file of
// the copy is extracted, checked and on the disk (only a whole copy has it),
// the second in its place once the disk has confirmed the dossier's new name,
// until the user is told the restore made (ConclureRestauration). The start tells by them which folder is the backup's copy and how far the
// restore went. Working files: never in a backup, never copied.
inline constexpr const char* kSigneCopieEntiere = "RESTAURATION_ENTIERE~";
inline constexpr const char* kSigneRestaurationFaite = "RESTAURATION_FAITE~";
// What a start writes in each copy that keeps its working name beside a
// folder that is not whole in the dossier's place, once it has said that
// none is deleted: whatever a later start finds in the dossier's place (a
// dossier made in that folder since), a copy that bears it is set aside,
// never deleted. A copy put in the dossier's place loses it. Working file.
inline constexpr const char* kSigneCopieGardee = "COPIE_GARDEE~";
// HP2: a backup not made of a dossier that cannot be read, its identity or
// its list of years lost (words: the suffix, the damaged file and why).
inline constexpr int kHp2SauvegardeDossierIllisible = 1183;

// The expanded size of a whole backup: 99 full years stay well below.
inline constexpr unsigned long long kTailleMaxSauvegarde = 4ull << 30;

using Progression = std::function<void(int pourcent)>;

// "S-TVB.ABC [2024-03-05 14h30].zip" for a backup made at that time.
[[nodiscard]] std::string NomSauvegardeParDefaut(const std::string& suffixe, int annee, int mois, int jour,
                                                 int heure, int minute);

// Builds "S-TVB.<suffix>.zip" in the dossier folder (replacing the previous
// one) and gives its path. The caller packs the notes first. The files are
// held to the restore's bounds first: a folder that the restore would refuse
// (a file larger than its records or the foreign-file bound allow, more files
// than the dossier can hold, more bytes than a backup, a name that cannot be
// restored) gives kHp2SauvegardeNonFaite and no zip. So does a dossier whose
// identity cannot be read or whose list of years was lost beside its years'
// files (kHp2SauvegardeDossierIllisible): the restore would refuse it.
// The zip is synced before it takes its name, and its folder after.
[[nodiscard]] Resultat ConstruireSauvegarde(const std::filesystem::path& dossierProgramme,
                                            const std::string& suffixe, std::filesystem::path& zipConstruit,
                                            const Progression& progression = {});

// Restores the zip into dossier `suffixe`: every entry is checked (no
// absolute path, no "..", regular files only, inside the dossier folder),
// then the whole archive before anything is written (each file once, the
// dossier's files no larger expanded than their records allow and the
// others than kTailleMaxFichierDossier, no more files than a dossier with
// the archive's commercial dossiers holds, kTailleMaxSauvegarde bytes in
// all: else kHp2SauvegardeRefusee), extracted into a new folder beside the
// dossier (never past the size each entry states), the identity record is
// checked there as the opening checks it, and so is the list of years
// (refused when it is missing or empty beside years' files,
// ListeExercicesPerdue); the copy is synced and signed whole
// (kSigneCopieEntiere), and only then takes the old one's place. On any
// failure the old dossier stays whole. Gives message 50 when the zip holds
// no identity file of this dossier, or a damaged one; a file that the
// system cannot read (the zip, an extracted file) is a system failure,
// naming it. The balance files and the program's working files in a backup
// are left out, as the backup leaves them; the restored dossier carries the
// mark of SoldesARecalculer until the caller has rebuilt its balances.
// An earlier restore of the dossier still signed made is concluded before
// anything is extracted: this one replaces it.
// When it returns, the restored dossier is on the disk under its name, its
// copy signed done (kSigneRestaurationFaite) until ConclureRestauration:
// every file synced before the old dossier is moved away, the program folder
// synced before anything of the old one is deleted. Stopped at any point,
// the dossier is there, the old one or the restored one, whole (see
// RetablirDossiersInterrompus). A failure says what is in place: the old
// dossier (kHp2RestaurationNonFaite, or the refusals above), or, when the
// disk did not confirm the new name and the old dossier could not take its
// place back, the restored one (kHp2RestaurationNonConfirmee), whose opening
// then finishes the restore. A failure that leaves the old dossier out of
// its place is a plain system failure: RetablirDossiersInterrompus puts it back.
[[nodiscard]] Resultat RestaurerSauvegarde(const std::filesystem::path& dossierProgramme,
                                           const std::string& suffixe, const std::filesystem::path& zip,
                                           const Progression& progression = {});
// Once the user is told the restore made: what is left of the old dossier
// removed, then the sign of the restore, on the disk. A failure leaves both
// for the next start, which says the restore made. Nothing is done while the
// dossier in place is not whole and a whole copy lies beside it: the start's
// recovery puts that copy back. A copy that a start kept (kSigneCopieGardee)
// stays, for the next start to set aside.
[[nodiscard]] Resultat ConclureRestauration(const std::filesystem::path& dossierProgramme, const std::string& suffixe);
// Once notice `avis` of RetablirDossiersInterrompus has reached the user:
// when it says the backup's copy now the dossier (kHp2RestaurationMiseEnPlace,
// kHp2DossierIncompletRetabli), the restore concluded; nothing for any other.
[[nodiscard]] Resultat ConclureRestaurationDite(const std::filesystem::path& dossierProgramme, const Erreur& avis);

// What a restore or a duplication stopped halfway (a crash, a power cut, a
// disk that failed) leaves beside the dossiers, put right before they are
// listed, one step at a time, each step on the disk before the next, so that
// a stop between two is put right the same way:
// - a restore whose copy is in the dossier's place but not confirmed is
//   undone when the old dossier beside it is whole (kHp2RestaurationInterrompue);
//   else the copy stays, the old one kept under a name of its own;
// - a restore confirmed, or whose copy is the only whole one, leaves that copy
//   as the dossier (kHp2RestaurationMiseEnPlace), its sign confirmed: it goes
//   once the user is told (ConclureRestaurationDite), so that a stop or a
//   failure before has the next start say it again;
// - a dossier missing while its ".ancien~" folder is there gets it back
//   (kHp2RestaurationInterrompue); an ".ancien~" that is not a folder never
//   takes its place, kept under a name of its own (kHp2DossierAbsentCopieConservee);
// - a restore copy beside the whole dossier (unsigned: cut short) is removed
//   (kHp2RestaurationInterrompue), as is a duplication's copy (its source is
//   whole elsewhere); with no dossier in its place too (kHp2RestaurationCoupeeSansDossier);
// - an ".ancien~" beside a whole dossier that no restore signed is kept under
//   a name of its own (kHp2CopieDossierConservee): it may be the real dossier;
// - beside a folder that is not whole, whatever its sign says, nothing is
//   deleted: the other copies and that folder are kept under names ending
//   kFinDossierConserve, and the first whole copy takes its place
//   (kHp2DossierIncompletRetabli); a restore's copy put there is confirmed,
//   and concluded once that is said. A copy that keeps its working name then
//   (no name left to set it aside, a step that failed) is signed kept
//   (kSigneCopieGardee);
// - a copy signed kept is never deleted, whatever stands in the dossier's
//   place later (a dossier made in that folder since): where a leftover would
//   go, it is set aside and said kept (kHp2CopieDossierConservee).
// "Whole" is what the opening's identity check accepts, of the folder that a
// link leads to, and for a restore's copy its sign too (the old dossier beside
// a copy in place has none). A read that fails (a folder's status, a sign, an
// identity) stops the dossier's recovery there, nothing done on it
// (kHp2RetablissementIllisible). Gives what the user is told, dossier by
// dossier: those notices, and the failure of each dossier that could not be
// put right, the others put right all the same. What could not be set aside
// is named in the notice as keeping its name.
[[nodiscard]] std::vector<Erreur> RetablirDossiersInterrompus(const std::filesystem::path& dossierProgramme);

// The copies of dossier `suffixe` that lie beside its folder, sorted: those
// that a restore or a duplication left (which the start's recovery speaks of)
// and those that the start kept aside (kFinDossierConserve). A program folder
// that cannot be read is an error naming it: nothing is known.
[[nodiscard]] Resultat CopiesDuDossierACote(const std::filesystem::path& dossierProgramme, const std::string& suffixe,
                                            std::vector<std::filesystem::path>& copies);

// A dossier whose balances could not be rebuilt, or are not yet rebuilt
// after a restore, carries this mark; the preparation of a fiscal year
// rebuilds them and removes it. The mark is on the disk when this returns,
// and so is its removal.
void MarquerSoldesARecalculer(const std::filesystem::path& cheminDossier, bool marque);
// Whether the mark is there; a status of it that cannot be read is an error
// naming it, never "no mark" (the balances would go unrebuilt).
[[nodiscard]] Resultat SoldesARecalculer(const std::filesystem::path& cheminDossier, bool& marque);
