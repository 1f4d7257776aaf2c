// Donations and fees: the save with its entry and donor, the modifications
// that must keep the member's balance right, the repair of the donor links,
// the labels offered and the "*" look-up of a donor in another dossier.
#include "support/dossier_association.h"
#include "support/numeros_codes.h"

#include "association/dons.h"
#include "association/versements.h"
#include "common/cp1252.h"
#include "common/dates.h"
#include "common/texte.h"
#include "ledger/comptabilisation.h"
#include "parties/clients.h"
#include "parties/listes_reference.h"
#include "parties/notes_client.h"
#include "storage/enr_recu_fiscal.h"
#include "storage/enr_reglement.h"
#include "storage/fichier_donnees.h"
#include "storage/registre.h"
#include "support/epreuve_operation.h"
#include "support/instantane_dossier.h"
#include "support/panne_lecture.h"

#include <cerrno>
#include <filesystem>

namespace fs = std::filesystem;

class Dons : public DossierAssociation {
protected:
    // A donation of kind `genre` (1 paid by cheque at once, 2 deferred fee).
    SaisieDon saisie(const std::string& code, int genre, double montant, const std::string& date = "15/03/05")
    {
        SaisieDon s;
        OuvrirFichier(ctx(), Fic_DonsCotisations).reset();
        FermerFichier(ctx(), Fic_DonsCotisations);
        s.numero = static_cast<int16_t>(ctx().NombreCotisations + 1);
        const GenreDon g = GenreDeDon(ctx().ConfigAssociationCourante, genre);
        Enr_DonCotisation& d = s.don;
        d.CodeClient = code;
        d.Nom = "MARTIN";
        d.Adresse3 = "75001 PARIS";
        d.TypeClient = "MEMBRE ABC";
        d.Date = date;
        d.Libelle = g.libelle;
        d.Montant = montant;
        d.Comptes = {g.compte, g.immediat ? m_banque : m_membres};
        d.Secteurs = {g.secteur, 1};
        d.Journal = g.immediat ? exemple::kBQ : exemple::kOD;
        d.ReglementImmediat = g.immediat ? "O" : "N";
        d.TypeReglement = "C";
        s.client.Nom = d.Nom;
        s.client.Adresse3 = d.Adresse3;
        s.client.TypeClient = d.TypeClient;
        if (const int16_t n = NumeroClientLu(ctx(), code); n > 0) {
            s.client = lireClient(n);
            d.Client = n;
        }
        return s;
    }
    DonEnregistre enregistrer(SaisieDon s)
    {
        DonEnregistre fait;
        EXPECT_FALSE(EnregistrerDon(ctx(), s, fait));
        return fait;
    }
    // Reloads donation n for a modification, as the window does.
    SaisieDon rouvrir(int16_t n)
    {
        SaisieDon s;
        s.numero = n;
        s.don = lireDon(n);
        s.client = lireClient(s.don.Client);
        s.etaitImmediat = s.don.ReglementImmediat == "O";
        s.ancienDiffere = s.etaitImmediat ? 0.0 : s.don.Montant;
        OuvertureDon o;
        EXPECT_FALSE(PreparerModificationDon(ctx(), n, s.don, o));
        EXPECT_FALSE(o.refus.has_value());
        s.ecriture = o.ecriture;
        s.valide = o.entete.Valide;
        return s;
    }
    Enr_Ecriture entete(int32_t e)
    {
        Enr_Ecriture t;
        EXPECT_FALSE(ctx().fichier(Fic_Ecritures).lire(e, t));
        return t;
    }
    std::vector<Enr_LigneEcriture> lignes(const Enr_Ecriture& t)
    {
        std::vector<Enr_LigneEcriture> v;
        for (int32_t k = t.PremiereLigne; k <= t.DerniereLigne; ++k) {
            Enr_LigneEcriture l;
            EXPECT_FALSE(ctx().fichier(Fic_LignesEcritures).lire(k, l));
            v.push_back(l);
        }
        return v;
    }
};

// A fee whose account was deleted since its kind was set up: its entry would
// name the free slot, which the next opening refuses. The posting refuses it,
// and the fee, the member and the entry that the save writes with it are
// all left unwritten.
TEST_F(Dons, UnDonSurUnCompteSupprimeNEcritRien)
{
    enregistrer(saisie("DUP", 2, 25.0));
    Enr_CompteGeneral cotisations;
    ASSERT_FALSE(ctx().fichier(Fic_ComptesGeneraux).lire(m_cotisations, cotisations));
    cotisations.Numero = 0;
    ASSERT_FALSE(ctx().fichier(Fic_ComptesGeneraux).ecrire(m_cotisations, cotisations));
    const InstantaneDossier avant = PrendreInstantane(ctx().CheminDossier);
    SaisieDon s = saisie("DUP", 2, 30.0);
    DonEnregistre fait;
    const Resultat r = EnregistrerDon(ctx(), s, fait);
    ASSERT_TRUE(r);
    EXPECT_EQ(r->message, kDebutMessagesHP2 + kHp2LigneSansCompte);
    EXPECT_EQ(FichiersDifferents(PrendreInstantane(ctx().CheminDossier), avant), std::vector<std::string>{});
}

TEST_F(Dons, LeDonDouzeEstPasseAvecSaPieceSonLibelleEtLeCodeEnReference)
{
    for (int k = 1; k <= 11; ++k) enregistrer(saisie("DUP", 1, 10.0));
    const DonEnregistre fait = enregistrer(saisie("DUP", 2, 25.0));
    EXPECT_EQ(fait.don.Libelle, "Cotisation");
    const Enr_Ecriture t = entete(fait.ecriture);
    EXPECT_EQ(t.Piece, "D12   ");
    EXPECT_EQ(droiteSansBlancs(t.Libelle), "-ABC- Cotisation");
    EXPECT_EQ(t.Journal, exemple::kOD);
    EXPECT_EQ(t.Periode, 3);
    EXPECT_EQ(t.Valide, "0");
    const auto l = lignes(t);
    ASSERT_EQ(l.size(), 2u);
    EXPECT_EQ(l[0].CompteG, m_cotisations);
    EXPECT_EQ(l[0].Credit, 25.0);
    EXPECT_EQ(l[1].CompteG, m_membres);
    EXPECT_EQ(l[1].Debit, 25.0);
    for (const auto& x : l) {
        EXPECT_EQ(x.Reference, "DUP     ");
        EXPECT_EQ(x.Libelle, t.Libelle);
        EXPECT_EQ(x.Lettrage, "   ");
    }
    EXPECT_EQ(PieceDon(32767), "D32767");
    EXPECT_EQ(droiteSansBlancs(LibelleEcritureVersement(ctx(), 12)), "-ABC- Règlement D12");
    // The immediate gifts were settled by their own entry.
    const Enr_DonCotisation premier = lireDon(1);
    EXPECT_EQ(premier.Regle, 10.0);
    EXPECT_EQ(premier.Echeance, DateCourteVersSerie("15/03/05"));
    EXPECT_TRUE(soldesCoherents());
}

TEST_F(Dons, UneCotisationDiffereeTientLeSoldeDuMembreAJourAChaqueModification)
{
    const DonEnregistre fait = enregistrer(saisie("NEW1", 2, 50.0));
    ASSERT_TRUE(fait.nouveauClient);
    EXPECT_EQ(NumeroClientLu(ctx(), "NEW1"), fait.client);
    Enr_Client c = lireClient(fait.client);
    EXPECT_EQ(c.Solde, 50.0);
    EXPECT_EQ(c.CompteG, m_membres);
    EXPECT_EQ(c.NomLivraison, c.Nom);
    EXPECT_EQ(c.HorsListes, "N");
    EXPECT_EQ(lireDon(1).Regle, 0.0);
    EXPECT_TRUE(soldesCoherents());

    SaisieDon s = rouvrir(1);
    EXPECT_EQ(s.ecriture, fait.ecriture);
    s.don.Montant = 60.0;
    const DonEnregistre modifie = enregistrer(s);
    EXPECT_EQ(modifie.ecriture, fait.ecriture);
    EXPECT_EQ(lireClient(fait.client).Solde, 60.0);
    EXPECT_EQ(ctx().NombreEcritures, 1);
    EXPECT_TRUE(soldesCoherents());

    // Made immediate (its debited account a bank one): its amount leaves the balance.
    s = rouvrir(1);
    s.don.ReglementImmediat = "O";
    s.don.Comptes[1] = m_banque;
    enregistrer(s);
    EXPECT_EQ(lireClient(fait.client).Solde, 0.0);
    EXPECT_EQ(lireDon(1).Regle, 60.0);
    EXPECT_TRUE(soldesCoherents());
}

TEST_F(Dons, UnMontantNulLaisseUneEcritureSansLigne)
{
    const DonEnregistre zero = enregistrer(saisie("ZER", 1, 0.0));
    Enr_Ecriture t = entete(zero.ecriture);
    EXPECT_EQ(t.DerniereLigne, t.PremiereLigne - 1);
    EXPECT_EQ(lireDon(1).Montant, 0.0);

    const DonEnregistre don = enregistrer(saisie("ZER", 2, 40.0));
    t = entete(don.ecriture);
    const int16_t premiere = t.PremiereLigne;
    SaisieDon s = rouvrir(2);
    s.don.Montant = 0.0;
    enregistrer(s);
    t = entete(don.ecriture);
    EXPECT_EQ(t.PremiereLigne, premiere);
    EXPECT_EQ(t.DerniereLigne, premiere - 1);
    Enr_LigneEcriture blanche;
    ASSERT_FALSE(ctx().fichier(Fic_LignesEcritures).lire(premiere, blanche));
    EXPECT_EQ(blanche.Ecriture, 0);
    EXPECT_EQ(blanche.Credit, 0.0);
    EXPECT_EQ(lireClient(don.client).Solde, 0.0);
    EXPECT_TRUE(soldesCoherents());
}

TEST_F(Dons, UneContrepassationInverseLesSensEtLeSolde)
{
    enregistrer(saisie("REV", 1, 30.0));
    const DonEnregistre contre = enregistrer(saisie("REV", 1, -30.0));
    const Enr_DonCotisation d = lireDon(2);
    EXPECT_EQ(d.Montant, -30.0);
    EXPECT_EQ(d.Regle, -30.0);
    auto l = lignes(entete(contre.ecriture));
    ASSERT_EQ(l.size(), 2u);
    EXPECT_EQ(l[0].Debit, 30.0);
    EXPECT_EQ(l[0].CompteG, m_dons);
    EXPECT_EQ(l[1].Credit, 30.0);
    EXPECT_EQ(l[1].CompteG, m_banque);

    enregistrer(saisie("REV", 2, 30.0));
    const DonEnregistre fee = enregistrer(saisie("REV", 2, -30.0));
    EXPECT_EQ(lireClient(fee.client).Solde, 0.0);
    // Its paid amount is 0, so it still shows 30 to give back.
    EXPECT_EQ(lireDon(4).Regle, 0.0);
    EXPECT_TRUE(soldesCoherents());
}

TEST_F(Dons, UnDonFigeOuDansUnePeriodeFermeeNeSeModifiePas)
{
    enregistrer(saisie("FIG", 1, 10.0));
    Enr_DonCotisation d = lireDon(1);
    OuvertureDon o;
    d.RecuFiscal = 3;
    ASSERT_FALSE(PreparerModificationDon(ctx(), 1, d, o));
    ASSERT_TRUE(o.refus);
    EXPECT_EQ(o.refus->message, kMsgDonFige);

    d.RecuFiscal = 0;
    ctx().CleValidation = CleDate("15/03/05");
    ASSERT_FALSE(PreparerModificationDon(ctx(), 1, d, o));
    ASSERT_TRUE(o.refus);
    EXPECT_EQ(o.refus->message, kMsgDonPeriodeFermee);
    ctx().CleValidation = 0;

    // A lettered line names its account and code.
    Enr_Ecriture t = entete(1);
    Enr_LigneEcriture l;
    ASSERT_FALSE(ctx().fichier(Fic_LignesEcritures).lire(t.PremiereLigne, l));
    l.Lettrage = "AB ";
    ASSERT_FALSE(ctx().fichier(Fic_LignesEcritures).ecrire(t.PremiereLigne, l));
    ASSERT_FALSE(PreparerModificationDon(ctx(), 1, d, o));
    ASSERT_TRUE(o.refus);
    EXPECT_EQ(o.refus->message, kDebutMessagesHP2 + kHp2LigneDonLettree);
    EXPECT_EQ(o.refus->mots.at(1), "AB");

    // An entry of another commercial dossier with the same piece is not its entry.
    t.Libelle = "-XYZ- Don manuel";
    ASSERT_FALSE(ctx().fichier(Fic_Ecritures).ecrire(1, t));
    ASSERT_FALSE(PreparerModificationDon(ctx(), 1, d, o));
    EXPECT_FALSE(o.refus);
    EXPECT_EQ(o.ecriture, 0);
}

TEST_F(Dons, UnFichierPleinEstRefuseAvantToutEcriture)
{
    enregistrer(saisie("PLE", 1, 10.0));
    fs::resize_file(CheminFichier(ctx(), Fic_DonsCotisations), std::uintmax_t(kMaxDons) * 278);
    const int16_t ecritures = ctx().NombreEcritures;
    SaisieDon s = saisie("AUTRE", 1, 10.0);
    DonEnregistre fait;
    const Resultat r = EnregistrerDon(ctx(), s, fait);
    ASSERT_TRUE(r);
    EXPECT_EQ(r->message, kMsgFichierPlein);
    EXPECT_EQ(ctx().NombreEcritures, ecritures);
    EXPECT_EQ(NumeroClientLu(ctx(), "AUTRE"), 0);
}

TEST_F(Dons, LesNotesDuNouveauDonateurRejoignentCellesQueSonCodeAvaitDeja)
{
    const auto ecrireTexte = [](const fs::path& p, const std::string& t) { ASSERT_FALSE(ecrireFichierAtomique(p, t)); };
    ecrireTexte(CheminNoteClient(ctx(), kCodeNoteNouveau), "nouveau\r\n");
    ecrireTexte(CheminNoteClient(ctx(), "NOT1"), "ancien");
    enregistrer(saisie("NOT1", 1, 5.0));
    std::string texte;
    ASSERT_FALSE(lireFichierEntier(CheminNoteClient(ctx(), "NOT1"), texte));
    EXPECT_EQ(texte, "ancien\r\nnouveau\r\n");
    EXPECT_FALSE(fs::exists(CheminNoteClient(ctx(), kCodeNoteNouveau)));

    ecrireTexte(CheminNoteClient(ctx(), kCodeNoteNouveau), "seul");
    enregistrer(saisie("NOT2", 1, 5.0));
    ASSERT_FALSE(lireFichierEntier(CheminNoteClient(ctx(), "NOT2"), texte));
    EXPECT_EQ(texte, "seul");
}

// A donation that creates its donor, met by a failure of the disk or killed
// anywhere: the notes typed for the new donor are never lost, and never left
// under "New" beside the donor made.
TEST_F(Dons, UnDonQuiCreeSonDonateurGardeSesNotes)
{
    enregistrer(saisie("ANCIEN", 1, 5.0));
    ecrireTexteBrut(CheminNoteClient(ctx(), kCodeNoteNouveau), "Rappeler en juin\r\n");
    const SaisieDon s = saisie("NOUV", 2, 25.0);
    const BilanEpreuve bilan = EprouverNotesNouvelles(ctx(), {[&](Contexte& c) {
                                                                  SaisieDon copie = s;
                                                                  DonEnregistre fait;
                                                                  return EnregistrerDon(c, copie, fait);
                                                              },
                                                              [](Contexte& c) { ChargerDossierExemple(c); },
                                                              [](Contexte& c) { return NumeroClientLu(c, "NOUV") != 0; },
                                                              "NOUV"});
    EXPECT_GT(bilan.ecritures, 5);
}

TEST_F(Dons, VerifierLiensDonateursRecreeLeDonateurEtRelieVersementsEtRecus)
{
    const DonEnregistre a = enregistrer(saisie("LIEN", 2, 20.0));
    enregistrer(saisie("LIEN", 2, 30.0));
    const int16_t autre = ajouterClient("AUTRE", "AUTRE");
    // A payment of the first fee and a receipt that point elsewhere.
    Enr_Versement v;
    v.DonCotisation = 1;
    v.Client = autre;
    ASSERT_FALSE(OuvrirFichier(ctx(), Fic_Versements));
    ASSERT_FALSE(ctx().fichier(Fic_Versements).ecrire(1, v));
    FermerFichier(ctx(), Fic_Versements);
    Enr_RecuFiscal recu;
    recu.CodeClient = "AUTRE";
    recu.Client = 0;
    Enr_RecuFiscal orphelin;
    orphelin.CodeClient = "NULLE";
    ASSERT_FALSE(OuvrirFichier(ctx(), Fic_RecusFiscaux));
    ASSERT_FALSE(ctx().fichier(Fic_RecusFiscaux).ecrire(1, recu));
    ASSERT_FALSE(ctx().fichier(Fic_RecusFiscaux).ecrire(2, orphelin));
    FermerFichier(ctx(), Fic_RecusFiscaux);
    // The donor's customer is taken off: its code slot goes blank and its code changes.
    Enr_Client c = lireClient(a.client);
    c.Code = "OLD";
    ASSERT_FALSE(OuvrirFichier(ctx(), Fic_Clients));
    ASSERT_FALSE(ctx().fichier(Fic_Clients).ecrire(a.client, c));
    FermerFichier(ctx(), Fic_Clients);
    ASSERT_FALSE(ReindexerClients(ctx()));
    const int16_t clients = ctx().NombreClients;

    LiensDonateurs liens;
    ASSERT_FALSE(VerifierLiensDonateurs(ctx(), liens));
    EXPECT_EQ(liens.dons, 2);
    EXPECT_EQ(liens.versements, 1);
    EXPECT_EQ(liens.recus, 1);
    const int16_t recree = NumeroClientLu(ctx(), "LIEN");
    EXPECT_EQ(recree, clients + 1);
    EXPECT_EQ(ctx().NombreClients, clients + 1);
    EXPECT_EQ(lireDon(1).Client, recree);
    EXPECT_EQ(lireDon(2).Client, recree);
    const Enr_Client nouveau = lireClient(recree);
    EXPECT_EQ(droiteSansBlancs(nouveau.Nom), "MARTIN");
    EXPECT_EQ(droiteSansBlancs(nouveau.TypeClient), "DONATEUR ABC");
    ASSERT_FALSE(OuvrirFichier(ctx(), Fic_Versements));
    ASSERT_FALSE(ctx().fichier(Fic_Versements).lire(1, v));
    EXPECT_EQ(v.Client, recree);

    // Everything linked: a second run changes nothing.
    ASSERT_FALSE(VerifierLiensDonateurs(ctx(), liens));
    EXPECT_EQ(liens.dons + liens.versements + liens.recus, 0);
}

// The check of the donor links runs when the tax receipt windows open: a
// code index that cannot be read, at a donation's lookup or at a receipt's,
// ends it on that failure, naming the index, with every file as it was. Taken
// for "no such donor", it made the member again and moved the donation onto
// the copy, whose receipt then came to nothing.
TEST_F(Dons, VerifierLiensDonateursNEcritRienSurUnIndexIllisible)
{
    const int16_t autre = ajouterClient("AUTRE", "AUTRE");
    enregistrer(saisie("DUP", 1, 20.0));
    // A link to mend, so that a check that went on would write.
    Enr_DonCotisation d = lireDon(1);
    d.Client = autre;
    Enr_RecuFiscal recu;
    recu.CodeClient = "DUP";
    ASSERT_FALSE(OuvrirFichier(ctx(), Fic_DonsCotisations));
    ASSERT_FALSE(ctx().fichier(Fic_DonsCotisations).ecrire(1, d));
    FermerFichier(ctx(), Fic_DonsCotisations);
    ASSERT_FALSE(OuvrirFichier(ctx(), Fic_RecusFiscaux));
    ASSERT_FALSE(ctx().fichier(Fic_RecusFiscaux).ecrire(1, recu));
    FermerFichier(ctx(), Fic_RecusFiscaux);
    const std::string index = CheminFichier(ctx(), Fic_CodesClients).filename().string();
    const InstantaneDossier avant = PrendreInstantane(ctx().CheminDossier);
    // The first read of the index is the donation's lookup, the second the receipt's.
    for (const int rang : {1, 2}) {
        SCOPED_TRACE(rang);
        LiensDonateurs liens;
        Resultat r;
        {
            const PanneLecture panne(EchouerSur(AppelLecture::Lecture, index, EIO, rang));
            r = VerifierLiensDonateurs(ctx(), liens);
        }
        EXPECT_TRUE(r);
        if (r) {
            EXPECT_EQ(r->mots.at(0), index);
        }
        EXPECT_EQ(FichiersDifferents(avant, PrendreInstantane(ctx().CheminDossier)), std::vector<std::string>{});
        EXPECT_EQ(ctx().NombreClients, 2);
    }
    // Read, the same check mends the link.
    LiensDonateurs liens;
    ASSERT_FALSE(VerifierLiensDonateurs(ctx(), liens));
    EXPECT_EQ(liens.dons, 1);
    EXPECT_EQ(lireDon(1).Client, NumeroClientLu(ctx(), "DUP"));
}

TEST_F(Dons, LesLibellesOffertsSontLesGenresEnServicePuisLaListeSansDoublon)
{
    ASSERT_FALSE(EcrireListe(ctx(), Fic_LibellesDons, {"COTISATION", "Adhésion 2005", "Don manuel"}));
    std::vector<std::string> libelles;
    ASSERT_FALSE(LibellesDons(ctx(), libelles));
    EXPECT_EQ(libelles, (std::vector<std::string>{"Don manuel", "Cotisation", "Adhésion 2005"}));
    EXPECT_EQ(GenreDuLibelle(ctx().ConfigAssociationCourante, "cotisation"), 2);
    EXPECT_EQ(GenreDuLibelle(ctx().ConfigAssociationCourante, "<Don à définir>"), 3);
    EXPECT_FALSE(GenreEnService(GenreDeDon(ctx().ConfigAssociationCourante, 3)));
}

TEST_F(Dons, LaRechercheEtoileLitLesAutresDossiersMaisPasUnCodeQuiSortDuDossier)
{
    // A second commercial dossier "XYZ" whose customer file holds DUR, and a
    // third whose code would name a file outside the folder.
    Enr_Client dur;
    dur.Code = "DUR";
    dur.Nom = "DURAND";
    ASSERT_FALSE(ecrireFichierAtomique(ctx().CheminDossier / "CLIEN_55.XYZ", ecrire(dur)));
    ASSERT_FALSE(ecrireFichierAtomique(ctx().CheminDossier / "C983_CCL.XYZ", "DUR   "));
    ASSERT_FALSE(OuvrirFichier(ctx(), Fic_DossiersCommerciaux));
    Enr_DossierCommercial dc = ctx().DossierCommercialCourant;
    dc.Code = "../";
    ASSERT_FALSE(ctx().fichier(Fic_DossiersCommerciaux).ecrire(2, dc));
    dc.Code = "XYZ";
    ASSERT_FALSE(ctx().fichier(Fic_DossiersCommerciaux).ecrire(3, dc));

    Enr_Client trouve;
    bool ok = false;
    ASSERT_FALSE(ChercherDonateurTousDossiers(ctx(), "DUR", trouve, ok));
    ASSERT_TRUE(ok);
    EXPECT_EQ(droiteSansBlancs(trouve.Nom), "DURAND");
    ASSERT_FALSE(ChercherDonateurTousDossiers(ctx(), "EVIL", trouve, ok));
    EXPECT_FALSE(ok);

    // A file that cannot be read, here or in the other dossier, is said,
    // naming it, never taken for a code that no dossier has.
    for (const std::string& fichier : {CheminFichier(ctx(), Fic_CodesClients).filename().string(),
                                       std::string("C983_CCL.XYZ"), std::string("CLIEN_55.XYZ")}) {
        SCOPED_TRACE(fichier);
        Resultat r;
        {
            const PanneLecture panne(EchouerSur(AppelLecture::Lecture, fichier, EIO));
            r = ChercherDonateurTousDossiers(ctx(), "DUR", trouve, ok);
        }
        EXPECT_TRUE(r);
        if (r) {
            EXPECT_EQ(r->mots.at(0), fichier);
        }
        EXPECT_FALSE(ok);
    }

    // Saved here, the donor is created in this dossier with its own accounts.
    SaisieDon s = saisie("DUR", 1, 10.0);
    s.client = trouve;
    s.don.Nom = trouve.Nom;
    const DonEnregistre fait = enregistrer(s);
    EXPECT_TRUE(fait.nouveauClient);
    EXPECT_EQ(lireClient(fait.client).CompteG, m_membres);
}
