// The working context: every value that the program shares between its
// windows and procedures (the open dossier, the fiscal year, the tables in
// memory, the record counts, the hand-over between windows, the open data
// files). Core functions take it by reference, so two dossiers can be open
// side by side in one test.
#pragma once
#include "common/erreur.h"
#include "storage/enr_dossier.h"
#include "storage/enr_dossier_commercial.h"
#include "storage/enr_plan.h"
#include "storage/fichier_donnees.h"

#include <array>
#include <filesystem>
#include <functional>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

class TransactionFichiers;
class FichierJournalAnnulation;

inline constexpr int kMaxJournaux = 20;
inline constexpr int kMaxSecteurs = 9;
inline constexpr int kMaxComptesG = 1000;
inline constexpr int kMaxNumeroFichier = 61;

struct Contexte {
    Contexte();
    Contexte(const Contexte&) = delete;
    Contexte& operator=(const Contexte&) = delete;

    // Folders: the program folder (settings, lock, catalogues, templates,
    // dossier folders) and the user's documents folder.
    std::filesystem::path DossierProgramme;
    std::filesystem::path DossierDocuments;
    std::string TitreApplication = "TARVO GESTION";

    // Open dossier and fiscal year.
    std::string SuffixeDossier;
    std::filesystem::path CheminDossier;   // DossierProgramme / "S-TVB.<suffix>"
    Enr_IdentiteDossier DossierCourant;
    Enr_Exercice ExerciceCourant;
    int16_t NumeroExercice = 0;
    Enr_DossierCommercial DossierCommercialCourant;
    int16_t NumeroDossierCommercial = 0;
    Enr_ConfigAssociation ConfigAssociationCourante;
    int32_t CleDebutExercice = 0;
    int32_t CleFinExercice = 0;
    int32_t CleValidation = 0;
    int16_t SecteurCourant = 0;

    // Program-wide settings.
    std::string DateDuJour;                     // "dd/mm/yy", set once at start-up
    std::string PoliceImpression = "Times New Roman";
    std::string OptionsDemarrage = "NO";
    std::array<Enr_Devise, 2> TableDevises;     // 0 franc, 1 euro
    std::string MotDePasseLogiciel;             // stored form (hash), "" when none
    // The failure that kept the settings file from being read at the start:
    // while it is set, what the file holds is unknown and it is never written.
    Resultat ParametresIllisibles;

    // Tables in memory.
    std::array<Enr_Journal, kMaxJournaux + 1> TableJournaux{};
    std::array<int16_t, kMaxJournaux + 1> OrdreJournaux{};
    std::array<Enr_Journal, kMaxSecteurs + 1> TableSecteurs{};
    std::array<int16_t, kMaxSecteurs + 1> OrdreSecteurs{};
    std::array<int16_t, kMaxComptesG + 1> OrdreComptesG{};

    // Record counts, set by OuvrirFichier.
    int16_t NombreComptesG = 0;
    int16_t NombreComptesA = 0;
    int16_t NombreJournaux = 0;
    int16_t NombreEcritures = 0;
    int16_t NombreLignesEcritures = 0;
    int16_t NombreSecteurs = 0;
    int16_t NombreBudgets = 0;
    int16_t NombreDocumentsSynthese = 0;
    int16_t NombreFournisseurs = 0;
    int16_t NombreDossiersCommerciaux = 0;
    int16_t NombreArticles = 0;
    int16_t NombreClients = 0;
    int16_t NombreFactures = 0;
    int32_t NombreLignesFactures = 0;
    int16_t NombreRecouvrements = 0;
    int16_t NombreCommandes = 0;
    int32_t NombreLignesCommandes = 0;
    int16_t NombreAcomptes = 0;
    int16_t NombreMouvementsStock = 0;
    int16_t NombreCotisations = 0;
    int16_t NombreRecusFiscaux = 0;
    int16_t NombreImmobilisations = 0;
    int16_t NombreLibellesStandard = 0;
    int16_t NombreBanques = 0;
    int16_t NombreVersements = 0;

    // Hand-over between windows.
    std::string CommandeFeuille;
    std::string CodeChoisi;
    int32_t NumeroAOuvrir = 0;
    int16_t ModeRecherche = 0;
    int32_t SaisieEnCours = 0;

    // Data files by their fixed number (index 0 unused).
    std::array<FichierDonnees, kMaxNumeroFichier + 1> fichiers;
    FichierDonnees& fichier(int numero) { return fichiers.at(static_cast<std::size_t>(numero)); }
    const FichierDonnees& fichier(int numero) const { return fichiers.at(static_cast<std::size_t>(numero)); }
    // The all-or-nothing group of writes under way (GardeEcritures), if any:
    // the files opened meanwhile join it.
    TransactionFichiers* TransactionEnCours = nullptr;
    // The dossier's undo journal, kept open between groups of writes.
    std::shared_ptr<FichierJournalAnnulation> JournalAnnulation;

    // The structure letter of the dossier's templates: char(66 + type), "B" for type 0.
    [[nodiscard]] char LettreStructure() const;
    // The screen symbol of the dossier's currency (right-trimmed first three characters).
    [[nodiscard]] std::string SymboleDevise() const;

    // Shows catalogue message N where core code must show one on its way
    // (a missing "Messages.HP2"): the windows set it to AfficherMessage;
    // empty, nothing is shown (tests, the conversion utility).
    std::function<void(int)> SignalerMessage;

    // The first failure of a read that a lenient lookup (the chart, the
    // message catalogue) took for "nothing" since the outermost group of
    // writes or the window's call to the core began. That group refuses to
    // write, and the window says it, so that nothing is made or shown on the
    // answer of a read that failed. Forgotten when the files are closed.
    mutable Resultat EchecLecture;
    // How many watches under way say at their end the failure noted during
    // them (VeilleLectures::Genre::Dite): a box's change handler that runs
    // inside one (a load filling the boxes) notes its failure for it rather
    // than saying it at once.
    mutable int VeillesDites = 0;

    // What the posting's check of its lines keeps of the general (0) and
    // analytic (1) charts: whether each record (from 1) holds an account, as
    // read whole from the chart's open file at its `version`
    // (FichierDonnees::version). Any change made through that file since,
    // its closing or its reopening makes it stale: the chart is read again.
    struct ComptesDuPlan {
        uint64_t version = 0;
        std::vector<bool> tenus;   // index 0 unused
    };
    mutable std::array<ComptesDuPlan, 2> PlansEnMemoire;

    // What the core found and mended on its way without stopping (a derived
    // file rebuilt after damage, a damaged remembered value set aside), for
    // the window that started the work to show once it ends, then clear.
    std::vector<Erreur> AvisEnAttente;

    // Lines 8 and 9 of the settings file, written back exactly as they were read.
    std::array<std::string, 2> LignesReservees;
};

// Notes the failure of a read that a lenient lookup answered "nothing" for
// (the first one is kept): see Contexte::EchecLecture.
inline void NoterEchecLecture(const Contexte& ctx, const Erreur& erreur)
{
    if (!ctx.EchecLecture) ctx.EchecLecture = erreur;
}

// Watches the lenient lookups of a stretch of code that must not rest on a
// read that failed (a form filled from the files, a report's figures, a
// window's call to the core): `echec` gives the first such failure since the
// watch began. A failure noted before it stays the first one when it ends.
// A watch is Dite when its owner says what it noted once it ends (a load, a
// report), Muette when the failure is only looked at on a refusal
// (appelerNoyau).
class VeilleLectures {
public:
    enum class Genre { Dite, Muette };
    explicit VeilleLectures(const Contexte& ctx, Genre genre = Genre::Dite);
    ~VeilleLectures();
    VeilleLectures(const VeilleLectures&) = delete;
    VeilleLectures& operator=(const VeilleLectures&) = delete;
    [[nodiscard]] Resultat echec() const { return m_ctx.EchecLecture; }

private:
    const Contexte& m_ctx;
    Resultat m_avant;
    bool m_dite;
};

// True while a fiscal year is loaded: a year chosen with its dates read, and
// the commercial dossier that its preparation opens last named by a valid
// code. The windows of a year, and the menu entries that reach them, need it.
[[nodiscard]] bool ExerciceCharge(const Contexte& ctx);
// Leaves the fiscal year and the commercial dossier after a refused opening
// (or before another is prepared): every data file but the lock closed and
// what they had loaded forgotten, so that no window shows a year that is not
// loaded and no file of a commercial dossier can be named. The dossier stays
// open, and NumeroExercice keeps the year chosen, which the repair checks.
void OublierExercice(Contexte& ctx);

// Amounts with the dossier's currency symbol ("O" in avecDevise adds it; a
// zero amount gives an empty text).
[[nodiscard]] std::string TexteMontant(const Contexte& ctx, double montant, std::string_view format,
                                       std::string_view avecDevise);
[[nodiscard]] std::string TexteMontantDevise(const Contexte& ctx, double montant, std::string_view format);
// The periods of the current fiscal year (0 opening, 1-12 months, 13 closing).
[[nodiscard]] std::string FinPeriode(const Contexte& ctx, int periode);
[[nodiscard]] std::string DebutPeriode(const Contexte& ctx, int periode);
[[nodiscard]] std::string LibellePeriode(const Contexte& ctx, int periode);
