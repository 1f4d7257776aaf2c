/*
 * Pins the byte layout of several fixed-length records. One test compares each type's declared
 * size with the length the registry gives for its file number. The other fills a record, turns it
 * into bytes with ecrire, looks for values at literal offsets, then passes the bytes through lire
 * and ecrire again. The offsets are written out by hand so that a moved field fails even when
 * reading and writing still agree with each other.
 */
#include "storage/enr_article.h"
#include "storage/enr_banque.h"
#include "storage/enr_recu_fiscal.h"
#include "storage/enr_reglement.h"
#include "storage/registre.h"

#include <gtest/gtest.h>

#include <cstring>

namespace {

template <class T> void tailleDuRegistre(int fichier)
{
    // The file number is added to the failure message because one record type can be checked
    // against several files.
    EXPECT_EQ(Disposition<T>::taille, std::size_t(LongueurEnregistrement(fichier))) << fichier;
}

// Copies the eight bytes out because offsets such as 73 are not aligned for a double. Nothing
// checks the bounds: offset + 8 must not exceed o.size().
double doubleA(const std::string& o, std::size_t offset)
{
    double d;
    std::memcpy(&d, o.data() + offset, 8);
    return d;
}

}  // namespace

TEST(EnregistrementsVentes, LesTaillesSuiventLeRegistre)
{
    tailleDuRegistre<Enr_Article>(Fic_Articles);
    tailleDuRegistre<Enr_MouvementStock>(Fic_MouvementsStock);
    // Recouvrements and Acomptes share one record type, so both registry lengths must equal the
    // same size.
    tailleDuRegistre<Enr_Recouvrement>(Fic_Recouvrements);
    tailleDuRegistre<Enr_Recouvrement>(Fic_Acomptes);
    tailleDuRegistre<Enr_Versement>(Fic_Versements);
    tailleDuRegistre<Enr_RecuFiscal>(Fic_RecusFiscaux);
    tailleDuRegistre<Enr_Banque>(Fic_Banques);
}

// The fields other code reads by offset sit where the files put them, and
// every record reads back to the same bytes.
TEST(EnregistrementsVentes, ChampsAuxOctetsPres)
{
    Enr_Article a;
    a.Code = "ART1";
    a.PrixTTC = 12.5;
    a.CodeTVA = 3;
    a.Stock = -2;
    a.EnVente = "N";
    const std::string oa = ecrire(a);
    // Stops the test on a wrong size, before the fixed offsets below index into the string.
    ASSERT_EQ(oa.size(), 90u);
    EXPECT_EQ(doubleA(oa, 48), 12.5);
    EXPECT_EQ(oa[56], '\x03');
    EXPECT_EQ(doubleA(oa, 73), -2.0);
    EXPECT_EQ(oa[83], 'N');
    EXPECT_EQ(ecrire(lire<Enr_Article>(std::string_view(oa))), oa);

    Enr_MouvementStock m;
    m.Article = 7;
    m.Quantite = 5;
    m.CoutUnitaire = 2.25;
    const std::string om = ecrire(m);
    EXPECT_EQ(doubleA(om, 50), 5.0);
    EXPECT_EQ(doubleA(om, 58), 2.25);
    EXPECT_EQ(ecrire(lire<Enr_MouvementStock>(std::string_view(om))), om);

    Enr_Recouvrement r;
    r.Date = "10/03/26";
    r.NumeroPiece = 12;
    r.ModeReglement = "Chèque";
    r.Journal = 3;
    r.Montants = {-100.0, 99.4, 0.6};
    r.CompteA = 9;
    const std::string orc = ecrire(r);
    EXPECT_EQ(orc.substr(0, 8), "10/03/26");
    // The length is passed explicitly because a zero byte would otherwise end the literal.
    EXPECT_EQ(orc.substr(8, 2), std::string("\x0c\x00", 2));
    EXPECT_EQ(orc.substr(10, 12), "Ch\xE8que      ");
    EXPECT_EQ(orc.substr(22, 2), std::string("\x03\x00", 2));
    // Montants starts at 36 with eight bytes per amount: element 1 is at 44, and the three end at
    // 60, where CompteA begins.
    EXPECT_EQ(doubleA(orc, 36 + 8), 99.4);
    EXPECT_EQ(orc.substr(60, 2), std::string("\x09\x00", 2));
    EXPECT_EQ(ecrire(lire<Enr_Recouvrement>(std::string_view(orc))), orc);

    Enr_Versement v;
    v.Date = 46000;
    v.TypeReglement = "E";
    v.ModeReglement = 4;
    v.Montants = {-40, 39.5, 0.5};
    v.RecuFiscal = 2;
    const std::string ov = ecrire(v);
    EXPECT_EQ(doubleA(ov, 0), 46000.0);
    EXPECT_EQ(ov[12], 'E');
    EXPECT_EQ(ov[13], '\x04');
    EXPECT_EQ(doubleA(ov, 28 + 8), 39.5);
    EXPECT_EQ(ov.substr(52, 2), std::string("\x02\x00", 2));
    EXPECT_EQ(ecrire(lire<Enr_Versement>(std::string_view(ov))), ov);

    Enr_RecuFiscal f;
    f.Montant = 150;
    f.TypesVersement = "NON";
    f.Signataire = "LE TRÉSORIER";
    const std::string of = ecrire(f);
    EXPECT_EQ(doubleA(of, 167), 150.0);
    EXPECT_EQ(of.substr(191, 3), "NON");
    EXPECT_EQ(of.substr(202, 12), "LE TR\xC9SORIER");
    EXPECT_EQ(ecrire(lire<Enr_RecuFiscal>(std::string_view(of))), of);

    Enr_Banque b;
    b.CompteG = 41;
    b.ReferenceCompte = "FR76";
    const std::string ob = ecrire(b);
    EXPECT_EQ(ob.substr(0, 2), std::string("\x29\x00", 2));
    EXPECT_EQ(ob.substr(204, 4), "FR76");
    EXPECT_EQ(ecrire(lire<Enr_Banque>(std::string_view(ob))), ob);
}
