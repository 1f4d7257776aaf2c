#include "reports/definitions_synthese.h"

#include "storage/registre.h"
#include "support/dossier_exemple.h"
#include "support/epreuve_operation.h"

#include <filesystem>

namespace {

Enr_LigneSynthese ligne(const std::string& libelle, const std::string& code1, const std::string& code2 = "")
{
    Enr_LigneSynthese l;
    l.Libelle = libelle;
    l.Code1 = code1;
    l.Code2 = code2;
    return l;
}

Enr_DocumentSynthese document(const std::string& nom, const std::string& actif = "0")
{
    Enr_DocumentSynthese d;
    d.Nom = nom;
    d.Actif = actif;
    return d;
}

} // namespace

TEST_F(DossierExemple, UnDocumentReenregistreEstReecritDepuisSesLignes)
{
    const std::vector<Enr_LigneSynthese> trois = {ligne("Clients", "A41"), ligne("Banque", "A51"),
                                                  ligne("Total", "$$$")};
    ASSERT_FALSE(EnregistrerDocumentSynthese(ctx(), 7, document("Bilan"), trois));
    const std::filesystem::path chemin = CheminLignesSynthese(ctx(), 7);
    EXPECT_EQ(chemin.filename().string(), "S-TVBS07.EXE");
    EXPECT_EQ(std::filesystem::file_size(chemin), 189u);

    // One line deleted: the file holds exactly the two remaining records.
    ASSERT_FALSE(EnregistrerDocumentSynthese(ctx(), 7, document("Bilan"), {trois[0], trois[2]}));
    EXPECT_EQ(std::filesystem::file_size(chemin), 126u);
    std::vector<Enr_LigneSynthese> relues;
    ASSERT_FALSE(LireLignesSynthese(ctx(), 7, relues));
    ASSERT_EQ(relues.size(), 2u);
    EXPECT_EQ(relues[1].Code1, "$$$");

    // No lines: an empty file.
    ASSERT_FALSE(EnregistrerDocumentSynthese(ctx(), 7, document("Bilan"), {}));
    EXPECT_EQ(std::filesystem::file_size(chemin), 0u);

    Enr_DocumentSynthese relu;
    ASSERT_FALSE(LireDocumentSynthese(ctx(), 7, relu));
    EXPECT_EQ(relu.Nom, std::string("Bilan") + std::string(25, ' '));
    EXPECT_EQ(ctx().NombreDocumentsSynthese, 7);
}

// Stopped after each of its writes, or met by a failure of the disk at each
// of its calls, a document saved (lines added, lines taken off) comes back
// with its lines or not at all: the record never names lines that are not
// its own, and the former lines stay whole when the save is said failed.
TEST_F(DossierExemple, ArreteOuEnPanneUnDocumentEstEntierOuAbsent)
{
    const std::vector<Enr_LigneSynthese> deux = {ligne("Clients", "A41"), ligne("Banque", "A51")};
    ASSERT_FALSE(EnregistrerDocumentSynthese(ctx(), 1, document("Bilan"), deux));
    const std::vector<Enr_LigneSynthese> cas[] = {{deux[0], ligne("Caisse", "A53"), deux[1]}, {deux[1]}};
    for (const std::vector<Enr_LigneSynthese>& lignes : cas) {
        SCOPED_TRACE(lignes.size());
        const BilanEpreuve bilan = EprouverOperation(
            ctx(), {[&](Contexte& c) { return EnregistrerDocumentSynthese(c, 1, document("Bilan modifié"), lignes); },
                    [](Contexte& c) { ChargerDossierExemple(c); }, [](Contexte&) {}});
        EXPECT_GE(bilan.ecritures, 2);
        if (HasFailure()) return;
    }
}

TEST_F(DossierExemple, UnDocumentSansFichierDeLignesSOuvreVide)
{
    std::vector<Enr_LigneSynthese> lignes{ligne("x", "A41")};
    ASSERT_FALSE(LireLignesSynthese(ctx(), 12, lignes));
    EXPECT_TRUE(lignes.empty());
    EXPECT_TRUE(std::filesystem::exists(CheminLignesSynthese(ctx(), 12)));
}

TEST(RangeeDefinition, UneRangeeDevientLaLigneQueLEnregistrementEcrit)
{
    struct Cas {
        RangeeDefinition rangee;
        bool actif;
        std::string gras, souligne, italique;
        int16_t retrait, taille;
        std::string libelle, code1, code2;
    };
    const Cas cas[] = {
        // Six leading blanks for indent 2: the label is stored without them.
        {{"G", "", "I", "2", "11", "      Immobilisations", "A20", "A28"}, true, "1", "0", "1", 2, 11,
         "Immobilisations", "A20", "A28"},
        // Not an ACTIF document: the second code still shown is saved blank.
        {{"", "S", "", "0", "14", "Ventes", "P70", "X99"}, false, "0", "1", "0", 0, 14, "Ventes", "P70", "   "},
        // A size below 8 is written back as it was.
        {{"", "", "", "0", "6", "Petit", "", ""}, false, "0", "0", "0", 0, 6, "Petit", "   ", "   "},
        // A label longer than 50 characters and a code longer than 3 are cut.
        {{"", "", "", "1", "18", std::string(60, 'x'), "ABCD", ""}, true, "0", "0", "0", 1, 18,
         std::string(50, 'x'), "ABC", "   "},
    };
    for (const Cas& c : cas) {
        SCOPED_TRACE(c.rangee[5]);
        const Enr_LigneSynthese l = LigneSyntheseDeRangee(c.rangee, c.actif);
        EXPECT_EQ(l.Gras, c.gras);
        EXPECT_EQ(l.Souligne, c.souligne);
        EXPECT_EQ(l.Italique, c.italique);
        EXPECT_EQ(l.Retrait, c.retrait);
        EXPECT_EQ(l.Taille, c.taille);
        EXPECT_EQ(l.Libelle, c.libelle + std::string(50 - c.libelle.size(), ' '));
        EXPECT_EQ(l.Code1, c.code1 + std::string(3 - std::min<std::size_t>(3, c.code1.size()), ' '));
        EXPECT_EQ(l.Code2, c.code2 + std::string(3 - c.code2.size(), ' '));
    }
    // An unreadable number leaves the field as it was in the previous record.
    Enr_LigneSynthese avant;
    avant.Retrait = 4;
    avant.Taille = 9;
    const Enr_LigneSynthese l = LigneSyntheseDeRangee({"", "", "", "x", "", "Titre", "", ""}, false, avant);
    EXPECT_EQ(l.Retrait, 4);
    EXPECT_EQ(l.Taille, 9);
}

TEST(RangeeDefinition, UneLigneStockeeSAfficheIndenteeEtAuMoinsEnTaille8)
{
    Enr_LigneSynthese l;
    l.Gras = "1";
    l.Retrait = 3;
    l.Taille = 6;
    l.Libelle = "Capital" + std::string(43, ' ');
    l.Code1 = "P10";
    l.Code2 = "   ";
    const RangeeDefinition r = RangeeDeLigneSynthese(l);
    EXPECT_EQ(r, (RangeeDefinition{"G", "", "", "3", "6", "         Capital", "P10", ""}));
    EXPECT_EQ(TailleAffichee(r), 8);
    // Back to the same record, size included.
    EXPECT_EQ(ecrire(LigneSyntheseDeRangee(r, false)), ecrire(l));
}

TEST(RangeeDefinition, UnLibelleDeSousTotalPasseEnCapitales)
{
    EXPECT_EQ(LibelleValide("Total de l'actif immobilisé", "$$$"), "TOTAL DE L'ACTIF IMMOBILISÉ");
    EXPECT_EQ(LibelleValide("Clients", "A41"), "Clients");
}
