// The record checks of the sales files on their own bytes: the texts, read
// eight bytes at a time, and the blank fields of records never written.
#include "storage/controle_ventes.h"
#include "storage/enr_client.h"

#include <gtest/gtest.h>

#include <string>

namespace {

// A sound customer whose name (35 bytes, offset 10) is replaced by `nom`.
std::string clientNomme(const std::string& nom)
{
    Enr_Client c;
    c.Code = "C1";
    std::string octets = ecrire(c);
    octets.replace(10, nom.size(), nom);
    return octets;
}

} // namespace

TEST(ControleEnregistrementsVentes, LesTextesRefusentLesOctetsDeControleEtLesPairesDeFF)
{
    const BornesVentes bornes;
    struct Cas { std::string nom; bool sain; };
    const Cas cas[] = {
        {"MARTIN L\xE9" "a \xFF", true},              // one 0xFF is a letter of code page 1252
        {std::string(35, '\0'), true},               // never written: blank
        {"\xFF\xFF" "AB", false},                    // a pair at the start of the field
        {"ABCDEF\xFF\xFF", false},                   // inside the first eight bytes
        {"ABCDEFG\xFF\xFF", false},                  // across two groups of eight
        {"AAAAAAAAAAAAAAAAAAAAAAAAAAAAAAAAA\xFF\xFF", false},  // in the bytes past the last eight
        {"AAAAAAAAAAAAAAAAAAAAAAAAAAAAAAAA\x1F", false},
        {"AB\x7F", false},
        {"AB\tCD", false},                           // TAB only where texts are joined with it
        {std::string("AB\0CD", 5), false},           // a zero among written bytes
    };
    for (const Cas& c : cas) {
        SCOPED_TRACE(testing::PrintToString(c.nom));
        const std::optional<std::string> champ = ControlerClient(clientNomme(c.nom), bornes);
        if (c.sain) EXPECT_FALSE(champ) << *champ;
        else EXPECT_EQ(champ, std::optional<std::string>("Nom"));
    }
    // The three free texts of a customer are joined with TAB.
    Enr_Client c;
    c.Autres = "un\tdeux\ttrois";
    EXPECT_FALSE(ControlerClient(ecrire(c), bornes));
}
