#include "storage/contexte.h"
#include "common/cp1252.h"
#include "common/dates.h"
#include "common/texte.h"

#include "support/dossier_temporaire.h"

#include <clocale>
#include <cstdlib>
#include <filesystem>
#include <cmath>
#include <limits>
#include <optional>
#include <gtest/gtest.h>
#include <sstream>

TEST(Cp1252, LesDeuxCentCinquanteSixOctetsFontLAllerRetour)
{
    std::string tous;
    for (int o = 0; o < 256; ++o) tous += char(o);
    EXPECT_EQ(utf8VersCp1252(cp1252VersUtf8(tous)), tous);
    EXPECT_EQ(cp1252VersUtf8("\x80"), "€");
    EXPECT_EQ(utf8VersCp1252("œ€"), "\x9C\x80");
    EXPECT_EQ(texteImporteVersUtf8("\xEF\xBB\xBF" "été"), "été");
    EXPECT_EQ(texteImporteVersUtf8("\xE9t\xE9"), "été");
    // Long ASCII runs checked by blocks, then a bad byte at any place.
    const std::string ascii(21, 'a');
    EXPECT_TRUE(utf8Valide(ascii + "été" + ascii));
    for (const char* mauvais : {"\xE9", "\xC3", "\xC0\xA9", "\xE2\x82", "\x80"}) {
        EXPECT_FALSE(utf8Valide(ascii + mauvais)) << mauvais;
        EXPECT_FALSE(utf8Valide(mauvais + ascii)) << mauvais;
        EXPECT_FALSE(utf8Valide(std::string(5, 'a') + mauvais + ascii)) << mauvais;
    }
    // Converted into a buffer: cut at its width, one byte a character.
    char tampon[8];
    EXPECT_EQ(utf8VersCp1252Dans("abcdefghij", tampon, 4), 4u);
    EXPECT_EQ(std::string(tampon, 4), "abcd");
    EXPECT_EQ(utf8VersCp1252Dans("ab€é\xE9x", tampon, 5), 5u);
    EXPECT_EQ(std::string(tampon, 5), "ab\x80\xE9\xE9");
    EXPECT_EQ(utf8VersCp1252Dans("", tampon, 8), 0u);
}

// Debits and credits round alike: a half cent goes away from zero on both sides.
TEST(ArrondirCentimes, ArronditLeDemiCentimeLoinDeZero)
{
    struct Cas { double montant; double attendu; };
    const Cas cas[] = {
        {1.005, 1.01}, {-1.005, -1.01}, {2.675, 2.68}, {-2.675, -2.68}, {0.1 + 0.2, 0.30}, {-0.004, 0.0},
        {1234567.895, 1234567.90}, {-1234567.895, -1234567.90}, {-1.006, -1.01}, {0.015, 0.02},
        {-0.015, -0.02}, {655.957 / 6.55957, 100.0},
    };
    for (const Cas& c : cas) {
        SCOPED_TRACE(testing::Message() << "montant " << c.montant);
        EXPECT_EQ(ArrondirCentimes(c.montant), c.attendu);
        // The step rounding gives the same cents: one rule.
        EXPECT_EQ(ValeurArrondie(c.montant, 0.01), c.attendu);
    }
    EXPECT_FALSE(std::signbit(ArrondirCentimes(-0.001)));
}

TEST(ValeurArrondie, AuPasLePlusProche)
{
    EXPECT_EQ(ValeurArrondie(2.5, 1), 3);
    EXPECT_EQ(ValeurArrondie(-2.5, 1), -3);
    EXPECT_DOUBLE_EQ(ValeurArrondie(12.34, 0.05), 12.35);
}

TEST(FormaterNombre, FormatsDuProgrammeALaFrancaise)
{
    struct Cas { double v; const char* format; const char* attendu; };
    const Cas cas[] = {
        {1234567.891, "###,###,##0.00", "1 234 567,89"}, {0, "###,###,##0.00", "0,00"},
        {-150, "###,###,##0.00", "-150,00"}, {0.125, "#,##0.0%", "12,5%"},
        {6.55957, "0.00000", "6,55957"}, {3, "##", "3"}, {3, "00", "03"}, {0, "##0", "0"},
        {1.005, "0.00", "1,01"}, {-0.001, "0.00", "0,00"}, {999.999, "#,##0.00", "1 000,00"},
    };
    for (const Cas& c : cas) {
        SCOPED_TRACE(c.format);
        EXPECT_EQ(FormaterNombre(c.v, c.format), c.attendu);
    }
}

TEST(TexteMontant, VideSurZeroEtSymboleDeLaDevise)
{
    Contexte ctx;
    ctx.DossierCourant.Devise = 1;
    EXPECT_EQ(TexteMontant(ctx, 0, "###,##0.00", "O"), "");
    EXPECT_EQ(TexteMontant(ctx, 12.5, "###,##0.00", "O"), "12,50 €");
    EXPECT_EQ(TexteMontant(ctx, 12.5, "###,##0.00", "N"), "12,50");
    ctx.DossierCourant.Devise = 0;
    EXPECT_EQ(TexteMontantDevise(ctx, 0, "0.00"), "0,00 F");
    EXPECT_EQ(TexteSolde(-150, true), "-150,00");
    EXPECT_EQ(TexteSolde(-150, false), "150,00");
    EXPECT_EQ(TexteSolde(0, false), "");
}

TEST(FiltresDeTouches, ChiffresMontantsMajuscules)
{
    char32_t c = U'a';
    FiltrerChiffres(c);
    EXPECT_EQ(c, 0u);
    c = U'7';
    FiltrerChiffres(c);
    EXPECT_EQ(c, U'7');
    c = U'\b';
    FiltrerChiffres(c);
    EXPECT_EQ(c, U'\b');
    c = U'.';
    FiltrerMontant(c);
    EXPECT_EQ(c, U',');
    c = U'x';
    FiltrerMontant(c);
    EXPECT_EQ(c, 0u);
    c = U'é';
    MettreEnMajuscule(c);
    EXPECT_EQ(c, U'É');
    EXPECT_EQ(Majuscules("société œuvre"), "SOCIÉTÉ ŒUVRE");
}

TEST(Textes, RechercheDeMotsSansAccents)
{
    EXPECT_TRUE(TexteContientMots("Société Générale de Banque", "societe banque"));
    EXPECT_FALSE(TexteContientMots("Société Générale de Banque", "banque societe"));
    EXPECT_TRUE(TextesEgaux(" élan ", "ELAN"));
    EXPECT_EQ(TexteSansAccents("  ÉTÊ À ÔX "), "ETE A OX");
}

TEST(Textes, ChampTexte)
{
    const std::string t = "a\tb\tc";
    EXPECT_EQ(ChampTexte(t, 1, ""), "a");
    EXPECT_EQ(ChampTexte(t, 2, ""), "b");
    EXPECT_EQ(ChampTexte(t, 3, ""), "c");
    EXPECT_EQ(ChampTexte(t, 4, ""), "");
    EXPECT_EQ(ChampTexte(t, 0, ""), "");
    EXPECT_EQ(ChampTexte("abc", 1, ";"), "abc");
    EXPECT_EQ(ChampTexte("a;;b", 2, ";"), "");
    EXPECT_EQ(ChampTexte(t, 2, "\t\t"), "");   // a two-character separator cuts nothing
}

TEST(Textes, NomsDeFichiers)
{
    std::string nom = "2024/25: bilan?";
    NettoyerNomFichier(nom);
    EXPECT_EQ(nom, "2024-25- bilan-");
    EXPECT_TRUE(NomDeFichierSur("S-TVB.ABC"));
    for (const char* mauvais : {"", "..", "../x", "a/b", "a\\b", "a\nb"}) {
        SCOPED_TRACE(mauvais);
        EXPECT_FALSE(NomDeFichierSur(mauvais));
    }
}

TEST(Textes, AgeALaDateAnniversaire)
{
    const double naissance = JourMoisAnVersSerie(15, 6, 1994);
    EXPECT_EQ(TexteDateNaissance(naissance, JourMoisAnVersSerie(15, 6, 2024)), "Né(e) le 15/06/1994 (30 ans)");
    EXPECT_EQ(TexteDateNaissance(naissance, JourMoisAnVersSerie(14, 6, 2024)), "Né(e) le 15/06/1994 (29 ans)");
    EXPECT_EQ(TexteDateNaissance(0, 45000), "");
}

TEST(Textes, EcrireTexteAvanceLaPosition)
{
    std::stringstream f;
    int32_t position = 0;
    EcrireTexte("abc   ", position, f);
    EcrireTexte("€", position, f);
    EXPECT_EQ(position, 4);
    EXPECT_EQ(f.str(), "abc\x80");
    // A position moved back overwrites there; writing then goes on from it.
    position = 1;
    EcrireTexte("XY", position, f);
    EcrireTexte("Z", position, f);
    EXPECT_EQ(f.str(), "aXYZ");
}

TEST(Textes, ValeursNumeriques)
{
    EXPECT_EQ(ValeurEntiere(" 0401x"), 401);
    EXPECT_DOUBLE_EQ(LireMontant("1 234,56"), 1234.56);
    EXPECT_DOUBLE_EQ(LireMontant("-12.5"), -12.5);
    EXPECT_TRUE(EstNumerique("12,5"));
    EXPECT_FALSE(EstNumerique("12a"));
}

// A typed amount reads the same with its comma or point, its thousands
// blanks (pasted ones are no-break) and its sign; a text that is not an
// amount reads as nothing, never as the number that starts it.
TEST(Textes, UnMontantSaisiSeLitEntierOuPasDuTout)
{
    struct Cas { const char* texte; std::optional<double> attendu; };
    const Cas cas[] = {
        {"45,50", 45.5}, {"45.50", 45.5}, {" 36,9 ", 36.9}, {"-12,05", -12.05}, {"+,50", 0.5}, {"- 7", -7.0},
        {"1 234 567,89", 1234567.89}, {"1\u00A0234\u00A0567,89", 1234567.89}, {"1\u202F234,5", 1234.5},
        {"", std::nullopt}, {"-", std::nullopt}, {",", std::nullopt}, {"12a", std::nullopt},
        {"1.234,56", std::nullopt}, {"1,2,3", std::nullopt}, {"12-", std::nullopt}, {"--1", std::nullopt},
    };
    for (const Cas& c : cas) {
        SCOPED_TRACE(c.texte);
        EXPECT_EQ(MontantSaisi(c.texte), c.attendu);
        EXPECT_EQ(EstNumerique(c.texte), c.attendu.has_value());
        EXPECT_EQ(LireMontant(c.texte), c.attendu.value_or(0.0));
    }
    // Val, for codes and counts, still stops at the comma.
    EXPECT_EQ(ValeurNombre("45,50"), 45.0);
    EXPECT_EQ(ValeurEntiere("1\u00A0234"), 1234);
}

// The largest amount a user may type is 999 999 999,99 either way: past it a
// typed text is no amount at all, for every reader (never a clamped or
// infinite value that would then show as "i,nf" or be stored).
TEST(Textes, UnMontantSaisiPasseLeMaximumEstRefuse)
{
    const std::string centTrois = "1" + std::string(308, '0');
    struct Cas { std::string texte; std::optional<double> attendu; bool horsLimite; };
    const Cas cas[] = {
        {"999999999,99", 999999999.99, false}, {"-999 999 999,99", -999999999.99, false},
        {"999999999.990", 999999999.99, false}, {"+0999999999", 999999999.0, false},
        {"999999999,991", std::nullopt, true}, {"1000000000", std::nullopt, true},
        {"-1 000 000 000", std::nullopt, true}, {centTrois, std::nullopt, true},
        {"-" + centTrois + ",5", std::nullopt, true}, {"1" + std::string(400, '0'), std::nullopt, true},
        {"inf", std::nullopt, false}, {"-inf", std::nullopt, false}, {"nan", std::nullopt, false},
        {"1e308", std::nullopt, false}, {"1e9", std::nullopt, false}, {"", std::nullopt, false},
    };
    for (const Cas& c : cas) {
        SCOPED_TRACE(c.texte.substr(0, 20));
        EXPECT_EQ(MontantSaisi(c.texte), c.attendu);
        EXPECT_EQ(EstNumerique(c.texte), c.attendu.has_value());
        EXPECT_EQ(LireMontant(c.texte), c.attendu.value_or(0.0));
        EXPECT_EQ(MontantHorsLimite(c.texte), c.horsLimite);
    }
    // Val, for codes and counts, keeps a huge number huge.
    EXPECT_EQ(ValeurEntiere(centTrois), std::numeric_limits<int64_t>::max());
    EXPECT_EQ(ValeurEntiere("-" + centTrois), std::numeric_limits<int64_t>::min());
}

// The formatter writes every digit of a huge value and words for the values
// that are not numbers, never cut digits nor "i,nf".
TEST(FormaterNombre, ToutesLesDecimalesDesTresGrandesValeurs)
{
    EXPECT_EQ(FormaterNombre(999999999.99, "###,###,##0.00"), "999 999 999,99");
    EXPECT_EQ(FormaterNombre(-1e20, "0.00"), "-100000000000000000000,00");
    const std::string f = FormaterNombre(1e300, "########0.00");
    EXPECT_EQ(f.size(), 301u + 3u);
    EXPECT_EQ(f.substr(0, 17), "10000000000000000");   // the double nearest 1e300 starts 1000000000000000052...
    EXPECT_EQ(f.substr(f.size() - 3), ",00");
    const std::string max = FormaterNombre(std::numeric_limits<double>::max(), "#,##0.00");
    EXPECT_EQ(max.substr(0, 7), "179 769");
    EXPECT_EQ(max.size(), 309u + 102u + 3u);   // 309 digits, 102 blanks, ",00"
    EXPECT_EQ(FormaterNombre(std::numeric_limits<double>::infinity(), "########0.00"), "infini");
    EXPECT_EQ(FormaterNombre(-std::numeric_limits<double>::infinity(), "0.00 F"), "-infini F");
    EXPECT_EQ(FormaterNombre(std::nan(""), "0.00"), "NaN");
    EXPECT_EQ(FormaterNombre(1e306, "#,##0.0%").substr(0, 8), "100 000 ");   // scaled, not infinite
}

// Once Qt has taken a French user's locale, the C library's decimal point is
// a comma: amounts and Val must not stop at the point they are built with.
// A French locale for numbers: the machine's, else one compiled into a
// temporary folder from the locale sources (package "locales").
bool prendreLocaleFrancaise(const std::filesystem::path& dossier)
{
    if (std::setlocale(LC_NUMERIC, "fr_FR.UTF-8") || std::setlocale(LC_NUMERIC, "fr_FR.utf8")) return true;
    const std::string commande = "localedef -i fr_FR -f UTF-8 '" + (dossier / "fr_FR.UTF-8").string() +
                                 "' >/dev/null 2>&1";
    if (std::system(commande.c_str()) != 0) return false;
    ::setenv("LOCPATH", dossier.c_str(), 1);
    const bool prise = std::setlocale(LC_NUMERIC, "fr_FR.UTF-8") != nullptr;
    ::unsetenv("LOCPATH");
    return prise;
}

TEST(Textes, LesNombresSeLisentSousUneLocaleAVirgule)
{
    const std::string avant = std::setlocale(LC_NUMERIC, nullptr);
    const DossierTemp locales;
    if (!prendreLocaleFrancaise(locales.chemin())) GTEST_SKIP() << "no French locale on this machine";
    const double montant = LireMontant("45,50"), val = ValeurNombre("12.5");
    std::setlocale(LC_NUMERIC, avant.c_str());
    EXPECT_EQ(montant, 45.5);
    EXPECT_EQ(val, 12.5);
}
