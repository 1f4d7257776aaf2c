// Damaged sales and association files, fixed assets and budgets: the opening
// of the year and the choice of a commercial dossier refuse them before
// anything is written, naming the file, the record and the field; the
// repair names them and rebuilds nothing from them. Blank and free records
// as the program leaves them stay sound.
#include "support/dossier_ventes.h"
#include "support/instantane_dossier.h"
#include "support/panne_lecture.h"

#include "common/dates.h"
#include "ledger/dossier_commercial.h"
#include "ledger/exercices.h"
#include "ledger/preparation_exercice.h"
#include "ledger/reparation.h"
#include "parties/clients.h"
#include "sales/articles.h"
#include "storage/controle_dossier.h"
#include "storage/controle_ventes.h"
#include "storage/dossier.h"
#include "storage/enr_article.h"
#include "storage/enr_budget.h"
#include "storage/enr_don_cotisation.h"
#include "storage/enr_immobilisation.h"
#include "storage/enr_reglement.h"
#include "storage/registre.h"

#include <cerrno>
#include <cmath>
#include <cstring>
#include <functional>
#include <limits>
#include <random>

namespace fs = std::filesystem;
using namespace exemple;

namespace {

double serie(int jour, int mois, int annee) { return JourMoisAnVersSerie(jour, mois, annee); }

// How a file's bytes are damaged.
using Abimer = std::function<void(std::string&)>;

std::string aleatoire(std::size_t n, unsigned graine)
{
    std::mt19937 gen(graine);
    std::string s(n, '\0');
    for (char& c : s) c = static_cast<char>(gen() & 0xFF);
    return s;
}
template <class V> std::string octetsDe(V v)
{
    std::string o(sizeof v, '\0');
    std::memcpy(o.data(), &v, sizeof v);
    return o;
}
// Bytes `o` at `offset` of record `n` of records of `longueur` bytes.
Abimer poser(std::size_t longueur, int n, std::size_t offset, std::string o)
{
    return [=](std::string& s) { s.replace(std::size_t(n - 1) * longueur + offset, o.size(), o); };
}
Abimer entier(std::size_t longueur, int n, std::size_t offset, int16_t v)
{
    return poser(longueur, n, offset, octetsDe(v));
}
Abimer montant(std::size_t longueur, int n, std::size_t offset, double v)
{
    return poser(longueur, n, offset, octetsDe(v));
}

const double kNaN = std::numeric_limits<double>::quiet_NaN();
const double kInfini = std::numeric_limits<double>::infinity();

} // namespace

// The commercial dossier "ABC" with records in every sales and association
// file, the fixed assets and the budgets of year 1, in the states the
// program leaves them: a member off the lists, an article off sale and one
// converted from the old layout, a free invoice line and a credit note, a
// line left behind by a modification, an invoice without lines, orders
// open, transferred and deleted, donations paid at once and deferred, a
// sold asset, a free budget slot.
class ControleVentes : public DossierVentes {
protected:
    void SetUp() override
    {
        DossierVentes::SetUp();
        remplir();
        FermerFichiers(ctx());
        m_sain = PrendreInstantane(ctx().CheminDossier);
    }

    template <class T> void ajouter(int fichier, const T& enr)
    {
        ASSERT_FALSE(OuvrirFichier(ctx(), fichier));
        FichierDonnees& f = ctx().fichier(fichier);
        ASSERT_FALSE(f.ecrire(NombreEnregistrementsDe(f) + 1, enr));
        FermerFichier(ctx(), fichier);
    }

    void remplir()
    {
        Enr_Client membre;
        membre.Code = "M002";
        membre.Nom = "MARTIN Léa";
        membre.Autres = "un\tdeux\ttrois";
        membre.Qualite = "Trésorière";
        membre.QualiteDu = "01/09/04";
        membre.Categorie = 2;
        membre.AssujettiTVA = 1;
        membre.CompteG = kClients;
        membre.Secteur = 2;
        membre.HorsListes = "O";
        membre.DateNaissance = serie(12, 5, 1960);
        int16_t n = 0;
        ASSERT_FALSE(AjouterClient(ctx(), membre, n));

        Enr_Article a;
        a.Code = "ART1";
        a.Designation = "Article un";
        a.PrixTTC = 12.5;
        a.CodeTVA = 1;
        a.Comptes = {kPrestations, kPrestations, kPrestations, kPrestations};
        a.PoidsUnitaire = 250;
        a.Stock = -2;
        a.CompteA = 1;
        for (const char* enVente : {"O", "N", " "}) {
            a.EnVente = enVente;
            int16_t numero = 0;
            ASSERT_FALSE(EcrireArticle(ctx(), numero, a));
            a.Code = "ART" + std::to_string(numero + 1);
            a.CompteA = 0;
        }

        Enr_LignePieceVente l;
        l.Article = 1;
        l.CodeArticle = "ART1";
        l.Designation = "Article un";
        l.PrixTTC = 12.5;
        l.Quantite = 2;
        l.TauxTVA = 20;
        l.CodeTVA = 1;
        l.CompteG = kPrestations;
        l.PoidsUnitaire = 250;
        l.CompteA = 1;
        Enr_LignePieceVente port;
        port.Designation = "Port";
        port.PrixTTC = 15;
        port.Quantite = 1;
        port.CompteG = kPrestations;
        Enr_LignePieceVente avoir = l;
        avoir.Quantite = -1;
        for (const Enr_LignePieceVente& x : {l, port, avoir, l}) ajouter(Fic_LignesFactures, x);
        ajouter(Fic_LignesCommandes, l);

        // Invoices: lines 1-2, a credit note on line 3, one without lines; line 4 is left behind.
        ecrirePiece(Fic_Factures, 1, m_client, 40.0, 10.0);
        ecrirePiece(Fic_Factures, 2, 2, -12.5, 0.0, "16/03/05", "  /  /  ");
        ecrirePiece(Fic_Factures, 3, m_client, 0.0);
        lignes(Fic_Factures, 1, 1, 2);
        lignes(Fic_Factures, 2, 3, 3);
        lignes(Fic_Factures, 3, 5, 4);
        // Orders: one open with its line, one transferred into invoice 1, one deleted.
        ecrirePiece(Fic_Commandes, 1, m_client, 25.0, 5.0, "15/03/05", "30/04/05");
        ecrirePiece(Fic_Commandes, 2, m_client, 25.0, 0.0, "15/03/05", "F1");
        ecrirePiece(Fic_Commandes, 3, m_client, 25.0, 0.0, "15/03/05", "F0");
        lignes(Fic_Commandes, 1, 1, 1);
        lignes(Fic_Commandes, 2, 1, 0);
        lignes(Fic_Commandes, 3, 1, 0);

        Enr_Recouvrement r;
        r.Date = "20/03/05";
        r.NumeroPiece = 1;
        r.ModeReglement = "Chèque";
        r.Journal = kBQ;
        r.Comptes = {kClients, kBanque, 0};
        r.Secteurs = {1, 1, 1};
        r.Montants = {-10.0, 10.0, 0.0};
        ajouter(Fic_Recouvrements, r);
        r.Comptes[0] = ventes::kAcomptes;
        r.Montants = {-5.0, 5.0, 0.0};
        ajouter(Fic_Acomptes, r);

        Enr_MouvementStock m;
        m.Article = 1;
        m.Date = "10/03/05";
        m.Libelle = "Achat";
        m.Quantite = 5;
        m.CoutUnitaire = 2;
        ajouter(Fic_MouvementsStock, m);

        Enr_DonCotisation d;
        d.Client = 2;
        d.CodeClient = "M002";
        d.Nom = "MARTIN Léa";
        d.Date = "01/03/05";
        d.TypeReglement = "C";
        d.Journal = kBQ;
        d.Comptes = {kPrestations, kBanque};
        d.Secteurs = {1, 1};
        d.Montant = 50;
        d.Libelle = "Don manuel";
        d.Echeance = serie(1, 3, 2005);
        d.ReglementImmediat = "O";
        d.Regle = 50;
        ajouter(Fic_DonsCotisations, d);
        d.Comptes = {kPrestations, kClients};
        d.Montant = 30;
        d.Libelle = "Cotisation";
        d.PeriodeDebut = serie(1, 1, 2005);
        d.PeriodeFin = serie(31, 12, 2005);
        d.ReglementImmediat = "N";
        d.Regle = 10;
        d.ModeReglement = 1;
        ajouter(Fic_DonsCotisations, d);

        Enr_Versement v;
        v.Date = serie(20, 3, 2005);
        v.DonCotisation = 2;
        v.Client = 2;
        v.TypeReglement = "E";
        v.ModeReglement = 1;
        v.Journal = kCA;
        v.Comptes = {kClients, kCaisse, 0};
        v.Secteurs = {1, 1, 1};
        v.Montants = {-10.0, 10.0, 0.0};
        ajouter(Fic_Versements, v);

        Enr_Immobilisation i;
        i.CodeImmo = "ORDI";
        i.Libelle = "Ordinateur";
        i.MiseEnService = "01/02/05";
        i.Valeur = 1200;
        i.DureeMois = 36;
        i.Journal = kOD;
        i.Comptes = {kAchats, kFournisseurs};
        i.Secteurs = {1, 1};
        i.Dotations[1] = 366.67;
        ajouter(Fic_Immobilisations, i);
        i.CodeImmo = "VOITURE";
        i.MiseEnService = "01/01/03";
        i.Etat = 1;
        i.DateCession = "30/06/05";
        i.Dotations[0] = 800;
        ajouter(Fic_Immobilisations, i);

        Enr_Budget b;
        b.Type = "G";
        b.Compte = kAchats;
        b.Secteur = 1;
        b.Libelle = "Achats";
        b.Montants.fill(100.0);
        ajouter(Fic_Budgets, b);
        // A deleted line: a free slot, as the budget list leaves it.
        b.Type = " ";
        b.Compte = 0;
        b.CodeSynthese = "   ";
        ajouter(Fic_Budgets, b);
        b.Type = "S";
        b.Sens = "C";
        b.CodeSynthese = "P51";
        ajouter(Fic_Budgets, b);
    }

    // Sets the line range of document `numero`.
    void lignes(int fichier, int16_t numero, int32_t premiere, int32_t derniere)
    {
        Enr_PieceVente p = lirePiece(fichier, numero);
        p.PremiereLigne = premiere;
        p.DerniereLigne = derniere;
        ASSERT_FALSE(OuvrirFichier(ctx(), fichier));
        ASSERT_FALSE(ctx().fichier(fichier).ecrire(numero, p));
        FermerFichier(ctx(), fichier);
    }

    // The opening as the two dossier dialogs run it, up to the preparation of year 1.
    Resultat ouvrir()
    {
        if (Resultat r = ControlerOuvertureDossier(ctx())) return r;
        int64_t longueur = 0;
        if (Resultat r = LireIdentite(ctx(), longueur)) return r;
        ListeExercices liste;
        if (Resultat r = ListerExercices(ctx(), liste)) return r;
        if (Resultat r = MemoriserExerciceChoisi(ctx(), 1, false)) return r;
        return PreparerExercice(ctx(), false);
    }

    fs::path chemin(int numero) const
    {
        return numero == Fic_Budgets ? CheminFichierExercice(*m_ctx, Fic_Budgets, 1) : CheminFichier(*m_ctx, numero);
    }
    void abimer(int numero, const Abimer& abime)
    {
        std::string octets = lireTexteBrut(chemin(numero));
        abime(octets);
        ecrireTexteBrut(chemin(numero), octets);
    }

    // The sound dossier put back, file `numero` damaged, the opening tried:
    // it must be refused naming that file, writing nothing. Gives the field
    // the refusal names ("" when it is not that refusal).
    std::string refusApres(int numero, const Abimer& abime)
    {
        RemettreInstantane(ctx().CheminDossier, m_sain);
        abimer(numero, abime);
        const InstantaneDossier avant = PrendreInstantane(ctx().CheminDossier);
        const Resultat r = ouvrir();
        FermerFichiers(ctx());
        EXPECT_EQ(FichiersDifferents(PrendreInstantane(ctx().CheminDossier), avant), std::vector<std::string>{});
        if (!r) {
            ADD_FAILURE() << "ouverture acceptée";
            return {};
        }
        EXPECT_EQ(r->message, kDebutMessagesHP2 + kHp2FichierEndommage) << r->detail;
        EXPECT_EQ(r->mots.size(), 2u);
        EXPECT_EQ(r->mots.at(0), chemin(numero).filename().string());
        return r->mots.size() == 2 ? r->mots[1] : std::string();
    }

    InstantaneDossier m_sain;
};

TEST_F(ControleVentes, UnDossierSainSOuvreAvecSesEnregistrementsLibresEtFermes)
{
    ASSERT_FALSE(ouvrir());
    EXPECT_EQ(ctx().NombreClients, 2);
    EXPECT_EQ(ctx().NombreArticles, 3);
    EXPECT_EQ(ctx().NombreFactures, 3);
    EXPECT_EQ(ctx().NombreLignesFactures, 4);
    EXPECT_EQ(ctx().NombreCommandes, 3);
    EXPECT_EQ(ctx().NombreImmobilisations, 2);
    FermerFichiers(ctx());
    std::vector<Dommage> dommages;
    ASSERT_FALSE(ControlerFichiersAnnexes(ctx(), 1, dommages));
    EXPECT_TRUE(dommages.empty()) << DecrireDommage(dommages.front()) << " " << dommages.front().fichier;
}

// The commercial dossier whose files the control looks at is named by the
// identity and file 31: either one that cannot be read is said, naming it,
// never taken for a dossier without commercial files to look at.
TEST_F(ControleVentes, UnDossierCommercialIllisibleNEstPasUnDossierSansFichiers)
{
    FermerFichiers(ctx());
    for (const int numero : {Fic_IdentiteDossier, Fic_DossiersCommerciaux}) {
        const std::string fichier = chemin(numero).filename().string();
        SCOPED_TRACE(fichier);
        std::vector<Dommage> dommages;
        Resultat r;
        {
            const PanneLecture panne(EchouerSur(AppelLecture::Lecture, fichier, EIO, 1, true));
            r = ControlerFichiersAnnexes(ctx(), 1, dommages);
        }
        ASSERT_TRUE(r) << "contrôlé";
        EXPECT_EQ(r->mots.empty() ? std::string() : r->mots.front(), fichier);
    }
}

// Three garbage records in place of each file, or a cut last record: the
// file is named, nothing is written.
TEST_F(ControleVentes, UnFichierEndommageEstNommeEtLOuvertureNEcritRien)
{
    struct Fichier { int numero; std::size_t longueur; const char* champFF; };
    const Fichier fichiers[] = {
        {Fic_Clients, 620, "Code"},          {Fic_Articles, 90, "Code"},
        {Fic_LignesFactures, 95, "Article"}, {Fic_Factures, 446, "Client"},
        {Fic_LignesCommandes, 95, "Article"}, {Fic_Commandes, 446, "Client"},
        {Fic_Recouvrements, 62, "Date"},     {Fic_Acomptes, 62, "Date"},
        {Fic_MouvementsStock, 66, "Article"}, {Fic_DonsCotisations, 278, "Client"},
        {Fic_Versements, 56, "Date"},        {Fic_Immobilisations, 887, "CodeImmo"},
        {Fic_Budgets, 155, "Type"},
    };
    unsigned graine = 1;
    for (const Fichier& f : fichiers) {
        const std::string nom = chemin(f.numero).filename().string();
        struct Cas { const char* quoi; Abimer abime; std::string attendu; };
        const Cas cas[] = {
            {"aléatoires", [&](std::string& s) { s = aleatoire(3 * f.longueur, graine++); }, ""},
            {"tout à FF", [&](std::string& s) { s.assign(3 * f.longueur, '\xFF'); },
             std::string("enregistrement 1, champ ") + f.champFF},
            {"dernier enregistrement coupé", [](std::string& s) { s += "abc"; }, "pas un nombre entier"},
        };
        for (const Cas& c : cas) {
            SCOPED_TRACE(nom + " " + c.quoi);
            const std::string champ = refusApres(f.numero, c.abime);
            EXPECT_NE(champ.find(c.attendu), std::string::npos) << champ;
        }
    }
    // Anything but a file in the place of one.
    RemettreInstantane(ctx().CheminDossier, m_sain);
    fs::remove(chemin(Fic_Clients));
    fs::create_directories(chemin(Fic_Clients));
    const Resultat r = ouvrir();
    FermerFichiers(ctx());
    ASSERT_TRUE(r);
    EXPECT_EQ(r->mots.at(0), "CLIEN_55.ABC");
    EXPECT_NE(r->mots.at(1).find("pas un fichier"), std::string::npos);
}

// One field out of its range: amounts that are no amounts or beyond what the
// program stores, dates that are no dates, codes outside their list, record
// numbers outside the file they name, control bytes in a text.
TEST_F(ControleVentes, UnChampHorsDeSonDomaineEstNomme)
{
    struct Cas { int numero; Abimer abime; const char* attendu; };
    const Cas cas[] = {
        {Fic_Clients, montant(620, 1, 193, kNaN), "enregistrement 1, champ Solde"},
        {Fic_Clients, montant(620, 2, 193, 1e300), "enregistrement 2, champ Solde"},
        {Fic_Clients, poser(620, 1, 10, "\x01"), "enregistrement 1, champ Nom"},
        {Fic_Clients, poser(620, 2, 315, "un\ndeux"), "enregistrement 2, champ Autres"},
        {Fic_Clients, poser(620, 2, 410, "99/99/99"), "enregistrement 2, champ QualiteDu"},
        {Fic_Clients, poser(620, 1, 165, "\x07"), "enregistrement 1, champ Categorie"},
        {Fic_Clients, entier(620, 1, 189, 99), "enregistrement 1, champ CompteG"},
        {Fic_Clients, entier(620, 1, 191, 3), "enregistrement 1, champ Secteur"},
        {Fic_Clients, montant(620, 2, 612, kNaN), "enregistrement 2, champ DateNaissance"},
        {Fic_Articles, poser(90, 1, 56, "\x09"), "enregistrement 1, champ CodeTVA"},
        {Fic_Articles, montant(90, 1, 73, kInfini), "enregistrement 1, champ Stock"},
        {Fic_Articles, montant(90, 2, 48, 1e12), "enregistrement 2, champ PrixTTC"},
        {Fic_Articles, entier(90, 1, 61, 50), "enregistrement 1, champ Comptes"},
        {Fic_Articles, entier(90, 1, 81, 4), "enregistrement 1, champ CompteA"},
        {Fic_LignesFactures, entier(95, 1, 0, 4), "enregistrement 1, champ Article"},
        {Fic_LignesFactures, montant(95, 2, 66, kNaN), "enregistrement 2, champ Quantite"},
        {Fic_LignesFactures, poser(95, 1, 82, "\x05"), "enregistrement 1, champ CodeTVA"},
        {Fic_Factures, entier(446, 1, 0, 3), "enregistrement 1, champ Client"},
        {Fic_Factures, poser(446, 1, 229, octetsDe(int32_t(9))), "enregistrement 1, champ DerniereLigne"},
        {Fic_Factures, poser(446, 1, 225, octetsDe(int32_t(0))), "enregistrement 1, champ PremiereLigne"},
        {Fic_Factures, poser(446, 3, 225, octetsDe(int32_t(9)) + octetsDe(int32_t(8))),
         "enregistrement 3, champ PremiereLigne"},
        {Fic_Factures, montant(446, 1, 233, -kInfini), "enregistrement 1, champ TotalTTC"},
        {Fic_Factures, poser(446, 1, 197, "31/02/05"), "enregistrement 1, champ Date"},
        {Fic_Factures, entier(446, 1, 195, 6), "enregistrement 1, champ Journal"},
        {Fic_Factures, poser(446, 1, 205, "F1      "), "enregistrement 1, champ Echeance"},
        {Fic_Commandes, poser(446, 2, 205, "F9      "), "enregistrement 2, champ Echeance"},
        {Fic_Commandes, poser(446, 2, 205, "FX      "), "enregistrement 2, champ Echeance"},
        {Fic_Recouvrements, entier(62, 1, 8, 4), "enregistrement 1, champ NumeroPiece"},
        {Fic_Recouvrements, entier(62, 1, 8, 0), "enregistrement 1, champ NumeroPiece"},
        {Fic_Recouvrements, montant(62, 1, 44, kNaN), "enregistrement 1, champ Montants"},
        {Fic_Acomptes, entier(62, 1, 8, 4), "enregistrement 1, champ NumeroPiece"},
        {Fic_Acomptes, entier(62, 1, 24, -1), "enregistrement 1, champ Comptes"},
        {Fic_MouvementsStock, entier(66, 1, 0, 0), "enregistrement 1, champ Article"},
        {Fic_MouvementsStock, poser(66, 1, 2, "10-03-05"), "enregistrement 1, champ Date"},
        {Fic_DonsCotisations, poser(278, 1, 277, "\x05"), "enregistrement 1, champ ModeReglement"},
        {Fic_DonsCotisations, montant(278, 2, 260, 1e12), "enregistrement 2, champ Echeance"},
        {Fic_DonsCotisations, montant(278, 2, 269, kNaN), "enregistrement 2, champ Regle"},
        {Fic_DonsCotisations, entier(278, 1, 210, -1), "enregistrement 1, champ RecuFiscal"},
        {Fic_DonsCotisations, entier(278, 1, 0, 3), "enregistrement 1, champ Client"},
        {Fic_Versements, entier(56, 1, 8, 3), "enregistrement 1, champ DonCotisation"},
        {Fic_Versements, montant(56, 1, 0, kNaN), "enregistrement 1, champ Date"},
        {Fic_Immobilisations, poser(887, 1, 66, "\x09"), "enregistrement 1, champ Etat"},
        {Fic_Immobilisations, montant(887, 2, 87 + 40, kNaN), "enregistrement 2, champ Dotations"},
        {Fic_Immobilisations, poser(887, 2, 67, "31/02/05"), "enregistrement 2, champ DateCession"},
        {Fic_Immobilisations, entier(887, 1, 64, -1), "enregistrement 1, champ DureeMois"},
        {Fic_Budgets, poser(155, 1, 0, "X"), "enregistrement 1, champ Type"},
        {Fic_Budgets, entier(155, 2, 7, 5), "enregistrement 2, champ Secteur"},
        {Fic_Budgets, entier(155, 1, 2, 99), "enregistrement 1, champ Compte"},
        {Fic_Budgets, montant(155, 3, 59 + 24, kInfini), "enregistrement 3, champ Montants"},
    };
    for (const Cas& c : cas) {
        const std::string nom = chemin(c.numero).filename().string();
        SCOPED_TRACE(nom + " " + c.attendu);
        EXPECT_EQ(refusApres(c.numero, c.abime), c.attendu);
    }
}

// A file that records point into, emptied or deleted: the refusal names
// that file, with the first record that needs it, rather than the records
// that are sound.
TEST_F(ControleVentes, UnFichierPerduSousLesEnregistrementsQuiYRenvoientEstNomme)
{
    const auto vider = [](std::string& s) { s.clear(); };
    struct Cas { int numero; const char* attendu; };
    const Cas cas[] = {
        {Fic_Clients, "fichier vide, alors que l'enregistrement 1 de C203_FCT.ABC y renvoie par son champ Client"},
        {Fic_Articles, "fichier vide, alors que l'enregistrement 1 de LGFCT_55.ABC y renvoie par son champ Article"},
        {Fic_LignesFactures, "l'enregistrement 1 de C203_FCT.ABC y renvoie par son champ DerniereLigne"},
        {Fic_Factures, "l'enregistrement 2 de C203_CMD.ABC y renvoie par son champ Echeance"},
        {Fic_Commandes, "l'enregistrement 1 de ACOMP_70.ABC y renvoie par son champ NumeroPiece"},
        {Fic_LignesCommandes, "l'enregistrement 1 de C203_CMD.ABC y renvoie par son champ DerniereLigne"},
        {Fic_DonsCotisations, "l'enregistrement 1 de VERST_70.ABC y renvoie par son champ DonCotisation"},
    };
    for (const Cas& c : cas) {
        SCOPED_TRACE(chemin(c.numero).filename().string());
        const std::string champ = refusApres(c.numero, vider);
        EXPECT_NE(champ.find(c.attendu), std::string::npos) << champ;
    }
    // Deleted, the file is named as missing.
    RemettreInstantane(ctx().CheminDossier, m_sain);
    fs::remove(chemin(Fic_Clients));
    const InstantaneDossier avant = PrendreInstantane(ctx().CheminDossier);
    const Resultat r = ouvrir();
    FermerFichiers(ctx());
    ASSERT_TRUE(r);
    EXPECT_EQ(r->mots.at(0), "CLIEN_55.ABC");
    EXPECT_NE(r->mots.at(1).find("fichier absent, alors que"), std::string::npos) << r->mots.at(1);
    EXPECT_EQ(FichiersDifferents(PrendreInstantane(ctx().CheminDossier), avant), std::vector<std::string>{});
}

// Choosing or creating a commercial dossier whose files are damaged: refused
// before anything is written, the open dossier stays the one in use.
TEST_F(ControleVentes, UnDossierCommercialEndommageNEstNiChoisiNiCree)
{
    ASSERT_FALSE(ouvrir());
    ASSERT_FALSE(AjouterDossierCommercial(ctx(), "XYZ"));
    ASSERT_FALSE(ChoisirDossierCommercial(ctx(), 1));
    FermerFichiers(ctx());
    const fs::path clients = ctx().CheminDossier / "CLIEN_55.XYZ";
    ecrireTexteBrut(clients, std::string(3 * 620, '\xFF'));
    const InstantaneDossier abime = PrendreInstantane(ctx().CheminDossier);

    const Resultat r = ChoisirDossierCommercial(ctx(), 2);
    ASSERT_TRUE(r);
    EXPECT_EQ(r->message, kDebutMessagesHP2 + kHp2FichierEndommage) << r->detail;
    EXPECT_EQ(r->mots, (std::vector<std::string>{"CLIEN_55.XYZ", "enregistrement 1, champ Code"}));
    EXPECT_EQ(ctx().NumeroDossierCommercial, 1);
    EXPECT_EQ(ctx().DossierCommercialCourant.Code, "ABC");
    FermerFichiers(ctx());
    EXPECT_EQ(FichiersDifferents(PrendreInstantane(ctx().CheminDossier), abime), std::vector<std::string>{});

    // Files left under a code that a new dossier takes.
    for (const char* f : {"C983_DOS.ABC", "C201_CDM.XYZ"}) fs::remove(ctx().CheminDossier / f);
    ASSERT_TRUE(abime.count("C983_DOS.ABC"));
    ecrireTexteBrut(ctx().CheminDossier / "C983_DOS.ABC", abime.at("C983_DOS.ABC").substr(0, 542));
    const InstantaneDossier restes = PrendreInstantane(ctx().CheminDossier);
    const Resultat ajout = AjouterDossierCommercial(ctx(), "XYZ");
    ASSERT_TRUE(ajout);
    EXPECT_EQ(ajout->mots.at(0), "CLIEN_55.XYZ");
    EXPECT_EQ(ctx().DossierCommercialCourant.Code, "ABC");
    FermerFichiers(ctx());
    EXPECT_EQ(FichiersDifferents(PrendreInstantane(ctx().CheminDossier), restes), std::vector<std::string>{});
}

// The repair neither indexes nor sums a damaged sales file: it names it and
// writes nothing.
TEST_F(ControleVentes, LaReparationNommeUnFichierEndommageSansRienEcrire)
{
    ASSERT_FALSE(ouvrir());
    FermerFichiers(ctx());
    abimer(Fic_Acomptes, montant(62, 1, 36, kNaN));
    abimer(Fic_Articles, [](std::string& s) { s += std::string(3 * 90, '\xFF'); });
    ChargerDossierExemple(ctx());
    const InstantaneDossier abime = PrendreInstantane(ctx().CheminDossier);

    SuiteCommande suite;
    ASSERT_FALSE(ReparerFichiers(ctx(), suite));
    FermerFichiers(ctx());
    ASSERT_EQ(suite.dommages.size(), 4u);
    EXPECT_EQ(suite.dommages[0].fichier, "ARTIC_55.ABC");
    EXPECT_EQ(DecrireDommage(suite.dommages[0]), "enregistrement 4, champ Code");
    EXPECT_EQ(suite.dommages[3].fichier, "ACOMP_70.ABC");
    EXPECT_EQ(DecrireDommage(suite.dommages[3]), "enregistrement 1, champ Montants");
    EXPECT_EQ(FichiersDifferents(PrendreInstantane(ctx().CheminDossier), abime), std::vector<std::string>{});
}
