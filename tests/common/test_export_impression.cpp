/*
 * Checks what leaves the program as text, pages or files. List cells are cleaned one by one and
 * joined into tabbed lines, while column widths decide the page orientation. Print texts are
 * assembled from letterhead, dossier and address fields that may be blank or padded, and report
 * titles become relative PDF names. File copies run on real temporary files, including an injected
 * read failure, and each failure must report its cause and leave existing data as it was.
 */
#include "storage/contexte.h"
#include "common/copie_fichier.h"
#include "common/export_liste.h"
#include "storage/textes_impression.h"
#include "support/dossier_temporaire.h"
#include "support/panne_lecture.h"

#include <cerrno>

#include <fstream>
#include <gtest/gtest.h>

// ---- cells copied to the clipboard ----

TEST(ExportListe, TransformeLesCellulesDansLOrdre)
{
    // The no-break space takes two bytes in UTF-8, so it has to be removed as a whole sequence,
    // not byte by byte.
    const std::string nbsp = "\xC2\xA0";
    struct Cas { std::string cellule, attendu; };
    // The cases depend on the order of the steps. The currency symbol has to go before the blanks
    // are judged, since "1 234,56 €" only looks like a number without it. A leading dash is
    // rewritten as "*" only for a label such as "-VTE-", because on an amount it is the sign.
    const Cas cas[] = {
        {"ligne 1\r\nligne 2", "ligne 1 - ligne 2"},
        {"-VTE-Facture 12", "*VTE*Facture 12"},                       // generated label
        {"-1" + nbsp + "234,56", "-1234,56"},                         // negative amount keeps its sign
        {"12" + nbsp + "345" + nbsp + "678,90 €", "12345678,90"},     // symbol, then separators
        {"1 234,56 €", "1234,56"},                                    // plain blanks as separators
        {"15/03/05", "15/03/05"},                                     // a date is not a number
        {"Total €", "Total €"},                                       // symbol after a text stays
        {"-", "-"},
        {"", ""},
        {"Compte 12 345", "Compte 12 345"},
    };
    for (const Cas& c : cas) {
        SCOPED_TRACE(c.cellule);
        EXPECT_EQ(CelluleExportee(c.cellule, "€"), c.attendu);
    }
}

TEST(ExportListe, TexteTabuleAvecCrLfEtSansTabFinal)
{
    // The fourth column stands for a hidden one: the count passed below keeps the first columns
    // and drops the rest.
    const std::vector<std::vector<std::string>> lignes = {
        {"Compte", "Libellé", "Solde", "caché"},
        {"411", "Clients", "1 000,00 €", "x"},
    };
    // The last cell of a line has no tab after it, and the last line still ends with CR LF.
    EXPECT_EQ(TexteExportListe(lignes, 3, "€"), "Compte\tLibellé\tSolde\r\n411\tClients\t1000,00\r\n");
    EXPECT_EQ(TexteExportListe(lignes, 1, "€"), "Compte\r\n411\r\n");
}

TEST(ExportListe, OrientationAuTwipPres)
{
    // Three columns of 3290 twips: (3290 + 210) * 3 = 10500, portrait.
    const DispositionExport portrait = DisposerColonnesExport({3290, 3290, 3290});
    EXPECT_TRUE(portrait.portrait);
    // The 19 cm of a portrait page are shared in proportion to each width plus 210 twips: 3500 /
    // 10500 * 19 = 6.33.
    EXPECT_EQ(portrait.format, "^6.33cm|^6.33cm|^6.33cm");
    // One twip more prints landscape, 27 cm wide.
    const DispositionExport paysage = DisposerColonnesExport({3290, 3290, 3291});
    EXPECT_FALSE(paysage.portrait);
    EXPECT_EQ(paysage.largeurPage, 27.0);
    // Each column is limited to 4000 twips before counting.
    const DispositionExport limitee = DisposerColonnesExport({9000, 1000});
    // After the limit the total is 4210 + 1210 = 5420 twips, well under 10500, so the page stays
    // portrait.
    EXPECT_TRUE(limitee.portrait);
    EXPECT_EQ(limitee.largeursLimitees, (std::vector<int>{4000, 1000}));
    EXPECT_EQ(DisposerColonnesExport({100}).largeurs.front(), "19.00cm");
    // The 210 twips count in the share too: 220 / 8640 * 19 = 0.48, written without the leading
    // zero.
    EXPECT_EQ(DisposerColonnesExport({10, 4000, 4000}).largeurs.front(), ".48cm");
}

// ---- texts of the print services ----

TEST(TextesImpression, ContactsEtPiedLegal)
{
    PapierEnTete p;
    p.Fax = "01 02 03 04 05  ";
    EXPECT_EQ(TexteContacts(p), "Fax : 01 02 03 04 05");
    p = {};
    p.SiteInternet = "www.exemple.fr";
    // The line break belongs to the e-mail and site line, so it is there even when no telephone or
    // fax precedes it.
    EXPECT_EQ(TexteContacts(p), "\nSite : www.exemple.fr");
    p.Telephone = "0102";
    p.Fax = "0304";
    p.Courriel = "a@b.fr";
    p.Commentaire = "Association loi 1901";
    EXPECT_EQ(TexteContacts(p), "Tél : 0102 - Fax : 0304\nE-mail : a@b.fr - Site : www.exemple.fr\nAssociation loi 1901");

    PapierEnTete vide;
    // The footer opens with " - " and each filled number adds its own text and another " - ", so
    // an empty letterhead leaves the bare separator.
    EXPECT_EQ(TextePiedLegal(vide), " - ");
    vide.SIRET = "123 ";
    vide.NumeroTVA = "FR12";
    EXPECT_EQ(TextePiedLegal(vide), " - SIRET : 123 - N° TVA : FR12 - ");

    PapierEnTete adresse;
    adresse.Adresse1 = "1 rue A   ";
    adresse.Adresse3 = "75000 PARIS";
    // The blank second line is skipped, leaving no gap in the address block.
    EXPECT_EQ(TexteAdresseEnTete(adresse), "1 rue A\n75000 PARIS");
}

TEST_F(DossierTemporaire, CadreDEtatSecteurEtExercice)
{
    ctx().DossierCourant.Nom = "ASSOCIATION TEST   ";
    // The sector label is found by using the current sector number as the index, so both must be 2
    // here.
    ctx().TableSecteurs[2].Libelle = "Section sport  ";
    ctx().SecteurCourant = 2;
    ctx().NumeroExercice = 3;
    ctx().DateDuJour = "14/12/26";
    ctx().ExerciceCourant.Cloture = "1";
    EXPECT_EQ(TexteDossierEtat(ctx(), true), "ASSOCIATION TEST * Section sport");
    EXPECT_EQ(TexteDossierEtat(ctx(), false), "ASSOCIATION TEST");
    EXPECT_TRUE(SecteurDansEtat(ctx(), true));
    EXPECT_EQ(TexteDonneesEtat(ctx(), 2), "Imprimé le : 14/12/26\nPage : 2\nExercice : 3 CLOS");
    ctx().ExerciceCourant.Cloture = "0";
    EXPECT_EQ(TexteDonneesEtat(ctx(), 1), "Imprimé le : 14/12/26\nPage : 1\nExercice : 3 NON CLOS");
}

TEST(TextesImpression, AdressesComparéesALargeurFixe)
{
    // The test declares its own type, so AdressesDe has to work on any record that has these
    // member names.
    struct Client {
        std::string Civilite, Nom, Adresse1, Adresse2, Adresse3;
        std::string CiviliteLivraison, NomLivraison, Adresse1Livraison, Adresse2Livraison, Adresse3Livraison;
    } c{"M.", "DUPONT", "1 rue A", "", "PARIS", "M.", "DUPONT    ", "1 rue A", "", "PARIS"};
    // Padding blanks after the delivery name do not make the two addresses differ.
    EXPECT_TRUE(AdressesIdentiques(AdressesDe(c)));
    c.Adresse2Livraison = "Bât. B";
    EXPECT_FALSE(AdressesIdentiques(AdressesDe(c)));
    EXPECT_EQ(TexteTitreNom("M.  ", "DUPONT  "), "M. DUPONT");
    EXPECT_EQ(TexteTitreNom("    ", "DUPONT"), "DUPONT");
}

TEST(TextesImpression, NomParDefautDuPdf)
{
    struct Cas { const char* titre; const char* nom; };
    // Only an exact, case-sensitive subfolder name followed by a backslash becomes a folder. In
    // what remains, slashes and backslashes turn into dashes and control characters are dropped. A
    // name that comes down to ".." gives an empty string.
    const Cas cas[] = {
        {"Balance au 31/12/05", "Balance au 31-12-05"},
        // The titles of the sales, receivables and association reports name
        // the subfolder of the dossier's documents folder they belong in.
        {"Factures\\Lettres de relance ABC", "Factures/Lettres de relance ABC"},
        {"Factures\\Relevé de Compte ABC - DUPONT du 10/04/05", "Factures/Relevé de Compte ABC - DUPONT du 10-04-05"},
        {"Factures\\Récapitulatif ABC", "Factures/Récapitulatif ABC"},
        {"Commandes\\Récapitulatif ABC", "Commandes/Récapitulatif ABC"},
        {"Factures\\Récapitulatif de mois à mois ABC", "Factures/Récapitulatif de mois à mois ABC"},
        {"Factures\\Facture ABC 12", "Factures/Facture ABC 12"},
        {"Commandes\\Commande ABC 3", "Commandes/Commande ABC 3"},
        {"Association\\Reçus fiscaux ABC", "Association/Reçus fiscaux ABC"},
        {"Association\\Lettres de relance ABC", "Association/Lettres de relance ABC"},
        // Past the subfolder, a typed backslash or a control character never
        // makes a folder, nor does a folder the dossier does not have.
        {"Factures\\Relevé de Compte ABC - A\\B du 10/04/05", "Factures/Relevé de Compte ABC - A-B du 10-04-05"},
        {"Factures\\..\\..\\x", "Factures/..-..-x"},
        {"Factures\\a\tb", "Factures/ab"},
        {"Factures/x", "Factures-x"},
        {"factures\\x", "factures-x"},
        {"Autre\\Rapport", "Autre-Rapport"},
        {"\\Factures\\x", "-Factures-x"},
        {"/etc/passwd", "-etc-passwd"},
        {"..\\..\\etc\\passwd", "..-..-etc-passwd"},
        {"Extrait du répertoire [ASSO\\PARIS]", "Extrait du répertoire [ASSO-PARIS]"},
        {"..", ""},
        {"Factures\\..", ""},
    };
    for (const Cas& c : cas) EXPECT_EQ(NomPdfParDefaut(c.titre), c.nom) << c.titre;
    // A list title loses its comma as well as its slashes.
    EXPECT_EQ(TitreApercuListe("Ecritures du 01/01/05, journal VT"), "Ecritures du 01-01-05 journal VT");
}

// ---- file copy ----

TEST(CopierFichier, CopieParBlocsAvecProgression)
{
    DossierTemp d;
    const auto source = d.chemin() / "source.dat";
    const auto dest = d.chemin() / "dest.dat";
    std::string octets(2500, '\0');
    // Multiplying by 7 runs through all 256 byte values, so zeros and line ends must survive the
    // copy unchanged.
    for (std::size_t i = 0; i < octets.size(); ++i) octets[i] = static_cast<char>(i * 7);
    ecrireTexteBrut(source, octets);
    ecrireTexteBrut(dest, "ancien contenu");
    std::vector<int> barre;
    const ResultatCopie r = CopierFichierNoyau(source, dest, [&](int v) { barre.push_back(v); });
    EXPECT_TRUE(r.reussi());
    EXPECT_EQ(lireTexteBrut(dest), octets);
    // The steps match 1024-byte blocks: 1024 / 2500 is 41 % and 2048 / 2500 is 82 %, rounded. The
    // closing 0 resets the bar.
    EXPECT_EQ(barre, (std::vector<int>{0, 41, 82, 100, 0}));
}

TEST(CopierFichier, SourceVideCopieeVideEtSourceIntacte)
{
    DossierTemp d;
    const auto source = d.chemin() / "vide.dat";
    const auto dest = d.chemin() / "copie.dat";
    ecrireTexteBrut(source, "");
    ecrireTexteBrut(dest, "ancien");
    EXPECT_TRUE(CopierFichierNoyau(source, dest).reussi());
    ASSERT_TRUE(std::filesystem::exists(source));
    ASSERT_TRUE(std::filesystem::exists(dest));
    // An empty source is a valid copy: the old content must go, and the file itself must remain.
    EXPECT_EQ(std::filesystem::file_size(dest), 0u);
}

TEST(CopierFichier, SourceAbsenteEstUnEchecQuiNeTouchePasLaDestination)
{
    DossierTemp d;
    const auto dest = d.chemin() / "copie.dat";
    ecrireTexteBrut(dest, "garde");
    const ResultatCopie r = CopierFichierNoyau(d.chemin() / "absent.dat", dest);
    EXPECT_EQ(r.echec, EchecCopie::SourceAbsente);
    EXPECT_NE(r.numeroErreur, 0);
    // The destination must not be truncated before the source is known to exist.
    EXPECT_EQ(lireTexteBrut(dest), "garde");
}

// A source whose status or opening fails otherwise than by its absence is a
// failed read with its reason, never a missing source.
TEST(CopierFichier, UneSourceIllisibleNEstPasAbsente)
{
    DossierTemp d;
    const auto source = d.chemin() / "source.dat";
    const auto dest = d.chemin() / "copie.dat";
    ecrireTexteBrut(source, "abc");
    for (const AppelLecture appel : {AppelLecture::Etat, AppelLecture::Ouverture}) {
        SCOPED_TRACE(static_cast<int>(appel));
        // The result is declared outside the block so that it outlives the simulated failure,
        // which is confined to the copy itself.
        ResultatCopie r;
        {
            PanneLecture panne(EchouerSur(appel, "source.dat", EIO));
            r = CopierFichierNoyau(source, dest);
        }
        EXPECT_EQ(r.echec, EchecCopie::Lecture);
        EXPECT_EQ(r.numeroErreur, EIO);
        // Both rounds share this path, so a file left by the first would also fail the second.
        EXPECT_FALSE(std::filesystem::exists(dest));
    }
}

TEST(CopierFichier, DestinationImpossibleEstUnEchec)
{
    DossierTemp d;
    const auto source = d.chemin() / "source.dat";
    ecrireTexteBrut(source, "abc");
    // The parent folder does not exist and the copy is not expected to create it.
    const ResultatCopie r = CopierFichierNoyau(source, d.chemin() / "absent" / "copie.dat");
    EXPECT_EQ(r.echec, EchecCopie::Ecriture);
    EXPECT_FALSE(r.detail.empty());
    EXPECT_EQ(lireTexteBrut(source), "abc");
}
