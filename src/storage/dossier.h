// Accounting dossiers: the three-character suffix, the dossier folders of the
// program folder, creation with its 99 fiscal-year slots, the identity record,
// the data-version check, deletion and the structure list "LIST-STR.TVB".
// The suffix becomes a folder and file name, so it is checked here again
// before any path is built from it, whatever the window let through.
#pragma once
#include "common/erreur.h"
#include "storage/controle_enregistrements.h"
#include "storage/enr_dossier.h"

#include <array>
#include <cstdint>
#include <filesystem>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

struct Contexte;

// Catalogue messages of the dossier dialogs (HP1).
inline constexpr int kMsgDateOuvertureInvalide = 35;
inline constexpr int kMsgNombreSecteurs = 45;
inline constexpr int kMsgAideCreerDossier = 137;
// HP2 texts of the dossier dialogs.
inline constexpr int kHp2AdresseEditeur = 20;
inline constexpr int kHp2QuestionCreerDossier = 139;
inline constexpr int kHp2QuestionSupprimerDossier = 140;
inline constexpr int kHp2VersionTropRecente = 163;
inline constexpr int kHp2ConversionEchouee = 164;
// HP2: dossiers of the list whose identity cannot be read (word: each
// dossier with its identity file and the damage).
inline constexpr int kHp2DossiersIllisibles = 1181;
// HP2: a folder without its identity in a dossier's place, which the start
// left as it was beside the copies of the dossier that it kept (words: the
// suffix, where those copies are): no dossier is created over it.
inline constexpr int kHp2DossierIncompletACote = 1208;
// HP2: the program folder's listing stopped part way (words: the folder,
// the system's reason); the dossiers read before it are listed.
inline constexpr int kHp2ListeDossiersIncomplete = 1245;

// Exactly three characters, each A-Z or 0-9.
[[nodiscard]] bool SuffixeValide(std::string_view suffixe);
// What a suffix box keeps of any text (typed, pasted, set by code): letters
// turned to capitals (accents dropped), every other character but A-Z and
// 0-9 removed, cut to three characters.
[[nodiscard]] std::string FiltrerSuffixe(std::string_view texte);
// The dossier folder of a suffix: program folder / "S-TVB." + suffix; empty
// when the suffix is not valid.
[[nodiscard]] std::filesystem::path CheminDossierDe(const Contexte& ctx, std::string_view suffixe);
// Sets SuffixeDossier and CheminDossier; an invalid suffix empties both and
// is refused.
[[nodiscard]] Resultat DefinirSuffixe(Contexte& ctx, std::string_view suffixe);

// A row of the dossier list: code, right-trimmed name, currency byte; for a
// dossier whose identity cannot be read, what is wrong with it; for a folder
// that the start left without its identity beside copies of the dossier,
// what its opening says instead (AvisDossierIncomplet).
struct LigneDossier {
    std::string code;
    std::string nom;
    uint8_t devise = 0;
    std::optional<Dommage> illisible;
    std::optional<Erreur> incomplet;
};
// The dossiers of the program folder ("S-TVB.???" folders), sorted by code.
// A folder whose identity file is missing or empty is removed when it holds
// nothing else, unless a copy of the dossier lies beside it
// (CopiesDuDossierACote): it is then listed without a name, as it is, with
// what its opening says in `incomplet`.
// A folder that holds other files without a readable identity
// (IdentiteIllisible) is kept as it is, nothing written, and listed without
// a name, its damage in `illisible`. A listing of the program folder that
// the disk stops is said (kHp2ListeDossiersIncomplete), `lignes` holding
// the dossiers read before it.
[[nodiscard]] Resultat ListerDossiers(Contexte& ctx, std::vector<LigneDossier>& lignes);
// The notice naming every dossier of the list that cannot be read; nothing
// when each one can.
[[nodiscard]] std::optional<Erreur> AvisDossiersIllisibles(const std::vector<LigneDossier>& lignes);
// What opening dossier `suffixe` says instead of creating a dossier in its
// folder, when that folder has no identity (missing or empty) while copies of
// the dossier lie beside it: the start spoke of it, and a dossier made there
// would pass for the real one beside the copies that hold its data
// (kHp2DossierIncompletACote, naming where they are). A status or a folder
// that cannot be read is the error naming it. Nothing for any other folder.
[[nodiscard]] std::optional<Erreur> AvisDossierIncomplet(const Contexte& ctx, std::string_view suffixe);

// Reads record 1 of file 1 into DossierCourant; `longueur` receives the file
// length in bytes (0 for a new dossier).
[[nodiscard]] Resultat LireIdentite(Contexte& ctx, int64_t& longueur);
// Writes DossierCourant as record 1 of file 1.
[[nodiscard]] Resultat EcrireIdentite(Contexte& ctx);

// The identity proposed for a new dossier created on `dateDuJour` ("dd/mm/yy").
[[nodiscard]] Enr_IdentiteDossier IdentiteParDefaut(std::string_view dateDuJour);
// Creates the folder of the dossier SuffixeDossier (nothing when it exists).
[[nodiscard]] Resultat CreerDossier(Contexte& ctx);
// When file 7 is missing or empty: 99 blank fiscal years, year 1 from the
// opening date, written whole at once (a kill leaves no part of it). Refused,
// nothing written, when the folder holds fiscal-year files: the years' dates
// are then lost, not new (ListeExercicesPerdue).
[[nodiscard]] Resultat CreerExercices(Contexte& ctx);
// The subfolders of a dossier's documents folder: PDF of the sales documents
// and reports, of orders, of the association's letters and receipts.
inline constexpr std::array<std::string_view, 3> kSousDossiersDocuments{"Factures", "Commandes", "Association"};
// "Ru dorirur/<suffix>" and its subfolders in the documents folder.
[[nodiscard]] Resultat CreerDossiersDocuments(Contexte& ctx);
// Deletes every file of the dossier folder and the folder. The documents
// folder of the dossier stays. A file or a listing that the disk refuses is
// said, naming it: the folder is then still there. A roll-back waiting for
// the dossier's files ends with them (TerminerAnnulationsDuDossier), said in
// ctx.AvisEnAttente when its files were not back.
[[nodiscard]] Resultat SupprimerDossier(Contexte& ctx, std::string_view suffixe);

// The identity as the user typed it in the identity dialog.
struct SaisieIdentite {
    std::string nom, adresse1, adresse2, adresse3;
    std::string dateOuverture;   // as typed
    std::string secteurs;        // as typed
    uint8_t devise = 1;
    int16_t typeStructure = 0;
};
// Checks the typed identity (sectors 1 to 9: message 45; a real date:
// message 35), stores it into DossierCourant with the opening date on the
// first of its month, and writes record 1 of file 1. Nothing is written on
// a refusal.
[[nodiscard]] Resultat EnregistrerIdentite(Contexte& ctx, const SaisieIdentite& saisie);

// Where a dossier's data version stands against this program's.
enum class EtatVersion { AJour, TropRecente, AConvertir };
// Reads record 1 of file 1 again (a file shorter than 140 bytes counts as
// version 0) and compares its version with 70.
[[nodiscard]] EtatVersion VerifierVersion(Contexte& ctx, int16_t& version);

// The structure list of the program folder, one name a line (CR LF or LF).
// A missing or empty list is first written with the single line "Association".
// `lignes` holds at least that line; a list that exists but cannot be read
// (it is then left as it is) or that cannot be written is reported.
[[nodiscard]] Resultat LireListeStructures(const Contexte& ctx, std::vector<std::string>& lignes);
// The structure type to show: 0 when `type` is negative or past the list.
[[nodiscard]] int16_t TypeStructureValide(int16_t type, std::size_t nombreLignes);

// The euro symbols as their three boxes hold them: each turned to capitals,
// padded or cut to three characters in its place; the counter-value flag.
void DefinirSymbolesEuro(Contexte& ctx, const std::string& ecran, const std::string& ecranFixe,
                         const std::string& impression, bool correspondance);
// Key filter of the euro symbol boxes: capitals, then codes 32-64 and 91-126 dropped.
void FiltrerSymboleDevise(char32_t& code);

// An address that may be opened with the desktop: http or https only.
[[nodiscard]] bool AdresseWebSure(std::string_view adresse);

// The row a key pressed in a list of codes selects: the next one after
// `courante` (wrapping to the first) whose code begins with the key in
// capitals; -1 when none does.
[[nodiscard]] int LigneSuivanteParInitiale(const std::vector<std::string>& codes, int courante, char32_t touche);
