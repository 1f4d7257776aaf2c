#include "storage/duplication.h"

#include "storage/dossier.h"
#include "storage/sauvegarde.h"

#include "storage/controle_enregistrements.h"
#include "storage/enr_dossier.h"
#include "storage/enr_ecriture.h"
#include "storage/fichier_donnees.h"
#include "storage/notes.h"
#include "storage/registre.h"
#include "ledger/soldes_dossier.h"
#include "support/dossier_temporaire.h"
#include "support/etapes_disque.h"
#include "support/exercices_exemple.h"
#include "support/instantane_dossier.h"
#include "support/panne_lecture.h"
#include "support/ventes_exemple.h"

#include <algorithm>
#include <cerrno>
#include <cstring>
#include <map>
#include <set>
#include <tuple>

namespace fs = std::filesystem;

class Duplication : public DossierTemporaire {
protected:
    void SetUp() override
    {
        DossierTemporaire::SetUp();
        preparerDossier(ctx(), "ABC");
        const fs::path d = ctx().CheminDossier;
        Enr_IdentiteDossier id;
        id.Nom = "ASSO";
        id.MaxSecteurs = 1;
        id.Devise = 0;
        id.VersionDonnees = 70;
        ecrireTexteBrut(d / "S-TVB_NM.ABC", ecrire(id));
        Enr_Exercice e1{"01/01/05", "31/12/05", "  /  /  ", "1", "0"};
        Enr_Exercice vide;
        std::string ex = ecrire(e1) + ecrire(vide);
        ecrireTexteBrut(d / "S-TVB_EX.ABC", ex);
        Enr_LigneEcriture l;
        l.Ecriture = 1;
        l.CompteG = 1;
        l.Debit = 655.957;
        Enr_LigneEcriture l2 = l;
        l2.Debit = 0;
        l2.Credit = 655.957;
        ecrireTexteBrut(d / "LGN70-1.ABC", ecrire(l) + ecrire(l2));
        ecrireTexteBrut(d / "ECR6-1.ABC", std::string(68, ' '));
        ecrireTexteBrut(d / "S-TVB_G2.ABC", "");   // an empty data file
        // One commercial dossier "XYZ" with one customer whose balance is 65.5957.
        std::string dos(542, ' ');
        std::memcpy(dos.data() + 539, "XYZ", 3);
        ecrireTexteBrut(d / "C983_DOS.ABC", dos);
        std::string client(620, ' ');
        const double solde = 65.5957;
        std::memcpy(client.data() + 193, &solde, 8);
        ecrireTexteBrut(d / "CLIEN_55.XYZ", client);
        ecrireTexteBrut(d / "Relances.XYZ", "Cher client,\r\n");
        for (const auto& e : fs::directory_iterator(d)) m_source[e.path().filename().string()] = lireTexteBrut(e.path());
    }

    double doubleA(const fs::path& p, std::size_t offset)
    {
        const std::string o = lireTexteBrut(p);
        double v = 0;
        std::memcpy(&v, o.data() + offset, 8);
        return v;
    }

    std::map<std::string, std::string> m_source;
};

TEST_F(Duplication, EnEurosLesMontantsSontDivisesEtLaSourceIntacte)
{
    std::vector<int> reconstruits;
    const RecalculSoldes reconstruire = [&](Contexte& c, int n) -> Resultat {
        EXPECT_EQ(c.SuffixeDossier, "NEW");
        reconstruits.push_back(n);
        return std::nullopt;
    };
    ASSERT_FALSE(DupliquerDossier(ctx(), "NEW", 6.55957, reconstruire).has_value());

    const fs::path n = m_programme / "S-TVB.NEW";
    EXPECT_EQ(ctx().SuffixeDossier, "NEW");
    EXPECT_EQ(ctx().CheminDossier, n);
    EXPECT_EQ(reconstruits, std::vector<int>{1});
    EXPECT_DOUBLE_EQ(doubleA(n / "LGN70-1.NEW", 14), 100.0);
    EXPECT_DOUBLE_EQ(doubleA(n / "LGN70-1.NEW", 82 + 22), 100.0);
    EXPECT_DOUBLE_EQ(doubleA(n / "CLIEN_55.XYZ", 193), 10.0);
    EXPECT_EQ(lire<Enr_IdentiteDossier>(lireTexteBrut(n / "S-TVB_NM.NEW")).Devise, 1);
    EXPECT_EQ(lireTexteBrut(n / "Relances.XYZ"), "Cher client,\r\n");
    EXPECT_TRUE(fs::exists(n / "S-TVB_G2.NEW"));
    EXPECT_EQ(fs::file_size(n / "S-TVB_G2.NEW"), 0u);
    EXPECT_FALSE(fs::exists(m_programme / "S-TVB.NEW.duplication~"));

    // The source is byte-identical.
    for (const auto& [nom, octets] : m_source) {
        SCOPED_TRACE(nom);
        EXPECT_EQ(lireTexteBrut(m_programme / "S-TVB.ABC" / nom), octets);
    }
}

// The working folder that a stopped copy left, which the disk cannot list
// whole, stops the copy with the disk's failure, not as a code already taken.
TEST_F(Duplication, UnDossierDeTravailQuiNeSeVidePasEstUnEchecDuDisque)
{
    const fs::path travail = m_programme / "S-TVB.CPY.duplication~";
    fs::create_directories(travail);
    ecrireTexteBrut(travail / "reste.txt", "reste");
    Resultat r;
    {
        const PanneLecture panne(EchouerSur(AppelLecture::Liste, travail.filename().string(), EIO, 1));
        r = DupliquerDossier(ctx(), "CPY", 1.0, {});
    }
    ASSERT_TRUE(r.has_value());
    ASSERT_EQ(r->message, kDebutMessagesHP2 + kHp2DuplicationNonFaite);
    EXPECT_NE(r->mots.at(1).find(std::strerror(EIO)), std::string::npos) << r->mots.at(1);
    EXPECT_FALSE(fs::exists(m_programme / "S-TVB.CPY"));
}

TEST_F(Duplication, UneCopieSimpleNeChangeAucunMontant)
{
    ASSERT_FALSE(DupliquerDossier(ctx(), "CPY", 1.0, {}).has_value());
    const fs::path n = m_programme / "S-TVB.CPY";
    EXPECT_EQ(lireTexteBrut(n / "LGN70-1.CPY"), m_source["LGN70-1.ABC"]);
    EXPECT_EQ(lire<Enr_IdentiteDossier>(lireTexteBrut(n / "S-TVB_NM.CPY")).Devise, 0);
}

// The lines of every synthesis document go with the copy, even those that a
// cut documents file no longer counts: the copy is as whole as its source.
TEST_F(Duplication, LesLignesDeChaqueDocumentDeSyntheseSontCopiees)
{
    const fs::path d = ctx().CheminDossier;
    ecrireTexteBrut(d / "S-TVB_DS.ABC", std::string(32 + 20, ' '));
    ecrireTexteBrut(d / "S-TVBS01.ABC", std::string(63, '1'));
    ecrireTexteBrut(d / "S-TVBS02.ABC", std::string(63, '2'));
    ASSERT_FALSE(DupliquerDossier(ctx(), "CPY", 1.0, {}).has_value());
    const fs::path n = m_programme / "S-TVB.CPY";
    EXPECT_EQ(lireTexteBrut(n / "S-TVB_DS.CPY"), std::string(32 + 20, ' '));
    EXPECT_EQ(lireTexteBrut(n / "S-TVBS01.CPY"), std::string(63, '1'));
    EXPECT_EQ(lireTexteBrut(n / "S-TVBS02.CPY"), std::string(63, '2'));
}

// A source whose notes lie partly in their archive and partly in files (a
// packing that was stopped): the copy holds them all.
TEST_F(Duplication, LaCopieGardeLesNotesDUnRegroupementInterrompu)
{
    const fs::path d = ctx().CheminDossier;
    ecrireTexteBrut(d / "NOTES_61.ABC", "<file>a.txt\r\nrangée\r\n");
    ecrireTexteBrut(d / "b.txt", "restée en fichier\r\n");
    ASSERT_FALSE(DupliquerDossier(ctx(), "CPY", 1.0, {}).has_value());
    const fs::path n = m_programme / "S-TVB.CPY";
    std::optional<Erreur> ecartees;
    ASSERT_FALSE(ExtraireNotes(n, "CPY", ecartees).has_value());
    EXPECT_FALSE(ecartees.has_value());
    EXPECT_EQ(lireTexteBrut(n / "a.txt"), "rangée\r\n");
    EXPECT_EQ(lireTexteBrut(n / "b.txt"), "restée en fichier\r\n");
}

// A failure while the copy is converted, or while it is made durable before
// or after it takes its name, leaves nothing of it, and the current dossier
// is unchanged. A copy that cannot give its name back is said made.
TEST_F(Duplication, UnEchecNeLaisseRienDeLaCopie)
{
    const RecalculSoldes echoue = [](Contexte&, int) -> Resultat { return Erreur{kMsgErreurFichier, {}, "panne"}; };
    ASSERT_TRUE(DupliquerDossier(ctx(), "NEW", 6.55957, echoue).has_value());
    EXPECT_FALSE(fs::exists(m_programme / "S-TVB.NEW"));
    EXPECT_FALSE(fs::exists(m_programme / "S-TVB.NEW.duplication~"));
    EXPECT_EQ(ctx().SuffixeDossier, "ABC");
    for (const EtapeDisque etape : {EtapeDisque::SynchroSysteme, EtapeDisque::SynchroDossier}) {
        {
            const EtapesEnregistrees panne(m_programme, {{etape, EIO}});
            ASSERT_TRUE(DupliquerDossier(ctx(), "NEW", 6.55957, {}).has_value());
        }
        EXPECT_FALSE(fs::exists(m_programme / "S-TVB.NEW"));
        EXPECT_FALSE(fs::exists(m_programme / "S-TVB.NEW.duplication~"));
        EXPECT_EQ(ctx().SuffixeDossier, "ABC");
    }
    // The copy's name cannot be given back.
    crochetEtapeDisque = [](EtapeDisque etape, const fs::path& chemin, const fs::path&) {
        if (etape == EtapeDisque::SynchroDossier) return EIO;
        return etape == EtapeDisque::Renommage && chemin.filename() == "S-TVB.NEW" ? EIO : 0;
    };
    const Resultat r = DupliquerDossier(ctx(), "NEW", 6.55957, {});
    crochetEtapeDisque = nullptr;
    ASSERT_TRUE(r.has_value());
    EXPECT_EQ(r->message, kDebutMessagesHP2 + kHp2DuplicationNonConfirmee);
    EXPECT_TRUE(fs::exists(m_programme / "S-TVB.NEW" / "S-TVB_NM.NEW"));
}

// Every file of the copy, its balances rebuilt, reaches the disk before the
// copy takes its name, and the name reaches the disk before the duplication
// is reported done.
TEST_F(Duplication, LaCopieEstSurLeDisqueAvantDePrendreSonNom)
{
    EtapesEnregistrees enregistrees(m_programme);
    const RecalculSoldes reconstruire = [&](Contexte&, int n) -> Resultat {
        enregistrees.noter("soldes " + std::to_string(n));
        return std::nullopt;
    };
    ASSERT_FALSE(DupliquerDossier(ctx(), "NEW", 6.55957, reconstruire).has_value());
    const std::vector<std::string>& e = enregistrees.etapes();
    ASSERT_GE(e.size(), 4u);
    EXPECT_EQ(std::vector<std::string>(e.end() - 3, e.end()),
              (std::vector<std::string>{"système S-TVB.NEW.duplication~", "renommage S-TVB.NEW.duplication~ > S-TVB.NEW",
                                        "dossier ."}));
    EXPECT_NE(std::find(e.begin(), e.end() - 3, "soldes 1"), e.end() - 3);
}

// A duplication stopped at any of its steps (a crash, or the machine
// switched off there), then the next start: the source is untouched, and
// the copy is either absent or whole under its name; nothing is left beside.
TEST_F(Duplication, UnArretAToutPointNeLaissePasDeCopieEntamee)
{
    const auto contenu = [](const fs::path& dossier) {
        std::map<std::string, std::string> r;
        for (const auto& f : fs::directory_iterator(dossier)) r[f.path().filename().string()] = lireTexteBrut(f.path());
        return r;
    };
    const auto noms = [this] {
        std::vector<std::string> r;
        for (const auto& f : fs::directory_iterator(m_programme)) r.push_back(f.path().filename().string());
        std::sort(r.begin(), r.end());
        return r;
    };
    const fs::path copie = m_programme / "S-TVB.NEW";
    const auto dupliquer = [this] { (void)DupliquerDossier(ctx(), "NEW", 6.55957, RecalculSoldes{}); };
    const int n = CompterEtapesDisque(dupliquer);
    ASSERT_GE(n, 4);
    const auto entiere = contenu(copie);
    ASSERT_TRUE(entiere.contains("S-TVB_NM.NEW"));
    ASSERT_FALSE(DefinirSuffixe(ctx(), "ABC").has_value());
    for (int k = 1; k <= n + 1; ++k) {
        SCOPED_TRACE(testing::Message() << "arrêt à l'étape " << k << " sur " << n);
        fs::remove_all(copie);
        ASSERT_EQ(ExecuterTueALEtape(dupliquer, k), k <= n);
        EXPECT_EQ(RetablirDossiersInterrompus(m_programme).size(), 0u);
        if (fs::exists(copie)) {
            EXPECT_EQ(noms(), (std::vector<std::string>{"S-TVB.ABC", "S-TVB.NEW"}));
            EXPECT_EQ(contenu(copie), entiere);
        } else {
            EXPECT_EQ(noms(), std::vector<std::string>{"S-TVB.ABC"});
        }
        if (k > n) {
            EXPECT_TRUE(fs::exists(copie));
        }
        EXPECT_EQ(contenu(ctx().CheminDossier), m_source);
    }
}

// The duplication only reads its source: a dossier without commercial
// dossiers gets no file of them made by the copy.
TEST_F(Duplication, LaSourceEstSeulementLue)
{
    const fs::path d = ctx().CheminDossier;
    fs::remove(d / "C983_DOS.ABC");
    const InstantaneDossier avant = PrendreInstantane(d);
    ASSERT_FALSE(DupliquerDossier(ctx(), "CPY", kTauxEuro, {}).has_value());
    EXPECT_EQ(FichiersDifferents(PrendreInstantane(d), avant), std::vector<std::string>{});
    EXPECT_FALSE(fs::exists(m_programme / "S-TVB.CPY" / "C983_DOS.CPY"));
}

TEST_F(Duplication, UnSuffixePrisOuInvalideEstRefuse)
{
    fs::create_directories(m_programme / "S-TVB.XYZ");
    for (const char* s : {"XYZ", "ABC", "ab1", "A/B", "..A", "ABCD"}) {
        SCOPED_TRACE(s);
        const Resultat r = DupliquerDossier(ctx(), s, 1.0, {});
        ASSERT_TRUE(r.has_value());
        EXPECT_EQ(r->message, kDebutMessagesHP2 + kMsgDossierExisteDeja);
    }
    // A copy that a start kept under the working name of the copy to make (no
    // other name was free) is never deleted for it: the code stays taken.
    const fs::path gardee = m_programme / "S-TVB.KEP.duplication~";
    fs::create_directories(gardee);
    ecrireTexteBrut(gardee / "S-TVB_NM.KEP", "gardée");
    ecrireTexteBrut(gardee / kSigneCopieGardee, "");
    const Resultat r = DupliquerDossier(ctx(), "KEP", 1.0, {});
    ASSERT_TRUE(r.has_value());
    EXPECT_EQ(r->message, kDebutMessagesHP2 + kMsgDossierExisteDeja);
    EXPECT_EQ(lireTexteBrut(gardee / "S-TVB_NM.KEP"), "gardée");
    EXPECT_FALSE(fs::exists(m_programme / "S-TVB.KEP"));
    EXPECT_EQ(ctx().SuffixeDossier, "ABC");
}

// A source that cannot be read, its list of years or its identity lost,
// gives no copy: without the list the years' files would not even be
// copied, and the copy would open as a new dossier. The source stays as it is.
TEST_F(Duplication, UnDossierIllisibleNEstPasCopie)
{
    const fs::path d = ctx().CheminDossier;
    struct Cas {
        const char* nom;
        const char* fichier;
        bool vider;
    };
    const Cas cas[] = {{"exercices supprimés", "S-TVB_EX.ABC", false},
                       {"exercices vidés", "S-TVB_EX.ABC", true},
                       {"identité supprimée", "S-TVB_NM.ABC", false}};
    for (const Cas& c : cas) {
        SCOPED_TRACE(c.nom);
        for (const auto& [nom, octets] : m_source) ecrireTexteBrut(d / nom, octets);
        if (c.vider) ecrireTexteBrut(d / c.fichier, "");
        else fs::remove(d / c.fichier);
        const InstantaneDossier avant = PrendreInstantane(d);
        const Resultat r = DupliquerDossier(ctx(), "CPY", 1.0, {});
        ASSERT_TRUE(r.has_value());
        EXPECT_EQ(r->message, kDebutMessagesHP2 + kHp2FichierEndommage);
        EXPECT_EQ(r->mots.at(0), c.fichier);
        EXPECT_FALSE(fs::exists(m_programme / "S-TVB.CPY"));
        EXPECT_EQ(FichiersDifferents(PrendreInstantane(d), avant), std::vector<std::string>{});
    }
}

// A franc dossier holding every kind of file that the duplication reads: two
// fiscal years (the second carrying the first's balances forward), a budget,
// a fixed asset, a synthesis document's lines, a commercial dossier with an
// article, a customer and an invoice, and a customer's note.
class DuplicationLectures : public VentesExemple {
protected:
    void SetUp() override
    {
        VentesExemple::SetUp();
        if (HasFatalFailure()) return;
        using namespace exemple;
        AjouterEcritureExemple(ctx(), "15/03/05", kVT, "1", "Vente",
                               {LigneExemple(kClients, 655.957, 0), LigneExemple(kPrestations, 0, 655.957)});
        CreerExerciceExemple(ctx(), 2, "01/01/06", "31/12/06");
        AjouterEcritureExemple(ctx(), "15/03/06", kHA, "2", "Achat",
                               {LigneExemple(kAchats, 131.1914, 0), LigneExemple(kBanque, 0, 131.1914)});
        const int16_t article = ajouterArticle("ART1", "Article");
        ajouterClient("C1", "CLIENT");
        ajouterPiece(SourceVentes::Factures, {ligne(article, 655.957, 1)});
        FermerFichiers(ctx());

        const fs::path d = ctx().CheminDossier;
        const std::string s = ctx().SuffixeDossier;
        Enr_IdentiteDossier id = lire<Enr_IdentiteDossier>(lireTexteBrut(d / ("S-TVB_NM." + s)));
        id.Devise = 0;
        ecrireTexteBrut(d / ("S-TVB_NM." + s), ecrire(id));
        const auto montant = [](std::size_t longueur, std::size_t offset) {
            std::string o(longueur, ' ');
            const double v = 655.957;
            std::memcpy(o.data() + offset, &v, 8);
            return o;
        };
        ecrireTexteBrut(d / ("S-BDG11." + s), montant(155, 59));
        ecrireTexteBrut(d / ("C201_IMM." + s), montant(887, 56));
        ecrireTexteBrut(d / ("S-TVBS01." + s), std::string(63, '1'));
        ecrireTexteBrut(d / (s + " - C1.txt"), "Client fidèle\r\n");
        m_avant = PrendreInstantane(d);
    }

    [[nodiscard]] Resultat dupliquer(double diviseur)
    {
        return DupliquerDossier(ctx(), "NEW", diviseur, RecalculerSoldesExercice);
    }
    [[nodiscard]] std::vector<std::string> dossiersDuProgramme() const
    {
        std::vector<std::string> noms;
        for (const auto& e : fs::directory_iterator(m_programme))
            if (e.path().filename().string().starts_with("S-TVB.")) noms.push_back(e.path().filename().string());
        std::sort(noms.begin(), noms.end());
        return noms;
    }

    InstantaneDossier m_avant;
};

// Every opening, status and read that a duplication (plain, then into
// euros) makes, failed in turn with an I/O error: a file that cannot be read
// is never taken for a missing one. Either the duplication is said failed,
// no copy listed nor left beside, the source as it was (its notes at most
// packed, as every leaving of the dossier does), or the read was made again
// and the copy is the very one made without the failure.
TEST_F(DuplicationLectures, UneLectureEchoueeNeDonneJamaisUneCopieDite)
{
    const fs::path d = ctx().CheminDossier;
    const std::string s = ctx().SuffixeDossier;
    const fs::path copie = m_programme / "S-TVB.NEW";
    const std::vector<std::string> dossiers = dossiersDuProgramme();
    for (const double diviseur : {1.0, kTauxEuro}) {
        SCOPED_TRACE(testing::Message() << "diviseur " << diviseur);
        Resultat r;
        const std::vector<AppelDisque> appels = AppelsDisque([&] { r = dupliquer(diviseur); });
        ASSERT_FALSE(r.has_value()) << r->message;
        const InstantaneDossier attendue = PrendreInstantane(copie);
        const InstantaneDossier regroupee = PrendreInstantane(d);
        // The fixture reaches every kind of file.
        for (const std::string& nom : {"ARTIC_55." + s, "CLIEN_55." + s, "C203_FCT." + s, "LGFCT_55." + s,
                                       std::string("NOTES_61.NEW"), std::string("S-BDG11.NEW"),
                                       std::string("C201_IMM.NEW"), std::string("S-TVBS01.NEW"),
                                       std::string("LGN70-2.NEW"), std::string("S-TVBG2.NEW")})
            EXPECT_TRUE(attendue.contains(nom)) << nom;
        fs::remove_all(copie);
        RemettreInstantane(d, m_avant);
        ASSERT_FALSE(DefinirSuffixe(ctx(), s).has_value());

        // One case for each call of each kind of file: the years' files and
        // the synthesis documents' lines differ only by their numbers.
        std::map<std::pair<AppelLecture, std::string>, int> vus;
        std::set<std::tuple<AppelLecture, std::string, int>> genres;
        for (const AppelDisque& a : appels) {
            const std::string chemin = a.chemin.lexically_normal().string();
            const int rang = ++vus[{a.appel, chemin}];
            std::string genre = a.chemin.lexically_normal().filename().string();
            std::replace_if(genre.begin(), genre.end(), [](char c) { return c >= '0' && c <= '9'; }, '#');
            if (!genres.insert({a.appel, a.chemin.lexically_normal().parent_path().string() + "/" + genre, rang}).second)
                continue;
            SCOPED_TRACE(testing::Message() << (a.appel == AppelLecture::Ouverture    ? "ouverture"
                                                : a.appel == AppelLecture::Etat       ? "état"
                                                : a.appel == AppelLecture::EtatOuvert ? "état du fichier ouvert"
                                                                                      : "lecture")
                                            << " n° " << rang << " de " << chemin);
            {
                PanneLecture panne(EchouerSur(a.appel, chemin, EIO, rang, false, true));
                r = dupliquer(diviseur);
                ASSERT_EQ(panne.echecs(), 1);
            }
            if (r) {
                // A failure of the system is said with its reason.
                if (r->message == kDebutMessagesHP2 + kHp2DuplicationNonFaite) {
                    EXPECT_NE(r->mots.at(1).find(std::strerror(EIO)), std::string::npos) << r->mots.at(1);
                }
                EXPECT_EQ(dossiersDuProgramme(), dossiers);
                EXPECT_EQ(ctx().SuffixeDossier, s);
                const InstantaneDossier source = PrendreInstantane(d);
                EXPECT_TRUE(source == m_avant || source == regroupee) << testing::PrintToString(
                    FichiersDifferents(source, regroupee));
            } else {
                EXPECT_EQ(FichiersDifferents(PrendreInstantane(copie), attendue), std::vector<std::string>{});
                EXPECT_EQ(PrendreInstantane(d), regroupee);
                fs::remove_all(copie);
                ASSERT_FALSE(DefinirSuffixe(ctx(), s).has_value());
            }
            RemettreInstantane(d, m_avant);
        }
    }
}
