/*
 * Checks the word search used on lists. The words of the typed extract must appear in the text in
 * the same order, though other words may stand between them. Case and most accents are ignored,
 * and ?, #, * and [ ] act as wildcards unless MotifLitteral has escaped them.
 */
#include "common/motif_mots.h"
#include "common/texte.h"

#include <gtest/gtest.h>

TEST(TexteContientMots, LesJokersTapesGardentLeurSens)
{
    struct Cas { const char* texte; std::string extrait; bool attendu; };   // the patterns outlive the loop
    // "?" needs exactly one character, so DPONT fails. An empty extract matches any text, while an
    // empty text does not contain "x".
    const Cas cas[] = {
        {"DUPONT Jean\tPARIS", "dupont paris", true},
        {"DUPONT Jean\tPARIS", "paris dupont", false},   // words in order only
        {"Hélène Éric", "helene eric", true},
        {"Helene", "HÉLÈNE", true},
        {"Façade", "facade", false},                       // ç is not folded
        {"Façade", "FAÇADE", true},
        {"DUPONT", "D?PONT", true},
        {"DPONT", "D?PONT", false},
        {"CP 75012", "75###", true},
        {"CP 7501A", "75###", false},
        {"MARTIN", "[A-M]ARTIN", true},
        {"ZARTIN", "[A-M]ARTIN", false},
        {"ZARTIN", "[!A-M]ARTIN", true},
        {"BAC", "[BC]A[BC]", true},
        {"A[B", "A[B", true},                              // an unclosed "[" is literal
        {"AB", "A[B", false},
        {"A#1", "A#1", false},                             // "#" is a digit
        {"A#1", MotifLitteral("A#1"), true},       // a code matched literally
        {"A11", MotifLitteral("A#1"), false},
        {"X*Y?[Z", MotifLitteral("X*Y?[Z"), true},
        {"quoi que ce soit", "", true},
        {"", "x", false},
    };
    for (const Cas& c : cas) {
        SCOPED_TRACE(testing::Message() << c.texte << " / " << c.extrait);
        EXPECT_EQ(TexteContientMots(c.texte, c.extrait), c.attendu);
    }
}
