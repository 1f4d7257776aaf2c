#include "ledger/comptes_generaux.h"

#include "ledger/comptes.h"
#include "ledger/index_ecritures.h"
#include "ledger/soldes.h"
#include "ledger/plan_reference.h"
#include "storage/catalogues.h"
#include "storage/journal_annulation.h"
#include "storage/registre.h"
#include "support/dossier_exemple.h"
#include "support/plan_lu.h"
#include "support/epreuve_operation.h"
#include "support/exercices_exemple.h"
#include "support/instantane_dossier.h"
#include "support/panne_lecture.h"

#include <cerrno>

using ComptesGeneraux = DossierExemple;

namespace {

// The dossier opened as a start opens it.
void ouvrirExemple(Contexte& x)
{
    x.AvisEnAttente.clear();
    ChargerDossierExemple(x);
}

// Its account order found in chart order, not rebuilt by the opening (that
// would be said), and the balances those of the lines.
void verifierOrdreEtSoldes(Contexte& x)
{
    for (const Erreur& avis : x.AvisEnAttente)
        EXPECT_NE(avis.message, kDebutMessagesHP2 + kHp2OrdreComptesReconstruit) << avis.mots.at(1);
    for (int k = 2; k <= x.NombreComptesG; ++k)
        EXPECT_LE(std::to_string(NumeroCompteG(x, x.OrdreComptesG[std::size_t(k - 1)])),
                  std::to_string(NumeroCompteG(x, x.OrdreComptesG[std::size_t(k)])))
            << "rang " << k;
    EXPECT_TRUE(SoldesEgauxReconstruction(x));
}

} // namespace

TEST_F(ComptesGeneraux, NumerosDetailTotalisateurEtRefuses)
{
    struct Cas { const char* texte; bool totalisateur; int32_t attendu; };   // 0: message 34
    const Cas cas[] = {
        {"402", false, 40200000}, {"401", true, 401},   {"4", true, 4},         {"40100", true, 40100},
        {"401000", true, 0},      {"4010000", true, 0}, {"0401", true, 401},    {"45", false, 45000000},
        {"0", true, 0},           {"4A1", false, 0},    {"", false, 0},         {"40100000", false, 0},
        {"401234567", false, 40123456},
    };
    for (const Cas& c : cas) {
        SCOPED_TRACE(c.texte);
        int32_t numero = -1;
        const Resultat r = VerifierNumeroCompte(ctx(), c.texte, c.totalisateur, ctx().NombreComptesG + 1, numero);
        if (c.attendu == 0) {
            ASSERT_TRUE(r.has_value());
            EXPECT_EQ(r->message, kMsgNumeroCompteRefuse);
        } else {
            ASSERT_FALSE(r.has_value());
            EXPECT_EQ(numero, c.attendu);
        }
    }
    // The account's own number is accepted when it keeps it.
    int32_t numero = 0;
    EXPECT_FALSE(VerifierNumeroCompte(ctx(), "401", false, exemple::kFournisseurs, numero));
    EXPECT_EQ(GenreNumeroCompte(7), GenreCompte::Classe);
    EXPECT_EQ(GenreNumeroCompte(40100), GenreCompte::Totalisateur);
    EXPECT_EQ(GenreNumeroCompte(401000), GenreCompte::Refuse);
    EXPECT_EQ(GenreNumeroCompte(40100000), GenreCompte::Detail);
}

TEST_F(ComptesGeneraux, CodeAppelNumeriqueOuDejaPrisRefuse)
{
    Enr_CompteGeneral banque = LireCompteG(ctx(), exemple::kBanque);
    banque.CodeAppel = "BANQUE";
    ASSERT_FALSE(ctx().fichier(Fic_ComptesGeneraux).ecrire(exemple::kBanque, banque));
    EXPECT_EQ(VerifierCodeAppel(ctx(), "1234", 0)->message, kMsgCodeAppelRefuse);
    EXPECT_EQ(VerifierCodeAppel(ctx(), "BANQUE", exemple::kCaisse)->message, kMsgCodeAppelRefuse);
    EXPECT_FALSE(VerifierCodeAppel(ctx(), "BANQUE", exemple::kBanque));
    EXPECT_FALSE(VerifierCodeAppel(ctx(), "   ", exemple::kCaisse));
}

// A chart that cannot be read is said: read as empty, it would let a second
// account take a number or a search code already in it.
TEST_F(ComptesGeneraux, UnPlanIllisibleNeLaissePasPasserUnNumeroDejaPris)
{
    Enr_CompteGeneral banque = LireCompteG(ctx(), exemple::kBanque);
    banque.CodeAppel = "BANQUE";
    ASSERT_FALSE(ctx().fichier(Fic_ComptesGeneraux).ecrire(exemple::kBanque, banque));
    const std::string plan = CheminFichier(ctx(), Fic_ComptesGeneraux).filename().string();
    const PanneLecture panne(EchouerSur(AppelLecture::Lecture, plan, EIO, 1, true));
    int32_t numero = 0;
    for (const Resultat& r :
         {VerifierNumeroCompte(ctx(), "512", false, 0, numero), VerifierCodeAppel(ctx(), "BANQUE", 0)}) {
        ASSERT_TRUE(r);
        EXPECT_EQ(r->message, kMsgErreurFichier);
        EXPECT_EQ(r->mots.at(0), plan);
    }
}

TEST_F(ComptesGeneraux, CodesParDefautPremierPrefixeQuiConvient)
{
    std::string db = "X", cr = "Y";
    const auto trouve = [&](const char* numero) {
        return Lu<bool>([&](bool& t) { return CodesLiasseDefaut(ctx(), numero, db, cr, t); });
    };
    // A missing file leaves the codes and is not created.
    EXPECT_FALSE(trouve("60100000"));
    EXPECT_EQ(db, "X");
    EXPECT_FALSE(std::filesystem::exists(CheminCodesLiasseDefaut(ctx())));

    ecrireTexteBrut(CheminCodesLiasseDefaut(ctx()),
                    "\"7\",\"ZA\",\"ZB\"\r\n\"6\",\"FA\",\"FB\"\r\n\"60\",\"GA\",\"GB\"\r\n\"\",\"XX\",\"YY\"\r\n");
    ASSERT_TRUE(trouve("60600000"));
    EXPECT_EQ(db, "FA");   // prefix 6 comes first: it wins over the longer 60
    EXPECT_EQ(cr, "FB");
    ASSERT_TRUE(trouve("41100000"));
    EXPECT_EQ(db, "XX");   // the empty prefix matches any number

    EXPECT_EQ(PrepositionnementPropose("606"), 0);
    EXPECT_EQ(PrepositionnementPropose("706"), 1);
    EXPECT_EQ(PrepositionnementPropose("401"), 2);
}

TEST_F(ComptesGeneraux, EmplacementLibreReutiliseSinonAjoutAvecBlocDeSoldesAZero)
{
    const int16_t n = ctx().NombreComptesG;
    ASSERT_FALSE(SupprimerCompteG(ctx(), exemple::kAttente));
    EXPECT_EQ(NumeroCompteG(ctx(), exemple::kAttente), 0);
    EXPECT_EQ(Lu<int16_t>([&](int16_t& i) { return PremierEmplacementLibreG(ctx(), i); }), exemple::kAttente);

    Enr_CompteGeneral c;
    c.Numero = 44500000;
    c.Libelle = "TVA";
    int16_t enr = static_cast<int16_t>(n + 1);
    bool ordre = false;
    ASSERT_FALSE(EnregistrerCompteG(ctx(), c, enr, ordre));
    EXPECT_EQ(enr, exemple::kAttente);   // the free slot, not a new record
    EXPECT_TRUE(ordre);
    EXPECT_EQ(ctx().NombreComptesG, n);

    // No free slot: appended; its balance block is written with zeros even
    // over stale bytes left past the end of the chart.
    FichierDonnees& soldes = ctx().fichier(Fic_SoldesGeneraux);
    const int s = ctx().DossierCourant.MaxSecteurs;
    const int64_t premier = AdresseSolde(s, n + 1, 0, 1);
    ASSERT_FALSE(soldes.ecrireBloc(premier, std::string(8 * 5, '\x7f')));
    c.Numero = 44560000;
    enr = static_cast<int16_t>(n + 1);
    ASSERT_FALSE(EnregistrerCompteG(ctx(), c, enr, ordre));
    EXPECT_EQ(enr, n + 1);
    EXPECT_EQ(ctx().NombreComptesG, n + 1);
    // In its place in the order at once, right after 44500000.
    EXPECT_EQ(RangCompteTrie(ctx(), n + 1), RangCompteTrie(ctx(), exemple::kAttente) + 1);
    std::string bloc;
    ASSERT_FALSE(soldes.lireBloc(premier, int64_t(kSlotsParBloc) * (s + 1), bloc));
    EXPECT_EQ(bloc, std::string(bloc.size(), '\0'));
    EXPECT_GE(NombreEnregistrementsDe(soldes), TailleFichierSoldes(s, n + 1));
}

// Stopped after each of its writes, or met by a failure of the disk at each
// of its calls, an account appended to the chart comes back with its block of
// the balances, or not at all, said as it is.
TEST_F(ComptesGeneraux, ArreteOuEnPanneUnCompteAjouteEstEntierOuAbsent)
{
    Enr_CompteGeneral c;
    c.Numero = 44560000;
    c.Libelle = "TVA";
    const BilanEpreuve bilan = EprouverOperation(ctx(), {[&](Contexte& x) {
                                                             int16_t enr = static_cast<int16_t>(x.NombreComptesG + 1);
                                                             bool ordre = false;
                                                             return EnregistrerCompteG(x, c, enr, ordre);
                                                         },
                                                         ouvrirExemple, verifierOrdreEtSoldes});
    EXPECT_GE(bilan.ecritures, 2);
}

// The same for every save that gives a number or takes one: the account and
// its place in the chart's order go together, or neither. An account that
// the order leaves out of its place is left out of the reports that walk it:
// the closing, from class 6 to the end of class 7, would leave 62300000 out
// of the year's result.
TEST_F(ComptesGeneraux, ArreteOuEnPanneUnNumeroEtSaPlaceDansLOrdreVontEnsemble)
{
    Enr_CompteGeneral frais;
    frais.Numero = 62300000;
    frais.Libelle = "Publicité";
    struct Cas {
        const char* nom;
        bool emplacementLibre;   // 47180000 deleted first: its slot is free
        std::function<Resultat(Contexte&)> faire;
    };
    const Cas cas[] = {
        {"renuméroté", false,
         [&](Contexte& x) {
             int16_t enr = exemple::kAttente;
             bool ordre = false;
             return EnregistrerCompteG(x, frais, enr, ordre);
         }},
        {"supprimé", false, [](Contexte& x) { return SupprimerCompteG(x, exemple::kAttente); }},
        {"emplacement libre repris", true,
         [&](Contexte& x) {
             int16_t enr = static_cast<int16_t>(x.NombreComptesG + 1);
             bool ordre = false;
             return EnregistrerCompteG(x, frais, enr, ordre);
         }},
        {"créé depuis le plan de référence", true,
         [&](Contexte& x) {
             int16_t enr = 0;
             return CreerCompteDepuisReference(x, frais, enr);
         }},
    };
    for (const Cas& c : cas) {
        SCOPED_TRACE(c.nom);
        FermerFichiers(ctx());
        ChargerDossierExemple(ctx());
        if (c.emplacementLibre && NumeroCompteG(ctx(), exemple::kAttente) != 0) {
            ASSERT_FALSE(SupprimerCompteG(ctx(), exemple::kAttente));
        }
        (void)EprouverOperation(ctx(), {c.faire, ouvrirExemple, verifierOrdreEtSoldes});
        if (HasFailure()) return;
    }
}

// The standard accounts that a year's preparation adds (47180000 back in its
// freed slot, the others appended) and the order rebuilt over them: stopped
// after any of their writes, the dossier opens as it was or with all of them,
// its order in chart order.
TEST_F(ComptesGeneraux, ArretesLesComptesStandardsEtLeurOrdreVontEnsemble)
{
    ASSERT_FALSE(SupprimerCompteG(ctx(), exemple::kAttente));
    FermerFichiers(ctx());
    const InstantaneDossier avant = PrendreInstantane(ctx().CheminDossier);
    const auto plan = [&] { return lireTexteBrut(CheminFichier(ctx(), Fic_ComptesGeneraux)); };
    const std::string planAvant = plan();
    ouvrirExemple(ctx());
    int ecritures = 0;
    DefinirPointInterruptionEcritures([&](int) { ++ecritures; });
    ASSERT_FALSE(CreerComptesStandards(ctx()));
    DefinirPointInterruptionEcritures({});
    FermerFichiers(ctx());
    const std::string planFait = plan();
    ASSERT_NE(planFait, planAvant);
    struct Arret {};
    for (int arret = 1; arret <= ecritures; ++arret) {
        SCOPED_TRACE(testing::Message() << "arrêt après l'écriture " << arret << " sur " << ecritures);
        RemettreInstantane(ctx().CheminDossier, avant);
        ouvrirExemple(ctx());
        int n = 0;
        DefinirPointInterruptionEcritures([&](int) {
            if (++n == arret) throw Arret{};
        });
        EXPECT_THROW((void)CreerComptesStandards(ctx()), Arret);
        DefinirPointInterruptionEcritures({});
        FermerFichiers(ctx());
        ouvrirExemple(ctx());
        verifierOrdreEtSoldes(ctx());
        FermerFichiers(ctx());
        const std::string trouve = plan();
        EXPECT_TRUE(trouve == planAvant || trouve == planFait) << "ni avant ni fait";
        if (HasFailure()) return;
    }
}

// A renumbering that the disk refuses leaves the order in memory as the
// files still have it: the lists and reports of the session walk the chart
// as it stands, not as the save would have left it.
TEST_F(ComptesGeneraux, UnNumeroRefuseParLeDisqueLaisseLOrdreEnMemoire)
{
    const auto avant = ctx().OrdreComptesG;
    Enr_CompteGeneral frais = LireCompteG(ctx(), exemple::kAttente);
    frais.Numero = 62300000;
    int16_t enr = exemple::kAttente;
    bool ordre = false;
    {
        PanneLecture panne(EchouerSur(AppelLecture::Ecriture, CheminFichier(ctx(), Fic_OrdreComptesG).filename().string(),
                                      ENOSPC, 1, true));
        ASSERT_TRUE(EnregistrerCompteG(ctx(), frais, enr, ordre));
        ASSERT_GT(panne.echecs(), 0);
    }
    EXPECT_EQ(ctx().OrdreComptesG, avant);
    EXPECT_FALSE(ordre);
}

TEST_F(ComptesGeneraux, PlanCompletRefuseLaCreationDepuisLaReference)
{
    // Fill the chart to 1000 records with no free slot.
    Enr_CompteGeneral c;
    c.Libelle = "REMPLISSAGE";
    for (int i = ctx().NombreComptesG + 1; i <= kMaxComptesG; ++i) {
        c.Numero = 62000000 + i;
        ASSERT_FALSE(ctx().fichier(Fic_ComptesGeneraux).ecrire(i, c));
    }
    ASSERT_FALSE(OuvrirFichier(ctx(), Fic_ComptesGeneraux));
    int16_t faire = 1;
    ASSERT_FALSE(TrierComptes(ctx(), faire, kModeReconstruire));
    ASSERT_EQ(ctx().NombreComptesG, kMaxComptesG);
    EXPECT_FALSE(Lu<bool>([&](bool& possible) { return PeutAjouterCompteG(ctx(), possible); }));

    Enr_CompteGeneral reference;
    reference.Numero = 44570000;
    reference.Libelle = "TVA COLLECTEE";
    int16_t enr = 0;
    const Resultat r = CreerCompteDepuisReference(ctx(), reference, enr);
    ASSERT_TRUE(r.has_value());
    EXPECT_EQ(r->message, kMsgTableSaturee);
    EXPECT_EQ(ctx().NombreComptesG, kMaxComptesG);
    EXPECT_EQ(IndexCompteGLu(ctx(), 44570000), 0);

    // A freed slot takes it.
    ASSERT_FALSE(SupprimerCompteG(ctx(), 1000));
    ASSERT_FALSE(CreerCompteDepuisReference(ctx(), reference, enr));
    EXPECT_EQ(enr, 1000);
    EXPECT_EQ(IndexCompteGLu(ctx(), 44570000), 1000);
}

TEST_F(ComptesGeneraux, ChoixDuSelecteurParLeNumeroComplet)
{
    // A total account 401 beside the detail account 40100000: the detail row
    // chosen in mode 5 is looked up by its whole number.
    Enr_CompteGeneral total;
    total.Numero = 401;
    total.Libelle = "FOURNISSEURS";
    int16_t enr = static_cast<int16_t>(ctx().NombreComptesG + 1);
    bool ordre = false;
    ASSERT_FALSE(EnregistrerCompteG(ctx(), total, enr, ordre));
    const auto choisi = [&](int32_t numero) {
        return Lu<int16_t>([&](int16_t& i) { return CompteGChoisi(ctx(), numero, i); });
    };
    EXPECT_EQ(choisi(40100000), exemple::kFournisseurs);
    EXPECT_EQ(choisi(401), enr);
    EXPECT_EQ(choisi(40110000), 0);

    // Pre-selection from the caller's field.
    int16_t faire = 1;
    ASSERT_FALSE(TrierComptes(ctx(), faire, kModeReconstruire));
    const auto preselection = [&](const char* texte) {
        return Lu<int16_t>([&](int16_t& i) { return CompteGPreselectionne(ctx(), texte, i); });
    };
    EXPECT_EQ(preselection("512"), exemple::kBanque);
    EXPECT_EQ(preselection("5129"), exemple::kBanque);
    EXPECT_EQ(preselection("401"), enr);   // exact number first
    EXPECT_EQ(preselection(""), 0);
}

TEST_F(ComptesGeneraux, ImportDepuisLaReference)
{
    EXPECT_EQ(NumeroDepuisReference(40100000).numero, "40100000");
    EXPECT_FALSE(NumeroDepuisReference(40100000).totalisateur);
    EXPECT_EQ(NumeroDepuisReference(401).numero, "401");
    EXPECT_TRUE(NumeroDepuisReference(401).totalisateur);
}
