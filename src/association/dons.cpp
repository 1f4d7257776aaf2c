/*
 * Saves donations and fees together with the accounting entry and the customer record that go with
 * them, and repairs the links between these files. A change starts with PreparerModificationDon,
 * which decides whether the donation may still be altered and finds its entry; EnregistrerDon then
 * writes entry, donor and donation as one group. Entry and donation are tied by the piece text, a
 * letter and the donation number, while donors are matched by customer code because record numbers
 * can change. Refusals meant for the user travel apart from read and write failures.
 */
#include "association/dons.h"

#include "association/fichier_temporaire.h"

#include "common/cp1252.h"
#include "common/dates.h"
#include "common/durabilite.h"
#include "common/texte.h"
#include "ledger/comptabilisation.h"
#include "ledger/comptes.h"
#include "ledger/recherche_ecriture.h"
#include "parties/clients.h"
#include "parties/listes_reference.h"
#include "parties/notes_client.h"
#include "sales/facture_recherche.h"
#include "storage/contexte.h"
#include "storage/dossier.h"
#include "storage/enr_recu_fiscal.h"
#include "storage/enr_reglement.h"
#include "storage/fichier_donnees.h"
#include "storage/registre.h"
#include "storage/transaction_fichiers.h"

#include <algorithm>
#include <cmath>
#include <filesystem>
#include <fstream>
#include <iterator>


namespace {

Erreur fichierPlein(const Contexte& ctx, int fichier, int limite)
{
    return Erreur{kMsgFichierPlein, {CheminFichier(ctx, fichier).filename().string(), std::to_string(limite)},
                  "fichier plein"};
}

// Opens file n (refreshing its count) and keeps it mapped in memory.
Resultat ouvrirEtGarder(Contexte& ctx, int n)
{
    if (Resultat r = OuvrirFichier(ctx, n)) return r;
    FichierDonnees& f = ctx.fichier(n);
    // An image already kept is reused, so repeated saves do not map the file again.
    return f.imageGardee() ? std::nullopt : f.garderImage();
}

// Builds one line of a donation's entry. The three blanks in Lettrage mean not lettered, which is
// what PreparerModificationDon tests before it allows a change. The customer code goes into the
// reference, fitted to 8 characters.
Enr_LigneEcriture ligneDon(int16_t compte, int16_t compteA, int16_t secteur, double debit, double credit,
                           const std::string& libelle, const std::string& code)
{
    Enr_LigneEcriture l;
    l.CompteG = compte;
    l.CompteA = compteA;
    l.Secteur = secteur;
    l.Debit = ArrondirCentimes(debit);
    l.Credit = ArrondirCentimes(credit);
    l.Libelle = libelle;
    l.Lettrage = "   ";
    l.Reference = ajusterTexte(droiteSansBlancs(code), 8);
    return l;
}

// Takes the first UTF-8 character, not the first byte, so an accented initial of two bytes is
// converted whole and the rest is appended after it.
std::string premiereMajuscule(const std::string& texte)
{
    if (texte.empty()) return texte;
    const std::string premier = debutUtf8(texte, 1);
    return Majuscules(premier) + texte.substr(premier.size());
}

} // namespace

// Gathers the settings of kind `k`, counted from 1; a number out of range gives a default
// GenreDon.
GenreDon GenreDeDon(const Enr_ConfigAssociation& config, int k)
{
    GenreDon g;
    if (k < 1 || k > kNombreGenresDons) return g;
    const auto i = static_cast<std::size_t>(k - 1);
    g.libelle = droiteSansBlancs(config.LibellesTypes[i]);
    g.montant = config.MontantsDefaut[i];
    // Accounts and sectors are stored in pairs, and the second of each pair belongs to the kind:
    // for k = 3, i is 2 and the account is Comptes[5].
    g.compte = config.Comptes[2 * i + 1];
    g.secteur = config.Secteurs[2 * i + 1];
    g.analytique = config.Analytiques[i];
    // The flags are strings with one character a kind; a string too short for this kind counts as
    // no.
    g.immediat = i < config.ReglementImmediat.size() && config.ReglementImmediat[i] == 'O';
    g.recuFiscal = i < config.BaseRecuFiscal.size() && config.BaseRecuFiscal[i] == 'O';
    return g;
}

// A kind still labelled "à définir" is a free slot that has not been set up.
bool GenreEnService(const GenreDon& genre) { return !TexteContientMots(genre.libelle, "à définir"); }

// Gives the lowest kind whose label matches, or 0 when none does. Kinds not in service are
// compared too.
int GenreDuLibelle(const Enr_ConfigAssociation& config, std::string_view libelle)
{
    for (int k = 1; k <= kNombreGenresDons; ++k)
        if (TextesEgaux(GenreDeDon(config, k).libelle, libelle)) return k;
    return 0;
}

// Labels of the kinds in service come first, in kind order, then those of the dossier's own list.
// A label equal to one already present under TextesEgaux is dropped, so the first spelling met is
// the one kept.
Resultat LibellesDons(Contexte& ctx, std::vector<std::string>& libelles)
{
    libelles.clear();
    const auto ajouter = [&](const std::string& t) {
        if (std::none_of(libelles.begin(), libelles.end(), [&](const std::string& e) { return TextesEgaux(e, t); }))
            libelles.push_back(t);
    };
    for (int k = 1; k <= kNombreGenresDons; ++k) {
        const GenreDon g = GenreDeDon(ctx.ConfigAssociationCourante, k);
        if (GenreEnService(g)) ajouter(g.libelle);
    }
    std::vector<std::string> lignes;
    if (Resultat r = LireListe(ctx, Fic_LibellesDons, lignes)) return r;
    for (const std::string& l : lignes) ajouter(l);
    return std::nullopt;
}

// The piece text is the link from a donation to its entry: the donation letter and the number,
// fitted to 6 characters. TrouverEcritureDon searches by the same letter and number.
std::string PieceDon(int numero) { return ajusterTexte(std::string(1, kLettrePieceDon) + std::to_string(numero), 6); }

std::string PrefixeLibelleDossier(const Contexte& ctx)
{
    return "-" + ajusterTexte(ctx.DossierCommercialCourant.Code, 3);
}

// With the code "ABC" and the label "Don" this gives "-ABC- Don". The cut at 45 counts characters
// and not bytes, so an accented letter is not split.
std::string LibelleEcritureDon(const Contexte& ctx, std::string_view libelle)
{
    return debutUtf8(PrefixeLibelleDossier(ctx) + "- " + std::string(libelle), 45);
}

// `mode` counts from 0 in the string of natures. Only 'C' and 'E' are passed on; another letter, a
// negative mode or one past the end gives 'A'.
char NatureModeReglement(const Contexte& ctx, int mode)
{
    const std::string& natures = ctx.ConfigAssociationCourante.TypesReglement;
    if (mode < 0 || static_cast<std::size_t>(mode) >= natures.size()) return 'A';
    const char c = natures[static_cast<std::size_t>(mode)];
    return (c == 'C' || c == 'E') ? c : 'A';
}

Resultat LireDon(Contexte& ctx, int16_t numero, Enr_DonCotisation& don)
{
    FichierTemporaire f(ctx, Fic_DonsCotisations);
    if (Resultat r = f.ouvrir()) return r;
    return f->lire(numero, don);
}

// Searches by piece and by the code of the current commercial dossier. Callers read an `ecriture`
// of 0 as no entry found.
Resultat TrouverEcritureDon(Contexte& ctx, char lettre, int numero, int32_t& ecriture, Enr_Ecriture& entete)
{
    EcritureTrouvee trouvee;
    if (Resultat r = ChercherEcritureGeneree(ctx, std::string(1, lettre) + std::to_string(numero),
                                             ctx.DossierCommercialCourant.Code, trouvee))
        return r;
    ecriture = trouvee.numero;
    entete = trouvee.entete;
    return std::nullopt;
}

// Reads all payments in one block and walks them from the last to the first, stopping at the first
// that names the donation. An empty file returns before the block read, with the answer already
// set to false.
Resultat DonAVersements(Contexte& ctx, int16_t numero, bool& avecVersements)
{
    avecVersements = false;
    FichierTemporaire f(ctx, Fic_Versements);
    if (Resultat r = f.ouvrir()) return r;
    std::string octets;
    int64_t n = 0;
    if (Resultat r = f->nombre(n)) return r;
    if (n == 0) return std::nullopt;
    if (Resultat r = f->lireBloc(1, n, octets)) return r;
    const std::size_t t = Disposition<Enr_Versement>::taille;
    for (int64_t k = n; k >= 1; --k) {
        const Enr_Versement v = lire<Enr_Versement>(std::string_view(octets).substr(std::size_t(k - 1) * t, t));
        if (v.DonCotisation == numero) {
            avecVersements = true;
            return std::nullopt;
        }
    }
    return std::nullopt;
}

// Decides whether donation `numero` may be changed. A reason to refuse goes into `ouverture.refus`
// while the function itself succeeds; the returned error is kept for files that cannot be read.
// Callers therefore have to look at both. The cheap tests on the record come before the search for
// the entry.
Resultat PreparerModificationDon(Contexte& ctx, int16_t numero, const Enr_DonCotisation& don,
                                 OuvertureDon& ouverture)
{
    ouverture = OuvertureDon{};
    if (don.RecuFiscal != 0) {
        ouverture.refus = Erreur{kMsgDonFige, {}, {}};
        return std::nullopt;
    }
    // A donation not paid at once can have payments with receipts of their own, and one such
    // receipt freezes the whole donation just as its own receipt would.
    if (don.ReglementImmediat != "O") {
        FichierTemporaire f(ctx, Fic_Versements);
        if (Resultat r = f.ouvrir()) return r;
        int64_t n = 0;
        if (Resultat r = f->nombre(n)) return r;
        for (int64_t k = 1; k <= n; ++k) {
            Enr_Versement v;
            if (Resultat r = f->lire(k, v)) return r;
            if (v.DonCotisation == numero && v.RecuFiscal != 0) {
                ouverture.refus = Erreur{kMsgDonFige, {}, {}};
                return std::nullopt;
            }
        }
    }
    const int32_t cle = CleDate(don.Date);
    // The validation date itself is already closed, whereas the first and last days of the fiscal
    // year are still open.
    if (cle <= ctx.CleValidation || cle < ctx.CleDebutExercice || cle > ctx.CleFinExercice) {
        ouverture.refus = Erreur{kMsgDonPeriodeFermee, {}, {}};
        return std::nullopt;
    }
    if (Resultat r = TrouverEcritureDon(ctx, kLettrePieceDon, numero, ouverture.ecriture, ouverture.entete)) return r;
    // Having no entry is no obstacle: a donation of zero amount has none. `ecriture` stays 0,
    // which EnregistrerDon takes as an entry still to be made.
    if (ouverture.ecriture == 0) return std::nullopt;
    if (ouverture.entete.Valide != "0") {
        ouverture.refus = Erreur{kMsgDonPeriodeFermee, {}, {}};
        return std::nullopt;
    }
    // One lettered line is enough to refuse, since rewriting the entry would change an amount
    // already matched with others. The message names the account and its letters.
    for (int32_t k = ouverture.entete.PremiereLigne; k <= ouverture.entete.DerniereLigne; ++k) {
        Enr_LigneEcriture l;
        if (Resultat r = ctx.fichier(Fic_LignesEcritures).lire(k, l)) return r;
        if (!droiteSansBlancs(l.Lettrage).empty()) {
            std::string compte;
            if (Resultat r = NumeroLibelleCompteG(ctx, l.CompteG, compte)) return r;
            ouverture.refus = ErreurHP2(kHp2LigneDonLettree, {compte, droiteSansBlancs(l.Lettrage)});
            return std::nullopt;
        }
    }
    return std::nullopt;
}

// Saves a new or changed donation. The limits and the donor are settled first, so that a full file
// is refused before anything is written. `don` refers to the caller's own record, which therefore
// receives the rounded amount, the donor number and the other adjustments made below.
Resultat EnregistrerDon(Contexte& ctx, SaisieDon& s, DonEnregistre& fait)
{
    fait = DonEnregistre{};
    Enr_DonCotisation& don = s.don;
    // Files 51 and 33 are open for the whole save (they join its group of
    // writes) and stay open, mapped in memory, after it: the donation window
    // saves one donation after another, each then costing few system calls.
    // They close with the dossier's files.
    if (Resultat r = ouvrirEtGarder(ctx, Fic_DonsCotisations)) return r;
    if (Resultat r = ouvrirEtGarder(ctx, Fic_Clients)) return r;
    FichierDonnees* const dons = &ctx.fichier(Fic_DonsCotisations);
    FichierDonnees* const clients = &ctx.fichier(Fic_Clients);
    // Every limit before the first write.
    const bool nouveauDon = s.numero < 1 || s.numero > ctx.NombreCotisations;
    if (nouveauDon && ctx.NombreCotisations >= kMaxDons) return fichierPlein(ctx, Fic_DonsCotisations, kMaxDons);
    // A new donation can only go right after the last one. With 10 on file, 11 is added, 4
    // rewrites the fourth, and 0 or 12 is an error.
    if (nouveauDon && s.numero != ctx.NombreCotisations + 1)
        return Erreur{kMsgErreurFichier, {CheminFichier(ctx, Fic_DonsCotisations).filename().string(),
                                          std::to_string(s.numero)}, "don hors du fichier"};
    // The donor: the record the donation names when it still holds its code,
    // else the one the code index gives.
    int16_t client = 0;
    Enr_Client stocke;
    if (don.Client > 0 && don.Client <= ctx.NombreClients) {
        if (Resultat r = clients->lire(don.Client, stocke)) return r;
        if (ajusterTexte(stocke.Code, 6) == ajusterTexte(don.CodeClient, 6)) client = don.Client;
    }
    if (client == 0) {
        if (Resultat r = TrouverClient(ctx, don.CodeClient, client)) return r;
        if (client > 0)
            if (Resultat r = clients->lire(client, stocke)) return r;
    }
    const bool nouveauClient = client == 0;
    if (nouveauClient && ctx.NombreClients >= kMaxClients)
        return ErreurHP2(kHp2FichierClientsPlein,
                         {CheminFichier(ctx, Fic_Clients).filename().string(), std::to_string(kMaxClients)});
    // Rounded before the tests on zero and sign: an amount of 0.004 becomes 0 and gives no entry
    // lines.
    const double montant = ArrondirCentimes(don.Montant);
    const bool immediat = don.ReglementImmediat == "O";

    // The entry: the kind's account credited, the payment or member account
    // debited (the other way round for a reversal); none for a zero amount.
    EcritureAPasser a;
    a.numero = s.ecriture;
    a.entete.Date = don.Date;
    a.entete.Journal = don.Journal;
    a.entete.Periode = PeriodeExercice(ctx, don.Date);
    a.entete.Piece = PieceDon(s.numero);
    a.entete.Libelle = LibelleEcritureDon(ctx, don.Libelle);
    a.entete.Valide = s.ecriture == 0 ? "0" : s.valide;
    // Amounts in the lines are never negative; the sign picks the side. For 50, Comptes[0] is
    // debited 50 and Comptes[1] credited 50; for -50, Comptes[0] is credited and Comptes[1]
    // debited, so both lines always balance.
    if (montant != 0.0) {
        const double credit = montant > 0 ? montant : 0.0;
        const double debit = montant < 0 ? -montant : 0.0;
        a.lignes.push_back(ligneDon(don.Comptes[0], don.CompteA, don.Secteurs[0], debit, credit, a.entete.Libelle,
                                    don.CodeClient));
        a.lignes.push_back(ligneDon(don.Comptes[1], 0, don.Secteurs[1], credit, debit, a.entete.Libelle,
                                    don.CodeClient));
    }

    // One group of writes: the entry, the donor (with the notes typed for a
    // new one) and the donation land together.
    GardeEcritures garde(ctx);
    EcriturePassee passee;
    // Index sorting is put off here, and `indexATrier` is handed back through `fait` so that the
    // caller can see to it.
    if (Resultat r = PasserEcriture(ctx, a, TriIndex::Differe, &passee)) return r;

    // The donor.
    Enr_Client c = s.client;
    c.Code = don.CodeClient;
    if (nouveauClient) {
        CopierAdresseDansSeconde(c);
        c.CompteG = ctx.DossierCommercialCourant.CompteClients;
        c.Secteur = ctx.DossierCommercialCourant.SecteurClients;
        c.Categorie = 0;
        c.CodePays.clear();
        c.NumeroTVA.clear();
        c.Solde = 0.0;
        c.AssujettiTVA = 0;
        c.BanqueCheques = std::string(25, ' ');
        c.HorsListes = "N";
    } else {
        // A correspondence address that was the main one follows it.
        if (SecondeAdresseEgale(stocke)) {
            CopierAdresseDansSeconde(c);
        } else {
            // A separate correspondence address is taken from the stored record, so saving a
            // donation cannot overwrite it with what `s.client` holds.
            c.CiviliteLivraison = stocke.CiviliteLivraison;
            c.NomLivraison = stocke.NomLivraison;
            c.Adresse1Livraison = stocke.Adresse1Livraison;
            c.Adresse2Livraison = stocke.Adresse2Livraison;
            c.Adresse3Livraison = stocke.Adresse3Livraison;
        }
        c.Solde = stocke.Solde;
    }
    // The deferred amount of the donation as it was comes out of the balance
    // (also when it is now paid at once); the new one goes in when deferred.
    c.Solde = ArrondirCentimes(c.Solde - s.ancienDiffere + (immediat ? 0.0 : montant));
    if (nouveauClient) {
        // The donor is written before the donation because AjouterClient supplies the record
        // number that the donation then stores.
        if (Resultat r = AjouterClient(ctx, c, client)) return r;
        if (Resultat r = DonnerNotesNouveau(ctx, don.CodeClient)) return r;
    } else {
        if (Resultat r = clients->ecrire(client, c)) return r;
    }

    // The donation.
    don.Client = client;
    don.Montant = montant;
    // A donation with a receipt is refused by PreparerModificationDon, so one that gets this far
    // carries none.
    don.RecuFiscal = 0;
    don.Libelle = premiereMajuscule(don.Libelle);
    // Dates typed in reverse are exchanged, but an end of 0 means no end was given and leaves the
    // start where it is.
    if (don.PeriodeFin != 0.0 && don.PeriodeDebut > don.PeriodeFin) std::swap(don.PeriodeDebut, don.PeriodeFin);
    const double serieDate = DateCourteVersSerie(don.Date);
    if (immediat) {
        don.Regle = montant;
        don.Echeance = serieDate;
    } else {
        // A deferred donation that was deferred before keeps what its payments have settled. Only
        // a new one, or one that used to be paid at once, starts again from 0.
        if (nouveauDon || s.etaitImmediat) don.Regle = 0.0;
        if (don.Echeance == 0.0) don.Echeance = serieDate;
    }
    if (!dons->estOuvert())   // reopened when a look-up closed it
        if (Resultat r = OuvrirFichier(ctx, Fic_DonsCotisations)) return r;
    if (Resultat r = dons->ecrire(s.numero, don)) return r;
    if (nouveauDon) ctx.NombreCotisations = s.numero;
    if (Resultat r = garde.valider()) return r;
    // Left until the group of writes has been validated, so a failed save does not reach this
    // cleanup.
    if (nouveauClient) RetirerNoteNouveauVide(ctx);

    fait.client = client;
    fait.nouveauClient = nouveauClient;
    fait.ecriture = passee.numero;
    fait.indexATrier = passee.indexATrier;
    fait.don = don;
    return std::nullopt;
}

// Brings the customer numbers held by donations, payments and receipts back in line with the
// customer codes, within one group of writes. Donations have to be handled first: their pass fills
// the table from which payments take their donor. `liens` counts the records rewritten in each
// file.
Resultat VerifierLiensDonateurs(Contexte& ctx, LiensDonateurs& liens)
{
    liens = LiensDonateurs{};
    GardeEcritures garde(ctx);
    // Indexed by donation number from 1, with slot 0 unused.
    std::vector<int16_t> clientDuDon(1, 0);
    {
        FichierTemporaire f(ctx, Fic_DonsCotisations);
        if (Resultat r = f.ouvrir()) return r;
        int64_t n = 0;
        if (Resultat r = f->nombre(n)) return r;
        clientDuDon.resize(std::size_t(n) + 1, 0);
        for (int64_t k = 1; k <= n; ++k) {
            Enr_DonCotisation d;
            if (Resultat r = f->lire(k, d)) return r;
            // A lookup that cannot be read ends the check, nothing written:
            // taken for "no such donor", it would make a second one.
            int16_t client = 0;
            if (Resultat r = TrouverClient(ctx, d.CodeClient, client)) return r;
            if (client == 0) {
                // A donor whose customer was removed is made again from the snapshot.
                Enr_Client c;
                c.Code = d.CodeClient;
                c.Civilite = d.Civilite;
                c.Nom = d.Nom;
                c.Adresse1 = d.Adresse1;
                c.Adresse2 = d.Adresse2;
                c.Adresse3 = d.Adresse3;
                CopierAdresseDansSeconde(c);
                c.TypeClient = ctx.DossierCommercialCourant.TypeClientDefaut;
                c.CompteG = ctx.DossierCommercialCourant.CompteClients;
                c.Secteur = ctx.DossierCommercialCourant.SecteurClients;
                c.BanqueCheques = std::string(25, ' ');
                c.HorsListes = "N";
                if (Resultat r = AjouterClient(ctx, c, client)) return r;
            }
            // Stored even when the donation needs no change, as its payments may still name
            // another customer.
            clientDuDon[std::size_t(k)] = client;
            if (client != d.Client) {
                d.Client = client;
                if (Resultat r = f->ecrire(k, d)) return r;
                ++liens.dons;
            }
        }
    }
    {
        // A fee payment names the donor of its fee: it follows the donation.
        FichierTemporaire f(ctx, Fic_Versements);
        if (Resultat r = f.ouvrir()) return r;
        int64_t n = 0;
        if (Resultat r = f->nombre(n)) return r;
        for (int64_t k = 1; k <= n; ++k) {
            Enr_Versement v;
            if (Resultat r = f->lire(k, v)) return r;
            // A payment whose donation number lies outside the file is left as it is: with 10
            // donations the table has 11 slots, so 11 is skipped.
            if (v.DonCotisation < 1 || std::size_t(v.DonCotisation) >= clientDuDon.size()) continue;
            const int16_t client = clientDuDon[std::size_t(v.DonCotisation)];
            if (client != v.Client) {
                v.Client = client;
                if (Resultat r = f->ecrire(k, v)) return r;
                ++liens.versements;
            }
        }
    }
    {
        FichierTemporaire f(ctx, Fic_RecusFiscaux);
        if (Resultat r = f.ouvrir()) return r;
        int64_t n = 0;
        if (Resultat r = f->nombre(n)) return r;
        for (int64_t k = 1; k <= n; ++k) {
            Enr_RecuFiscal recu;
            if (Resultat r = f->lire(k, recu)) return r;
            int16_t client = 0;
            if (Resultat r = TrouverClient(ctx, recu.CodeClient, client)) return r;
            // A receipt whose code matches no customer keeps its old number; unlike for donations,
            // no customer is made for it.
            if (client > 0 && client != recu.Client) {
                recu.Client = client;
                if (Resultat r = f->ecrire(k, recu)) return r;
                ++liens.recus;
            }
        }
    }
    return garde.valider();
}

// Looks for the code in the current dossier first and goes on to the others only when it is not
// there. A blank code is simply not found, without any search. `trouve` tells whether `client` was
// filled; the returned error reports a failed reading.
Resultat ChercherDonateurTousDossiers(Contexte& ctx, std::string_view code, Enr_Client& client, bool& trouve)
{
    trouve = false;
    const std::string cherche = droiteSansBlancs(code);
    if (cherche.empty()) return std::nullopt;
    int16_t ici = 0;
    if (Resultat r = TrouverClient(ctx, cherche, ici)) return r;
    if (ici > 0) {
        if (Resultat r = LireClient(ctx, ici, client)) return r;
        trouve = true;
        return std::nullopt;
    }
    return ChercherClientAutresDossiers(ctx, cherche, client, trouve);
}
