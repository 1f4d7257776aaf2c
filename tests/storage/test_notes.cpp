#include "storage/notes.h"
#include "support/dossier_temporaire.h"
#include "support/etapes_disque.h"
#include "support/limite_ecriture.h"
#include "support/panne_lecture.h"

#include <algorithm>
#include <cerrno>
#include <csignal>
#include <cstring>
#include <functional>
#include <map>
#include <optional>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>
#include <utility>

namespace fs = std::filesystem;

namespace {

using Fichiers = std::map<std::string, std::string>;

// Every file of a folder, by name, with its bytes.
Fichiers contenu(const fs::path& dossier)
{
    Fichiers r;
    for (const auto& e : fs::directory_iterator(dossier)) r[e.path().filename().string()] = lireTexteBrut(e.path());
    return r;
}

// The names whose bytes differ between the two, each with what is wrong;
// empty when they hold the same files (a note may be long: it is not printed).
std::vector<std::string> ecarts(const Fichiers& obtenu, const Fichiers& attendu)
{
    std::vector<std::string> r;
    for (const auto& [nom, octets] : attendu) {
        const auto o = obtenu.find(nom);
        if (o == obtenu.end()) r.push_back(nom + " manque");
        else if (o->second != octets) r.push_back(nom + " diffère (" + std::to_string(o->second.size()) + " octets)");
    }
    for (const auto& [nom, octets] : obtenu)
        if (!attendu.contains(nom)) r.push_back(nom + " en trop");
    return r;
}

void remplir(const fs::path& dossier, const Fichiers& fichiers)
{
    fs::remove_all(dossier);
    fs::create_directories(dossier);
    for (const auto& [nom, octets] : fichiers) ecrireTexteBrut(dossier / nom, octets);
}

// The archive of `notes`, packed in the folder `atelier`.
std::string archive(const fs::path& atelier, const Fichiers& notes)
{
    remplir(atelier, notes);
    EXPECT_FALSE(RegrouperNotes(atelier, "ABC").has_value());
    return lireTexteBrut(atelier / "NOTES_61.ABC");
}

// The steps of a run, counted by the hook; the run stops the process at
// step `arret` (never when 0).
int etapes = 0;
int arret = 0;
void compterEtape()
{
    if (++etapes == arret) ::raise(SIGKILL);
}

// The unpacking of a folder whose archive holds only notes: nothing may be
// left in it.
Resultat extraire(const fs::path& dossier)
{
    std::optional<Erreur> ecartees;
    const Resultat r = ExtraireNotes(dossier, "ABC", ecartees);
    EXPECT_FALSE(ecartees.has_value()) << (ecartees ? ecartees->mots.at(1) : "");
    return r;
}

// `Extraire` on an archive that holds only notes; `ExtraireEtEcarter` on one
// that the unpacking may set aside, its notice dropped.
enum class Operation { Regrouper, Extraire, ExtraireEtEcarter };

Resultat executer(Operation op, const fs::path& dossier)
{
    if (op == Operation::Regrouper) return RegrouperNotes(dossier, "ABC");
    if (op == Operation::Extraire) return extraire(dossier);
    std::optional<Erreur> ecartees;
    return ExtraireNotes(dossier, "ABC", ecartees);
}

// The steps a whole run of `op` takes on a folder holding `fichiers`.
int compterEtapes(Operation op, const fs::path& dossier, const Fichiers& fichiers)
{
    remplir(dossier, fichiers);
    etapes = 0;
    arret = 0;
    crochetEtapeNotes = compterEtape;
    const Resultat r = executer(op, dossier);
    crochetEtapeNotes = nullptr;
    EXPECT_FALSE(r.has_value());
    return etapes;
}

// Runs `op` in a child process killed at its step `k`; true when it was.
bool executerTue(Operation op, const fs::path& dossier, int k)
{
    const pid_t pid = ::fork();
    if (pid == 0) {
        etapes = 0;
        arret = k;
        crochetEtapeNotes = compterEtape;
        ::_exit(executer(op, dossier) ? 1 : 0);
    }
    int statut = 0;
    ::waitpid(pid, &statut, 0);
    return WIFSIGNALED(statut) && WTERMSIG(statut) == SIGKILL;
}

// The folder `dossier` as an unpacking of `depart` leaves it when it is
// stopped before the renaming of its note number `renommees` (from 0): every
// note to unpack written under its working name, the first ones renamed.
// The run renames the `aExtraire` notes last, then deletes the archive.
Fichiers extractionArretee(const fs::path& dossier, const Fichiers& depart, int aExtraire, int renommees)
{
    const int n = compterEtapes(Operation::Extraire, dossier, depart);
    remplir(dossier, depart);
    EXPECT_TRUE(executerTue(Operation::Extraire, dossier, n - aExtraire + renommees));
    return contenu(dossier);
}

bool estProvisoire(const std::string& nom) { return nom.starts_with("NOTES_61.ABC.") && nom.ends_with("~"); }

// A rename of the unpacking made to fail once the note "bon.txt" has its
// name: before each later step, the working files of the notes still to be
// renamed are gone.
fs::path g_dossierSabote;
void saboterApresBon()
{
    if (!fs::exists(g_dossierSabote / "bon.txt")) return;
    for (const auto& e : fs::directory_iterator(g_dossierSabote))
        if (estProvisoire(e.path().filename().string())) fs::remove(e.path());
}

// The sync of the folder that follows a disk step fails (EIO); with
// g_refuserRetour, so does the rename of an archive kept aside back to its name.
bool g_refuserRetour = false;
int refuserSynchroDossier(EtapeDisque etape, const fs::path& chemin, const fs::path&)
{
    if (etape == EtapeDisque::SynchroDossier) return EIO;
    if (g_refuserRetour && etape == EtapeDisque::Renommage && chemin.filename().string().ends_with(kFinArchiveConservee))
        return EIO;
    return 0;
}

} // namespace

class Notes : public DossierTemporaire {};

// Texts of every form, one of them empty and one holding lines that begin
// with the file marker: packed into the archive and unpacked unchanged.
// A ".txt" whose name the archive cannot carry (a control character) stays
// a file rather than be packed and lost.
TEST_F(Notes, LesTextesFontLAllerRetourParLArchive)
{
    preparerDossier(ctx(), "ABC");
    const fs::path d = ctx().CheminDossier;
    const Fichiers textes = {
        {"ABC - CLI001.txt", "ligne 1\r\nligne 2\r\n"},
        {"vide.txt", ""},
        {"piege.txt", "<file>pas un fichier\r\n<<file>deux\r\nfin\r\n"},
        // The notes of the codes "A." and "B\C": names that hold ".." or "\" but stay in the folder.
        {"ABC - A..txt", "note A.\r\n"},
        {"ABC - B\\C.txt", "note B\\C\r\n"},
    };
    for (const auto& [nom, octets] : textes) ecrireTexteBrut(d / nom, octets);
    ecrireTexteBrut(d / "saut\nde ligne.txt", "reste un fichier\r\n");

    ASSERT_FALSE(RegrouperNotes(d, "ABC").has_value());
    EXPECT_FALSE(fs::exists(d / "vide.txt"));
    EXPECT_TRUE(fs::exists(d / "saut\nde ligne.txt"));
    const std::string archivee = lireTexteBrut(d / "NOTES_61.ABC");
    EXPECT_NE(archivee.find("<file>ABC - CLI001.txt\r\nligne 1\r\nligne 2\r\n"), std::string::npos);

    ASSERT_FALSE(extraire(d).has_value());
    Fichiers attendu = textes;
    attendu["saut\nde ligne.txt"] = "reste un fichier\r\n";
    EXPECT_EQ(contenu(d), attendu);
}

// A note kept both as a file and in the archive keeps the file, the newer;
// the others of the archive come back beside it, whether the dossier is
// opened at once or left first.
TEST_F(Notes, UneNoteEnFichierLEmporteSurSaCopieArchivee)
{
    preparerDossier(ctx(), "ABC");
    const fs::path d = ctx().CheminDossier;
    const Fichiers depart = {{"NOTES_61.ABC", "<file>a.txt\r\nx\r\n<file>b.txt\r\nancien\r\n"},
                             {"b.txt", "nouveau\r\n"},
                             {"c.txt", "z\r\n"}};
    const Fichiers attendu = {{"a.txt", "x\r\n"}, {"b.txt", "nouveau\r\n"}, {"c.txt", "z\r\n"}};

    remplir(d, depart);
    ASSERT_FALSE(extraire(d).has_value());
    EXPECT_EQ(contenu(d), attendu);

    remplir(d, depart);
    ASSERT_FALSE(RegrouperNotes(d, "ABC").has_value());
    EXPECT_EQ(contenu(d), (Fichiers{{"NOTES_61.ABC", "<file>a.txt\r\nx\r\n<file>b.txt\r\nnouveau\r\n<file>c.txt\r\nz\r\n"}}));
    ASSERT_FALSE(extraire(d).has_value());
    EXPECT_EQ(contenu(d), attendu);
}

// What can never be a note's file here, beside a sound note: a name too
// long for a file, a path out of the folder or into a sub-folder, a name
// that is not a note's, lines before the first header (a damaged header), a
// second note of the same name. Nothing is written outside the folder; the
// dossier opens with the sound note, and the archive is kept whole under a
// name of its own, said, through every later packing. An archive still to
// be unpacked beside a note's file (a stopped run) keeps those entries
// through the packing too.
TEST_F(Notes, CeQuiNePeutEtreUneNoteResteDansLeDossier)
{
    preparerDossier(ctx(), "ABC");
    const fs::path d = ctx().CheminDossier;
    const std::string longue(300, 'n');
    struct Cas {
        const char* nom;
        std::string entree;   // before the sound note
        std::string raison;   // in the notice
    };
    const Cas cas[] = {
        {"nom trop long", "<file>" + longue + ".txt\r\ntexte au nom trop long\r\n", "nom trop long"},
        {"nom qui sort du dossier", "<file>../dehors.txt\r\ntexte dehors\r\n", "../dehors.txt"},
        {"chemin absolu", "<file>" + (m_programme / "absolu.txt").string() + "\r\ntexte absolu\r\n", "nom de chemin"},
        {"nom avec un dossier", "<file>sous/x.txt\r\ntexte sous\r\n", "sous/x.txt"},
        {"fichier du dossier", "<file>S-TVB_NM.ABC\r\npas une note\r\n", "S-TVB_NM.ABC"},
        {"en-tête endommagé", "<fi1e>perdue.txt\r\ntexte de la note\r\n\r\nsuite\r\n", "3 lignes de texte avant"},
        {"même nom deux fois", "<file>bon.txt\r\npremière\r\n", "bon.txt"},
    };
    const fs::path conservee = d / ("NOTES_61.ABC" + std::string(kFinArchiveConservee));
    for (const Cas& c : cas) {
        SCOPED_TRACE(c.nom);
        const std::string archivee = c.entree + "<file>bon.txt\r\nbien\r\n";
        remplir(d, {{"NOTES_61.ABC", archivee}});
        std::optional<Erreur> ecartees;
        ASSERT_FALSE(ExtraireNotes(d, "ABC", ecartees).has_value());
        ASSERT_TRUE(ecartees.has_value());
        EXPECT_EQ(ecartees->message, kDebutMessagesHP2 + kHp2NotesEcartees);
        EXPECT_EQ(ecartees->mots.at(0), conservee.filename().string());
        EXPECT_NE(ecartees->mots.at(1).find(c.raison), std::string::npos) << ecartees->mots[1];
        const std::string sonore = c.nom == std::string("même nom deux fois") ? "première\r\n" : "bien\r\n";
        EXPECT_EQ(contenu(d), (Fichiers{{"bon.txt", sonore}, {conservee.filename().string(), archivee}}));
        EXPECT_FALSE(fs::exists(m_programme / "dehors.txt"));
        EXPECT_FALSE(fs::exists(m_programme / "absolu.txt"));

        // Left, then opened again: the kept archive stays, the sound note comes back, nothing more is said.
        ASSERT_FALSE(RegrouperNotes(d, "ABC").has_value());
        EXPECT_EQ(lireTexteBrut(conservee), archivee);
        ASSERT_FALSE(extraire(d).has_value());
        EXPECT_EQ(contenu(d), (Fichiers{{"bon.txt", sonore}, {conservee.filename().string(), archivee}}));

        remplir(d, {{"NOTES_61.ABC", archivee}, {"autre.txt", "autre\r\n"}});
        ASSERT_FALSE(RegrouperNotes(d, "ABC").has_value());
        EXPECT_EQ(contenu(d), (Fichiers{{"NOTES_61.ABC", archivee + "<file>autre.txt\r\nautre\r\n"}}));
    }
    // A second archive kept takes the next name, the first one untouched.
    remplir(d, {{"NOTES_61.ABC", "x\r\n<file>a.txt\r\na\r\n"}, {conservee.filename().string(), "plus ancienne"}});
    std::optional<Erreur> ecartees;
    ASSERT_FALSE(ExtraireNotes(d, "ABC", ecartees).has_value());
    ASSERT_TRUE(ecartees.has_value());
    EXPECT_EQ(ecartees->mots.at(0), conservee.filename().string() + "-2");
    EXPECT_EQ(lireTexteBrut(conservee), "plus ancienne");
}

// A packing or an unpacking killed at any of its steps (a crash, the
// machine switched off) loses no note: the next opening gives back every
// one with its bytes, and so does leaving the dossier again and then opening
// it. The runs start from a folder at rest and from the leftovers of a run
// that was killed before (an archive beside files, working files).
TEST_F(Notes, UnArretAToutPointNePerdAucuneNote)
{
    Fichiers notes = {
        {"ABC - C001.txt", "Adhérent depuis 1998.\r\nPréfère le soir.\r\n"},
        {"ABC - C002.txt", ""},
        {"ABC - C003.txt", "<file>ABC - C004.txt\r\n<<file>x\r\n"},
        {"ABC - C004.txt", "\r\n\r\nlignes vides avant\r\n"},
    };
    // Larger than a block of the archive's writing, so that it is written in several.
    std::string longue;
    for (int k = 0; longue.size() < 100'000; ++k) longue += "ligne " + std::to_string(k) + "\r\n";
    notes["ABC - C005.txt"] = longue;
    const Fichiers autres = {{"S-TVB_NM.ABC", std::string(141, ' ')}};
    const fs::path d = m_racine->chemin() / "dossier";
    const fs::path copie = m_racine->chemin() / "copie";

    Fichiers aRegrouper = autres;
    aRegrouper.insert(notes.begin(), notes.end());
    Fichiers aExtraire = autres;
    aExtraire["NOTES_61.ABC"] = archive(d, notes);
    // A packing killed once its archive was complete, with a note edited
    // since, and an unpacking killed halfway.
    Fichiers apresArret = autres;
    apresArret["NOTES_61.ABC"] = aExtraire["NOTES_61.ABC"];
    apresArret["NOTES_61.ABC.tmp~"] = "<file>ABC - C001.txt\r\nAdh";
    apresArret["NOTES_61.ABC.3~"] = "lignes vides";
    apresArret["ABC - C002.txt"] = "note modifiée\r\n";
    apresArret["ABC - C003.txt"] = notes["ABC - C003.txt"];
    // The working file of a note the size of its text but without its
    // bytes, as a power cut may leave it.
    apresArret["NOTES_61.ABC.0~"] = std::string(notes["ABC - C001.txt"].size(), '\0');
    Fichiers attenduApresArret = notes;
    attenduApresArret["ABC - C002.txt"] = "note modifiée\r\n";
    // An unpacking stopped once it had written every note under its working
    // name, and one stopped after renaming two of them.
    const Fichiers notesEcrites = extractionArretee(d, aExtraire, int(notes.size()), 0);
    const Fichiers deuxRenommees = extractionArretee(d, aExtraire, int(notes.size()), 2);
    ASSERT_EQ(std::count_if(notesEcrites.begin(), notesEcrites.end(), [](const auto& f) { return estProvisoire(f.first); }),
              std::ptrdiff_t(notes.size()));
    ASSERT_TRUE(deuxRenommees.contains("ABC - C002.txt"));

    struct Cas {
        const char* nom;
        Operation op;
        const Fichiers& depart;
        const Fichiers& notes;
    };
    const Cas cas[] = {
        {"regroupement", Operation::Regrouper, aRegrouper, notes},
        {"extraction", Operation::Extraire, aExtraire, notes},
        {"regroupement après un arrêt", Operation::Regrouper, apresArret, attenduApresArret},
        {"extraction après un arrêt", Operation::Extraire, apresArret, attenduApresArret},
        {"extraction reprise, notes écrites", Operation::Extraire, notesEcrites, notes},
        {"extraction reprise, deux notes renommées", Operation::Extraire, deuxRenommees, notes},
        {"regroupement après une extraction arrêtée", Operation::Regrouper, deuxRenommees, notes},
    };
    for (const Cas& c : cas) {
        Fichiers attendu = autres;
        attendu.insert(c.notes.begin(), c.notes.end());
        const int n = compterEtapes(c.op, d, c.depart);
        ASSERT_GT(n, 2) << c.nom;
        // Every step, and the whole run (n + 1: no kill).
        for (int k = 1; k <= n + 1; ++k) {
            SCOPED_TRACE(testing::Message() << c.nom << ", arrêt à l'étape " << k << " sur " << n);
            remplir(d, c.depart);
            ASSERT_EQ(executerTue(c.op, d, k), k <= n);
            if (k > n) {
                // The whole run leaves the archive alone, or the notes alone.
                Fichiers fin = contenu(d);
                if (c.op == Operation::Regrouper) {
                    EXPECT_TRUE(fin.contains("NOTES_61.ABC"));
                    fin.erase("NOTES_61.ABC");
                    EXPECT_EQ(ecarts(fin, autres), std::vector<std::string>{});
                } else {
                    EXPECT_EQ(ecarts(fin, attendu), std::vector<std::string>{});
                }
            }
            remplir(copie, contenu(d));
            ASSERT_FALSE(extraire(d).has_value());
            EXPECT_EQ(ecarts(contenu(d), attendu), std::vector<std::string>{});
            ASSERT_FALSE(RegrouperNotes(copie, "ABC").has_value());
            ASSERT_FALSE(extraire(copie).has_value());
            EXPECT_EQ(ecarts(contenu(copie), attendu), std::vector<std::string>{});
        }
    }
}

// An unpacking stopped once every note was written under its working name
// takes them up as they are at the next opening rather than write them all
// again (the benchmark has the figure): each note is then the very file
// that the stopped run wrote, and holds its text.
TEST_F(Notes, UneExtractionArreteeGardeLesNotesDejaEcrites)
{
    const Fichiers notes = {{"ABC - C001.txt", "Adhérent depuis 1998.\r\n"}, {"ABC - C002.txt", ""},
                            {"ABC - C003.txt", "<<file>x\r\nfin\r\n"}};
    const fs::path d = m_racine->chemin() / "dossier";
    const fs::path garde = m_racine->chemin() / "garde";
    Fichiers depart = {{"NOTES_61.ABC", archive(d, notes)}};
    const Fichiers ecrites = extractionArretee(d, depart, int(notes.size()), 0);
    fs::create_directories(garde);
    int provisoires = 0;
    for (const auto& [nom, octets] : ecrites)
        if (estProvisoire(nom)) {
            fs::create_hard_link(d / nom, garde / nom);
            ++provisoires;
        }
    ASSERT_EQ(provisoires, int(notes.size()));

    ASSERT_FALSE(extraire(d).has_value());
    EXPECT_EQ(contenu(d), notes);
    for (const auto& [nom, octets] : notes) {
        struct stat etat {};
        ASSERT_EQ(::stat((d / nom).c_str(), &etat), 0);
        EXPECT_EQ(etat.st_nlink, 2u) << nom << " écrite de nouveau";
    }
}

// One rule for both: a note has its file only when its name is a regular
// file. A name taken by a folder or a dangling link holds no note: the
// unpacking stops there, naming it, with the archive whole (opened so, the
// dossier would hide the note, and a note saved under its name would
// replace it); the packing keeps the archived note; once its name is free,
// it comes back.
TEST_F(Notes, UneNoteDontLeNomEstPrisResteDansLArchive)
{
    preparerDossier(ctx(), "ABC");
    const fs::path d = ctx().CheminDossier;
    const std::string depart = "<file>a.txt\r\nsous un dossier\r\n<file>b.txt\r\nsous un lien\r\n"
                               "<file>c.txt\r\nlibre\r\n<file>d.txt\r\nancien\r\n";
    struct Cas {
        const char* nom;
        std::function<void(const fs::path&)> prendre;
    };
    const Cas cas[] = {
        {"a.txt", [](const fs::path& p) { fs::create_directory(p); }},
        {"b.txt", [d](const fs::path& p) { fs::create_symlink(d / "nulle part", p); }},
    };
    for (const Cas& c : cas) {
        SCOPED_TRACE(c.nom);
        remplir(d, {{"NOTES_61.ABC", depart}, {"d.txt", "nouveau\r\n"}});
        c.prendre(d / c.nom);
        const Resultat r = extraire(d);
        ASSERT_TRUE(r.has_value());
        EXPECT_EQ(r->message, kDebutMessagesHP2 + kHp2NotesNonExtraites);
        EXPECT_NE(r->mots.at(1).find(c.nom), std::string::npos) << r->mots[1];
        EXPECT_EQ(lireTexteBrut(d / "NOTES_61.ABC"), depart);
        EXPECT_FALSE(fs::exists(d / "c.txt"));

        ASSERT_FALSE(RegrouperNotes(d, "ABC").has_value());
        EXPECT_EQ(lireTexteBrut(d / "NOTES_61.ABC"),
                  "<file>a.txt\r\nsous un dossier\r\n<file>b.txt\r\nsous un lien\r\n<file>c.txt\r\nlibre\r\n"
                  "<file>d.txt\r\nnouveau\r\n");
        EXPECT_TRUE(fs::exists(fs::symlink_status(d / c.nom)));

        fs::remove(d / c.nom);
        ASSERT_FALSE(extraire(d).has_value());
        EXPECT_EQ(contenu(d), (Fichiers{{"a.txt", "sous un dossier\r\n"},
                                        {"b.txt", "sous un lien\r\n"},
                                        {"c.txt", "libre\r\n"},
                                        {"d.txt", "nouveau\r\n"}}));
    }
}

// A disk that takes no more bytes stops a packing or an unpacking: the
// failure names the archive and its cause, every note stays where it was and
// no working file is left; with room again the run goes through.
TEST_F(Notes, UnDisquePleinArreteLOperationSansToucherAuxNotes)
{
    const fs::path d = m_racine->chemin() / "dossier";
    const fs::path atelier = m_racine->chemin() / "atelier";
    const Fichiers anciennes = {{"a.txt", "TEXTE ANCIEN IMPORTANT\r\n"}, {"b.txt", "autre\r\n"}};
    const std::string archivee = archive(atelier, anciennes);
    Fichiers aRegrouper = {{"NOTES_61.ABC", archivee}, {"b.txt", "modifiée\r\n"}, {"c.txt", "nouvelle\r\n"}};
    struct Cas {
        const char* nom;
        Operation op;
        int message;
        Fichiers depart;
        Fichiers apres;   // the run done with room again
    };
    const Cas cas[] = {
        {"extraction", Operation::Extraire, kHp2NotesNonExtraites, {{"NOTES_61.ABC", archivee}}, anciennes},
        {"regroupement", Operation::Regrouper, kHp2NotesNonRegroupees, aRegrouper,
         {{"NOTES_61.ABC", "<file>a.txt\r\nTEXTE ANCIEN IMPORTANT\r\n<file>b.txt\r\nmodifiée\r\n"
                           "<file>c.txt\r\nnouvelle\r\n"}}},
    };
    for (const Cas& c : cas) {
        SCOPED_TRACE(c.nom);
        remplir(d, c.depart);
        Resultat r;
        {
            const LimiteEcriture disquePlein(4);
            r = executer(c.op, d);
        }
        ASSERT_TRUE(r.has_value());
        EXPECT_EQ(r->message, kDebutMessagesHP2 + c.message);
        ASSERT_EQ(r->mots.size(), 2u);
        EXPECT_EQ(r->mots[0], "NOTES_61.ABC");
        EXPECT_NE(r->mots[1].find(std::strerror(EFBIG)), std::string::npos) << r->mots[1];
        EXPECT_EQ(ecarts(contenu(d), c.depart), std::vector<std::string>{});
        ASSERT_FALSE(executer(c.op, d).has_value());
        EXPECT_EQ(ecarts(contenu(d), c.apres), std::vector<std::string>{});
    }
}

// A note whose status cannot be read (a link, here, whose target the disk
// cannot reach) stops the packing, said naming it: taken for a name without
// a note, its newer text would be left out of the archive. Nothing moves.
TEST_F(Notes, UneNoteDontLEtatEstIlliseArreteLeRegroupement)
{
    const fs::path d = m_racine->chemin() / "dossier";
    const fs::path ailleurs = m_racine->chemin() / "ailleurs";
    const std::string archivee = archive(m_racine->chemin() / "atelier", {{"a.txt", "ancien\r\n"}});
    remplir(d, {{"NOTES_61.ABC", archivee}});
    remplir(ailleurs, {{"a.txt", "nouveau\r\n"}});
    fs::create_symlink(ailleurs / "a.txt", d / "a.txt");
    Resultat r;
    {
        const PanneLecture panne(EchouerSur(AppelLecture::Etat, "dossier/a.txt", EIO, 1, true));
        r = RegrouperNotes(d, "ABC");
        EXPECT_GT(panne.echecs(), 0);
    }
    ASSERT_TRUE(r.has_value()) << "regroupement dit fait sans la note";
    EXPECT_EQ(r->message, kDebutMessagesHP2 + kHp2NotesNonRegroupees);
    ASSERT_EQ(r->mots.size(), 2u);
    EXPECT_NE(r->mots[1].find("a.txt"), std::string::npos) << r->mots[1];
    EXPECT_NE(r->mots[1].find(std::strerror(EIO)), std::string::npos) << r->mots[1];
    EXPECT_EQ(lireTexteBrut(d / "NOTES_61.ABC"), archivee);
    EXPECT_TRUE(fs::is_symlink(d / "a.txt"));
    EXPECT_EQ(lireTexteBrut(ailleurs / "a.txt"), "nouveau\r\n");
}

// An archive holding two notes of the same name: the unpacking writes the
// first and leaves the second in the archive, which it sets aside once done.
// Stopped between the two (a rename that fails, the process killed at any
// step), the folder holds the first note's file beside the whole archive:
// the next packing takes that file for the first text's newer copy, and
// keeps the second text as it stands. Left, then opened again, the dossier
// has the first text as its note, and the second in the kept archive.
TEST_F(Notes, UneSecondeNoteDuMemeNomSurvitAUneExtractionInterrompue)
{
    const fs::path d = m_racine->chemin() / "dossier";
    const std::string archivee = "<file>bon.txt\r\npremière\r\n<file>bon.txt\r\nseconde\r\n<file>c.txt\r\nc\r\n";
    const Fichiers depart = {{"NOTES_61.ABC", archivee}};
    const std::string conservee = "NOTES_61.ABC" + std::string(kFinArchiveConservee);
    const auto quitterPuisOuvrir = [&] {
        ASSERT_FALSE(RegrouperNotes(d, "ABC").has_value());
        std::optional<Erreur> ecartees;
        ASSERT_FALSE(ExtraireNotes(d, "ABC", ecartees).has_value());
        Fichiers fin = contenu(d);
        ASSERT_TRUE(fin.contains(conservee));
        EXPECT_NE(fin[conservee].find("<file>bon.txt\r\nseconde\r\n"), std::string::npos) << fin[conservee];
        fin.erase(conservee);
        EXPECT_EQ(fin, (Fichiers{{"bon.txt", "première\r\n"}, {"c.txt", "c\r\n"}}));
    };

    {
        SCOPED_TRACE("un renommage qui échoue");
        remplir(d, depart);
        g_dossierSabote = d;
        crochetEtapeNotes = saboterApresBon;
        std::optional<Erreur> ecartees;
        const Resultat r = ExtraireNotes(d, "ABC", ecartees);
        crochetEtapeNotes = nullptr;
        ASSERT_TRUE(r.has_value());
        EXPECT_EQ(r->message, kDebutMessagesHP2 + kHp2NotesNonExtraites);
        EXPECT_EQ(contenu(d), (Fichiers{{"NOTES_61.ABC", archivee}, {"bon.txt", "première\r\n"}}));
        quitterPuisOuvrir();
    }
    const int n = compterEtapes(Operation::ExtraireEtEcarter, d, depart);
    for (int k = 1; k <= n + 1; ++k) {
        SCOPED_TRACE(testing::Message() << "arrêt à l'étape " << k << " sur " << n);
        remplir(d, depart);
        ASSERT_EQ(executerTue(Operation::ExtraireEtEcarter, d, k), k <= n);
        quitterPuisOuvrir();
    }
}

// The archive set aside, the sync of its folder fails: the failure names
// the archive by the name it bears on the disk then, and the user hears of
// the kept archive once, with the failure or at the next opening.
TEST_F(Notes, UneMiseDeCoteNonConfirmeeNommeLArchiveCommeSurLeDisque)
{
    const fs::path d = m_racine->chemin() / "dossier";
    const std::string archivee = "<file>../dehors.txt\r\ndehors\r\n<file>bon.txt\r\nbien\r\n";
    const std::string conservee = "NOTES_61.ABC" + std::string(kFinArchiveConservee);
    for (const bool retourRefuse : {false, true}) {
        SCOPED_TRACE(retourRefuse ? "l'archive ne peut reprendre son nom" : "l'archive reprend son nom");
        remplir(d, {{"NOTES_61.ABC", archivee}});
        std::optional<Erreur> ecartees;
        Resultat r;
        {
            g_refuserRetour = retourRefuse;
            const auto avant = std::exchange(crochetEtapeDisque, refuserSynchroDossier);
            r = ExtraireNotes(d, "ABC", ecartees);
            crochetEtapeDisque = avant;
        }
        ASSERT_TRUE(r.has_value());
        EXPECT_EQ(r->message, kDebutMessagesHP2 + kHp2NotesNonExtraites);
        Fichiers fin = contenu(d);
        EXPECT_EQ(fin["bon.txt"], "bien\r\n");
        // Whichever name the archive bears, the message names it.
        const std::string surLeDisque = fin.contains(conservee) ? conservee : "NOTES_61.ABC";
        EXPECT_EQ(fin[surLeDisque], archivee);
        EXPECT_EQ(r->mots.at(0), surLeDisque);
        EXPECT_EQ(fin.contains(conservee), retourRefuse);

        std::optional<Erreur> suivante;
        ASSERT_FALSE(ExtraireNotes(d, "ABC", suivante).has_value());
        // Said with the failure when it could not take its name back, else by the next opening.
        EXPECT_FALSE(retourRefuse ? suivante.has_value() : ecartees.has_value());
        const std::optional<Erreur>& avis = retourRefuse ? ecartees : suivante;
        ASSERT_TRUE(avis.has_value());
        EXPECT_EQ(avis->message, kDebutMessagesHP2 + kHp2NotesEcartees);
        EXPECT_EQ(avis->mots.at(0), conservee);
        EXPECT_NE(avis->mots.at(1).find("../dehors.txt"), std::string::npos);
        EXPECT_EQ(contenu(d), (Fichiers{{"bon.txt", "bien\r\n"}, {conservee, archivee}}));
    }
    g_refuserRetour = false;
}
