#include "support/dossier_tiers.h"

#include "common/texte.h"
#include "parties/listes_reference.h"
#include "parties/notes_client.h"
#include "storage/registre.h"
#include "storage/transaction_fichiers.h"
#include "support/panne_lecture.h"

#include <cerrno>
#include <filesystem>

namespace fs = std::filesystem;

class NotesEtListes : public DossierTiers {};

TEST(NomNoteDeCode, ChaqueNomResteUnNomSimpleDuDossier)
{
    struct Cas { const char* code; const char* attendu; };
    const Cas cas[] = {
        {"A/B?  ", "A-B-"}, {"X:Y*Z", "X-Y-Z"}, {"<|>\"", "----"}, {"A\\B", "A-B"},
        {"A\tB", "A-B"},    {"..", "--"},       {"A..B", "A--B"}, {"AB.", "AB-"}, {"A.B", "A.B"},
    };
    for (const Cas& c : cas) {
        SCOPED_TRACE(c.code);
        EXPECT_EQ(NomNoteDeCode(c.code), c.attendu);
        EXPECT_TRUE(NomDeFichierSur("ABC - " + NomNoteDeCode(c.code) + ".txt"));
    }
}

TEST_F(NotesEtListes, UneNoteSansChangementNEcritRienEtUneNoteVideeSEfface)
{
    NoteClient note;
    ASSERT_FALSE(OuvrirNoteClient(ctx(), "DUP", note));
    EXPECT_EQ(note.fichier.filename(), "EXE - DUP.txt");
    EXPECT_EQ(note.texte, note.texteInitial);
    ASSERT_FALSE(FermerNoteClient(note, note.texte));
    EXPECT_FALSE(fs::exists(note.fichier));

    // The template is proposed; a typed note is written with one final CR LF.
    ecrireTexteBrut(CheminMasqueNotes(ctx()), "Objet :\r\n");
    ASSERT_FALSE(OuvrirNoteClient(ctx(), "DUP", note));
    EXPECT_EQ(note.texte, "Objet :\n");
    ASSERT_FALSE(FermerNoteClient(note, note.texte));
    EXPECT_FALSE(fs::exists(note.fichier));
    ASSERT_FALSE(FermerNoteClient(note, "Objet : adhésion\n\n\n"));
    EXPECT_EQ(lireTexteBrut(note.fichier), "Objet : adh\xE9sion\r\n");

    // Reopened, the file's text is shown; emptied, or only line ends, it goes.
    ASSERT_FALSE(OuvrirNoteClient(ctx(), "DUP", note));
    EXPECT_EQ(note.texte, "Objet : adhésion\n");
    ASSERT_FALSE(FermerNoteClient(note, "\n\n"));
    EXPECT_FALSE(fs::exists(note.fichier));
    ecrireTexteBrut(note.fichier, "x\r\n");
    ASSERT_FALSE(FermerNoteClient(note, ""));
    EXPECT_FALSE(fs::exists(note.fichier));
}

TEST_F(NotesEtListes, LeMasqueModifieRemplaceUneNoteEncoreInchangee)
{
    NoteClient note;
    ASSERT_FALSE(OuvrirNoteClient(ctx(), "DUP", note));
    ecrireTexteBrut(CheminMasqueNotes(ctx()), "Nouveau masque\r\n");
    bool relu = true;
    ASSERT_FALSE(RelireMasqueNote(ctx(), note, "déjà tapé", relu));
    EXPECT_FALSE(relu);
    // A template that cannot be read again is said, the note left as it was.
    const std::string avant = note.texte;
    {
        const PanneLecture panne(EchouerSur(AppelLecture::Lecture, CheminMasqueNotes(ctx()).filename().string(), EIO));
        const Resultat r = RelireMasqueNote(ctx(), note, note.texte, relu);
        ASSERT_TRUE(r);
        EXPECT_EQ(r->mots.at(0), CheminMasqueNotes(ctx()).filename().string());
    }
    EXPECT_FALSE(relu);
    EXPECT_EQ(note.texte, avant);
    ASSERT_FALSE(RelireMasqueNote(ctx(), note, note.texte, relu));
    EXPECT_TRUE(relu);
    EXPECT_EQ(note.texte, "Nouveau masque\n");
}

TEST_F(NotesEtListes, LesNotesNouvellesSEffacentAuDebutDUneCreation)
{
    ecrireTexteBrut(CheminNoteClient(ctx(), kCodeNoteNouveau), "x\r\n");
    SupprimerNoteNouveau(ctx());
    EXPECT_FALSE(fs::exists(CheminNoteClient(ctx(), kCodeNoteNouveau)));
}

// The notes typed for a new record are given to its code with the group of
// writes that makes the record: the whole file when the code has none, at the
// end of those it has. The group not made, both files are as they were. Made,
// the "New" file is left empty, then removed; left by a stop, an empty one is
// no note: the template is proposed for the next new record.
TEST_F(NotesEtListes, LesNotesNouvellesSontDonneesAuCodeAvecLeGroupeDeLaFiche)
{
    const fs::path nouveau = CheminNoteClient(ctx(), kCodeNoteNouveau);
    ecrireTexteBrut(CheminNoteClient(ctx(), "AB"), "anciennes");
    ecrireTexteBrut(CheminMasqueNotes(ctx()), "Objet :\r\n");
    struct Cas {
        const char* code;
        const char* donnees;   // the code's notes once given
    };
    const Cas cas[] = {{"AB", "anciennes\r\nnouvelles\r\n"}, {"CD", "nouvelles\r\n"}};
    for (const Cas& c : cas)
        for (const bool fait : {false, true}) {
            SCOPED_TRACE(testing::Message() << c.code << (fait ? ", groupe fait" : ", groupe abandonné"));
            const fs::path cible = CheminNoteClient(ctx(), c.code);
            const bool avait = fs::exists(cible);
            const std::string avant = avait ? lireTexteBrut(cible) : "";
            ecrireTexteBrut(nouveau, "nouvelles\r\n");
            {
                GardeEcritures garde(ctx());
                ASSERT_FALSE(DonnerNotesNouveau(ctx(), c.code));
                if (fait) {
                    ASSERT_FALSE(garde.valider());
                }
            }
            if (!fait) {
                EXPECT_EQ(lireTexteBrut(nouveau), "nouvelles\r\n");
                EXPECT_EQ(fs::exists(cible), avait);
                if (avait) {
                    EXPECT_EQ(lireTexteBrut(cible), avant);
                }
                continue;
            }
            EXPECT_EQ(lireTexteBrut(cible), c.donnees);
            EXPECT_EQ(lireTexteBrut(nouveau), "");
            NoteClient note;
            ASSERT_FALSE(OuvrirNoteClient(ctx(), kCodeNoteNouveau, note));
            EXPECT_EQ(note.texte, "Objet :\n");
            RetirerNoteNouveauVide(ctx());
            EXPECT_FALSE(fs::exists(nouveau));
        }
    // No notes typed, or an empty "New" file: nothing to give.
    for (const bool vide : {false, true}) {
        if (vide) ecrireTexteBrut(nouveau, "");
        GardeEcritures garde(ctx());
        ASSERT_FALSE(DonnerNotesNouveau(ctx(), "EF"));
        ASSERT_FALSE(garde.valider());
        EXPECT_FALSE(fs::exists(CheminNoteClient(ctx(), "EF")));
    }
}

TEST_F(NotesEtListes, LEditeurDeListesEcritSansLignesVidesAvecUneMajuscule)
{
    ecrireTexteBrut(CheminFichier(ctx(), Fic_LibellesDons), "Cotisation\r\n\r\nDon\r\n");
    std::vector<std::string> elements;
    ASSERT_FALSE(LireListe(ctx(), Fic_LibellesDons, elements));
    EXPECT_EQ(elements, (std::vector<std::string>{"Cotisation", "", "Don"}));
    ASSERT_FALSE(EcrireListe(ctx(), Fic_LibellesDons, {"Cotisation", "", "don manuel  ", "   ", "éTÉ"}));
    EXPECT_EQ(lireTexteBrut(CheminFichier(ctx(), Fic_LibellesDons)), "Cotisation\r\nDon manuel\r\n\xC9T\xC9\r\n");
    // A missing list reads as empty and is created.
    ASSERT_FALSE(LireListe(ctx(), Fic_EtablissementsFinanciers, elements));
    EXPECT_TRUE(elements.empty());
    EXPECT_TRUE(fs::exists(CheminFichier(ctx(), Fic_EtablissementsFinanciers)));
    EXPECT_EQ(CheminFichier(ctx(), Fic_EtablissementsFinanciers).extension(), ".EXE");
}

// A record window open while the list editor changed the list must not undo
// that change when it closes: it appends only what its own user typed.
TEST_F(NotesEtListes, UneFenetreQuiFermeNAjouteQueCeQueSonUtilisateurATape)
{
    ecrireTexteBrut(CheminFichier(ctx(), Fic_TypesClients), "CLIENT EXE\r\nMEMBRE EXE\r\n");
    // Meanwhile the editor deletes "MEMBRE EXE" and adds "BIENFAITEUR".
    ASSERT_FALSE(EcrireListe(ctx(), Fic_TypesClients, {"CLIENT EXE", "BIENFAITEUR"}));
    ASSERT_FALSE(AjouterElementsListe(ctx(), Fic_TypesClients, {"CLIENT EXE", "SYMPATHISANT", ""}));
    EXPECT_EQ(lireTexteBrut(CheminFichier(ctx(), Fic_TypesClients)), "CLIENT EXE\r\nBIENFAITEUR\r\nSYMPATHISANT\r\n");
    const auto avant = fs::last_write_time(CheminFichier(ctx(), Fic_TypesClients));
    ASSERT_FALSE(AjouterElementsListe(ctx(), Fic_TypesClients, {"BIENFAITEUR"}));
    EXPECT_EQ(fs::last_write_time(CheminFichier(ctx(), Fic_TypesClients)), avant);
}
