// The conversion of older dossiers: each old layout written byte by byte,
// converted, and read back through the current record types.
#include "convert/conversion.h"
#include "storage/champ.h"
#include "storage/enr_client.h"
#include "storage/enr_dossier.h"
#include "storage/enr_dossier_commercial.h"
#include "storage/enr_ecriture.h"
#include "storage/enr_plan.h"
#include "storage/enr_recu_fiscal.h"
#include "storage/registre.h"
#include "support/dossier_temporaire.h"
#include "support/enregistrement_brut.h"
#include "support/panne_lecture.h"

#include <cerrno>

#include <cstdlib>
#include <functional>
#include <map>
#include <sys/wait.h>

namespace fs = std::filesystem;

namespace {

template <class T> T lireEnrDe(const std::string& octets, int k)
{
    T enr;
    codec::lireEnr(enr, reinterpret_cast<const uint8_t*>(octets.data()) + (k - 1) * Disposition<T>::taille);
    return enr;
}

int lancer(const std::string& commande)
{
    const int etat = std::system(commande.c_str());
    return WIFEXITED(etat) ? WEXITSTATUS(etat) : -1;
}

class Conversion : public DossierTemporaire {
protected:
    void SetUp() override
    {
        DossierTemporaire::SetUp();
        preparerDossier(ctx(), "ABC");
        ecrireTexteBrut(m_programme / "Messages.HP2", "1=texte\n");
        dossier = ctx().CheminDossier;
        initialiser();
    }
    void initialiser()
    {
        ASSERT_FALSE(OuvrirFichier(ctx(), Fic_Exercices));
        Enr_Exercice ex;
        ex.DateDebut = "01/01/24";
        ex.DateFin = "31/12/24";
        ASSERT_FALSE(ctx().fichier(Fic_Exercices).ecrire(1, ex));
        FermerFichier(ctx(), Fic_Exercices);
        ASSERT_FALSE(OuvrirFichier(ctx(), Fic_DossiersCommerciaux));
        Enr_DossierCommercial dc;
        dc.Code = "V01";
        dc.ModesReglement[1].Libelle = "CHEQUE BANCAIRE";
        dc.ModesReglement[2].Libelle = "ESPECES";
        ASSERT_FALSE(ctx().fichier(Fic_DossiersCommerciaux).ecrire(1, dc));
        dc.Code = "../";   // names no file: never converted, never deleted
        ASSERT_FALSE(ctx().fichier(Fic_DossiersCommerciaux).ecrire(2, dc));
        FermerFichier(ctx(), Fic_DossiersCommerciaux);
        version(0);
    }
    void version(int16_t v, int longueur = 141)
    {
        EnrBrut identite(longueur, 'x');
        if (longueur >= 141) identite.entier16(140, v);
        ecrireEnregistrementsBruts(CheminFichier(ctx(), Fic_IdentiteDossier), {identite});
    }
    IssueConversion convertir()
    {
        Resultat e;
        const IssueConversion issue = ConvertirDossier(m_programme, "ABC", e);
        if (issue == IssueConversion::Echec && e) ADD_FAILURE() << "échec " << e->message;
        return issue;
    }
    int16_t versionIdentite()
    {
        int16_t v = -1;
        EXPECT_FALSE(VersionDuFichierIdentite(CheminFichier(ctx(), Fic_IdentiteDossier), v));
        return v;
    }
    std::map<std::string, std::string> contenu() const
    {
        std::map<std::string, std::string> m;
        for (const auto& f : fs::directory_iterator(dossier)) m[f.path().filename().string()] = lireTexteBrut(f.path());
        return m;
    }
    fs::path dossier;
};

struct CasElargissement {
    const char* ancien;
    int lgA;
    const char* nouveau;
    int lgN;
    int position;
    char remplissage;
};

// Plain widenings: old bytes before the position, the fill, then the rest.
TEST_F(Conversion, ChaqueElargissementDeplaceLesOctetsEtSupprimeLAncien)
{
    const CasElargissement cas[] = {
        {"S-TVB11.ABC", 53, "ECR6-1.ABC", 68, 49, ' '},
        {"C204_BNQ.ABC", 219, "BANQUE_6.ABC", 234, 35, ' '},
        {"C201_LIB.ABC", 78, "LIB_STD6.ABC", 93, 31, ' '},
        {"C983_LFT.V01", 93, "LGFCT_55.V01", 95, 94, '\0'},
        {"C991_LCM.V01", 93, "LGCMD_55.V01", 95, 94, '\0'},
        {"C983_REC.V01", 60, "RECOU_70.V01", 62, 61, '\0'},
        {"C991_ACP.V01", 60, "ACOMP_70.V01", 62, 61, '\0'},
        {"VERST_63.V01", 54, "VERST_70.V01", 56, 55, '\0'},
        {"C201_RFI.V01", 202, "RFISC_56.V01", 250, 203, ' '},
    };
    for (const auto& c : cas) {
        SCOPED_TRACE(c.ancien);
        for (const auto& f : fs::directory_iterator(dossier)) fs::remove(f.path());
        initialiser();
        const EnrBrut a = EnrBrut::motif(c.lgA, 0), b = EnrBrut::motif(c.lgA, 7);
        ecrireEnregistrementsBruts(dossier / c.ancien, {a, b});
        ASSERT_EQ(convertir(), IssueConversion::Convertie);
        EXPECT_FALSE(fs::exists(dossier / c.ancien));
        const std::string n = lireTexteBrut(dossier / c.nouveau);
        ASSERT_EQ(n.size(), 2u * c.lgN);
        const std::size_t p = c.position - 1, ajout = c.lgN - c.lgA;
        for (int k = 0; k < 2; ++k) {
            const std::string& o = (k == 0 ? a : b).octets;
            const std::string r = n.substr(k * c.lgN, c.lgN);
            EXPECT_EQ(r.substr(0, p), o.substr(0, p));
            EXPECT_EQ(r.substr(p, ajout), std::string(ajout, c.remplissage));
            EXPECT_EQ(r.substr(p + ajout), o.substr(p));
        }
    }
}

TEST_F(Conversion, LignesDEcritureReçoiventLeLibelleDeLeurEcritureEtUnLettrageElargi)
{
    EnrBrut entete(53);
    entete.entier16(1, 0).texte(19, "Facture Dupont").entier16(49, 1).entier16(51, 2).texte(53, "1");
    ecrireEnregistrementsBruts(dossier / "S-TVB11.ABC", {entete});
    EnrBrut ligne(35, '\0');
    ligne.entier16(1, 1).entier16(3, 12).reel(15, 120.5).texte(31, "B").entier16(32, 3).entier16(34, 2);
    EnrBrut orpheline = ligne;
    orpheline.entier16(1, 9);   // past the entry file: blank label
    ecrireEnregistrementsBruts(dossier / "S-TVB21.ABC", {ligne, orpheline});
    ASSERT_EQ(convertir(), IssueConversion::Convertie);

    EXPECT_FALSE(fs::exists(dossier / "S-TVB21.ABC"));
    EXPECT_FALSE(fs::exists(dossier / "LGN61-1.ABC"));
    const std::string lignes = lireTexteBrut(dossier / "LGN70-1.ABC");
    ASSERT_EQ(lignes.size(), 2u * Disposition<Enr_LigneEcriture>::taille);
    const auto l1 = lireEnrDe<Enr_LigneEcriture>(lignes, 1);
    EXPECT_EQ(l1.Ecriture, 1);
    EXPECT_EQ(l1.CompteG, 12);
    EXPECT_DOUBLE_EQ(l1.Debit, 120.5);
    EXPECT_EQ(l1.Lettrage, "B  ");
    EXPECT_EQ(l1.Periode, 3);
    EXPECT_EQ(l1.Secteur, 2);
    EXPECT_EQ(l1.Libelle, "Facture Dupont" + std::string(31, ' '));
    EXPECT_EQ(lireEnrDe<Enr_LigneEcriture>(lignes, 2).Libelle, std::string(45, ' '));
    const auto e = lireEnrDe<Enr_Ecriture>(lireTexteBrut(dossier / "ECR6-1.ABC"), 1);
    EXPECT_EQ(e.Libelle, "Facture Dupont" + std::string(31, ' '));
    EXPECT_EQ(e.PremiereLigne, 1);
    EXPECT_EQ(e.DerniereLigne, 2);
}

TEST_F(Conversion, ClientDe390OctetsCopieSonAdresseEtReçoitLesChampsNouveaux)
{
    EnrBrut client = EnrBrut::motif(390);
    client.texte(1, "DUP001").texte(7, "M.  ").texte(11, "Dupont").texte(46, "1 rue Haute").texte(126, "75001 Paris");
    ecrireEnregistrementsBruts(dossier / "C995_CLI.V01", {client});
    ASSERT_EQ(convertir(), IssueConversion::Convertie);
    for (const char* f : {"C995_CLI.V01", "C202_CLI.V01", "C203_CLI.V01", "C204_CLI.V01"}) EXPECT_FALSE(fs::exists(dossier / f)) << f;
    const std::string n = lireTexteBrut(dossier / "CLIEN_55.V01");
    ASSERT_EQ(n.size(), Disposition<Enr_Client>::taille);
    EXPECT_EQ(n.substr(0, 270), client.octets.substr(0, 270));
    const auto c = lireEnrDe<Enr_Client>(n, 1);
    EXPECT_EQ(c.NomLivraison, c.Nom);
    EXPECT_EQ(c.CiviliteLivraison, c.Civilite);
    EXPECT_EQ(c.Adresse1Livraison, c.Adresse1);
    EXPECT_EQ(c.Adresse3Livraison, c.Adresse3);
    EXPECT_EQ(c.Courriel, client.octets.substr(270, 30) + std::string(15, ' '));
    const std::string o = client.octets;
    EXPECT_EQ(c.Autres, (o.substr(300, 30) + '\t' + o.substr(330, 30) + '\t' + o.substr(360, 30)).substr(0, 75));
    EXPECT_EQ(c.Qualite, std::string(20, ' '));
    EXPECT_EQ(n[585], '\0');                        // VAT flag
    EXPECT_EQ(n.substr(586, 25), std::string(25, ' '));   // drawer's bank
    EXPECT_EQ(n[611], 'N');
    EXPECT_EQ(n.substr(612, 8), std::string(8, '\0'));
}

TEST_F(Conversion, PieceEtArticleReçoiventAdresseDeLivraisonEtZones)
{
    EnrBrut piece = EnrBrut::motif(286);
    ecrireEnregistrementsBruts(dossier / "C994_FCT.V01", {piece});
    ecrireEnregistrementsBruts(dossier / "C992_ART.V01", {EnrBrut::motif(81)});
    ASSERT_EQ(convertir(), IssueConversion::Convertie);
    const std::string f = lireTexteBrut(dossier / "C203_FCT.V01");
    ASSERT_EQ(f.size(), 446u);
    EXPECT_EQ(f.substr(0, 286), piece.octets);
    EXPECT_EQ(f.substr(286, 159), piece.octets.substr(8, 159));
    EXPECT_EQ(f[445], '\0');
    EXPECT_FALSE(fs::exists(dossier / "C994_FCT.V01"));
    const std::string a = lireTexteBrut(dossier / "ARTIC_55.V01");
    ASSERT_EQ(a.size(), 90u);
    EXPECT_EQ(a.substr(81, 2), std::string(2, '\0'));
    EXPECT_EQ(a.substr(83), std::string(7, ' '));
}

TEST_F(Conversion, DonsEtVersementsPrennentNatureEtModeDesLibellesDesModes)
{
    auto don = [](char code) {
        EnrBrut d = EnrBrut::motif(234);
        d.texte(183, "Don annuel            ").reel(224, 50.0);
        d.octets[212] = code;
        return d;
    };
    ecrireEnregistrementsBruts(dossier / "C201_DNM.V01", {don(1), don(2), don(9)});
    EnrBrut v(53, '\0');
    v.octets[12] = 1;
    EnrBrut v2 = v;
    v2.octets[12] = 2;
    ecrireEnregistrementsBruts(dossier / "VERST_55.V01", {v, v2});
    ASSERT_EQ(convertir(), IssueConversion::Convertie);
    for (const char* f : {"C201_DNM.V01", "C202_DNM.V01", "COTIS_55.V01", "VERST_55.V01", "VERST_63.V01"})
        EXPECT_FALSE(fs::exists(dossier / f)) << f;
    const std::string dons = lireTexteBrut(dossier / "COTIS_64.V01");
    ASSERT_EQ(dons.size(), 3u * 278);
    const std::string nature = "CEA", mode = {1, 2, 0};
    for (int k = 0; k < 3; ++k) {
        const std::string r = dons.substr(k * 278, 278), o = don(1).octets;
        EXPECT_EQ(r.substr(0, 182), o.substr(0, 182));
        EXPECT_EQ(r.substr(182, 8), o.substr(204, 8));
        EXPECT_EQ(r[190], nature[k]);
        EXPECT_EQ(r.substr(214, 30), "Don annuel" + std::string(20, ' '));
        EXPECT_EQ(r.substr(244, 24), std::string(24, '\0'));
        EXPECT_EQ(r[268], 'O');
        EXPECT_EQ(r.substr(269, 8), o.substr(223, 8));
        EXPECT_EQ(r[277], mode[k]);
    }
    const std::string vs = lireTexteBrut(dossier / "VERST_70.V01");
    ASSERT_EQ(vs.size(), 2u * 56);
    EXPECT_EQ(vs.substr(12, 2), std::string("C\x01"));
    EXPECT_EQ(vs.substr(56 + 12, 2), std::string("E\x02"));
    EXPECT_EQ(vs.substr(54, 2), std::string(2, '\0'));
}

// Below 63 the chart receives the standard accounts it lacks and the
// association settings their kinds; below 64 the e-mail and web site are
// blanked; an empty settings file stays empty for the program's defaults.
TEST_F(Conversion, ComptesStandardsEtReglagesDeLAssociation)
{
    ecrireTexteBrut(m_programme / "Messages.HP2",
                    "1=texte\n71=47180000\tCompte d'attente\tACR\tPAD\n72=51120000\tChèques à encaisser\tADI\tPDB\n"
                    "74=53000000\tCaisse\tADI\tPDB\n76=41100000\tClients\tACL\tPAD\n");
    auto ecrire = [&](int fichier, auto enr, int k) {
        ASSERT_FALSE(OuvrirFichier(ctx(), fichier));
        ASSERT_FALSE(ctx().fichier(fichier).ecrire(k, enr));
        FermerFichier(ctx(), fichier);
    };
    Enr_CompteGeneral clients;
    clients.Numero = 41100000;
    ecrire(Fic_ComptesGeneraux, clients, 1);
    Enr_Journal j;
    j.Code = "OD";
    ecrire(Fic_Journaux, j, 1);
    j.Code = "CA";
    ecrire(Fic_Journaux, j, 2);
    ecrireTexteBrut(dossier / "C201_CDM.V01", "");
    ASSERT_EQ(convertir(), IssueConversion::Convertie);
    EXPECT_EQ(lireTexteBrut(dossier / "C201_CDM.V01"), "");
    ASSERT_FALSE(OuvrirFichier(ctx(), Fic_ComptesGeneraux));
    std::vector<int32_t> numeros;
    for (int k = 1; k <= ctx().NombreComptesG; ++k) {
        Enr_CompteGeneral c;
        ASSERT_FALSE(ctx().fichier(Fic_ComptesGeneraux).lire(k, c));
        numeros.push_back(c.Numero);
    }
    FermerFichier(ctx(), Fic_ComptesGeneraux);
    EXPECT_EQ(numeros, (std::vector<int32_t>{41100000, 47180000, 51120000, 53000000}));

    // An old record: no kinds yet, an attestation flag of neither "O" nor "N".
    EnrBrut ancien(1049, ' ');
    ancien.texte(76, "a@b.fr").texte(737, "Dons manuels").texte(759, "Cotisations");
    ancien.octets[1048] = 'x';
    for (const int16_t v : {0, 63, 64}) {
        SCOPED_TRACE(v);
        version(v);
        EnrBrut r = ancien;
        if (v >= 63) r.texte(977, "ONOOOO");
        ecrireEnregistrementsBruts(dossier / "C201_CDM.V01", {r});
        ASSERT_EQ(convertir(), IssueConversion::Convertie);
        const auto cfg = lireEnrDe<Enr_ConfigAssociation>(lireTexteBrut(dossier / "C201_CDM.V01"), 1);
        EXPECT_EQ(cfg.Courriel.empty() || cfg.Courriel == std::string(45, ' '), v < 64) << cfg.Courriel;
        if (v >= 63) {
            // Settings of a newer layout keep their kinds and flags.
            EXPECT_EQ(cfg.ReglementImmediat, "ONOOOO");
            EXPECT_EQ(cfg.ImprimerAttestation, "x");
            continue;
        }
        EXPECT_EQ(cfg.ReglementImmediat, "ONNNNN");
        EXPECT_EQ(cfg.TypesReglement, "ACEAA");
        EXPECT_EQ(cfg.ImprimerAttestation, "N");
        EXPECT_EQ(cfg.Journaux, (std::array<int16_t, 6>{1, 2, 1, 1, 1, 1}));   // no "CE" journal
        EXPECT_EQ(cfg.Comptes[0], 3);   // 51120000, added third
        EXPECT_EQ(cfg.Comptes[2], 4);
        EXPECT_EQ(cfg.Comptes[6], 1);
        EXPECT_EQ(cfg.Comptes[4], 2);
        EXPECT_EQ(cfg.Comptes[10], 2);
        EXPECT_EQ(cfg.Secteurs[2], 1);
    }
}

// Each version runs exactly its steps.
TEST_F(Conversion, ChaqueVersionNeFaitQueSesEtapes)
{
    struct Cas {
        int16_t version;
        int longueur;
        bool clients, lignes70, recouvrements;
    };
    const Cas cas[] = {{0, 141, true, true, true},   {63, 139, true, true, true}, {63, 141, false, true, true},
                       {64, 141, false, true, true}, {65, 141, false, false, false}};
    for (const auto& c : cas) {
        SCOPED_TRACE(std::to_string(c.version) + "/" + std::to_string(c.longueur));
        for (const auto& f : fs::directory_iterator(dossier)) fs::remove(f.path());
        initialiser();
        version(c.version, c.longueur);
        ecrireEnregistrementsBruts(dossier / "C995_CLI.V01", {EnrBrut::motif(390)});
        ecrireEnregistrementsBruts(dossier / "LGN61-1.ABC", {EnrBrut::motif(80)});
        ecrireEnregistrementsBruts(dossier / "C983_REC.V01", {EnrBrut::motif(60)});
        ecrireEnregistrementsBruts(dossier / "C201_RFI.V01", {EnrBrut::motif(202)});
        ASSERT_EQ(convertir(), IssueConversion::Convertie);
        EXPECT_EQ(fs::exists(dossier / "CLIEN_55.V01"), c.clients);
        EXPECT_EQ(fs::exists(dossier / "C995_CLI.V01"), !c.clients);
        EXPECT_EQ(fs::exists(dossier / "LGN70-1.ABC"), c.lignes70);
        EXPECT_EQ(fs::exists(dossier / "RECOU_70.V01"), c.recouvrements);
        EXPECT_TRUE(fs::exists(dossier / "RFISC_56.V01"));   // whatever the version
        EXPECT_EQ(versionIdentite(), 70);
    }
    // At 70 nothing is written.
    for (const auto& f : fs::directory_iterator(dossier)) fs::remove(f.path());
    version(70);
    ecrireEnregistrementsBruts(dossier / "C983_REC.V01", {EnrBrut::motif(60)});
    const auto avant = contenu();
    EXPECT_EQ(convertir(), IssueConversion::DejaAJour);
    EXPECT_EQ(contenu(), avant);
}

TEST_F(Conversion, SansCatalogueNiSuffixeValideRienNEstTouche)
{
    ecrireEnregistrementsBruts(dossier / "C983_REC.V01", {EnrBrut::motif(60)});
    const auto avant = contenu();
    fs::remove(m_programme / "Messages.HP2");
    Resultat e;
    EXPECT_EQ(ConvertirDossier(m_programme, "ABC", e), IssueConversion::Echec);
    ASSERT_TRUE(e);
    EXPECT_EQ(e->message, kMsgHp2Absent);
    EXPECT_EQ(contenu(), avant);
    for (const char* s : {"", "AB", "../", "ZZZ", "A/B"}) EXPECT_EQ(ConvertirDossier(m_programme, s, e), IssueConversion::SuffixeRefuse) << s;
}

TEST_F(Conversion, UnEchecArreteLaConversionSansTamponEtNommeLeFichier)
{
    ecrireEnregistrementsBruts(dossier / "C983_REC.V01", {EnrBrut::motif(60)});
    fs::create_directory(dossier / "RECOU_70.V01.tmp");   // the temporary cannot be written
    fs::create_directory(dossier / "RECOU_70.V01.tmp" / "x");
    Resultat e;
    EXPECT_EQ(ConvertirDossier(m_programme, "ABC", e), IssueConversion::Echec);
    ASSERT_TRUE(e);
    EXPECT_EQ(e->message, kMsgConversionEchouee);
    ASSERT_FALSE(e->mots.empty());
    EXPECT_EQ(e->mots[0], "RECOU_70.V01");
    EXPECT_TRUE(fs::exists(dossier / "C983_REC.V01"));
    EXPECT_EQ(versionIdentite(), 0);
}

// A file whose read is refused is no older file: the run stops on it,
// naming it, before anything is written. Taken for an identity of version 0
// or for a list without years, it would convert again what is current, or
// convert nothing of the years it hides, and stamp the dossier as converted.
TEST_F(Conversion, UnFichierIllisibleArreteLaConversionSansRienEcrire)
{
    const std::string fichiers[] = {CheminFichier(ctx(), Fic_IdentiteDossier).filename().string(),
                                    CheminFichier(ctx(), Fic_Exercices).filename().string()};
    for (const std::string& fichier : fichiers) {
        SCOPED_TRACE(fichier);
        for (const auto& f : fs::directory_iterator(dossier)) fs::remove(f.path());
        initialiser();
        version(63);
        ecrireEnregistrementsBruts(dossier / "C983_REC.V01", {EnrBrut::motif(60)});
        ecrireEnregistrementsBruts(dossier / "ECR6-1.ABC", {EnrBrut::motif(68)});
        const auto avant = contenu();
        Resultat e;
        IssueConversion issue;
        {
            const PanneLecture panne(EchouerSur(AppelLecture::Lecture, fichier, EIO, 1, true));
            issue = ConvertirDossier(m_programme, "ABC", e);
        }
        EXPECT_EQ(issue, IssueConversion::Echec);
        ASSERT_TRUE(e);
        EXPECT_EQ(e->mots.empty() ? std::string() : e->mots.front(), fichier);
        // The files made empty on the way read as missing ones.
        auto apres = contenu();
        std::erase_if(apres, [](const auto& f) { return f.second.empty(); });
        EXPECT_EQ(apres, avant);
    }
}

// A status that the disk will not give is no missing file: the dossier's
// folder, the catalogue or the list of years whose status cannot be read
// stops the run, naming it, with nothing written. Taken for missing, it was
// a refused suffix, a missing catalogue, or a dossier without years whose
// years would stay unconverted under the stamp.
TEST_F(Conversion, UnEtatIllisibleArreteLaConversionEnNommantLeFichier)
{
    ecrireEnregistrementsBruts(dossier / "C983_REC.V01", {EnrBrut::motif(60)});
    ecrireEnregistrementsBruts(dossier / "ECR6-1.ABC", {EnrBrut::motif(68)});
    fs::remove(CheminFichier(ctx(), Fic_Exercices));
    const auto avant = contenu();
    for (const std::string& nom : {dossier.filename().string(), std::string("Messages.HP2"),
                                  CheminFichier(ctx(), Fic_Exercices).filename().string()}) {
        SCOPED_TRACE(nom);
        Resultat e;
        IssueConversion issue;
        {
            const PanneLecture panne(EchouerSur(AppelLecture::Etat, nom, EIO));
            issue = ConvertirDossier(m_programme, "ABC", e);
        }
        EXPECT_EQ(issue, IssueConversion::Echec);
        ASSERT_TRUE(e);
        EXPECT_EQ(e->mots.empty() ? std::string() : e->mots.front(), nom);
        EXPECT_EQ(contenu(), avant);
    }
}

// A cut file is not an older layout: an identity of no release's length,
// or an old file that is not a whole number of its records, stops the run
// before anything is written, naming the file.
TEST_F(Conversion, UnFichierCoupeArreteLaConversionSansRienEcrire)
{
    ecrireEnregistrementsBruts(dossier / "C983_REC.V01", {EnrBrut::motif(60)});
    struct Cas {
        const char* nom;
        std::function<void()> abimer;
        std::string fichier;
    };
    const Cas cas[] = {
        {"identité de 70 octets", [&] { version(0, 70); }, "S-TVB_NM.ABC"},
        {"identité de 71 octets", [&] { version(0, 71); }, "S-TVB_NM.ABC"},
        {"identité absente", [&] { fs::remove(CheminFichier(ctx(), Fic_IdentiteDossier)); }, "S-TVB_NM.ABC"},
        {"écritures anciennes coupées", [&] {
             ecrireTexteBrut(dossier / "S-TVB11.ABC", EnrBrut::motif(53).octets + "abc");
         }, "S-TVB11.ABC"},
        {"clients anciens coupés", [&] {
             ecrireTexteBrut(dossier / "C995_CLI.V01", EnrBrut::motif(390).octets + EnrBrut::motif(200).octets);
         }, "C995_CLI.V01"},
        // Without its list of years no year would be converted.
        {"liste des exercices absente", [&] {
             fs::remove(CheminFichier(ctx(), Fic_Exercices));
             ecrireTexteBrut(dossier / "S-TVB11.ABC", EnrBrut::motif(53).octets);
         }, "S-TVB_EX.ABC"},
        // A chart of one account whose order lists two, the second named by
        // a line of year 1: the standard accounts would take the lost
        // record, and the order be rewritten.
        {"plan coupé sous son ordre", [&] {
             Enr_CompteGeneral compte;
             compte.Numero = 41100000;
             ecrireTexteBrut(CheminFichier(ctx(), Fic_ComptesGeneraux), ecrire(compte));
             ecrireTexteBrut(CheminFichier(ctx(), Fic_OrdreComptesG), std::string("\x01\x00\x02\x00", 4));
             ecrireEnregistrementsBruts(dossier / "S-TVB21.ABC", {EnrBrut(35, '\0').entier16(1, 1).entier16(3, 2)});
         }, "S-TVB_G2.ABC"},
        // The same, the lost record named by no line but by a bank of the
        // old layout: once converted, it would follow any account given
        // that record.
        {"plan coupé sous une banque", [&] {
             Enr_CompteGeneral compte;
             compte.Numero = 41100000;
             ecrireTexteBrut(CheminFichier(ctx(), Fic_ComptesGeneraux), ecrire(compte));
             ecrireTexteBrut(CheminFichier(ctx(), Fic_OrdreComptesG), std::string("\x01\x00\x02\x00", 4));
             ecrireEnregistrementsBruts(dossier / "C204_BNQ.ABC", {EnrBrut(219, ' ').entier16(1, 2)});
         }, "S-TVB_G2.ABC"},
    };
    for (const Cas& c : cas) {
        SCOPED_TRACE(c.nom);
        for (const auto& f : fs::directory_iterator(dossier)) fs::remove(f.path());
        initialiser();
        ecrireEnregistrementsBruts(dossier / "C983_REC.V01", {EnrBrut::motif(60)});
        c.abimer();
        const auto avant = contenu();
        Resultat e;
        EXPECT_EQ(ConvertirDossier(m_programme, "ABC", e), IssueConversion::Echec);
        ASSERT_TRUE(e);
        EXPECT_EQ(e->message, kMsgConversionEchouee);
        ASSERT_FALSE(e->mots.empty());
        EXPECT_EQ(e->mots[0], c.fichier);
        // Files converted before the cut one stay converted; the cut one and
        // the identity are as they were, the old file kept.
        const auto apres = contenu();
        for (const auto& [nom, octets] : avant)
            if (nom == c.fichier || nom == "S-TVB_NM.ABC") {
                ASSERT_TRUE(apres.count(nom)) << nom;
                EXPECT_EQ(apres.at(nom), octets) << nom;
            }
    }
    // The same order that no line backs is only damaged: derived from the
    // chart, it is rebuilt, and the conversion goes on.
    for (const auto& f : fs::directory_iterator(dossier)) fs::remove(f.path());
    initialiser();
    Enr_CompteGeneral compte;
    compte.Numero = 41100000;
    ecrireTexteBrut(CheminFichier(ctx(), Fic_ComptesGeneraux), ecrire(compte));
    ecrireTexteBrut(CheminFichier(ctx(), Fic_OrdreComptesG), std::string("\x01\x00\x02\x00", 4));
    EXPECT_EQ(convertir(), IssueConversion::Convertie);
    EXPECT_EQ(versionIdentite(), kVersionDonneesProgramme);
}

// The files that the older layouts keep besides the lines and banks can be
// the only ones to name a record of the chart: a payment, a deposit, a
// donation, a later payment. The standard accounts that the conversion adds
// are placed once those files are in their current layout, where the walk
// of what names a record reads them: a chart cut short under such a record
// is refused, and a deleted account's slot that such a record names is not
// given to a standard account.
TEST_F(Conversion, UnReglementOuUnDonAncienGardeLeCompteQuIlNomme)
{
    ecrireTexteBrut(m_programme / "Messages.HP2", "1=texte\n71=47180000\tCompte d'attente\tACR\tPAD\n");
    struct Cas {
        const char* ancien;
        EnrBrut enr;
        const char* nouveau;
        std::size_t offset;   // of the record number in the current layout
        int longueur;
    };
    const Cas cas[] = {
        {"C983_REC.V01", EnrBrut(60, '\0').entier16(27, 2), "RECOU_70.V01", 26, 62},
        {"C991_ACP.V01", EnrBrut(60, '\0').entier16(27, 2), "ACOMP_70.V01", 26, 62},
        {"C201_DNM.V01", EnrBrut(234, ' ').entier16(216, 2), "COTIS_64.V01", 193, 278},
        {"VERST_55.V01", EnrBrut(53, '\0').entier16(18, 2), "VERST_70.V01", 18, 56},
    };
    Enr_CompteGeneral clients;
    clients.Numero = 41100000;
    const std::string ordre("\x01\x00\x02\x00", 4);
    for (const Cas& c : cas) {
        SCOPED_TRACE(c.ancien);
        // A chart of one account whose order lists two: the second is lost.
        for (const auto& f : fs::directory_iterator(dossier)) fs::remove(f.path());
        initialiser();
        ecrireTexteBrut(CheminFichier(ctx(), Fic_ComptesGeneraux), ecrire(clients));
        ecrireTexteBrut(CheminFichier(ctx(), Fic_OrdreComptesG), ordre);
        ecrireEnregistrementsBruts(dossier / c.ancien, {c.enr});
        Resultat e;
        EXPECT_EQ(ConvertirDossier(m_programme, "ABC", e), IssueConversion::Echec);
        ASSERT_TRUE(e);
        EXPECT_EQ(e->message, kMsgConversionEchouee);
        EXPECT_EQ(e->mots.at(0), "S-TVB_G2.ABC");
        EXPECT_NE(e->mots.at(1).find(std::string(c.nouveau) + " nomme son enregistrement 2"), std::string::npos)
            << e->mots.at(1);
        EXPECT_EQ(lireTexteBrut(CheminFichier(ctx(), Fic_ComptesGeneraux)), ecrire(clients));
        EXPECT_EQ(versionIdentite(), 0);

        // Without an order to list it, the file alone names the lost record:
        // no standard account takes it.
        for (const auto& f : fs::directory_iterator(dossier)) fs::remove(f.path());
        initialiser();
        ecrireTexteBrut(CheminFichier(ctx(), Fic_ComptesGeneraux), ecrire(clients));
        ecrireEnregistrementsBruts(dossier / c.ancien, {c.enr});
        EXPECT_EQ(ConvertirDossier(m_programme, "ABC", e), IssueConversion::Echec);
        ASSERT_TRUE(e);
        EXPECT_EQ(e->mots.at(0), "S-TVB_G2.ABC");
        EXPECT_EQ(lireTexteBrut(CheminFichier(ctx(), Fic_ComptesGeneraux)), ecrire(clients));
        EXPECT_EQ(versionIdentite(), 0);

        // The same record kept as the free slot of a deleted account.
        for (const auto& f : fs::directory_iterator(dossier)) fs::remove(f.path());
        initialiser();
        ecrireTexteBrut(CheminFichier(ctx(), Fic_ComptesGeneraux), ecrire(clients) + ecrire(Enr_CompteGeneral{}));
        ecrireTexteBrut(CheminFichier(ctx(), Fic_OrdreComptesG), ordre);
        ecrireEnregistrementsBruts(dossier / c.ancien, {c.enr});
        ASSERT_EQ(convertir(), IssueConversion::Convertie);
        const std::string plan = lireTexteBrut(CheminFichier(ctx(), Fic_ComptesGeneraux));
        ASSERT_EQ(plan.size(), 3 * Disposition<Enr_CompteGeneral>::taille);
        EXPECT_EQ(lireEnrDe<Enr_CompteGeneral>(plan, 2).Numero, 0);
        EXPECT_EQ(lireEnrDe<Enr_CompteGeneral>(plan, 3).Numero, 47180000);
        const std::string nouveau = lireTexteBrut(dossier / c.nouveau);
        ASSERT_EQ(nouveau.size(), std::size_t(c.longueur));
        EXPECT_EQ(nouveau.substr(c.offset, 2), std::string("\x02\x00", 2));
    }
    // The utility says it, and stamps nothing.
    for (const auto& f : fs::directory_iterator(dossier)) fs::remove(f.path());
    initialiser();
    ecrireTexteBrut(CheminFichier(ctx(), Fic_ComptesGeneraux), ecrire(clients));
    ecrireTexteBrut(CheminFichier(ctx(), Fic_OrdreComptesG), ordre);
    ecrireEnregistrementsBruts(dossier / cas[0].ancien, {cas[0].enr});
    EXPECT_EQ(lancer(std::string(TARVO_MAJTARVO) + " ABC 2>/dev/null"), 1);
    EXPECT_EQ(versionIdentite(), 0);
}

// A run stopped after any file write, then run again, gives the same files as
// an uninterrupted run; one more run changes nothing.
TEST_F(Conversion, UneConversionInterrompueRepriseDonneLeMemeResultat)
{
    auto preparer = [&] {
        for (const auto& f : fs::directory_iterator(dossier)) fs::remove(f.path());
        initialiser();
        ecrireEnregistrementsBruts(dossier / "S-TVB11.ABC", {EnrBrut(53).entier16(1, 0).texte(19, "Achat")});
        ecrireEnregistrementsBruts(dossier / "S-TVB21.ABC", {EnrBrut(35, '\0').entier16(1, 1)});
        ecrireEnregistrementsBruts(dossier / "C995_CLI.V01", {EnrBrut::motif(390)});
        ecrireEnregistrementsBruts(dossier / "C994_CMD.V01", {EnrBrut::motif(286)});
        ecrireEnregistrementsBruts(dossier / "C991_ACP.V01", {EnrBrut::motif(60)});
        ecrireEnregistrementsBruts(dossier / "C201_RFI.V01", {EnrBrut::motif(202)});
        ecrireEnregistrementsBruts(dossier / "C201_DNM.V01", {EnrBrut::motif(234)});
        ecrireEnregistrementsBruts(dossier / "VERST_55.V01", {EnrBrut(53, '\x01')});
    };
    preparer();
    int ecritures = 0;
    DefinirPointInterruptionConversion([&](const std::string&) { ++ecritures; });
    ASSERT_EQ(convertir(), IssueConversion::Convertie);
    const auto attendu = contenu();
    ASSERT_GT(ecritures, 5);
    for (int arret = 1; arret <= ecritures; ++arret) {
        SCOPED_TRACE(arret);
        preparer();
        int n = 0;
        DefinirPointInterruptionConversion([&](const std::string&) {
            if (++n == arret) throw std::runtime_error("arrêt");
        });
        EXPECT_THROW((void)convertir(), std::runtime_error);
        DefinirPointInterruptionConversion({});
        ASSERT_NE(convertir(), IssueConversion::Echec);   // a stop after the stamp leaves nothing to do
        EXPECT_EQ(contenu(), attendu);
        // Run once more, even unstamped: nothing left to convert.
        version(0);
        ASSERT_EQ(convertir(), IssueConversion::Convertie);
        EXPECT_EQ(contenu(), attendu);
    }
    DefinirPointInterruptionConversion({});
}

TEST_F(Conversion, LUtilitaireStampeLaVersionEtRefuseLesMauvaisSuffixes)
{
    ecrireEnregistrementsBruts(dossier / "C983_REC.V01", {EnrBrut::motif(60)});
    const std::string prog = TARVO_MAJTARVO;
    EXPECT_EQ(lancer(prog + " ABC"), 0);
    EXPECT_EQ(versionIdentite(), 70);
    EXPECT_TRUE(fs::exists(dossier / "RECOU_70.V01"));
    for (const char* args : {"", "ZZZ", "'../'", "ABC DEF"}) EXPECT_EQ(lancer(prog + " " + args + " 2>/dev/null"), 2) << args;
}

}  // namespace
