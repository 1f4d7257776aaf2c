// The software password: stored only as a salted hash that the settings line
// can hold, a clear password of an older settings file migrated, and the
// third wrong try ending the program.
#include "storage/contexte.h"
#include "storage/parametres.h"
#include "storage/mot_de_passe.h"
#include "common/texte.h"

#include <gtest/gtest.h>

TEST(MotDePasse, LeHacheSeulEstGardeEtSaLigneResteSure)
{
    Contexte ctx;
    DefinirMotDePasse(ctx, " secret ");
    const std::string& stocke = ctx.MotDePasseLogiciel;
    EXPECT_TRUE(EstHacheMotDePasse(stocke));
    EXPECT_EQ(stocke.find("SECRET"), std::string::npos);
    EXPECT_EQ(stocke.find("secret"), std::string::npos);
    EXPECT_EQ(stocke.find_first_of(",\"'\r\n"), std::string::npos) << stocke;
    EXPECT_TRUE(VerifierMotDePasse(ctx, "SECRET"));
    EXPECT_FALSE(VerifierMotDePasse(ctx, "SECRE"));
    EXPECT_FALSE(VerifierMotDePasse(ctx, ""));

    // Salted: the same password never gives the same line twice.
    EXPECT_NE(HacherMotDePasse("SECRET"), stocke);

    DefinirMotDePasse(ctx, "");
    EXPECT_FALSE(MotDePasseDefini(ctx));
    EXPECT_TRUE(VerifierMotDePasse(ctx, ""));
    EXPECT_FALSE(VerifierMotDePasse(ctx, "SECRET"));
}

// A settings file of an older version holds the password in clear on line 7.
TEST(MotDePasse, UnMotDePasseEnClairEstRemplaceParSonHache)
{
    EXPECT_FALSE(EstHacheMotDePasse("TRESOR"));
    EXPECT_FALSE(EstHacheMotDePasse(""));
    EXPECT_TRUE(VerifierMotDePasse("TRESOR", "TRESOR"));   // accepted once as it stands

    const std::string migre = NormaliserMotDePasseStocke("TRESOR");
    EXPECT_TRUE(EstHacheMotDePasse(migre));
    EXPECT_TRUE(VerifierMotDePasse(migre, "TRESOR"));
    EXPECT_FALSE(VerifierMotDePasse(migre, "TRESOR2"));
    EXPECT_EQ(NormaliserMotDePasseStocke(migre), migre);   // a hash stays as it is
    EXPECT_EQ(NormaliserMotDePasseStocke("   "), "");
    EXPECT_EQ(MotDePasseMasque("TRESOR"), "******");
}

// The start of a hash, as a stored line cut short holds it, is no clear
// password: no typed text matches it, and it is no line that the program writes.
TEST(MotDePasse, UnDebutDEmpreinteNEstPasUnMotDePasseEnClair)
{
    for (const char* coupe : {"$argon2id$", "$argon2i", "$a", "$", "$argon2id$v=19$m=65536"}) {
        SCOPED_TRACE(coupe);
        EXPECT_FALSE(EstMotDePasseStocke(coupe));
        EXPECT_FALSE(VerifierMotDePasse(coupe, Majuscules(coupe)));
        EXPECT_FALSE(VerifierMotDePasse(coupe, coupe));
        EXPECT_EQ(NormaliserMotDePasseStocke(coupe), coupe);
    }
}

TEST(MotDePasse, LeTroisiemeEchecTermineLeProgramme)
{
    CompteurEssais essais;
    EXPECT_FALSE(essais.echec());
    EXPECT_FALSE(essais.echec());
    EXPECT_TRUE(essais.echec());
    EXPECT_EQ(essais.echecs(), 3);
}

// The hash survives the settings file: written on line 7, read back unchanged.
TEST(MotDePasse, LeHacheTraverseLeFichierDeParametres)
{
    Contexte ecrit;
    DefinirMotDePasse(ecrit, "SECRET");
    const std::string octets = OctetsParametres(ecrit);
    Contexte relu;
    AppliquerParametres(relu, octets);
    EXPECT_EQ(relu.MotDePasseLogiciel, ecrit.MotDePasseLogiciel);
    EXPECT_TRUE(VerifierMotDePasse(relu, "SECRET"));

    // An older file with the password in clear: accepted, then stored hashed.
    Contexte ancien;
    AppliquerParametres(ancien, "Arial\r\nABC\r\n\x80\r\n\x80\r\n\x80\r\nO\r\nTRESOR\r\n\r\n\r\nNO\r\n");
    ancien.MotDePasseLogiciel = NormaliserMotDePasseStocke(ancien.MotDePasseLogiciel);
    Contexte migre;
    AppliquerParametres(migre, OctetsParametres(ancien));
    EXPECT_TRUE(EstHacheMotDePasse(migre.MotDePasseLogiciel));
    EXPECT_TRUE(VerifierMotDePasse(migre, "TRESOR"));
    EXPECT_EQ(OctetsParametres(ancien).find("TRESOR"), std::string::npos);
}
