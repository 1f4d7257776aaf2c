#include "storage/catalogues.h"

#include "storage/contexte.h"
#include "common/cp1252.h"
#include "shell/demarrage.h"
#include "support/dossier_temporaire.h"
#include "support/panne_lecture.h"

#include <cerrno>
#include <cstring>
#include <filesystem>
#include <vector>

namespace fs = std::filesystem;

namespace {

// A catalogue as the installed ones are: code page 1252, CR LF line ends.
void ecrireCatalogue(const fs::path& chemin, const std::vector<std::string>& lignes)
{
    std::string octets;
    for (const std::string& l : lignes) octets += utf8VersCp1252(l) + "\r\n";
    ecrireTexteBrut(chemin, octets);
}

} // namespace

class CatalogueHP1 : public DossierTemporaire {
protected:
    fs::path hp1() const { return m_programme / "Messages.HP1"; }
};

TEST_F(CatalogueHP1, LeBlocSeLitJusquALApostropheSuivante)
{
    ecrireCatalogue(hp1(), {"'3", "48", "Titre <App.Title>", "Première ligne", "Seconde de <App.Title>",
                            "'4", "64", "Autre", "Texte de 4"});
    const auto bloc = LireBlocHP1(hp1(), 3, "TARVO GESTION");
    ASSERT_TRUE(bloc);
    EXPECT_EQ(bloc->icone, 48);
    EXPECT_EQ(bloc->titre, "Titre TARVO GESTION");
    EXPECT_EQ(bloc->texte, "Première ligne\r\nSeconde de TARVO GESTION");
}

TEST_F(CatalogueHP1, CasLimitesDesEntetesEtDesLignes)
{
    ecrireCatalogue(hp1(), {"'5 ", "16", "Blanc final", "Jamais lu",
                            "'6", "abc", "Icône illisible", "Texte", "'commentaire", "hors du bloc",
                            "'7", "16", "Jusqu'à la fin", "ligne 1", "ligne 2"});
    // The header must be the whole line: "'5 " is not message 5.
    EXPECT_FALSE(LireBlocHP1(hp1(), 5, ""));
    const auto six = LireBlocHP1(hp1(), 6, "");
    ASSERT_TRUE(six);
    EXPECT_EQ(six->icone, 0);              // no number: no icon
    EXPECT_EQ(six->texte, "Texte");        // a line starting with an apostrophe ends the block
    const auto sept = LireBlocHP1(hp1(), 7, "");
    ASSERT_TRUE(sept);
    EXPECT_EQ(sept->texte, "ligne 1\r\nligne 2");
    EXPECT_FALSE(LireBlocHP1(hp1(), 8, ""));
}

TEST_F(CatalogueHP1, UnFichierQuiFinitAvantLIconeGardeLIconeErreur)
{
    ecrireTexteBrut(hp1(), "'9");
    const auto bloc = LireBlocHP1(hp1(), 9, "");
    ASSERT_TRUE(bloc);
    EXPECT_EQ(bloc->icone, kIconeErreur);
    EXPECT_TRUE(bloc->texte.empty());
    EXPECT_EQ(PreparerMessage(ctx(), 9).genre, MessageAAfficher::Genre::Rien);
}

// A message must never pass for nothing: without its catalogue, message 87
// still shows, as its number.
TEST_F(CatalogueHP1, UnCatalogueAbsentEstCreeVideEtLeNumeroSAffiche)
{
    const MessageAAfficher m = PreparerMessage(ctx(), 87);
    EXPECT_EQ(m.genre, MessageAAfficher::Genre::BoiteMessage);
    EXPECT_EQ(m.icone, kIconeErreur);
    EXPECT_EQ(m.titre, "TARVO GESTION");
    EXPECT_EQ(m.texte, "Message n° 87 absent du catalogue « Messages.HP1 ».");
    EXPECT_TRUE(fs::exists(hp1()));
    EXPECT_EQ(fs::file_size(hp1()), 0u);
}

TEST_F(CatalogueHP1, ZeroEtUnDisentQuIlNYAPasDAide)
{
    for (const int n : {0, 1}) {
        const MessageAAfficher m = PreparerMessage(ctx(), n);
        EXPECT_EQ(m.genre, MessageAAfficher::Genre::BoiteStandard);
        EXPECT_EQ(m.icone, kIconeAvertissement);
        EXPECT_EQ(m.texte, "Aucune aide disponible à ce niveau");
    }
    for (const int n : {213, -4}) {
        const MessageAAfficher m = PreparerMessage(ctx(), n);
        EXPECT_EQ(m.genre, MessageAAfficher::Genre::BoiteMessage) << n;
        EXPECT_EQ(m.texte, "Message n° " + std::to_string(n) + " inconnu des catalogues.");
    }
}

class CatalogueHP2 : public DossierTemporaire {
protected:
    void SetUp() override
    {
        DossierTemporaire::SetUp();
        ctx().SignalerMessage = [this](int n) { m_signales.push_back(n); };
    }
    fs::path hp2() const { return m_programme / "Messages.HP2"; }
    std::vector<int> m_signales;
};

TEST_F(CatalogueHP2, LeSigneEgalTermineLaCleEtLaPremiereLigneGagne)
{
    ecrireCatalogue(hp2(), {"55=cinquante-cinq", "5=cinq", "5=cinq encore", "50", "6=", "7=a=b"});
    EXPECT_EQ(TexteMessage(ctx(), 5, "", ""), "cinq");
    EXPECT_EQ(TexteMessage(ctx(), 55, "", ""), "cinquante-cinq");
    EXPECT_EQ(TexteMessage(ctx(), 50, "", ""), "");   // a line without "=" is no message
    EXPECT_EQ(TexteMessage(ctx(), 6, "", ""), "");
    EXPECT_EQ(TexteMessage(ctx(), 7, "", ""), "a=b");
    EXPECT_EQ(TexteMessage(ctx(), 8, "", ""), "");
    EXPECT_TRUE(m_signales.empty());
}

TEST_F(CatalogueHP2, LesMarquesSontRemplaceesDansLeurOrdre)
{
    ecrireCatalogue(hp2(), {"1=<App.Title> : <Parametre1> et <Parametre2><vbCrLf>fin <Parametre1>",
                            "2=Données : <Parametre1>|<Parametre2>"});
    EXPECT_EQ(TexteMessage(ctx(), 1, "A", "B"), "TARVO GESTION : A et B\r\nfin A");
    // The first word is put in before the second is looked for: its own
    // "<Parametre2>" is filled too, and a "<Parametre1>" in the second stays.
    EXPECT_EQ(TexteMessage(ctx(), 2, "x<Parametre2>", "y<Parametre1>"), "Données : xy<Parametre1>|y<Parametre1>");
}

TEST_F(CatalogueHP2, LesLignesDeDonneesGardentLeursTabulations)
{
    ecrireTexteBrut(hp2(), "73=51200000\tBanque\tADI\tPDB\n74=53000000\tCaisse\t\t\r\n");
    EXPECT_EQ(TexteMessage(ctx(), 73, "", ""), "51200000\tBanque\tADI\tPDB");   // LF alone is read too
    EXPECT_EQ(TexteMessage(ctx(), 74, "", ""), "53000000\tCaisse\t\t");
}

TEST_F(CatalogueHP2, UnCatalogueAbsentSignaleLeMessage129)
{
    EXPECT_EQ(TexteMessage(ctx(), 5, "a", "b"), "");
    EXPECT_EQ(m_signales, std::vector<int>{129});
    EXPECT_FALSE(fs::exists(hp2()));   // never created: it is installed data
}

TEST_F(CatalogueHP2, LesMessages200A212DonnentLeTexteHP2AvecSesValeurs)
{
    ecrireCatalogue(hp2(), {"1=Pas un nombre", "2=Du <Parametre1> au <Parametre2>", "4=<Parametre1> écritures",
                            "13=Entre <Parametre1> et <Parametre2>", "12=<Parametre1> versements"});
    ctx().ExerciceCourant.DateDebut = "01/01/24";
    ctx().ExerciceCourant.DateFin = "31/12/24";
    ctx().ExerciceCourant.DateValidation = "31/03/24";
    ctx().CleValidation = 0;
    ctx().NombreEcritures = 321;
    ctx().NombreVersements = 7;

    struct Cas { int numero; const char* texte; };
    const Cas cas[] = {
        {200, "Pas un nombre"}, {201, "Du 01/01/24 au 31/12/24"}, {203, "321 écritures"},
        {204, "Entre 01/01/24 et 31/12/24"}, {212, "7 versements"},
    };
    for (const Cas& c : cas) {
        SCOPED_TRACE(c.numero);
        const MessageAAfficher m = PreparerMessage(ctx(), c.numero);
        EXPECT_EQ(m.genre, MessageAAfficher::Genre::BoiteMessage);
        EXPECT_EQ(m.icone, kIconeErreur);
        EXPECT_EQ(m.titre, "");
        EXPECT_EQ(m.texte, c.texte);
    }
    // A year validated up to 31 March opens on 1 April.
    ctx().CleValidation = 1;
    EXPECT_EQ(PreparerMessage(ctx(), 204).texte, "Entre 01/04/24 et 31/12/24");
    // HP2 message 3 is missing: 202 shows its number.
    EXPECT_EQ(PreparerMessage(ctx(), 202).texte, "Message n° 3 absent du catalogue « Messages.HP2 ».");
}

TEST_F(CatalogueHP2, UneErreurDuNoyauEstDiteParLeCatalogue)
{
    ecrireCatalogue(m_programme / "Messages.HP1",
                    {"'190", "16", "Erreur de fichier", "Le fichier <Parametre1> : <Parametre2>."});
    ecrireCatalogue(hp2(), {"40=Supprimer <Parametre1> ?"});
    const MessageAAfficher fichier = PreparerErreur(ctx(), Erreur{kMsgErreurFichier, {"ECR6-1.ABC", "disque plein"}, {}});
    EXPECT_EQ(fichier.genre, MessageAAfficher::Genre::BoiteMessage);
    EXPECT_EQ(fichier.titre, "Erreur de fichier");
    EXPECT_EQ(fichier.texte, "Le fichier ECR6-1.ABC : disque plein.");
    const MessageAAfficher hp2Texte = PreparerErreur(ctx(), ErreurHP2(40, {"Dupont"}));
    EXPECT_EQ(hp2Texte.texte, "Supprimer Dupont ?");
    EXPECT_EQ(hp2Texte.icone, kIconeErreur);
    // AfficherMessage of a failure's number reads it as the failure would.
    EXPECT_EQ(PreparerMessage(ctx(), kDebutMessagesHP2 + 40).texte, "Supprimer  ?");
}

// A catalogue older than the program lacks a number: the refusal or notice
// still shows, with its number and its words, in place of an empty box.
// Data lines and texts written into files stay empty.
TEST_F(CatalogueHP2, UnNumeroAbsentSeMontreAvecSesMots)
{
    ecrireCatalogue(m_programme / "Messages.HP1", {"'190", "16", "Erreur de fichier", "<Parametre1>"});
    ecrireCatalogue(hp2(), {"1149=Recalculer ?", "6="});
    struct Cas { Erreur erreur; const char* texte; };
    const Cas cas[] = {
        {ErreurHP2(1150, {"S-TVBG1.FEN", "fichier absent"}),
         "Message n° 1150 absent du catalogue « Messages.HP2 ».\r\nParamètres : S-TVBG1.FEN ; fichier absent"},
        {Erreur{191, {"", "raison"}, {}}, "Message n° 191 absent du catalogue « Messages.HP1 ».\r\nParamètres :  ; raison"},
        {Erreur{450, {"a", "", ""}, {}}, "Message n° 450 inconnu des catalogues.\r\nParamètres : a"},
    };
    for (const Cas& c : cas) {
        SCOPED_TRACE(c.erreur.message);
        const MessageAAfficher m = PreparerErreur(ctx(), c.erreur);
        EXPECT_EQ(m.genre, MessageAAfficher::Genre::BoiteMessage);
        EXPECT_EQ(m.icone, kIconeErreur);
        EXPECT_EQ(m.titre, "TARVO GESTION");
        EXPECT_EQ(m.texte, c.texte);
    }
    EXPECT_EQ(TexteMessageOuNumero(ctx(), 1150, "S-TVBG1.FEN", ""),
              "Message n° 1150 absent du catalogue « Messages.HP2 ».\r\nParamètres : S-TVBG1.FEN");
    EXPECT_EQ(TexteMessageOuNumero(ctx(), 1149, "x", ""), "Recalculer ?");
    EXPECT_EQ(TexteMessageOuNumero(ctx(), 6, "x", ""), "");   // held, and empty: nothing to show
    EXPECT_EQ(TexteMessage(ctx(), 1150, "S-TVBG1.FEN", ""), "");
    EXPECT_TRUE(m_signales.empty());
}

// A catalogue that is there but cannot be read is said, the file named,
// wherever its message is shown: never taken for one that lacks the number,
// and the checked text of a question is that failure, never a text to ask.
TEST_F(CatalogueHP2, UnCatalogueIllisibleEstDitEtJamaisPrisPourUnNumeroAbsent)
{
    ecrireCatalogue(m_programme / "Messages.HP1", {"'29", "64", "Clôture terminée", "L'exercice est clos.", "'190",
                                                   "16", "Erreur de fichier", "Le fichier <Parametre1> : <Parametre2>."});
    ecrireCatalogue(hp2(), {"147=Clôturer définitivement l'exercice ?"});
    const std::string raison = std::strerror(EIO);
    {
        SCOPED_TRACE("Messages.HP2");
        const PanneLecture panne(EchouerSur(AppelLecture::Lecture, "Messages.HP2", EIO, 1, true));
        std::string texte = "?";
        const Resultat r = TexteMessage(ctx(), 147, "", "", texte);
        ASSERT_TRUE(r);
        EXPECT_EQ(r->mots.at(0), "Messages.HP2");
        EXPECT_EQ(texte, "");
        EXPECT_EQ(TexteMessageOuNumero(ctx(), 147, "x", ""),
                  "Le catalogue « Messages.HP2 » ne peut pas être lu (" + raison +
                      ") : le message n° 147 ne peut pas être montré.\r\nParamètres : x");
        // In a box, the failure worded by the other catalogue.
        const MessageAAfficher boite = PreparerMessage(ctx(), kDebutMessagesHP2 + 147);
        EXPECT_EQ(boite.titre, "Erreur de fichier");
        EXPECT_EQ(boite.texte, "Le fichier Messages.HP2 : " + raison + ".");
    }
    {
        SCOPED_TRACE("Messages.HP1");
        const PanneLecture panne(EchouerSur(AppelLecture::Lecture, "Messages.HP1", EIO, 1, true));
        const MessageAAfficher m = PreparerMessage(ctx(), 29);
        EXPECT_EQ(m.genre, MessageAAfficher::Genre::BoiteMessage);
        EXPECT_EQ(m.icone, kIconeErreur);
        EXPECT_EQ(m.titre, "TARVO GESTION");
        EXPECT_EQ(m.texte, "Le catalogue « Messages.HP1 » ne peut pas être lu (" + raison +
                               ") : le message n° 29 ne peut pas être montré.");
        // The message that ends a second copy reads the same catalogues.
        EXPECT_NE(MessageDeFin(ctx(), 29).texte.find("« Messages.HP1 » ne peut pas être lu"), std::string::npos);
    }
    // The disk answering again, the messages are there.
    EXPECT_EQ(PreparerMessage(ctx(), 29).titre, "Clôture terminée");
    EXPECT_EQ(TexteMessageOuNumero(ctx(), 147, "", ""), "Clôturer définitivement l'exercice ?");
    EXPECT_TRUE(m_signales.empty());
}
