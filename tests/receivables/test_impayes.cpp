// Unpaid invoices: days late, the list and its total, reminder letters and
// their text file.
#include "support/dossier_ventes.h"
#include "support/panne_lecture.h"

#include "common/cp1252.h"
#include "common/texte.h"
#include "receivables/impayes.h"
#include "storage/contexte.h"
#include "storage/registre.h"

#include <algorithm>
#include <cerrno>
#include <cmath>

// Runs the unpaid-invoice code on invoices written into an example sales dossier and compares days
// late, list, total, reminder letters and letter text with known values. The fixture helper writes
// an invoice with a chosen customer code, and the list is then read back through the context. A
// second list test builds thousands of raw records and works out the expected rows from the
// decoded records, so the two ways of reading must agree. The last tests check when a letter is
// due and how its text file is filled once and then kept.
TEST(JoursDeRetard, MoisDeTrenteJoursEtDemiArrondisAuPair)
{
    struct Cas { const char* echeance; const char* aujourdhui; std::optional<int> jours; };
    // The expected values fit months of 30.5 days and years of 365, with halves rounded to even:
    // 30.5 gives 30, 31.5 gives 32, 29.5 gives 30. From 20/12/99 to 05/01/00 it is 365 - 11 × 30.5
    // - 15 = 14.5, so 14, and year 00 must come after 99. A date not yet reached gives a negative
    // count, a blank one no value.
    for (const Cas c : {Cas{"10/02/26", "10/03/26", 30}, Cas{"09/02/26", "10/03/26", 32}, Cas{"11/02/26", "10/03/26", 30},
                        Cas{"20/12/99", "05/01/00", 14}, Cas{"10/04/26", "10/03/26", -30},
                        Cas{"  /  /  ", "10/03/26", std::nullopt}, Cas{"", "10/03/26", std::nullopt}}) {
        SCOPED_TRACE(c.echeance);
        EXPECT_EQ(JoursDeRetard(c.echeance, c.aujourdhui), c.jours);
    }
}

class Impayes : public DossierVentes {
protected:
    // The invoice is written for the fixture's customer, then read back and rewritten with another
    // code, so the code in the record can differ from the customer's. A failed ASSERT here leaves
    // this helper, not the calling test.
    void facture(int16_t n, const std::string& code, double total, double regle, const std::string& echeance = "01/03/05")
    {
        ecrirePiece(Fic_Factures, n, m_client, total, regle, "01/02/05", echeance);
        Enr_PieceVente p = lirePiece(Fic_Factures, n);
        p.CodeClient = code;
        ASSERT_FALSE(OuvrirFichier(ctx(), Fic_Factures));
        ASSERT_FALSE(ctx().fichier(Fic_Factures).ecrire(n, p));
        FermerFichier(ctx(), Fic_Factures);
    }
};

TEST_F(Impayes, LaListeGardeLesFacturesNonSoldeesAuCentimeEtTotaliseTout)
{
    facture(1, "b", 100.0, 40.0);
    facture(2, "B", 10.004, 10.0);     // 0.004 left: not listed, counted
    facture(3, "É", 0.0, 0.01);        // overpaid by a cent: listed, negative
    // In binary 0.57 - 0.56 is slightly below 0.01, so a plain comparison with 0.01 would drop
    // this invoice.
    facture(4, "A", 0.57, 0.56);       // a binary cent: listed
    facture(5, "B", 50.0, 0.0, "  /  /  ");
    facture(6, "Z", 20.0, 20.0);
    ListeImpayes liste;
    ASSERT_FALSE(ListerFacturesNonSoldees(ctx(), "10/03/05", liste));
    std::vector<int> numeros;
    for (const LigneImpayee& l : liste.lignes) numeros.push_back(l.numero);
    // Code page 1252 order: capitals, then small letters, then accented capitals.
    EXPECT_EQ(numeros, (std::vector<int>{4, 5, 1, 3}));
    // The exact sum is 110.004, with the unlisted 0.004 of invoice 2 in it. The tolerance of 0.006
    // also accepts a total rounded to 110.00.
    EXPECT_NEAR(liste.total, 60.0 + 0.004 - 0.01 + 0.01 + 50.0, 0.006);
    EXPECT_DOUBLE_EQ(liste.lignes[3].reste, -0.01);
    // Row 2 is invoice 1, due 01/03/05 and seen on 10/03/05. Row 1 is invoice 5, which has a blank
    // due date.
    EXPECT_EQ(liste.lignes[2].jours, 9);
    EXPECT_FALSE(liste.lignes[1].jours);
    const std::vector<std::string> cellules = CellulesImpayee(ctx(), liste.lignes[2]);
    ASSERT_EQ(cellules.size(), 8u);
    EXPECT_EQ(cellules[1], "1");
    EXPECT_EQ(cellules[2], "b");
    EXPECT_EQ(cellules[7], "9");
    EXPECT_EQ(CellulesImpayee(ctx(), liste.lignes[1])[7], "");   // no due date, no days
}

// The list reads only a few fields of each raw record; it must give what the
// whole records say, past the first block and on awkward records: credit
// notes, partial payments, amounts a fraction of a cent either side of the
// threshold, accented texts, codes padded with NULs, blank records, one
// code on many invoices, a due date with an accented byte.
TEST_F(Impayes, LaListeDonneCeQueDisentLesEnregistrementsEntiers)
{
    // That makes 4099 records, so the file does not end on a multiple of 2048.
    constexpr int kNombre = 2 * 2048 + 3;
    const char* codes[] = {"C2", "c1", "Éa", "C10", "C1", "B"};
    const char* villes[] = {"75001 PARIS", "BÉZIERS", "", "ŒUVRE-SUR-MER"};
    // The threshold used below is 0.01 - 1e-6: 0.0099 stays out, while 0.57 - 0.56 is listed as a
    // cent.
    const double restes[] = {0.0, 12.34, -5.0, 0.004, -0.004, 0.01, 0.0099, 1234.56, 0.57 - 0.56};
    std::string octets;
    for (int n = 1; n <= kNombre; ++n) {
        Enr_PieceVente p;
        p.Client = m_client;
        p.CodeClient = codes[n % 6];
        p.Civilite = n % 2 ? "M." : "Mme";
        p.Nom = n % 5 ? "DUPONT " + std::to_string(n) : "ÉLODIE À L'ŒIL " + std::to_string(n);
        p.Adresse3 = villes[(n / 2) % 4];
        // Multiples of 7 get an awkward due date: blank when odd, with an accented first byte when
        // even.
        p.Echeance = n % 7 ? "01/03/05" : (n % 2 ? "  /  /  " : "é1/02/05");
        p.TypePiece = n % 3 == 1 ? "Avoir" : "Facture";
        p.TotalTTC = p.TypePiece == "Avoir" ? -(n / 100.0) : 100.0 + n / 100.0;
        // The paid amount is worked back from the wanted remainder, whose sign is turned for a
        // credit note. Record 1 is a credit note of -0.01; with 12.34 wanted, 12.33 is paid and
        // -12.34 is left.
        p.Regle = p.TotalTTC - (p.TypePiece == "Avoir" ? -restes[n % 9] : restes[n % 9]);
        std::string enr = ecrire(p);
        // Bytes 2 to 7 of the record hold the customer code. Overwriting them in the encoded
        // record gives a NUL padding in place of what ecrire wrote.
        if (n % 11 == 0) enr.replace(2, 6, std::string(codes[n % 6]).append(6, '\0').substr(0, 6));
        if (n % 13 == 0) enr.assign(enr.size(), '\0');   // a blank record
        octets += enr;
    }
    ASSERT_FALSE(OuvrirFichier(ctx(), Fic_Factures));
    ASSERT_FALSE(ctx().fichier(Fic_Factures).ecrireBloc(1, octets));
    FermerFichier(ctx(), Fic_Factures);
    ASSERT_FALSE(OuvrirFichier(ctx(), Fic_Factures));   // counts the records
    FermerFichier(ctx(), Fic_Factures);
    ASSERT_EQ(ctx().NombreFactures, kNombre);

    // What the whole records give, one by one.
    std::vector<LigneImpayee> attendu;
    double total = 0.0;
    for (int n = 1; n <= kNombre; ++n) {
        const Enr_PieceVente p = lire<Enr_PieceVente>(std::string_view(octets).substr((n - 1) * 446, 446));
        // The sum is taken before the threshold test, since remainders too small to be listed
        // still count in the total.
        total += p.TotalTTC - p.Regle;
        if (std::fabs(p.TotalTTC - p.Regle) < 0.01 - 1e-6) continue;
        LigneImpayee l;
        l.numero = static_cast<int16_t>(n);
        l.typePiece = droiteSansBlancs(p.TypePiece);
        l.codeClient = droiteSansBlancs(p.CodeClient);
        l.civilite = droiteSansBlancs(p.Civilite);
        l.nom = droiteSansBlancs(p.Nom);
        l.ville = droiteSansBlancs(p.Adresse3);
        l.reste = ArrondirCentimes(p.TotalTTC - p.Regle);
        l.jours = JoursDeRetard(p.Echeance, "10/03/05");
        attendu.push_back(l);
    }
    // Thousands of invoices share six codes, so the sort must be stable: rows with equal codes
    // stay in invoice order, and the row by row comparison below relies on it.
    std::stable_sort(attendu.begin(), attendu.end(), [](const LigneImpayee& a, const LigneImpayee& b) {
        // The order is that of the code page 1252 bytes taken as unsigned. With signed chars an
        // accented capital such as É (0xC9) would be negative and come before the plain letters.
        const std::string x = utf8VersCp1252(a.codeClient), y = utf8VersCp1252(b.codeClient);
        return std::lexicographical_compare(x.begin(), x.end(), y.begin(), y.end(), [](char c, char d) {
            return static_cast<unsigned char>(c) < static_cast<unsigned char>(d);
        });
    });

    ListeImpayes liste;
    ASSERT_FALSE(ListerFacturesNonSoldees(ctx(), "10/03/05", liste));
    EXPECT_DOUBLE_EQ(liste.total, ArrondirCentimes(total));
    ASSERT_EQ(liste.lignes.size(), attendu.size());
    for (std::size_t i = 0; i < attendu.size(); ++i) {
        const LigneImpayee &a = attendu[i], &l = liste.lignes[i];
        SCOPED_TRACE(a.numero);
        // This one stops the test, because after a first misplaced invoice the remaining rows
        // would all be compared with the wrong ones.
        ASSERT_EQ(l.numero, a.numero);
        EXPECT_EQ(l.typePiece, a.typePiece);
        EXPECT_EQ(l.codeClient, a.codeClient);
        EXPECT_EQ(l.civilite, a.civilite);
        EXPECT_EQ(l.nom, a.nom);
        EXPECT_EQ(l.ville, a.ville);
        EXPECT_EQ(l.reste, a.reste);
        EXPECT_EQ(l.jours, a.jours);
    }
    // The awkward rows are there: a credit note, an accented code, a NUL-padded code.
    const auto contient = [&](auto predicat) { return std::any_of(liste.lignes.begin(), liste.lignes.end(), predicat); };
    EXPECT_TRUE(contient([](const LigneImpayee& l) { return l.typePiece == "Avoir" && l.reste < 0; }));
    // Invoice 14 is such a row: 14 % 6 picks the code, (14 / 2) % 4 the town, and its remainder is
    // one cent.
    EXPECT_TRUE(contient([](const LigneImpayee& l) { return l.codeClient == "Éa" && l.ville == "ŒUVRE-SUR-MER"; }));
    EXPECT_TRUE(contient([](const LigneImpayee& l) { return l.numero == 55 && l.codeClient == "c1"; }));
}

TEST_F(Impayes, UneLettreSeulementPourUnEuroEtCinqJoursDeRetard)
{
    // The letter takes today's date from the context, so it is set before any call. Seen from
    // 10/03/05, a due date of 05/03/05 is 5 days late and 06/03/05 is 4.
    ctx().DateDuJour = "10/03/05";
    struct Cas { double reste; const char* echeance; bool lettre; };
    for (const Cas c : {Cas{0.50, "01/02/05", false}, Cas{1.00, "05/03/05", true}, Cas{1.00, "06/03/05", false},
                        Cas{0.99, "01/02/05", false}, Cas{-5.0, "01/02/05", false}, Cas{200.0, "  /  /  ", false}}) {
        SCOPED_TRACE(c.reste);
        Enr_PieceVente p;
        p.TotalTTC = 100.0 + c.reste;
        p.Regle = 100.0;
        p.Echeance = c.echeance;
        EXPECT_EQ(PreparerLettreRelance(ctx(), p, 7).has_value(), c.lettre);
    }
    Enr_PieceVente p;
    p.TotalTTC = 1234.5;
    p.Echeance = "05/03/05";
    p.TypeClient = "CLIENT";
    p.CodeClient = "C00012";
    p.TypePiece = "Facture";
    const auto l = PreparerLettreRelance(ctx(), p, 12);
    ASSERT_TRUE(l);
    EXPECT_EQ(l->date, "Date : 10/03/05");
    EXPECT_EQ(l->votreCode, "Votre code client : C00012");
    EXPECT_EQ(l->objet, "Objet : Facture-12");
    EXPECT_EQ(l->retard, "Échéance de règlement dépassée de 5 jours");
    // Searching backwards from position 0 tests the start of the text, which leaves the currency
    // symbol after the amount unchecked.
    EXPECT_EQ(l->montant.rfind("Montant restant à régler : 1 234,50 ", 0), 0u);
}

TEST_F(Impayes, LeTexteDesLettresEstCreeUneFoisEtJamaisEcrase)
{
    const auto chemin = CheminTexteRelances(ctx());
    EXPECT_EQ(chemin.filename(), "Relances.ABC");
    // Message 14 of the catalogue supplies the default letter text; its <vbCrLf> mark must come
    // out as a real line break.
    ecrireTexteBrut(m_programme / "Messages.HP2", lireTexteBrut(m_programme / "Messages.HP2")
                                                      + "14=Madame, Monsieur,<vbCrLf>Merci.\r\n");
    // An existing but empty file is filled from the catalogue just as if it had to be created.
    ecrireTexteBrut(chemin, "");
    ASSERT_FALSE(PreparerTexteRelances(ctx()));
    std::string texte;
    ASSERT_FALSE(LireTexteRelances(ctx(), texte));
    EXPECT_EQ(texte, "Madame, Monsieur,\r\nMerci.\r\n");
    {
        // Unreadable, it is said: no letter goes out without its text.
        const PanneLecture panne(EchouerSur(AppelLecture::Lecture, "Relances.ABC", EIO, 1, true));
        const Resultat r = LireTexteRelances(ctx(), texte);
        ASSERT_TRUE(r);
        EXPECT_EQ(r->mots.at(0), "Relances.ABC");
    }
    // A file holding a single line break is not empty, so it counts as the user's own text and
    // must be kept as it is.
    ecrireTexteBrut(chemin, "\r\n");
    ASSERT_FALSE(PreparerTexteRelances(ctx()));
    EXPECT_EQ(lireTexteBrut(chemin), "\r\n");
}
