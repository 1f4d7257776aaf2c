/*
 * Checks how dossier texts pass between memory, in UTF-8 with "\n" line ends, and the file, in
 * single-byte characters with "\r\n". A written text ends with exactly one line end, so empty text
 * still gives "\r\n", and reading then writing back a file of that form leaves its bytes
 * unchanged.
 */
#include "storage/textes_dossier.h"
#include "support/dossier_temporaire.h"

#include <gtest/gtest.h>

namespace {
class TextesDossier : public DossierTemporaire {};
} // namespace

TEST(OctetsTexteDossier, GardeUneSeuleFinDeLigne)
{
    struct Cas {
        std::string texte;
        std::string octets;
    };
    const Cas cas[] = {
        {"abc\n", "abc\r\n"},
        {"abc\n\n\n", "abc\r\n"},
        {"abc", "abc\r\n"},
        {"", "\r\n"},
        {"\n", "\r\n"},
        {"un\ndeux €\n", "un\r\ndeux \x80\r\n"},
    };
    for (const Cas& c : cas) {
        SCOPED_TRACE(c.texte);
        EXPECT_EQ(OctetsTexteDossier(c.texte), c.octets);
    }
}

TEST_F(TextesDossier, OuvrirEtFermerSansRienTaperLaisseLeFichierInchange)
{
    const auto chemin = m_programme / "Relances.ABC";
    // The literal is split after \xE9 because a hex escape takes in the hex digits that follow,
    // and "b" is one.
    ecrireTexteBrut(chemin, "Madame, Monsieur,\r\n\r\nSolde d\xE9" "biteur : 12 \x80\r\n");
    std::string texte;
    bool existe = false;
    ASSERT_FALSE(LireTexteDossier(chemin, texte, existe).has_value());
    EXPECT_TRUE(existe);
    EXPECT_EQ(texte, "Madame, Monsieur,\n\nSolde débiteur : 12 €\n");
    ASSERT_FALSE(EcrireTexteDossier(chemin, texte).has_value());
    EXPECT_EQ(lireTexteBrut(chemin), "Madame, Monsieur,\r\n\r\nSolde d\xE9" "biteur : 12 \x80\r\n");

    ASSERT_FALSE(LireTexteDossier(m_programme / "absent.ABC", texte, existe).has_value());
    EXPECT_FALSE(existe);
    EXPECT_TRUE(texte.empty());
}
