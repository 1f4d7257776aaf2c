/*
 * Checks how one window hands over to another: which menu items a record allows, which window a
 * command tag opens, and what the target finds waiting for it. Most tests give hand-built records
 * to decision functions, so no file is needed; the dossier fixture runs the entry menu again
 * through files and the context. The hand-over lives in the context: CommandeFeuille carries the
 * tag in, execution replaces it with the value for the target, and the target reads and clears it
 * along with NumeroAOuvrir. The remaining tests cover the rules around this path: function keys,
 * currency conversion, tag indexes, the edit counter and the grids to clear.
 */
#include "storage/passage.h"
#include "ledger/passage_menus.h"

#include "storage/contexte.h"
#include "storage/registre.h"
#include "support/dossier_temporaire.h"

#include <gtest/gtest.h>

namespace {

// Valide defaults to "0", an entry not yet validated; "1" is the validated state that takes away
// modifying and deleting.
Enr_Ecriture ecriture(std::string piece, std::string libelle, std::string valide = "0")
{
    Enr_Ecriture e;
    e.Piece = std::move(piece);
    e.Libelle = std::move(libelle);
    e.Valide = std::move(valide);
    return e;
}

// The accounts are record numbers, not account codes: CompteG 1 points at the first record of the
// chart, which the dossier test fills, and CompteA 0 means no analytic account. The entry number
// is what "<M>" hands over when the piece was not generated.
Enr_LigneEcriture ligne(int16_t numeroEcriture, std::string reference = "", int16_t compteA = 0)
{
    Enr_LigneEcriture l;
    l.Ecriture = numeroEcriture;
    l.CompteG = 1;
    l.CompteA = compteA;
    l.Reference = std::move(reference);
    return l;
}

}   // namespace

// The entry pop-up decides what may be done with an entry from what generated
// it: its piece letter and number, its validation, the commercial dossier that
// wrote its label, and whether an edit is in progress; "<M>" then opens the
// window that owns the record with the record's number.
TEST(MenuEcriture, LesElementsEtLaFenetreOuverteSuiventLaPiece)
{
    // One row gives the piece, label, validation and edit state, then the four expected menu items
    // and the expected opening. The menu and the opening are checked together because both must
    // read the piece in the same way.
    struct Cas {
        const char* nom;
        const char* piece;
        const char* libelle;
        const char* valide;
        bool saisie;
        bool modifier, contrepasser, dupliquer, supprimer;
        std::string_view fenetre;   // opened by "<M>", empty: nothing
        bool modale;
        int32_t numero;
    };
    using namespace NomFenetre;
    // A piece counts as generated when a known letter is followed by a number that fits a record
    // number. "F12" labelled "-ABC ..." opens invoice 12; under "-XYZ ..." it belongs to another
    // commercial dossier, so no item and no window is offered. "FA" and "F" have no number, so
    // they fall back to the entry window on entry 41, the number carried by the line.
    const Cas cas[] = {
        {"facture du dossier courant", "F12", "-ABC Facture 12", "0", false, true, true, true, false,
         GestionFactures, false, 12},
        {"facture d'un autre dossier", "F12", "-XYZ Facture 12", "0", false, false, false, false, false, {}, false, 0},
        {"recouvrement", "R7", "-ABC Règlement", "0", false, true, false, false, false, GestionRecouvrements, true, 7},
        {"acompte", "A9", "-ABC Acompte", "0", false, true, false, false, false, GestionAcomptes, true, 9},
        {"don", "D4", "-ABC Don", "0", false, true, true, true, false, GestionDons, false, 4},
        {"versement de cotisation", "V2", "-ABC Versement", "0", false, true, false, false, false,
         GestionVersementsCotisations, true, 2},
        {"transfert de commande", "T5", "-ABC Transfert", "0", false, false, false, false, false, {}, false, 0},
        {"dotation", "I3", "Dotation", "0", false, true, false, false, false, GestionImmo, false, 3},
        {"lettres sans numéro", "FA", "-ABC Fournitures", "0", false, true, true, true, true, SaisieEcritures, false, 41},
        {"lettre seule", "F", "-ABC", "0", false, true, true, true, true, SaisieEcritures, false, 41},
        {"journal hors liste", "OD12", "Divers", "0", false, true, true, true, true, SaisieEcritures, false, 41},
        {"écriture validée", "OD1", "Divers", "1", false, false, true, true, false, SaisieEcritures, false, 41},
        {"facture validée", "F12", "-ABC Facture", "1", false, false, true, true, false, GestionFactures, false, 12},
        {"saisie en cours", "OD1", "Divers", "0", true, false, false, false, false, SaisieEcritures, false, 41},
        {"numéro à la limite", "F32767", "-ABC", "0", false, true, true, true, false, GestionFactures, false, 32767},
        // Five digits above the 16-bit record numbers: typed by a user, not generated.
        {"numéro trop grand", "F40000", "-ABC", "0", false, true, true, true, true, SaisieEcritures, false, 41},
        {"cinq neuf", "D99999", "-ABC", "0", false, true, true, true, true, SaisieEcritures, false, 41},
    };
    for (const Cas& c : cas) {
        SCOPED_TRACE(c.nom);
        const Enr_Ecriture e = ecriture(c.piece, c.libelle, c.valide);
        // The same line serves all the rows: 41 shows up when the entry itself is opened, and
        // "IMMO7" only in the "I3" row, where the asset's code is handed over in place of the tag.
        const Enr_LigneEcriture l = ligne(41, "IMMO7");
        EntreesMenuEcriture entrees;
        entrees.codeDossierCommercial = "ABC";
        // The edit in progress goes to the menu decision only. Hence the "saisie en cours" row
        // expects four disabled items while "<M>" still leads to the entry window on 41.
        entrees.saisieEnCours = c.saisie;
        const EtatMenuEcriture etat = DecisionMenuEcriture(e, l, entrees);
        EXPECT_EQ(etat.modifier, c.modifier);
        EXPECT_EQ(etat.contrepasser, c.contrepasser);
        EXPECT_EQ(etat.dupliquer, c.dupliquer);
        EXPECT_EQ(etat.supprimer, c.supprimer);

        // The four inputs are, in order, the commercial dossier code, the general account, the
        // analytic account and the journal code. The two accounts stay empty here since "<M>"
        // makes no use of them.
        const OuvertureFenetre o = DecisionExecuterMenuEcriture("<M>", e, l, {"ABC", "", "", ""});
        EXPECT_EQ(o.fenetre, c.fenetre);
        EXPECT_EQ(o.modale, c.modale);
        EXPECT_EQ(o.numeroAOuvrir, c.numero);
        // The five characters of "IMMO7" come back as eight, padded with three blanks. Trimming
        // them would hand over a different string from the one the asset window is expected to
        // receive.
        if (c.fenetre == GestionImmo) EXPECT_EQ(o.commandeFeuille, "IMMO7   ");   // asset code, blanks kept
        else if (!c.fenetre.empty()) EXPECT_EQ(o.commandeFeuille, "<M>");
        else EXPECT_EQ(o.commandeFeuille, "");
    }
}

// A journal coded with a letter of the generated pieces numbers its own
// pieces "D 13": the posting accepts them, so the menu treats them as
// ordinary entries too (one rule for both).
TEST(MenuEcriture, LaNumerotationDuJournalNEstPasUnePieceGeneree)
{
    const Enr_Ecriture e = ecriture("D 13", "-ABC Divers");
    const Enr_LigneEcriture l = ligne(41);
    EntreesMenuEcriture entrees;
    entrees.codeDossierCommercial = "ABC";
    // The journal code is two characters wide, blank included, so "D " matches the start of "D
    // 13". Dropping that blank would change what is compared.
    entrees.codeJournal = "D ";
    const EtatMenuEcriture etat = DecisionMenuEcriture(e, l, entrees);
    EXPECT_TRUE(etat.supprimer);
    EntreesExecution execution{"ABC", "", "", "D "};
    EXPECT_EQ(DecisionExecuterMenuEcriture("<M>", e, l, execution).fenetre, NomFenetre::SaisieEcritures);
    // In another journal the same piece is a donation's.
    execution.codeJournal = "OD";
    // Only the journal code differs from the previous call, which shows that the choice between
    // entry window and donation window rests on it.
    EXPECT_EQ(DecisionExecuterMenuEcriture("<M>", e, l, execution).fenetre, NomFenetre::GestionDons);
    entrees.codeJournal = "OD";
    EXPECT_FALSE(DecisionMenuEcriture(e, l, entrees).supprimer);
}

// Tags about the entry keep themselves as the command and carry the entry number; tags about an
// account carry the account instead and leave the number at 0.
TEST(MenuEcriture, LesAutresBalisesOuvrentLesConsultationsDuCompteDeLaLigne)
{
    const Enr_Ecriture e = ecriture("OD3", "Divers");
    const Enr_LigneEcriture l = ligne(8, "", 2);
    // Both accounts are already in their short form here; the dossier test below covers how they
    // are derived from the chart files.
    const EntreesExecution entrees{"ABC", "4011", "P1", ""};
    struct Cas {
        std::string_view balise;
        std::string_view fenetre;
        const char* commande;
        int32_t numero;
    };
    // For entry 8, "<D>" gives the command "<D>" with number 8, whereas "<CCG>" gives "4011" with
    // number 0. An unknown tag and an empty one open nothing and leave an empty command.
    const Cas cas[] = {
        {"<D>", NomFenetre::SaisieEcritures, "<D>", 8},
        {"<C>", NomFenetre::SaisieEcritures, "<C>", 8},
        {"<SE>", NomFenetre::SaisieEcritures, "<SE>", 8},
        {"<CCG>", NomFenetre::Grand_LivreEcr, "4011", 0},
        {"<SCG>", NomFenetre::SoldesComptesGeneraux, "4011", 0},
        {"<CCA>", NomFenetre::Grand_LivreAEcr, "P1", 0},
        {"<SCA>", NomFenetre::SoldesComptesAnalyses, "P1", 0},
        {"<Z>", {}, "", 0},
        {"", {}, "", 0},
    };
    for (const Cas& c : cas) {
        SCOPED_TRACE(std::string(c.balise));
        const OuvertureFenetre o = DecisionExecuterMenuEcriture(c.balise, e, l, entrees);
        EXPECT_EQ(o.fenetre, c.fenetre);
        EXPECT_EQ(o.commandeFeuille, c.commande);
        EXPECT_EQ(o.numeroAOuvrir, c.numero);
    }
}

// Needed by the tests that read accounts from files and exchange values through the context,
// unlike the plain decision tests above.
class MenuEcritureDossier : public DossierTemporaire {};

// The captions name the line's accounts from the chart files; the analytic
// items disappear for a line without analytic account, and the values handed
// over are the short account number and the trimmed analytic reference.
TEST_F(MenuEcritureDossier, LesLegendesEtLesValeursViennentDuPlanComptable)
{
    preparerDossier(ctx(), "ABC");
    // A Resultat holds a value only on failure, so ASSERT_FALSE means the call succeeded. Both
    // charts must be open before their records are written.
    ASSERT_FALSE(OuvrirFichier(ctx(), Fic_ComptesGeneraux));
    ASSERT_FALSE(OuvrirFichier(ctx(), Fic_ComptesAnalytiques));
    Enr_CompteGeneral g;
    // The eight digits are shown without their trailing zeros: 40110000 becomes "4011" in the
    // captions and in the value handed over.
    g.Numero = 40110000;
    g.Libelle = "Fournisseurs divers";
    ASSERT_FALSE(ctx().fichier(Fic_ComptesGeneraux).ecrire(1, g));
    // The trailing blank of "P1 " is deliberate: the value handed over further down must be "P1".
    ASSERT_FALSE(ctx().fichier(Fic_ComptesAnalytiques).ecrire(1, Enr_CompteAnalytique{"P1 ", "Projet un"}));
    // A value left from an earlier command; preparing the menu must erase it, or the next window
    // could take it for its own.
    ctx().CommandeFeuille = "reste";

    const Enr_Ecriture e = ecriture("OD3", "Divers");
    EtatMenuEcriture etat;
    ASSERT_FALSE(PreparerMenuEcriture(ctx(), e, ligne(8, "", 1), etat));
    EXPECT_EQ(ctx().CommandeFeuille, "");
    EXPECT_EQ(etat.legendeConsulterCompteG, "Consulter le compte « 4011-Fournisseurs divers »");
    EXPECT_EQ(etat.legendeSoldeCompteG, "Solde du compte « 4011-Fournisseurs divers »");
    EXPECT_TRUE(etat.analytiqueVisible);
    EXPECT_EQ(etat.legendeConsulterCompteA, "Consulter le compte « Projet un »");
    EXPECT_EQ(etat.legendeSoldeCompteA, "Solde du compte « Projet un »");

    // The state filled by the previous call is reused, so analytiqueVisible has to be set back to
    // false and not merely left unset.
    ASSERT_FALSE(PreparerMenuEcriture(ctx(), e, ligne(8), etat));
    EXPECT_FALSE(etat.analytiqueVisible);

    // CommandeFeuille is both input and output: it holds the chosen tag before the call and the
    // account for the target after it, so it must be set again before each execution.
    ctx().CommandeFeuille = "<CCG>";
    OuvertureFenetre o;
    ASSERT_FALSE(ExecutionMenuEcriture(ctx(), e, ligne(8, "", 1), o));
    EXPECT_EQ(o.fenetre, NomFenetre::Grand_LivreEcr);
    EXPECT_EQ(ctx().CommandeFeuille, "4011");
    ctx().CommandeFeuille = "<SCA>";
    ASSERT_FALSE(ExecutionMenuEcriture(ctx(), e, ligne(8, "", 1), o));
    EXPECT_EQ(ctx().CommandeFeuille, "P1");

    // An entry of another commercial dossier opens nothing and leaves nothing behind.
    ctx().DossierCommercialCourant.Code = "ABC";
    ctx().CommandeFeuille = "<M>";
    // The 5 stands for a stale number. With no window to open, the number, the command and the
    // window name still in o from the call before must all be emptied, or a later window would act
    // on them.
    ctx().NumeroAOuvrir = 5;
    ASSERT_FALSE(ExecutionMenuEcriture(ctx(), ecriture("F12", "-XYZ Facture"), ligne(8), o));
    EXPECT_TRUE(o.fenetre.empty());
    EXPECT_EQ(ctx().CommandeFeuille, "");
    EXPECT_EQ(ctx().NumeroAOuvrir, 0);
}

// An edit in progress disables the actions that would start another one, but viewing a piece and
// its client account stays possible.
TEST(MenuClientEtPieceVente, LesElementsDEditionSuiventLaSaisieEnCours)
{
    EXPECT_TRUE(DecisionMenuClient(false).facturer);
    const EtatMenuClient client = DecisionMenuClient(true);
    EXPECT_FALSE(client.ajouterDon || client.facturer || client.commande || client.modifierClient
                 || client.modifierDonateur);

    // The first argument tells whether an edit is in progress, the second whether the piece is an
    // invoice. An invoice can be duplicated and reversed but not deleted; an order can be neither
    // duplicated nor reversed.
    const EtatMenuPieceVente facture = DecisionMenuPieceVente(false, true);
    EXPECT_TRUE(facture.modifier && facture.dupliquer && facture.contrepasser && facture.recouvrer);
    EXPECT_FALSE(facture.supprimer);
    const EtatMenuPieceVente commande = DecisionMenuPieceVente(false, false);
    EXPECT_TRUE(commande.modifier && commande.recouvrer);
    EXPECT_FALSE(commande.dupliquer || commande.contrepasser);
    const EtatMenuPieceVente enSaisie = DecisionMenuPieceVente(true, true);
    EXPECT_FALSE(enSaisie.modifier || enSaisie.dupliquer || enSaisie.contrepasser || enSaisie.recouvrer);
    EXPECT_TRUE(enSaisie.voir && enSaisie.compteClient);
}

// Only the codes of the five pickers show something; the other function-key
// codes are accepted and show nothing, and codes outside F1-F12 are not ours.
TEST(RechercherParTouche, SeulsLesCinqCodesDeSelecteurOuvrentUneFenetre)
{
    // These are F1, F5 to F8, F10 and F11: with the five picker keys they make up the twelve codes
    // 112 to 123. Being accepted and having a picker are two separate answers, so a caller must
    // test the optional before using it.
    for (int16_t code : {112, 116, 117, 118, 119, 121, 122}) {
        SCOPED_TRACE(code);
        EXPECT_TRUE(ToucheDeSelecteur(code));
        EXPECT_FALSE(SelecteurDeTouche(code, 0).has_value());
    }
    // 111 and 124 sit just outside the range and catch a bound that is off by one.
    for (int16_t code : {0, 13, 111, 124, 200}) EXPECT_FALSE(ToucheDeSelecteur(code)) << code;

    EXPECT_EQ(SelecteurDeTouche(113, 5)->selecteur, NomFenetre::ListeDesComptesG_Saisie);
    EXPECT_EQ(SelecteurDeTouche(113, 5)->creation, NomFenetre::SaisieComptesG);
    EXPECT_EQ(SelecteurDeTouche(114, 0)->creation, NomFenetre::SaisieComptesA);
    EXPECT_EQ(SelecteurDeTouche(115, 0)->creation, NomFenetre::SaisieJournaux);
    EXPECT_EQ(SelecteurDeTouche(123, 0)->creation, NomFenetre::SaisieSecteurs);
    // F9 has a picker but no creation window, so an empty name is a valid answer here. The second
    // argument changes its result between 32 and 33, the two values on either side of the limit.
    EXPECT_TRUE(SelecteurDeTouche(120, 32)->creation.empty());
    EXPECT_FALSE(SelecteurDeTouche(120, 32)->avecArticlesNonVendus);
    EXPECT_TRUE(SelecteurDeTouche(120, 33)->avecArticlesNonVendus);
}

// The conversion uses the fixed rate of 6.55957 francs to the euro, and the dossier's currency
// picks the direction: 100 / 6.55957 = 15.2449 gives "15,24", and 100 x 6.55957 = 655.957 gives
// "655,96".
TEST(ConvertirMontantDevise, ConvertitDansLAutreMonnaie)
{
    Contexte ctx;
    ctx.DossierCourant.Devise = 1;   // euro dossier: the amount was typed in francs
    EXPECT_EQ(ConvertirMontantDevise(ctx, "100", "#0.00"), "15,24");
    EXPECT_EQ(ConvertirMontantDevise(ctx, "655,957", "#0.00"), "100,00");
    ctx.DossierCourant.Devise = 0;   // franc dossier: the amount was typed in euros
    EXPECT_EQ(ConvertirMontantDevise(ctx, "100", "#0.00"), "655,96");
    // Input may use a point or a comma, but the result is written with a comma. The negative
    // amount rounds away from zero: -9.839 becomes "-9,84".
    EXPECT_EQ(ConvertirMontantDevise(ctx, "-1.5", "#0.00"), "-9,84");
    // Text that is not a number, like an empty one, gives no value, so a caller can tell it apart
    // from a converted zero.
    EXPECT_EQ(ConvertirMontantDevise(ctx, "abc", "#0.00"), std::nullopt);
    EXPECT_EQ(ConvertirMontantDevise(ctx, "", "#0.00"), std::nullopt);
}

// Index functions reverse the builders and answer nothing for a tag of another family. Sizes are
// written on two digits, 3 as "<T03>", and 11 is the last one accepted.
TEST(BaliseCommande, RetraitEtTailleSontIndexes)
{
    EXPECT_EQ(BaliseCommande::Retrait(1), "<R1>");
    EXPECT_EQ(BaliseCommande::Taille(3), "<T03>");
    EXPECT_EQ(BaliseCommande::Taille(11), "<T11>");
    EXPECT_EQ(BaliseCommande::IndexRetrait("<R9>"), 9);
    EXPECT_EQ(BaliseCommande::IndexTaille("<T11>"), 11);
    EXPECT_EQ(BaliseCommande::IndexRetrait("<R>"), std::nullopt);    // the payment tag, not an indent
    EXPECT_EQ(BaliseCommande::IndexTaille("<TL>"), std::nullopt);    // "letter everything"
    EXPECT_EQ(BaliseCommande::IndexTaille("<T12>"), std::nullopt);
}

// Taking a value also clears it, so a window opened later cannot act on it a second time; 32767 is
// the largest 16-bit record number and must pass unchanged.
TEST(Passage, LaCibleConsommeLesValeursLaissees)
{
    Contexte ctx;
    ctx.CommandeFeuille = "<M>";
    ctx.NumeroAOuvrir = 32767;
    EXPECT_EQ(PrendreCommandeFeuille(ctx), "<M>");
    EXPECT_EQ(PrendreNumeroAOuvrir(ctx), 32767);
    EXPECT_EQ(ctx.CommandeFeuille, "");
    EXPECT_EQ(ctx.NumeroAOuvrir, 0);
}

TEST(SaisieEnCours, UneSuspensionRendLaValeurGardee)
{
    Contexte ctx;
    DebuterSaisie(ctx, kSaisieDocument);
    DebuterSaisie(ctx, kSaisieReference);
    {
        // The suspension works by scope: the edit looks inactive while the object lives, and its
        // destruction restores the value kept, 101 for the two edits begun above.
        SaisieSuspendue suspension(ctx);
        EXPECT_FALSE(SaisieEnCoursActive(ctx));
    }
    EXPECT_EQ(ctx.SaisieEnCours, 101);
    TerminerSaisie(ctx, kSaisieDocument);
    TerminerSaisie(ctx, kSaisieReference);
    // The reference edit is ended twice on purpose: the second call must change nothing, since
    // subtracting again would take the value below 0.
    TerminerSaisie(ctx, kSaisieReference);
    EXPECT_EQ(ctx.SaisieEnCours, 0);
}

// The same window and grid names give true for Clients and false for Commandes, so the answer
// depends on the array being emptied and not on the grid alone.
TEST(ViderListes, LesGrillesSuiventLeTableau)
{
    EXPECT_TRUE(GrilleAVider(ListesAVider::Ecritures, "ListeDesFactures", "ListePieces"));
    EXPECT_TRUE(GrilleAVider(ListesAVider::Clients, "RechercheClient", "ListeDons"));
    EXPECT_FALSE(GrilleAVider(ListesAVider::Commandes, "RechercheClient", "ListeDons"));
    EXPECT_FALSE(GrilleAVider(ListesAVider::Ecritures, "RechercheClient", "ListeClients"));
}
