#include "tools/importation_ecritures.h"

#include "common/cp1252.h"
#include "common/dates.h"
#include "common/texte.h"
#include "ledger/saisie_ecriture.h"
#include "ledger/soldes.h"
#include "ledger/soldes_exercice.h"
#include "storage/contexte.h"
#include "storage/fichier_donnees.h"
#include "storage/journal_annulation.h"
#include "storage/transaction_fichiers.h"
#include "storage/registre.h"
#include "support/dossier_exemple.h"
#include "support/epreuve_operation.h"
#include "support/etapes_disque.h"
#include "support/instantane_dossier.h"
#include "support/exercices_exemple.h"

#include <gtest/gtest.h>

#include <cerrno>
#include <cmath>
#include <fstream>

using namespace exemple;
using namespace champ_import;
namespace fs = std::filesystem;

namespace {

std::string lire(const fs::path& chemin)
{
    std::ifstream f(chemin, std::ios::binary);
    return std::string(std::istreambuf_iterator<char>(f), std::istreambuf_iterator<char>());
}

void ecrireFichier(const fs::path& chemin, const std::string& octets)
{
    std::ofstream f(chemin, std::ios::binary);
    f << octets;
}

std::string contenu(const Contexte& ctx, int fichier)
{
    std::string octets;
    const FichierDonnees& f = ctx.fichier(fichier);
    EXPECT_FALSE(f.lireBloc(1, NombreEnregistrementsDe(f), octets));
    return octets;
}

// A row of the grid: date, journal, piece, account, label, debit, credit; the rest empty but the sector.
LigneImport rangee(const std::string& date, const std::string& journal, const std::string& piece,
                   const std::string& compte, const std::string& debit, const std::string& credit,
                   const std::string& libelle = "Libellé", const std::string& secteur = "PR")
{
    LigneImport l;
    l[kDate] = date;
    l[kJournal] = journal;
    l[kPiece] = piece;
    l[kCompteG] = compte;
    l[kLibelle] = libelle;
    l[kDebit] = debit;
    l[kCredit] = credit;
    l[kSecteur] = secteur;
    return l;
}

}  // namespace

TEST(FormatImport, LectureGardeLesLignesDateesEtLesDouzeChamps)
{
    const std::string octets =
        "N\xB0\tDate\tJournal\tPi\xE8" "ce\r\n"                // column titles, dropped
        "\r\n"                                                 // blank line, dropped
        "1\t05/01/26\tOD\r\n"                                  // short: the rest empty
        "\t5/1/26\tBQ\tBQ1\t512\tCaf\xE9\tR\t10,00\t0,00\tAA\tANI\tPR\tx\ty\n"   // long, lone LF, é
        " \t\t \r\n"                                           // blanks and TABs only, dropped
        "2\t\tOD\tP\t606\tsans date\t\t1\t0\t\t\tPR\r\n"      // empty date: set aside
        "3\t31/12/25\tOD";                                     // last line without an end
    const FichierImport f = LireLignesImport(octets);
    const std::vector<LigneImport>& l = f.lignes;
    ASSERT_EQ(l.size(), 3u);
    EXPECT_EQ(l[0][kNumero], "1");
    EXPECT_EQ(l[0][kJournal], "OD");
    EXPECT_EQ(l[0][kPiece], "");
    EXPECT_EQ(l[0][kSecteur], "");
    EXPECT_EQ(l[1][kDate], "5/1/26");
    EXPECT_EQ(l[1][kLibelle], "Café");
    EXPECT_EQ(l[1][kSecteur], "PR");
    EXPECT_EQ(l[2][kDate], "31/12/25");
    const std::vector<LigneNonChargee> aPart{{6, "2\t\tOD\tP\t606\tsans date\t\t1\t0\t\t\tPR"}};
    EXPECT_EQ(f.nonChargees, aPart);

    // Written back: twelve fields, é as one byte, CR LF after each row, no trailing TAB.
    const std::string ecrit = EcrireLignesImport({l[1]}, {});
    EXPECT_EQ(ecrit, "\t5/1/26\tBQ\tBQ1\t512\tCaf\xE9\tR\t10,00\t0,00\tAA\tANI\tPR\r\n");
    EXPECT_EQ(EcrireLignesImport(LireLignesImport(ecrit).lignes, {}), ecrit);
    // The lines set aside go first, as they were read.
    EXPECT_EQ(EcrireLignesImport({l[1]}, aPart), "2\t\tOD\tP\t606\tsans date\t\t1\t0\t\t\tPR\r\n" + ecrit);
    // A TAB or a line break typed in a cell cannot cut the row.
    LigneImport piege = l[0];
    piege[kLibelle] = "a\tb\r\nc";
    EXPECT_EQ(LireLignesImport(EcrireLignesImport({piege}, {})).lignes[0][kLibelle], "a b  c");
}

// Files written elsewhere end their lines in CR LF, LF or CR alone (older Mac
// programs), and come in UTF-8 as often as in code page 1252.
TEST(FormatImport, ToutesLesFinsDeLigneEtUtf8)
{
    for (const std::string fin : {"\r\n", "\n", "\r"}) {
        SCOPED_TRACE(testing::Message() << "fin " << int(fin.back()) << " longueur " << fin.size());
        const std::string octets = "titre" + fin + "1\t01/10/25\tOD" + fin + fin + "2\t02/10/25\tOD" + fin
                                   + "x;03/10/25;OD" + fin + "3\t03/10/25\tBQ";
        const FichierImport f = LireLignesImport(octets);
        ASSERT_EQ(f.lignes.size(), 3u);
        EXPECT_EQ(f.lignes[0][kJournal], "OD");
        EXPECT_EQ(f.lignes[1][kNumero], "2");
        EXPECT_EQ(f.lignes[2][kJournal], "BQ");
        const std::vector<LigneNonChargee> aPart{{1, "titre"}, {5, "x;03/10/25;OD"}};
        EXPECT_EQ(f.nonChargees, aPart);
    }
    const FichierImport utf8 = LireLignesImport("\xEF\xBB\xBF" "1\t01/10/25\tOD\t\t512\tCaf\xC3\xA9 \xE2\x82\xAC\r\n");
    ASSERT_EQ(utf8.lignes.size(), 1u);
    EXPECT_EQ(utf8.lignes[0][kNumero], "1");
    EXPECT_EQ(utf8.lignes[0][kLibelle], "Café €");
}

// Only a first line that names the columns is taken for their titles and
// dropped; any other line without a date stays aside, to be mended.
TEST(FormatImport, UnePremiereLigneDeTitresEstEcartee)
{
    const std::string rangee = "1\t01/10/25\tOD\t\t512\tx\t\t10,00\t0,00\t\t\tPR\r\n";
    struct Cas { const char* premiere; bool titres; };
    const Cas cas[] = {
        {"N\xB0\tDate\tJournal\tPi\xE8" "ce\tCompte G\tLibell\xE9\tRef. Ext.\tD\xE9" "bit\tCr\xE9" "dit\tL\tCA\tSc", true},
        {"Num\xE9ro\tDATE\tjournal\tpiece\tcompte\tLIBELLE\tR\xE9" "f\xE9rence\tDebit\tCredit\tLettrage\tAnalytique\tSecteur", true},
        {"\tDate\t\t\t\t\t\tD\xE9" "bit\tCr\xE9" "dit", true},
        {"\xEF\xBB\xBF" "N\xC2\xB0\tDate\tJournal", true},                    // UTF-8 with its mark
        {"titre", false},                                                    // no date column named
        {"Date\tN\xB0", false},                                             // "Date" out of its column
        {"1\tDate\tOD\t\t512\tx\t\t10,00\t0,00\t\t\tPR", false},      // amounts, not titles
        {"N\xB0\tDate\tJournal\tPi\xE8" "ce\tCompte G\tLibell\xE9\tRef.\tMontant", false},
        {"1\t31/13/25\tOD\t\t512\tx\t\t10,00\t0,00\t\t\tPR", false},    // a mistyped date
    };
    for (const Cas& c : cas) {
        SCOPED_TRACE(c.premiere);
        const FichierImport f = LireLignesImport(std::string(c.premiere) + "\r\n" + rangee);
        EXPECT_EQ(f.lignes.size(), 1u);
        EXPECT_EQ(f.nonChargees.size(), c.titres ? 0u : 1u);
    }
    // After blank lines the titles are still the first line; after a row they are not.
    EXPECT_TRUE(LireLignesImport("\r\n \t\r\nN\xB0\tDate\r\n" + rangee).nonChargees.empty());
    const FichierImport apres = LireLignesImport(rangee + "N\xB0\tDate\r\n");
    EXPECT_EQ(apres.nonChargees, (std::vector<LigneNonChargee>{{2, "N°\tDate"}}));
    // Only one line of titles is dropped.
    EXPECT_EQ(LireLignesImport("N\xB0\tDate\r\nN\xB0\tDate\r\n" + rangee).nonChargees.size(), 1u);
}

TEST(FormatImport, LAvisCompteLesLignesNonChargees)
{
    EXPECT_FALSE(AvisLignesNonChargees({}));
    std::vector<LigneNonChargee> lignes{{1, "titre"}, {4, "a;b"}, {9, "c"}};
    std::optional<Erreur> avis = AvisLignesNonChargees(lignes);
    ASSERT_TRUE(avis);
    EXPECT_EQ(avis->message, kMsgLignesNonChargees);
    EXPECT_EQ(avis->mots, (std::vector<std::string>{"3", "1, 4, 9"}));
    // Past five lines the first five are named.
    for (int n : {10, 11, 12, 13}) lignes.push_back({n, "x"});
    avis = AvisLignesNonChargees(lignes);
    ASSERT_TRUE(avis);
    EXPECT_EQ(avis->mots, (std::vector<std::string>{"7", "1, 4, 9, 10, 11…"}));
}

TEST(FormatImport, FichierAbsentCreeVideEtEchecDEcritureSansDegat)
{
    DossierTemp dossier;
    const fs::path chemin = dossier.chemin() / "S-TVB_IP.TXT";
    Contexte c;
    // The program folder is listed for the waits of other dossiers.
    c.DossierProgramme = dossier.chemin();
    c.CheminDossier = dossier.chemin();
    FichierImport f{{rangee("01/02/05", "OD", "", "512", "1", "0")}, {{1, "x"}}};
    ASSERT_FALSE(ChargerFeuilleSaisie(c, chemin, f));
    EXPECT_TRUE(f.lignes.empty());
    EXPECT_TRUE(f.nonChargees.empty());
    EXPECT_TRUE(fs::exists(chemin));
    EXPECT_EQ(fs::file_size(chemin), 0u);

    const std::vector<LigneImport> une{rangee("01/02/05", "OD", "", "512", "1", "0")};
    ASSERT_FALSE(EnregistrerFeuilleSaisie(chemin, une, {}));
    ASSERT_FALSE(ChargerFeuilleSaisie(c, chemin, f));
    EXPECT_EQ(f.lignes, une);

    // A folder where the file should be: refused with 66, nothing changed.
    const fs::path bloque = dossier.chemin() / "bloque.txt";
    fs::create_directories(bloque / "plein");
    const Resultat r = EnregistrerFeuilleSaisie(bloque, une, {});
    ASSERT_TRUE(r);
    EXPECT_EQ(r->message, kMsgFeuilleNonEnregistree);
    EXPECT_TRUE(fs::is_directory(bloque / "plein"));
}

class ImportationEcritures : public DossierExemple {
protected:
    ImportationEcritures()
    {
        m_options.dateDebut = "01/07/25";
        m_options.dateFin = "30/06/26";
    }

    struct Instantane {
        std::string ecritures, lignes, index, soldesG, soldesA;
        bool operator==(const Instantane&) const = default;
    };
    Instantane instantane()
    {
        return {contenu(ctx(), Fic_Ecritures), contenu(ctx(), Fic_LignesEcritures),
                contenu(ctx(), Fic_IndexEcritures), contenu(ctx(), Fic_SoldesGeneraux),
                contenu(ctx(), Fic_SoldesAnalytiques)};
    }
    Enr_Ecriture entete(int32_t n)
    {
        Enr_Ecriture e;
        EXPECT_FALSE(ctx().fichier(Fic_Ecritures).lire(n, e));
        return e;
    }
    Enr_LigneEcriture ligne(int32_t n)
    {
        Enr_LigneEcriture l;
        EXPECT_FALSE(ctx().fichier(Fic_LignesEcritures).lire(n, l));
        return l;
    }
    int16_t indexDate(int64_t record)
    {
        std::string o;
        EXPECT_FALSE(ctx().fichier(Fic_IndexEcritures).lireOctets(record, o));
        return int16_t(uint8_t(o[0]) | (uint8_t(o[1]) << 8));
    }
    void verifierSoldesReconstruits()
    {
        const std::string g = contenu(ctx(), Fic_SoldesGeneraux), a = contenu(ctx(), Fic_SoldesAnalytiques);
        ASSERT_FALSE(ReconstruireSoldes(ctx()));
        EXPECT_EQ(contenu(ctx(), Fic_SoldesGeneraux), g);
        EXPECT_EQ(contenu(ctx(), Fic_SoldesAnalytiques), a);
    }
};

TEST_F(ImportationEcritures, LesLignesSontCoupeesEnEcrituresParLeSolde)
{
    std::vector<LigneImport> l{
        rangee("5/1/2026", "OD", "P1", "606", "100,00", "0,00", ""),
        rangee("05/01/26", "OD", "P1", "512", "0,00", "60,00", "Premier libellé"),
        rangee("15/01/26", "BQ", "BQ0012", "401", "0", "40", "Autre"),   // closes: its date, piece, journal
        rangee("20/01/26", "OD", "", "411", "50", "0"),
        rangee("20/01/26", "OD", "", "706", "0", "50"),
    };
    l[0][kCompteA] = "ANI";
    l[1][kLettrage] = "ab";
    ASSERT_FALSE(InclureLignesImport(ctx(), l));
    EXPECT_TRUE(l.empty());
    ASSERT_EQ(ctx().NombreEcritures, 2);
    ASSERT_EQ(ctx().NombreLignesEcritures, 5);

    const Enr_Ecriture e1 = entete(1);
    EXPECT_EQ(e1.Date, "15/01/26");
    EXPECT_EQ(e1.Periode, 7);
    EXPECT_EQ(e1.Piece, "BQ0012");
    EXPECT_EQ(e1.Journal, kBQ);
    EXPECT_EQ(droiteSansBlancs(e1.Libelle), "Premier libellé");
    EXPECT_EQ(e1.PremiereLigne, 1);
    EXPECT_EQ(e1.DerniereLigne, 3);
    EXPECT_EQ(entete(2).PremiereLigne, 4);
    EXPECT_EQ(entete(2).DerniereLigne, 5);
    EXPECT_EQ(ligne(1).CompteA, 1);
    EXPECT_EQ(ligne(2).Lettrage, "AB ");
    EXPECT_EQ(ligne(3).Ecriture, 1);
    EXPECT_EQ(ligne(3).Periode, 7);
    EXPECT_EQ(ligne(5).Ecriture, 2);
    EXPECT_EQ(ctx().TableJournaux[kBQ].DernierePiece, 12);
    // The two date-index records of the entries (sorted by date).
    EXPECT_EQ(indexDate(2), 9414);
    verifierSoldesReconstruits();
}

TEST_F(ImportationEcritures, QuinzeLignesFontUneEcritureSeizeSontRefusees)
{
    std::vector<LigneImport> l;
    for (int i = 0; i < 14; ++i) l.push_back(rangee("01/09/25", "OD", "", "606", "10", "0"));
    l.push_back(rangee("01/09/25", "OD", "", "512", "0", "140"));
    l.push_back(rangee("01/09/25", "OD", "", "512", "0", "0"));   // a zero row is an entry by itself
    std::vector<LigneImport> copie = l;
    ASSERT_FALSE(InclureLignesImport(ctx(), copie));
    EXPECT_EQ(ctx().NombreEcritures, 2);
    EXPECT_EQ(entete(1).DerniereLigne - entete(1).PremiereLigne + 1, 15);
    EXPECT_EQ(entete(2).DerniereLigne - entete(2).PremiereLigne + 1, 1);
    verifierSoldesReconstruits();

    // A sixteenth line before the balance comes back: 64 on the run's first row.
    std::vector<LigneImport> long_{rangee("01/09/25", "OD", "", "512", "0", "0")};
    for (int i = 0; i < 15; ++i) long_.push_back(rangee("01/09/25", "OD", "", "606", "10", "0"));
    long_.push_back(rangee("01/09/25", "OD", "", "512", "0", "150"));
    const Instantane avant = instantane();
    const auto r = InclureLignesImport(ctx(), long_);
    ASSERT_TRUE(r);
    EXPECT_EQ(r->messages.at(0).message, kMsgGroupeTropLong);
    EXPECT_EQ(r->ligne, 1);
    EXPECT_EQ(instantane(), avant);
}

TEST_F(ImportationEcritures, UnRefusNEcritRien)
{
    struct Cas {
        const char* nom;
        int ligne;
        LigneImport fautive;
        std::vector<int> messages;
        std::size_t champ;
    };
    const LigneImport bonne = rangee("02/09/25", "OD", "", "606", "10", "0");
    auto avec = [&](std::size_t champ, const std::string& texte) {
        LigneImport l = bonne;
        l[champ] = texte;
        return l;
    };
    const std::vector<Cas> cas{
        {"date", 1, avec(kDate, "32/01/26"), {kMsgDateInvalide}, kDate},
        {"hors exercice", 1, avec(kDate, "30/06/25"), {kMsgDateRefusee, kMsgDateHorsExercice}, kDate},
        {"journal", 1, avec(kJournal, "od"), {kMsgJournalInconnu}, kJournal},
        {"piece generee", 1, avec(kPiece, "F12"), {kMsgPieceGeneree}, kPiece},
        {"compte", 1, avec(kCompteG, "999"), {kMsgCompteGInconnu}, kCompteG},
        {"analytique", 1, avec(kCompteA, "ZZZ"), {kMsgCompteAInconnu}, kCompteA},
        {"secteur vide", 1, avec(kSecteur, ""), {kMsgSecteurInconnu}, kSecteur},
        {"debit texte", 1, avec(kDebit, "dix"), {kMsgMontantInvalide}, kDebit},
        {"debit vide", 1, avec(kDebit, ""), {kMsgMontantInvalide}, kDebit},
        {"credit trop grand", 1, avec(kCredit, "1000000000"), {kMsgMontantInvalide}, kCredit},
        {"lettrage", 1, avec(kLettrage, "a-"), {kMsgLettrageImportInvalide}, kLettrage},
        {"desequilibre", -1, avec(kDebit, "11"), {kMsgImportDesequilibre}, 0},
    };
    // Entries already there, so that the snapshot is not of empty files.
    std::vector<LigneImport> base{rangee("01/09/25", "OD", "", "606", "5", "0"),
                                  rangee("01/09/25", "OD", "", "512", "0", "5")};
    ASSERT_FALSE(InclureLignesImport(ctx(), base));
    const Instantane avant = instantane();
    for (const Cas& c : cas) {
        SCOPED_TRACE(c.nom);
        std::vector<LigneImport> l{rangee("3/9/2025", "OD", "", "512", "0", "10"), c.fautive};
        l.push_back(rangee("03/09/25", "OD", "", "512", "0", "0"));
        l[0][kDebit] = "0";
        l[0][kCredit] = "10";
        const auto r = InclureLignesImport(ctx(), l);
        ASSERT_TRUE(r);
        ASSERT_EQ(r->messages.size(), c.messages.size());
        for (std::size_t i = 0; i < c.messages.size(); ++i) EXPECT_EQ(r->messages[i].message, c.messages[i]);
        EXPECT_EQ(r->ligne, c.ligne);
        if (c.ligne >= 0) {
            EXPECT_EQ(r->champ, int(c.champ));
        }
        EXPECT_EQ(l.size(), 3u);
        EXPECT_EQ(l[0][kDate], "03/09/25");   // rows checked before the fault keep their rewritten date
        EXPECT_EQ(instantane(), avant);
    }
    // FACT01 is not a generated piece; a validated period refuses its dates.
    std::vector<LigneImport> fact{rangee("3/9/25", "OD", "FACT01", "606", "1", "0"),
                                  rangee("3/9/25", "OD", "FACT01", "512", "0", "1")};
    EXPECT_FALSE(InclureLignesImport(ctx(), fact));
    ctx().CleValidation = CleDate("30/09/25");
    std::vector<LigneImport> valide{rangee("30/09/25", "OD", "", "606", "1", "0"),
                                    rangee("30/09/25", "OD", "", "512", "0", "1")};
    const auto r = InclureLignesImport(ctx(), valide);
    ASSERT_TRUE(r);
    EXPECT_EQ(r->messages.at(0).message, kMsgDateRefusee);
    // Another edit under way: 118 and nothing checked.
    ctx().SaisieEnCours = 1;
    const auto occupe = InclureLignesImport(ctx(), valide);
    ASSERT_TRUE(occupe);
    EXPECT_EQ(occupe->messages.at(0).message, kMsgSaisieEnCours);
}

TEST_F(ImportationEcritures, SecteurImposeSurChaqueLigneDuCompte)
{
    Enr_CompteGeneral achats;
    ASSERT_FALSE(ctx().fichier(Fic_ComptesGeneraux).lire(kAchats, achats));
    achats.Secteur = 2;
    ASSERT_FALSE(ctx().fichier(Fic_ComptesGeneraux).ecrire(kAchats, achats));
    std::vector<LigneImport> l{rangee("01/10/25", "OD", "", "606", "7", "0", "x", ""),
                               rangee("01/10/25", "OD", "", "512", "0", "7", "y", "PR")};
    ASSERT_FALSE(InclureLignesImport(ctx(), l));
    EXPECT_EQ(ligne(1).Secteur, 2);
    EXPECT_EQ(ligne(2).Secteur, 1);
}

TEST_F(ImportationEcritures, CapaciteDeLAnneeVerifieeAvantLaPremiereEcriture)
{
    ctx().NombreLignesEcritures = kMaxEnregistrementsExercice - 2;
    std::vector<LigneImport> l{rangee("01/10/25", "OD", "", "606", "7", "0"),
                               rangee("01/10/25", "OD", "", "512", "0", "7"),
                               rangee("01/10/25", "OD", "", "606", "7", "0"),
                               rangee("01/10/25", "OD", "", "512", "0", "7")};
    const Instantane avant = instantane();
    const auto r = InclureLignesImport(ctx(), l);
    ASSERT_TRUE(r);
    EXPECT_EQ(r->messages.at(0).message, kMsgCapaciteExercice);
    EXPECT_EQ(l.size(), 4u);
    EXPECT_EQ(ctx().NombreEcritures, 0);
    EXPECT_EQ(instantane(), avant);
}

// A posting takes its rows out of the file and the save its first line of
// column titles, nothing else: the lines that could not be loaded (";"
// separators, a row shifted by a missing field) stay, to be mended and
// imported again.
TEST_F(ImportationEcritures, SeulesLesLignesPasseesQuittentLeFichier)
{
    const fs::path chemin = CheminFeuilleSaisie(ctx());
    const std::string restent = "1;01/10/25;OD;;606;x;;7,00;0,00;;;PR\r\n"
                                "01/10/25\tOD\t\t606\tdécalée\t\t3,00\t0,00\t\t\tPR\r\n";
    ecrireFichier(chemin, "N\xB0\tDate\r\n"
                          "1\t01/10/25\tOD\t\t606\tx\t\t7,00\t0,00\t\t\tPR\r\n"
                          "1;01/10/25;OD;;606;x;;7,00;0,00;;;PR\r\n"
                          "\r\n"
                          "01/10/25\tOD\t\t606\td\xE9" "cal\xE9" "e\t\t3,00\t0,00\t\t\tPR\r\n"
                          "1\t01/10/25\tOD\t\t512\ty\t\t0,00\t7,00\t\t\tPR\r\n");
    FichierImport f;
    ASSERT_FALSE(ChargerFeuilleSaisie(ctx(), chemin, f));
    ASSERT_EQ(f.lignes.size(), 2u);
    ASSERT_EQ(f.nonChargees.size(), 2u);
    EXPECT_EQ(AvisLignesNonChargees(f.nonChargees)->mots, (std::vector<std::string>{"2", "3, 5"}));
    int passees = -1;
    ASSERT_FALSE(InclureLignesImport(ctx(), f.lignes, &passees));
    EXPECT_EQ(passees, 1);
    EXPECT_EQ(ctx().NombreEcritures, 1);
    ASSERT_FALSE(EnregistrerFeuilleSaisie(chemin, f.lignes, f.nonChargees));
    EXPECT_EQ(lire(chemin), utf8VersCp1252(restent));
    // Read again, the file gives the same lines set aside and no row.
    FichierImport encore;
    ASSERT_FALSE(ChargerFeuilleSaisie(ctx(), chemin, encore));
    EXPECT_TRUE(encore.lignes.empty());
    EXPECT_EQ(encore.nonChargees.size(), 2u);
}

namespace {

// Two groups of rows, and between them a line that cannot be loaded.
constexpr const char* kQuatreLignesEtUneIllisible = "1\t01/10/25\tOD\t\t606\tx\t\t7,00\t0,00\t\t\tPR\r\n"
                                                    "1;01/10/25;OD;;606;x;;7,00;0,00;;;PR\r\n"
                                                    "1\t01/10/25\tOD\t\t512\ty\t\t0,00\t7,00\t\t\tPR\r\n"
                                                    "2\t02/10/25\tBQ\t\t512\tz\t\t4,00\t0,00\t\t\tPR\r\n"
                                                    "2\t02/10/25\tBQ\t\t401\tz\t\t0,00\t4,00\t\t\tPR\r\n";

// The rows of `f`, read from `chemin`, included as the window includes them.
Resultat inclureFichier(Contexte& c, const fs::path& chemin, const FichierImport& f)
{
    std::vector<LigneImport> lignes = f.lignes;
    const SourceImport source{chemin, f.nonChargees};
    const auto refus = InclureLignesImport(c, lignes, nullptr, &source);
    if (!refus) return std::nullopt;
    return refus->messages.at(0);
}

} // namespace

// Stopped after each of its writes, or met by a failure of the disk at each
// of its calls, the inclusion of the sheet's rows posts its entries and takes
// the rows out of the sheet together, or does neither, said as it is: no
// stop leaves rows posted and still in the sheet, to be posted again.
TEST_F(ImportationEcritures, ArreteeOuEnPanneLInclusionPasseEtVideLaFeuilleEnsemble)
{
    const fs::path chemin = CheminFeuilleSaisie(ctx());
    ecrireFichier(chemin, kQuatreLignesEtUneIllisible);
    FichierImport f;
    ASSERT_FALSE(ChargerFeuilleSaisie(ctx(), chemin, f));
    ASSERT_EQ(f.lignes.size(), 4u);
    const BilanEpreuve bilan = EprouverOperation(ctx(), {[&](Contexte& c) { return inclureFichier(c, chemin, f); },
                                                         [](Contexte& c) { ChargerDossierExemple(c); },
                                                         [](Contexte& c) { EXPECT_TRUE(SoldesEgauxReconstruction(c)); }});
    EXPECT_GT(bilan.ecritures, 5);
    // Made: only the line that was not loaded stays in the sheet.
    std::vector<LigneImport> lignes = f.lignes;
    const SourceImport source{chemin, f.nonChargees};
    ChargerDossierExemple(ctx());
    ASSERT_FALSE(InclureLignesImport(ctx(), lignes, nullptr, &source));
    EXPECT_EQ(lire(chemin), "1;01/10/25;OD;;606;x;;7,00;0,00;;;PR\r\n");
}

// The same with a file chosen outside the dossier folder: stopped after each
// of its writes (the file's rename among them), or met by a failure of the
// disk at each of its calls (on the dossier's files and on the file's
// folder), the inclusion posts its entries and takes the rows out of the file
// together, or does neither; a stop is finished or undone by the next
// opening, so that no later inclusion of the file posts the rows twice.
TEST_F(ImportationEcritures, ArreteeOuEnPanneLInclusionPasseEtVideLeFichierExterieurEnsemble)
{
    const fs::path dehors = ctx().DossierProgramme / "importations";
    fs::create_directories(dehors);
    const fs::path chemin = dehors / "banque.txt";
    ecrireFichier(chemin, kQuatreLignesEtUneIllisible);
    FichierImport f;
    ASSERT_FALSE(ChargerFeuilleSaisie(ctx(), chemin, f));
    ASSERT_EQ(f.lignes.size(), 4u);
    const auto inclure = [&](Contexte& c) { return inclureFichier(c, chemin, f); };
    const BilanEpreuve bilan =
        EprouverOperation(ctx(), {inclure, [](Contexte& c) { ChargerDossierExemple(c); },
                                  [](Contexte& c) { EXPECT_TRUE(SoldesEgauxReconstruction(c)); }, {chemin}});
    EXPECT_GT(bilan.ecritures, 5);
    EXPECT_FALSE(fs::exists(CheminRemplacement(chemin)));

    // A rename of the file refused (a full disk) leaves the entries unposted
    // and the file whole; done again, the rows are posted once and leave it.
    ChargerDossierExemple(ctx());
    {
        EtapesEnregistrees refus(dehors, {{EtapeDisque::Renommage, ENOSPC}});
        ASSERT_TRUE(inclure(ctx()));
    }
    EXPECT_EQ(ctx().NombreEcritures, 0);
    EXPECT_EQ(f.lignes.size(), 4u);
    FichierImport encore;
    ASSERT_FALSE(ChargerFeuilleSaisie(ctx(), chemin, encore));
    EXPECT_EQ(encore.lignes.size(), 4u);
    EXPECT_FALSE(fs::exists(CheminRemplacement(chemin)));
    ASSERT_FALSE(inclure(ctx()));
    EXPECT_EQ(ctx().NombreEcritures, 2);
    EXPECT_EQ(lire(chemin), "1;01/10/25;OD;;606;x;;7,00;0,00;;;PR\r\n");

    // Killed at each step of the disk (the rename, the flush of the file's
    // folder): the next opening finds the entries posted exactly when the
    // rows have left the file.
    FermerFichiers(ctx());
    ecrireFichier(chemin, "3\t03/10/25\tOD\t\t606\tw\t\t2,00\t0,00\t\t\tPR\r\n"
                          "3\t03/10/25\tOD\t\t512\tw\t\t0,00\t2,00\t\t\tPR\r\n");
    const InstantaneDossier depart = PrendreInstantane(ctx().CheminDossier);
    std::string fichierDepart;
    ASSERT_FALSE(lireFichierEntier(chemin, fichierDepart));
    FichierImport deux;
    ASSERT_FALSE(ChargerFeuilleSaisie(ctx(), chemin, deux));
    const auto inclureDeux = [&] {
        ChargerDossierExemple(ctx());
        std::vector<LigneImport> lignes = deux.lignes;
        const SourceImport source{chemin, deux.nonChargees};
        (void)InclureLignesImport(ctx(), lignes, nullptr, &source);
        FermerFichiers(ctx());
    };
    const int etapes = CompterEtapesDisque(inclureDeux);
    ASSERT_GE(etapes, 1);
    for (int k = 1; k <= etapes; ++k) {
        SCOPED_TRACE(testing::Message() << "tué à l'étape " << k << " sur " << etapes);
        RemettreInstantane(ctx().CheminDossier, depart);
        ASSERT_FALSE(ecrireFichierAtomique(chemin, fichierDepart));
        EXPECT_TRUE(ExecuterTueALEtape(inclureDeux, k));
        ChargerDossierExemple(ctx());
        FichierImport reste;
        ASSERT_FALSE(ChargerFeuilleSaisie(ctx(), chemin, reste));
        EXPECT_EQ(ctx().NombreEcritures, reste.lignes.empty() ? 3 : 2);
        EXPECT_TRUE(reste.lignes.empty() || reste.lignes.size() == 2u);
        // Killed before its journal, the group left only what waited beside
        // the file: never renamed, it goes with the next inclusion's.
        EXPECT_TRUE(!fs::exists(CheminRemplacement(chemin)) || !reste.lignes.empty());
        FermerFichiers(ctx());
    }
}

// The groups are cut and the grid's balance tested on the amounts as read,
// not once rounded: 100,001 against 100 must not pass for balanced. Stored to
// the cent, a group must still balance.
TEST_F(ImportationEcritures, LEquilibreSeFaitSurLesMontantsLus)
{
    struct Cas {
        const char* nom;
        std::vector<std::pair<const char*, const char*>> montants;   // debit, credit of each row
        int message;    // 0: posted
        int ligne;      // row selected by the refusal
    };
    const std::vector<Cas> cas{
        {"millieme", {{"100,001", "0"}, {"0", "100"}}, kMsgImportDesequilibre, -1},
        {"millieme sous 100", {{"200,001", "0"}, {"0", "200"}}, kMsgImportDesequilibre, -1},
        {"sous le centime", {{"0,004", "0"}, {"0", "0"}}, kMsgImportDesequilibre, -1},
        {"demi-centimes", {{"0", "0"}, {"0,005", "0"}, {"0,005", "0"}, {"0", "0,01"}}, kMsgEcartCentimes, 1},
        {"dix-millieme", {{"10,0004", "0"}, {"0", "10"}}, 0, -1},
    };
    for (const Cas& c : cas) {
        SCOPED_TRACE(c.nom);
        std::vector<LigneImport> l;
        for (const auto& [debit, credit] : c.montants)
            l.push_back(rangee("02/10/25", "OD", "", std::string(debit) == "0" ? "512" : "606", debit, credit));
        const Instantane avant = instantane();
        const int32_t entrees = ctx().NombreEcritures;
        const auto r = InclureLignesImport(ctx(), l);
        if (c.message == 0) {
            ASSERT_FALSE(r);
            ASSERT_EQ(ctx().NombreEcritures, entrees + 1);
            const Enr_Ecriture e = entete(ctx().NombreEcritures);
            EXPECT_EQ(ligne(e.PremiereLigne).Debit, 10.0);   // stored to the cent
            EXPECT_EQ(ligne(e.DerniereLigne).Credit, 10.0);
            continue;
        }
        ASSERT_TRUE(r);
        EXPECT_EQ(r->messages.at(0).message, c.message);
        EXPECT_EQ(r->ligne, c.ligne);
        if (c.ligne >= 0) {
            EXPECT_EQ(r->champ, int(kDebit));
        }
        EXPECT_EQ(instantane(), avant);
    }
    verifierSoldesReconstruits();
}

// Many groups of cents on a few accounts of both sectors, posted in one
// batch: every balance slot equals the rebuild from the lines, and the debit
// total of the purchases account is the sum to the cent.
TEST_F(ImportationEcritures, ToutUnLotAuCentimePres)
{
    std::vector<LigneImport> l;
    long centimes = 0;
    for (int g = 0; g < 400; ++g) {
        const int a = 1 + (g * 37) % 997, b = 1 + (g * 53) % 89;
        const std::string date = (g % 2 ? "0" : "1") + std::to_string(1 + g % 9) + "/10/25";
        const std::string secteur = g % 3 ? "PR" : "SE";
        l.push_back(rangee(date, "OD", "", "606", FormaterNombre(a / 100.0, "0.00"), "0", "x", secteur));
        l.push_back(rangee(date, "OD", "", "706", FormaterNombre(b / 100.0, "0.00"), "0", "y", secteur));
        l.push_back(rangee(date, "OD", "", "512", "0", FormaterNombre((a + b) / 100.0, "0.00"), "z", secteur));
        centimes += a;
    }
    ASSERT_FALSE(InclureLignesImport(ctx(), l));
    ASSERT_EQ(ctx().NombreEcritures, 400);
    ASSERT_EQ(ctx().NombreLignesEcritures, 1200);
    std::array<double, kSlotsParBloc> slots{};
    ASSERT_FALSE(LireBlocSoldes(ctx(), Fic_SoldesGeneraux, kAchats, 0, slots));
    EXPECT_EQ(std::lround(slots[std::size_t(SlotDebit(4) - 1)] * 100), centimes);
    verifierSoldesReconstruits();
}

// A failure while the batch is being written (here the journals file cannot
// be reopened for the piece counter of the second entry): no entry, line,
// index record, balance or counter of the batch is left.
TEST_F(ImportationEcritures, UnEchecEnCoursDeComptabilisationNEcritRien)
{
    std::vector<LigneImport> base{rangee("01/09/25", "OD", "", "606", "5", "0"),
                                  rangee("01/09/25", "OD", "", "512", "0", "5")};
    ASSERT_FALSE(InclureLignesImport(ctx(), base));
    const Instantane avant = instantane();
    const int16_t dernierePiece = ctx().TableJournaux[kOD].DernierePiece;

    const fs::path journaux = CheminFichier(ctx(), Fic_Journaux);
    const std::string octetsJournaux = lire(journaux);
    fs::remove(journaux);
    fs::create_directory(journaux);
    std::vector<LigneImport> l{rangee("02/09/25", "OD", "", "606", "10", "0"),
                               rangee("02/09/25", "OD", "", "512", "0", "10"),
                               rangee("03/09/25", "OD", "OD0007", "606", "20", "0"),
                               rangee("03/09/25", "OD", "OD0007", "512", "0", "20"),
                               rangee("04/09/25", "OD", "", "606", "30", "0"),
                               rangee("04/09/25", "OD", "", "512", "0", "30")};
    const auto r = InclureLignesImport(ctx(), l);
    fs::remove(journaux);
    ecrireFichier(journaux, octetsJournaux);
    ASSERT_TRUE(r);
    EXPECT_EQ(r->ligne, -1);
    EXPECT_EQ(l.size(), 6u);   // the rows stay to be imported again
    EXPECT_EQ(ctx().NombreEcritures, 1);
    EXPECT_EQ(ctx().NombreLignesEcritures, 2);
    EXPECT_EQ(ctx().TableJournaux[kOD].DernierePiece, dernierePiece);
    EXPECT_EQ(instantane(), avant);
}
