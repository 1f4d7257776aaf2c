// Lettering from the account consultation: the toggle of one row, its
// writes into the right year's files as one unit, and the automatic lettering.
#include "ledger/lettrage_compte.h"

#include "common/texte.h"
#include "ledger/lecture_annee.h"
#include "ledger/soldes.h"
#include "storage/registre.h"
#include "storage/transaction_fichiers.h"
#include "support/dossier_exemple.h"
#include "support/exercices_exemple.h"
#include "support/epreuve_operation.h"
#include "support/instantane_dossier.h"
#include "support/panne_lecture.h"

#include <cerrno>
#include <filesystem>
#include <functional>
#include <memory>

namespace {

using namespace exemple;

class LettrageCompte : public DossierExemple {
protected:
    void ligne(const std::string& date, double debit, double credit, const std::string& reference = "R1",
               int16_t secteur = 1, const std::string& lettrage = "   ")
    {
        Enr_LigneEcriture l = LigneReference(kClients, debit, credit, reference, secteur, 1);
        l.Lettrage = lettrage;
        AjouterEcritureExemple(ctx(), date, kOD, "OD", "Ecriture", {l, LigneExemple(kBanque, credit, debit, 1)});
    }
    // The list with every line shown, and the lettering state the window starts from.
    std::vector<RangConsultation> lister()
    {
        CriteresConsultation cr;
        cr.compte = kClients;
        cr.sansLettrees = false;
        cr.anterieurs = ctx().NumeroExercice > 1;
        cr.lettre = m_etat->lettre;
        Consultation res;
        EXPECT_FALSE(ConstruireConsultation(ctx(), cr, res, m_etat->compteurs));
        m_etat->lettre = res.lettre;
        EXPECT_FALSE(SoldeLettre(ctx(), Fic_SoldesGeneraux, kClients, 0, m_etat->soldeLignesLettrees));
        std::vector<RangConsultation> lignes;
        for (RangConsultation& r : res.rangs)
            if (r.genre == GenreRang::Ligne) lignes.push_back(std::move(r));
        return lignes;
    }
    std::array<double, kSlotsParBloc> bloc(int fichier, int16_t compte, int16_t b)
    {
        std::array<double, kSlotsParBloc> s{};
        EXPECT_FALSE(LireBlocSoldes(ctx(), fichier, compte, b, s));
        return s;
    }
    std::string codeSurDisque(int32_t l)
    {
        Enr_LigneEcriture x;
        EXPECT_FALSE(ctx().fichier(Fic_LignesEcritures).lire(l, x));
        return x.Lettrage;
    }
    std::vector<std::string> codes(const std::vector<RangConsultation>& rangs)
    {
        std::vector<std::string> v;
        for (const RangConsultation& r : rangs) v.push_back(r.colonne(8));
        return v;
    }
    std::unique_ptr<EtatLettrage> m_etat = std::make_unique<EtatLettrage>();
};

TEST_F(LettrageCompte, FactureEtReglementLettresPuisDelettres)
{
    ligne("15/01/05", 120, 0);
    ligne("20/01/05", 0, 120);
    std::vector<RangConsultation> rangs = lister();
    ASSERT_EQ(rangs.size(), 2u);
    m_etat->lettre = "A";
    bool fait = false;
    ASSERT_FALSE(BasculerLettrage(ctx(), *m_etat, rangs[0], fait));
    EXPECT_TRUE(fait);
    EXPECT_EQ(m_etat->soldeLignesLettrees, 120.0);
    EXPECT_EQ(TexteMontantDevise(ctx(), m_etat->soldeLignesLettrees, kFormatMontant), "120,00 " + ctx().SymboleDevise());
    EXPECT_EQ(m_etat->lettre, "A");
    ASSERT_FALSE(BasculerLettrage(ctx(), *m_etat, rangs[1], fait));
    EXPECT_EQ(m_etat->soldeLignesLettrees, 0.0);
    EXPECT_EQ(m_etat->lettre, "B");   // the set balances: the next code is proposed
    EXPECT_EQ(codes(rangs), (std::vector<std::string>{"A", "A"}));
    EXPECT_EQ(codeSurDisque(rangs[0].ligne), "A  ");
    // Slots 29 and 30 of the account, in block 0 and in the sector's block, and of the analytic account.
    for (const auto& [fichier, compte, b] : {std::tuple{int(Fic_SoldesGeneraux), kClients, int16_t(0)},
                                             std::tuple{int(Fic_SoldesGeneraux), kClients, int16_t(1)},
                                             std::tuple{int(Fic_SoldesAnalytiques), int16_t(1), int16_t(0)}}) {
        const auto s = bloc(fichier, compte, b);
        EXPECT_EQ(s[kSlotLettreDebit - 1], 120.0);
        EXPECT_EQ(s[kSlotLettreCredit - 1], 120.0);
    }
    EXPECT_TRUE(SoldesEgauxReconstruction(ctx()));

    // Unlettering one line: out of the slots, its amount back into the label with the opposite sign.
    ASSERT_FALSE(BasculerLettrage(ctx(), *m_etat, rangs[0], fait));
    EXPECT_EQ(m_etat->soldeLignesLettrees, -120.0);
    EXPECT_EQ(m_etat->compteurs[std::size_t(NumeroLettrage("A"))], 1);
    EXPECT_EQ(rangs[0].colonne(8), "");
    EXPECT_EQ(codeSurDisque(rangs[0].ligne), "   ");
    EXPECT_EQ(bloc(Fic_SoldesGeneraux, kClients, 0)[kSlotLettreDebit - 1], 0.0);
    EXPECT_TRUE(SoldesEgauxReconstruction(ctx()));
}

TEST_F(LettrageCompte, RiensANeChangeSansCodeNiPendantUneSaisieNiSurUneLigneCalculee)
{
    ligne("15/01/05", 120, 0);
    std::vector<RangConsultation> rangs = lister();
    m_etat->lettre = "";
    bool fait = true;
    ASSERT_FALSE(BasculerLettrage(ctx(), *m_etat, rangs[0], fait));
    EXPECT_FALSE(fait);
    EXPECT_EQ(codeSurDisque(rangs[0].ligne), "   ");
    m_etat->lettre = "A";
    ctx().SaisieEnCours = 100;
    ASSERT_FALSE(BasculerLettrage(ctx(), *m_etat, rangs[0], fait));
    EXPECT_FALSE(fait);
    ctx().SaisieEnCours = 0;
    RangConsultation report;
    report.genre = GenreRang::Report;
    ASSERT_FALSE(BasculerLettrage(ctx(), *m_etat, report, fait));
    EXPECT_FALSE(fait);
    EXPECT_EQ(codeSurDisque(rangs[0].ligne), "   ");
}

TEST_F(LettrageCompte, UneLigneDeLAnnee2LettreeDepuisLAnnee3)
{
    CreerExerciceExemple(ctx(), 2, "01/01/06", "31/12/06");
    ligne("10/02/06", 75, 0);
    CreerExerciceExemple(ctx(), 3, "01/01/07", "31/12/07");
    ligne("10/02/07", 0, 75);
    std::vector<RangConsultation> rangs = lister();
    ASSERT_EQ(rangs.size(), 2u);
    ASSERT_EQ(rangs[0].annee, 2);
    m_etat->lettre = "K";
    bool fait = false;
    ASSERT_FALSE(BasculerLettrage(ctx(), *m_etat, rangs[0], fait));
    ASSERT_TRUE(fait);
    // Year 3 is still the loaded year; its own line and balances are untouched.
    EXPECT_EQ(ctx().NumeroExercice, 3);
    EXPECT_EQ(ctx().fichier(Fic_LignesEcritures).chemin(), CheminFichierExercice(ctx(), Fic_LignesEcritures, 3));
    EXPECT_EQ(bloc(Fic_SoldesGeneraux, kClients, 0)[kSlotLettreDebit - 1], 0.0);
    EXPECT_TRUE(SoldesEgauxReconstruction(ctx()));
    LectureAnnee deux;
    ASSERT_FALSE(deux.lireExercice(ctx(), 2));
    EXPECT_EQ(deux.ligne(rangs[0].ligne).Lettrage, "K  ");
    {
        ExerciceTemporaire annee2(ctx());
        ASSERT_FALSE(annee2.charger(2));
        EXPECT_EQ(bloc(Fic_SoldesGeneraux, kClients, 1)[kSlotLettreDebit - 1], 75.0);
        EXPECT_TRUE(SoldesEgauxReconstruction(ctx()));
        ASSERT_FALSE(annee2.retablir());
    }
    EXPECT_EQ(ctx().NumeroExercice, 3);
}

// A lettering is one group of writes over every year it touches: a failure
// of the disk anywhere in it (the undo journal, another year's lines, a flush
// of the loaded year's balances) leaves every file and the window's state as
// they were, and is said; even once every data write is made, a decision of
// the group that cannot be written to its journal leaves it undone, said failed.
TEST_F(LettrageCompte, UnePanneDuDisqueNeLaisseRienOuLeLettrageEntier)
{
    CreerExerciceExemple(ctx(), 2, "01/01/06", "31/12/06");
    ligne("10/02/06", 75, 0);
    CreerExerciceExemple(ctx(), 3, "01/01/07", "31/12/07");
    ligne("10/02/07", 0, 75);
    const std::string journal = CheminJournalAnnulation(ctx()).filename().string();
    const auto nom = [&](int fichier, int annee) { return CheminFichierExercice(ctx(), fichier, annee).filename().string(); };
    struct Cas {
        const char* nom;
        AppelLecture appel;
        std::string fichier;
        int rang;
        bool fait;
    };
    const Cas cas[] = {
        // The journal, opened afresh, is first made as long as the part kept mapped.
        {"journal non écrit", AppelLecture::Ecriture, journal, 2, false},
        {"ligne de l'année 2 refusée", AppelLecture::Ecriture, nom(Fic_LignesEcritures, 2), 1, false},
        {"soldes de l'année 3 non synchronisés", AppelLecture::Synchro, nom(Fic_SoldesGeneraux, 3), 1, false},
        {"décision non écrite", AppelLecture::Ecriture, journal, 3, false},
    };
    FermerFichiers(ctx());
    // The spent journal of the groups made so far (the account order written
    // at the first loading) removed: the lettering's opens it afresh.
    std::filesystem::remove(CheminJournalAnnulation(ctx()));
    const InstantaneDossier avant = PrendreInstantane(ctx().CheminDossier);
    for (const Cas& c : cas) {
        SCOPED_TRACE(c.nom);
        FermerFichiers(ctx());
        RemettreInstantane(ctx().CheminDossier, avant);
        ChargerDossierExemple(ctx(), 3);
        m_etat = std::make_unique<EtatLettrage>();
        std::vector<RangConsultation> rangs = lister();
        ASSERT_EQ(rangs.size(), 2u);
        m_etat->lettre = "K";
        const double solde = m_etat->soldeLignesLettrees;
        bool fait = !c.fait;
        Resultat r;
        {
            PanneLecture panne(EchouerSur(c.appel, c.fichier, EIO, c.rang, false, true));
            std::vector<std::size_t> changes;
            r = LettrageAutomatique(ctx(), *m_etat, rangs, CommandeLettrage::ToutLettrer, changes);
            fait = !changes.empty();
            EXPECT_EQ(panne.echecs(), 1);
        }
        EXPECT_EQ(r.has_value(), !c.fait);
        EXPECT_EQ(fait, c.fait);
        // Loaded again as after a restart: what the disk holds is what was said.
        FermerFichiers(ctx());
        ChargerDossierExemple(ctx(), 3);
        const std::vector<std::string> changes = FichiersDifferents(avant, PrendreInstantane(ctx().CheminDossier));
        if (!c.fait) {
            EXPECT_EQ(changes, std::vector<std::string>{journal});
            EXPECT_EQ(m_etat->soldeLignesLettrees, solde);
            EXPECT_EQ(m_etat->compteurs[std::size_t(NumeroLettrage("K"))], 0);
            EXPECT_EQ(codes(rangs), (std::vector<std::string>{"", ""}));
        } else {
            EXPECT_EQ(codes(rangs), (std::vector<std::string>{"K", "K"}));
            EXPECT_EQ(codes(lister()), (std::vector<std::string>{"K", "K"}));
        }
        EXPECT_TRUE(SoldesEgauxReconstruction(ctx()));
        ChargerExerciceExemple(ctx(), 2);
        EXPECT_TRUE(SoldesEgauxReconstruction(ctx()));
    }
}

// Stopped after each of its writes, or met by a failure of the disk at each
// of its calls, a lettering over two years (the toggle of a line of year 2
// from year 3, then "Tout lettrer" of both years' lines) comes back whole or
// not at all, said as it is, and the balances of both years agree with their
// lines.
TEST_F(LettrageCompte, ArreteOuEnPanneUnLettrageEstEntierOuAbsent)
{
    CreerExerciceExemple(ctx(), 2, "01/01/06", "31/12/06");
    ligne("10/02/06", 75, 0);
    ligne("11/02/06", 0, 30, "R2", 2);
    CreerExerciceExemple(ctx(), 3, "01/01/07", "31/12/07");
    ligne("10/02/07", 0, 75);
    const std::vector<RangConsultation> rangs = lister();
    ASSERT_EQ(rangs.size(), 3u);
    const EtatLettrage etat = *m_etat;
    const auto ouvrir = [](Contexte& c) { ChargerDossierExemple(c, 3); };
    const auto verifier = [](Contexte& c) {
        EXPECT_TRUE(SoldesEgauxReconstruction(c));
        ChargerExerciceExemple(c, 2);
        EXPECT_TRUE(SoldesEgauxReconstruction(c));
    };
    const std::function<Resultat(Contexte&)> operations[] = {
        [&](Contexte& c) {
            auto e = std::make_unique<EtatLettrage>(etat);
            e->lettre = "K";
            RangConsultation rang = rangs[0];
            bool fait = false;
            return BasculerLettrage(c, *e, rang, fait);
        },
        [&](Contexte& c) {
            auto e = std::make_unique<EtatLettrage>(etat);
            e->lettre = "K";
            std::vector<RangConsultation> r = rangs;
            std::vector<std::size_t> changes;
            return LettrageAutomatique(c, *e, r, CommandeLettrage::ToutLettrer, changes);
        },
    };
    for (const auto& operation : operations) {
        const BilanEpreuve bilan = EprouverOperation(ctx(), {operation, ouvrir, verifier});
        EXPECT_GT(bilan.ecritures, 3);
        EXPECT_GT(bilan.appels, 10);
        if (HasFailure()) return;
    }
}

TEST_F(LettrageCompte, LettrageAutomatiqueParGroupes)
{
    struct Ligne { double montant; const char* reference; int16_t secteur; const char* code; };
    struct Cas {
        const char* nom;
        std::vector<Ligne> lignes;
        CommandeLettrage commande;
        const char* lettre;
        std::vector<std::string> attendu;
        const char* lettreApres;
    };
    const Cas cas[] = {
        {"trois lignes, un code", {{100, "F1", 1, ""}, {50, "F1", 1, ""}, {-150, "F1", 1, ""}},
         CommandeLettrage::Lettrage, "", {"A", "A", "A"}, "B"},
        {"deux paires, la premiere d'abord", {{100, "F1", 1, ""}, {-100, "F1", 1, ""}, {50, "F1", 1, ""}, {-50, "F1", 1, ""}},
         CommandeLettrage::Lettrage, "", {"A", "A", "B", "B"}, "C"},
        {"jamais seule", {{0, "F1", 1, ""}, {10, "F2", 1, ""}}, CommandeLettrage::Lettrage, "", {"", ""}, "A"},
        {"secteurs differents", {{100, "F1", 1, ""}, {-100, "F1", 2, ""}}, CommandeLettrage::Lettrage, "", {"", ""}, "A"},
        {"code tape d'abord", {{10, "F1", 1, ""}, {-10, "F1", 1, ""}, {20, "F2", 1, ""}, {-20, "F2", 1, ""}},
         CommandeLettrage::Lettrage, "Q", {"Q", "Q", "A", "A"}, "B"},
        // The account's lettered balance comes back to zero inside the group
        // (-50 before it): the toggle proposes the next code for the rest of the group.
        {"solde a zero dans le groupe", {{-50, "Y", 1, "A"}, {50, "X", 1, ""}, {-50, "X", 1, ""}},
         CommandeLettrage::Lettrage, "B", {"A", "B", "C"}, "D"},
        {"delettrage", {{10, "F1", 1, "A"}, {-10, "F1", 1, "B"}, {5, "F2", 1, "C"}}, CommandeLettrage::Delettrage, "D",
         {"", "", "C"}, "D"},
        // Unlettering goes row by row through the toggle too: the balance at zero proposes a code.
        {"delettrage, solde a zero", {{10, "F1", 1, "A"}, {-10, "F1", 1, "A"}, {10, "F2", 1, "B"}},
         CommandeLettrage::Delettrage, "D", {"", "", "B"}, "C"},
        // Every row through the toggle: the next code whenever the balance is zero.
        {"tout lettrer", {{10, "F1", 1, ""}, {-10, "F2", 1, ""}, {5, "F3", 1, ""}}, CommandeLettrage::ToutLettrer, "A",
         {"A", "A", "B"}, "B"},
        {"tout delettrer", {{10, "F1", 1, "A"}, {-3, "F2", 1, "B"}}, CommandeLettrage::ToutDelettrer, "C", {"", ""}, "A"},
    };
    int jour = 1;
    for (const Cas& c : cas) {
        SCOPED_TRACE(c.nom);
        TearDown();
        SetUp();
        m_etat = std::make_unique<EtatLettrage>();
        for (const Ligne& l : c.lignes) {
            char date[16];
            std::snprintf(date, sizeof date, "%02d/02/05", jour = jour % 28 + 1);
            ligne(date, l.montant > 0 ? l.montant : 0, l.montant < 0 ? -l.montant : 0, l.reference, l.secteur,
                  (std::string(l.code) + "   ").substr(0, 3));
        }
        m_etat->lettre = c.lettre;
        std::vector<RangConsultation> rangs = lister();
        std::vector<std::size_t> changes;
        ASSERT_FALSE(LettrageAutomatique(ctx(), *m_etat, rangs, c.commande, changes));
        EXPECT_EQ(codes(rangs), c.attendu);
        EXPECT_EQ(m_etat->lettre, c.lettreApres);
        for (const RangConsultation& r : rangs) EXPECT_EQ(droiteSansBlancs(codeSurDisque(r.ligne)), r.colonne(8));
        EXPECT_TRUE(SoldesEgauxReconstruction(ctx()));
    }
}

TEST(CommandeDeBalise, LesQuatreBalisesDuMenu)
{
    EXPECT_EQ(CommandeDeBalise("<L>"), CommandeLettrage::Lettrage);
    EXPECT_EQ(CommandeDeBalise("<D>"), CommandeLettrage::Delettrage);
    EXPECT_EQ(CommandeDeBalise("<TL>"), CommandeLettrage::ToutLettrer);
    EXPECT_EQ(CommandeDeBalise("<TDL>"), CommandeLettrage::ToutDelettrer);
    EXPECT_EQ(CommandeDeBalise(""), std::nullopt);
}

} // namespace
