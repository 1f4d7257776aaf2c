/*
 * Checks how records become bytes: their sizes against the registry, the place of chosen fields,
 * and the conversion of text. Each layout test fills a record, writes it with ecrire and compares
 * slices of the result with literal bytes. Where lire is used too, the bytes read must be written
 * back unchanged.
 */
#include "storage/contexte.h"
#include "storage/enr_achats.h"
#include "storage/enr_dossier.h"
#include "storage/enr_ecriture.h"
#include "storage/enr_format_etiquette.h"
#include "storage/enr_immobilisation.h"
#include "storage/enr_plan.h"
#include "storage/registre.h"

#include <gtest/gtest.h>

// Each record's declared size agrees with the registry's record length.
TEST(Enregistrements, LesTaillesSuiventLeRegistre)
{
    EXPECT_EQ(Disposition<Enr_CompteGeneral>::taille, std::size_t(LongueurEnregistrement(Fic_ComptesGeneraux)));
    EXPECT_EQ(Disposition<Enr_CompteAnalytique>::taille, std::size_t(LongueurEnregistrement(Fic_ComptesAnalytiques)));
    EXPECT_EQ(Disposition<Enr_Journal>::taille, std::size_t(LongueurEnregistrement(Fic_Journaux)));
    // Secteurs uses the same record type as Journaux, so a change to Enr_Journal affects both
    // files.
    EXPECT_EQ(Disposition<Enr_Journal>::taille, std::size_t(LongueurEnregistrement(Fic_Secteurs)));
    EXPECT_EQ(Disposition<Enr_Ecriture>::taille, std::size_t(LongueurEnregistrement(Fic_Ecritures)));
    EXPECT_EQ(Disposition<Enr_LigneEcriture>::taille, std::size_t(LongueurEnregistrement(Fic_LignesEcritures)));
    EXPECT_EQ(Disposition<Enr_Exercice>::taille, std::size_t(LongueurEnregistrement(Fic_Exercices)));
    EXPECT_EQ(Disposition<Enr_ConfigAchats>::taille, std::size_t(LongueurEnregistrement(Fic_ConfigAchats)));
    EXPECT_EQ(Disposition<Enr_Fournisseur>::taille, std::size_t(LongueurEnregistrement(Fic_Fournisseurs)));
    EXPECT_EQ(Disposition<Enr_Immobilisation>::taille, std::size_t(LongueurEnregistrement(Fic_Immobilisations)));
    EXPECT_EQ(Disposition<Enr_FormatEtiquette>::taille, std::size_t(LongueurEnregistrement(Fic_FormatEtiquettes)));
    EXPECT_EQ(Disposition<Enr_IdentiteDossier>::taille, std::size_t(EntreeDuRegistre(Fic_IdentiteDossier).longueur));
}

TEST(Enregistrements, IdentiteDossierAuxOctetsPres)
{
    Enr_IdentiteDossier d;
    d.Nom = "Société Générale";
    d.DateOuverture = "01/03/24";
    d.MaxSecteurs = 3;
    d.Devise = 1;
    d.DossierCommercial = 2;
    d.DernierExercice = 1;
    d.TypeStructure = 1;
    d.DerniereBanque = -1;
    d.VersionDonnees = 70;
    const std::string o = ecrire(d);
    ASSERT_EQ(o.size(), 141u);
    EXPECT_EQ(o.substr(0, 16), "Soci\xE9t\xE9 G\xE9n\xE9rale");   // code page 1252
    // The name takes 16 bytes once converted, though 20 in UTF-8, which leaves 14 blanks in its
    // 30-byte field.
    EXPECT_EQ(o.substr(16, 14), std::string(14, ' '));              // blank-padded
    EXPECT_EQ(o.substr(120, 8), "01/03/24");
    EXPECT_EQ(o.substr(128, 2), std::string("\x03\x00", 2));         // little-endian
    EXPECT_EQ(o[130], '\x01');
    // -1 is stored in two bytes as two's complement, so both are FF.
    EXPECT_EQ(o.substr(137, 2), "\xFF\xFF");
    EXPECT_EQ(o.substr(139, 2), std::string("\x46\x00", 2));
    const auto relu = lire<Enr_IdentiteDossier>(std::string_view(o));
    // The text read back keeps its padding, so it is compared with the name fitted to 30, not with
    // the bare name.
    EXPECT_EQ(relu.Nom, ajusterTexte("Société Générale", 30));
    EXPECT_EQ(relu.DerniereBanque, -1);
    EXPECT_EQ(ecrire(relu), o);
}

TEST(Enregistrements, LigneEcritureEtTableauxAuxOctetsPres)
{
    Enr_LigneEcriture l;
    l.Ecriture = 51;
    l.CompteG = 7;
    l.Reference = "CLI001";
    l.Debit = 1234.56;
    l.Libelle = "Facture €";
    const std::string o = ecrire(l);
    ASSERT_EQ(o.size(), 82u);
    EXPECT_EQ(o.substr(0, 2), std::string("\x33\x00", 2));
    double d;
    std::memcpy(&d, o.data() + 14, 8);
    EXPECT_EQ(d, 1234.56);
    // Libelle starts at 37 and "Facture " takes eight bytes, which puts the sign at 45. The cast
    // matters where char is signed: the byte would otherwise be negative and never equal 0x80u.
    EXPECT_EQ(static_cast<unsigned char>(o[37 + 8]), 0x80u);   // the euro sign is 0x80
    EXPECT_EQ(ecrire(lire<Enr_LigneEcriture>(std::string_view(o))), o);

    Enr_ConfigAchats c;
    c.ModesReglement[1].Libelle = "Espèces";
    c.ModesReglement[1].Journal = 4;
    c.Configure = "O";
    const std::string oc = ecrire(c);
    // Entries start at 10 and take 18 bytes each, so entry 1 is at 28 and its Journal at 44. The
    // literal is split because the c and e after \xE8 are hexadecimal digits and would join the
    // escape.
    EXPECT_EQ(oc.substr(10 + 18, 12), "Esp\xE8" "ces     ");
    EXPECT_EQ(oc.substr(10 + 18 + 16, 2), std::string("\x04\x00", 2));
    EXPECT_EQ(oc[101], 'O');
    EXPECT_EQ(ecrire(lire<Enr_ConfigAchats>(std::string_view(oc))), oc);

    Enr_Immobilisation im;
    im.Dotations[99] = 2.5;
    const std::string oi = ecrire(im);
    // Element 99 sits at 87 + 792 = 879, so a wrong element width or start would show here.
    std::memcpy(&d, oi.data() + 87 + 99 * 8, 8);
    EXPECT_EQ(d, 2.5);
}

// A text too long for its field is cut at a character boundary, and a
// character with no code page 1252 byte is written "?".
TEST(Enregistrements, TexteTropLongOuHorsPageDeCode)
{
    Enr_Journal j;
    // Three characters, six bytes in UTF-8, for a two-byte field: two whole letters remain, so the
    // limit counts converted bytes.
    j.Code = "ÉÉÉ";
    j.Libelle = "Journal ☃";
    const std::string o = ecrire(j);
    EXPECT_EQ(o.substr(0, 2), "\xC9\xC9");
    // The snowman's three UTF-8 bytes become a single "?", giving nine bytes in all.
    EXPECT_EQ(o.substr(2, 9), "Journal ?");
}
