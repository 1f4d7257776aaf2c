#include "storage/contexte.h"
#include "shell/demarrage.h"
#include "storage/parametres.h"
#include "storage/catalogues.h"
#include "storage/mot_de_passe.h"
#include "storage/programme.h"
#include "storage/registre.h"
#include "support/dossier_temporaire.h"
#include "support/instantane_dossier.h"
#include "support/panne_lecture.h"

#include <algorithm>
#include <array>
#include <cerrno>
#include <cstring>
#include <filesystem>
#include <gtest/gtest.h>
#include <memory>
#include <random>

namespace fs = std::filesystem;

namespace {

// A stored password as the program writes it (the hash of "ABC").
constexpr const char* kHache =
    "$argon2id$v=19$m=65536;t=2;p=1$naSmIeWFSyBoVcJGo5iiXQ$JxQvQIHmIrzrcOZ+iYhna5wTOL5FF8ehMI9g6LvOmf0";

class Parametres : public DossierTemporaire {
protected:
    void TearDown() override
    {
        std::error_code ec;
        fs::current_path(m_repertoireInitial, ec);
        DossierTemporaire::TearDown();
    }
    fs::path ini() const { return m_programme / "TARVO.INI"; }
    // Runs the start-up on the program folder, then gives the rewritten bytes.
    std::string demarrerPuisRelire()
    {
        EXPECT_FALSE(InitialiserApplication(ctx()).has_value());
        return lireTexteBrut(ini());
    }
    fs::path m_repertoireInitial = fs::current_path();
};

} // namespace

TEST(LecteurElements, LitLesElementsCommeUneEntreeSepareeParDesVirgules)
{
    LecteurElements l("  Times New Roman  \r\n\"a, b\" reste,c\r\n\r\nx,\r\ny\r\n\"ouverte, jusqu'au bout\r\nz\n\"\nw");
    const std::vector<std::string> attendus = {"Times New Roman", "a, b", "c", "", "x", "", "y",
                                               "ouverte, jusqu'au bout", "z", "", "w"};
    for (const std::string& a : attendus) {
        const std::optional<std::string> e = l.suivant();
        ASSERT_TRUE(e.has_value()) << a;
        EXPECT_EQ(*e, a);
    }
    EXPECT_FALSE(l.suivant().has_value());
}

TEST_F(Parametres, UnFichierAbsentDonneLesValeursParDefautEtDixLignes)
{
    const std::string octets = demarrerPuisRelire();
    EXPECT_EQ(octets, "Times New Roman\r\n\r\n\x80  \r\n\x80  \r\n\x80  \r\nO\r\n\r\n\r\n\r\nNO\r\n");
    EXPECT_TRUE(ctx().SuffixeDossier.empty());   // the window then shows message 2
    EXPECT_EQ(ctx().TableDevises[1].Symboles, "€  €  €  ");
    EXPECT_EQ(ctx().OptionsDemarrage, "NO");
    EXPECT_TRUE(fs::is_directory(m_home / "Documents" / "Ru dorirur"));
}

TEST_F(Parametres, LesLignesUnATroisSeulesDonnentLeSymboleDeLaLigneTroisAuxTrois)
{
    ecrireTexteBrut(ini(), "Arial\r\nABC\r\nEUR\r\n");
    const std::string octets = demarrerPuisRelire();
    EXPECT_EQ(ctx().TableDevises[1].Symboles, "EUREUREUR");
    EXPECT_EQ(ctx().TableDevises[1].Correspondance, "O");
    EXPECT_EQ(ctx().OptionsDemarrage, "NO");
    EXPECT_EQ(octets, "Arial\r\nABC\r\nEUR\r\nEUR\r\nEUR\r\nO\r\n\r\n\r\n\r\nNO\r\n");
}

TEST_F(Parametres, UneVirguleDansLaLigneTroisDecaleLesValeursSuivantes)
{
    ecrireTexteBrut(ini(), "Arial\r\nABC\r\nXYZ,W\r\n\x80\x80\r\n\x80" "3\r\nN\r\nhache\r\nr8\r\nr9\r\nON\r\n");
    const std::string octets = demarrerPuisRelire();
    EXPECT_EQ(ctx().TableDevises[1].Symboles, "XYZW  €€ ");
    EXPECT_EQ(ctx().TableDevises[1].Correspondance, "€");
    EXPECT_EQ(ctx().MotDePasseLogiciel, "N");
    EXPECT_EQ(ctx().LignesReservees[0], "hache");
    EXPECT_EQ(ctx().LignesReservees[1], "r8");
    EXPECT_EQ(ctx().OptionsDemarrage, "r9");
    EXPECT_EQ(octets, "Arial\r\nABC\r\nXYZ\r\nW  \r\n\x80\x80 \r\n\x80\r\nN\r\nhache\r\nr8\r\nr9\r\n");
}

TEST_F(Parametres, DesLignesSixEtDixVidesDonnentDesBlancs)
{
    ecrireTexteBrut(ini(), "Arial\r\nABC\r\n\x80  \r\n\x80  \r\nE  \r\n\r\n" + std::string(kHache) + "\r\nr8\r\nr9\r\n\r\n");
    const std::string octets = demarrerPuisRelire();
    EXPECT_EQ(ctx().TableDevises[1].Correspondance, " ");
    EXPECT_EQ(ctx().OptionsDemarrage, "  ");
    EXPECT_TRUE(AstuceAuDemarrage(ctx()));
    EXPECT_TRUE(TableauDeBordAuChargement(ctx()));
    // The stored password is kept as an opaque text.
    EXPECT_EQ(ctx().MotDePasseLogiciel, kHache);
    EXPECT_EQ(octets, "Arial\r\nABC\r\n\x80  \r\n\x80  \r\nE  \r\n \r\n" + std::string(kHache) + "\r\nr8\r\nr9\r\n  \r\n");
}

TEST_F(Parametres, DesSymbolesTousBlancsRedeviennentLEuro)
{
    ecrireTexteBrut(ini(), "Arial\r\nABC\r\n   \r\n\r\n   \r\nN\r\n");
    (void)demarrerPuisRelire();
    EXPECT_EQ(ctx().TableDevises[1].Symboles, "€  €  €  ");
    EXPECT_EQ(ctx().TableDevises[1].Correspondance, "N");
}

// A second copy started on the folder of a running one (from another build)
// ends with message 87 having written nothing there: neither the settings nor
// the running copy's catalogues. The message is read from the folder's
// catalogue, else from this program's own, never created in the folder.
// Once the first copy ends, the next start installs this program's data.
TEST_F(Parametres, UneSecondeCopieEchoueSansToucherAuDossierDuProgramme)
{
    const std::string reglages = "Arial\r\nABC\r\n";
    ecrireTexteBrut(ini(), reglages);
    auto premiere = std::make_unique<Contexte>();
    premiere->DossierProgramme = m_programme;
    premiere->DossierDocuments = m_home / "Documents";
    ASSERT_FALSE(PrendreVerrou(*premiere).has_value());

    // No catalogue in the folder yet: message 87 in this program's words.
    const InstantaneDossier avant = PrendreInstantane(m_programme);
    Resultat r = InitialiserApplication(ctx());
    ASSERT_TRUE(r.has_value());
    EXPECT_EQ(r->message, kMsgProgrammeDejaLance);
    const MessageAAfficher installe = MessageDeFin(ctx(), r->message);
    EXPECT_EQ(installe.texte, LireBlocHP1(DossierDonneesInstallees() / "Messages.HP1", 87, "TARVO GESTION")->texte);
    EXPECT_EQ(FichiersDifferents(avant, PrendreInstantane(m_programme)), std::vector<std::string>{});

    // The running copy's data, as another build installed it.
    installerDonnees();
    ecrireTexteBrut(m_programme / "Messages.HP1", "'87\r\n16\r\nD\xe9j\xe0 ouvert\r\nLe premier exemplaire travaille.\r\n");
    const InstantaneDossier donnees = PrendreInstantane(m_programme);
    r = InitialiserApplication(ctx());
    ASSERT_TRUE(r.has_value());
    EXPECT_EQ(r->message, kMsgProgrammeDejaLance);
    EXPECT_EQ(MessageDeFin(ctx(), 87).texte, "Le premier exemplaire travaille.");
    EXPECT_EQ(FichiersDifferents(donnees, PrendreInstantane(m_programme)), std::vector<std::string>{});
    EXPECT_EQ(lireTexteBrut(ini()), reglages);
    EXPECT_EQ(ctx().SuffixeDossier, "");

    // Once the first copy ends, the lock is free again.
    premiere.reset();
    ASSERT_FALSE(InitialiserApplication(ctx()).has_value());
    EXPECT_EQ(lireTexteBrut(m_programme / "Messages.HP1"), lireTexteBrut(DossierDonneesInstallees() / "Messages.HP1"));
    EXPECT_EQ(ctx().SuffixeDossier, "ABC");
}

// A settings file that neither this program nor an older one writes is read as
// a missing one (no password asked of anybody), said, and set aside beside it
// before the start-up rewrites it; a sound one keeps its values and password,
// hashed or in the older clear form.
TEST_F(Parametres, UnFichierEndommageEstMisDeCoteEtLuCommeAbsent)
{
    const std::string debut = "Arial\r\nABC\r\n\x80  \r\n\x80  \r\n\x80  \r\nO\r\n";
    const std::string fin = "\r\nr8\r\nr9\r\nNN\r\n";
    std::string dixLignes;   // ten lines of bytes at random, no line end inside
    std::mt19937 hasard(62);
    for (int l = 0; l < 10; ++l) {
        for (int i = 0; i < 40; ++i) {
            char c;
            do c = static_cast<char>(hasard() & 0xFF); while (c == '\r' || c == '\n');
            dixLignes += c;
        }
        dixLignes += "\r\n";
    }
    std::string x;
    for (int i = 0; i < 100000; ++i) x += "x\r\n";
    const std::string hache = kHache;
    struct Cas {
        const char* nom;
        std::string octets;
        bool endommage;
        std::string motDePasse;   // as held
        std::string saisie;       // what opens it
    };
    const Cas cas[] = {
        {"100 000 lignes de x", x, true, "", ""},
        {"dix lignes d'octets au hasard", dixLignes, true, "", ""},
        {"vingt lignes d'octets au hasard", dixLignes + dixLignes, true, "", ""},
        {"une onzième ligne", debut + "TRESOR" + fin + "x\r\n", true, "", ""},
        {"onze caractères en clair", debut + "TRESORTRESO" + fin, true, "", ""},
        {"un caractère de commande", debut + "TRE\x01OR" + fin, true, "", ""},
        {"une empreinte coupée", debut + hache.substr(0, hache.size() - 2) + fin, true, "", ""},
        {"une empreinte altérée", debut + "$argon2id$v=19$m=65536;t=2;p=1$naSmIeWFSyBoVcJGo5iiXQ$Jx!vQIHmIrzrcOZ+iYhna5wTOL5FF8ehMI9g6LvOmf0" + fin, true, "", ""},
        {"une empreinte", debut + hache + fin, false, hache, "ABC"},
        {"un mot de passe en clair", debut + "tresor" + fin, false, "tresor", "TRESOR"},
        {"dix caractères en clair", debut + "\x80" "BCDEFGHIJ" + fin, false, "€BCDEFGHIJ", "€BCDEFGHIJ"},
        {"sans mot de passe, des lignes vides à la fin", debut + fin + "\r\n  \r\n", false, "", ""},
        {"trois lignes", "Arial\r\nABC\r\nEUR\r\n", false, "", ""},
    };
    const fs::path copie = ini().string() + ".endommage";
    for (const Cas& c : cas) {
        SCOPED_TRACE(c.nom);
        fs::remove(copie);
        ecrireTexteBrut(ini(), c.octets);
        Contexte demarre;
        demarre.DossierProgramme = m_programme;
        demarre.DossierDocuments = m_home / "Documents";
        ASSERT_FALSE(InitialiserApplication(demarre).has_value());
        EXPECT_EQ(demarre.MotDePasseLogiciel, c.motDePasse);
        EXPECT_EQ(MotDePasseDefini(demarre), !c.motDePasse.empty());
        if (c.endommage) {
            ASSERT_EQ(demarre.AvisEnAttente.size(), 1u);
            const Erreur& avis = demarre.AvisEnAttente.front();
            EXPECT_EQ(avis.message, kDebutMessagesHP2 + kHp2ParametresEndommages);
            EXPECT_EQ(avis.mots, (std::vector<std::string>{ini().string(), copie.string()}));
            EXPECT_EQ(lireTexteBrut(copie), c.octets);
            EXPECT_EQ(demarre.SuffixeDossier, "");   // as with no file: message 2
            EXPECT_EQ(lireTexteBrut(ini()), "Times New Roman\r\n\r\n\x80  \r\n\x80  \r\n\x80  \r\nO\r\n\r\n\r\n\r\nNO\r\n");
        } else {
            EXPECT_TRUE(demarre.AvisEnAttente.empty());
            EXPECT_FALSE(fs::exists(copie));
            EXPECT_EQ(demarre.SuffixeDossier, "ABC");
            if (!c.saisie.empty()) {
                EXPECT_TRUE(VerifierMotDePasse(demarre, c.saisie));
            }
        }
    }
}

// A settings file cut inside its stored hash (a power cut while it was
// written, a disk that lost its end) holds on line 7 only the hash's start:
// taken for an older clear password, it would refuse the real one at every
// start. Cut anywhere in the hash, the file is damaged: set aside, said, and
// read as a missing one.
TEST_F(Parametres, UnFichierCoupeDansLEmpreinteEstEndommage)
{
    const std::string debut = "Arial\r\nABC\r\n\x80  \r\n\x80  \r\n\x80  \r\nO\r\n";
    const std::string hache = kHache;
    const fs::path copie = ini().string() + ".endommage";
    for (const std::size_t coupe : {std::size_t(1), std::size_t(2), std::size_t(5), std::size_t(9), std::size_t(10), std::size_t(11),
                                    std::size_t(30), hache.size() - 1}) {
        SCOPED_TRACE(testing::Message() << "coupé après " << coupe << " caractères : " << hache.substr(0, coupe));
        fs::remove(copie);
        const std::string octets = debut + hache.substr(0, coupe);
        EXPECT_TRUE(DommageParametres(octets).has_value());
        ecrireTexteBrut(ini(), octets);
        Contexte demarre;
        demarre.DossierProgramme = m_programme;
        demarre.DossierDocuments = m_home / "Documents";
        ASSERT_FALSE(InitialiserApplication(demarre).has_value());
        EXPECT_FALSE(MotDePasseDefini(demarre)) << demarre.MotDePasseLogiciel;
        ASSERT_EQ(demarre.AvisEnAttente.size(), 1u);
        EXPECT_EQ(demarre.AvisEnAttente.front().message, kDebutMessagesHP2 + kHp2ParametresEndommages);
        EXPECT_EQ(lireTexteBrut(copie), octets);
        EXPECT_EQ(lireTexteBrut(ini()), "Times New Roman\r\n\r\n\x80  \r\n\x80  \r\n\x80  \r\nO\r\n\r\n\r\n\r\nNO\r\n");
    }
}

// A copy kept by an earlier start is never replaced by another damaged file;
// with no free name left, the damaged file stays in place, unreplaced, and the
// start-up says so.
// A reserved line that opens a quote and never closes it is one value, to
// the end of its line: the rewrite keeps ten lines, and start after start
// the file stays sound, its password and its other lines as they were.
TEST_F(Parametres, UneGuillemetOuverteNeDepassePasSaLigne)
{
    const std::string debut = "Arial\r\nABC\r\n\x80  \r\n\x80  \r\n\x80  \r\nO\r\ntresor\r\n";
    ecrireTexteBrut(ini(), debut + "\"r8 ouverte\r\nr9\r\nNN\r\n");
    for (int demarrage = 1; demarrage <= 3; ++demarrage) {
        SCOPED_TRACE(testing::Message() << "démarrage " << demarrage);
        Contexte demarre;
        demarre.DossierProgramme = m_programme;
        demarre.DossierDocuments = m_home / "Documents";
        ASSERT_FALSE(InitialiserApplication(demarre).has_value());
        EXPECT_TRUE(demarre.AvisEnAttente.empty());
        EXPECT_EQ(demarre.MotDePasseLogiciel, "tresor");
        EXPECT_EQ(demarre.LignesReservees, (std::array<std::string, 2>{"r8 ouverte", "r9"}));
        EXPECT_EQ(demarre.OptionsDemarrage, "NN");
        EXPECT_EQ(lireTexteBrut(ini()), debut + "r8 ouverte\r\nr9\r\nNN\r\n");
        EXPECT_FALSE(fs::exists(ini().string() + ".endommage"));
        demarre.fichier(Fic_Verrou).fermer();
    }
    // A value that holds a line end all the same is written up to it.
    ctx().LignesReservees = {"un\r\ndeux", "trois\nquatre"};
    ctx().OptionsDemarrage = "ON";
    const std::string ecrits = OctetsParametres(ctx());
    EXPECT_TRUE(ecrits.ends_with("\r\nun\r\ntrois\r\nON\r\n")) << ecrits;
    EXPECT_EQ(std::count(ecrits.begin(), ecrits.end(), '\n'), 10);
}

TEST_F(Parametres, UneCopieDejaGardeeResteEtSansNomLibreLeFichierResteEnPlace)
{
    std::string endommage;
    for (int i = 0; i < 12; ++i) endommage += "x\r\n";
    const fs::path premiere = ini().string() + ".endommage";
    ecrireTexteBrut(premiere, "copie d'un autre jour");
    ecrireTexteBrut(ini(), endommage + "1");
    (void)demarrerPuisRelire();
    EXPECT_EQ(lireTexteBrut(premiere), "copie d'un autre jour");
    EXPECT_EQ(lireTexteBrut(ini().string() + ".endommage-2"), endommage + "1");
    ctx().fichier(Fic_Verrou).fermer();

    for (int n = 3; n <= kCopiesEndommagees; ++n)
        ecrireTexteBrut(ini().string() + ".endommage-" + std::to_string(n), "autre");
    ecrireTexteBrut(ini(), endommage + "2");
    Contexte demarre;
    demarre.DossierProgramme = m_programme;
    demarre.DossierDocuments = m_home / "Documents";
    ASSERT_FALSE(InitialiserApplication(demarre).has_value());
    EXPECT_EQ(lireTexteBrut(ini()), endommage + "2");
    EXPECT_TRUE(demarre.MotDePasseLogiciel.empty());
    ASSERT_EQ(demarre.AvisEnAttente.size(), 1u);
    EXPECT_EQ(demarre.AvisEnAttente.front().message, kDebutMessagesHP2 + kHp2ParametresNonRemplaces);
    EXPECT_EQ(demarre.AvisEnAttente.front().mots.at(0), ini().string());
    // The exit does not replace it either.
    const Resultat sortie = TerminerApplication(demarre);
    ASSERT_TRUE(sortie.has_value());
    EXPECT_EQ(sortie->message, kDebutMessagesHP2 + kHp2ParametresNonRemplaces);
    EXPECT_EQ(lireTexteBrut(ini()), endommage + "2");
}

// The exit's rewrite keeps a settings file damaged since the start beside it.
TEST_F(Parametres, LaSortieGardeUnFichierEndommageEntreTemps)
{
    ASSERT_FALSE(InitialiserApplication(ctx()).has_value());
    std::string x;
    for (int i = 0; i < 20; ++i) x += "x\r\n";
    ecrireTexteBrut(ini(), x);
    ASSERT_FALSE(TerminerApplication(ctx()).has_value());
    EXPECT_EQ(lireTexteBrut(ini().string() + ".endommage"), x);
    EXPECT_TRUE(lireTexteBrut(ini()).starts_with("Times New Roman\r\n"));
}

// The start-up's rewrite that fails (here its temporary is a folder) is said,
// and the start-up goes on.
TEST_F(Parametres, UneReecritureImpossibleAuDemarrageEstSignalee)
{
    ecrireTexteBrut(ini(), "Arial\r\nABC\r\n");
    fs::create_directories(m_programme / "TARVO.INI.tmp~" / "plein");
    ASSERT_FALSE(InitialiserApplication(ctx()).has_value());
    ASSERT_EQ(ctx().AvisEnAttente.size(), 1u);
    EXPECT_EQ(ctx().AvisEnAttente.front().message, kMsgErreurFichier);
    EXPECT_EQ(ctx().AvisEnAttente.front().mots.at(0), "TARVO.INI");
    EXPECT_EQ(ctx().SuffixeDossier, "ABC");
    EXPECT_EQ(lireTexteBrut(ini()), "Arial\r\nABC\r\n");
}

TEST_F(Parametres, LaSortieReecritLesParametresEtGardeLeVerrou)
{
    ASSERT_FALSE(InitialiserApplication(ctx()).has_value());
    ctx().SuffixeDossier = "ZZ9";
    ASSERT_FALSE(TerminerApplication(ctx()).has_value());
    EXPECT_TRUE(lireTexteBrut(ini()).starts_with("Times New Roman\r\nZZ9\r\n"));
    // Closing the data files never lets a second copy start.
    Contexte seconde;
    seconde.DossierProgramme = m_programme;
    EXPECT_TRUE(PrendreVerrou(seconde).has_value());
}

// A settings file that the disk will not give (its opening or its read
// refused) is neither damaged nor missing: taken for either, its password
// would be gone and the defaults written over it. The start ends on the
// failure, naming the file, with the file as it was, nothing set aside; the
// exit does not write it either.
TEST_F(Parametres, UnFichierIllisibleArreteLeDemarrageSansYToucher)
{
    const std::string reglages = "Arial\r\nABC\r\n\x80  \r\n\x80  \r\n\x80  \r\nO\r\n" + std::string(kHache) + "\r\n\r\n\r\nNN\r\n";
    for (const AppelLecture appel : {AppelLecture::Ouverture, AppelLecture::Lecture}) {
        SCOPED_TRACE(appel == AppelLecture::Ouverture ? "ouverture refusée" : "lecture refusée");
        ecrireTexteBrut(ini(), reglages);
        Contexte demarre;
        demarre.DossierProgramme = m_programme;
        demarre.DossierDocuments = m_home / "Documents";
        Resultat r;
        {
            const PanneLecture panne(EchouerSur(appel, "TARVO.INI", EIO));
            r = InitialiserApplication(demarre);
        }
        ASSERT_TRUE(r.has_value());
        EXPECT_EQ(r->message, kDebutMessagesHP2 + kHp2ParametresIllisibles);
        EXPECT_EQ(r->mots, (std::vector<std::string>{ini().string(), std::strerror(EIO)}));
        EXPECT_TRUE(demarre.AvisEnAttente.empty());
        EXPECT_TRUE(demarre.MotDePasseLogiciel.empty());
        EXPECT_EQ(lireTexteBrut(ini()), reglages);
        EXPECT_FALSE(fs::exists(ini().string() + ".endommage"));

        demarre.SuffixeDossier = "ZZ9";
        const Resultat sortie = TerminerApplication(demarre);
        ASSERT_TRUE(sortie.has_value());
        EXPECT_EQ(sortie->message, kDebutMessagesHP2 + kHp2ParametresIllisibles);
        EXPECT_EQ(lireTexteBrut(ini()), reglages);
        EXPECT_FALSE(fs::exists(ini().string() + ".endommage"));
    }
}

// At the exit, a file that cannot be read to tell whether this program wrote
// it is not replaced, nor set aside: said, it is read again at the next start.
TEST_F(Parametres, UnFichierIllisibleALaSortieNEstPasRemplace)
{
    ASSERT_FALSE(InitialiserApplication(ctx()).has_value());
    const std::string avant = lireTexteBrut(ini());
    ctx().SuffixeDossier = "ZZ9";
    Resultat sortie;
    {
        const PanneLecture panne(EchouerSur(AppelLecture::Lecture, "TARVO.INI", EIO));
        sortie = TerminerApplication(ctx());
    }
    ASSERT_TRUE(sortie.has_value());
    EXPECT_EQ(sortie->message, kDebutMessagesHP2 + kHp2ParametresNonRelus);
    EXPECT_EQ(sortie->mots, (std::vector<std::string>{ini().string(), std::strerror(EIO)}));
    EXPECT_EQ(lireTexteBrut(ini()), avant);
    EXPECT_FALSE(fs::exists(ini().string() + ".endommage"));
}
