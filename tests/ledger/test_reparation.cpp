// Compaction of the line file, its safety against interruptions, and the
// repair and optimisation commands.
#include "support/dossier_exemple.h"

#include "ledger/comptabilisation.h"
#include "ledger/controle_exercice.h"
#include "ledger/ecriture_modif.h"
#include "ledger/exercice.h"
#include "ledger/index_ecritures.h"
#include "ledger/recherche_ecritures.h"
#include "ledger/reparation.h"
#include "ledger/soldes.h"
#include "ledger/soldes_exercice.h"
#include "storage/registre.h"
#include "support/instantane_dossier.h"

#include <algorithm>
#include <bit>
#include <functional>
#include <tuple>

namespace {

using namespace exemple;

std::vector<Enr_LigneEcriture> lignesDuFichier(const Contexte& ctx)
{
    std::vector<Enr_LigneEcriture> v(std::size_t(ctx.NombreLignesEcritures));
    for (std::size_t k = 0; k < v.size(); ++k)
        EXPECT_FALSE(ctx.fichier(Fic_LignesEcritures).lire(int64_t(k + 1), v[k]));
    return v;
}

Enr_Ecriture ecriture(const Contexte& ctx, int16_t numero)
{
    Enr_Ecriture e;
    EXPECT_FALSE(ctx.fichier(Fic_Ecritures).lire(numero, e));
    return e;
}

void blanchirLignes(Contexte& ctx, int16_t premiere, int16_t derniere)
{
    for (int16_t k = premiere; k <= derniere; ++k)
        ASSERT_FALSE(ctx.fichier(Fic_LignesEcritures).ecrire(k, Enr_LigneEcriture{}));
}

// Four entries as the posting road leaves them: one with its credit line first,
// one deleted, one shortened (a blank line left behind), one lettered.
void saisirAnnee(Contexte& ctx)
{
    AjouterEcritureExemple(ctx, "15/03/05", kHA, "HA0001", "Achat",
                           {LigneExemple(kFournisseurs, 0, 100), LigneExemple(kAchats, 60, 0, 1, 1),
                            LigneExemple(kAchats, 40, 0, 2, 2)});
    AjouterEcritureExemple(ctx, "02/03/05", kOD, "OD0001", "A supprimer",
                           {LigneExemple(kAchats, 10, 0), LigneExemple(kFournisseurs, 0, 10)});
    ASSERT_FALSE(DecumulerLignes(ctx, 4, 5));
    blanchirLignes(ctx, 4, 5);
    Enr_Ecriture e = ecriture(ctx, 2);
    e.Piece = "";
    e.Libelle = kLibelleEcritureSupprimee;
    e.PremiereLigne = 0;
    e.DerniereLigne = -1;
    ASSERT_FALSE(ctx.fichier(Fic_Ecritures).ecrire(2, e));

    AjouterEcritureExemple(ctx, "15/03/05", kCA, "CA0001", "Raccourcie",
                           {LigneExemple(kCaisse, 25, 0), LigneExemple(kCaisse, 5, 0), LigneExemple(kBanque, 0, 30)});
    ASSERT_FALSE(DecumulerLignes(ctx, 6, 8));
    Enr_LigneEcriture debit = LigneExemple(kCaisse, 30, 0);
    Enr_LigneEcriture credit = LigneExemple(kBanque, 0, 30);
    debit.Ecriture = credit.Ecriture = 3;
    debit.Periode = credit.Periode = 3;
    ASSERT_FALSE(ctx.fichier(Fic_LignesEcritures).ecrire(6, debit));
    ASSERT_FALSE(ctx.fichier(Fic_LignesEcritures).ecrire(7, credit));
    blanchirLignes(ctx, 8, 8);
    e = ecriture(ctx, 3);
    e.DerniereLigne = 7;
    ASSERT_FALSE(ctx.fichier(Fic_Ecritures).ecrire(3, e));
    ASSERT_FALSE(CumulerLignes(ctx, 6, 7));

    AjouterEcritureExemple(ctx, "01/01/05", kBQ, "BQ0001", "Lettrée",
                           {LigneExemple(kClients, 0, 7.5, 1, 3, "B  "), LigneExemple(kBanque, 7.5, 0, 1)});
    int16_t faire = 1;
    ASSERT_FALSE(IndexerEcritures(ctx, faire, kModeReconstruire));
}

// What the user must find again: each entry's header and the set of its lines
// (their order inside an entry may change), the date order, and the balances.
struct Annee {
    std::vector<std::tuple<std::string, int16_t, std::string, int16_t, std::string, std::string>> entetes;
    std::vector<std::vector<std::string>> lignes;
    std::vector<int16_t> ordreDates;
    std::string soldesGeneraux, soldesAnalytiques;
};

std::string octetsFichier(const Contexte& ctx, int fichier)
{
    std::string octets;
    EXPECT_FALSE(lireFichierEntier(CheminFichier(ctx, fichier), octets));
    return octets;
}

Annee photographier(const Contexte& ctx)
{
    Annee a;
    for (int16_t j = 1; j <= ctx.NombreEcritures; ++j) {
        const Enr_Ecriture e = ecriture(ctx, j);
        a.entetes.emplace_back(e.Date, e.Periode, e.Piece, e.Journal, e.Libelle, e.Valide);
        std::vector<std::string> lignes;
        for (int16_t k = e.PremiereLigne; k <= e.DerniereLigne; ++k) {
            Enr_LigneEcriture l;
            EXPECT_FALSE(ctx.fichier(Fic_LignesEcritures).lire(k, l));
            EXPECT_EQ(l.Ecriture, j);
            lignes.push_back(ecrire(l));
        }
        std::sort(lignes.begin(), lignes.end());
        a.lignes.push_back(lignes);
    }
    const std::string index = octetsFichier(ctx, Fic_IndexEcritures);
    for (std::size_t k = 0; k + 1 < index.size(); k += 4)
        a.ordreDates.push_back(codec::lireEntier<int16_t>(reinterpret_cast<const uint8_t*>(index.data()) + k));
    a.soldesGeneraux = octetsFichier(ctx, Fic_SoldesGeneraux);
    a.soldesAnalytiques = octetsFichier(ctx, Fic_SoldesAnalytiques);
    return a;
}

void attendreMemeAnnee(const Annee& attendu, const Annee& trouve)
{
    EXPECT_EQ(trouve.entetes, attendu.entetes);
    EXPECT_EQ(trouve.lignes, attendu.lignes);
    EXPECT_EQ(trouve.ordreDates, attendu.ordreDates);
    // The amounts of this year add up exactly whatever the order of the lines.
    EXPECT_EQ(trouve.soldesGeneraux, attendu.soldesGeneraux);
    EXPECT_EQ(trouve.soldesAnalytiques, attendu.soldesAnalytiques);
}

// The balances of the loaded year are those that a rebuild from its lines gives.
void attendreSoldesDesLignes(Contexte& ctx)
{
    const std::string generaux = octetsFichier(ctx, Fic_SoldesGeneraux);
    const std::string analytiques = octetsFichier(ctx, Fic_SoldesAnalytiques);
    ASSERT_FALSE(ReconstruireSoldes(ctx));
    // Compared whole, not printed: the files run to megabytes.
    EXPECT_TRUE(octetsFichier(ctx, Fic_SoldesGeneraux) == generaux) << "soldes généraux";
    EXPECT_TRUE(octetsFichier(ctx, Fic_SoldesAnalytiques) == analytiques) << "soldes analytiques";
}

// Two entries of two lines in January: the first labelled `libelle`, then
// "Après" right behind it.
void deuxEcritures(Contexte& ctx, const char* libelle)
{
    AjouterEcritureExemple(ctx, "05/01/05", kOD, "OD0001", libelle,
                           {LigneExemple(kBanque, 135.32, 0), LigneExemple(kCaisse, 0, 135.32)});
    AjouterEcritureExemple(ctx, "07/01/05", kOD, "OD0002", "Après",
                           {LigneExemple(kCaisse, 4, 0), LigneExemple(kBanque, 0, 4)});
}

// The year's entries, lines and balances, end to end.
std::string octetsExercice(const Contexte& ctx)
{
    std::string octets;
    for (const int f : {Fic_Ecritures, Fic_LignesEcritures, Fic_SoldesGeneraux, Fic_SoldesAnalytiques})
        octets += octetsFichier(ctx, f);
    return octets;
}

struct Interruption {};

} // namespace

TEST_F(DossierExemple, LOptimisationRangeLesLignesParEcritureDebitsDAbord)
{
    saisirAnnee(ctx());
    ASSERT_EQ(ctx().NombreLignesEcritures, 10);
    const Annee avant = photographier(ctx());
    ASSERT_FALSE(OptimiserFichierEcritures(ctx()));

    EXPECT_EQ(ctx().NombreLignesEcritures, 7);
    const std::vector<Enr_LigneEcriture> l = lignesDuFichier(ctx());
    struct Attendu { int16_t ecriture, compte; double debit, credit; };
    const Attendu attendu[] = {
        {1, kAchats, 60, 0}, {1, kAchats, 40, 0}, {1, kFournisseurs, 0, 100},   // credit 100 moved after the debits
        {3, kCaisse, 30, 0}, {3, kBanque, 0, 30},                                // blank line dropped
        {4, kBanque, 7.5, 0}, {4, kClients, 0, 7.5},
    };
    ASSERT_EQ(l.size(), std::size(attendu));
    for (std::size_t k = 0; k < l.size(); ++k) {
        SCOPED_TRACE(k + 1);
        EXPECT_EQ(l[k].Ecriture, attendu[k].ecriture);
        EXPECT_EQ(l[k].CompteG, attendu[k].compte);
        EXPECT_EQ(l[k].Debit, attendu[k].debit);
        EXPECT_EQ(l[k].Credit, attendu[k].credit);
    }
    const std::pair<int16_t, int16_t> plages[] = {{1, 3}, {4, 3}, {4, 5}, {6, 7}};
    for (int16_t j = 1; j <= 4; ++j) {
        const Enr_Ecriture e = ecriture(ctx(), j);
        EXPECT_EQ(std::pair(e.PremiereLigne, e.DerniereLigne), plages[j - 1]) << j;
    }
    attendreMemeAnnee(avant, photographier(ctx()));
    EXPECT_FALSE(std::filesystem::exists(ctx().CheminDossier / "LGN61.EXE"));
    EXPECT_FALSE(std::filesystem::exists(ctx().CheminDossier / "ECR61.EXE"));
}

TEST_F(DossierExemple, UnFichierDeTravailOublieNeLaisseAucuneLignePerimee)
{
    saisirAnnee(ctx());
    const Annee avant = photographier(ctx());
    // A longer work file left by an earlier run, full of lines of another state.
    std::string perime;
    for (int k = 0; k < 50; ++k) perime += ecrire(LigneExemple(kAttente, 999, 0));
    ecrireTexteBrut(ctx().CheminDossier / "LGN61.EXE", perime);
    ASSERT_FALSE(OptimiserFichierEcritures(ctx()));
    EXPECT_EQ(ctx().NombreLignesEcritures, 7);
    EXPECT_EQ(std::filesystem::file_size(CheminFichier(ctx(), Fic_LignesEcritures)), 7u * 82);
    attendreMemeAnnee(avant, photographier(ctx()));
}

// The optimisation is stopped after each of its writes in turn, then the
// repair runs: either at once in the same session, or after a restart.
TEST_F(DossierExemple, UneOptimisationInterrompueEstRattrapeeParLaReparation)
{
    for (int etape = 1; etape <= 5; ++etape) {
        for (const bool redemarrage : {false, true}) {
            SCOPED_TRACE(testing::Message() << "étape " << etape << (redemarrage ? ", après redémarrage" : ""));
            auto session = std::make_unique<Contexte>();
            session->DossierProgramme = ctx().DossierProgramme;
            session->DossierDocuments = ctx().DossierDocuments;
            const std::string suffixe = "C" + std::to_string(etape) + (redemarrage ? "R" : "S");
            preparerDossier(*session, suffixe);
            OptionsDossierExemple options;
            options.suffixe = suffixe;
            CreerDossierExemple(*session, options);
            ChargerDossierExemple(*session);
            saisirAnnee(*session);
            const Annee avant = photographier(*session);

            DefinirPointInterruption([etape](int e) {
                if (e == etape) throw Interruption{};
            });
            EXPECT_THROW((void)OptimiserFichierEcritures(*session), Interruption);
            DefinirPointInterruption({});

            if (redemarrage) {
                session = std::make_unique<Contexte>();
                session->DossierProgramme = ctx().DossierProgramme;
                preparerDossier(*session, suffixe);
                ChargerDossierExemple(*session);
            }
            SuiteCommande suite;
            ASSERT_FALSE(ReparerFichiers(*session, suite));
            EXPECT_TRUE(suite.executee);
            attendreMemeAnnee(avant, photographier(*session));
            // The work files are gone, and a new optimisation runs to its end.
            EXPECT_FALSE(std::filesystem::exists(session->CheminDossier / ("LGN61." + suffixe)));
            EXPECT_FALSE(std::filesystem::exists(session->CheminDossier / ("ECR61." + suffixe)));
            ASSERT_FALSE(OptimiserFichierEcritures(*session));
            EXPECT_EQ(session->NombreLignesEcritures, 7);
            attendreMemeAnnee(avant, photographier(*session));
        }
    }
}

// Packing the lines of a year whose entries hold its 32767 lines puts an
// entry without lines after the last of them, where its first line would not
// hold in 16 bits: the optimisation, and the deletion that runs it, leave the
// year openable and every line with its entry.
TEST_F(DossierExemple, DesLignesTasseesJusquALaLimiteLaissentLExerciceOuvrable)
{
    RemplirAvantUneEcritureSansLignes(ctx());
    ASSERT_FALSE(ControlerOuvertureExercice(ctx(), 1));
    FermerFichiers(ctx());
    const InstantaneDossier plein = PrendreInstantane(ctx().CheminDossier);

    struct Cas {
        const char* nom;
        std::function<Resultat(Contexte&)> tasser;
    };
    const Cas cas[] = {
        {"l'optimisation",
         [](Contexte& c) {
             SuiteCommande suite;
             return OptimiserEcritures(c, suite);
         }},
        {"la suppression de l'écriture sans lignes",
         [](Contexte& c) {
             bool supprimee = false;
             const Resultat r = SupprimerEcriture(c, 2, &supprimee);
             EXPECT_TRUE(supprimee);
             return r;
         }},
    };
    for (const Cas& c : cas) {
        SCOPED_TRACE(c.nom);
        RemettreInstantane(ctx().CheminDossier, plein);
        ChargerDossierExemple(ctx());
        const Resultat r = c.tasser(ctx());
        ASSERT_FALSE(r) << r->detail;
        const Resultat ouverture = ControlerOuvertureExercice(ctx(), 1);
        EXPECT_FALSE(ouverture) << ouverture->detail;
        const Enr_Ecriture pleine = ecriture(ctx(), 1), vide = ecriture(ctx(), 2);
        EXPECT_EQ(pleine.PremiereLigne, 1);
        EXPECT_EQ(pleine.DerniereLigne, kMaxEnregistrementsExercice);
        EXPECT_GE(vide.PremiereLigne, 0);
        EXPECT_EQ(vide.DerniereLigne, vide.PremiereLigne - 1);
        EXPECT_EQ(ctx().NombreLignesEcritures, kMaxEnregistrementsExercice);
        FermerFichiers(ctx());
    }
}

// An entry whose empty range starts outside the line file locks the year at
// its opening: -32768 to 32767, as a first line written past 32767 leaves
// it, or a first line past the file's end. The repair gives the entry the
// lines that carry its number, or, when none does, an empty range within the
// file, whether the year was refused or is loaded; it keeps the entry, the
// other entries and every line as they were. The ledger then shows every
// line, and the optimisation that follows leaves the balances those of the
// lines it keeps.
TEST_F(DossierExemple, LaReparationRendOuvrableUnExerciceBloqueParUneEcritureSansLignes)
{
    AjouterEcritureExemple(ctx(), "05/01/05", kOD, "OD0001", "Avant",
                           {LigneExemple(kBanque, 135.32, 0), LigneExemple(kCaisse, 0, 135.32)});
    AjouterEcritureExemple(ctx(), "06/01/05", kBQ, "BQ0001", "Sans lignes", {});
    AjouterEcritureExemple(ctx(), "07/01/05", kOD, "OD0002", "Après",
                           {LigneExemple(kCaisse, 4, 0), LigneExemple(kBanque, 0, 4)});
    FermerFichiers(ctx());
    const InstantaneDossier sain = PrendreInstantane(ctx().CheminDossier);

    struct Cas {
        const char* nom;
        bool plein;          // the line file holds its 32767 lines
        int16_t ecriture;    // the entry whose range is damaged
        int16_t premiere, derniere;
        bool charge;         // the year is loaded when the repair runs
        int16_t premiereReparee, derniereReparee;
    };
    const Cas cas[] = {
        {"sans lignes, première ligne -32768 d'un exercice plein, refusé", true, 2, -32768, 32767, false, 0, -1},
        {"sans lignes, première ligne après la fin du fichier, exercice chargé", false, 2, 500, 499, true, 5, 4},
        {"deux lignes, plage -32768 à 32767 d'un exercice plein, refusé", true, 1, -32768, 32767, false, 1, 2},
        {"deux lignes, plage -32768 à 32767 d'un exercice plein, chargé", true, 3, -32768, 32767, true, 3, 4},
        {"deux lignes, première ligne après la fin du fichier", false, 3, 500, 499, false, 3, 4},
    };
    const std::string nomEcritures = CheminFichierExercice(ctx(), Fic_Ecritures, 1).filename().string();
    for (const Cas& c : cas) {
        SCOPED_TRACE(c.nom);
        RemettreInstantane(ctx().CheminDossier, sain);
        ChargerDossierExemple(ctx());
        if (c.plein) RemplirLignesBlanches(ctx());
        const auto voisines = [&] {
            std::string octets;
            for (int16_t j = 1; j <= 3; ++j)
                if (j != c.ecriture) octets += ecrire(ecriture(ctx(), j));
            return octets;
        };
        const std::string avant = voisines();
        Enr_Ecriture bloquee = ecriture(ctx(), c.ecriture);
        bloquee.PremiereLigne = c.premiere;
        bloquee.DerniereLigne = c.derniere;
        ASSERT_FALSE(ctx().fichier(Fic_Ecritures).ecrire(c.ecriture, bloquee));
        const Resultat refus = ControlerOuvertureExercice(ctx(), 1);
        ASSERT_TRUE(refus);
        EXPECT_EQ(refus->mots.at(0), nomEcritures);
        EXPECT_NE(refus->mots.at(1).find("PremiereLigne"), std::string::npos) << refus->mots.at(1);
        const std::string lignes = octetsFichier(ctx(), Fic_LignesEcritures);
        if (!c.charge) FermerFichiers(ctx());

        ctx().NumeroExercice = 1;
        SuiteCommande suite;
        ASSERT_FALSE(ReparerFichiers(ctx(), suite));
        EXPECT_TRUE(suite.dommages.empty()) << suite.dommages.front().champ;
        FermerFichiers(ctx());
        ChargerDossierExemple(ctx());
        const Enr_Ecriture reparee = ecriture(ctx(), c.ecriture);
        EXPECT_EQ(reparee.PremiereLigne, c.premiereReparee);
        EXPECT_EQ(reparee.DerniereLigne, c.derniereReparee);
        bloquee.PremiereLigne = reparee.PremiereLigne;
        bloquee.DerniereLigne = reparee.DerniereLigne;
        EXPECT_EQ(ecrire(reparee), ecrire(bloquee));
        EXPECT_EQ(voisines(), avant);
        EXPECT_EQ(octetsFichier(ctx(), Fic_LignesEcritures), lignes);

        // Every line shows in the ledger, under its entry.
        std::vector<LigneRecherche> journal;
        CritereJournal tout{"01/01/05", ""};
        ASSERT_FALSE(RechercherJournal(ctx(), tout, journal));
        std::vector<int16_t> montrees;
        for (const LigneRecherche& l : journal) montrees.push_back(l.ecriture);
        EXPECT_EQ(montrees, (std::vector<int16_t>{1, 1, 3, 3}));

        SuiteCommande optimisation;
        const Resultat r = OptimiserEcritures(ctx(), optimisation);
        ASSERT_FALSE(r) << r->detail;
        EXPECT_EQ(ctx().NombreLignesEcritures, 4);
        attendreSoldesDesLignes(ctx());
        FermerFichiers(ctx());
    }
}

// Lines that carry the number of an entry whose range left the line file,
// but that are not one run, or that another entry's range holds, cannot be
// given back to it whole: the repair names the entry and what it found, and
// leaves the header, the lines and the balances as they are. The
// optimisation then refuses the range as damage and writes nothing either.
TEST_F(DossierExemple, LaReparationNommeLesLignesQuElleNePeutRendreASonEcriture)
{
    deuxEcritures(ctx(), "Deux lignes");
    RemplirLignesBlanches(ctx());
    FermerFichiers(ctx());
    const InstantaneDossier sain = PrendreInstantane(ctx().CheminDossier);

    struct Cas {
        const char* nom;
        std::function<void(Contexte&)> deranger;
        const char* trouve;   // what the damage says
    };
    const Cas cas[] = {
        {"lignes qui ne se suivent pas",
         [](Contexte& c) {
             Enr_LigneEcriture seconde;
             ASSERT_FALSE(c.fichier(Fic_LignesEcritures).lire(2, seconde));
             ASSERT_FALSE(c.fichier(Fic_LignesEcritures).ecrire(2, Enr_LigneEcriture{}));
             ASSERT_FALSE(c.fichier(Fic_LignesEcritures).ecrire(10, seconde));
         },
         "ne se suivent pas"},
        {"lignes dans la plage d'une autre écriture",
         [](Contexte& c) {
             Enr_Ecriture apres = ecriture(c, 2);
             apres.PremiereLigne = 1;
             ASSERT_FALSE(c.fichier(Fic_Ecritures).ecrire(2, apres));
         },
         "plage d'une autre écriture"},
    };
    const std::string nomEcritures = CheminFichierExercice(ctx(), Fic_Ecritures, 1).filename().string();
    for (const Cas& c : cas) {
        SCOPED_TRACE(c.nom);
        RemettreInstantane(ctx().CheminDossier, sain);
        ChargerDossierExemple(ctx());
        c.deranger(ctx());
        Enr_Ecriture bloquee = ecriture(ctx(), 1);
        bloquee.PremiereLigne = -32768;
        bloquee.DerniereLigne = 32767;
        ASSERT_FALSE(ctx().fichier(Fic_Ecritures).ecrire(1, bloquee));
        const auto fichiers = [&] { return octetsExercice(ctx()); };
        const std::string avant = fichiers();

        SuiteCommande suite;
        ASSERT_FALSE(ReparerFichiers(ctx(), suite));
        const auto nommee = std::find_if(suite.dommages.begin(), suite.dommages.end(), [&](const Dommage& d) {
            return d.fichier == nomEcritures && d.enregistrement == 1;
        });
        EXPECT_NE(nommee, suite.dommages.end());
        if (nommee != suite.dommages.end()) {
            EXPECT_NE(nommee->champ.find(c.trouve), std::string::npos) << nommee->champ;
        }
        EXPECT_TRUE(fichiers() == avant);

        SuiteCommande optimisation;
        const Resultat refus = OptimiserEcritures(ctx(), optimisation);
        EXPECT_TRUE(refus);
        if (refus) {
            EXPECT_EQ(refus->message, kDebutMessagesHP2 + kHp2FichierEndommage);
            EXPECT_EQ(refus->mots.at(0), nomEcritures);
        }
        EXPECT_TRUE(fichiers() == avant);
        FermerFichiers(ctx());
    }
}

// Lines that no entry's range holds, and that hold something, count in the
// balances while no entry shows them: the repair names them, and the
// optimisation keeps them, so that the balances stay those of the lines. A
// line that two ranges share, or a range outside the line file, would be
// written twice or made up: the optimisation refuses it and writes nothing.
TEST_F(DossierExemple, LOptimisationGardeLesSoldesDesLignesQuElleGarde)
{
    deuxEcritures(ctx(), "Perdue");
    FermerFichiers(ctx());
    const InstantaneDossier sain = PrendreInstantane(ctx().CheminDossier);
    const std::string nomLignes = CheminFichierExercice(ctx(), Fic_LignesEcritures, 1).filename().string();
    const std::string nomEcritures = CheminFichierExercice(ctx(), Fic_Ecritures, 1).filename().string();
    const auto plage = [](Contexte& c, int16_t numero, int16_t premiere, int16_t derniere) {
        Enr_Ecriture e = ecriture(c, numero);
        e.PremiereLigne = premiere;
        e.DerniereLigne = derniere;
        ASSERT_FALSE(c.fichier(Fic_Ecritures).ecrire(numero, e));
    };

    {
        SCOPED_TRACE("lignes qu'aucune plage ne tient");
        ChargerDossierExemple(ctx());
        plage(ctx(), 1, 0, -1);
        SuiteCommande suite;
        ASSERT_FALSE(ReparerFichiers(ctx(), suite));
        EXPECT_EQ(suite.dommages.size(), 2u);
        for (int k = 0; k < 2 && k < int(suite.dommages.size()); ++k) {
            EXPECT_EQ(suite.dommages[std::size_t(k)].fichier, nomLignes);
            EXPECT_EQ(suite.dommages[std::size_t(k)].enregistrement, k + 1);
            EXPECT_NE(suite.dommages[std::size_t(k)].champ.find("l'écriture 1"), std::string::npos);
        }
        const std::string soldes = octetsFichier(ctx(), Fic_SoldesGeneraux);
        SuiteCommande optimisation;
        ASSERT_FALSE(OptimiserEcritures(ctx(), optimisation));
        EXPECT_EQ(ctx().NombreLignesEcritures, 4);
        std::vector<int16_t> porteuses;
        for (const Enr_LigneEcriture& l : lignesDuFichier(ctx())) porteuses.push_back(l.Ecriture);
        EXPECT_EQ(porteuses, (std::vector<int16_t>{2, 2, 1, 1}));
        EXPECT_TRUE(octetsFichier(ctx(), Fic_SoldesGeneraux) == soldes);
        attendreSoldesDesLignes(ctx());
        FermerFichiers(ctx());
    }

    struct Refus {
        const char* nom;
        int16_t premiere, derniere;   // of entry 2
        const std::string& fichier;
        int64_t enregistrement;
    };
    const Refus refus[] = {
        {"deux plages partagent des lignes", 1, 4, nomLignes, 1},
        {"une plage hors du fichier des lignes", 3, 9, nomEcritures, 2},
    };
    for (const Refus& c : refus) {
        SCOPED_TRACE(c.nom);
        RemettreInstantane(ctx().CheminDossier, sain);
        ChargerDossierExemple(ctx());
        plage(ctx(), 2, c.premiere, c.derniere);
        const auto fichiers = [&] { return octetsExercice(ctx()); };
        const std::string avant = fichiers();
        SuiteCommande optimisation;
        const Resultat r = OptimiserEcritures(ctx(), optimisation);
        EXPECT_TRUE(r);
        if (r) {
            EXPECT_EQ(r->message, kDebutMessagesHP2 + kHp2FichierEndommage);
            EXPECT_EQ(r->mots.at(0), c.fichier);
            EXPECT_EQ(r->mots.at(1).rfind("enregistrement " + std::to_string(c.enregistrement) + ",", 0), 0u)
                << r->mots.at(1);
        }
        EXPECT_TRUE(fichiers() == avant);
        EXPECT_EQ(ctx().NombreLignesEcritures, 4);
        FermerFichiers(ctx());
    }
}

TEST_F(DossierExemple, LaReparationReconstruitLesSoldesApresUneSaisieInterrompue)
{
    saisirAnnee(ctx());
    const Annee avant = photographier(ctx());
    // A posting stopped between taking its old lines out and putting the new ones in.
    ASSERT_FALSE(DecumulerLignes(ctx(), 1, 3));
    // And an index left unsorted.
    int16_t faire = 1;
    ASSERT_FALSE(IndexerEcritures(ctx(), faire, kModeReconstruire));
    std::string desordre(2, '\0');
    ASSERT_FALSE(ctx().fichier(Fic_IndexEcritures).ecrireBloc(1, desordre));
    SuiteCommande suite;
    ASSERT_FALSE(ReparerFichiers(ctx(), suite));
    attendreMemeAnnee(avant, photographier(ctx()));
}

// The journals' piece counters follow the pieces of the year's entries:
// raised where the file lost them, kept where they are already beyond.
TEST_F(DossierExemple, LaReparationRemonteLesCompteursDePiecesDesJournaux)
{
    saisirAnnee(ctx());
    AjouterEcritureExemple(ctx(), "10/04/05", kVT, "VT0012", "Vente",
                           {LigneExemple(kClients, 5, 0), LigneExemple(kPrestations, 0, 5)});
    AjouterEcritureExemple(ctx(), "11/04/05", kVT, "VT0007", "Vente",
                           {LigneExemple(kClients, 5, 0), LigneExemple(kPrestations, 0, 5)});
    AjouterEcritureExemple(ctx(), "12/04/05", kVT, "FA0044", "Facture",
                           {LigneExemple(kClients, 5, 0), LigneExemple(kPrestations, 0, 5)});
    // The bank journal's numbering went round past 9999 this year.
    AjouterEcritureExemple(ctx(), "13/04/05", kBQ, "BQ9999", "Remise",
                           {LigneExemple(kBanque, 5, 0), LigneExemple(kClients, 0, 5)});
    AjouterEcritureExemple(ctx(), "14/04/05", kBQ, "BQ0002", "Remise",
                           {LigneExemple(kBanque, 5, 0), LigneExemple(kClients, 0, 5)});
    struct Cas {
        int16_t journal;
        int16_t dansLeFichier;
        int16_t attendu;
    };
    const Cas cas[] = {
        {kVT, 0, 12},   // emptied counter: back to the highest piece of the journal
        {kHA, 5, 5},    // beyond the entries (deleted ones, earlier years): kept
        {kCA, 0, 1},
        {kBQ, 0, 2},    // replayed in entry order: 9999 goes back to 0, then 2
        {kOD, 0, 0},    // its one entry was deleted: nothing to follow
    };
    for (const Cas& c : cas) {
        Enr_Journal j;
        ASSERT_FALSE(ctx().fichier(Fic_Journaux).lire(c.journal, j));
        j.DernierePiece = c.dansLeFichier;
        ASSERT_FALSE(ctx().fichier(Fic_Journaux).ecrire(c.journal, j));
        ctx().TableJournaux[std::size_t(c.journal)] = j;
    }
    SuiteCommande suite;
    ASSERT_FALSE(ReparerFichiers(ctx(), suite));
    EXPECT_TRUE(suite.dommages.empty());
    for (const Cas& c : cas) {
        SCOPED_TRACE(c.journal);
        Enr_Journal j;
        ASSERT_FALSE(ctx().fichier(Fic_Journaux).lire(c.journal, j));
        EXPECT_EQ(j.DernierePiece, c.attendu);
        EXPECT_EQ(ctx().TableJournaux[std::size_t(c.journal)].DernierePiece, c.attendu);
    }
    EXPECT_EQ(PieceProposee(ctx(), kVT), "VT13");
}

TEST_F(DossierExemple, LesCommandesNeFontRienPendantUneSaisie)
{
    saisirAnnee(ctx());
    ASSERT_FALSE(DecumulerLignes(ctx(), 1, 3));
    const std::string soldes = octetsFichier(ctx(), Fic_SoldesGeneraux);
    ctx().SaisieEnCours = 1;
    SuiteCommande suite;
    suite.executee = true;
    ASSERT_FALSE(ReparerFichiers(ctx(), suite));
    EXPECT_FALSE(suite.executee);
    EXPECT_EQ(octetsFichier(ctx(), Fic_SoldesGeneraux), soldes);
    ASSERT_FALSE(OptimiserEcritures(ctx(), suite));
    EXPECT_FALSE(suite.executee);
    EXPECT_EQ(ctx().NombreLignesEcritures, 10);
}

TEST_F(DossierExemple, LaReparationAppelleLesReparationsEnregistreesDansLOrdre)
{
    std::vector<std::string> appels;
    ReparationsAnnexes& r = ReparationsEnregistrees();
    const auto noter = [&](const char* nom) {
        return [&appels, nom](Contexte&) -> Resultat { appels.push_back(nom); return std::nullopt; };
    };
    r.ReindexerArticles = noter("articles");
    r.ReindexerClients = noter("clients");
    r.RecalculerReglements = noter("reglements");
    r.RecalculerStocks = noter("stocks");
    r.CompacterLignesFactures = noter("factures");
    r.CompacterLignesCommandes = noter("commandes");
    r.VerifierLiensDonateurs = noter("donateurs");
    r.ReparerVentes = nullptr;
    SuiteCommande suite;
    ctx().OptionsDemarrage = "OO";
    Resultat resultat = ReparerFichiers(ctx(), suite);
    const auto separees = appels;
    // The sales repairs run as one where registered so.
    appels.clear();
    r.ReparerVentes = noter("ventes");
    if (!resultat) resultat = ReparerFichiers(ctx(), suite);
    r = ReparationsAnnexes{};
    ASSERT_FALSE(resultat);
    EXPECT_EQ(separees, (std::vector<std::string>{"articles", "clients", "reglements", "stocks", "factures",
                                                  "commandes", "donateurs"}));
    EXPECT_EQ(appels, (std::vector<std::string>{"articles", "clients", "ventes", "donateurs"}));
    EXPECT_TRUE(suite.tableauDeBord);

    // Without registered repairs the command runs the parts that exist; "N" keeps the dashboard away.
    ctx().OptionsDemarrage = "NN";
    ASSERT_FALSE(ReparerFichiers(ctx(), suite));
    EXPECT_TRUE(suite.executee);
    EXPECT_FALSE(suite.tableauDeBord);
    ASSERT_FALSE(OptimiserEcritures(ctx(), suite));
    EXPECT_TRUE(suite.executee);
    EXPECT_FALSE(suite.tableauDeBord);

    // No commercial dossier loaded (its year refused): none of its files is
    // named, so none is repaired, nor created.
    r.ReindexerArticles = noter("articles");
    r.VerifierLiensDonateurs = noter("donateurs");
    appels.clear();
    ctx().DossierCommercialCourant.Code = "";
    ASSERT_FALSE(ReparerFichiers(ctx(), suite));
    r = ReparationsAnnexes{};
    EXPECT_TRUE(suite.executee);
    EXPECT_EQ(appels, std::vector<std::string>{});
}

// A registered repair that fails leaves the later ones to run; every failure is reported.
TEST_F(DossierExemple, LaReparationPoursuitApresUnEchecEtLesSignaleTous)
{
    std::vector<std::string> appels;
    ReparationsAnnexes& r = ReparationsEnregistrees();
    const auto noter = [&](const char* nom, int message) {
        return [&appels, nom, message](Contexte&) -> Resultat {
            appels.push_back(nom);
            if (message == 0) return std::nullopt;
            return Erreur{message, {nom}, {}};
        };
    };
    r.ReindexerArticles = noter("articles", kMsgErreurFichier);
    r.RecalculerStocks = noter("stocks", 0);
    r.CompacterLignesCommandes = noter("commandes", kMsgErreurInterne);
    r.VerifierLiensDonateurs = noter("donateurs", 0);
    SuiteCommande suite;
    const Resultat resultat = ReparerFichiers(ctx(), suite);
    r = ReparationsAnnexes{};
    EXPECT_EQ(appels, (std::vector<std::string>{"articles", "stocks", "commandes", "donateurs"}));
    ASSERT_TRUE(resultat);
    EXPECT_EQ(resultat->message, kMsgErreurFichier);
    ASSERT_EQ(suite.echecs.size(), 2u);
    EXPECT_EQ(suite.echecs[0].mots, std::vector<std::string>{"articles"});
    EXPECT_EQ(suite.echecs[1].message, kMsgErreurInterne);
    EXPECT_TRUE(suite.executee);
}
