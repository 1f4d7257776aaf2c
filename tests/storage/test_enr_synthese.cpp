// The records of the synthesis documents and of the standard entry labels,
// byte for byte as their files and templates hold them.
#include "storage/enr_libelle_standard.h"
#include "storage/enr_synthese.h"
#include "storage/registre.h"

#include <gtest/gtest.h>

// A field added to a layout without changing the registry's length, or the reverse, fails here.
TEST(EnregistrementsSynthese, LesTaillesSuiventLeRegistre)
{
    EXPECT_EQ(Disposition<Enr_DocumentSynthese>::taille, std::size_t(LongueurEnregistrement(Fic_DocumentsSynthese)));
    EXPECT_EQ(Disposition<Enr_LigneSynthese>::taille, std::size_t(LongueurEnregistrement(Fic_LignesSynthese)));
    EXPECT_EQ(Disposition<Enr_LibelleStandard>::taille, std::size_t(LongueurEnregistrement(Fic_LibellesStandards)));
}

TEST(EnregistrementsSynthese, DocumentEtLigneAuxOctetsPres)
{
    const std::string document = ecrire(Enr_DocumentSynthese{"BILAN ACTIF", "1", "D"});
    // The title is padded to 30 bytes (11 + 19), and two one-byte fields bring the record to 32.
    EXPECT_EQ(document, "BILAN ACTIF" + std::string(19, ' ') + "1D");

    Enr_LigneSynthese l;
    l.Gras = "1";
    l.Retrait = 2;
    l.Taille = 258;   // 0x0102: little-endian
    l.Libelle = "Créances";
    l.Code1 = "ACR";
    l.Code2 = "AAL";
    const std::string octets = ecrire(l);
    ASSERT_EQ(octets.size(), 63u);
    // Three one-character flags, the unset ones written as 0, then two 16-bit numbers. The
    // explicit length 7 keeps the zero byte from ending the string.
    EXPECT_EQ(octets.substr(0, 7), std::string("100\x02\x00\x02\x01", 7));
    // The literal is split because the a after E9 would be taken as another hex digit.
    EXPECT_EQ(octets.substr(7, 9), "Cr\xE9" "ances ");
    EXPECT_EQ(octets.substr(57), "ACRAAL");
    const auto relu = lire<Enr_LigneSynthese>(std::string_view(octets));
    // Reading keeps the padding: 8 + 42 characters fill the 50 bytes from offset 7 to 57.
    EXPECT_EQ(relu.Libelle, "Créances" + std::string(42, ' '));
    EXPECT_EQ(relu.Taille, 258);
    EXPECT_EQ(relu.Code2, "AAL");
}

TEST(EnregistrementsSynthese, LibelleStandardEtSesTroisComptes)
{
    Enr_LibelleStandard e;
    e.Libelle = "Cotisation annuelle";
    e.Comptes = {"512", "756", ""};
    e.References = {"", "ADH", "X"};
    const std::string octets = ecrire(e);
    ASSERT_EQ(octets.size(), 93u);
    // Three 8-byte columns; the empty third account is written as eight spaces, so the references
    // still start at 45 + 24 = 69.
    EXPECT_EQ(octets.substr(45, 24), "512     756             ");
    EXPECT_EQ(octets.substr(69, 24), "        ADH     X       ");
    const auto relu = lire<Enr_LibelleStandard>(std::string_view(octets));
    EXPECT_EQ(relu.Comptes[1], "756     ");
    EXPECT_EQ(relu.References[2], "X       ");
}
