#include "support/dossier_tiers.h"
#include "support/numeros_codes.h"

#include "common/dates.h"
#include "common/texte.h"
#include "ledger/dossier_commercial.h"
#include "ledger/reparation.h"
#include "parties/clients.h"
#include "parties/notes_client.h"
#include "storage/enr_don_cotisation.h"
#include "storage/enr_piece_vente.h"
#include "storage/registre.h"
#include "storage/journal_annulation.h"
#include "storage/notes.h"
#include "storage/transaction_fichiers.h"
#include "support/epreuve_operation.h"
#include "support/instantane_dossier.h"
#include "support/panne_lecture.h"

#include <bit>
#include <csignal>
#include <cstring>
#include <filesystem>
#include <memory>
#include <sys/wait.h>
#include <unistd.h>

namespace fs = std::filesystem;

namespace {

template <class T> T lireA(const std::string& octets, std::size_t offset)
{
    T v;
    std::memcpy(&v, octets.data() + offset, sizeof v);
    return v;
}

} // namespace

TEST(EnrClient, LesChampsSontAuxOffsetsDuFichier)
{
    Enr_Client c;
    c.Code = "DUP01";
    c.Nom = "Dupont Éric";
    c.Solde = 1234.56;
    c.HorsListes = "O";
    c.DateNaissance = 29252.0;   // 01/02/1980
    c.Autres = "a\tb\tc";
    const std::string octets = ecrire(c);
    ASSERT_EQ(octets.size(), static_cast<std::size_t>(LongueurEnregistrement(Fic_Clients)));
    EXPECT_EQ(octets.substr(0, 6), "DUP01 ");
    EXPECT_EQ(octets.substr(10, 11), "Dupont \xC9ric");
    EXPECT_EQ(lireA<double>(octets, 193), 1234.56);
    EXPECT_EQ(octets[611], 'O');
    EXPECT_EQ(lireA<double>(octets, 612), 29252.0);
    const Enr_Client relu = lire<Enr_Client>(std::string_view(octets));
    EXPECT_EQ(ecrire(relu), octets);
    EXPECT_EQ(droiteSansBlancs(relu.Nom), "Dupont Éric");
}

TEST(EnrPiecesEtDons, LongueursEtOffsetsDuRegistre)
{
    Enr_PieceVente p;
    p.PremiereLigne = 70000;
    p.AssujettiTVA = 1;
    p.Echeance = "F12";
    const std::string op = ecrire(p);
    ASSERT_EQ(op.size(), static_cast<std::size_t>(LongueurEnregistrement(Fic_Factures)));
    EXPECT_EQ(lireA<int32_t>(op, 225), 70000);
    EXPECT_EQ(op[445], 1);
    EXPECT_EQ(op.substr(205, 8), "F12     ");
    EXPECT_EQ(ecrire(lire<Enr_PieceVente>(std::string_view(op))), op);

    Enr_LignePieceVente l;
    l.Quantite = -2.5;
    l.CompteA = 3;
    const std::string ol = ecrire(l);
    ASSERT_EQ(ol.size(), static_cast<std::size_t>(LongueurEnregistrement(Fic_LignesFactures)));
    EXPECT_EQ(lireA<double>(ol, 66), -2.5);
    EXPECT_EQ(lireA<int16_t>(ol, 93), 3);

    Enr_DonCotisation d;
    d.Libelle = "Cotisation";
    d.Regle = 20.0;
    d.ModeReglement = 4;
    const std::string od = ecrire(d);
    ASSERT_EQ(od.size(), static_cast<std::size_t>(LongueurEnregistrement(Fic_DonsCotisations)));
    EXPECT_EQ(od.substr(214, 10), "Cotisation");
    EXPECT_EQ(lireA<double>(od, 269), 20.0);
    EXPECT_EQ(od[277], 4);
    EXPECT_EQ(ecrire(lire<Enr_DonCotisation>(std::string_view(od))), od);
}

class Clients : public DossierTiers {};

TEST_F(Clients, NumeroClientCompareLeCodeExactSurSixCaracteres)
{
    EXPECT_EQ(NumeroClientLu(ctx(), "AB"), 0);   // empty file
    ajouterClient("ZZ");
    const int16_t ab = ajouterClient("AB");
    const int16_t hors = ajouterClient("OUT1", "", "", true);
    EXPECT_EQ(NumeroClientLu(ctx(), "AB"), ab);
    EXPECT_EQ(NumeroClientLu(ctx(), "AB    "), ab);
    EXPECT_EQ(NumeroClientLu(ctx(), "AB    XYZ"), ab);   // cut at 6
    EXPECT_EQ(NumeroClientLu(ctx(), "ab"), 0);
    EXPECT_EQ(NumeroClientLu(ctx(), "   "), 0);
    EXPECT_EQ(NumeroClientLu(ctx(), ""), 0);
    EXPECT_EQ(NumeroClientLu(ctx(), "OUT1"), hors);   // off the lists, still taken
    EXPECT_EQ(lireTexteBrut(CheminFichier(ctx(), Fic_CodesClients)), "ZZ    AB          ");
}

TEST_F(Clients, LesListesDeCodesSontTrieesEtSansLesHorsListesSaufDemande)
{
    for (const char* code : {"MARTIN", "B2", "OUT", "A10", "A9"}) ajouterClient(code, "", "", std::string(code) == "OUT");
    std::vector<std::string> codes;
    ASSERT_FALSE(CodesClients(ctx(), false, codes));
    EXPECT_EQ(codes, (std::vector<std::string>{"A10", "A9", "B2", "MARTIN"}));
    ASSERT_FALSE(CodesClients(ctx(), true, codes));
    EXPECT_EQ(codes, (std::vector<std::string>{"A10", "A9", "B2", "MARTIN", "OUT"}));
}

TEST_F(Clients, UnIndexDeMauvaiseLongueurEstReconstruitALOuverture)
{
    ajouterClient("AA");
    ajouterClient("BB", "", "", true);
    ajouterClient("CC");
    ecrireTexteBrut(CheminFichier(ctx(), Fic_CodesClients), "XXXXXXYYYY");
    ASSERT_FALSE(OuvrirDossierCommercial(ctx()));
    EXPECT_EQ(lireTexteBrut(CheminFichier(ctx(), Fic_CodesClients)), "AA          CC    ");
    EXPECT_EQ(NumeroClientLu(ctx(), "BB"), 2);
    // The repair command rebuilds it every time.
    ecrireTexteBrut(CheminFichier(ctx(), Fic_CodesClients), "QQQQQQRRRRRRSSSSSS");
    ASSERT_TRUE(ReparationsEnregistrees().ReindexerClients);
    ASSERT_FALSE(ReparationsEnregistrees().ReindexerClients(ctx()));
    EXPECT_EQ(lireTexteBrut(CheminFichier(ctx(), Fic_CodesClients)), "AA          CC    ");
}

namespace {

SaisieFiche saisie(const std::string& code, const std::string& nom = "NOM", const std::string& ville = "VILLE")
{
    SaisieFiche s;
    s.fiche.Code = code;
    s.fiche.Nom = nom;
    s.fiche.Adresse3 = ville;
    return s;
}

} // namespace

TEST_F(Clients, UneNouvelleFichePrendLeCompteEtLeSecteurDuDossier)
{
    ajouterClient("AA");
    SaisieFiche s = saisie("nouv");
    s.fiche.Solde = 99.0;            // never taken from the window
    s.fiche.BanqueCheques = "BQ";
    int16_t numero = 2;
    ChampFiche champ;
    ASSERT_FALSE(EnregistrerFiche(ctx(), FenetreTiers::Clients, s, numero, champ));
    EXPECT_EQ(numero, 2);
    Enr_Client c;
    ASSERT_FALSE(LireClient(ctx(), 2, c));
    EXPECT_EQ(c.Code, "NOUV  ");
    EXPECT_EQ(c.CompteG, ctx().DossierCommercialCourant.CompteClients);
    EXPECT_EQ(c.Secteur, ctx().DossierCommercialCourant.SecteurClients);
    EXPECT_NE(c.CompteG, 0);
    EXPECT_EQ(c.Solde, 0.0);
    EXPECT_EQ(droiteSansBlancs(c.BanqueCheques), "");
    EXPECT_EQ(c.HorsListes, "N");
    EXPECT_EQ(c.TypeClient, ctx().DossierCommercialCourant.TypeClientDefaut);
    EXPECT_EQ(droiteSansBlancs(c.NomLivraison), "NOM");   // empty second address = the main one
    EXPECT_EQ(NumeroClientLu(ctx(), "NOUV"), 2);
}

TEST_F(Clients, UnCodeVideOuDejaPrisEstRefuseSansRienEcrire)
{
    ajouterClient("OUT", "", "", true);
    const std::string avant = lireTexteBrut(CheminFichier(ctx(), Fic_Clients));
    for (const char* code : {"OUT", "out", "  "}) {
        SCOPED_TRACE(code);
        SaisieFiche s = saisie(code);
        int16_t numero = 2;
        ChampFiche champ;
        const Resultat r = EnregistrerFiche(ctx(), FenetreTiers::Donateurs, s, numero, champ);
        ASSERT_TRUE(r);
        EXPECT_EQ(r->message, kMsgCodeClientIncorrect);
        EXPECT_EQ(champ, ChampFiche::Code);
    }
    EXPECT_EQ(lireTexteBrut(CheminFichier(ctx(), Fic_Clients)), avant);
}

TEST_F(Clients, LesDatesDeQualiteSontVerifieesPuisRemisesDansLOrdre)
{
    SaisieFiche s = saisie("Q1");
    s.dateDu = "31/12/2024";
    s.dateAu = "1/1/24";
    int16_t numero = 1;
    ChampFiche champ;
    ASSERT_FALSE(EnregistrerFiche(ctx(), FenetreTiers::Clients, s, numero, champ));
    EXPECT_EQ(s.dateDu, "01/01/24");
    EXPECT_EQ(s.dateAu, "31/12/24");
    Enr_Client c;
    ASSERT_FALSE(LireClient(ctx(), 1, c));
    EXPECT_EQ(c.QualiteDu, "01/01/24");
    EXPECT_EQ(c.QualiteAu, "31/12/24");

    // An end date alone stays as typed; a text that is not a date is refused.
    s = saisie("Q2");
    s.dateAu = "5/6/25";
    numero = 2;
    ASSERT_FALSE(EnregistrerFiche(ctx(), FenetreTiers::Clients, s, numero, champ));
    EXPECT_EQ(s.dateDu, "");
    EXPECT_EQ(s.dateAu, "05/06/25");
    s = saisie("Q3");
    s.dateAu = "32/01/25";
    numero = 3;
    const Resultat r = EnregistrerFiche(ctx(), FenetreTiers::Clients, s, numero, champ);
    ASSERT_TRUE(r);
    EXPECT_EQ(r->message, kMsgDateIncorrecte);
    EXPECT_EQ(champ, ChampFiche::DateAu);
}

TEST_F(Clients, LaDateDeNaissanceSeLitAQuatreChiffresEtSeRelitEnEntier)
{
    SaisieFiche s = saisie("M1");
    s.dateNaissance = "1/2/1980";
    int16_t numero = 1;
    ChampFiche champ;
    ASSERT_FALSE(EnregistrerFiche(ctx(), FenetreTiers::Donateurs, s, numero, champ));
    EXPECT_EQ(s.dateNaissance, "01/02/1980");
    Enr_Client c;
    ASSERT_FALSE(LireClient(ctx(), 1, c));
    EXPECT_EQ(c.DateNaissance, 29252.0);
    EXPECT_EQ(TexteDateComplete(c.DateNaissance), "01/02/1980");
    // A year before 1980 stays in its century.
    EXPECT_EQ(TexteDateComplete(*LireDateNaissance("3/4/1955")), "03/04/1955");
    EXPECT_EQ(*LireDateNaissance(""), 0.0);
    for (const char* faux : {"un mot", "30/02/1990", "1/13/1980", "29/02/1900", "0/3/1990", "3/4/0999"})
        EXPECT_FALSE(LireDateNaissance(faux)) << faux;
    // The usual form and its looser spellings give one date.
    for (const char* meme : {"03/04/1955", " 3/4/1955 ", "3/ 4/1955", "+3/4/1955"})
        EXPECT_EQ(LireDateNaissance(meme), LireDateNaissance("3/4/1955")) << meme;
    EXPECT_EQ(LireDateNaissance("29/02/2000"), JourMoisAnVersSerie(29, 2, 2000));

    s = saisie("M2");
    s.dateNaissance = "hier";
    numero = 2;
    const Resultat r = EnregistrerFiche(ctx(), FenetreTiers::Donateurs, s, numero, champ);
    ASSERT_TRUE(r);
    EXPECT_EQ(r->message, kMsgDateNaissanceIncorrecte);
    EXPECT_EQ(champ, ChampFiche::DateNaissance);
}

TEST_F(Clients, LaFenetreDesMembresGardeLesDonneesClientEtLAdresseDistincte)
{
    // A customer with VAT data and a separate correspondence address.
    SaisieFiche s = saisie("C1", "SOCIETE", "PARIS");
    s.fiche.NomLivraison = "SERVICE COURRIER";
    s.fiche.Adresse3Livraison = "LYON";
    s.fiche.Categorie = 2;
    s.fiche.AssujettiTVA = 1;
    s.fiche.NumeroTVA = "FR123";
    int16_t numero = 1;
    ChampFiche champ;
    ASSERT_FALSE(EnregistrerFiche(ctx(), FenetreTiers::Clients, s, numero, champ));
    // The member window changes the main address: the second one stays.
    SaisieFiche m = saisie("C1", "SOCIETE NOUVELLE", "MARSEILLE");
    ASSERT_FALSE(EnregistrerFiche(ctx(), FenetreTiers::Donateurs, m, numero, champ));
    Enr_Client c;
    ASSERT_FALSE(LireClient(ctx(), 1, c));
    EXPECT_EQ(droiteSansBlancs(c.Nom), "SOCIETE NOUVELLE");
    EXPECT_EQ(droiteSansBlancs(c.NomLivraison), "SERVICE COURRIER");
    EXPECT_EQ(c.Categorie, 2);
    EXPECT_EQ(c.AssujettiTVA, 1);
    EXPECT_EQ(droiteSansBlancs(c.NumeroTVA), "FR123");

    // A member whose two addresses were the same keeps them the same.
    SaisieFiche n = saisie("M1", "DURAND", "NANTES");
    n.fiche.TypeClient = "";
    int16_t numero2 = 2;
    ASSERT_FALSE(EnregistrerFiche(ctx(), FenetreTiers::Donateurs, n, numero2, champ));
    ASSERT_FALSE(LireClient(ctx(), 2, c));
    EXPECT_EQ(droiteSansBlancs(c.TypeClient), "DONATEUR EXE");
    EXPECT_EQ(c.Categorie, 0);
    EXPECT_TRUE(SecondeAdresseEgale(c));
    n = saisie("M1", "DURAND", "BREST");
    ASSERT_FALSE(EnregistrerFiche(ctx(), FenetreTiers::Donateurs, n, numero2, champ));
    ASSERT_FALSE(LireClient(ctx(), 2, c));
    EXPECT_EQ(droiteSansBlancs(c.Adresse3Livraison), "BREST");

    // The customer window: a second address emptied again follows the main one.
    SaisieFiche v = saisie("C1", "SOCIETE", "PARIS");
    ASSERT_FALSE(EnregistrerFiche(ctx(), FenetreTiers::Clients, v, numero, champ));
    ASSERT_FALSE(LireClient(ctx(), 1, c));
    EXPECT_TRUE(SecondeAdresseEgale(c));
}

TEST_F(Clients, OterDesListesVideLaCaseDeLIndex)
{
    SaisieFiche s = saisie("X1");
    int16_t numero = 1;
    ChampFiche champ;
    ASSERT_FALSE(EnregistrerFiche(ctx(), FenetreTiers::Clients, s, numero, champ));
    s = saisie("X1");
    s.fiche.HorsListes = "O";
    ASSERT_FALSE(EnregistrerFiche(ctx(), FenetreTiers::Clients, s, numero, champ));
    EXPECT_EQ(lireTexteBrut(CheminFichier(ctx(), Fic_CodesClients)), "      ");
    EXPECT_EQ(NumeroClientLu(ctx(), "X1"), 1);
}

// The registry refuses to open a file of more than 32767 records: the
// 32768th customer would leave the commercial dossier unopenable, so it is
// refused before anything is written.
TEST_F(Clients, UnFichierPleinRefuseLaFicheSuivanteAvantToutEcriture)
{
    {
        std::string plein(static_cast<std::size_t>(kMaxClients) * 620, ' ');
        for (std::size_t i = 0; i < static_cast<std::size_t>(kMaxClients); ++i) plein[i * 620 + 611] = 'N';
        ecrireTexteBrut(CheminFichier(ctx(), Fic_Clients), plein);
        ecrireTexteBrut(CheminFichier(ctx(), Fic_CodesClients), std::string(std::size_t(kMaxClients) * 6, ' '));
    }
    SaisieFiche s = saisie("DERNIER");
    int16_t numero = kMaxClients + 1;
    ChampFiche champ;
    const Resultat r = EnregistrerFiche(ctx(), FenetreTiers::Clients, s, numero, champ);
    ASSERT_TRUE(r);
    EXPECT_EQ(r->message, kDebutMessagesHP2 + kHp2FichierClientsPlein);
    ASSERT_EQ(r->mots.size(), 2u);
    EXPECT_EQ(r->mots[0], "CLIEN_55.EXE");
    EXPECT_EQ(r->mots[1], "32767");
    EXPECT_EQ(fs::file_size(CheminFichier(ctx(), Fic_Clients)), std::uintmax_t(kMaxClients) * 620);
    EXPECT_EQ(fs::file_size(CheminFichier(ctx(), Fic_CodesClients)), std::uintmax_t(kMaxClients) * 6);
    int16_t n = 0;
    EXPECT_TRUE(AjouterClient(ctx(), Enr_Client{}, n));
    EXPECT_FALSE(OuvrirDossierCommercial(ctx()));   // still opens
}

namespace {

void ouvrirTiers(Contexte& c)
{
    ChargerDossierExemple(c);
    c.NumeroDossierCommercial = 1;
    ASSERT_FALSE(OuvrirDossierCommercial(c));
}

// Every record is found by its code through the index.
void verifierIndex(Contexte& c)
{
    std::vector<std::string> codes;
    ASSERT_FALSE(CodesClients(c, true, codes));
    EXPECT_EQ(codes.size(), std::size_t(c.NombreClients));
    for (const std::string& code : codes) {
        Enr_Client fiche;
        ASSERT_FALSE(LireClient(c, NumeroClientLu(c, code), fiche));
        EXPECT_EQ(droiteSansBlancs(fiche.Code), code);
    }
}

} // namespace

// Stopped after each of its writes, or met by a failure of the disk at each
// of its calls, a record saved (a new one, a change of an existing one) comes
// back whole or not at all, said as it is, its code in the index with it;
// saving again after a failure makes it once.
TEST_F(Clients, ArreteeOuEnPanneUneFicheEstEntiereOuAbsente)
{
    ajouterClient("AA", "Ancien");
    const struct { const char* code; int16_t numero; } cas[] = {{"NOUV", 2}, {"AA", 1}};
    for (const auto& c : cas) {
        SCOPED_TRACE(c.code);
        const BilanEpreuve bilan = EprouverOperation(ctx(), {[&](Contexte& x) {
                                                                 SaisieFiche s = saisie(c.code);
                                                                 // The change takes it off the lists: its slot changes too.
                                                                 if (c.numero == 1) s.fiche.HorsListes = "O";
                                                                 int16_t numero = c.numero;
                                                                 ChampFiche champ;
                                                                 return EnregistrerFiche(x, FenetreTiers::Clients, s,
                                                                                         numero, champ);
                                                             },
                                                             ouvrirTiers, verifierIndex});
        EXPECT_GE(bilan.ecritures, 2);
        if (HasFailure()) return;
    }
}

// Met by a failure of the disk anywhere, by a disk that goes away as its
// group is decided, or killed anywhere, in the save of a new record, the notes
// typed for it are never lost and follow the record: with it once it is there,
// never left under "New" for the next new record to delete; without it, back
// under "New", never left under the code of a record that does not exist.
// The same when the code already had notes (left by a creation that a stop
// undid): the new ones go at their end with the record, and those stay as they
// were without it.
TEST_F(Clients, TueeEnCoursUneNouvelleFicheGardeSesNotes)
{
    ajouterClient("AA");
    for (const char* anciennes : {"", "Deja note"}) {
        SCOPED_TRACE(*anciennes ? "le code avait des notes" : "le code n'avait pas de notes");
        FermerFichiers(ctx());
        ecrireTexteBrut(CheminNoteClient(ctx(), kCodeNoteNouveau), "Premier contact\r\n");
        if (*anciennes) ecrireTexteBrut(CheminNoteClient(ctx(), "NOUV"), anciennes);
        const BilanEpreuve bilan = EprouverNotesNouvelles(
            ctx(), {[](Contexte& x) {
                        SaisieFiche s = saisie("NOUV");
                        int16_t numero = 2;
                        ChampFiche champ;
                        return EnregistrerFiche(x, FenetreTiers::Donateurs, s, numero, champ);
                    },
                    ouvrirTiers, [](Contexte& x) { return NumeroClientLu(x, "NOUV") != 0; }, "NOUV"});
        EXPECT_GE(bilan.ecritures, 2);
        if (HasFailure()) return;
    }
}

// A new customer saved while the disk refuses the flush of its group's
// decision and every write after it is said possibly recorded (1291), its
// undo waiting. Whenever the save is undone after that (at the next opening
// after a stop, once the disk answers again at the next write, or as the
// dossier is left, which packs the notes), the notes typed for it are back
// under "New" as typed and the code's as they were; kept, they are the code's.
TEST_F(Clients, UneFicheDitePeutEtreEnregistreeEmporteSesNotesAvecElle)
{
    ajouterClient("AA");
    FermerFichiers(ctx());
    const InstantaneDossier depart = PrendreInstantane(ctx().CheminDossier);
    const fs::path nouveau = CheminNoteClient(ctx(), kCodeNoteNouveau);
    const fs::path cible = CheminNoteClient(ctx(), "NOUV");
    const fs::path journal = CheminJournalAnnulation(ctx());
    // A notes file as the program reads it: missing and empty alike.
    const auto notes = [](const fs::path& f) { return fs::exists(f) ? lireTexteBrut(f) : std::string(); };
    enum class Suite { Arret, ArretDecisionPerdue, EcritureSuivante, DossierQuitte };
    struct Cas {
        const char* nom;
        Suite suite;
        bool faite;   // what the next opening finds
    };
    const Cas cas[] = {
        {"arrêt, décision lue faite : gardée", Suite::Arret, true},
        {"arrêt, décision perdue : défaite à l'ouverture suivante", Suite::ArretDecisionPerdue, false},
        {"disque revenu : défaite à l'écriture suivante", Suite::EcritureSuivante, false},
        {"disque revenu : défaite en quittant le dossier, notes regroupées", Suite::DossierQuitte, false},
    };
    // Written as the program writes a note, with a final CR LF, which the
    // packing of the notes gives every line.
    for (const std::string anciennes : {"", "Deja note\r\n"})
        for (const Cas& c : cas) {
            SCOPED_TRACE(testing::Message() << c.nom << (anciennes.empty() ? "" : ", le code avait des notes"));
            FermerFichiers(ctx());
            RemettreInstantane(ctx().CheminDossier, depart);
            ecrireTexteBrut(nouveau, "Premier contact\r\n");
            if (!anciennes.empty()) ecrireTexteBrut(cible, anciennes);
            ouvrirTiers(ctx());
            const pid_t enfant = ::fork();
            ASSERT_GE(enfant, 0);
            if (enfant == 0) {
                auto panne = std::make_unique<PanneLecture>(RefuserDecision(journal, -1, true));
                SaisieFiche s = saisie("NOUV");
                int16_t numero = 2;
                ChampFiche champ;
                const Resultat r = EnregistrerFiche(ctx(), FenetreTiers::Clients, s, numero, champ);
                if (!r || r->message != kDebutMessagesHP2 + kHp2OperationPeutEtreEnregistree) ::_exit(2);
                if (c.suite == Suite::Arret || c.suite == Suite::ArretDecisionPerdue) ::raise(SIGKILL);
                panne.reset();
                const Resultat suite = c.suite == Suite::DossierQuitte
                                           ? RegrouperNotes(ctx().CheminDossier, ctx().SuffixeDossier)
                                           : AssurerJournauxTermines(journal);
                if (suite) ::_exit(3);
                FermerFichiers(ctx());
                ::_exit(0);
            }
            int statut = 0;
            ASSERT_EQ(::waitpid(enfant, &statut, 0), enfant);
            const bool arret = c.suite == Suite::Arret || c.suite == Suite::ArretDecisionPerdue;
            ASSERT_TRUE(arret ? WIFSIGNALED(statut) && WTERMSIG(statut) == SIGKILL
                              : WIFEXITED(statut) && WEXITSTATUS(statut) == 0)
                << WEXITSTATUS(statut);
            FermerFichiers(ctx());
            if (c.suite == Suite::ArretDecisionPerdue) {
                // The decision written but never flushed, lost with the power.
                const std::string octets = lireTexteBrut(journal);
                ASSERT_EQ(octets.substr(0, 8), "TVBANFAI");
                ecrireTexteBrut(journal, "TVBANNUL" + octets.substr(8));
            }
            // As a start opens the dossier: its notes unpacked, then the group rolled back or kept.
            std::optional<Erreur> ecartees;
            ASSERT_FALSE(ExtraireNotes(ctx().CheminDossier, ctx().SuffixeDossier, ecartees));
            ouvrirTiers(ctx());
            EXPECT_EQ(NumeroClientLu(ctx(), "NOUV") != 0, c.faite);
            if (c.faite) {
                EXPECT_EQ(notes(nouveau), "");
                EXPECT_EQ(notes(cible), anciennes + "Premier contact\r\n");
            } else {
                EXPECT_EQ(notes(nouveau), "Premier contact\r\n");
                EXPECT_EQ(notes(cible), anciennes);
            }
            if (HasFailure()) return;
        }
}

TEST_F(Clients, LesNotesDUneNouvelleFicheSuiventSonCode)
{
    ecrireTexteBrut(CheminNoteClient(ctx(), kCodeNoteNouveau), "Premier contact\r\n");
    EXPECT_EQ(CheminNoteClient(ctx(), kCodeNoteNouveau).filename(), "EXE - New.txt");
    SaisieFiche s = saisie("a/b?");
    int16_t numero = 1;
    ChampFiche champ;
    ASSERT_FALSE(EnregistrerFiche(ctx(), FenetreTiers::Clients, s, numero, champ));
    EXPECT_FALSE(fs::exists(CheminNoteClient(ctx(), kCodeNoteNouveau)));
    EXPECT_EQ(lireTexteBrut(ctx().CheminDossier / "EXE - A-B-.txt"), "Premier contact\r\n");
}
