// Tax receipts: the period rules, the gifts a receipt lists, what its
// validation links and flags, the deletion of the last receipt, the series of
// receipts of a period and the texts of the printed form.
#include "support/dossier_association.h"

#include "association/cotisations_non_soldees.h"
#include "association/recus_fiscaux.h"
#include "common/dates.h"
#include "common/texte.h"
#include "storage/enr_recu_fiscal.h"
#include "storage/enr_reglement.h"
#include "storage/fichier_donnees.h"
#include "storage/registre.h"
#include "storage/textes_dossier.h"
#include "support/epreuve_operation.h"
#include "support/panne_lecture.h"

#include <cerrno>
#include <cstring>
#include <filesystem>
#include <functional>

namespace fs = std::filesystem;

class RecusFiscaux : public DossierAssociation {
protected:
    template <class T>
    void ecrire(int fichier, int64_t n, const T& enr)
    {
        ASSERT_FALSE(OuvrirFichier(ctx(), fichier));
        ASSERT_FALSE(ctx().fichier(fichier).ecrire(n, enr));
        FermerFichier(ctx(), fichier);
    }
    template <class T>
    T lire(int fichier, int64_t n)
    {
        T enr;
        EXPECT_FALSE(OuvrirFichier(ctx(), fichier));
        EXPECT_FALSE(ctx().fichier(fichier).lire(n, enr));
        FermerFichier(ctx(), fichier);
        return enr;
    }
    int64_t nombre(int fichier)
    {
        EXPECT_FALSE(OuvrirFichier(ctx(), fichier));
        const int64_t n = NombreEnregistrementsDe(ctx().fichier(fichier));
        FermerFichier(ctx(), fichier);
        return n;
    }
    // Donation n: paid at once (or deferred), of customer `client`.
    void don(int16_t n, int16_t client, const std::string& date, double montant, bool immediat = true,
             const std::string& type = "C", const std::string& base = "O", int16_t recu = 0)
    {
        Enr_DonCotisation d;
        d.Client = client;
        d.CodeClient = lireClient(client).Code;
        d.Date = date;
        d.Montant = montant;
        d.ReglementImmediat = immediat ? "O" : "N";
        d.TypeReglement = type;
        d.BaseRecuFiscal = base;
        d.RecuFiscal = recu;
        d.Libelle = immediat ? "Don manuel" : "Cotisation";
        ecrire(Fic_DonsCotisations, n, d);
    }
    // Payment n of donation `cotisation`, `montant` on the bank line.
    void versement(int16_t n, int16_t cotisation, int16_t client, const std::string& date, double montant,
                   const std::string& type = "E")
    {
        Enr_Versement v;
        v.Date = DateCourteVersSerie(date);
        v.DonCotisation = cotisation;
        v.Client = client;
        v.TypeReglement = type;
        v.Montants = {-montant, montant, 0.0};
        ecrire(Fic_Versements, n, v);
    }
    PeriodeRecu periode(const std::string& du, const std::string& au)
    {
        PeriodeRecu p;
        ChampRecu champ;
        EXPECT_FALSE(LirePeriodeRecu(du, au, p, champ));
        return p;
    }
    // A new receipt for `client` over the period, its gifts as listed.
    SaisieRecu nouveau(int16_t client, const PeriodeRecu& p)
    {
        SaisieRecu s;
        s.numero = int16_t(ctx().NombreRecusFiscaux + 1);
        const Enr_Client c = lireClient(client);
        s.recu.Client = client;
        s.recu.CodeClient = c.Code;
        s.recu.Nom = c.Nom;
        s.recu.VersementDu = p.du;
        s.recu.VersementAu = p.au;
        s.recu.DateRecu = "15/01/25";
        EXPECT_FALSE(ListerElementsRecu(ctx(), client, p, s.numero, s.elements));
        return s;
    }
    SaisieRecu existant(int16_t numero)
    {
        SaisieRecu s;
        s.numero = numero;
        s.recu = lire<Enr_RecuFiscal>(Fic_RecusFiscaux, numero);
        EXPECT_FALSE(ListerElementsRecu(ctx(), s.recu.Client, periode(s.recu.VersementDu, s.recu.VersementAu),
                                        numero, s.elements));
        return s;
    }
    static std::string cles(const std::vector<ElementRecu>& elements)
    {
        std::string t;
        for (const ElementRecu& e : elements)
            t += std::string(1, e.genre) + std::to_string(e.numero) + (e.marque ? "x" : "") + " ";
        return t;
    }
    // `nombre` receipts for one donor: gift 1 and the payment of gift 3 on
    // the last, gift 2 on the one before, gift 3 on none.
    int16_t recusAvecDons(int16_t nombre)
    {
        const int16_t a = ajouterClient("DUPONT", "DUPONT");
        for (int16_t n = 1; n <= nombre; ++n) {
            Enr_RecuFiscal r;
            r.Client = a;
            r.CodeClient = "DUPONT";
            r.Nom = "R" + std::to_string(n);
            ecrire(Fic_RecusFiscaux, n, r);
        }
        don(1, a, "10/03/24", 100.0, true, "C", "O", nombre);
        don(2, a, "10/03/24", 50.0, true, "C", "O", int16_t(nombre - 1));
        don(3, a, "10/03/24", 10.0, false);
        versement(1, 3, a, "11/03/24", 10.0);
        Enr_Versement v = lire<Enr_Versement>(Fic_Versements, 1);
        v.RecuFiscal = nombre;
        ecrire(Fic_Versements, 1, v);
        return a;
    }
};

TEST_F(RecusFiscaux, PeriodeDUneSeuleAnneeCivile)
{
    struct Cas {
        const char* du;
        const char* au;
        int message;
        ChampRecu champ;
        const char* attenduDu;
    };
    const Cas cas[] = {
        {"15/12/24", "15/01/25", kMsgPeriodeRecuDeuxAnnees, ChampRecu::Aucun, ""},
        {"31/12/24", "1/1/24", 0, ChampRecu::Aucun, "01/01/24"},   // swapped silently
        {"32/01/24", "31/12/24", kMsgDateRecuIncorrecte, ChampRecu::Debut, ""},
        {"01/01/24", "", kMsgDateRecuIncorrecte, ChampRecu::Fin, ""},
        {"05/06/24", "05/06/24", 0, ChampRecu::Aucun, "05/06/24"},
    };
    for (const Cas& c : cas) {
        SCOPED_TRACE(c.du);
        PeriodeRecu p;
        ChampRecu champ;
        const Resultat r = LirePeriodeRecu(c.du, c.au, p, champ);
        EXPECT_EQ(r ? r->message : 0, c.message);
        EXPECT_EQ(champ, c.champ);
        if (!r) {
            EXPECT_EQ(p.du, c.attenduDu);
        }
    }
    EXPECT_EQ(PeriodeRecuParDefaut("14/12/00").du, "01/01/99");
    EXPECT_EQ(PeriodeRecuParDefaut("14/12/01").au, "31/12/00");
    EXPECT_EQ(PeriodeRecuParDefaut("02/03/25").au, "31/12/24");
}

TEST_F(RecusFiscaux, ListeLesSeulsDonsEtVersementsRecevables)
{
    const int16_t a = ajouterClient("DUPONT", "DUPONT");
    const int16_t b = ajouterClient("AUTRE", "AUTRE");
    don(1, a, "10/03/24", 100.0);                       // listed
    don(2, a, "11/03/24", 0.0);                         // amount 0: never
    don(3, a, "12/03/24", 60.0, false);                 // deferred: only its payments
    don(4, b, "12/03/24", 70.0);                        // another donor
    don(5, a, "13/03/24", 80.0, true, "E", "O", 7);     // on another receipt
    don(6, a, "14/03/24", 90.0, true, "A", "N");        // listed, not marked by default
    versement(1, 3, a, "20/12/24", 30.0);               // inside the period
    versement(2, 3, a, "05/01/25", 30.0);               // next year
    versement(3, 3, a, "21/12/24", 0.0);                // nothing on the bank line
    ctx().NombreRecusFiscaux = 0;
    std::vector<ElementRecu> e;
    ASSERT_FALSE(ListerElementsRecu(ctx(), a, periode("01/01/24", "31/12/24"), 1, e));
    EXPECT_EQ(cles(e), "D1x D6 V1x ");
    EXPECT_EQ(e[2].date, "20/12/24");
    EXPECT_EQ(e[2].libelle, "Cotisation");
    EXPECT_EQ(e[2].typeReglement, 'E');
    EXPECT_FALSE(e[1].base);
    EXPECT_DOUBLE_EQ(TotalElementsRecu(e), 130.0);
}

TEST_F(RecusFiscaux, ValiderLieLesDonsMarquesEtNeChangeQueLesLignesBasculees)
{
    const int16_t a = ajouterClient("DUPONT", "DUPONT");
    don(1, a, "10/03/24", 100.0, true, "C");
    don(2, a, "11/03/24", 40.0, true, "E");
    don(3, a, "12/03/24", 15.5, false);
    versement(1, 3, a, "20/03/24", 15.5, "A");
    const PeriodeRecu p = periode("01/01/24", "31/12/24");

    SaisieRecu s = nouveau(a, p);
    ASSERT_EQ(cles(s.elements), "D1x D2x V1x ");
    s.elements[1].marque = false;   // the user unmarks the cash gift
    s.recu.Nom = "DUPONT JEAN";      // and corrects the name
    ASSERT_FALSE(EnregistrerRecu(ctx(), s));
    EXPECT_EQ(ctx().NombreRecusFiscaux, 1);
    const auto recu = lire<Enr_RecuFiscal>(Fic_RecusFiscaux, 1);
    EXPECT_DOUBLE_EQ(recu.Montant, 115.5);
    EXPECT_EQ(recu.TypesVersement, "OON");
    EXPECT_EQ(droiteSansBlancs(lireClient(a).Nom), "DUPONT JEAN");
    EXPECT_EQ(lireDon(1).RecuFiscal, 1);
    EXPECT_EQ(lireDon(2).RecuFiscal, 0);
    EXPECT_EQ(lireDon(2).BaseRecuFiscal, "N");   // no longer proposed
    EXPECT_EQ(lire<Enr_Versement>(Fic_Versements, 1).RecuFiscal, 1);

    // A new gift of the period shows unmarked on the existing receipt;
    // validating it again untouched keeps its flag (only toggled rows change).
    don(4, a, "01/06/24", 25.0);
    SaisieRecu m = existant(1);
    EXPECT_EQ(cles(m.elements), "D1x D2 D4 V1x ");
    ASSERT_FALSE(EnregistrerRecu(ctx(), m));
    EXPECT_EQ(lireDon(4).BaseRecuFiscal, "O");
    EXPECT_EQ(lireDon(4).RecuFiscal, 0);
    EXPECT_DOUBLE_EQ(lire<Enr_RecuFiscal>(Fic_RecusFiscaux, 1).Montant, 115.5);
    EXPECT_EQ(ctx().NombreRecusFiscaux, 1);
    // Re-marking the cash gift brings its flag back.
    m = existant(1);
    m.elements[1].marque = true;
    ASSERT_FALSE(EnregistrerRecu(ctx(), m));
    EXPECT_EQ(lireDon(2).BaseRecuFiscal, "O");
    EXPECT_EQ(lire<Enr_RecuFiscal>(Fic_RecusFiscaux, 1).TypesVersement, "OOO");
}

TEST_F(RecusFiscaux, SeulLeDernierRecuSeSupprime)
{
    recusAvecDons(10);
    ASSERT_FALSE(OuvrirFichier(ctx(), Fic_RecusFiscaux));   // refreshes the count, left open
    ASSERT_EQ(ctx().NombreRecusFiscaux, 10);

    const Resultat r = SupprimerDernierRecu(ctx(), 9);
    ASSERT_TRUE(r);
    EXPECT_EQ(r->message, kMsgRecuPasLeDernier);
    EXPECT_EQ(ctx().NombreRecusFiscaux, 10);

    ASSERT_FALSE(SupprimerDernierRecu(ctx(), 10));
    EXPECT_EQ(ctx().NombreRecusFiscaux, 9);
    EXPECT_EQ(NombreEnregistrementsDe(ctx().fichier(Fic_RecusFiscaux)), 9);   // still open, on the new file
    FermerFichier(ctx(), Fic_RecusFiscaux);
    EXPECT_EQ(fs::file_size(CheminFichier(ctx(), Fic_RecusFiscaux)), 9u * 250u);
    EXPECT_EQ(droiteSansBlancs(lire<Enr_RecuFiscal>(Fic_RecusFiscaux, 9).Nom), "R9");
    EXPECT_EQ(lireDon(1).RecuFiscal, 0);
    EXPECT_EQ(lireDon(2).RecuFiscal, 9);
    EXPECT_EQ(lire<Enr_Versement>(Fic_Versements, 1).RecuFiscal, 0);
    // Nothing left beside the file.
    for (const auto& e : fs::directory_iterator(ctx().CheminDossier))
        EXPECT_EQ(e.path().filename().string().find("tmp"), std::string::npos) << e.path();
}

// Stopped after each of its writes, or met by a failure of the disk at each
// of its calls, the deletion of the last receipt comes back whole or not at
// all: the receipt stays with the gifts it covers, or goes and frees them.
TEST_F(RecusFiscaux, ArreteeOuEnPanneLaSuppressionDuDernierRecuEstEntiereOuAbsente)
{
    recusAvecDons(3);
    const BilanEpreuve bilan = EprouverOperation(ctx(), {[](Contexte& c) { return SupprimerDernierRecu(c, 3); },
                                                         [](Contexte& c) {
                                                             ChargerDossierExemple(c);
                                                             ASSERT_FALSE(OuvrirFichier(c, Fic_RecusFiscaux));
                                                             FermerFichier(c, Fic_RecusFiscaux);
                                                         },
                                                         [](Contexte&) {}});
    EXPECT_GE(bilan.ecritures, 3);
}

TEST_F(RecusFiscaux, SerieListeDonateursEtRecusDeLaPeriode)
{
    const int16_t a = ajouterClient("ZOE", "ZOE");
    const int16_t b = ajouterClient("ALAIN", "ALAIN");
    const int16_t c = ajouterClient("NUL", "NUL");
    const int16_t d = ajouterClient("NONRF", "NONRF");
    don(1, a, "10/03/24", 100.0, true, "C", "O", 1);   // on receipt 1
    don(2, a, "10/09/24", 20.0);                       // a newer gift
    don(3, b, "10/03/24", 35.0, true, "E");
    don(4, c, "10/03/24", 50.0);
    don(5, c, "11/03/24", -50.0);                      // reversal: total 0
    don(6, d, "10/03/24", 50.0, true, "C", "N");        // does not count
    don(7, b, "10/03/24", 40.0, false);
    versement(1, 7, b, "01/04/24", 40.0, "C");
    Enr_RecuFiscal r1;
    r1.Client = a;
    r1.CodeClient = "ZOE";
    r1.Nom = "ZOE";
    r1.Montant = 100.0;
    r1.VersementDu = "01/01/24";
    r1.VersementAu = "31/12/24";
    r1.Signataire = "JEAN DUPRE, PRESIDENT";
    ecrire(Fic_RecusFiscaux, 1, r1);
    ASSERT_FALSE(OuvrirFichier(ctx(), Fic_RecusFiscaux));
    FermerFichier(ctx(), Fic_RecusFiscaux);

    std::vector<LigneSerieRecus> l;
    ASSERT_FALSE(ListerSerieRecus(ctx(), periode("01/01/24", "31/12/24"), "  jean dupré, président ", l));
    ASSERT_EQ(l.size(), 3u);
    EXPECT_EQ(l[0].code, "ALAIN");
    EXPECT_DOUBLE_EQ(l[0].montant, 75.0);
    EXPECT_EQ(l[1].code, "ZOE");
    EXPECT_DOUBLE_EQ(l[1].montant, 20.0);
    EXPECT_EQ(l[1].recu, 0);
    EXPECT_EQ(l[2].code, "ZOE");
    EXPECT_EQ(l[2].recu, 1);
    // Another signatory, or another period text, hides the receipt.
    ASSERT_FALSE(ListerSerieRecus(ctx(), periode("01/01/24", "30/12/24"), "JEAN DUPRE, PRESIDENT", l));
    EXPECT_EQ(l.size(), 2u);
    ASSERT_FALSE(ListerSerieRecus(ctx(), periode("01/01/24", "31/12/24"), "MARIE", l));
    EXPECT_EQ(l.size(), 2u);
}

TEST_F(RecusFiscaux, SerieSurDesFichiersLongsEtDesTextesAccentues)
{
    const int16_t a = ajouterClient("ÉLAN", "ÉLODIE ÇA");
    const int16_t b = ajouterClient("BOB", "BOB");
    const int16_t c = ajouterClient("CLO", "CLO");
    // More gifts than are read at once: every other one of a customer that
    // does not exist, the very last one of CLO.
    constexpr int kDons = 3001;
    std::string octets;
    for (int n = 1; n <= kDons; ++n) {
        Enr_DonCotisation d;
        d.Client = n == kDons ? c : n % 2 ? a : int16_t(999);
        d.Date = "10/03/24";
        d.Montant = 1.10;
        octets += ::ecrire(d);
    }
    ASSERT_FALSE(OuvrirFichier(ctx(), Fic_DonsCotisations));
    ASSERT_FALSE(ctx().fichier(Fic_DonsCotisations).ecrireBloc(1, octets));
    FermerFichier(ctx(), Fic_DonsCotisations);
    versement(1, kDons, b, "01/04/24", 5.0);          // counts for the donor of its donation
    versement(2, kDons + 1, a, "01/04/24", 7.0);      // no such donation
    versement(3, 1, a, "01/01/25", 3.0);              // outside the period
    versement(4, 1, a, "31/12/24", 0.01);             // last day of the period

    std::vector<LigneSerieRecus> l;
    ASSERT_FALSE(ListerSerieRecus(ctx(), periode("01/01/24", "31/12/24"), "", l));
    ASSERT_EQ(l.size(), 2u);
    EXPECT_EQ(l[0].code, "CLO");
    EXPECT_DOUBLE_EQ(l[0].montant, 6.10);
    EXPECT_EQ(l[1].code, "ÉLAN");
    EXPECT_EQ(l[1].nom, "ÉLODIE ÇA");
    EXPECT_DOUBLE_EQ(l[1].montant, 1650.01);
    EXPECT_EQ(l[1].recu, 0);
}

TEST_F(RecusFiscaux, SerieGenereDansLOrdreDesCodesEtSignaleLesCodesPerdus)
{
    const int16_t a = ajouterClient("BRUNO", "BRUNO");
    const int16_t b = ajouterClient("ALAIN", "ALAIN");
    {
        Enr_Client c = lireClient(b);
        c.Civilite = "MME";
        ecrire(Fic_Clients, b, c);
    }
    don(1, a, "10/03/24", 100.0, true, "C");
    don(2, b, "10/03/24", 35.0, true, "E");
    don(3, b, "11/03/24", 40.0, false);
    versement(1, 3, b, "01/04/24", 40.0, "A");
    const PeriodeRecu p = periode("01/01/24", "31/12/24");
    ctx().NombreRecusFiscaux = 0;
    std::vector<LigneSerieRecus> l;
    ASSERT_FALSE(ListerSerieRecus(ctx(), p, "X", l));
    ASSERT_EQ(l.size(), 2u);
    l.push_back({"PERDU", "PERDU", 10.0, 0});   // no customer has this code any more

    GenerationSerieRecus g;
    ASSERT_FALSE(GenererSerieRecus(ctx(), p, "15/01/25", "X", l, g));
    EXPECT_EQ(g.nouveaux, (std::vector<int16_t>{1, 2}));
    EXPECT_EQ(g.codesIgnores, std::vector<std::string>{"PERDU"});
    EXPECT_FALSE(g.fichierPlein);
    EXPECT_EQ(ctx().NombreRecusFiscaux, 2);
    const auto r1 = lire<Enr_RecuFiscal>(Fic_RecusFiscaux, 1);
    EXPECT_EQ(droiteSansBlancs(r1.CodeClient), "ALAIN");
    EXPECT_EQ(droiteSansBlancs(r1.Civilite), "MME");
    EXPECT_DOUBLE_EQ(r1.Montant, 75.0);
    EXPECT_EQ(r1.TypesVersement, "ONO");
    EXPECT_EQ(r1.DateRecu, "15/01/25");
    EXPECT_EQ(droiteSansBlancs(lire<Enr_RecuFiscal>(Fic_RecusFiscaux, 2).Civilite), "");
    EXPECT_EQ(lireDon(1).RecuFiscal, 2);
    EXPECT_EQ(lire<Enr_Versement>(Fic_Versements, 1).RecuFiscal, 1);

    // Listed again: the new receipts show with their numbers.
    ASSERT_FALSE(ListerSerieRecus(ctx(), p, "x", l));
    ASSERT_EQ(l.size(), 2u);
    EXPECT_EQ(l[0].recu, 1);
    EXPECT_EQ(l[1].recu, 2);

    std::map<int16_t, std::string> details;
    ASSERT_FALSE(DetailsRecus(ctx(), {1}, details));
    const std::string& detail = details[1];
    EXPECT_EQ(detail.rfind("Détail : [10/03/24 * Don manuel * 35", 0), 0u) << detail;
    EXPECT_NE(detail.find("][01/04/24 * Cotisation * 40"), std::string::npos) << detail;
    EXPECT_EQ(detail.back(), ']');
}

TEST_F(RecusFiscaux, SerieSArreteQuandLeFichierEstPlein)
{
    const int16_t a = ajouterClient("ALAIN", "ALAIN");
    don(1, a, "10/03/24", 100.0);
    const PeriodeRecu p = periode("01/01/24", "31/12/24");
    // A receipt file holding every number it can.
    ASSERT_FALSE(OuvrirFichier(ctx(), Fic_RecusFiscaux));
    FermerFichier(ctx(), Fic_RecusFiscaux);
    fs::resize_file(CheminFichier(ctx(), Fic_RecusFiscaux), std::uintmax_t(kMaxRecusFiscaux) * 250u);
    ASSERT_FALSE(OuvrirFichier(ctx(), Fic_RecusFiscaux));
    FermerFichier(ctx(), Fic_RecusFiscaux);
    ASSERT_EQ(ctx().NombreRecusFiscaux, kMaxRecusFiscaux);
    GenerationSerieRecus g;
    ASSERT_FALSE(GenererSerieRecus(ctx(), p, "15/01/25", "", {{"ALAIN", "ALAIN", 100.0, 0}}, g));
    EXPECT_TRUE(g.fichierPlein);
    EXPECT_TRUE(g.nouveaux.empty());
    EXPECT_EQ(lireDon(1).RecuFiscal, 0);
    // The single-donor window refuses a new receipt too.
    SaisieRecu s;
    s.numero = int16_t(kMaxRecusFiscaux + 1);
    const Resultat r = EnregistrerRecu(ctx(), s);
    ASSERT_TRUE(r);
    EXPECT_EQ(r->message, kMsgFichierPlein);
}

TEST_F(RecusFiscaux, TextesDuFormulaire)
{
    EXPECT_EQ(TexteTypesVersement("OOO"), "Chèque (ou virement) *** Numéraire *** Autre");
    EXPECT_EQ(TexteTypesVersement("NOO"), "Chèque (ou virement) *** Numéraire *** ");
    EXPECT_EQ(TexteTypesVersement("ONN"), "Autre");
    Enr_RecuFiscal r;
    r.VersementDu = "05/06/24";
    r.VersementAu = "05/06/24";
    EXPECT_EQ(TextePeriodeRecu(r), "05/06/24");
    r.VersementAu = "31/12/24";
    EXPECT_EQ(TextePeriodeRecu(r), "Du 05/06/24 au 31/12/24");
}

// The free texts printed on the association's documents: a missing one is
// empty, as it always was; one that is there but whose status or bytes
// cannot be read is that failure, naming the file, never an empty text for a
// document to be printed without. The receipt's catalogue texts the same.
TEST_F(RecusFiscaux, UnTexteDeDocumentIllisibleEstSonEchec)
{
    ajouterMessagesInstalles({34});
    TextesRecu recu;
    std::string texte;
    struct Cas {
        const char* fichier;
        std::function<Resultat()> lire;
        const std::string* lu;
    };
    const Cas cas[] = {
        {"RF_TEXTE.ABC", [&] { return LireTextesRecu(ctx(), recu); }, &recu.texteLibre},
        {"AT_TEXTE.ABC", [&] { return LireTexteCommercial(ctx(), "AT_TEXTE.", texte); }, &texte},
        {"RELCOTIS.ABC", [&] { return LireTexteRelanceCotisations(ctx(), texte); }, &texte},
    };
    for (const Cas& c : cas) {
        SCOPED_TRACE(c.fichier);
        const fs::path chemin = ctx().CheminDossier / c.fichier;
        fs::remove(chemin);
        ASSERT_FALSE(c.lire());
        EXPECT_EQ(*c.lu, "");
        ecrireTexteBrut(chemin, "Votre don ouvre droit \xE0 r\xE9" "duction.\r\nMerci.\r\n");
        ASSERT_FALSE(c.lire());
        EXPECT_EQ(*c.lu, "Votre don ouvre droit à réduction.\nMerci.\n");
        for (const AppelLecture appel : {AppelLecture::Etat, AppelLecture::Lecture}) {
            const PanneLecture panne(EchouerSur(appel, c.fichier, EIO));
            const Resultat r = c.lire();
            ASSERT_TRUE(r) << "pris pour un texte absent";
            EXPECT_EQ(r->mots.at(0), c.fichier);
            EXPECT_EQ(r->mots.at(1), std::strerror(EIO));
        }
    }
    EXPECT_EQ(recu.titre, "Reçu au titre des dons à certains organismes d'intérêt général");
    const PanneLecture panne(EchouerSur(AppelLecture::Lecture, "Messages.HP2", EIO));
    const Resultat r = LireTextesRecu(ctx(), recu);
    ASSERT_TRUE(r);
    EXPECT_EQ(r->mots.at(0), "Messages.HP2");
}
