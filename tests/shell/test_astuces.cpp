/*
 * Checks how text is split into tips: an apostrophe alone on a line closes the tip gathered so
 * far.
 */
#include "shell/astuces.h"

#include <gtest/gtest.h>

TEST(LireAstuces, UneAstuceNonFermeeEstPerdue)
{
    const auto astuces = LireAstuces("Premiere ligne\r\n'\r\nAstuce sans fin\r\n", "TARVO GESTION");
    ASSERT_EQ(astuces.size(), 1u);
    // Each kept line ends in \n\r, the reverse of the input's \r\n.
    EXPECT_EQ(astuces[0], "Premiere ligne\n\r");
}

TEST(LireAstuces, LesLignesApostropheEnTeteOuRepeteesNAjoutentRien)
{
    // Five apostrophes close only two non-empty tips; byte 0x80 is the euro sign in Windows-1252.
    const auto astuces = LireAstuces("'\r\n'\r\nUn\r\ndeux\r\n'\r\n'\r\nTrois <App.Title> \x80\r\n'\r\n", "TARVO GESTION");
    ASSERT_EQ(astuces.size(), 2u);
    EXPECT_EQ(astuces[0], "Un\n\rdeux\n\r");
    EXPECT_EQ(astuces[1], "Trois TARVO GESTION €\n\r");
    EXPECT_TRUE(LireAstuces("", "T").empty());
}
