// The list of the general and analytic account consultations, built on the
// example dossier: carried balance, hidden lettered lines, earlier years,
// breakdowns, and the shared reading of another year.
#include "ledger/consultation_compte.h"

#include "common/texte.h"
#include "ledger/comptes.h"
#include "ledger/lecture_annee.h"
#include "ledger/soldes.h"
#include "storage/registre.h"
#include "support/dossier_exemple.h"
#include "support/exercices_exemple.h"

#include <memory>

namespace {

using namespace exemple;

// A row as "label|debit|credit|balance|code", enough to read a list at a glance.
std::vector<std::string> resume(const std::vector<RangConsultation>& rangs)
{
    std::vector<std::string> v;
    for (const RangConsultation& r : rangs)
        v.push_back(r.colonne(6) + "|" + r.colonne(9) + "|" + r.colonne(10) + "|" + r.colonne(11) + "|" + r.colonne(8));
    return v;
}

class ConsultationCompte : public DossierExemple {
protected:
    Consultation construire(const CriteresConsultation& c)
    {
        Consultation res;
        EXPECT_FALSE(ConstruireConsultation(ctx(), c, res, *m_compteurs));
        return res;
    }
    // A carried balance in period 0 of account 411, as the year's preparation leaves it.
    void reporter(double montant)
    {
        Enr_LigneEcriture l = LigneExemple(kClients, montant > 0 ? montant : 0, montant < 0 ? -montant : 0);
        l.Periode = 0;
        ASSERT_FALSE(MettreAJourSoldes(ctx(), l, 0, 1.0));
        ASSERT_FALSE(MettreAJourSoldes(ctx(), l, 1, 1.0));
    }
    void ligne(const std::string& date, double debit, double credit, const std::string& lettrage = "   ",
               int16_t compteA = 0, const std::string& libelle = "Ligne")
    {
        Enr_LigneEcriture l = LigneExemple(kClients, debit, credit, 1, compteA, lettrage);
        l.Libelle = libelle;
        AjouterEcritureExemple(ctx(), date, kOD, "OD", "Ecriture",
                               {l, LigneExemple(kBanque, credit, debit, 1)});
    }
    std::unique_ptr<CompteursLettrage> m_compteurs = std::make_unique<CompteursLettrage>();
};

TEST_F(ConsultationCompte, ReportPeriodesEtSoldeCourant)
{
    reporter(500);
    ligne("15/01/05", 100, 0, "   ", 0, "Facture");
    ligne("10/03/05", 0, 40, "   ", 0, "Reglement");
    ligne("20/04/05", 60, 0, "   ", 0, "Avril");
    AjouterEcriturePeriode(ctx(), "31/12/05", 13, "CLOTUR",
                           {LigneExemple(kClients, 0, 620), LigneExemple(kResultat, 620, 0)});

    struct Cas {
        const char* nom;
        int periode;
        const char* ouverture;
        bool sel;
        std::vector<std::string> attendu;
    };
    const Cas cas[] = {
        // The carried balance is one row; the closing entry is never listed; the list ends on the balance.
        {"p=1 report", 1, "0", true,
         {"REPORT|500,00||500,00|", "Facture|100,00||600,00|", "Reglement||40,00|560,00|", "Avril|60,00||620,00|"}},
        // Opening by entries: no carried row, the period-0 amount stays outside the listed lines.
        {"p=1 ouverture", 1, "1", true,
         {"SOLDE LETTRAGE|500,00||500,00|", "Facture|100,00||600,00|", "Reglement||40,00|560,00|",
          "Avril|60,00||620,00|"}},
        // From April: periods 0 to 3 carried, earlier lines not listed, no running balance under SEL.
        {"p=4 sel", 4, "0", true, {"REPORT|560,00||560,00|", "Avril|60,00|||"}},
        {"p=4 sans sel", 4, "0", false, {"REPORT|560,00||560,00|", "Avril|60,00||620,00|"}},
    };
    for (const Cas& c : cas) {
        SCOPED_TRACE(c.nom);
        ctx().ExerciceCourant.Ouverture = c.ouverture;
        CriteresConsultation cr;
        cr.compte = kClients;
        cr.periode = c.periode;
        cr.sansLettrees = c.sel;
        const Consultation res = construire(cr);
        EXPECT_EQ(resume(res.rangs), c.attendu);
        EXPECT_EQ(res.soldeDuCompte, 620.0);
        EXPECT_EQ(res.lettre, "A");
        for (const RangConsultation& r : res.rangs)
            if (r.genre != GenreRang::Ligne) {
                EXPECT_EQ(r.ligne, 0);
                EXPECT_EQ(r.annee, 0);
            }
    }
}

TEST_F(ConsultationCompte, UnReportSousLeCentimeNaPasDeLigne)
{
    reporter(0.004);
    ligne("15/01/05", 100, 0);
    CriteresConsultation cr;
    cr.compte = kClients;
    cr.sansLettrees = false;
    EXPECT_EQ(resume(construire(cr).rangs), std::vector<std::string>{"Ligne|100,00||100,00|"});
}

TEST_F(ConsultationCompte, LesLignesLettreesCacheesFontLaPremiereLigne)
{
    ligne("15/01/05", 100, 0, "A  ", 0, "Facture A");
    ligne("16/01/05", 0, 30, "A  ", 0, "Acompte A");
    ligne("17/01/05", 50, 0, "B  ", 0, "Facture B");
    ligne("18/01/05", 20, 0, "   ", 0, "Libre");
    CriteresConsultation cr;
    cr.compte = kClients;
    Consultation res = construire(cr);
    // The hidden lines' total opens the list and the last balance is the account's.
    EXPECT_EQ(resume(res.rangs), (std::vector<std::string>{"SOLDE LETTRAGE|120,00||120,00|", "Libre|20,00||140,00|"}));
    EXPECT_EQ(res.soldeLignesLettrees, 120.0);
    EXPECT_EQ(res.rangs.front().montant, 120.0);
    // The code in use shows its lines despite SEL, and is kept.
    cr.lettre = "B";
    res = construire(cr);
    EXPECT_EQ(resume(res.rangs), (std::vector<std::string>{"SOLDE LETTRAGE|70,00||70,00|", "Facture B|50,00||120,00|B",
                                                           "Libre|20,00||140,00|"}));
    EXPECT_EQ(res.lettre, "B");
    // Codes A (2 lines) and B (1) are counted: the proposal is C.
    cr.lettre.clear();
    EXPECT_EQ(construire(cr).lettre, "C");
    EXPECT_EQ((*m_compteurs)[std::size_t(NumeroLettrage("A"))], 2);
}

TEST_F(ConsultationCompte, RepartitionParCompteAnalytique)
{
    reporter(10);
    ligne("15/01/05", 100, 0, "   ", 1, "Ani 1");
    ligne("16/01/05", 40, 0, "   ", 0, "Sans");
    ligne("17/01/05", 0, 30, "   ", 2, "For 1");
    ligne("18/01/05", 5, 0, "   ", 1, "Ani 2");
    CriteresConsultation cr;
    cr.compte = kClients;
    cr.sansLettrees = false;
    cr.repartition = true;
    const Consultation res = construire(cr);
    const std::vector<std::string> attendu = {
        "REPORT|10,00||10,00|",
        "Sans|40,00||50,00|",
        "Solde écritures non affectées|50,00|||",
        "Ani 1|100,00||100,00|",
        "Ani 2|5,00||105,00|",
        "Solde pour le compte « " + droiteSansBlancs(LibelleCompteA(ctx(), 1)) + " »|105,00|||",
        "For 1||30,00|-30,00|",
        "Solde pour le compte « " + droiteSansBlancs(LibelleCompteA(ctx(), 2)) + " »||30,00||",
        "Solde au 31/12/05|125,00|||",
    };
    EXPECT_EQ(resume(res.rangs), attendu);
    EXPECT_EQ(res.rangs.back().genre, GenreRang::Cloture);
}

TEST_F(ConsultationCompte, SansCompteAnalytiqueAucunSousTotal)
{
    ligne("15/01/05", 100, 0);
    CriteresConsultation cr;
    cr.compte = kClients;
    cr.sansLettrees = false;
    cr.repartition = true;
    EXPECT_EQ(resume(construire(cr).rangs),
              (std::vector<std::string>{"Ligne|100,00||100,00|", "Solde au 31/12/05|100,00|||"}));
}

// Three years; years 1 and 2 read from their own files while year 3 is loaded.
class ConsultationAnterieure : public ConsultationCompte {
protected:
    void SetUp() override
    {
        ConsultationCompte::SetUp();
        ligne("10/02/05", 100, 0, "A  ", 0, "An 1");
        AjouterEcriturePeriode(ctx(), "31/12/05", 13, "CLOTUR", {LigneExemple(kClients, 0, 1), LigneExemple(kResultat, 1, 0)});
        CreerExerciceExemple(ctx(), 2, "01/01/06", "31/12/06");
        AjouterEcriturePeriode(ctx(), "01/01/06", 0, "OUVERT", {LigneExemple(kClients, 99, 0), LigneExemple(kResultat, 0, 99)});
        ligne("10/02/06", 0, 100, "   ", 0, "An 2");
        CreerExerciceExemple(ctx(), 3, "01/01/07", "31/12/07");
        AjouterEcriturePeriode(ctx(), "01/01/07", 0, "OUVERT", {LigneExemple(kClients, 0, 1), LigneExemple(kResultat, 1, 0)});
        ligne("10/02/07", 7, 0, "   ", 0, "An 3");
    }
};

TEST_F(ConsultationAnterieure, LesAnneesAnterieuresSontLuesSansChangerDAnnee)
{
    CriteresConsultation cr;
    cr.compte = kClients;
    cr.anterieurs = true;
    cr.sansLettrees = false;
    const Consultation res = construire(cr);
    // Opening entries of every year left out, closing entries of earlier years listed.
    EXPECT_EQ(resume(res.rangs), (std::vector<std::string>{"An 1|100,00||100,00|A", "Ligne||1,00|99,00|",
                                                           "An 2||100,00|-1,00|", "An 3|7,00||6,00|"}));
    ASSERT_EQ(res.rangs.size(), 4u);
    EXPECT_EQ(res.rangs[0].annee, 1);
    EXPECT_TRUE(res.rangs[0].anterieur);
    EXPECT_FALSE(res.rangs[0].lienEcriture());
    EXPECT_EQ(res.rangs[3].annee, 3);
    EXPECT_EQ(res.soldeLignesLettrees, 100.0);
    EXPECT_EQ(ctx().NumeroExercice, 3);
    EXPECT_EQ(ctx().ExerciceCourant.DateDebut, "01/01/07");
    // Codes counted over every year's file.
    EXPECT_EQ((*m_compteurs)[std::size_t(NumeroLettrage("A"))], 1);
    EXPECT_EQ(res.lettre, "B");
}

TEST_F(ConsultationAnterieure, LectureDUneAutreAnneeEtRetourALAnneeCourante)
{
    LectureAnnee annee;
    ASSERT_FALSE(annee.lireExercice(ctx(), 2));
    ASSERT_EQ(annee.ordre().size(), 2u);
    EXPECT_EQ(annee.ecriture(annee.ordre()[1].numero).Date, "10/02/06");
    EXPECT_EQ(annee.ligne(annee.premiereLigne(annee.ordre()[1].numero)).Credit, 100.0);
    // A year with no file reads as empty; the loaded year is untouched.
    ASSERT_FALSE(annee.lireExercice(ctx(), 7));
    EXPECT_TRUE(annee.ordre().empty());
    // A damaged date index: the order is rebuilt in memory from the dates.
    std::filesystem::resize_file(CheminFichierExercice(ctx(), Fic_IndexEcritures, 2), 6);
    ASSERT_FALSE(annee.lireExercice(ctx(), 2));
    ASSERT_EQ(annee.ordre().size(), 2u);
    EXPECT_EQ(annee.ordre()[1].decalage, 109);   // date keys are yymmdd
    {
        ExerciceTemporaire temporaire(ctx());
        ASSERT_FALSE(temporaire.charger(1));
        EXPECT_EQ(ctx().ExerciceCourant.DateDebut, "01/01/05");
        // Leaving the scope, whatever the path, loads year 3 back.
    }
    EXPECT_EQ(ctx().NumeroExercice, 3);
    EXPECT_EQ(ctx().ExerciceCourant.DateDebut, "01/01/07");
    EXPECT_EQ(ctx().fichier(Fic_LignesEcritures).chemin(), CheminFichierExercice(ctx(), Fic_LignesEcritures, 3));
}

TEST_F(ConsultationCompte, UneLectureQuiEchoueEstSignalee)
{
    ligne("15/01/05", 100, 0);
    ctx().fichier(Fic_LignesEcritures).fermer();
    CriteresConsultation cr;
    cr.compte = kClients;
    Consultation res;
    EXPECT_TRUE(ConstruireConsultation(ctx(), cr, res, *m_compteurs).has_value());
}

// The analytic list: lines of one analytic account, by general account.
class ConsultationAnalytiqueTest : public ConsultationCompte {
protected:
    void ligneA(const std::string& date, int16_t compteG, double debit, double credit, const std::string& libelle)
    {
        Enr_LigneEcriture l = LigneExemple(compteG, debit, credit, 1, 1);
        l.Libelle = libelle;
        AjouterEcritureExemple(ctx(), date, kOD, "OD", "Ecriture", {l, LigneExemple(kBanque, credit, debit, 1)});
    }
};

TEST_F(ConsultationAnalytiqueTest, RepartitionParCompteGeneral)
{
    ligneA("15/01/05", kAchats, 100, 0, "Achat 1");
    ligneA("16/01/05", kPrestations, 0, 250, "Vente");
    ligneA("17/01/05", kAchats, 20, 0, "Achat 2");
    Enr_LigneEcriture report = LigneExemple(kAchats, 5, 0, 1, 1);
    report.Periode = 0;
    ASSERT_FALSE(MettreAJourSoldes(ctx(), report, 0, 1.0));
    ConsultationAnalytique res;
    ASSERT_FALSE(ConstruireConsultationAnalytique(ctx(), 1, 1, true, res));
    // The carried row stays before the groups with its own amount and no subtotal.
    const std::vector<std::string> attendu = {
        "REPORT|5,00||5,00|",
        "Achat 1|100,00||100,00|",
        "Achat 2|20,00||120,00|",
        "Solde pour « " + NumeroLibelleCompteG(ctx(), kAchats) + " »|120,00|||",
        "Vente||250,00|-250,00|",
        "Solde pour « " + NumeroLibelleCompteG(ctx(), kPrestations) + " »||250,00||",
        "Solde au 31/12/05||125,00||",
    };
    EXPECT_EQ(resume(res.rangs), attendu);
    EXPECT_EQ(res.rangs[1].colonne(5), "606");
    EXPECT_EQ(res.rangs[1].colonne(2), "15/01");
    EXPECT_EQ(res.solde, -125.0);
}

TEST_F(ConsultationAnalytiqueTest, ReportSeulEtReportMinuscule)
{
    ligneA("15/01/05", kAchats, 100, 0, "Janvier");
    ConsultationAnalytique res;
    // Every line before the first period chosen: only the carried row.
    ASSERT_FALSE(ConstruireConsultationAnalytique(ctx(), 1, 3, false, res));
    EXPECT_EQ(resume(res.rangs), std::vector<std::string>{"REPORT|100,00||100,00|"});
    // Any carried amount has its row, even below a cent.
    Enr_LigneEcriture petit = LigneExemple(kAchats, 0.004, 0, 1, 2);
    petit.Periode = 0;
    ASSERT_FALSE(MettreAJourSoldes(ctx(), petit, 0, 1.0));
    ASSERT_FALSE(ConstruireConsultationAnalytique(ctx(), 2, 1, false, res));
    ASSERT_EQ(res.rangs.size(), 1u);
    EXPECT_EQ(res.rangs[0].genre, GenreRang::Report);
}

} // namespace
