/*
 * Lists open sales orders, closes one by deletion, or turns one into an invoice with its stock,
 * balance and ledger entries. An order is closed by a mark in its due date field, which each of
 * these operations tests or sets; its record stays in place, so order numbers do not shift.
 * TransfererCommande does its checks first, then writes under one guard and marks the order last.
 * It takes its two dates as given: VerifierDatesTransfert is the function that checks and rewrites
 * them, so it belongs before the transfer.
 */
#include "sales/transfert_commandes.h"

#include "common/cp1252.h"
#include "common/dates.h"
#include "common/texte.h"
#include "ledger/comptabilisation.h"
#include "ledger/comptes.h"
#include "parties/clients.h"
#include "sales/compte_acomptes.h"
#include "sales/facture.h"
#include "sales/articles.h"
#include "sales/piece_vente.h"
#include "storage/contexte.h"
#include "storage/registre.h"
#include "storage/transaction_fichiers.h"

#include <cmath>
#include <map>

namespace {

constexpr int32_t kRoleAttente = 4718;
// The largest int16_t: order and invoice numbers are held in that type, so a higher record number
// could not be represented.
constexpr int kLimite16 = 32767;
constexpr const char* kCodeTransfert = "TRANSFER";

// The file is closed whether or not the write succeeded, and the result of the write is what the
// caller gets.
Resultat ecrireEntete(Contexte& ctx, int fichier, int16_t numero, const Enr_PieceVente& e)
{
    if (Resultat r = OuvrirFichier(ctx, fichier)) return r;
    Resultat r = ctx.fichier(fichier).ecrire(numero, e);
    FermerFichier(ctx, fichier);
    return r;
}

Resultat lireEntete(Contexte& ctx, int fichier, int16_t numero, Enr_PieceVente& e)
{
    if (Resultat r = OuvrirFichier(ctx, fichier)) return r;
    const Resultat r = ctx.fichier(fichier).lireExistant(numero, e);
    FermerFichier(ctx, fichier);
    return r;
}

// The sales files of a transfer, held open from its first read to its end:
// each access would otherwise open, measure and close its file again. The
// files open before are left open; their counts are refreshed.
class FichiersTenus {
public:
    explicit FichiersTenus(Contexte& ctx) : m_ctx(ctx) {}
    ~FichiersTenus()
    {
        // Only the files this object opened itself are closed; one that was already open stays
        // open for whoever opened it.
        for (const int f : m_ouverts) FermerFichier(m_ctx, f);
    }
    FichiersTenus(const FichiersTenus&) = delete;
    FichiersTenus& operator=(const FichiersTenus&) = delete;

    [[nodiscard]] Resultat ouvrir(std::initializer_list<int> fichiers)
    {
        for (const int f : fichiers) {
            // Read before OuvrirFichier, since afterwards the file is open in either case and its
            // earlier state is lost.
            const bool ouvert = m_ctx.fichier(f).estOuvert();
            if (Resultat r = OuvrirFichier(m_ctx, f)) return r;
            // Noted only once opened: if a later file of the list fails, the destructor still
            // closes the ones before it.
            if (!ouvert) m_ouverts.push_back(f);
        }
        return std::nullopt;
    }

private:
    Contexte& m_ctx;
    std::vector<int> m_ouverts;
};

// The sign of `montant` chooses the side: 50 gives a debit of 50, -50 a credit of 50, so the same
// amount passed with both signs makes a balanced pair.
Enr_LigneEcriture ligneAcompte(int16_t compte, double montant, const Enr_PieceVente& c, const std::string& libelle)
{
    Enr_LigneEcriture l;
    l.CompteG = compte;
    l.CompteA = 0;
    l.Reference = ajusterTexte(c.CodeClient, 6);
    if (montant > 0) l.Debit = montant;
    else l.Credit = -montant;
    l.Lettrage = "   ";
    l.Secteur = c.Secteur;
    l.Libelle = libelle;
    return l;
}

} // namespace

bool CommandeFermee(const Enr_PieceVente& commande) { return !commande.Echeance.empty() && commande.Echeance[0] == 'F'; }

Resultat VerifierCommandeOuverte(int16_t numero, const Enr_PieceVente& commande)
{
    if (!CommandeFermee(commande)) return std::nullopt;
    // What follows the "F" tells the two closed states apart: "F0" is an order deleted by
    // SupprimerCommande, "F125" one transferred to invoice 125.
    const std::string reste = droiteSansBlancs(commande.Echeance.substr(1));
    if (reste == "0") return ErreurHP2(kHp2CommandeMarqueeSupprimee, {std::to_string(numero), ""});
    return ErreurHP2(kHp2CommandeMarqueeTransferee, {std::to_string(numero), reste});
}

Resultat ListerCommandesOuvertes(Contexte& ctx, std::vector<CommandeOuverte>& commandes)
{
    commandes.clear();
    if (Resultat r = OuvrirFichier(ctx, Fic_Commandes)) return r;
    FichierDonnees& f = ctx.fichier(Fic_Commandes);
    int64_t n = 0;
    Resultat r = f.nombre(n);
    // Keeps k + 1 below within int16_t when the number is stored in the list.
    n = std::min<int64_t>(n, kLimite16);
    std::string octets;
    // One read covers the whole file; its failure is examined only after the close, so the file is
    // not left open.
    if (!r && n > 0) r = f.lireBloc(1, n, octets);
    FermerFichier(ctx, Fic_Commandes);
    if (r) return r;
    const std::size_t t = Disposition<Enr_PieceVente>::taille;
    for (int64_t k = 0; k < n; ++k) {
        // Record numbers start at 1 but the block at 0: order 3 is at k = 2, that is at byte 2 *
        // t.
        const Enr_PieceVente e = lire<Enr_PieceVente>(std::string_view(octets).substr(std::size_t(k) * t, t));
        if (CommandeFermee(e)) continue;
        // The amount is what remains due: a total of 100 with 30 already paid shows 70.
        commandes.push_back({int16_t(k + 1), droiteSansBlancs(e.TypePiece), droiteSansBlancs(e.CodeClient),
                             droiteSansBlancs(e.Nom), droiteSansBlancs(e.Adresse3),
                             ArrondirCentimes(e.TotalTTC - e.Regle)});
    }
    return std::nullopt;
}

// A refusal to delete is not an error: the result is then empty and `supprimee` stays false, so
// the caller must look at both.
Resultat SupprimerCommande(Contexte& ctx, int16_t numero, bool& supprimee)
{
    supprimee = false;
    Enr_PieceVente e;
    if (Resultat r = lireEntete(ctx, Fic_Commandes, numero, e)) return r;
    // An order holding deposits, or already closed, stays as it is.
    if (e.Regle != 0.0 || CommandeFermee(e)) return std::nullopt;
    // The range 1 to 0 is empty, so the order no longer claims its lines; they remain in the line
    // file until a compaction leaves them out.
    e.PremiereLigne = 1;
    e.DerniereLigne = 0;
    e.Echeance = "F0";
    if (Resultat r = ecrireEntete(ctx, Fic_Commandes, numero, e)) return r;
    supprimee = true;
    return std::nullopt;
}

// Both texts are replaced by the form LireDate returns, `date` even when the period or the due
// date is then refused. The number in the refusal tells which one is at fault: 1 for the date, 2
// for the due date.
std::optional<RefusTransfert> VerifierDatesTransfert(const Contexte& ctx, std::string& date, std::string& echeance)
{
    const std::optional<std::string> d = LireDate(date);
    if (!d) return RefusTransfert{{Erreur{kMsgDateIncorrecte, {}, {}}}, 1};
    date = *d;
    const int32_t cle = CleDate(*d);
    // The validation date itself is already refused, while the first and last days of the year are
    // accepted.
    if (cle <= ctx.CleValidation || cle < ctx.CleDebutExercice || cle > ctx.CleFinExercice)
        return RefusTransfert{{Erreur{kMsgFactureDateHorsExercice, {}, {}}, Erreur{kMsgFactureHorsPeriode, {}, {}}}, 1};
    const std::optional<std::string> e = LireDate(echeance);
    if (!e) return RefusTransfert{{Erreur{kMsgDateIncorrecte, {}, {}}}, 2};
    echeance = *e;
    return std::nullopt;
}

Resultat TransfererCommande(Contexte& ctx, int16_t numero, const std::string& date, const std::string& echeance,
                            const std::string& typePiece, CommandeTransferee& res)
{
    // Cleared at once, so that an early return never leaves the result of a previous transfer.
    res = CommandeTransferee{};
    // ---- everything read and checked before the first write ----
    FichiersTenus tenus(ctx);
    if (Resultat r = tenus.ouvrir({Fic_Commandes, Fic_LignesCommandes, Fic_Factures, Fic_LignesFactures, Fic_Articles,
                                   Fic_CodesArticles, Fic_Clients}))
        return r;
    Enr_PieceVente commande;
    std::vector<Enr_LignePieceVente> lignesCommande;
    if (Resultat r = LirePieceVente(ctx, Fic_Commandes, Fic_LignesCommandes, numero, commande, lignesCommande)) return r;
    if (Resultat r = VerifierCommandeOuverte(numero, commande)) return r;
    // The new number is the count plus one: at 32767 it would no longer fit in int16_t.
    if (ctx.NombreFactures >= kLimite16)
        return Erreur{kMsgFichierPlein, {CheminFichier(ctx, Fic_Factures).filename().string(), "32767"}, {}};
    int16_t attente = 0;
    if (Resultat r = IndexCompteStandard(ctx, kRoleAttente, attente)) return r;
    if (attente == 0) return ErreurHP2(kHp2TransfertSansCompteRole, {std::to_string(kRoleAttente)});
    if (commande.Client < 1 || commande.Client > ctx.NombreClients)
        return Erreur{kMsgErreurFichier, {CheminFichier(ctx, Fic_Clients).filename().string(),
                                          "n° " + std::to_string(commande.Client)}, {}};
    Enr_Client client;
    if (Resultat r = ctx.fichier(Fic_Clients).lire(commande.Client, client)) return r;

    const int16_t n = int16_t(ctx.NombreFactures + 1);
    // The copy keeps the order's customer, total and paid amount, so its deposits count as paid on
    // the invoice, as RecalculerReglements also reckons them.
    Enr_PieceVente facture = commande;
    facture.TypePiece = droiteSansBlancs(typePiece).empty() ? TypeFactureParDefaut(ctx)
                                                            : droiteSansBlancs(ajusterTexte(typePiece, 22));
    facture.Date = date;
    facture.Echeance = echeance;

    // The reference line first, then the order's lines as they are.
    Enr_LignePieceVente reference;
    if (Resultat r = TrouverArticle(ctx, kCodeTransfert, reference.Article)) return r;
    reference.CodeArticle = kCodeTransfert;
    reference.Designation = debutUtf8(droiteSansBlancs("Ref : " + droiteSansBlancs(commande.TypePiece) + "-"
                                                       + std::to_string(numero) + " du " + droiteSansBlancs(commande.Date)),
                                      40);
    // With no price and no quantity, the reference line adds nothing to the invoice and takes
    // nothing from stock.
    reference.PrixTTC = reference.Remise = reference.Quantite = reference.TauxTVA = 0.0;
    reference.CodeTVA = 0;
    reference.CompteG = attente;
    reference.PoidsUnitaire = 0.0;
    reference.CompteA = 0;
    std::vector<Enr_LignePieceVente> lignes;
    lignes.reserve(lignesCommande.size() + 1);
    lignes.push_back(reference);
    lignes.insert(lignes.end(), lignesCommande.begin(), lignesCommande.end());

    // The articles with their stock lowered by the quantities ordered.
    // The records from the first article to the last are read at once.
    std::map<int16_t, Enr_Article> articles;
    // One entry per article however many lines name it; a line whose article number is outside the
    // file stays on the invoice but moves no stock.
    for (const Enr_LignePieceVente& l : lignesCommande)
        if (l.Article >= 1 && l.Article <= ctx.NombreArticles) articles.try_emplace(l.Article);
    if (!articles.empty()) {
        const int16_t premier = articles.begin()->first;
        std::string octets;
        // For articles 12 and 15, four records are read, and 15 is found at byte 3 * t.
        if (Resultat r = ctx.fichier(Fic_Articles).lireBloc(premier, articles.rbegin()->first - premier + 1, octets))
            return r;
        const std::size_t t = Disposition<Enr_Article>::taille;
        for (auto& [numeroArticle, a] : articles)
            a = lire<Enr_Article>(std::string_view(octets).substr(std::size_t(numeroArticle - premier) * t, t));
    }
    // Lines of the same article add up on its single entry: quantities 2 and 3 lower the stock by
    // 5. Rounding waits until all are subtracted.
    for (const Enr_LignePieceVente& l : lignesCommande)
        if (auto it = articles.find(l.Article); it != articles.end()) it->second.Stock -= l.Quantite;
    for (auto& [numeroArticle, a] : articles) a.Stock = ArrondirCentimes(a.Stock);

    // The invoice's entry, rounded as an invoice's; a VAT code without its
    // account or a missing rounding account refuses here.
    EcritureAPasser vente;
    vente.entete.Valide = "0";
    vente.entete.Date = date;
    vente.entete.Periode = PeriodeExercice(ctx, date);
    vente.entete.Journal = commande.Journal;
    vente.entete.Piece = ajusterTexte(PieceFacture(n), 6);
    vente.entete.Libelle = LibelleEcritureFacture(ctx, facture.TypePiece, n);
    EcritureFacture ecriture;
    if (Resultat r = ConstruireEcritureFacture(ctx, facture, lignes, vente.entete.Libelle, ecriture)) return r;
    vente.lignes = ecriture.lignes;

    // Under half a cent the paid amount counts as none, and no deposit entry is made; the absolute
    // value lets a negative amount through as well.
    const bool acomptes = std::fabs(commande.Regle) >= 0.005;
    // Deposits need room for a second entry with two more lines, as built below.
    if (Resultat r = VerifierCapaciteExercice(ctx, acomptes ? 2 : 1, int(vente.lignes.size()) + (acomptes ? 2 : 0)))
        return r;

    // The deposit account is created in the chart when it is missing (a full
    // chart refuses before anything is written); the chart keeps it whatever
    // follows, as an account of its own.
    int16_t compteAcomptes = 0;
    if (acomptes)
        if (Resultat r = CompteAcomptes(ctx, commande.CompteG, compteAcomptes)) return r;

    // ---- the writes, all or nothing; the order's mark last ----
    const int16_t facturesAvant = ctx.NombreFactures;
    const int32_t lignesAvant = ctx.NombreLignesFactures;
    Resultat r;
    {
        // Declared after `tenus` and in an inner block, the guard ends while the sales files are
        // still held open, and before the counts are restored.
        GardeEcritures garde(ctx);
        std::vector<EcritureAPasser> ecritures{vente};
        if (acomptes) {
            EcritureAPasser t;
            t.entete = vente.entete;
            t.entete.Piece = ajusterTexte("T" + std::to_string(n), 6);
            t.entete.Libelle = "-" + droiteSansBlancs(ajusterTexte(ctx.DossierCommercialCourant.Code, 3))
                               + "- Recouvrement F" + std::to_string(n);
            t.entete.Journal = 1;
            const double regle = ArrondirCentimes(commande.Regle);
            // The paid amount moves between two accounts: 50 of deposits debits the deposit
            // account by 50 and credits the order's own account by 50.
            t.lignes.push_back(ligneAcompte(compteAcomptes, regle, commande, t.entete.Libelle));
            t.lignes.push_back(ligneAcompte(commande.CompteG, -regle, commande, t.entete.Libelle));
            ecritures.push_back(std::move(t));
        }
        {
            // `derniere` is the line before the first one to write, as the loop increments it
            // first: from 200, three lines go to 201, 202 and 203. The header is written later,
            // once its range is final.
            const PlageLignes plage = AllouerLignesPiece(1, 0, int32_t(lignes.size()), ctx.NombreLignesFactures);
            facture.PremiereLigne = plage.premiere;
            facture.DerniereLigne = plage.derniere;
            for (const Enr_LignePieceVente& l : lignes) {
                ++facture.DerniereLigne;
                // Leaves the loop with the failure in `r`; each later step tests it and is
                // skipped.
                if ((r = ctx.fichier(Fic_LignesFactures).ecrire(facture.DerniereLigne, l))) break;
            }
        }
        for (auto it = articles.begin(); !r && it != articles.end(); ++it) {
            int16_t numero = it->first;
            r = EcrireArticle(ctx, numero, it->second);
        }
        if (!r) r = ctx.fichier(Fic_Factures).ecrire(n, facture);
        if (!r) {
            // The whole total is added, not the remainder: deposits count on the balance
            // separately, as in RecalculerReglements, and would otherwise be deducted twice.
            client.Solde = ArrondirCentimes(client.Solde + commande.TotalTTC);
            r = ctx.fichier(Fic_Clients).ecrire(commande.Client, client);
        }
        if (!r) {
            // Taken from the count before posting, in the order of `ecritures`: the invoice's
            // entry, then that of the deposits; 0 means there is none.
            res.ecriture = ctx.NombreEcritures + 1;
            res.ecritureAcomptes = acomptes ? ctx.NombreEcritures + 2 : 0;
            r = PasserEcrituresGroupees(ctx, ecritures, 1);
        }
        if (!r) {
            // The invoice now has its own copy of the lines, so the order gives up its range, as a
            // deleted one does.
            commande.PremiereLigne = 1;
            commande.DerniereLigne = 0;
            // This mark closes the order for CommandeFermee, and the sales repair reads the number
            // back from it to credit the order's deposits to the invoice.
            commande.Echeance = "F" + std::to_string(n);
            r = ctx.fichier(Fic_Commandes).ecrire(numero, commande);
        }
        // Reached without a failure only when every write above has succeeded.
        if (!r) r = garde.valider();
    }
    if (r) {
        ctx.NombreFactures = facturesAvant;
        ctx.NombreLignesFactures = lignesAvant;
        res = CommandeTransferee{};
        return r;
    }
    // The counts follow the writes: one invoice more and its lines (the
    // articles, customers and orders were rewritten in place).
    ctx.NombreFactures = n;
    res.facture = n;
    res.attente = ecriture.attente;
    return std::nullopt;
}
