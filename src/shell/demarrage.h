// Start-up and shut-down of the program in the core: the lock file that keeps
// a second copy from starting, the initialisation of the working values and
// settings, the state of the fiscal-year menu entries and the main window's
// caption computed from the working context.
#pragma once
#include "common/erreur.h"
#include "storage/catalogues.h"

#include <filesystem>
#include <string>

struct Contexte;

inline constexpr const char* kNomFichierVerrou = "ACCESS.DND";
inline constexpr const char* kDossierDocumentsTarvo = "Ru dorirur";
// Catalogue messages of the start-up.
inline constexpr int kMsgAucunDossier = 2;
inline constexpr int kMsgProgrammeDejaLance = 87;

// Opens "ACCESS.DND" of the program folder as file 21 and locks it for as
// long as the process runs; message 87 when it cannot be opened or another
// process holds the lock.
[[nodiscard]] Resultat PrendreVerrou(Contexte& ctx);

// The start-up work between the showing of the main window and the dossier
// dialog: documents folder, working date, lock, then (the lock held) this
// program's installed data, defaults, settings read and rewritten, program
// folder made current. An error means the program must end at once: message
// 87, nothing was installed, no settings were read or written; or
// kHp2ParametresIllisibles, the settings file could not be read and nothing
// was written into it (ctx.ParametresIllisibles keeps the exit from writing
// it too). What the
// start-up found on its way (a damaged settings file set aside, a file that
// could not be written) waits in ctx.AvisEnAttente for the window to show.
[[nodiscard]] Resultat InitialiserApplication(Contexte& ctx);

// The catalogue message that ends the program when the lock is refused, read
// without writing anything: from the program folder's "Messages.HP1", else
// from this program's installed one (a folder whose lock could not be taken
// may hold no catalogue yet), else its number.
[[nodiscard]] MessageAAfficher MessageDeFin(const Contexte& ctx, int numero);

// The core part of leaving the program, after the notes are packed: every
// data file but the lock closed, a roll-back still waiting in any dossier
// tried a last time (nothing retries it once the program ends; one still
// waiting goes to `annulation`, for the user to know what the next start
// may find: ReprendreAnnulationsALaFermeture), and the settings rewritten.
[[nodiscard]] Resultat TerminerApplication(Contexte& ctx, Resultat* annulation = nullptr);
// Closing the dossier open in ctx, to open another: every data file but the
// lock closed, and a roll-back still waiting for its files tried a last
// time; one still waiting is said (ReprendreAnnulationsALaFermeture).
[[nodiscard]] Resultat FermerDossier(Contexte& ctx);

// The help file of the program, opened by the help menu.
[[nodiscard]] std::filesystem::path FichierAide(const Contexte& ctx);
// The help could not be shown: its file is missing, or no program of the
// machine opens it (word: the file's path).
inline constexpr int kHp2AideNonAffichee = 1200;
// A child window stayed open when the program closed it: the command that
// needed every window closed does not run (word: the window's title).
inline constexpr int kHp2FenetreResteeOuverte = 1230;

// Which of the four fiscal-year menu entries are enabled for the current year,
// and whether the dashboard comes forward after a year is loaded. Without a
// loaded year (its opening refused) nothing is: neither the entries of a
// year nor its dashboard.
struct EtatMenusExercice {
    bool exerciceCharge = false;
    bool validationExercice = false;    // "E&xercice (partiellement)"
    bool validationEcritures = false;   // "&Ecritures"
    bool ouvertureExercice = false;     // "&Ecritures d'ouverture"
    bool cloture = false;               // "&Clôture de l'exercice"
    bool tableauDeBord = false;
};
[[nodiscard]] EtatMenusExercice EtatMenusDeLExercice(const Contexte& ctx);
// The second start-up option: anything but "N" brings the dashboard forward.
[[nodiscard]] bool TableauDeBordAuChargement(const Contexte& ctx);
// The first start-up option: anything but "N" shows the tip of the day.
[[nodiscard]] bool AstuceAuDemarrage(const Contexte& ctx);

// The main window's caption and the caption of the three configuration
// entries; without a loaded year, the dossier's name and kTitreSansExercice.
inline constexpr const char* kTitreSansExercice = "Aucun exercice ouvert";
struct TitresFenetrePrincipale {
    std::string fenetre;
    std::string configuration;
};
[[nodiscard]] TitresFenetrePrincipale TitresDeLaFenetrePrincipale(const Contexte& ctx);
