// Accounting dossiers on disk: suffix checks, creation with its fiscal-year
// slots, the identity rules, the version check, listing and deletion.
#include "storage/contexte.h"
#include "storage/dossier.h"
#include "storage/registre.h"
#include "support/dossier_temporaire.h"
#include "support/panne_lecture.h"
#include "storage/controle_enregistrements.h"
#include "storage/controle_dossier.h"

#include <cstring>
#include <functional>

#include <gtest/gtest.h>

namespace fs = std::filesystem;

namespace {

class Dossier : public DossierTemporaire {
protected:
    // Creates dossier `suffixe` as the dossier dialog does, keeping the proposed identity.
    void creer(const std::string& suffixe, const std::string& dateOuverture = "")
    {
        ASSERT_FALSE(DefinirSuffixe(ctx(), suffixe));
        ASSERT_FALSE(CreerDossier(ctx()));
        ctx().DossierCourant = IdentiteParDefaut(ctx().DateDuJour);
        SaisieIdentite s;
        s.nom = "Les Amis du Vieux Moulin";
        s.dateOuverture = dateOuverture.empty() ? ctx().DossierCourant.DateOuverture : dateOuverture;
        s.secteurs = "1";
        ASSERT_FALSE(EnregistrerIdentite(ctx(), s));
        ASSERT_FALSE(CreerExercices(ctx()));
        ASSERT_FALSE(CreerDossiersDocuments(ctx()));
    }
};

} // namespace

TEST(SuffixeDossier, SeulesTroisCapitalesOuChiffresSontAcceptees)
{
    for (const char* bon : {"ABC", "ZZ9", "000"}) EXPECT_TRUE(SuffixeValide(bon)) << bon;
    for (const char* mauvais : {"", "AB", "ABCD", "abc", "A-B", "A B", "../", "A/B", "..A", "É12", "AB\n"})
        EXPECT_FALSE(SuffixeValide(mauvais)) << mauvais;
}

// Text pasted into the suffix box goes through the same filter as typed keys.
TEST(SuffixeDossier, UnTexteColleEstFiltre)
{
    struct Cas { const char* colle; const char* garde; };
    const Cas cas[] = {
        {"abc", "ABC"}, {"../etc/passwd", "ETC"}, {"a b-c", "ABC"}, {"zz9xyz", "ZZ9"},
        {"é1\t", "E1"}, {"/\\..", ""}, {"a\r\nb", "AB"},
    };
    for (const Cas& c : cas) EXPECT_EQ(FiltrerSuffixe(c.colle), c.garde) << c.colle;
}

TEST_F(Dossier, UnSuffixeInvalideNeDonneAucunChemin)
{
    EXPECT_TRUE(DefinirSuffixe(ctx(), "../"));
    EXPECT_TRUE(ctx().CheminDossier.empty());
    EXPECT_TRUE(CheminDossierDe(ctx(), "A/B").empty());
    ctx().SuffixeDossier = "..";   // set behind the check's back
    EXPECT_TRUE(CreerDossier(ctx()));
    EXPECT_TRUE(CreerExercices(ctx()));
    EXPECT_TRUE(CreerDossiersDocuments(ctx()));
    EXPECT_TRUE(SupprimerDossier(ctx(), ".."));
    EXPECT_TRUE(fs::exists(m_programme));
}

TEST_F(Dossier, CreationDeZZ9Le15Juin2024)
{
    ctx().DateDuJour = "15/06/24";
    const Enr_IdentiteDossier propose = IdentiteParDefaut(ctx().DateDuJour);
    EXPECT_EQ(propose.Nom, "<NOUVEAU DOSSIER>");
    EXPECT_EQ(propose.DateOuverture, "01/01/24");
    EXPECT_EQ(propose.MaxSecteurs, 1);
    EXPECT_EQ(propose.Devise, 1);
    EXPECT_EQ(propose.VersionDonnees, 70);
    creer("ZZ9");

    const fs::path dossier = m_programme / "S-TVB.ZZ9";
    ASSERT_TRUE(fs::is_directory(dossier));
    EXPECT_EQ(fs::file_size(dossier / "S-TVB_NM.ZZ9"), 141u);
    const std::string exercices = lireTexteBrut(dossier / "S-TVB_EX.ZZ9");
    ASSERT_EQ(exercices.size(), 2574u);
    EXPECT_EQ(exercices.substr(0, 26), "01/01/24  /  /    /  /  10");
    for (int n = 1; n < 99; ++n)
        ASSERT_EQ(exercices.substr(std::size_t(n) * 26, 26), "  /  /    /  /    /  /  00") << "année " << n + 1;
    for (const char* sous : {"Factures", "Commandes", "Association"})
        EXPECT_TRUE(fs::is_directory(m_home / "Documents" / "Ru dorirur" / "ZZ9" / sous)) << sous;

    // A second run over an existing file 7 leaves it as it is.
    ctx().DossierCourant.DateOuverture = "01/01/30";
    ASSERT_FALSE(CreerExercices(ctx()));
    EXPECT_EQ(lireTexteBrut(dossier / "S-TVB_EX.ZZ9"), exercices);
}

TEST_F(Dossier, LaDateDOuvertureEstRameneeAuPremierDuMois)
{
    creer("ABC", "15/03/24");
    EXPECT_EQ(ctx().DossierCourant.DateOuverture, "01/03/24");
    EXPECT_EQ(lireTexteBrut(m_programme / "S-TVB.ABC" / "S-TVB_EX.ABC").substr(0, 8), "01/03/24");
    int64_t longueur = 0;
    ASSERT_FALSE(LireIdentite(ctx(), longueur));
    EXPECT_EQ(ctx().DossierCourant.DateOuverture, "01/03/24");
    EXPECT_EQ(longueur, 141);
}

TEST_F(Dossier, UneIdentiteFausseNEstPasEcrite)
{
    ASSERT_FALSE(DefinirSuffixe(ctx(), "ABC"));
    ASSERT_FALSE(CreerDossier(ctx()));
    ctx().DossierCourant = IdentiteParDefaut("15/06/24");
    struct Cas { const char* secteurs; const char* date; int message; };
    const Cas cas[] = {{"0", "01/01/24", 45}, {"10", "01/01/24", 45}, {"", "01/01/24", 45},
                       {"2", "31/02/24", 35}, {"2", "", 35}};
    for (const Cas& c : cas) {
        SaisieIdentite s;
        s.secteurs = c.secteurs;
        s.dateOuverture = c.date;
        const Resultat r = EnregistrerIdentite(ctx(), s);
        ASSERT_TRUE(r) << c.secteurs << " " << c.date;
        EXPECT_EQ(r->message, c.message);
    }
    EXPECT_FALSE(fs::exists(m_programme / "S-TVB.ABC" / "S-TVB_NM.ABC"));
}

TEST_F(Dossier, LaVersionDesDonneesDecideDeLaConversion)
{
    creer("ABC");
    int16_t version = 0;
    EXPECT_EQ(VerifierVersion(ctx(), version), EtatVersion::AJour);
    EXPECT_EQ(version, 70);

    ctx().DossierCourant.VersionDonnees = 71;
    ASSERT_FALSE(EcrireIdentite(ctx()));
    EXPECT_EQ(VerifierVersion(ctx(), version), EtatVersion::TropRecente);
    EXPECT_EQ(version, 71);

    // The version is the 16-bit number of bytes 140 and 141: an identity file of
    // 140 bytes holds its first byte only (70 here) and is of an older layout.
    ctx().DossierCourant.VersionDonnees = 70;
    ASSERT_FALSE(EcrireIdentite(ctx()));
    const fs::path identite = m_programme / "S-TVB.ABC" / "S-TVB_NM.ABC";
    for (const std::uintmax_t taille : {std::uintmax_t{140}, std::uintmax_t{139}}) {
        SCOPED_TRACE(taille);
        fs::resize_file(identite, taille);
        EXPECT_EQ(VerifierVersion(ctx(), version), EtatVersion::AConvertir);
        EXPECT_EQ(version, 0);
    }
}

// An empty folder is an abandoned creation: removed, unless a copy of the
// dossier lies beside it, which the start has spoken of: then kept and listed
// without a name. A folder that holds other files without its identity is a
// dossier that cannot be read: kept, listed without a name and named in one
// notice.
TEST_F(Dossier, LaListeRetireLesDossiersVidesEtNommeCeuxSansIdentite)
{
    creer("BAT");
    creer("ABC");
    ctx().DossierCourant.Devise = 0;
    ASSERT_FALSE(EcrireIdentite(ctx()));
    fs::create_directories(m_programme / "S-TVB.VID");                 // empty: removed
    fs::create_directories(m_programme / "S-TVB.GAR");                 // other files: kept, listed
    ecrireTexteBrut(m_programme / "S-TVB.GAR" / "notes.txt", "x");
    fs::create_directories(m_programme / "S-TVB.a-b");                 // not a suffix: ignored
    fs::create_directories(m_programme / "S-TVB.KEP");                 // a copy kept aside beside it: kept
    fs::create_directories(m_programme / "S-TVB.KEP.conserve-2");
    fs::create_directories(m_programme / "S-TVB.RST");                 // an empty identity beside a restore's copy
    ecrireTexteBrut(m_programme / "S-TVB.RST" / "S-TVB_NM.RST", "");
    fs::create_directories(m_programme / "S-TVB.RST.restauration~");
    fs::create_directories(m_programme / "S-TVB.VID.copie");           // no copy the start leaves

    std::vector<LigneDossier> lignes;
    ASSERT_FALSE(ListerDossiers(ctx(), lignes));
    ASSERT_EQ(lignes.size(), 5u);
    for (const std::size_t k : {3u, 4u}) {
        EXPECT_EQ(lignes[k].code, k == 3 ? "KEP" : "RST");
        EXPECT_EQ(lignes[k].nom, "");
        EXPECT_FALSE(lignes[k].illisible);
    }
    EXPECT_TRUE(fs::is_directory(m_programme / "S-TVB.KEP"));
    EXPECT_TRUE(fs::exists(m_programme / "S-TVB.RST" / "S-TVB_NM.RST"));
    EXPECT_EQ(lignes[0].code, "ABC");
    EXPECT_EQ(lignes[0].nom, "Les Amis du Vieux Moulin");
    EXPECT_EQ(lignes[0].devise, 0);
    EXPECT_EQ(lignes[1].code, "BAT");
    EXPECT_EQ(lignes[1].devise, 1);
    EXPECT_FALSE(lignes[1].illisible);
    EXPECT_EQ(lignes[2].code, "GAR");
    EXPECT_EQ(lignes[2].nom, "");
    ASSERT_TRUE(lignes[2].illisible);
    EXPECT_EQ(lignes[2].illisible->fichier, "S-TVB_NM.GAR");
    EXPECT_FALSE(fs::exists(m_programme / "S-TVB.VID"));
    EXPECT_FALSE(fs::exists(m_programme / "S-TVB.GAR" / "S-TVB_NM.GAR"));
    EXPECT_TRUE(fs::exists(m_programme / "S-TVB.GAR" / "notes.txt"));
    EXPECT_TRUE(fs::exists(m_programme / "S-TVB.a-b"));

    const std::optional<Erreur> avis = AvisDossiersIllisibles(lignes);
    ASSERT_TRUE(avis);
    EXPECT_EQ(avis->message, kDebutMessagesHP2 + kHp2DossiersIllisibles);
    EXPECT_EQ(avis->mots.at(0), "dossier GAR (S-TVB_NM.GAR : fichier absent)");
}

// A dossier folder (a link to it, here) whose status cannot be read is
// listed as unreadable, neither left out of the list nor removed.
TEST_F(Dossier, UnDossierDontLEtatEstIlliseEstListeCommeIllisible)
{
    const fs::path ailleurs = m_programme.parent_path() / "ailleurs";
    fs::create_directories(ailleurs / "S-TVB.LNK");
    fs::create_symlink(ailleurs / "S-TVB.LNK", m_programme / "S-TVB.LNK");
    std::vector<LigneDossier> lignes;
    {
        const PanneLecture panne(EchouerSur(AppelLecture::Etat, "S-TVB.LNK", EIO, 1, true));
        EXPECT_FALSE(ListerDossiers(ctx(), lignes));
        EXPECT_GT(panne.echecs(), 0);
    }
    ASSERT_EQ(lignes.size(), 1u) << "le dossier manque à la liste";
    EXPECT_EQ(lignes[0].code, "LNK");
    ASSERT_TRUE(lignes[0].illisible);
    EXPECT_NE(DecrireDommage(*lignes[0].illisible).find(std::strerror(EIO)), std::string::npos)
        << DecrireDommage(*lignes[0].illisible);
    EXPECT_TRUE(fs::is_symlink(m_programme / "S-TVB.LNK"));
    EXPECT_TRUE(fs::is_directory(ailleurs / "S-TVB.LNK"));
}

// The fiscal-year slots of a new dossier are never written over a dossier
// whose list of years was lost: the years' dates would go, and every year
// but the first with them.
TEST_F(Dossier, LesCreneauxDExercicesNeRemplacentPasUneListePerdue)
{
    creer("ABC");
    const fs::path dossier = m_programme / "S-TVB.ABC";
    ecrireTexteBrut(dossier / "LGN70-2.ABC", "");
    for (const bool vider : {false, true}) {
        SCOPED_TRACE(vider);
        if (vider) ecrireTexteBrut(dossier / "S-TVB_EX.ABC", "");
        else fs::remove(dossier / "S-TVB_EX.ABC");
        const Resultat r = CreerExercices(ctx());
        ASSERT_TRUE(r);
        EXPECT_EQ(r->message, kDebutMessagesHP2 + kHp2FichierEndommage);
        EXPECT_EQ(r->mots.at(0), "S-TVB_EX.ABC");
        EXPECT_NE(r->mots.at(1).find("LGN70-2.ABC"), std::string::npos) << r->mots.at(1);
        EXPECT_EQ(fs::exists(dossier / "S-TVB_EX.ABC"), vider);
        if (vider) {
            EXPECT_EQ(fs::file_size(dossier / "S-TVB_EX.ABC"), 0u);
        }
    }
    // Without any year's file the dossier is new: its slots are made.
    fs::remove(dossier / "LGN70-2.ABC");
    ASSERT_FALSE(CreerExercices(ctx()));
    EXPECT_EQ(fs::file_size(dossier / "S-TVB_EX.ABC"), 2574u);
}

// A folder's listing that the disk stops part way is said, naming the folder,
// and never throws through the dossier dialog nor passes for the whole
// folder: a dossier whose identity is empty is then neither removed as an
// abandoned creation nor opened as a new dossier, a lost list of years is
// not replaced by a new dossier's, a deletion is not said made.
TEST_F(Dossier, UneListeCoupeeParLeDisqueEstDite)
{
    creer("ABC");
    creer("DEF");
    const fs::path abc = m_programme / "S-TVB.ABC";
    ecrireTexteBrut(abc / "LGN70-1.ABC", "x");
    struct Cas {
        const char* nom;
        fs::path dossier;   // the folder whose listing fails from its `rang`-th step (past its first entries)
        int rang;
        std::function<void()> preparer;
        std::function<Resultat()> agir;
        std::function<void()> verifier;
    };
    std::vector<LigneDossier> lignes;
    const Cas cas[] = {
        {"liste des dossiers", m_programme, 4, [] {},
         [&] { return ListerDossiers(ctx(), lignes); }, [] {}},
        {"dossier sans identité dans la liste", abc, 1, [&] { fs::resize_file(abc / "S-TVB_NM.ABC", 0); },
         [&]() -> Resultat {
             if (Resultat r = ListerDossiers(ctx(), lignes)) return r;
             const auto l = std::find_if(lignes.begin(), lignes.end(), [](const LigneDossier& x) { return x.code == "ABC"; });
             if (l == lignes.end() || !l->illisible) return std::nullopt;
             return ErreurDommage(*l->illisible);
         },
         [&] { EXPECT_TRUE(fs::exists(abc / "S-TVB_NM.ABC")); }},
        {"ouverture d'un dossier sans identité", abc, 1, [&] { fs::resize_file(abc / "S-TVB_NM.ABC", 0); },
         [&]() -> Resultat {
             if (Resultat r = DefinirSuffixe(ctx(), "ABC")) return r;
             return ControlerOuvertureDossier(ctx());
         },
         [] {}},
        {"liste des exercices perdue", abc, 1, [&] { fs::remove(abc / "S-TVB_EX.ABC"); },
         [&]() -> Resultat {
             if (Resultat r = DefinirSuffixe(ctx(), "ABC")) return r;
             return CreerExercices(ctx());
         },
         [&] { EXPECT_FALSE(fs::exists(abc / "S-TVB_EX.ABC")); }},
        {"suppression", m_programme / "S-TVB.DEF", 2, [] {}, [&] { return SupprimerDossier(ctx(), "DEF"); },
         [&] { EXPECT_TRUE(fs::exists(m_programme / "S-TVB.DEF")); }},
    };
    FermerFichiers(ctx());
    const fs::path depart = m_racine->chemin() / "depart";
    fs::copy(m_programme, depart, fs::copy_options::recursive);
    for (const Cas& c : cas) {
        SCOPED_TRACE(c.nom);
        fs::remove_all(m_programme);
        fs::copy(depart, m_programme, fs::copy_options::recursive);
        c.preparer();
        Resultat r;
        {
            const PanneLecture panne(EchouerSur(AppelLecture::Liste, c.dossier.filename().string(), EIO, c.rang, true));
            try {
                r = c.agir();
            } catch (const std::exception& e) {
                ADD_FAILURE() << "exception: " << e.what();
            }
            EXPECT_GT(panne.echecs(), 0);
        }
        c.verifier();
        EXPECT_TRUE(r) << "dite faite";
        if (!r) continue;
        std::string mots;
        for (const std::string& m : r->mots) mots += m + " | ";
        EXPECT_NE(mots.find(std::strerror(EIO)), std::string::npos) << mots;
    }
}

TEST_F(Dossier, LaSuppressionGardeLeDossierDesDocuments)
{
    creer("ABC");
    creer("BAT");
    ASSERT_FALSE(SupprimerDossier(ctx(), "BAT"));
    EXPECT_TRUE(ctx().SuffixeDossier.empty());
    EXPECT_FALSE(fs::exists(m_programme / "S-TVB.BAT"));
    EXPECT_TRUE(fs::exists(m_programme / "S-TVB.ABC" / "S-TVB_NM.ABC"));
    EXPECT_TRUE(fs::is_directory(m_home / "Documents" / "Ru dorirur" / "BAT"));
    std::vector<LigneDossier> lignes;
    ASSERT_FALSE(ListerDossiers(ctx(), lignes));
    ASSERT_EQ(lignes.size(), 1u);
}

TEST_F(Dossier, LaListeDesStructuresManquanteEstCreee)
{
    std::vector<std::string> lignes;
    ASSERT_FALSE(LireListeStructures(ctx(), lignes));
    ASSERT_EQ(lignes, std::vector<std::string>{"Association"});
    EXPECT_EQ(lireTexteBrut(m_programme / "LIST-STR.TVB"), "Association\r\n");

    ecrireTexteBrut(m_programme / "LIST-STR.TVB", "Association\r\nSoci\xE9t\xE9 commerciale\r\n");
    std::vector<std::string> deux;
    ASSERT_FALSE(LireListeStructures(ctx(), deux));
    ASSERT_EQ(deux.size(), 2u);
    EXPECT_EQ(deux[1], "Société commerciale");
    EXPECT_EQ(TypeStructureValide(1, 2), 1);
    EXPECT_EQ(TypeStructureValide(2, 2), 0);
    EXPECT_EQ(TypeStructureValide(-1, 2), 0);
}

// A list that is there but cannot be read is named and never written over;
// one that cannot be written is named too. Either way the first type is
// offered.
TEST_F(Dossier, LaListeDesStructuresIllisibleEstNommeeEtGardee)
{
    const fs::path liste = m_programme / "LIST-STR.TVB";
    fs::create_directory(liste);   // read as root in CI: a folder in its place
    std::vector<std::string> lignes;
    const Resultat r = LireListeStructures(ctx(), lignes);
    ASSERT_TRUE(r);
    EXPECT_EQ(r->mots.at(0), "LIST-STR.TVB");
    EXPECT_EQ(lignes, std::vector<std::string>{"Association"});
    EXPECT_TRUE(fs::is_directory(liste));

    fs::remove(liste);
    ctx().DossierProgramme = m_programme / "absent";   // nowhere to write it
    lignes.clear();
    ASSERT_TRUE(LireListeStructures(ctx(), lignes));
    EXPECT_EQ(lignes, std::vector<std::string>{"Association"});
}

TEST_F(Dossier, LesSymbolesEuroSontEnCapitalesSurTroisCaracteres)
{
    DefinirSymbolesEuro(ctx(), "eur", "€", "euros", false);
    EXPECT_EQ(ctx().TableDevises[1].Symboles, "EUR€  EUR");
    EXPECT_EQ(ctx().TableDevises[1].Correspondance, "N");
    struct Cas { char32_t tape; char32_t garde; };
    for (const Cas c : {Cas{U'e', U'E'}, Cas{U'1', 0}, Cas{U'$', 0}, Cas{U'€', U'€'}, Cas{U'~', 0}, Cas{8, 8}}) {
        char32_t code = c.tape;
        FiltrerSymboleDevise(code);
        EXPECT_EQ(code, c.garde) << uint32_t(c.tape);
    }
}

TEST(AdresseWeb, SeulesLesAdressesHttpSontOuvertes)
{
    for (const char* bonne : {"http://tarvo.example", "https://tarvo.example/contact", " HTTPS://X.FR "})
        EXPECT_TRUE(AdresseWebSure(bonne)) << bonne;
    for (const char* mauvaise : {"", "file:///etc/passwd", "/usr/bin/xterm", "javascript:alert(1)",
                                 "mailto:a@b.fr", "http://", "https://a b", "smb://serveur/partage"})
        EXPECT_FALSE(AdresseWebSure(mauvaise)) << mauvaise;
}

TEST(ListeDossiers, UneToucheChoisitLeCodeSuivantParSonInitiale)
{
    const std::vector<std::string> codes = {"ABC", "BAT", "BOX"};
    EXPECT_EQ(LigneSuivanteParInitiale(codes, 1, U'B'), 2);
    EXPECT_EQ(LigneSuivanteParInitiale(codes, 2, U'b'), 1);
    EXPECT_EQ(LigneSuivanteParInitiale(codes, -1, U'a'), 0);
    EXPECT_EQ(LigneSuivanteParInitiale(codes, 0, U'A'), 0);
    EXPECT_EQ(LigneSuivanteParInitiale(codes, 0, U'Z'), -1);
    EXPECT_EQ(LigneSuivanteParInitiale({}, -1, U'A'), -1);
}
