/*
 * Runs the posting, modification, reversal, duplication and deletion of entries on a small example
 * dossier, then reads the results back from its files. Free helpers build the entries to post and
 * fetch headers, lines, index values and balances by record number. A typical test posts through
 * the ledger calls, checks counters and line ranges, and ends by comparing the running balances
 * with a rebuild from the lines. The later tests cover refusals: a full year, lines on missing or
 * deleted accounts, and an unreadable chart, after which the files and counters must be as they
 * were before.
 */
#include "ledger/comptabilisation.h"
#include "ledger/controle_exercice.h"
#include "ledger/ecriture_modif.h"
#include "ledger/saisie_ecriture.h"

#include "storage/contexte.h"
#include "common/dates.h"
#include "ledger/index_ecritures.h"
#include "common/texte.h"
#include "ledger/soldes.h"
#include "ledger/soldes_exercice.h"
#include "storage/registre.h"
#include "storage/transaction_fichiers.h"
#include "support/dossier_exemple.h"
#include "support/instantane_dossier.h"
#include "support/panne_lecture.h"

#include <cerrno>

#include <functional>

#include <gtest/gtest.h>

using namespace exemple;

namespace {

// Reads the records from 1 to the last in one block through the open file, so two calls around an
// operation can be compared byte for byte. A failed read marks the test failed but still returns
// what was obtained.
std::string contenu(const Contexte& ctx, int fichier)
{
    std::string octets;
    const FichierDonnees& f = ctx.fichier(fichier);
    EXPECT_FALSE(f.lireBloc(1, NombreEnregistrementsDe(f), octets));
    return octets;
}

// Reinterprets the raw bytes as 8-byte doubles; memcpy avoids reading a double at an unaligned
// address. Element i of the result is balance slot i + 1.
std::vector<double> soldes(const Contexte& ctx, int fichier)
{
    const std::string octets = contenu(ctx, fichier);
    std::vector<double> v(octets.size() / 8);
    for (std::size_t i = 0; i < v.size(); ++i) std::memcpy(&v[i], octets.data() + 8 * i, 8);
    return v;
}

// Joins the two bytes of an index record, low byte first. The index interleaves two tables: record
// 2k-1 holds the number of the entry in k-th place, record 2n holds the date of entry n as an
// offset from the year's first day.
int16_t indexDate(const Contexte& ctx, int64_t record)
{
    std::string octets;
    EXPECT_FALSE(ctx.fichier(Fic_IndexEcritures).lireOctets(record, octets));
    return static_cast<int16_t>(static_cast<unsigned char>(octets[0]) | (static_cast<unsigned char>(octets[1]) << 8));
}

// Goes to the file rather than to the posting's own result, so a header that was computed but
// never written would be noticed.
Enr_Ecriture entete(const Contexte& ctx, int32_t n)
{
    Enr_Ecriture e;
    EXPECT_FALSE(ctx.fichier(Fic_Ecritures).lire(n, e));
    return e;
}

// Lines are numbered from 1 across the whole year, not within their entry; callers get the number
// from the header's PremiereLigne and DerniereLigne.
Enr_LigneEcriture ligne(const Contexte& ctx, int32_t n)
{
    Enr_LigneEcriture l;
    EXPECT_FALSE(ctx.fichier(Fic_LignesEcritures).lire(n, l));
    return l;
}

// Compares the serialised forms, so a leftover in any stored field makes the line count as not
// blank.
bool estBlanche(const Enr_LigneEcriture& l)
{
    return ecrire(l) == ecrire(Enr_LigneEcriture{});
}

// Leaves numero unset, which makes PasserEcriture append a new entry. The period is derived from
// the date here because the posting's caller has to supply it.
EcritureAPasser nouvelle(const Contexte& ctx, const std::string& date, int16_t journal, const std::string& piece,
                         std::vector<Enr_LigneEcriture> lignes)
{
    EcritureAPasser e;
    e.entete.Date = date;
    e.entete.Periode = PeriodeExercice(ctx, date);
    e.entete.Journal = journal;
    e.entete.Piece = piece;
    e.entete.Libelle = "Essai";
    e.lignes = std::move(lignes);
    return e;
}

// A set numero makes the posting a modification. The header is taken from the file so that its
// date, piece and current line range go along unchanged unless the test alters them.
EcritureAPasser existante(const Contexte& ctx, int32_t n, std::vector<Enr_LigneEcriture> lignes)
{
    EcritureAPasser e;
    e.numero = n;
    e.entete = entete(ctx, n);
    e.lignes = std::move(lignes);
    return e;
}

}  // namespace

// Adds to the example dossier a check of the balances and a filling of known size, whose entry and
// line numbers the tests can state in advance.
class Comptabilisation : public DossierExemple {
protected:
    // The balance files must always equal a rebuild from the lines.
    void verifierSoldesReconstruits()
    {
        // Both files are copied before the rebuild, which replaces their contents. After this
        // check the dossier holds the rebuilt balances, so a second call in the same test covers
        // just the postings made in between.
        const std::vector<double> g = soldes(ctx(), Fic_SoldesGeneraux);
        const std::vector<double> a = soldes(ctx(), Fic_SoldesAnalytiques);
        ASSERT_FALSE(ReconstruireSoldes(ctx()));
        const std::vector<double> g2 = soldes(ctx(), Fic_SoldesGeneraux);
        const std::vector<double> a2 = soldes(ctx(), Fic_SoldesAnalytiques);
        // Equal sizes must be established first, since the loops below index both vectors with the
        // same i.
        ASSERT_EQ(g.size(), g2.size());
        ASSERT_EQ(a.size(), a2.size());
        // The tolerance absorbs rounding: amounts added and taken away one posting at a time need
        // not give the same last bits as a sum made in one pass.
        for (std::size_t i = 0; i < g.size(); ++i) ASSERT_NEAR(g[i], g2[i], 1e-6) << "slot général " << i + 1;
        for (std::size_t i = 0; i < a.size(); ++i) ASSERT_NEAR(a[i], a2[i], 1e-6) << "slot analytique " << i + 1;
    }

    // 50 entries and 120 lines: twenty of three lines, then thirty of two.
    void remplirCinquanteEcritures()
    {
        // 20 entries of 3 lines and 30 of 2 make 60 + 60 = 120 lines. The three-line ones stay
        // balanced: 150.25 debit against 100.50 + 49.75 credit.
        for (int i = 0; i < 50; ++i) {
            std::vector<Enr_LigneEcriture> l{LigneExemple(kBanque, 100.5, 0, 1, 1), LigneExemple(kPrestations, 0, 100.5, 2)};
            if (i < 20) {
                l[0].Debit = 150.25;
                l.push_back(LigneExemple(kCaisse, 0, 49.75, 1, 0, "AB "));
            }
            AjouterEcritureExemple(ctx(), "10/02/05", kOD, "", "Fixture", l);
        }
        // Fatal checks, because the record numbers expected by the caller are all counted from
        // these two totals.
        ASSERT_EQ(ctx().NombreEcritures, 50);
        ASSERT_EQ(ctx().NombreLignesEcritures, 120);
    }
};

TEST_F(Comptabilisation, UneNouvelleEcritureEstAjouteeEnFinDeFichiers)
{
    remplirCinquanteEcritures();
    EcritureAPasser e = nouvelle(ctx(), "15/03/05", kBQ, "BQ1", {LigneExemple(kBanque, 300, 0),
                                 LigneExemple(kClients, 0, 200, 2, 2), LigneExemple(kAttente, 0, 100)});
    EcriturePassee passee;
    ASSERT_FALSE(PasserEcriture(ctx(), e, TriIndex::Differe, &passee));

    EXPECT_EQ(passee.numero, 51);
    EXPECT_TRUE(passee.nouvelle);
    EXPECT_TRUE(passee.indexATrier);
    EXPECT_EQ(ctx().NombreEcritures, 51);
    EXPECT_EQ(ctx().NombreLignesEcritures, 123);
    const Enr_Ecriture h = entete(ctx(), 51);
    // The 120 lines already there put the new ones at 121 to 123.
    EXPECT_EQ(h.PremiereLigne, 121);
    EXPECT_EQ(h.DerniereLigne, 123);
    EXPECT_EQ(h.Periode, 3);
    EXPECT_EQ(h.Valide, "0");
    // Each line repeats its entry's number and period, so both sides of the link between header
    // and lines are checked.
    for (int32_t n = 121; n <= 123; ++n) {
        EXPECT_EQ(ligne(ctx(), n).Ecriture, 51);
        EXPECT_EQ(ligne(ctx(), n).Periode, 3);
    }
    // Place 51 of the index is record 2 x 51 - 1 = 101, and the date of entry 51 is record 102.
    // The offset 214 is a difference of date keys, not of days: from 01/01 to 15/03 it counts two
    // months at 100 each plus 14, where a day count would give 73.
    EXPECT_EQ(indexDate(ctx(), 101), 51);
    EXPECT_EQ(indexDate(ctx(), 102), 214);
    verifierSoldesReconstruits();
}

TEST_F(Comptabilisation, UneModificationReecritEnPlaceOuAjouteEnFin)
{
    AjouterEcritureExemple(ctx(), "05/01/05", kOD, "", "Avant", {LigneExemple(kBanque, 10, 0), LigneExemple(kCaisse, 0, 10)});
    const int16_t n = AjouterEcritureExemple(ctx(), "06/01/05", kOD, "", "Quatre lignes",
        {LigneExemple(kBanque, 40, 0, 1, 1, "A  "), LigneExemple(kCaisse, 0, 10), LigneExemple(kAchats, 0, 20, 2),
         LigneExemple(kAttente, 0, 10)});
    AjouterEcritureExemple(ctx(), "07/01/05", kOD, "", "Après", {LigneExemple(kBanque, 5, 0), LigneExemple(kCaisse, 0, 5)});
    ASSERT_EQ(entete(ctx(), n).PremiereLigne, 3);

    // Four lines down to two: rewritten from the first, the rest blanked.
    ASSERT_FALSE(PasserEcriture(ctx(), existante(ctx(), n, {LigneExemple(kBanque, 70, 0), LigneExemple(kAchats, 0, 70)}),
                                TriIndex::Immediat));
    Enr_Ecriture h = entete(ctx(), n);
    EXPECT_EQ(h.PremiereLigne, 3);
    EXPECT_EQ(h.DerniereLigne, 4);
    EXPECT_EQ(ligne(ctx(), 3).Debit, 70);
    EXPECT_TRUE(estBlanche(ligne(ctx(), 5)));
    EXPECT_TRUE(estBlanche(ligne(ctx(), 6)));
    EXPECT_EQ(ctx().NombreLignesEcritures, 8);
    verifierSoldesReconstruits();

    // Two lines up to five: the old range blanked, the five appended.
    std::vector<Enr_LigneEcriture> cinq;
    // Four debits of 10 balance the single credit of 40 added after them.
    for (int i = 0; i < 4; ++i) cinq.push_back(LigneExemple(kBanque, 10, 0, 1 + i % 2));
    cinq.push_back(LigneExemple(kPrestations, 0, 40, 1, 3));
    ASSERT_FALSE(PasserEcriture(ctx(), existante(ctx(), n, cinq), TriIndex::Immediat));
    h = entete(ctx(), n);
    EXPECT_EQ(h.PremiereLigne, 9);
    EXPECT_EQ(h.DerniereLigne, 13);
    EXPECT_EQ(ctx().NombreLignesEcritures, 13);
    EXPECT_TRUE(estBlanche(ligne(ctx(), 3)));
    EXPECT_TRUE(estBlanche(ligne(ctx(), 4)));
    EXPECT_EQ(ligne(ctx(), 13).Credit, 40);
    EXPECT_EQ(ctx().NombreEcritures, 3);
    verifierSoldesReconstruits();
}

TEST_F(Comptabilisation, LeChangementDeDateEstReporteDansLIndex)
{
    AjouterEcritureExemple(ctx(), "20/01/05", kOD, "", "Un", {LigneExemple(kBanque, 10, 0), LigneExemple(kCaisse, 0, 10)});
    AjouterEcritureExemple(ctx(), "25/01/05", kOD, "", "Deux", {LigneExemple(kBanque, 10, 0), LigneExemple(kCaisse, 0, 10)});
    int16_t faire = 1;
    // Starts from an index sorted by date, entry 1 then entry 2, so that the new date below really
    // has to swap them.
    ASSERT_FALSE(IndexerEcritures(ctx(), faire, kModeRetrier));
    EcritureAPasser e = existante(ctx(), 2, {LigneExemple(kBanque, 10, 0), LigneExemple(kCaisse, 0, 10)});
    e.entete.Date = "05/01/05";
    EcriturePassee passee;
    ASSERT_FALSE(PasserEcriture(ctx(), e, TriIndex::Immediat, &passee));
    EXPECT_TRUE(passee.indexATrier);
    // Record 1 is the first place in date order, while record 4 is the date of entry 2 wherever
    // that entry is sorted. Sorting moves the odd records; the even ones stay with their entry
    // number.
    EXPECT_EQ(indexDate(ctx(), 1), 2);   // now first in date order
    EXPECT_EQ(indexDate(ctx(), 4), CleDate("05/01/05") - CleDate("01/01/05"));
}

TEST_F(Comptabilisation, LeCompteurDePiecesDuJournalSuitSaNumerotation)
{
    // The counter before posting, the piece posted, the counter expected after it, and the piece
    // then proposed for the next entry.
    struct Cas { int16_t compteur; const char* piece; int16_t attendu; const char* proposee; };
    const Cas cas[] = {
        {11, "VT12", 12, "VT13"},
        {12, "VT9999", 0, "VT1"},     // the numbering starts again at 1
        {12, "VT0005", 12, "VT13"},   // never goes down
        {12, "BQ0100", 12, "VT13"},   // another journal's numbering
        {12, "FACT1", 12, "VT13"},
    };
    for (const Cas& c : cas) {
        SCOPED_TRACE(c.piece);
        // Seeds the counter in memory alone; the journal file still holds whatever the preceding
        // case left there.
        ctx().TableJournaux[kVT].DernierePiece = c.compteur;
        EcritureAPasser e = nouvelle(ctx(), "02/02/05", kVT, c.piece, {LigneExemple(kClients, 5, 0), LigneExemple(kPrestations, 0, 5)});
        // Without this flag the posting is not asked to move the journal's counter.
        e.suivreCompteurPiece = true;
        ASSERT_FALSE(PasserEcriture(ctx(), e, TriIndex::Immediat));
        EXPECT_EQ(ctx().TableJournaux[kVT].DernierePiece, c.attendu);
        EXPECT_EQ(PieceProposee(ctx(), kVT), c.proposee);
        Enr_Journal j;
        ASSERT_FALSE(OuvrirFichier(ctx(), Fic_Journaux));
        ASSERT_FALSE(ctx().fichier(Fic_Journaux).lire(kVT, j));
        // The file is compared just when the counter moved. Otherwise nothing had to be written,
        // and the file may differ from the value seeded in memory.
        if (c.attendu != c.compteur) {
            EXPECT_EQ(j.DernierePiece, c.attendu);
        }
    }
}

TEST_F(Comptabilisation, UnePieceGenereeSeReconnaitSaufAuNomDuJournal)
{
    // The accepted shape is one capital letter, an optional blank, then digits. "FA" has no
    // digits, "VT12" has two letters and "f12" is in lower case.
    EXPECT_TRUE(EstPieceGeneree("F12"));
    EXPECT_TRUE(EstPieceGeneree("A1"));
    EXPECT_TRUE(EstPieceGeneree("D 12"));
    EXPECT_FALSE(EstPieceGeneree("FA"));
    EXPECT_FALSE(EstPieceGeneree("VT12"));
    EXPECT_FALSE(EstPieceGeneree(""));
    EXPECT_FALSE(EstPieceGeneree("f12"));
    // A journal coded D numbers its pieces "D 13": its own numbering, not a generated piece.
    EXPECT_FALSE(EstPieceGeneree("D 13", "D"));
    // The same piece is judged differently under journal VT, whose code does not begin it.
    EXPECT_TRUE(EstPieceGeneree("D 13", "VT"));
    // With journal code F1 this reads as F1 followed by 0012, although it also has the shape of F
    // followed by 10012.
    EXPECT_FALSE(EstPieceGeneree("F10012", "F1"));
}

TEST_F(Comptabilisation, LaCapaciteEstVerifieeAvantTouteEcriture)
{
    const int16_t n = AjouterEcritureExemple(ctx(), "05/01/05", kOD, "", "Deux lignes",
                                             {LigneExemple(kBanque, 10, 0), LigneExemple(kCaisse, 0, 10)});
    // Fill the lines file up to one record below the limit.
    ASSERT_FALSE(ctx().fichier(Fic_LignesEcritures).ecrire(kMaxEnregistrementsExercice - 1, Enr_LigneEcriture{}));
    // The record was written directly, not through a posting, so the file is opened again before
    // the count of lines is relied on.
    ASSERT_FALSE(OuvrirFichier(ctx(), Fic_LignesEcritures));
    ASSERT_EQ(ctx().NombreLignesEcritures, kMaxEnregistrementsExercice - 1);
    const std::string lignesAvant = contenu(ctx(), Fic_LignesEcritures);
    const std::vector<double> soldesAvant = soldes(ctx(), Fic_SoldesGeneraux);

    // A modification that must append three lines is refused, its old lines kept.
    const Resultat r = PasserEcriture(ctx(), existante(ctx(), n, {LigneExemple(kBanque, 10, 0), LigneExemple(kCaisse, 0, 5),
                                                                  LigneExemple(kCaisse, 0, 5)}), TriIndex::Immediat);
    // 32766 lines plus 3 would make 32769, past the limit of 32767. The refusal names the lines
    // file and the limit.
    ASSERT_TRUE(r);
    EXPECT_EQ(r->message, kMsgCapaciteExercice);
    EXPECT_EQ(r->mots, (std::vector<std::string>{CheminFichier(ctx(), Fic_LignesEcritures).filename().string(), "32767"}));
    // Growing an entry normally blanks its old lines before appending. Identical bytes show that
    // the capacity is checked before that step, otherwise the entry would have lost its lines to a
    // refused posting.
    EXPECT_EQ(contenu(ctx(), Fic_LignesEcritures), lignesAvant);
    EXPECT_EQ(soldes(ctx(), Fic_SoldesGeneraux), soldesAvant);
    EXPECT_EQ(entete(ctx(), n).DerniereLigne, 2);

    // A new entry of two lines does not fit; one of one line does, up to 32767.
    EXPECT_TRUE(PasserEcriture(ctx(), nouvelle(ctx(), "06/01/05", kOD, "", {LigneExemple(kBanque, 1, 0), LigneExemple(kCaisse, 0, 1)}),
                               TriIndex::Immediat));
    // The refused entry left no header behind, even though the entries file itself had plenty of
    // room.
    EXPECT_EQ(ctx().NombreEcritures, 1);
    // The limit itself is allowed: 32766 + 1 = 32767 is accepted, where the two lines above would
    // have made 32768.
    ASSERT_FALSE(PasserEcriture(ctx(), nouvelle(ctx(), "06/01/05", kOD, "", {LigneExemple(kBanque, 0, 0)}), TriIndex::Immediat));
    EXPECT_EQ(ctx().NombreLignesEcritures, kMaxEnregistrementsExercice);

    // Shrinking in place needs no room.
    EXPECT_FALSE(PasserEcriture(ctx(), existante(ctx(), n, {LigneExemple(kBanque, 0, 0)}), TriIndex::Immediat));
    // With the lines file full, asking for no entry and one line is already refused.
    EXPECT_TRUE(VerifierCapaciteExercice(ctx(), 0, 1));
}

// Every road that posts an entry without lines into a year whose line file
// holds its 32767 lines: the first line after the file's last does not hold
// in 16 bits, and a header that kept it would lock the year at its opening.
TEST_F(Comptabilisation, UneEcritureSansLignesDansUnExercicePleinLaisseLExerciceOuvrable)
{
    // Posted while there is still room, to serve as the source without lines of the duplicate and
    // reversal cases.
    const int16_t vide = AjouterEcritureExemple(ctx(), "05/01/05", kOD, "", "Sans lignes", {});
    const int16_t deuxLignes = AjouterEcritureExemple(ctx(), "06/01/05", kOD, "", "Deux lignes",
                                                      {LigneExemple(kBanque, 10, 0), LigneExemple(kCaisse, 0, 10)});
    RemplirLignesBlanches(ctx());
    // Establishes that the full year opens before any case runs, so a later refusal comes from the
    // case just played.
    ASSERT_FALSE(ControlerOuvertureExercice(ctx(), 1));

    // The cases run one after another on the same dossier, so each also has to cope with the
    // headers left by those before it. The flag nouvelle tells whether entries are appended or an
    // existing one is rewritten.
    struct Cas {
        const char* nom;
        std::function<Resultat()> passer;
        bool nouvelle;
    };
    const Cas cas[] = {
        {"la fenêtre de saisie, sans lignes",
         [&] {
             // Follows the path of the entry window: the typed values are verified into an entry
             // first, and a refusal there is passed on as the case's result.
             EcritureAPasser e;
             e.numero = ctx().NombreEcritures + 1;
             const auto refus = VerifierSaisieEcriture(ctx(), SaisieEcriture{"15/03/05", "OD", "", "Vide", {}}, e);
             if (refus) return Resultat{refus->messages.at(0)};
             return PasserEcriture(ctx(), e, TriIndex::Differe);
         },
         true},
        {"le duplicata d'une écriture sans lignes",
         [&] {
             EcriturePassee p;
             return DupliquerEcriture(ctx(), vide, TriIndex::Immediat, p);
         },
         true},
        {"la contrepassation d'une écriture sans lignes",
         [&] {
             EcriturePassee p;
             return ContrepasserEcriture(ctx(), vide, TriIndex::Immediat, p);
         },
         true},
        {"un lot d'écritures générées sans lignes",
         [&] {
             return PasserEcrituresGroupees(ctx(), {nouvelle(ctx(), "07/01/05", kOD, "", {}),
                                                    nouvelle(ctx(), "08/01/05", kOD, "", {})}, 1);
         },
         true},
        {"une écriture modifiée pour n'avoir plus de lignes",
         [&] { return PasserEcriture(ctx(), existante(ctx(), deuxLignes, {}), TriIndex::Immediat); }, false},
    };
    for (const Cas& c : cas) {
        SCOPED_TRACE(c.nom);
        const int16_t avant = ctx().NombreEcritures;
        const std::string lignesAvant = contenu(ctx(), Fic_LignesEcritures);
        const Resultat r = c.passer();
        ASSERT_FALSE(r) << r->detail;
        EXPECT_EQ(ctx().NombreLignesEcritures, kMaxEnregistrementsExercice);
        // The modified entry blanks the two lines it gives up, so its case does change the file;
        // the new entries have no reason to touch it.
        if (c.nouvelle) {
            EXPECT_EQ(contenu(ctx(), Fic_LignesEcritures), lignesAvant);
        }
        // The range covers everything the case added, which is two entries for the batch and one
        // for the other new ones.
        const int16_t premiere = c.nouvelle ? int16_t(avant + 1) : deuxLignes;
        const int16_t derniere = c.nouvelle ? ctx().NombreEcritures : deuxLignes;
        // Guards against a loop that runs zero times and would pass without checking anything.
        ASSERT_LE(premiere, derniere);
        for (int16_t n = premiere; n <= derniere; ++n) {
            const Enr_Ecriture h = entete(ctx(), n);
            EXPECT_GE(h.PremiereLigne, 0) << "écriture " << n;
            EXPECT_EQ(h.DerniereLigne, h.PremiereLigne - 1) << "écriture " << n;
        }
        const Resultat ouverture = ControlerOuvertureExercice(ctx(), 1);
        EXPECT_FALSE(ouverture) << ouverture->detail;
    }
    verifierSoldesReconstruits();
}

TEST_F(Comptabilisation, ContrepassationEtDuplicataSontDeNouvellesEcritures)
{
    // The validation date is held both as text and as a key, and the two must agree. Setting it to
    // 31/03/05 places the source of 15/02/05 inside the validated period.
    ctx().ExerciceCourant.DateValidation = "31/03/05";
    ctx().CleValidation = CleDate("31/03/05");
    Enr_LigneEcriture achat = LigneExemple(kAchats, 120, 0, 2, 1);
    // The label fills 45 characters, so that the prefix added by the reversal has to push some of
    // them out.
    achat.Libelle = std::string(45, 'X');
    Enr_LigneEcriture fournisseur = LigneExemple(kFournisseurs, 0, 120, 1, 0, "AB ");
    fournisseur.Libelle = "Fournisseur";
    const int16_t source = AjouterEcritureExemple(ctx(), "15/02/05", kVT, "VT0012", "Facture", {achat, fournisseur});
    // Keeps the serialised header to show afterwards that the reversal did not alter its source.
    const std::string sourceAvant = ecrire(entete(ctx(), source));

    EcriturePassee inverse;
    ASSERT_FALSE(ContrepasserEcriture(ctx(), source, TriIndex::Immediat, inverse));
    const Enr_Ecriture h = entete(ctx(), inverse.numero);
    EXPECT_EQ(inverse.numero, 2);
    // The source's own date is no longer open, so the reversal takes the day after the validation
    // date, and its period follows from that new date.
    EXPECT_EQ(h.Date, "01/04/05");
    EXPECT_EQ(h.Periode, 4);
    EXPECT_EQ(droiteSansBlancs(h.Libelle), "Contrepassation écriture 1");
    EXPECT_EQ(h.Piece, "VT0012");
    EXPECT_EQ(h.Valide, "0");
    const Enr_LigneEcriture l1 = ligne(ctx(), h.PremiereLigne);
    const Enr_LigneEcriture l2 = ligne(ctx(), h.DerniereLigne);
    // The amounts change sides instead of becoming negative: the debit of 120 is now a credit.
    EXPECT_EQ(l1.Credit, 120);
    EXPECT_EQ(l1.Debit, 0);
    // The prefix takes 12 characters, which leaves 33 of the 45 original ones.
    EXPECT_EQ(l1.Libelle, "Contrepass. " + std::string(33, 'X'));
    EXPECT_EQ(l2.Debit, 120);
    EXPECT_EQ(droiteSansBlancs(l2.Libelle), "Contrepass. Fournisseur");
    // The source line was lettered "AB "; the copy starts unlettered, since it has not been
    // matched with anything itself.
    EXPECT_EQ(l2.Lettrage, "   ");
    EXPECT_EQ(l2.Periode, 4);
    EXPECT_EQ(ecrire(entete(ctx(), source)), sourceAvant);

    EcriturePassee copie;
    ASSERT_FALSE(DupliquerEcriture(ctx(), source, TriIndex::Immediat, copie));
    const Enr_Ecriture d = entete(ctx(), copie.numero);
    EXPECT_EQ(copie.numero, 3);
    EXPECT_EQ(d.Piece, "      ");   // the journal's numbering: left for the next proposal
    EXPECT_EQ(droiteSansBlancs(d.Libelle), "Facture");
    EXPECT_EQ(d.Date, "01/04/05");
    // Unlike the reversal, the duplicate keeps the amounts on their sides and the labels without a
    // prefix.
    EXPECT_EQ(ligne(ctx(), d.PremiereLigne).Debit, 120);
    EXPECT_EQ(droiteSansBlancs(ligne(ctx(), d.DerniereLigne).Libelle), "Fournisseur");
    EXPECT_EQ(ligne(ctx(), d.DerniereLigne).Lettrage, "   ");
    verifierSoldesReconstruits();

    // A piece outside the journal's numbering is kept; a date after the validation date too.
    const int16_t autre = AjouterEcritureExemple(ctx(), "20/04/05", kVT, "FACT1", "Autre",
                                                 {LigneExemple(kClients, 1, 0), LigneExemple(kPrestations, 0, 1)});
    ASSERT_FALSE(DupliquerEcriture(ctx(), autre, TriIndex::Immediat, copie));
    // The piece comes back padded to its stored width of six characters.
    EXPECT_EQ(entete(ctx(), copie.numero).Piece, "FACT1 ");
    EXPECT_EQ(entete(ctx(), copie.numero).Date, "20/04/05");
}

TEST_F(Comptabilisation, LaSuppressionLaisseUnePierreTombaleEtCompacteLesLignes)
{
    AjouterEcritureExemple(ctx(), "05/01/05", kOD, "", "Un", {LigneExemple(kBanque, 10, 0), LigneExemple(kCaisse, 0, 10)});
    const int16_t n = AjouterEcritureExemple(ctx(), "06/01/05", kOD, "OD0001", "Deux",
                                             {LigneExemple(kBanque, 20, 0), LigneExemple(kAchats, 0, 15), LigneExemple(kCaisse, 0, 5)});
    AjouterEcritureExemple(ctx(), "07/01/05", kOD, "", "Trois", {LigneExemple(kBanque, 30, 0), LigneExemple(kCaisse, 0, 30)});
    ASSERT_EQ(ctx().NombreLignesEcritures, 7);

    bool supprimee = false;
    ASSERT_FALSE(SupprimerEcriture(ctx(), n, &supprimee));
    EXPECT_TRUE(supprimee);
    const Enr_Ecriture t = entete(ctx(), n);
    EXPECT_EQ(droiteSansBlancs(t.Libelle), kLibelleEcritureSupprimee);
    EXPECT_EQ(t.Piece, "      ");
    EXPECT_EQ(t.Date, "06/01/05");
    EXPECT_EQ(t.Journal, kOD);
    EXPECT_EQ(t.DerniereLigne, t.PremiereLigne - 1);   // 0 to -1, given a place by the compaction
    // The header stays in place, so entry 3 keeps its number; the lines alone are removed, 7 - 3 =
    // 4.
    EXPECT_EQ(ctx().NombreEcritures, 3);
    EXPECT_EQ(ctx().NombreLignesEcritures, 4);
    // Entry 3 moves down by three lines, from 6 to 7 to 3 to 4, and its header must be rewritten
    // to match.
    EXPECT_EQ(entete(ctx(), 3).PremiereLigne, 3);
    EXPECT_EQ(entete(ctx(), 3).DerniereLigne, 4);
    EXPECT_EQ(ligne(ctx(), 3).Ecriture, 3);
    verifierSoldesReconstruits();

    // A validated entry is left alone.
    Enr_Ecriture v = entete(ctx(), 1);
    v.Valide = "1";
    ASSERT_FALSE(ctx().fichier(Fic_Ecritures).ecrire(1, v));
    // A validated entry gives no error, so a caller has to look at the flag to know whether
    // anything was deleted. The flag is still true from the first deletion and must be reset by
    // the call.
    ASSERT_FALSE(SupprimerEcriture(ctx(), 1, &supprimee));
    EXPECT_FALSE(supprimee);
    EXPECT_EQ(droiteSansBlancs(entete(ctx(), 1).Libelle), "Un");

    // A tombstone opens like any entry and takes lines again.
    ASSERT_FALSE(PasserEcriture(ctx(), existante(ctx(), n, {LigneExemple(kBanque, 1, 0), LigneExemple(kCaisse, 0, 1)}),
                                TriIndex::Immediat));
    // The tombstone has an empty range and nothing to rewrite in place, so its two lines go after
    // the four remaining ones.
    EXPECT_EQ(entete(ctx(), n).PremiereLigne, 5);
    verifierSoldesReconstruits();
}

TEST_F(Comptabilisation, LesNumerosDeCommandeSontControles)
{
    int32_t numero = 0;
    AjouterEcritureExemple(ctx(), "05/01/05", kOD, "", "Un", {LigneExemple(kBanque, 10, 0), LigneExemple(kCaisse, 0, 10)});
    EXPECT_EQ(ControlerNumeroEcriture(ctx(), "abc", numero)->message, kMsgNumeroNonNumerique);
    EXPECT_EQ(ControlerNumeroEcriture(ctx(), "0", numero)->message, kMsgNumeroHorsLimites);
    // One entry exists, so 2 is just out of range, and the message carries the highest number
    // allowed.
    const Resultat r = ControlerNumeroEcriture(ctx(), "2", numero);
    ASSERT_TRUE(r);
    EXPECT_EQ(r->mots, std::vector<std::string>{"1"});
    // Leading zeros are accepted and the number is returned through the last argument.
    EXPECT_FALSE(ControlerNumeroEcriture(ctx(), "0001", numero));
    EXPECT_EQ(numero, 1);
    // With SaisieEnCours set, the very number accepted above is refused, so this check does not
    // depend on the number being wrong.
    ctx().SaisieEnCours = 100;
    EXPECT_EQ(ControlerNumeroEcriture(ctx(), "1", numero)->message, kMsgSaisieEnCours);

    // The header is built in memory and never posted: the answer depends on its piece and journal
    // alone. F12 is not of journal VT's numbering, VT12 is.
    Enr_Ecriture generee;
    generee.Piece = "F12   ";
    generee.Journal = kVT;
    EXPECT_EQ(ControlerEcritureModifiable(ctx(), generee)->message, kMsgEcritureGeneree);
    generee.Piece = "VT12  ";
    EXPECT_FALSE(ControlerEcritureModifiable(ctx(), generee));
}

// A line naming no general account (record 0, or a negative record), or the
// free slot of a deleted general or analytic account, is refused before
// anything is written, whether alone, in a modified entry or in a batch: the
// next opening would refuse the year whose line names such a slot, and an
// account created into it would find those amounts as its own. No analytic
// account (0) is a line's ordinary state.
TEST_F(Comptabilisation, UneLigneSansCompteOuSurUnCompteSupprimeEstRefusee)
{
    const int16_t n = AjouterEcritureExemple(ctx(), "05/01/05", kOD, "", "Avant",
                                             {LigneExemple(kBanque, 10, 0), LigneExemple(kCaisse, 0, 10)});
    // Deleted as the editors delete them: number 0, blank reference, the label kept.
    Enr_CompteGeneral achats;
    // Reads the whole record and clears the number alone, so the label stays and the slot does not
    // look like an empty record.
    ASSERT_FALSE(ctx().fichier(Fic_ComptesGeneraux).lire(kAchats, achats));
    achats.Numero = 0;
    ASSERT_FALSE(ctx().fichier(Fic_ComptesGeneraux).ecrire(kAchats, achats));
    ASSERT_FALSE(ctx().fichier(Fic_ComptesAnalytiques).ecrire(2, Enr_CompteAnalytique{"   ", "Formation"}));
    // A control after both deletions: lines with analytic account 1 or none still post, so the
    // refusals below come from the accounts they name.
    ASSERT_FALSE(PasserEcriture(ctx(), nouvelle(ctx(), "06/01/05", kOD, "", {LigneExemple(kBanque, 5, 0, 1, 1),
                                                                             LigneExemple(kCaisse, 0, 5, 1, 0)}),
                                TriIndex::Immediat));
    struct Cas {
        const char* nom;
        Enr_LigneEcriture ligne;
        std::string dit;
    };
    const Cas cas[] = {
        {"aucun compte général", LigneExemple(0, 0, 20), "champ CompteG, enregistrement 0 : aucun compte"},
        {"un enregistrement négatif", LigneExemple(-3, 0, 20), "champ CompteG, enregistrement -3 : enregistrement hors du plan"},
        {"un compte général supprimé", LigneExemple(kAchats, 0, 20),
         "champ CompteG, enregistrement 7 : emplacement libre d'un compte supprimé"},
        {"un compte analytique supprimé", LigneExemple(kCaisse, 0, 20, 1, 2),
         "champ CompteA, enregistrement 2 : emplacement libre d'un compte supprimé"},
    };
    // Taken after the deletions and the control posting, so it is the state each refused attempt
    // must leave intact.
    const InstantaneDossier avant = PrendreInstantane(ctx().CheminDossier);
    const int16_t ecritures = ctx().NombreEcritures, lignes = ctx().NombreLignesEcritures;
    for (const Cas& c : cas) {
        SCOPED_TRACE(c.nom);
        // The faulty line is placed second behind a sound one, which is why the refusal's first
        // word is "2".
        const std::vector<Enr_LigneEcriture> refusees{LigneExemple(kBanque, 20, 0), c.ligne};
        const std::pair<const char*, std::function<Resultat()>> passages[] = {
            {"nouvelle", [&] { return PasserEcriture(ctx(), nouvelle(ctx(), "07/01/05", kOD, "", refusees), TriIndex::Immediat); }},
            {"modifiée", [&] { return PasserEcriture(ctx(), existante(ctx(), n, refusees), TriIndex::Immediat); }},
            {"en lot",
             [&] {
                 // The first entry of the batch is sound and could be posted on its own; the fault
                 // in the second must keep both out.
                 return PasserEcrituresGroupees(
                     ctx(), {nouvelle(ctx(), "07/01/05", kOD, "", {LigneExemple(kBanque, 1, 0), LigneExemple(kCaisse, 0, 1)}),
                             nouvelle(ctx(), "08/01/05", kOD, "", refusees)}, 1);
             }},
        };
        for (const auto& [comment, passer] : passages) {
            SCOPED_TRACE(comment);
            const Resultat r = passer();
            ASSERT_TRUE(r);
            EXPECT_EQ(r->message, kDebutMessagesHP2 + kHp2LigneSansCompte);
            EXPECT_EQ(r->mots, (std::vector<std::string>{"2", c.dit}));
            // The counters in memory are checked as well as the files: one advanced by a refused
            // posting would misplace the next entry without any file having changed.
            EXPECT_EQ(ctx().NombreEcritures, ecritures);
            EXPECT_EQ(ctx().NombreLignesEcritures, lignes);
            EXPECT_EQ(FichiersDifferents(PrendreInstantane(ctx().CheminDossier), avant), std::vector<std::string>{});
        }
    }
    // A chart that cannot be read is said: never taken for one that holds the
    // account. It is read once what the posting keeps of it is stale (here
    // its file reopened, as the loading of a year does).
    FermerFichier(ctx(), Fic_ComptesGeneraux);
    ASSERT_FALSE(OuvrirFichier(ctx(), Fic_ComptesGeneraux));
    {
        // Both accounts used here exist, so the failed read is the sole reason for a refusal, and
        // the message must name the chart's file.
        PanneLecture panne(EchouerSur(AppelLecture::Lecture, "S-TVB_G2.EXE", EIO, 1, true));
        const Resultat r = PasserEcriture(ctx(), nouvelle(ctx(), "07/01/05", kOD, "",
                                                          {LigneExemple(kBanque, 20, 0), LigneExemple(kCaisse, 0, 20)}),
                                          TriIndex::Immediat);
        ASSERT_TRUE(r);
        EXPECT_EQ(r->mots.at(0), "S-TVB_G2.EXE");
    }
    EXPECT_EQ(FichiersDifferents(PrendreInstantane(ctx().CheminDossier), avant), std::vector<std::string>{});
    // The year still opens although two accounts are deleted, because none of the lines that were
    // posted uses them.
    EXPECT_FALSE(ControlerOuvertureExercice(ctx(), 1));
}

// What the check of a posting's accounts keeps of the charts follows them:
// an account deleted after a posting is refused at the next one, and a
// deletion undone with its group of writes leaves the account to post on.
TEST_F(Comptabilisation, LaVerificationDesComptesSuitLesSuppressionsDuPlan)
{
    // Posts 5.00 from the bank to the given general and analytic accounts, so each call tests that
    // one pair.
    const auto passer = [&](int16_t compteG, int16_t compteA) {
        return PasserEcriture(ctx(), nouvelle(ctx(), "06/01/05", kOD, "",
                                              {LigneExemple(kBanque, 5, 0), LigneExemple(compteG, 0, 5, 1, compteA)}),
                              TriIndex::Immediat);
    };
    // Looks for this precise message, so a posting that fails for another reason does not pass as
    // the expected refusal.
    const auto sansCompte = [](const Resultat& r) {
        return r && r->message == kDebutMessagesHP2 + kHp2LigneSansCompte;
    };
    // Deleted as the editors delete them: number 0, the label kept; blank reference.
    Enr_CompteGeneral achats;
    ASSERT_FALSE(ctx().fichier(Fic_ComptesGeneraux).lire(kAchats, achats));
    // Kept aside to create the account again in its slot at the end; the record itself is changed
    // in memory for now and written later.
    const int32_t numero = achats.Numero;
    achats.Numero = 0;
    // Posting once while both accounts exist lets the check read the charts, so what follows would
    // expose a remembered copy that is out of date.
    ASSERT_FALSE(passer(kAchats, 2));
    {
        // The group ends with its scope without being confirmed, so the deletion is undone. The
        // posting inside must already see the account as gone.
        GardeEcritures groupe(ctx());
        ASSERT_FALSE(ctx().fichier(Fic_ComptesGeneraux).ecrire(kAchats, achats));
        EXPECT_TRUE(sansCompte(passer(kAchats, 0)));
    }   // left unmade: the account is back
    // What was remembered during the group must be dropped with it, or this existing account would
    // still be refused.
    EXPECT_FALSE(passer(kAchats, 0));
    ASSERT_FALSE(ctx().fichier(Fic_ComptesGeneraux).ecrire(kAchats, achats));
    ASSERT_FALSE(ctx().fichier(Fic_ComptesAnalytiques).ecrire(2, Enr_CompteAnalytique{"   ", "Formation"}));
    EXPECT_TRUE(sansCompte(passer(kAchats, 0)));
    // The general account is sound here, so the refusal can come only from the deleted analytic
    // account.
    EXPECT_TRUE(sansCompte(passer(kCaisse, 2)));
    // Created again in that slot: posted on at once.
    achats.Numero = numero;
    ASSERT_FALSE(ctx().fichier(Fic_ComptesGeneraux).ecrire(kAchats, achats));
    // Uses analytic account 1 because 2 is still deleted and would bring a refusal of its own.
    EXPECT_FALSE(passer(kAchats, 1));
}
