/*
 * Checks that the header and line records shared by invoices and orders keep their byte layout.
 * Record lengths are compared with the registry's, then filled records are serialized, probed at
 * fixed offsets, and read and written again. A size assertion precedes the probes, so they stay
 * inside the string.
 */
#include "storage/enr_piece_vente.h"
#include "storage/registre.h"

#include <gtest/gtest.h>

#include <cstring>

namespace {

// Copies with memcpy because offsets such as 225 and 83 are not aligned for I; the caller ensures
// that offset + sizeof(I) fits in o.
template <class I> I entierA(const std::string& o, std::size_t offset)
{
    I v;
    std::memcpy(&v, o.data() + offset, sizeof v);
    return v;
}

}  // namespace

TEST(EnregistrementsPiecesVente, LesTaillesSuiventLeRegistre)
{
    for (const int f : {Fic_Factures, Fic_Commandes})
        EXPECT_EQ(Disposition<Enr_PieceVente>::taille, std::size_t(LongueurEnregistrement(f))) << f;
    for (const int f : {Fic_LignesFactures, Fic_LignesCommandes})
        EXPECT_EQ(Disposition<Enr_LignePieceVente>::taille, std::size_t(LongueurEnregistrement(f))) << f;
}

// Other readers take the line range and the VAT flag at their offsets; a
// header and a line read back to the same bytes.
TEST(EnregistrementsPiecesVente, ChampsAuxOctetsPresEtAllerRetour)
{
    Enr_PieceVente p;
    p.Client = 7;
    p.CodeClient = "DUPONT";
    p.Nom = "Société Générale";
    p.Categorie = 3;
    p.Date = "15/03/05";
    p.Echeance = "F12";
    // Above 32767, so a bound cut to 16 bits would fail the checks at 225 and 229.
    p.PremiereLigne = 70000;
    p.DerniereLigne = 70003;
    p.TotalTTC = -20.0;
    p.TypePiece = "FACTURE ABC";
    p.AssujettiTVA = 1;
    const std::string o = ecrire(p);
    ASSERT_EQ(o.size(), 446u);
    EXPECT_EQ(entierA<int32_t>(o, 225), 70000);
    EXPECT_EQ(entierA<int32_t>(o, 229), 70003);
    EXPECT_EQ(o[445], 1);
    EXPECT_EQ(o[167], 3);
    EXPECT_EQ(uint8_t(o[16]), 0xE9);   // "é" in code page 1252
    EXPECT_EQ(ecrire(lire<Enr_PieceVente>(o)), o);

    Enr_LignePieceVente l;
    l.Article = 3;
    l.CodeArticle = "ART1";
    l.Quantite = -2.0;
    l.TauxTVA = 5.5;
    l.CodeTVA = 1;
    l.CompteG = 12;
    l.CompteA = 2;
    const std::string ol = ecrire(l);
    ASSERT_EQ(ol.size(), 95u);
    EXPECT_EQ(ol[82], 1);
    EXPECT_EQ(entierA<int16_t>(ol, 83), 12);
    // The last field: 93 + 2 bytes ends the 95-byte line.
    EXPECT_EQ(entierA<int16_t>(ol, 93), 2);
    EXPECT_EQ(ecrire(lire<Enr_LignePieceVente>(ol)), ol);
}
