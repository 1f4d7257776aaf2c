// The date index of a year and the account order of the dossier.
#include "support/dossier_exemple.h"

#include "ledger/comptes.h"
#include "ledger/comptes_generaux.h"
#include "ledger/index_ecritures.h"
#include "storage/registre.h"

namespace {

using namespace exemple;

// The i16 records of file 14 (or of any 2-byte file).
std::vector<int16_t> enregistrements(const Contexte& ctx, int fichier)
{
    std::string octets;
    const std::filesystem::path chemin = CheminFichier(ctx, fichier);
    EXPECT_FALSE(lireFichierEntier(chemin, octets));
    std::vector<int16_t> v(octets.size() / 2);
    for (std::size_t k = 0; k < v.size(); ++k)
        v[k] = codec::lireEntier<int16_t>(reinterpret_cast<const uint8_t*>(octets.data()) + 2 * k);
    return v;
}

std::vector<int16_t> ordre(const std::vector<int16_t>& index)
{
    std::vector<int16_t> v;
    for (std::size_t k = 0; k < index.size(); k += 2) v.push_back(index[k]);
    return v;
}

int16_t ajouter(Contexte& ctx, const std::string& date)
{
    return AjouterEcritureExemple(ctx, date, kOD, "OD", "Essai", {LigneExemple(kAttente, 1, 0)});
}

} // namespace

TEST_F(DossierExemple, LIndexRangeLesEcrituresParDateEtGardeLOrdreDuTriPourLesDatesEgales)
{
    ajouter(ctx(), "15/03/05");
    ajouter(ctx(), "02/03/05");
    ajouter(ctx(), "15/03/05");
    int16_t faire = 1;
    ASSERT_FALSE(IndexerEcritures(ctx(), faire, kModeReconstruire));
    EXPECT_EQ(faire, 0);
    EXPECT_EQ(enregistrements(ctx(), Fic_IndexEcritures), (std::vector<int16_t>{2, 214, 1, 201, 3, 214}));

    // Entry 4 dated 01/01 is appended at the end of the order, then the window re-sorts:
    // the two entries of 15/03 change places.
    ajouter(ctx(), "01/01/05");
    EXPECT_EQ(ordre(enregistrements(ctx(), Fic_IndexEcritures)), (std::vector<int16_t>{2, 1, 3, 4}));
    faire = 1;
    ASSERT_FALSE(IndexerEcritures(ctx(), faire, kModeRetrier));
    EXPECT_EQ(enregistrements(ctx(), Fic_IndexEcritures), (std::vector<int16_t>{4, 214, 2, 201, 3, 214, 1, 0}));

    // Rebuilt from record order, the same dates give another order of equals.
    faire = 1;
    ASSERT_FALSE(IndexerEcritures(ctx(), faire, kModeReconstruire));
    EXPECT_EQ(ordre(enregistrements(ctx(), Fic_IndexEcritures)), (std::vector<int16_t>{4, 2, 1, 3}));
}

TEST_F(DossierExemple, LIndexSansDrapeauNeFaitRien)
{
    ajouter(ctx(), "15/03/05");
    ajouter(ctx(), "02/03/05");
    int16_t faire = 0;
    ASSERT_FALSE(IndexerEcritures(ctx(), faire, kModeRetrier));
    EXPECT_EQ(ordre(enregistrements(ctx(), Fic_IndexEcritures)), (std::vector<int16_t>{1, 2}));
}

TEST_F(DossierExemple, UneEcritureSupprimeeGardeSaDateEtSaPlace)
{
    ajouter(ctx(), "20/05/05");
    ajouter(ctx(), "10/05/05");
    ajouter(ctx(), "30/05/05");
    Enr_Ecriture supprimee;
    ASSERT_FALSE(ctx().fichier(Fic_Ecritures).lire(2, supprimee));
    supprimee.Piece = "";
    supprimee.Libelle = kLibelleEcritureSupprimee;
    supprimee.PremiereLigne = 0;
    supprimee.DerniereLigne = -1;
    ASSERT_FALSE(ctx().fichier(Fic_Ecritures).ecrire(2, supprimee));
    int16_t faire = 1;
    ASSERT_FALSE(IndexerEcritures(ctx(), faire, kModeReconstruire));
    EXPECT_EQ(ordre(enregistrements(ctx(), Fic_IndexEcritures)), (std::vector<int16_t>{2, 1, 3}));
}

TEST_F(DossierExemple, UneDateHorsDePorteeDeLIndexEstSignalee)
{
    // The offset is stored on 16 bits: an entry more than three years from the start cannot be placed.
    ajouter(ctx(), "15/03/05");
    Enr_Ecriture e;
    ASSERT_FALSE(ctx().fichier(Fic_Ecritures).lire(1, e));
    e.Date = "15/03/09";
    ASSERT_FALSE(ctx().fichier(Fic_Ecritures).ecrire(1, e));
    int16_t faire = 1;
    EXPECT_TRUE(IndexerEcritures(ctx(), faire, kModeReconstruire));
    EXPECT_EQ(faire, 1);
}

TEST_F(DossierExemple, TrierComptesSuitLOrdreDuTexteDesNumeros)
{
    // Records 1-5 hold 41100000, 4, 40100000, 401 and 41 (the rest of the chart becomes free slots).
    std::string plan;
    for (int32_t numero : {41100000, 4, 40100000, 401, 41, 0, 0, 0, 0}) {
        Enr_CompteGeneral c;
        c.Numero = numero;
        plan += ecrire(c);
    }
    ASSERT_FALSE(ctx().fichier(Fic_ComptesGeneraux).ecrireBloc(1, plan));
    int16_t faire = 1;
    ASSERT_FALSE(TrierComptes(ctx(), faire, kModeReconstruire));
    EXPECT_EQ(faire, 0);
    // Free slots ("0") come first, in record order.
    const std::vector<int16_t> attendu{6, 7, 8, 9, 2, 4, 3, 5, 1};
    EXPECT_EQ(enregistrements(ctx(), Fic_OrdreComptesG), attendu);
    for (std::size_t k = 0; k < attendu.size(); ++k) EXPECT_EQ(ctx().OrdreComptesG[k + 1], attendu[k]);
    EXPECT_EQ(RangCompteTrie(ctx(), 1), 9);
    EXPECT_EQ(RangCompteTrie(ctx(), 2), 5);
    EXPECT_FALSE(ctx().fichier(Fic_OrdreComptesG).estOuvert());

    // Mode 1 starts from the current order: the same order is kept.
    faire = 1;
    ASSERT_FALSE(TrierComptes(ctx(), faire, kModeRetrier));
    EXPECT_EQ(enregistrements(ctx(), Fic_OrdreComptesG), attendu);
}

TEST_F(DossierExemple, LOrdreDesComptesEstReconstruitQuandSaTailleDiffere)
{
    // The class account "7" comes right before its sub-account 70600000.
    const std::vector<int16_t> attendu{1, 2, 3, 4, 5, 6, 7, kClasse7, kPrestations};
    EXPECT_EQ(enregistrements(ctx(), Fic_OrdreComptesG), attendu);
    std::filesystem::resize_file(CheminFichier(ctx(), Fic_OrdreComptesG), 6);
    ctx().OrdreComptesG.fill(0);
    ASSERT_FALSE(ChargerOrdreComptesG(ctx()));
    EXPECT_EQ(enregistrements(ctx(), Fic_OrdreComptesG), attendu);
    EXPECT_EQ(ctx().OrdreComptesG[8], kClasse7);
}

// Free slots ("0") are equal keys: an order that lists them otherwise than
// record order is in chart order all the same, read as it stands.
TEST_F(DossierExemple, DesEmplacementsLibresDansUnAutreOrdreSontEnOrdre)
{
    ASSERT_FALSE(SupprimerCompteG(ctx(), kFournisseurs));
    ASSERT_FALSE(SupprimerCompteG(ctx(), kAttente));
    std::vector<int16_t> libres = enregistrements(ctx(), Fic_OrdreComptesG);
    ASSERT_EQ(std::vector<int16_t>(libres.begin(), libres.begin() + 2), (std::vector<int16_t>{kFournisseurs, kAttente}));
    std::swap(libres[0], libres[1]);
    std::string octets(libres.size() * 2, '\0');
    for (std::size_t k = 0; k < libres.size(); ++k)
        codec::ecrireEntier(libres[k], reinterpret_cast<uint8_t*>(octets.data()) + 2 * k);
    ecrireTexteBrut(CheminFichier(ctx(), Fic_OrdreComptesG), octets);
    ctx().AvisEnAttente.clear();
    ASSERT_FALSE(ChargerOrdreComptesG(ctx()));
    EXPECT_EQ(ctx().OrdreComptesG[1], kAttente);
    EXPECT_EQ(ctx().OrdreComptesG[2], kFournisseurs);
    EXPECT_TRUE(ctx().AvisEnAttente.empty());
    EXPECT_EQ(enregistrements(ctx(), Fic_OrdreComptesG), libres);
}
