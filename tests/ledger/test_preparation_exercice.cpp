// Preparing a fiscal year: templates into empty files, defaults, the year
// loaded with its end month, the recompute and the carry into period 0.
#include "ledger/comptes.h"
#include "storage/contexte.h"
#include "ledger/exercice.h"
#include "ledger/soldes.h"
#include "common/texte.h"
#include "ledger/exercices.h"
#include "ledger/preparation_exercice.h"
#include "storage/dossier.h"
#include "storage/sauvegarde.h"
#include "ledger/soldes_exercice.h"
#include "storage/enr_plan.h"
#include "storage/registre.h"
#include "support/dossier_exemple.h"
#include "support/plan_lu.h"
#include "support/epreuve_operation.h"
#include "support/etapes_disque.h"
#include "support/panne_lecture.h"

#include <algorithm>
#include <cerrno>
#include <cstring>

#include <filesystem>
#include <fstream>

namespace fs = std::filesystem;

namespace {

using namespace exemple;

void ecrireOctets(const fs::path& chemin, const std::string& octets)
{
    std::ofstream f(chemin, std::ios::binary | std::ios::trunc);
    f.write(octets.data(), std::streamsize(octets.size()));
}

std::array<double, kSlotsParBloc> bloc(const Contexte& ctx, int16_t compte, int16_t secteur)
{
    std::array<double, kSlotsParBloc> slots{};
    EXPECT_FALSE(LireBlocSoldes(ctx, Fic_SoldesGeneraux, compte, secteur, slots));
    return slots;
}

// A new dossier of structure type 2 (templates ending in "D"): identity, one
// blank year started on 01/01/24 with its opening flag, and nothing else.
class NouveauDossier : public DossierTemporaire {
protected:
    void SetUp() override
    {
        DossierTemporaire::SetUp();
        preparerDossier(ctx(), "NEW");
        EcrireCatalogueExemple(m_programme);
        Enr_IdentiteDossier identite;
        identite.Nom = "NOUVEAU";
        identite.DateOuverture = "01/01/24";
        identite.MaxSecteurs = 1;
        identite.TypeStructure = 2;
        ecrireOctets(ctx().CheminDossier / "S-TVB_NM.NEW", ecrire(identite));
        std::string exercices;
        Enr_Exercice premier;
        premier.DateDebut = "01/01/24";
        premier.Ouverture = "1";
        exercices += ecrire(premier);
        for (int k = 2; k <= kNombreExercices; ++k) exercices += ecrire(Enr_Exercice{});
        ecrireOctets(ctx().CheminDossier / "S-TVB_EX.NEW", exercices);
        ctx().DossierCourant = identite;
        ctx().NumeroExercice = 1;
        DefinirDemandeFinExercice([](Contexte& c) -> Resultat {
            bool suivant = false;
            return EnregistrerFinExercice(c, DateFinExercice(c, 11), suivant);
        });
    }
    void TearDown() override
    {
        DefinirDemandeFinExercice({});
        DossierTemporaire::TearDown();
    }
};

TEST_F(NouveauDossier, LesModelesDuTypeDeStructureRemplissentLesFichiersVides)
{
    // Templates of letter D; no journal template.
    std::string plan;
    for (const int32_t numero : {10200000, 6, 7}) {
        Enr_CompteGeneral c;
        c.Numero = numero;
        c.Libelle = "Modèle";
        plan += ecrire(c);
    }
    ecrireOctets(m_programme / "S-TVB_G2.TVD", plan + "xx");   // a partial record is not copied
    ecrireOctets(m_programme / "S-TVB_G2.TVB", ecrire(Enr_CompteGeneral{}));   // another letter: unused
    ecrireOctets(m_programme / "S-TVB_DS.TVD", std::string(32, 'A') + std::string(32, 'B'));
    ecrireOctets(m_programme / "S-TVBS01.TVD", std::string(63 * 3, 'L'));
    ecrireOctets(m_programme / "LIB_STD6.TVD", std::string(93 * 2, 'S'));

    ASSERT_FALSE(PreparerExercice(ctx(), false));
    Contexte& c = ctx();
    // The three template accounts, then the 19 standard accounts.
    EXPECT_EQ(NumeroCompteG(c, 1), 10200000);
    EXPECT_EQ(c.NombreComptesG, 3 + 19);
    EXPECT_NE(IndexCompteGLu(c, 89000000), 0);
    EXPECT_EQ(fs::file_size(c.CheminDossier / "S-TVBC.NEW"), std::uintmax_t(2 * c.NombreComptesG));
    ASSERT_EQ(c.NombreJournaux, 1);
    EXPECT_EQ(c.TableJournaux[1].Code, "OD");
    EXPECT_EQ(droiteSansBlancs(c.TableJournaux[1].Libelle), "Opérations diverses");
    ASSERT_EQ(c.NombreSecteurs, 1);
    EXPECT_EQ(c.TableSecteurs[1].Code, "PR");
    EXPECT_EQ(droiteSansBlancs(c.TableSecteurs[1].Libelle), "SECTEUR GENERAL");
    EXPECT_EQ(c.NombreDocumentsSynthese, 2);
    EXPECT_EQ(fs::file_size(c.CheminDossier / "S-TVBS01.NEW"), 63u * 3u);
    EXPECT_EQ(fs::file_size(c.CheminDossier / "S-TVBS02.NEW"), 0u);   // its template is missing
    EXPECT_EQ(c.NombreLibellesStandard, 2);
    // The end month was asked: December of the opening year, and year 2 begins.
    EXPECT_EQ(c.ExerciceCourant.DateFin, "31/12/24");
    Enr_Exercice deux;
    ASSERT_FALSE(LireExercice(c, 2, deux));
    EXPECT_EQ(deux.DateDebut, "01/01/25");
    EXPECT_EQ(c.DossierCourant.DossierCommercial, 1);
    // The first commercial dossier is created and opened.
    EXPECT_EQ(c.NumeroDossierCommercial, 1);
    EXPECT_EQ(c.NombreDossiersCommerciaux, 1);
    EXPECT_TRUE(c.fichier(Fic_SoldesGeneraux).estOuvert());
}

TEST_F(NouveauDossier, UnFichierExistantNEstJamaisRemplace)
{
    Enr_Journal banque{"BQ", "Banque", 12};
    ecrireOctets(ctx().CheminDossier / "S-TVB_J2.NEW", ecrire(banque));
    ecrireOctets(m_programme / "S-TVB_J2.TVD", ecrire(Enr_Journal{"VT", "Ventes", 0}));
    ASSERT_FALSE(PreparerExercice(ctx(), false));
    ASSERT_EQ(ctx().NombreJournaux, 1);
    EXPECT_EQ(ctx().TableJournaux[1].Code, "BQ");
    EXPECT_EQ(ctx().TableJournaux[1].DernierePiece, 12);
}

// The first opening of a new dossier stopped after any of its writes, or met
// by a failure of the disk at any of its calls, is finished by the next: the
// files filled from the templates are all whole, never a synthesis document
// left without its lines (nor a chart or a list of labels half copied) that
// no later opening would fill again, being no longer empty.
TEST_F(NouveauDossier, UnePremiereOuvertureArreteeEstAcheveeParLaSuivante)
{
    std::string plan;
    for (const int32_t numero : {10100000, 10200000}) {
        Enr_CompteGeneral c;
        c.Numero = numero;
        plan += ecrire(c);
    }
    ecrireOctets(m_programme / "S-TVB_G2.TVD", plan);
    ecrireOctets(m_programme / "S-TVB_J2.TVD", ecrire(Enr_Journal{"VT", "Ventes", 0}) + ecrire(Enr_Journal{"BQ", "Banque", 0}));
    ecrireOctets(m_programme / "S-TVB_DS.TVD", std::string(32, 'A') + std::string(32, 'B') + std::string(32, 'C'));
    for (const char* n : {"01", "02", "03"})
        ecrireOctets(m_programme / ("S-TVBS" + std::string(n) + ".TVD"), std::string(63 * 2, n[1]));
    ecrireOctets(m_programme / "LIB_STD6.TVD", std::string(93 * 2, 'S'));

    const BilanEpreuve bilan = EprouverOuverture(
        ctx(), {[](Contexte& c) -> Resultat {
                    int64_t longueur = 0;
                    if (Resultat r = LireIdentite(c, longueur)) return r;
                    c.NumeroExercice = 1;
                    return PreparerExercice(c, false);
                },
                [](Contexte& c) {
                    EXPECT_EQ(c.NombreComptesG, 2 + 19);
                    EXPECT_EQ(c.NombreJournaux, 2);
                    ASSERT_EQ(c.NombreDocumentsSynthese, 3);
                    for (int i = 1; i <= 3; ++i) {
                        std::error_code ec;
                        EXPECT_EQ(fs::file_size(CheminLignesSynthese(c, i), ec), 63u * 2u) << "document " << i;
                    }
                    EXPECT_EQ(c.NombreLibellesStandard, 2);
                }});
    EXPECT_GE(bilan.ecritures, 5);
}

// Year 2 of the example dossier, prepared after year 1 got its entries.
class ReportSoldes : public DossierExemple {
protected:
    void TearDown() override
    {
        DefinirDemandeFinExercice({});
        DossierExemple::TearDown();
    }
    void ouvrirAnnee2(bool recalculer)
    {
        FermerFichiers(ctx());
        ASSERT_FALSE(MemoriserExerciceChoisi(ctx(), 2));
        ASSERT_FALSE(PreparerExercice(ctx(), recalculer));
    }
    // Year 1 with one entry whose balances were never added, and the dossier
    // marked for its balances to be rebuilt, as a restore leaves it.
    void marquerApresUneEcriture()
    {
        Contexte& c = ctx();
        AjouterEcritureExemple(c, "10/02/05", kBQ, "", "Dépôt",
                               {LigneExemple(kBanque, 150, 0), LigneExemple(kAttente, 0, 150)}, false);
        FermerFichiers(c);
        MarquerSoldesARecalculer(c.CheminDossier, true);
        ASSERT_FALSE(MemoriserExerciceChoisi(c, 1));
    }
};

TEST_F(ReportSoldes, LeSoldeDeLAnneePrecedenteVaEnPeriodeZeroDesComptesDeDetail)
{
    Contexte& c = ctx();
    AjouterEcritureExemple(c, "10/02/05", kBQ, "", "Dépôt", {LigneExemple(kBanque, 150, 0), LigneExemple(kAttente, 0, 150)});
    AjouterEcritureExemple(c, "10/03/05", kCA, "", "Retrait",
                           {LigneExemple(kAttente, 70, 0, 2), LigneExemple(kCaisse, 0, 80, 2), LigneExemple(kFournisseurs, 10, 0, 2)});
    bool suivant = false;
    ASSERT_FALSE(EnregistrerFinExercice(c, "31/12/05", suivant));
    // Year 2's end month, asked at its first opening.
    DefinirDemandeFinExercice([](Contexte& x) -> Resultat {
        bool suivante = false;
        return EnregistrerFinExercice(x, "31/12/06", suivante);
    });
    ouvrirAnnee2(false);
    EXPECT_EQ(c.NumeroExercice, 2);

    struct Cas { int16_t compte; int16_t bloc; double debit, credit; };
    const Cas cas[] = {{kBanque, 0, 150, 0}, {kBanque, 1, 150, 0}, {kBanque, 2, 0, 0},
                       {kCaisse, 0, 0, 80},  {kCaisse, 2, 0, 80},  {kAttente, 0, 0, 80},
                       {kAttente, 1, 0, 150}, {kAttente, 2, 70, 0}, {kPrestations, 0, 0, 0}};
    for (const Cas& x : cas) {
        SCOPED_TRACE(testing::Message() << "compte " << x.compte << " bloc " << x.bloc);
        EXPECT_EQ(bloc(c, x.compte, x.bloc)[0], x.debit);
        EXPECT_EQ(bloc(c, x.compte, x.bloc)[1], x.credit);
    }
    // At every opening until the opening entries: detail accounts are carried
    // again, a class account keeps its period-0 slots.
    ASSERT_FALSE(EcrirePeriodeZero(c, kClasse7, 0, 5, 0));
    ASSERT_FALSE(EcrirePeriodeZero(c, kBanque, 0, 5, 0));
    ouvrirAnnee2(false);
    EXPECT_EQ(bloc(c, kClasse7, 0)[0], 5.0);
    EXPECT_EQ(bloc(c, kBanque, 0)[0], 150.0);
}

TEST_F(ReportSoldes, LeRecalculReconstruitLesSoldesPuisLeReportRemplaceLaPeriodeZero)
{
    Contexte& c = ctx();
    AjouterEcritureExemple(c, "10/02/05", kBQ, "", "Dépôt", {LigneExemple(kBanque, 150, 0), LigneExemple(kAttente, 0, 150)});
    bool suivant = false;
    ASSERT_FALSE(EnregistrerFinExercice(c, "31/12/05", suivant));
    DefinirDemandeFinExercice([](Contexte& x) -> Resultat {
        bool s = false;
        return EnregistrerFinExercice(x, DateFinExercice(x, 11), s);
    });
    ouvrirAnnee2(false);
    // A year-2 entry whose lines were never added to the balances, and a stray period-0 amount.
    AjouterEcritureExemple(c, "15/01/06", kBQ, "", "Chèque",
                           {LigneExemple(kBanque, 0, 40), LigneExemple(kAchats, 40, 0)}, false);
    FermerFichiers(c);
    ouvrirAnnee2(true);
    EXPECT_EQ(bloc(c, kBanque, 0)[0], 150.0);
    EXPECT_EQ(bloc(c, kBanque, 0)[SlotCredit(1) - 1], 40.0);
    EXPECT_EQ(bloc(c, kAchats, 1)[SlotDebit(1) - 1], 40.0);
}


// A dossier marked after a restore whose balances could not be rebuilt gets
// them rebuilt at its next opening, and the mark goes only once they are on
// the disk: a sync that fails is said and keeps the mark.
TEST_F(ReportSoldes, UnDossierMarqueRetrouveSesSoldesALOuverture)
{
    Contexte& c = ctx();
    marquerApresUneEcriture();
    {
        const EtapesEnregistrees panne(m_programme, {{EtapeDisque::SynchroSysteme, EIO}});
        const Resultat r = PreparerExercice(c, false);
        ASSERT_TRUE(r.has_value());
        EXPECT_EQ(r->mots.at(1), std::strerror(EIO));
    }
    FermerFichiers(c);
    EXPECT_TRUE(MarqueDeRecalcul(c.CheminDossier));
    const EtapesEnregistrees enregistrees(m_programme);
    ASSERT_FALSE(PreparerExercice(c, false));
    const std::vector<std::string>& etapes = enregistrees.etapes();
    const auto systeme = std::find(etapes.begin(), etapes.end(), "système S-TVB.EXE");
    ASSERT_NE(systeme, etapes.end());
    EXPECT_NE(std::find(systeme, etapes.end(), "dossier S-TVB.EXE"), etapes.end());
    EXPECT_EQ(bloc(c, kBanque, 0)[SlotDebit(2) - 1], 150.0);
    EXPECT_EQ(bloc(c, kAttente, 1)[SlotCredit(2) - 1], 150.0);
    EXPECT_FALSE(MarqueDeRecalcul(c.CheminDossier));
}

// The mark's status that cannot be read is no answer that the balances are
// sound: the opening stops, naming it, and the mark stays for the next one.
TEST_F(ReportSoldes, UneMarqueIllisibleArreteLOuverture)
{
    Contexte& c = ctx();
    marquerApresUneEcriture();
    Resultat r;
    {
        const PanneLecture panne(EchouerSur(AppelLecture::Etat, "SOLDES_A_RECALCULER", EIO, 1, true));
        r = PreparerExercice(c, false);
    }
    ASSERT_TRUE(r.has_value());
    EXPECT_EQ(r->mots.at(0), "SOLDES_A_RECALCULER");
    EXPECT_EQ(r->mots.at(1), std::strerror(EIO));
    FermerFichiers(c);
    ASSERT_FALSE(PreparerExercice(c, false));
    EXPECT_EQ(bloc(c, kBanque, 0)[SlotDebit(2) - 1], 150.0);
}

} // namespace
