// Commercial dossiers: the record bytes, the defaults of dossier 1, the
// creation of another one as a copy, and the association settings.
#include "storage/contexte.h"
#include "common/texte.h"
#include "storage/dossier.h"
#include "ledger/dossier_commercial.h"
#include "storage/registre.h"
#include "storage/transaction_fichiers.h"
#include "support/dossier_temporaire.h"
#include "support/epreuve_operation.h"

#include <gtest/gtest.h>

namespace fs = std::filesystem;

namespace {

// A catalogue with the standard accounts and VAT lines the defaults read.
const char* const kHp2 =
    "71=47180000\tCompte d'attente\r\n"
    "72=51120000\tCh\xE8ques \xE0 encaisser\r\n"
    "73=51200000\tBanque\r\n"
    "74=53000000\tCaisse\r\n"
    "76=41100000\tClients\r\n"
    "77=44571000\tTVA collect\xE9\x65\r\n"
    "81=75400000\tDons\r\n"
    "82=75600000\tCotisations\r\n"
    "101=2000\r\n102=1000\r\n103=550\r\n104=210\r\n"
    "105=T20\r\n106=T10\r\n107=T5,5\r\n108=T2,1\r\n";

class DossierCommercial : public DossierTemporaire {
protected:
    void SetUp() override
    {
        DossierTemporaire::SetUp();
        ecrireTexteBrut(m_programme / "Messages.HP2", kHp2);
        ASSERT_FALSE(DefinirSuffixe(ctx(), "ABC"));
        ASSERT_FALSE(CreerDossier(ctx()));
        ctx().DossierCourant = IdentiteParDefaut("15/06/24");
        ctx().DossierCourant.Nom = "Les Amis du Moulin";
        ctx().DossierCourant.Adresse3 = "75001 PARIS";
        ASSERT_FALSE(EcrireIdentite(ctx()));
        // A chart of six accounts and the journals VT and BQ.
        ASSERT_FALSE(OuvrirFichier(ctx(), Fic_ComptesGeneraux));
        int n = 1;
        for (int32_t numero : {47180000, 51200000, 53000000, 41100000, 75400000, 44571000}) {
            Enr_CompteGeneral c;
            c.Numero = numero;
            ASSERT_FALSE(ctx().fichier(Fic_ComptesGeneraux).ecrire(n++, c));
        }
        ASSERT_FALSE(OuvrirFichier(ctx(), Fic_ComptesGeneraux));
        ctx().NombreJournaux = 2;
        ctx().TableJournaux[1].Code = "BQ";
        ctx().TableJournaux[2].Code = "VT";
    }
    std::string fichier(const std::string& nom) { return lireTexteBrut(ctx().CheminDossier / nom); }
    // The codes of file 31's records, in record order.
    std::vector<std::string> codes()
    {
        const std::string octets = fichier("C983_DOS.ABC");
        std::vector<std::string> c;
        for (std::size_t k = 0; k + 542 <= octets.size(); k += 542) c.push_back(octets.substr(k + 539, 3));
        return c;
    }
};

// Opens the dossier as a start does: an interrupted group rolled back, then
// its identity read.
void rouvrirIdentite(Contexte& c)
{
    ASSERT_FALSE(AnnulerEcrituresInterrompues(c));
    int64_t longueur = 0;
    ASSERT_FALSE(LireIdentite(c, longueur));
}

} // namespace

TEST(EnrDossierCommercial, LongueursEtOctetsDesCouleurs)
{
    EXPECT_EQ(EntreeDuRegistre(Fic_DossiersCommerciaux).longueur, 542);
    EXPECT_EQ(EntreeDuRegistre(Fic_ConfigAssociation).longueur, 1049);
    EXPECT_EQ(LongueurEnregistrement(Fic_ConfigAssociation), 1049);
    Enr_DossierCommercial dc;
    dc.Code = "XYZ";
    const std::string octets = ecrire(dc);
    ASSERT_EQ(octets.size(), 542u);
    // RGB(18, 92, 216) then RGB(255, 255, 255), little-endian as the old files hold them.
    EXPECT_EQ(octets.substr(472, 8), std::string("\x12\x5C\xD8\x00\xFF\xFF\xFF\x00", 8));
    EXPECT_EQ(octets.substr(539, 3), "XYZ");
    EXPECT_EQ(lire<Enr_DossierCommercial>(std::string_view(octets)).CouleurFond, 0xD85C12);

    Enr_ConfigAssociation c;
    c.Journaux[3] = 7;
    c.Signataire = "Le président";
    c.ImprimerAttestation = "N";
    const std::string oc = ecrire(c);
    ASSERT_EQ(oc.size(), 1049u);
    EXPECT_EQ(oc.substr(868 + 6, 2), std::string("\x07\x00", 2));
    EXPECT_EQ(oc.substr(1000, 12), "Le pr\xE9sident");
    EXPECT_EQ(oc.substr(1048), "N");
    EXPECT_EQ(ecrire(lire<Enr_ConfigAssociation>(std::string_view(oc))), oc);
}

TEST_F(DossierCommercial, LesValeursParDefautDuCodeXYZ)
{
    Enr_DossierCommercial dc;
    ASSERT_FALSE(DossierCommercialParDefaut(ctx(), "XYZ", dc));
    EXPECT_EQ(dc.Nom, "Les Amis du Moulin                      ");
    EXPECT_EQ(dc.Adresse3.substr(0, 11), "75001 PARIS");
    EXPECT_EQ(dc.ExportPDF, "N");
    EXPECT_EQ(dc.TypeClientDefaut, "CLIENT XYZ     ");
    EXPECT_EQ(dc.TypeFactureDefaut, "FACTURE XYZ           ");
    EXPECT_EQ(dc.TypeCommandeDefaut, "COMMANDE XYZ          ");
    EXPECT_EQ(dc.Code, "XYZ");
    EXPECT_EQ(dc.JournalVentes, 2);
    EXPECT_EQ(dc.SecteurClients, 1);
    EXPECT_EQ(dc.CompteClients, 4);

    EXPECT_EQ(dc.CodesTVA[0].Code, "EXO  ");
    EXPECT_EQ(dc.CodesTVA[0].CompteG, 1);
    EXPECT_EQ(dc.CodesTVA[1].Code, "T20  ");
    EXPECT_DOUBLE_EQ(dc.CodesTVA[1].Taux, 20.0);
    EXPECT_EQ(dc.CodesTVA[1].CompteG, 6);
    EXPECT_EQ(dc.CodesTVA[3].Code, "T5,5 ");
    EXPECT_DOUBLE_EQ(dc.CodesTVA[3].Taux, 5.5);
    EXPECT_EQ(dc.CodesTVA[3].CompteG, 0);   // no 445712 in this chart
    EXPECT_EQ(dc.CodesTVA[4].CompteG, 1);

    struct Mode { const char* libelle; int16_t compte; int16_t journal; };
    const Mode modes[5] = {{"Chèque", 0, 1}, {"Espèces", 3, 1}, {"Virement", 2, 1},
                           {"Carte Bleue ", 2, 1}, {"------------", 1, 1}};
    for (std::size_t k = 0; k < 5; ++k) {
        SCOPED_TRACE(k);
        EXPECT_EQ(dc.ModesReglement[k].Libelle, modes[k].libelle);
        EXPECT_EQ(dc.ModesReglement[k].Compte, modes[k].compte);
        EXPECT_EQ(dc.ModesReglement[k].Secteur, 1);
        EXPECT_EQ(dc.ModesReglement[k].Journal, k == 2 || k == 3 ? 1 : modes[k].journal);
    }

    Enr_ConfigAssociation c;
    ASSERT_FALSE(ConfigAssociationParDefaut(ctx(), dc, c));
    EXPECT_EQ(c.TypesReglement, "CECAA");
    EXPECT_EQ(c.LibellesTypes[0], "Don manuel");
    EXPECT_EQ(c.LibellesTypes[1], "Cotisation");
    EXPECT_EQ(c.LibellesTypes[5], "<Don à définir>");
    EXPECT_EQ(c.Journaux, (std::array<int16_t, 6>{1, 1, 1, 1, 1, 1}));   // no "DC" journal
    EXPECT_EQ(c.Comptes, (std::array<int16_t, 12>{1, 5, 1, 0, 1, 5, 4, 5, 1, 5, 1, 5}));
    EXPECT_EQ(c.ReglementImmediat, "ONOOOO");
    EXPECT_EQ(c.BaseRecuFiscal, "OOOOOO");
    EXPECT_EQ(c.ObjetEnGras, "NNNNNN");
    EXPECT_EQ(c.ImprimerAttestation, "O");
    EXPECT_EQ(c.NomComplet.substr(0, 18), "Les Amis du Moulin");
}

TEST_F(DossierCommercial, LaPremiereOuvertureCreeLeDossier1)
{
    ctx().NumeroDossierCommercial = 1;
    ASSERT_FALSE(OuvrirDossierCommercial(ctx()));
    EXPECT_EQ(ctx().DossierCommercialCourant.Code, "ABC");
    EXPECT_EQ(fichier("C983_DOS.ABC").size(), 542u);
    EXPECT_EQ(fichier("C201_CDM.ABC").size(), 1049u);
    EXPECT_EQ(ctx().ConfigAssociationCourante.TypesReglement, "CECAA");
    int64_t longueur = 0;
    ASSERT_FALSE(LireIdentite(ctx(), longueur));
    EXPECT_EQ(ctx().DossierCourant.DossierCommercial, 1);
}

// The first opening writes dossier 1 with defaults whose accounts come from
// the chart and from the catalogue's standard accounts: stopped, or met by a
// failure of the disk at each call on the dossier and on the catalogue, it is
// made with the accounts of a chart and a catalogue that were read, or not at
// all, said as it is.
TEST_F(DossierCommercial, LaPremiereOuvertureNePrendJamaisUneLectureRateePourUnCompte)
{
    const auto ouvrir = [](Contexte& c) {
        rouvrirIdentite(c);
        ASSERT_FALSE(OuvrirFichier(c, Fic_ComptesGeneraux));
        c.NombreJournaux = 2;
        c.TableJournaux[1].Code = "BQ";
        c.TableJournaux[2].Code = "VT";
    };
    const auto verifier = [&](Contexte& c) {
        const std::string octets = fichier("C983_DOS.ABC");
        if (octets.empty()) return;
        Enr_DossierCommercial dc;
        ASSERT_FALSE(OuvrirFichier(c, Fic_DossiersCommerciaux));
        ASSERT_FALSE(c.fichier(Fic_DossiersCommerciaux).lire(1, dc));
        FermerFichier(c, Fic_DossiersCommerciaux);
        EXPECT_EQ(dc.CompteClients, 4);
        EXPECT_EQ(dc.CodesTVA[1].CompteG, 6);
    };
    const BilanEpreuve bilan = EprouverOperation(ctx(), {[](Contexte& c) {
                                                             c.NumeroDossierCommercial = 1;
                                                             return OuvrirDossierCommercial(c);
                                                         },
                                                         ouvrir, verifier, {m_programme / "Messages.HP2"}});
    EXPECT_GE(bilan.ecritures, 2);
}

TEST_F(DossierCommercial, UnSecondDossierCopieLePremier)
{
    ctx().NumeroDossierCommercial = 1;
    ASSERT_FALSE(OuvrirDossierCommercial(ctx()));
    ctx().ConfigAssociationCourante.Signataire = "Le trésorier";
    ASSERT_FALSE(OuvrirFichier(ctx(), Fic_ConfigAssociation));
    ASSERT_FALSE(ctx().fichier(Fic_ConfigAssociation).ecrire(1, ctx().ConfigAssociationCourante));
    FermerFichier(ctx(), Fic_ConfigAssociation);

    ASSERT_FALSE(AjouterDossierCommercial(ctx(), "DEF"));
    EXPECT_EQ(ctx().NumeroDossierCommercial, 2);
    const Enr_DossierCommercial& dc = ctx().DossierCommercialCourant;
    EXPECT_EQ(dc.Code, "DEF");
    EXPECT_EQ(dc.TypeFactureDefaut, "FACTURE DEF           ");
    EXPECT_EQ(dc.CodesTVA[1].Code, "T20  ");
    EXPECT_EQ(dc.ModesReglement[1].Compte, 3);
    EXPECT_EQ(dc.CouleurFond, Rgb(18, 92, 216));
    EXPECT_EQ(droiteSansBlancs(ctx().ConfigAssociationCourante.Signataire), "Le trésorier");
    EXPECT_EQ(fichier("C201_CDM.DEF"), fichier("C201_CDM.ABC"));

    std::vector<LigneDossierCommercial> lignes;
    ASSERT_FALSE(ListerDossiersCommerciaux(ctx(), lignes));
    ASSERT_EQ(lignes.size(), 2u);
    EXPECT_EQ(lignes[1].code, "DEF");
    EXPECT_EQ(lignes[1].numero, 2);
}

// Dossier 1 may never have been opened: its settings file is then empty and
// the new dossier takes the defaults instead of a zero record.
TEST_F(DossierCommercial, LeDossier1SansReglagesDonneLesValeursParDefaut)
{
    ctx().NumeroDossierCommercial = 1;
    ASSERT_FALSE(OuvrirDossierCommercial(ctx()));
    fs::resize_file(ctx().CheminDossier / "C201_CDM.ABC", 0);
    ASSERT_FALSE(AjouterDossierCommercial(ctx(), "DEF"));
    EXPECT_EQ(ctx().ConfigAssociationCourante.TypesReglement, "CECAA");
    EXPECT_EQ(ctx().ConfigAssociationCourante.LibellesTypes[1], "Cotisation");
    EXPECT_EQ(fichier("C201_CDM.DEF").substr(976, 6), "ONOOOO");
}

TEST_F(DossierCommercial, UnCodeInvalideNeDevientJamaisUnNomDeFichier)
{
    ctx().NumeroDossierCommercial = 1;
    ASSERT_FALSE(OuvrirDossierCommercial(ctx()));
    for (const char* code : {"../", "AB", "a/b", "ABCD"}) EXPECT_TRUE(AjouterDossierCommercial(ctx(), code)) << code;
    // A damaged record whose code is not three capitals or digits is not opened.
    ASSERT_FALSE(OuvrirFichier(ctx(), Fic_DossiersCommerciaux));
    Enr_DossierCommercial abime = ctx().DossierCommercialCourant;
    abime.Code = "../";
    ASSERT_FALSE(ctx().fichier(Fic_DossiersCommerciaux).ecrire(2, abime));
    FermerFichier(ctx(), Fic_DossiersCommerciaux);
    EXPECT_TRUE(ChoisirDossierCommercial(ctx(), 2));
    std::vector<LigneDossierCommercial> lignes;
    ASSERT_FALSE(ListerDossiersCommerciaux(ctx(), lignes));
    EXPECT_EQ(lignes.size(), 2u);
}

TEST_F(DossierCommercial, UnIndexDeCodesFauxEstReconstruit)
{
    int appels = 0;
    DefinirReindexation([&](Contexte&, int index) { appels += index; return Resultat{}; });
    ctx().NumeroDossierCommercial = 1;
    ASSERT_FALSE(OuvrirDossierCommercial(ctx()));
    EXPECT_EQ(appels, 0);
    ecrireTexteBrut(CheminFichier(ctx(), Fic_CodesArticles), "1234");
    ASSERT_FALSE(OuvrirDossierCommercial(ctx()));
    EXPECT_EQ(appels, Fic_CodesArticles);
    DefinirReindexation({});
}

// Stopped after each of its writes or met by a failure of the disk at each of
// its calls, a new commercial dossier is made whole (its record, its settings
// and the identity naming it) or not at all, said as it is: a failure said
// leaves no record under its code, and the creation done again makes one.
TEST_F(DossierCommercial, UnNouveauDossierEstEntierOuAbsent)
{
    ctx().NumeroDossierCommercial = 1;
    ASSERT_FALSE(OuvrirDossierCommercial(ctx()));
    const auto faire = [](Contexte& c) {
        // Said failed, the dossier open before stays the one in memory.
        const std::string ouvert = c.DossierCommercialCourant.Code;
        const Resultat r = AjouterDossierCommercial(c, "XYZ");
        EXPECT_EQ(c.DossierCommercialCourant.Code, r ? ouvert : "XYZ");
        return r;
    };
    const BilanEpreuve bilan = EprouverOperation(ctx(), {faire,
                                                         rouvrirIdentite,
                                                         [&](Contexte& c) {
                                                             const std::vector<std::string> lus = codes();
                                                             EXPECT_LE(std::count(lus.begin(), lus.end(), "XYZ"), 1);
                                                             // The identity names a record of file 31.
                                                             EXPECT_LE(c.DossierCourant.DossierCommercial, int(lus.size()));
                                                         }});
    EXPECT_GE(bilan.ecritures, 3);
}

// A code already in file 31 is never made a second time: refused, said, and
// nothing written; the dossier open stays open.
TEST_F(DossierCommercial, UnCodeExistantNEstJamaisCreeUneSecondeFois)
{
    ctx().NumeroDossierCommercial = 1;
    ASSERT_FALSE(OuvrirDossierCommercial(ctx()));
    ASSERT_FALSE(AjouterDossierCommercial(ctx(), "DEF"));
    FermerFichiers(ctx());
    const std::string avant = fichier("C983_DOS.ABC");
    for (const char* code : {"ABC", "DEF"}) {
        SCOPED_TRACE(code);
        const Resultat r = AjouterDossierCommercial(ctx(), code);
        ASSERT_TRUE(r);
        EXPECT_EQ(r->message, kDebutMessagesHP2 + kHp2DossierCommercialExistant);
        EXPECT_EQ(r->mots.at(0), code);
        EXPECT_EQ(fichier("C983_DOS.ABC"), avant);
        EXPECT_EQ(ctx().DossierCommercialCourant.Code, "DEF");
        EXPECT_EQ(ctx().NumeroDossierCommercial, 2);
    }
}

// Opening a commercial dossier whose settings were never written writes the
// identity naming it and its default settings: both or neither, said as it
// is; said failed, the dossier open before stays the one in memory.
TEST_F(DossierCommercial, LOuvertureDUnDossierEstEntiereOuAbsente)
{
    ctx().NumeroDossierCommercial = 1;
    ASSERT_FALSE(OuvrirDossierCommercial(ctx()));
    ASSERT_FALSE(AjouterDossierCommercial(ctx(), "DEF"));
    ASSERT_FALSE(ChoisirDossierCommercial(ctx(), 1));
    fs::resize_file(ctx().CheminDossier / "C201_CDM.DEF", 0);
    const auto faire = [](Contexte& c) {
        c.NumeroDossierCommercial = 1;
        c.DossierCommercialCourant.Code = "ABC";
        const Resultat r = ChoisirDossierCommercial(c, 2);
        EXPECT_EQ(c.NumeroDossierCommercial, r ? 1 : 2);
        EXPECT_EQ(c.DossierCommercialCourant.Code, r ? "ABC" : "DEF");
        return r;
    };
    const BilanEpreuve bilan = EprouverOperation(ctx(), {faire,
                                                         rouvrirIdentite,
                                                         [](Contexte&) {}});
    EXPECT_GE(bilan.ecritures, 2);
}
