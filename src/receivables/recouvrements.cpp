/*
 * Loads, checks and saves customer payments of two kinds, deposits on orders and collections on
 * invoices, through one set of functions that the kind steers to its files, piece letter and
 * settled account. A payment is held in four places that must agree: its own record, the settled
 * amount of its document, the customer's balance and a ledger entry. Opening a payment gathers its
 * document, the amount due and the entry, and tells whether it may still change. Saving takes that
 * state back, checks the typed fields, rereads document and customer, then writes all four in one
 * group.
 */
#include "receivables/recouvrements.h"

#include "sales/compte_acomptes.h"

#include "common/cp1252.h"
#include "common/dates.h"
#include "common/texte.h"
#include "ledger/comptabilisation.h"
#include "ledger/comptes.h"
#include "ledger/ecriture_modif.h"
#include "ledger/recherche_ecriture.h"
#include "ledger/saisie_ecriture.h"
#include "storage/contexte.h"
#include "storage/controle_ventes.h"
#include "storage/passage.h"
#include "storage/registre.h"
#include "storage/transaction_fichiers.h"

#include <algorithm>
#include <cmath>

namespace {

// What differs between the two kinds of payment: the payment file, the document file, the letter
// that starts the piece text, and the message for a payment number out of range.
struct Fichiers {
    int reglements;
    int pieces;
    char lettre;
    int msgHorsBornes;
};

// Tests for Commande and treats anything else as an invoice, as the count helpers and piecesDe do.
// compteRegleDe tests for Facture instead, so a third kind would need a branch in each of them.
Fichiers fichiersDe(GenreReglement genre)
{
    if (genre == GenreReglement::Commande) return {Fic_Acomptes, Fic_Commandes, 'A', kMsgNumeroAcompteHorsBornes};
    return {Fic_Recouvrements, Fic_Factures, 'R', kMsgNumeroRecouvrementHorsBornes};
}

// The count comes from the context, not from the file; it is both the highest number that can be
// opened and the base of the next new number.
int32_t nombreReglements(const Contexte& ctx, GenreReglement genre)
{
    return genre == GenreReglement::Commande ? ctx.NombreAcomptes : ctx.NombreRecouvrements;
}

int32_t nombrePieces(const Contexte& ctx, GenreReglement genre)
{
    return genre == GenreReglement::Commande ? ctx.NombreCommandes : ctx.NombreFactures;
}

// What a payment, its document or its customer may point to: the counts of
// the open dossier. The document's line range is not read here.
BornesVentes bornesReglement(const Contexte& ctx)
{
    BornesVentes b = BornesVentesOuvertes(ctx);
    b.lignesFactures = b.lignesCommandes = -1;
    return b;
}

FichierPieces piecesDe(GenreReglement genre)
{
    return genre == GenreReglement::Commande ? FichierPieces::Commandes : FichierPieces::Factures;
}

// Reads record `numero` of `fichier` and checks it before anything of it is
// shown or followed: a damaged record is named (message 640), not taken.
template <class T, class Controle>
Resultat lireEnregistrement(Contexte& ctx, int fichier, int64_t numero, T& enr, Controle controle)
{
    // The file is closed before the read result is looked at, so a failed read does not leave it
    // open. `enr` is filled only once the control has accepted the raw bytes; on an error the
    // caller's record is unchanged.
    if (Resultat r = OuvrirFichier(ctx, fichier)) return r;
    std::string octets;
    Resultat r = ctx.fichier(fichier).lireOctets(numero, octets);
    const std::filesystem::path chemin = ctx.fichier(fichier).chemin();
    FermerFichier(ctx, fichier);
    if (r) return r;
    if ((r = RefusEnregistrement(chemin, numero, controle(std::string_view(octets))))) return r;
    enr = lire<T>(std::string_view(octets));
    return std::nullopt;
}

Resultat lireClient(Contexte& ctx, int16_t numero, Enr_Client& client)
{
    const BornesVentes b = bornesReglement(ctx);
    return lireEnregistrement(ctx, Fic_Clients, numero, client,
                              [&b](std::string_view o) { return ControlerClient(o, b); });
}

// An order whose due-date field begins with "F" is closed: HP2 152 when
// deleted ("F0"), 153 with the invoice it went into.
Resultat refusCommandeFermee(int16_t numero, const Enr_PieceVente& commande)
{
    // "F0" gives the deleted message and "F12" the transferred one with "12" as the invoice. Only
    // the character after the F is tested for 0, and a lone "F" counts as transferred, with an
    // empty invoice text.
    const std::string& e = commande.Echeance;
    if (e.empty() || e[0] != 'F') return std::nullopt;
    if (e.size() > 1 && e[1] == '0') return ErreurHP2(kHp2CommandeSupprimee, {std::to_string(numero), ""});
    return ErreurHP2(kHp2CommandeTransferee, {std::to_string(numero), droiteSansBlancs(e.substr(1))});
}

// The account a payment reduces: for an invoice the one on the document itself, for an order the
// deposit account looked up from it, which may fail.
Resultat compteRegleDe(Contexte& ctx, GenreReglement genre, const Enr_PieceVente& piece, int16_t& compte)
{
    if (genre == GenreReglement::Facture) {
        compte = piece.CompteG;
        return std::nullopt;
    }
    return CompteAcomptesReglement(ctx, piece.CompteG, compte);
}

// Leaves doc.compteRegle unset; callers fill it afterwards through compteRegleDe or from the
// document.
Resultat remplirDocument(Contexte& ctx, GenreReglement genre, int16_t numero, DocumentARegler& doc)
{
    doc.numero = numero;
    // The invoice that a closed order names is only shown, never read.
    BornesVentes b = bornesReglement(ctx);
    // Takes the invoice count out of the bounds given to the control.
    b.factures = -1;
    if (Resultat r = lireEnregistrement(ctx, fichiersDe(genre).pieces, numero, doc.piece, [&](std::string_view o) {
            return ControlerPieceVente(o, b, piecesDe(genre));
        }))
        return r;
    // Rounded to the cent, because the difference of two doubles can leave a tiny residue that
    // would keep a settled document from showing exactly 0.
    doc.reste = ArrondirCentimes(doc.piece.TotalTTC - doc.piece.Regle);
    doc.nomClient = droiteSansBlancs(doc.piece.TypePiece) + "\r\n" + droiteSansBlancs(doc.piece.Civilite) + " "
                    + droiteSansBlancs(doc.piece.Nom) + "\r\n" + droiteSansBlancs(doc.piece.Adresse3);
    return std::nullopt;
}

// A positive whole number typed in a number box; nothing otherwise.
std::optional<int64_t> numeroSaisi(std::string_view texte)
{
    // The decimals are cut, so 12.7 gives 12 and 0.5 gives 0. The sign is not tested here: callers
    // refuse what is below 1.
    if (!EstNumerique(texte)) return std::nullopt;
    return static_cast<int64_t>(std::trunc(LireMontant(texte)));
}

} // namespace

// The result starts as the customer's own account, so a lookup that leaves its output alone yields
// that account.
Resultat CompteAcomptesReglement(Contexte& ctx, int16_t compteClient, int16_t& compteAcomptes)
{
    compteAcomptes = compteClient;
    return CompteAcomptes(ctx, compteClient, compteAcomptes);
}

// Payment 12 gives "R12" for an invoice and "A12" for an order. OuvrirReglement searches the
// ledger entry by this same text, so a change of format would cut existing payments from their
// entries. A letter and five digits fill the 6 characters of the entry's piece field.
std::string PieceReglement(GenreReglement genre, int16_t numero)
{
    return std::string(1, fichiersDe(genre).lettre) + FormaterNombre(numero, "####0");
}

// An order's label names the customer and ignores numeroPiece; an invoice's label names the
// document and ignores the client. With dossier code "ABC", invoice 12 gives "-ABC- Recouvrement
// F12", fitted to 45 characters.
std::string LibelleReglement(const Contexte& ctx, GenreReglement genre, int16_t numeroPiece, const Enr_Client& client)
{
    const std::string prefixe = "-" + ajusterTexte(ctx.DossierCommercialCourant.Code, 3) + "-";
    if (genre == GenreReglement::Commande)
        return ajusterTexte(prefixe + " Acompte client " + ajusterTexte(client.Code, 6), 45);
    return ajusterTexte(prefixe + " Recouvrement F" + FormaterNombre(numeroPiece, "####0"), 45);
}

// With 41 payments the next is 42. The cap keeps the cast within int16_t when the count is already
// at the top; ValiderReglement computes the number again for itself.
int16_t NumeroNouveauReglement(const Contexte& ctx, GenreReglement genre)
{
    return static_cast<int16_t>(std::min<int32_t>(nombreReglements(ctx, genre) + 1, 32767));
}

// Has three outcomes: the document, an error with `document` empty, or no error with `document`
// empty when the text is not a number of an existing document. A caller must therefore test
// `document` as well as the result.
Resultat ChargerDocumentARegler(Contexte& ctx, GenreReglement genre, std::string_view texteNumero,
                                std::optional<DocumentARegler>& document)
{
    document.reset();
    const std::optional<int64_t> n = numeroSaisi(texteNumero);
    if (!n || *n < 1 || *n > nombrePieces(ctx, genre)) return std::nullopt;
    DocumentARegler doc;
    if (Resultat r = remplirDocument(ctx, genre, static_cast<int16_t>(*n), doc)) return r;
    if (genre == GenreReglement::Commande)
        if (Resultat r = refusCommandeFermee(doc.numero, doc.piece)) return r;
    if (Resultat r = compteRegleDe(ctx, genre, doc.piece, doc.compteRegle)) return r;
    document = std::move(doc);
    return std::nullopt;
}

// Fills `ouvert` in stages. An error up to the reading of the document leaves it empty; a later
// refusal leaves the payment there to be shown, with `modifiable` not set. Only the last step sets
// that flag, so the caller must look at it even when no error comes back.
Resultat OuvrirReglement(Contexte& ctx, GenreReglement genre, std::string_view texteNumero,
                         std::optional<ReglementOuvert>& ouvert)
{
    ouvert.reset();
    const Fichiers f = fichiersDe(genre);
    if (SaisieEnCoursActive(ctx)) return Erreur{kMsgSaisieEnCours, {}, {}};
    const std::optional<int64_t> n = numeroSaisi(texteNumero);
    if (!n) return Erreur{kMsgNumeroNonNumerique, {}, {}};
    if (*n < 1 || *n > nombreReglements(ctx, genre))
        return Erreur{f.msgHorsBornes, {std::to_string(nombreReglements(ctx, genre))}, {}};

    ReglementOuvert o;
    o.numero = static_cast<int16_t>(*n);
    const BornesVentes b = bornesReglement(ctx);
    if (Resultat r = lireEnregistrement(ctx, f.reglements, o.numero, o.enr, [&](std::string_view x) {
            return ControlerRecouvrement(x, b, piecesDe(genre));
        }))
        return r;
    if (Resultat r = remplirDocument(ctx, genre, o.enr.NumeroPiece, o.document)) return r;
    // The settled account is the document's, whatever the record holds.
    if (genre == GenreReglement::Commande) {
        if (Resultat r = compteRegleDe(ctx, genre, o.document.piece, o.document.compteRegle)) return r;
    } else {
        o.document.compteRegle = o.document.piece.CompteG;
    }
    // The part of this payment already counted in the document's settled amount. ValiderReglement
    // takes it off again before adding the new one.
    o.ancienRegle = MontantRegle(o.enr.Comptes, o.enr.Montants, o.document.compteRegle);
    // What is due now with this payment taken out again: raising the payment
    // to it settles the document and never overpays it.
    o.du = ArrondirCentimes(o.document.reste + o.ancienRegle);
    // Copied before the refusals below, so a closed order or a validated date still lets the
    // payment be displayed. Later steps write to `ouvert`, not to `o`.
    ouvert = o;

    if (genre == GenreReglement::Commande)
        if (Resultat r = refusCommandeFermee(o.document.numero, o.document.piece)) return r;
    // The date must lie after the validation key, a date equal to it being refused already, and
    // within the fiscal year, both ends included. ValiderReglement puts the new date to the same
    // test.
    const int32_t cle = CleDate(o.enr.Date);
    if (cle <= ctx.CleValidation || cle < ctx.CleDebutExercice || cle > ctx.CleFinExercice)
        return Erreur{kMsgReglementNonModifiable, {}, {}};

    EcritureTrouvee trouvee;
    if (Resultat r = ChercherEcritureGeneree(ctx, PieceReglement(genre, o.numero),
                                             droiteSansBlancs(ctx.DossierCommercialCourant.Code), trouvee))
        return r;
    if (trouvee.numero == 0) return std::nullopt;   // shown, idle, no message
    ouvert->ecriture = trouvee.numero;
    ouvert->entete = trouvee.entete;
    if (trouvee.entete.Valide != "0") return Erreur{kMsgReglementNonModifiable, {}, {}};
    // The test on `l` skips the loop when the entry has no first line (0). One lettered line is
    // enough to block the whole payment, since saving rewrites all lines of the entry.
    for (int32_t l = trouvee.entete.PremiereLigne; l >= 1 && l <= trouvee.entete.DerniereLigne; ++l) {
        Enr_LigneEcriture ligne;
        if (Resultat r = ctx.fichier(Fic_LignesEcritures).lire(l, ligne)) return r;
        if (!droiteSansBlancs(ligne.Lettrage).empty()) {
            std::string compte;
            if (Resultat r = NumeroLibelleCompteG(ctx, ligne.CompteG, compte)) return r;
            return ErreurHP2(kHp2LigneLettree, {compte, droiteSansBlancs(ligne.Lettrage)});
        }
    }
    ouvert->modifiable = true;
    return std::nullopt;
}

// Checks first and writes last: the first refusal returns with the box to focus, or Aucun when no
// box is at fault. The entry number, its header and the old settled amount are taken from
// `enCours` without being read again, so they must be those OuvrirReglement gave for this same
// payment.
std::optional<RefusReglement> ValiderReglement(Contexte& ctx, GenreReglement genre, const SaisieReglement& saisie,
                                               const ReglementEnCours& enCours, ReglementValide& valide)
{
    valide = {};
    const auto refus = [](ChampReglement champ, std::vector<Erreur> messages) {
        return RefusReglement{std::move(messages), champ};
    };
    const Fichiers f = fichiersDe(genre);

    const std::optional<std::string> date = LireDate(saisie.date);
    if (!date) return refus(ChampReglement::Date, {Erreur{kMsgDateInvalide, {}, {}}});
    const int32_t cle = CleDate(*date);
    if (cle <= ctx.CleValidation || cle < ctx.CleDebutExercice || cle > ctx.CleFinExercice)
        return refus(ChampReglement::Date, {Erreur{kMsgDateRefusee, {}, {}}, Erreur{kMsgDateHorsExercice, {}, {}}});

    Enr_Recouvrement enr;
    enr.Date = *date;
    enr.NumeroPiece = enCours.numeroPiece;
    enr.ModeReglement = ajusterTexte(saisie.modeReglement, 12);
    enr.Journal = IndexJournal(ctx, saisie.journal);
    if (enr.Journal == 0) return refus(ChampReglement::Journal, {Erreur{kMsgJournalInconnu, {}, {}}});
    LignesReglement lignes;
    for (std::size_t i = 0; i < 3; ++i) {
        // A failed lookup stops here with its own error, while an unknown account comes back as 0
        // and is refused below on its own box.
        if (Resultat r = IndexCompteGSaisi(ctx, debutUtf8(saisie.comptes[i], 8), lignes.comptes[i]))
            return refus(ChampReglement::Aucun, {*r});
        lignes.secteurs[i] = IndexSecteur(ctx, saisie.secteurs[i]);
    }
    // Slot 0 is not tested, because its account is replaced further down by the settled one. Of
    // the sectors only number 1 is required.
    if (lignes.comptes[1] == 0) return refus(ChampReglement::Compte1, {Erreur{kMsgCompteGInconnu, {}, {}}});
    if (lignes.comptes[2] == 0) return refus(ChampReglement::Compte2, {Erreur{kMsgCompteGInconnu, {}, {}}});
    if (lignes.secteurs[1] == 0) return refus(ChampReglement::Secteur1, {Erreur{kMsgSecteurInconnu, {}, {}}});
    if (Resultat r = IndexCompteA(ctx, saisie.compteA, lignes.compteA)) return refus(ChampReglement::Aucun, {*r});
    // The analytic account is optional: blank passes as 0, but a typed code that is not found is
    // refused.
    if (!sansBlancs(saisie.compteA).empty() && lignes.compteA == 0)
        return refus(ChampReglement::CompteA, {Erreur{kMsgCompteAInconnu, {}, {}}});

    // The document, its customer and the account the payment settles.
    DocumentARegler doc;
    // Read again rather than taken from the screen, so that the correction below starts from the
    // settled amount now in the file.
    if (Resultat r = remplirDocument(ctx, genre, enCours.numeroPiece, doc)) return refus(ChampReglement::Aucun, {*r});
    if (Resultat r = compteRegleDe(ctx, genre, doc.piece, doc.compteRegle)) return refus(ChampReglement::Aucun, {*r});
    // The settled line always names the settled account: the repair of the
    // sales files counts a payment by the lines on that account.
    lignes.comptes[0] = doc.compteRegle;
    // The amounts as typed: one that is not an amount, the too large ones
    // included, is refused, never taken as 0.
    if (!EstNumerique(saisie.du) || !EstNumerique(saisie.recu))
        return refus(ChampReglement::Montant, {Erreur{kMsgMontantReglementInvalide, {}, {}}});
    DefinirMontantsReglement(lignes, LireMontant(saisie.du), LireMontant(saisie.recu));
    enr.Comptes = lignes.comptes;
    enr.Secteurs = lignes.secteurs;
    enr.Montants = lignes.montants;
    enr.CompteA = lignes.compteA;

    Enr_Client client;
    if (Resultat r = lireClient(ctx, doc.piece.Client, client)) return refus(ChampReglement::Aucun, {*r});

    const bool nouveau = enCours.nouveau;
    // Only a new payment adds a record. The last number allowed is the maximum itself, since a
    // count one below it still passes.
    if (nouveau && nombreReglements(ctx, genre) >= kMaxEnregistrementsExercice)
        return refus(ChampReglement::Aucun, {Erreur{kMsgFichierPlein,
                                                    {CheminFichier(ctx, f.reglements).filename().string(),
                                                     std::to_string(kMaxEnregistrementsExercice)},
                                                    {}}});

    const int16_t numero = nouveau ? static_cast<int16_t>(nombreReglements(ctx, genre) + 1) : enCours.numero;
    // The entry: lines in the old range when they fit, else appended.
    const std::string libelle = LibelleReglement(ctx, genre, enCours.numeroPiece, client);
    EcritureAPasser a;
    // Number 0 means that a new entry is created. An existing one keeps its header, whose line
    // range tells how many lines it can take back in place.
    a.numero = enCours.ecriture;
    a.entete = enCours.ecriture != 0 ? enCours.entete : Enr_Ecriture{};
    if (enCours.ecriture == 0) a.entete.Valide = "0";
    // Kept before the header takes the new date; the comparison at the end decides whether the
    // index needs sorting.
    const std::string ancienneDate = a.entete.Date;
    a.entete.Date = *date;
    a.entete.Periode = PeriodeExercice(ctx, *date);
    a.entete.Piece = ajusterTexte(PieceReglement(genre, numero), 6);
    a.entete.Journal = enr.Journal;
    a.entete.Libelle = libelle;
    a.lignes = LignesEcritureReglement(lignes, ajusterTexte(client.Code, 8), libelle);
    const int ancienneTaille = enCours.ecriture != 0 ? std::max(0, a.entete.DerniereLigne - a.entete.PremiereLigne + 1) : 0;
    const int ajoutees = ancienneTaille < static_cast<int>(a.lignes.size()) ? static_cast<int>(a.lignes.size()) : 0;
    if (Resultat r = VerifierCapaciteExercice(ctx, enCours.ecriture == 0 ? 1 : 0, ajoutees))
        return refus(ChampReglement::Aucun, {*r});

    // Every write in one group: a failure part-way leaves nothing behind.
    GardeEcritures garde(ctx);
    const auto echec = [&](const Erreur& e) { return refus(ChampReglement::Aucun, {e}); };
    if (Resultat r = OuvrirFichier(ctx, f.reglements)) return echec(*r);
    Resultat r = ctx.fichier(f.reglements).ecrire(numero, enr);
    FermerFichier(ctx, f.reglements);
    if (r) return echec(*r);
    if ((r = OuvrirFichier(ctx, f.reglements))) return echec(*r);   // refreshes the count
    FermerFichier(ctx, f.reglements);

    // The old settled amount comes off, the new one goes on.
    doc.piece.Regle = ArrondirCentimes(doc.piece.Regle - enCours.ancienRegle);
    client.Solde = ArrondirCentimes(client.Solde + enCours.ancienRegle);
    // A settled line that raises the settled amount is negative, hence the minus for the document
    // and the plus for the customer. With 300 settled, an old payment of 100 and a new line of
    // -150, the document goes 300, 200, 350, and a balance of 500 goes 600, 450. The loop looks at
    // all three lines because another may also name the settled account.
    for (std::size_t i = 0; i < 3; ++i) {
        if (enr.Comptes[i] != doc.compteRegle) continue;
        doc.piece.Regle = ArrondirCentimes(doc.piece.Regle - enr.Montants[i]);
        client.Solde = ArrondirCentimes(client.Solde + enr.Montants[i]);
    }
    if ((r = OuvrirFichier(ctx, f.pieces))) return echec(*r);
    r = ctx.fichier(f.pieces).ecrire(doc.numero, doc.piece);
    FermerFichier(ctx, f.pieces);
    if (r) return echec(*r);
    if ((r = OuvrirFichier(ctx, Fic_Clients))) return echec(*r);
    r = ctx.fichier(Fic_Clients).ecrire(doc.piece.Client, client);
    FermerFichier(ctx, Fic_Clients);
    if (r) return echec(*r);

    EcriturePassee passee;
    // The index sort is put off; `passee` reports what the caller needs to know about it.
    if ((r = PasserEcriture(ctx, a, TriIndex::Differe, &passee))) return echec(*r);
    // The group is kept only from here on, so `valide` is filled after it and stays empty on every
    // failure.
    if ((r = garde.valider())) return echec(*r);

    valide.numero = numero;
    valide.nouveau = nouveau;
    valide.ecriture = passee.numero;
    // The index must be sorted when the ledger asks for it, when the entry is new, or when its
    // date has changed.
    valide.indexATrier = passee.indexATrier || passee.nouvelle || ancienneDate != *date;
    return std::nullopt;
}
