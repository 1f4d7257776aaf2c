#include "ledger/utilisation.h"

#include "storage/enr_achats.h"
#include "storage/enr_dossier_commercial.h"
#include "storage/enr_ecriture.h"
#include "storage/enr_immobilisation.h"
#include "storage/registre.h"
#include "support/dossier_exemple.h"

#include <cstring>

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
    EXPECT_TRUE(JournalUtilise(ctx(), 1));   // the first journal always
    EXPECT_FALSE(JournalUtilise(ctx(), exemple::kVT));
    Enr_Ecriture e;
    e.Journal = exemple::kVT;
    ecrireTexteBrut(fichier("ECR6-2.EXE"), ecrire(e));
    EXPECT_TRUE(JournalUtilise(ctx(), exemple::kVT));

    // The purchase settings' journal and a bank's journal protect theirs.
    EXPECT_FALSE(JournalUtilise(ctx(), exemple::kCA));
    Enr_ConfigAchats a;
    a.JournalAchats = exemple::kCA;
    ecrireTexteBrut(fichier("CFG_HA65.EXE"), ecrire(a));
    EXPECT_TRUE(JournalUtilise(ctx(), exemple::kCA));
    EXPECT_FALSE(JournalUtilise(ctx(), exemple::kBQ));
    ecrireTexteBrut(fichier("BANQUE_6.EXE"), enregistrement(234, 2, exemple::kBQ));
    EXPECT_TRUE(JournalUtilise(ctx(), exemple::kBQ));

    // An order of the commercial dossier.
    EXPECT_FALSE(JournalUtilise(ctx(), exemple::kOD));
    ecrireTexteBrut(fichier("C203_CMD.XYZ"), enregistrement(446, 195, exemple::kOD));
    EXPECT_TRUE(JournalUtilise(ctx(), exemple::kOD));
}

TEST_F(Utilisation, UnSecteurUtilise)
{
    ctx().SecteurCourant = 0;
    EXPECT_FALSE(SecteurUtilise(ctx(), 2));
    ctx().SecteurCourant = 2;
    EXPECT_TRUE(SecteurUtilise(ctx(), 2));
    ctx().SecteurCourant = 0;
    ecrireTexteBrut(fichier("CLIEN_55.XYZ"), enregistrement(620, 191, 2));
    EXPECT_TRUE(SecteurUtilise(ctx(), 2));
    fs::remove(fichier("CLIEN_55.XYZ"));
    Enr_LigneEcriture l;
    l.Secteur = 2;
    ecrireTexteBrut(fichier("LGN70-2.EXE"), ecrire(l));
    EXPECT_TRUE(SecteurUtilise(ctx(), 2));
}

TEST_F(Utilisation, UnCompteGeneralUtilise)
{
    // 70600000 carries no line yet; it is used by a line of year 2, by an article, by a budget.
    EXPECT_FALSE(CompteGUtilise(ctx(), exemple::kPrestations, 70600000));
    ecrireTexteBrut(fichier("ARTIC_55.XYZ"), enregistrement(90, 57 + 4, exemple::kPrestations));
    EXPECT_TRUE(CompteGUtilise(ctx(), exemple::kPrestations, 70600000));
    fs::remove(fichier("ARTIC_55.XYZ"));
    Enr_LigneEcriture l;
    l.CompteG = exemple::kPrestations;
    ecrireTexteBrut(fichier("LGN70-2.EXE"), ecrire(l));
    EXPECT_TRUE(CompteGUtilise(ctx(), exemple::kPrestations, 70600000));

    // A standard account is always in use.
    EXPECT_TRUE(CompteGUtilise(ctx(), exemple::kBanque, 51200000));

    // A class account: only a "G" budget protects it.
    EXPECT_FALSE(CompteGUtilise(ctx(), exemple::kClasse7, 7));
    ecrireTexteBrut(fichier("S-BDG12.EXE"), enregistrement(155, 2, exemple::kClasse7, 'A'));
    EXPECT_FALSE(CompteGUtilise(ctx(), exemple::kClasse7, 7));
    ecrireTexteBrut(fichier("S-BDG12.EXE"), enregistrement(155, 2, exemple::kClasse7, 'G'));
    EXPECT_TRUE(CompteGUtilise(ctx(), exemple::kClasse7, 7));
}

TEST_F(Utilisation, UnCompteAnalytiqueUtilise)
{
    EXPECT_FALSE(CompteAUtilise(ctx(), 2));
    // A line of an order, inside the order's line range.
    std::string commande(446, ' ');
    const int32_t plage[2] = {2, 2};   // lines 2 to 2
    std::memcpy(commande.data() + 225, plage, 8);
    ecrireTexteBrut(fichier("C203_CMD.XYZ"), commande);
    ecrireTexteBrut(fichier("LGCMD_55.XYZ"), enregistrement(95, 93, 0) + enregistrement(95, 93, 2));
    EXPECT_TRUE(CompteAUtilise(ctx(), 2));
    // Outside the range it does not count.
    ecrireTexteBrut(fichier("LGCMD_55.XYZ"), enregistrement(95, 93, 0) + enregistrement(95, 93, 0) + enregistrement(95, 93, 2));
    EXPECT_FALSE(CompteAUtilise(ctx(), 2));
    Enr_Immobilisation i;
    i.CompteA = 2;
    ecrireTexteBrut(fichier("C201_IMM.EXE"), ecrire(i));
    EXPECT_TRUE(CompteAUtilise(ctx(), 2));
}
