/*
 * Loads a deferred fee, checks whether an earlier payment may be reopened, and saves a payment
 * together with its ledger entry, fee and member balance. A Resultat that holds a value is an
 * error, so "if (!r)" reads as "no failure so far". An edit goes through
 * PreparerModificationVersement first, because the amount settled earlier, which it computes, has
 * to come back to EnregistrerVersement to be undone. Amounts are signed throughout: negative is a
 * credit, positive a debit, and the three lines of a payment add up to zero.
 */
#include "association/versements.h"

#include "association/dons.h"
#include "common/cp1252.h"
#include "common/dates.h"
#include "common/texte.h"
#include "ledger/comptabilisation.h"
#include "ledger/comptes.h"
#include "parties/clients.h"
#include "storage/contexte.h"
#include "storage/enr_client.h"
#include "storage/fichier_donnees.h"
#include "storage/registre.h"
#include "storage/transaction_fichiers.h"

#include <cmath>

namespace {

// Standard roles of the accounts proposed for a small difference.
constexpr int32_t kRoleEcartDebiteur = 6588;
constexpr int32_t kRoleEcartCrediteur = 7588;

// Leaves the file as it was found: it is closed again only if it was closed on entry, so a caller
// that already had it open can go on using it. The close runs after a failed read too.
Resultat lireEnregistrement(Contexte& ctx, int fichier, int64_t n, auto& enr)
{
    const bool ouvert = ctx.fichier(fichier).estOuvert();
    Resultat r = OuvrirFichier(ctx, fichier);
    if (!r) r = ctx.fichier(fichier).lire(n, enr);
    if (!ouvert) FermerFichier(ctx, fichier);
    return r;
}

Resultat ecrireEnregistrement(Contexte& ctx, int fichier, int64_t n, const auto& enr)
{
    const bool ouvert = ctx.fichier(fichier).estOuvert();
    Resultat r = OuvrirFichier(ctx, fichier);
    if (!r) r = ctx.fichier(fichier).ecrire(n, enr);
    if (!r) r = OuvrirFichier(ctx, fichier);   // the count follows the file
    if (!ouvert) FermerFichier(ctx, fichier);
    return r;
}

} // namespace

std::string PieceVersement(int numero)
{
    return ajusterTexte(std::string(1, kLettrePieceVersement) + std::to_string(numero), 6);
}

std::string LibelleEcritureVersement(const Contexte& ctx, int cotisation)
{
    return debutUtf8(PrefixeLibelleDossier(ctx) + "- Règlement " + std::string(1, kLettrePieceDon)
                         + std::to_string(cotisation),
                     45);
}

double MontantRegleVersement(const Enr_Versement& v, int16_t compteDon)
{
    double regle = 0.0;
    for (std::size_t i = 0; i < 3; ++i)
        if (v.Comptes[i] == compteDon) regle -= v.Montants[i];
    return ArrondirCentimes(regle);
}

Resultat ChargerCotisation(Contexte& ctx, std::string_view saisie, CotisationAPayer& c)
{
    // Reset first, so the early returns below leave trouvee false and no data from a previous fee.
    c = CotisationAPayer{};
    if (!EstNumerique(saisie)) return std::nullopt;
    const int64_t n = ValeurEntiere(saisie);
    // Opened for the count: NombreCotisations follows the file and must be current before the
    // range test.
    if (Resultat r = OuvrirFichier(ctx, Fic_DonsCotisations)) return r;
    FermerFichier(ctx, Fic_DonsCotisations);
    // Tested on the 64-bit value before it is narrowed: 65537 cast first would become fee 1.
    if (n < 1 || n > ctx.NombreCotisations) return std::nullopt;
    if (Resultat r = LireDon(ctx, static_cast<int16_t>(n), c.don)) return r;
    // A donation paid when it was entered has nothing left to pay later.
    if (c.don.ReglementImmediat == "O") return std::nullopt;
    c.trouvee = true;
    c.numero = static_cast<int16_t>(n);
    c.reste = ArrondirCentimes(c.don.Montant - c.don.Regle);
    c.mode = c.don.ModeReglement <= 4 ? c.don.ModeReglement : 0;
    return std::nullopt;
}

std::string TexteCotisation(const Enr_DonCotisation& don)
{
    return droiteSansBlancs(don.Libelle) + "\r\n" + droiteSansBlancs(don.Civilite) + " " + droiteSansBlancs(don.Nom)
           + "\r\n" + droiteSansBlancs(don.Adresse3);
}

Resultat CompteEcartPropose(const Contexte& ctx, double ecart, const std::string& compteMembre, std::string& compte)
{
    compte = compteMembre;
    // Rounded before the comparisons so that floating-point residue neither misses zero nor
    // crosses the limit of 1. For 100 due, 99.40 received gives 0.60 and role 6588, 100.60 gives
    // -0.60 and role 7588, and 98 gives 2.00, which stays on the member's account.
    const double d = ArrondirCentimes(ecart);
    if (d > 1.0 || d < -1.0 || d == 0.0) return std::nullopt;
    int32_t numero = 0;
    if (Resultat r = CompteStandard(ctx, d > 0.0 ? kRoleEcartDebiteur : kRoleEcartCrediteur, numero)) return r;
    compte = NumeroCompteCourt(numero);
    return std::nullopt;
}

// Two separate outcomes: the returned Resultat reports a failed read, while a business refusal is
// put in o.refus and the function still returns success. Callers must test both.
Resultat PreparerModificationVersement(Contexte& ctx, int16_t numero, OuvertureVersement& o)
{
    o = OuvertureVersement{};
    if (Resultat r = lireEnregistrement(ctx, Fic_Versements, numero, o.versement)) return r;
    if (Resultat r = LireDon(ctx, o.versement.DonCotisation, o.don)) return r;
    // Computed from the stored payment, before the user changes any amount; the save subtracts
    // exactly this figure from the fee.
    o.ancienRegle = MontantRegleVersement(o.versement, o.don.Comptes[1]);
    if (o.versement.RecuFiscal != 0) {
        o.refus = Erreur{kMsgVersementRecuFiscal, {}, {}};
        return std::nullopt;
    }
    const int32_t cle = CleDate(SerieVersDateCourte(o.versement.Date));
    // The date must be strictly after the validation date, and within the financial year with both
    // ends included.
    if (cle <= ctx.CleValidation || cle < ctx.CleDebutExercice || cle > ctx.CleFinExercice) {
        o.refus = Erreur{kMsgDonPeriodeFermee, {}, {}};
        return std::nullopt;
    }
    if (Resultat r = TrouverEcritureDon(ctx, kLettrePieceVersement, numero, o.ecriture, o.entete)) return r;
    // A missing entry is no refusal: ecriture stays 0 and the next save passes a fresh entry.
    if (o.ecriture == 0) return std::nullopt;
    if (o.entete.Valide != "0") {
        o.refus = Erreur{kMsgDonPeriodeFermee, {}, {}};
        return std::nullopt;
    }
    // Both bounds are inclusive. The first lettered line stops the scan and is the one named in
    // the refusal; unlettered lines hold only blanks.
    for (int32_t k = o.entete.PremiereLigne; k <= o.entete.DerniereLigne; ++k) {
        Enr_LigneEcriture l;
        if (Resultat r = ctx.fichier(Fic_LignesEcritures).lire(k, l)) return r;
        if (!droiteSansBlancs(l.Lettrage).empty()) {
            std::string compte;
            if (Resultat r = NumeroLibelleCompteG(ctx, l.CompteG, compte)) return r;
            o.refus = ErreurHP2(kHp2LigneVersementLettree, {compte, droiteSansBlancs(l.Lettrage)});
            return std::nullopt;
        }
    }
    return std::nullopt;
}

Resultat EnregistrerVersement(Contexte& ctx, SaisieVersement& s, VersementEnregistre& fait)
{
    fait = VersementEnregistre{};
    Enr_Versement& v = s.versement;
    if (Resultat r = OuvrirFichier(ctx, Fic_Versements)) return r;
    FermerFichier(ctx, Fic_Versements);
    // A number outside 1 to NombreVersements counts as new, but only the next one is accepted, so
    // the file grows without gaps. With 12 payments, 13 is appended, while 0 and 14 are refused.
    const bool nouveau = s.numero < 1 || s.numero > ctx.NombreVersements;
    if (nouveau && ctx.NombreVersements >= kMaxVersements)
        return Erreur{kMsgFichierPlein,
                      {CheminFichier(ctx, Fic_Versements).filename().string(), std::to_string(kMaxVersements)},
                      "fichier plein"};
    if (nouveau && s.numero != ctx.NombreVersements + 1)
        return Erreur{kMsgErreurFichier, {CheminFichier(ctx, Fic_Versements).filename().string(),
                                          std::to_string(s.numero)}, "versement hors du fichier"};

    for (double& m : v.Montants) m = ArrondirCentimes(m);
    // The difference is derived, not taken from the caller, which keeps the entry balanced: -100
    // and 80 give 20. The other amounts are rounded first so that the sum holds to the cent.
    v.Montants[2] = ArrondirCentimes(-v.Montants[0] - v.Montants[1]);
    if (v.Montants[2] == 0.0) v.CompteA = 0;
    v.RecuFiscal = 0;

    Enr_DonCotisation don;
    if (Resultat r = LireDon(ctx, v.DonCotisation, don)) return r;
    // The member comes from the fee, so whatever client number the caller left in the payment is
    // replaced.
    v.Client = don.Client;
    Enr_Client client;
    if (Resultat r = LireClient(ctx, v.Client, client)) return r;

    // The entry: the member's account credited with what is settled, the
    // bank or cash debited with what was received, a third line for a
    // difference sent to another account.
    EcritureAPasser a;
    a.numero = s.ecriture;
    const std::string date = SerieVersDateCourte(v.Date);
    a.entete.Date = date;
    a.entete.Journal = v.Journal;
    a.entete.Periode = PeriodeExercice(ctx, date);
    a.entete.Piece = PieceVersement(s.numero);
    a.entete.Libelle = LibelleEcritureVersement(ctx, v.DonCotisation);
    // A new entry starts unvalidated; a rewritten one keeps the flag handed over by the caller.
    a.entete.Valide = s.ecriture == 0 ? "0" : s.valide;
    const auto ligne = [&](int16_t compte, int16_t compteA, int16_t secteur, double montant) {
        Enr_LigneEcriture l;
        l.CompteG = compte;
        l.CompteA = compteA;
        l.Secteur = secteur;
        // The sign picks the side: -100 becomes a credit of 100, 80 a debit of 80.
        l.Debit = montant > 0 ? montant : 0.0;
        l.Credit = montant > 0 ? 0.0 : ArrondirCentimes(-montant);
        l.Lettrage = "   ";
        l.Libelle = a.entete.Libelle;
        l.Reference = ajusterTexte(droiteSansBlancs(client.Code), 8);
        a.lignes.push_back(l);
    };
    // A difference left on the member's account is merged into the first line instead of getting
    // its own: -100 + 20 gives one credit of 80 against the debit of 80. Sent elsewhere, 0.60
    // makes a third line: credit 100, debits 99.40 and 0.60.
    const bool ecartSurMembre = v.Comptes[2] == v.Comptes[0];
    ligne(v.Comptes[0], 0, v.Secteurs[0],
          ecartSurMembre ? ArrondirCentimes(v.Montants[0] + v.Montants[2]) : v.Montants[0]);
    ligne(v.Comptes[1], 0, v.Secteurs[1], v.Montants[1]);
    if (!ecartSurMembre && v.Montants[2] != 0.0) ligne(v.Comptes[2], v.CompteA, v.Secteurs[2], v.Montants[2]);

    // Must exist before the first write. Any failure below returns without reaching
    // garde.valider(), which is called only once the entry, payment, fee and member are all
    // written.
    GardeEcritures garde(ctx);
    EcriturePassee passee;
    if (Resultat r = PasserEcriture(ctx, a, TriIndex::Differe, &passee)) return r;
    if (Resultat r = ecrireEnregistrement(ctx, Fic_Versements, s.numero, v)) return r;
    // What the payment settled before this edit goes back on the fee, then
    // what it settles now comes off.
    client.Solde += s.ancienRegle;
    don.Regle -= s.ancienRegle;
    for (std::size_t i = 0; i < 3; ++i)
        if (v.Comptes[i] == don.Comptes[1]) {
            // Montants[0] is negative, so subtracting it raises the paid amount and adding it
            // lowers the balance. If a payment that settled 80 now settles 100, Regle goes from 80
            // to 0 to 100, and Solde moves by +80 then -100.
            don.Regle -= v.Montants[i];
            client.Solde += v.Montants[i];
        }
    don.Regle = ArrondirCentimes(don.Regle);
    client.Solde = ArrondirCentimes(client.Solde);
    if (Resultat r = ecrireEnregistrement(ctx, Fic_DonsCotisations, v.DonCotisation, don)) return r;
    if (Resultat r = ecrireEnregistrement(ctx, Fic_Clients, v.Client, client)) return r;
    if (Resultat r = garde.valider()) return r;
    fait.ecriture = passee.numero;
    // The entry was passed with a deferred sort, so this flag goes back to the caller instead of
    // being acted on here.
    fait.indexATrier = passee.indexATrier;
    fait.don = don;
    return std::nullopt;
}
