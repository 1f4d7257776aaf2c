#include "ledger/utilisation.h"

#include "storage/enr_achats.h"
#include "storage/enr_dossier_commercial.h"
#include "storage/enr_ecriture.h"
#include "storage/enr_immobilisation.h"
#include "storage/registre.h"
#include "support/dossier_exemple.h"
#include "support/panne_lecture.h"

#include <algorithm>
#include <cstring>
#include <functional>

namespace fs = std::filesystem;

// The example dossier, with a second fiscal year whose files name things,
// and a commercial dossier "XYZ".
class Utilisation : public DossierExemple {
protected:
    void SetUp() override
    {
        DossierExemple::SetUp();
        FermerFichiers(ctx());
        const fs::path d = ctx().CheminDossier;
        std::string ex = lireTexteBrut(d / "S-TVB_EX.EXE");
        Enr_Exercice e2{"01/01/06", "31/12/06", "  /  /  ", "0", "0"};
        ex.replace(26, 26, ecrire(e2));
        ecrireTexteBrut(d / "S-TVB_EX.EXE", ex);
        Enr_DossierCommercial dc;
        dc.Code = "XYZ";
        ecrireTexteBrut(d / "C983_DOS.EXE", ecrire(dc));
    }
    fs::path fichier(const std::string& nom) { return ctx().CheminDossier / nom; }
    // The checks, when every file reads.
    bool journal(int16_t j) { return sansEchec(JournalUtilise(ctx(), j, m_utilise)); }
    bool secteur(int16_t s) { return sansEchec(SecteurUtilise(ctx(), s, m_utilise)); }
    bool compteG(int16_t n, int32_t numero) { return sansEchec(CompteGUtilise(ctx(), n, numero, m_utilise)); }
    bool compteA(int16_t n) { return sansEchec(CompteAUtilise(ctx(), n, m_utilise)); }
    bool sansEchec(const Resultat& r)
    {
        EXPECT_FALSE(r) << (r ? r->detail : "");
        return m_utilise;
    }
    bool m_utilise = false;
    // A record of `taille` bytes with the 16-bit value at an offset (blanks elsewhere).
    static std::string enregistrement(std::size_t taille, std::size_t offset, int16_t valeur, char type = ' ')
    {
        std::string r(taille, ' ');
        r[0] = type == ' ' ? r[0] : type;
        std::memcpy(r.data() + offset, &valeur, 2);
        return r;
    }
};

TEST_F(Utilisation, UnJournalUtiliseDansUneAutreAnneeOuAilleurs)
{
    EXPECT_TRUE(journal(1));   // the first journal always
    EXPECT_FALSE(journal(exemple::kVT));
    Enr_Ecriture e;
    e.Journal = exemple::kVT;
    ecrireTexteBrut(fichier("ECR6-2.EXE"), ecrire(e));
    EXPECT_TRUE(journal(exemple::kVT));

    // The purchase settings' journal and a bank's journal protect theirs.
    EXPECT_FALSE(journal(exemple::kCA));
    Enr_ConfigAchats a;
    a.JournalAchats = exemple::kCA;
    ecrireTexteBrut(fichier("CFG_HA65.EXE"), ecrire(a));
    EXPECT_TRUE(journal(exemple::kCA));
    EXPECT_FALSE(journal(exemple::kBQ));
    ecrireTexteBrut(fichier("BANQUE_6.EXE"), enregistrement(234, 2, exemple::kBQ));
    EXPECT_TRUE(journal(exemple::kBQ));

    // An order of the commercial dossier.
    EXPECT_FALSE(journal(exemple::kOD));
    ecrireTexteBrut(fichier("C203_CMD.XYZ"), enregistrement(446, 195, exemple::kOD));
    EXPECT_TRUE(journal(exemple::kOD));
}

TEST_F(Utilisation, UnSecteurUtilise)
{
    ctx().SecteurCourant = 0;
    EXPECT_FALSE(secteur(2));
    ctx().SecteurCourant = 2;
    EXPECT_TRUE(secteur(2));
    ctx().SecteurCourant = 0;
    ecrireTexteBrut(fichier("CLIEN_55.XYZ"), enregistrement(620, 191, 2));
    EXPECT_TRUE(secteur(2));
    fs::remove(fichier("CLIEN_55.XYZ"));
    Enr_LigneEcriture l;
    l.Secteur = 2;
    ecrireTexteBrut(fichier("LGN70-2.EXE"), ecrire(l));
    EXPECT_TRUE(secteur(2));
}

TEST_F(Utilisation, UnCompteGeneralUtilise)
{
    // 70600000 carries no line yet; it is used by a line of year 2, by an article, by a budget.
    EXPECT_FALSE(compteG(exemple::kPrestations, 70600000));
    ecrireTexteBrut(fichier("ARTIC_55.XYZ"), enregistrement(90, 57 + 4, exemple::kPrestations));
    EXPECT_TRUE(compteG(exemple::kPrestations, 70600000));
    fs::remove(fichier("ARTIC_55.XYZ"));
    Enr_LigneEcriture l;
    l.CompteG = exemple::kPrestations;
    ecrireTexteBrut(fichier("LGN70-2.EXE"), ecrire(l));
    EXPECT_TRUE(compteG(exemple::kPrestations, 70600000));

    // A standard account is always in use.
    EXPECT_TRUE(compteG(exemple::kBanque, 51200000));

    // A class account: only a "G" budget protects it.
    EXPECT_FALSE(compteG(exemple::kClasse7, 7));
    ecrireTexteBrut(fichier("S-BDG12.EXE"), enregistrement(155, 2, exemple::kClasse7, 'A'));
    EXPECT_FALSE(compteG(exemple::kClasse7, 7));
    ecrireTexteBrut(fichier("S-BDG12.EXE"), enregistrement(155, 2, exemple::kClasse7, 'G'));
    EXPECT_TRUE(compteG(exemple::kClasse7, 7));
}

TEST_F(Utilisation, UnCompteAnalytiqueUtilise)
{
    EXPECT_FALSE(compteA(2));
    // A line of an order, inside the order's line range.
    std::string commande(446, ' ');
    const int32_t plage[2] = {2, 2};   // lines 2 to 2
    std::memcpy(commande.data() + 225, plage, 8);
    ecrireTexteBrut(fichier("C203_CMD.XYZ"), commande);
    ecrireTexteBrut(fichier("LGCMD_55.XYZ"), enregistrement(95, 93, 0) + enregistrement(95, 93, 2));
    EXPECT_TRUE(compteA(2));
    // Outside the range it does not count.
    ecrireTexteBrut(fichier("LGCMD_55.XYZ"), enregistrement(95, 93, 0) + enregistrement(95, 93, 0) + enregistrement(95, 93, 2));
    EXPECT_FALSE(compteA(2));
    Enr_Immobilisation i;
    i.CompteA = 2;
    ecrireTexteBrut(fichier("C201_IMM.EXE"), ecrire(i));
    EXPECT_TRUE(compteA(2));
}

// A file that is there but cannot be read is named, and the item counts as
// used: unread, the file may hold the only line that names it. A folder in
// its place stands for it (read as root in CI, permission bits would not).
TEST_F(Utilisation, UnFichierIllisibleEstNommeEtLeCodeGarde)
{
    fs::create_directory(fichier("LGN70-2.EXE"));
    fs::create_directory(fichier("C203_CMD.XYZ"));
    struct Cas {
        const char* nom;
        std::function<Resultat(bool&)> verifier;
        const char* fichier;
    };
    const Cas cas[] = {
        {"journal", [&](bool& u) { return JournalUtilise(ctx(), exemple::kOD, u); }, "C203_CMD.XYZ"},
        {"secteur", [&](bool& u) { return SecteurUtilise(ctx(), 2, u); }, "LGN70-2.EXE"},
        {"compte", [&](bool& u) { return CompteGUtilise(ctx(), exemple::kPrestations, 70600000, u); }, "LGN70-2.EXE"},
        {"analytique", [&](bool& u) { return CompteAUtilise(ctx(), 2, u); }, "LGN70-2.EXE"},
    };
    ctx().SecteurCourant = 0;
    for (const Cas& c : cas) {
        SCOPED_TRACE(c.nom);
        bool utilise = false;
        const Resultat r = c.verifier(utilise);
        ASSERT_TRUE(r);
        EXPECT_EQ(r->mots.at(0), c.fichier);
        EXPECT_TRUE(utilise);
    }
    // A years file that cannot be read hides every year: named too.
    fs::remove(fichier("LGN70-2.EXE"));
    fs::remove(fichier("C203_CMD.XYZ"));
    const std::string annees = lireTexteBrut(fichier("S-TVB_EX.EXE"));
    fs::remove(fichier("S-TVB_EX.EXE"));
    fs::create_directory(fichier("S-TVB_EX.EXE"));
    bool utilise = false;
    const Resultat r = CompteAUtilise(ctx(), 2, utilise);
    fs::remove(fichier("S-TVB_EX.EXE"));
    ecrireTexteBrut(fichier("S-TVB_EX.EXE"), annees);
    ASSERT_TRUE(r);
    EXPECT_EQ(r->mots.at(0), "S-TVB_EX.EXE");
    EXPECT_TRUE(utilise);
}

// What a record of the chart still serves, for a chart cut short or a free
// slot: besides the files that keep an account from being deleted, the
// banks, and in each commercial dossier the invoices and their lines, the
// payments, deposits, later payments and donations name records. Each is
// found with the file that names it; a file that cannot be read is said,
// and nothing answered.
TEST_F(Utilisation, ChaqueFichierQuiNommeUnCompteGeneralEstLu)
{
    constexpr int16_t n = 30;   // past the example's chart
    std::string facture(446, ' ');
    const int32_t plage[2] = {1, 1};
    std::memcpy(facture.data() + 225, plage, 8);
    struct Cas {
        const char* fichier;
        std::string octets;
        const char* avec = nullptr;   // a file the first one needs, written beside it
        std::string octetsAvec = {};
    };
    const Cas cas[] = {
        {"FOURNI65.EXE", enregistrement(306, 48 + 2, n)},
        {"BANQUE_6.EXE", enregistrement(234, 0, n)},
        {"C203_FCT.XYZ", enregistrement(446, 191, n)},
        {"LGFCT_55.XYZ", enregistrement(95, 83, n), "C203_FCT.XYZ", facture},
        {"RECOU_70.XYZ", enregistrement(62, 24 + 4, n)},
        {"ACOMP_70.XYZ", enregistrement(62, 24 + 2, n)},
        {"VERST_70.XYZ", enregistrement(56, 16 + 4, n)},
        {"COTIS_64.XYZ", enregistrement(278, 193 + 2, n)},
    };
    for (const Cas& c : cas) {
        SCOPED_TRACE(c.fichier);
        ecrireTexteBrut(fichier(c.fichier), c.octets);
        if (c.avec) ecrireTexteBrut(fichier(c.avec), c.octetsAvec);
        std::vector<CompteGNomme> nommes;
        ASSERT_FALSE(ComptesGNommes(ctx(), nommes));
        const auto trouve =
            std::find_if(nommes.begin(), nommes.end(), [](const CompteGNomme& x) { return x.compte == n; });
        ASSERT_NE(trouve, nommes.end());
        EXPECT_EQ(trouve->fichier, c.fichier);
        fs::remove(fichier(c.fichier));
        if (c.avec) fs::remove(fichier(c.avec));
    }
    // Deleting an account looks at its own files only: a bank's account is no
    // account in use.
    ecrireTexteBrut(fichier("BANQUE_6.EXE"), enregistrement(234, 0, exemple::kAttente));
    EXPECT_FALSE(compteG(exemple::kAttente, 47180001));

    fs::create_directory(fichier("COTIS_64.XYZ"));
    std::vector<CompteGNomme> nommes{{n, "?"}};
    const Resultat r = ComptesGNommes(ctx(), nommes);
    ASSERT_TRUE(r);
    EXPECT_EQ(r->mots.at(0), "COTIS_64.XYZ");
    EXPECT_TRUE(nommes.empty());
}

// The lines of the invoices are read in one pass over their file, opened
// once whatever the number of invoices: only the lines within a document's
// range, ranges that overlap read once, a range begun before record 1 read
// from it, an empty one or one past the file's end reading nothing.
TEST_F(Utilisation, LesLignesDesFacturesSontLuesEnUnePasse)
{
    const auto facture = [](int32_t premiere, int32_t derniere) {
        std::string f(446, ' ');
        const int32_t plage[2] = {premiere, derniere};
        std::memcpy(f.data() + 225, plage, 8);
        return f;
    };
    ecrireTexteBrut(fichier("C203_FCT.XYZ"),
                    facture(4, 5) + facture(3, 5) + facture(-2, 1) + facture(7, 6) + facture(9, 12));
    std::string lignes;
    for (const int16_t compte : {31, 32, 33, 34, 35, 36}) lignes += enregistrement(95, 83, compte);
    ecrireTexteBrut(fichier("LGFCT_55.XYZ"), lignes);   // six lines: 2 and 6 in no range

    std::vector<CompteGNomme> nommes;
    const std::vector<AppelDisque> appels = AppelsDisque([&] { ASSERT_FALSE(ComptesGNommes(ctx(), nommes)); });
    std::vector<int16_t> lus;
    for (const CompteGNomme& c : nommes)
        if (c.fichier == "LGFCT_55.XYZ") lus.push_back(c.compte);
    EXPECT_EQ(lus, (std::vector<int16_t>{31, 33, 34, 35}));
    const auto ouvertures = std::count_if(appels.begin(), appels.end(), [](const AppelDisque& a) {
        return a.appel == AppelLecture::Ouverture && a.chemin.filename() == "LGFCT_55.XYZ";
    });
    EXPECT_EQ(ouvertures, 1);
}

// Kept for a stretch of work, the answer is never one that a failure gave,
// and never outlives the stretch: a file changed after it is read again.
TEST_F(Utilisation, CeQueNommentLesFichiersRetenuLeTempsDUneOperation)
{
    const auto nommes = [&] {
        std::vector<CompteGNomme> n;
        EXPECT_FALSE(ComptesGNommes(ctx(), n));
        std::vector<int16_t> comptes;
        for (const CompteGNomme& c : n)
            if (c.fichier == "BANQUE_6.EXE") comptes.push_back(c.compte);
        return comptes;
    };
    {
        const ComptesGNommesRetenus retenus(ctx());
        fs::create_directory(fichier("BANQUE_6.EXE"));
        std::vector<CompteGNomme> n;
        EXPECT_TRUE(ComptesGNommes(ctx(), n));
        fs::remove(fichier("BANQUE_6.EXE"));
        ecrireTexteBrut(fichier("BANQUE_6.EXE"), enregistrement(234, 0, 30));
        EXPECT_EQ(nommes(), std::vector<int16_t>{30});
        const std::vector<AppelDisque> appels = AppelsDisque([&] { EXPECT_EQ(nommes(), std::vector<int16_t>{30}); });
        EXPECT_TRUE(appels.empty());
    }
    ecrireTexteBrut(fichier("BANQUE_6.EXE"), enregistrement(234, 0, 31));
    EXPECT_EQ(nommes(), std::vector<int16_t>{31});
}
