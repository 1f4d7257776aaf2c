/*
 * Builds a customer's account statement from a start date, with the texts that its window or print
 * needs. ConstruireReleve walks invoices, then their payments, orders, then their deposits, and
 * finally the Enr_DonCotisation records and their payments; each document file comes before its
 * payments because these rely on the customer numbers and titles gathered there. Movements add to
 * shared debit and credit totals, from which the earlier balance is worked back out of the
 * customer's stored balance. The lines are sorted by date key last. The remaining functions format
 * a line, propose start dates and word the final balance.
 */
#include "receivables/releve_compte.h"

#include "common/dates.h"
#include "common/texte.h"
#include "receivables/impayes.h"
#include "receivables/reglement.h"
#include "storage/contexte.h"
#include "storage/enr_don_cotisation.h"
#include "storage/enr_piece_vente.h"
#include "storage/enr_reglement.h"
#include "storage/registre.h"

#include <algorithm>
#include <cmath>
#include <cstring>
#include <unordered_map>

namespace {

// A whole data file in memory, read in blocks; records decoded on demand.
class FichierLu {
public:
    // The file is closed on the failure of the count or the read as well as on success; only a
    // failed opening returns earlier. An empty file is not read at all and leaves a count of 0.
    Resultat charger(Contexte& ctx, int numero)
    {
        m_octets.clear();
        if (Resultat r = OuvrirFichier(ctx, numero)) return r;
        const FichierDonnees& f = ctx.fichier(numero);
        m_taille = static_cast<std::size_t>(f.longueur());
        Resultat r = f.nombre(m_nombre);
        // One read of the whole file: the payments look their documents up by number.
        if (!r && m_nombre > 0) r = f.lireBloc(1, m_nombre, m_octets);
        FermerFichier(ctx, numero);
        return r;
    }
    [[nodiscard]] int64_t nombre() const { return m_nombre; }
    [[nodiscard]] bool contient(int64_t n) const { return n >= 1 && n <= m_nombre; }
    // Precondition: `n` is within 1..nombre(), since nothing is checked here. The view points into
    // m_octets and dies with the next charger.
    [[nodiscard]] std::string_view brut(int64_t n) const
    {
        return std::string_view(m_octets).substr(std::size_t(n - 1) * m_taille, m_taille);
    }
    template <class T>
    [[nodiscard]] T enregistrement(int64_t n) const
    {
        return contient(n) ? lire<T>(brut(n)) : T{};
    }
    // Reads a little-endian 16-bit field without decoding the record, which keeps the customer
    // filter cheap. A number outside the file gives 0.
    [[nodiscard]] int16_t entier16(int64_t n, std::size_t offset) const
    {
        if (!contient(n)) return 0;
        const std::string_view b = brut(n);
        return static_cast<int16_t>(static_cast<uint8_t>(b[offset]) | (static_cast<uint8_t>(b[offset + 1]) << 8));
    }

private:
    std::string m_octets;
    std::size_t m_taille = 0;
    int64_t m_nombre = 0;
};

// Walks the records of a data file in blocks read into one reused buffer,
// calling `f(number, raw bytes)` for each; the file is opened and closed here.
constexpr int64_t kBlocReleve = 2048;
// `nombre` is set before the first call of `f`, and records arrive in ascending order from 1. The
// bytes passed to `f` are valid only during that call, because the next block overwrites the
// buffer. `f` returns nothing and so cannot stop the walk.
template <class F>
Resultat parcourir(Contexte& ctx, int numero, std::string& bloc, int64_t& nombre, F&& f)
{
    if (Resultat r = OuvrirFichier(ctx, numero)) return r;
    const FichierDonnees& fichier = ctx.fichier(numero);
    const std::size_t taille = static_cast<std::size_t>(fichier.longueur());
    if (Resultat r = fichier.nombre(nombre)) {
        FermerFichier(ctx, numero);
        return r;
    }
    for (int64_t debut = 1; debut <= nombre; debut += kBlocReleve) {
        const int64_t n = std::min(kBlocReleve, nombre - debut + 1);
        if (Resultat r = fichier.lireBloc(debut, n, bloc)) {
            FermerFichier(ctx, numero);
            return r;
        }
        for (int64_t k = 0; k < n; ++k) f(debut + k, std::string_view(bloc.data() + std::size_t(k) * taille, taille));
    }
    FermerFichier(ctx, numero);
    return std::nullopt;
}

int16_t entier16(std::string_view brut, std::size_t offset)
{
    return static_cast<int16_t>(static_cast<uint8_t>(brut[offset]) | (static_cast<uint8_t>(brut[offset + 1]) << 8));
}

// Byte positions inside the raw records. They must follow the layout of the record types: a field
// moved there without a change here would make the filters compare other bytes with the customer
// number.
constexpr std::size_t kOffsetClientPiece = 0;   // Enr_PieceVente.Client
constexpr std::size_t kOffsetClientDon = 0;     // Enr_DonCotisation.Client
constexpr std::size_t kOffsetClientVersement = 10;
constexpr std::size_t kOffsetPieceReglement = 8;   // Enr_Recouvrement.NumeroPiece

// Same rule as MontantRegle, with the first line's account taken as the settled one: accounts {7,
// 9, 7} and amounts {-100.00, 99.40, 0.60} give 99.40.
template <std::size_t N>
double montantRegle(const std::array<int16_t, N>& comptes, const std::array<double, N>& montants)
{
    double total = 0.0;
    for (std::size_t i = 0; i < N; ++i)
        if (comptes[i] == comptes[0]) total += montants[i];
    return ArrondirCentimes(-total);
}

std::string numero(int64_t n, const char* format) { return FormaterNombre(static_cast<double>(n), format); }

} // namespace

// An error returns at once and leaves `releve` with just what was gathered so far.
Resultat ConstruireReleve(Contexte& ctx, int16_t client, int32_t cleDebut, Releve& releve)
{
    releve = {};
    releve.client = client;
    {
        if (Resultat r = OuvrirFichier(ctx, Fic_Clients)) return r;
        Resultat r = ctx.fichier(Fic_Clients).lire(client, releve.fiche);
        FermerFichier(ctx, Fic_Clients);
        if (r) return r;
    }
    double debit = 0.0, credit = 0.0;
    std::vector<LigneReleve>& lignes = releve.lignes;
    const auto mouvement = [&](std::string date, std::string piece, std::string libelle) {
        LigneReleve l;
        l.cle = CleDate(date);
        l.date = std::move(date);
        l.piece = std::move(piece);
        l.libelle = std::move(libelle);
        return l;
    };
    // A settlement: received (credit) when positive, paid back (debit) when
    // negative; shown when it comes to at least a cent.
    const auto reglement = [&](LigneReleve l, double s) {
        if (s > 0) {
            l.credit = s;
            credit += s;
        } else {
            l.debit = ArrondirCentimes(-s);
            debit += -s;
        }
        // The totals above have already taken the amount, so a settlement under a cent gets no
        // line but still counts.
        if (AuMoinsUnCentime(s)) lignes.push_back(std::move(l));
    };

    // Invoices and orders are read once, in blocks: each document's customer
    // is kept by number, and what the payment and deposit lines need of this
    // customer's documents.
    std::string bloc;
    // The leading 0 stands for record 0, which does not exist, so that the customer of document n
    // sits at index n.
    std::vector<int16_t> clientFacture{0}, clientCommande{0};
    std::unordered_map<int64_t, std::string> titreFacture;   // this customer's invoices
    struct Commande {
        std::string titre;
        std::string echeance;
    };
    std::unordered_map<int64_t, Commande> commandesClient;
    int64_t nombreFactures = 0, nombre = 0;
    Resultat r = parcourir(ctx, Fic_Factures, bloc, nombreFactures, [&](int64_t n, std::string_view brut) {
        const int16_t c = entier16(brut, kOffsetClientPiece);
        clientFacture.push_back(c);
        if (c != client) return;
        const auto f = lire<Enr_PieceVente>(brut);
        // Kept before the date test: a payment inside the statement may settle an invoice dated
        // before it, and its label still needs the title.
        titreFacture.emplace(n, droiteSansBlancs(f.TypePiece));
        if (CleDate(f.Date) < cleDebut) return;
        const double total = ArrondirCentimes(f.TotalTTC);
        LigneReleve l = mouvement(f.Date, "F" + numero(n, "####"), droiteSansBlancs(f.TypePiece) + "-" + std::to_string(n));
        if (total > 0) {
            l.debit = total;
            debit += total;
        } else {
            l.credit = ArrondirCentimes(-total);
            credit += -total;
        }
        // The due date appears only while something is owed: 120.00 with 100.00 paid shows it,
        // while a fully paid invoice or a credit note with nothing left to collect does not.
        if (AuMoinsUnCentime(total - f.Regle) && total - f.Regle > 0) l.echeance = droiteSansBlancs(f.Echeance);
        // An invoice of nil total is still listed when its range of lines is not empty.
        if (AuMoinsUnCentime(total) || f.DerniereLigne >= f.PremiereLigne) lignes.push_back(std::move(l));
    });
    if (r) return r;

    r = parcourir(ctx, Fic_Recouvrements, bloc, nombre, [&](int64_t n, std::string_view brut) {
        const int16_t piece = entier16(brut, kOffsetPieceReglement);
        // The range test must come first, as it protects the index into clientFacture. A match
        // also guarantees that titreFacture holds this invoice.
        if (piece < 1 || piece > nombreFactures || clientFacture[piece] != client) return;
        const auto p = lire<Enr_Recouvrement>(brut);
        if (CleDate(p.Date) < cleDebut) return;
        const double s = montantRegle(p.Comptes, p.Montants);
        reglement(mouvement(p.Date, "R" + numero(n, "#####"),
                            titreFacture[piece] + "-" + numero(p.NumeroPiece, "#####") + " : Recouvrement"),
                  s);
    });
    if (r) return r;

    // Orders add no line and no amount to the statement; only their title and Echeance are kept,
    // for the deposits read next.
    r = parcourir(ctx, Fic_Commandes, bloc, nombre, [&](int64_t n, std::string_view brut) {
        const int16_t c = entier16(brut, kOffsetClientPiece);
        clientCommande.push_back(c);
        if (c != client) return;
        const auto commande = lire<Enr_PieceVente>(brut);
        commandesClient.emplace(n, Commande{droiteSansBlancs(commande.TypePiece), commande.Echeance});
    });
    if (r) return r;
    // Saved now because the next walk reuses `nombre` for the count of deposits.
    const int64_t nombreCommandes = nombre;
    // Deposits of orders that went into another customer's invoice: that
    // invoice's title is read afterwards (line, invoice number).
    std::vector<std::pair<std::size_t, int64_t>> titresALire;
    r = parcourir(ctx, Fic_Acomptes, bloc, nombre, [&](int64_t n, std::string_view brut) {
        const int16_t piece = entier16(brut, kOffsetPieceReglement);
        if (piece < 1 || piece > nombreCommandes || clientCommande[piece] != client) return;
        const auto p = lire<Enr_Recouvrement>(brut);
        if (CleDate(p.Date) < cleDebut) return;
        const double s = montantRegle(p.Comptes, p.Montants);
        const Commande& c = commandesClient[piece];
        std::string document;
        int64_t facture = 0;
        if (c.echeance.size() > 1 && c.echeance[0] == 'F' && c.echeance[1] != '0') {
            // The order went into an invoice: the deposit is shown against it.
            const std::string e = ajusterTexte(c.echeance, 8);
            facture = ValeurEntiere(e.substr(e.size() - 7));
            if (facture >= 1 && facture <= nombreFactures) {
                const auto t = titreFacture.find(facture);
                if (t != titreFacture.end()) document = t->second;
                else if (AuMoinsUnCentime(s)) titresALire.emplace_back(lignes.size(), facture);
            }
            document += "-" + numero(facture, "#####");
        } else {
            document = c.titre + "-" + numero(p.NumeroPiece, "#####");
        }
        LigneReleve l = mouvement(p.Date, "A" + numero(n, "#####"), document + " : Acompte");
        // A deposit stays in the credit column whatever its sign, so a negative one lowers the
        // credit total instead of raising the debit.
        l.credit = s;
        credit += s;
        if (AuMoinsUnCentime(s)) lignes.push_back(std::move(l));
    });
    if (r) return r;
    if (!titresALire.empty()) {
        if (Resultat e = OuvrirFichier(ctx, Fic_Factures)) return e;
        for (const auto& [ligne, facture] : titresALire) {
            Enr_PieceVente f;
            if (Resultat e = ctx.fichier(Fic_Factures).lire(facture, f)) {
                FermerFichier(ctx, Fic_Factures);
                return e;
            }
            // The label was built as "-12 : Acompte" without a title, hence the insertion at the
            // front.
            lignes[ligne].libelle.insert(0, droiteSansBlancs(f.TypePiece));
        }
        FermerFichier(ctx, Fic_Factures);
    }

    // Held in memory until the end of the function because each payment below looks up its record
    // by number for the label.
    FichierLu dons;
    if (Resultat r = dons.charger(ctx, Fic_DonsCotisations)) return r;
    for (int64_t n = 1; n <= dons.nombre(); ++n) {
        if (dons.entier16(n, kOffsetClientDon) != client) continue;
        const auto d = dons.enregistrement<Enr_DonCotisation>(n);
        if (CleDate(d.Date) < cleDebut) continue;
        LigneReleve l = mouvement(d.Date, "D" + numero(n, "####"), droiteSansBlancs(d.Libelle));
        const double montant = ArrondirCentimes(d.Montant);
        l.debit = montant;
        debit += montant;
        // Settled on the spot, the amount fills both columns of one line: 50.00 in debit and in
        // credit, with no effect on the balance.
        if (d.ReglementImmediat == "O") {
            l.credit = montant;
            credit += montant;
        }
        if (d.Montant - d.Regle > kToleranceMontant && d.Echeance > 0) l.echeance = SerieVersDateCourte(d.Echeance);
        lignes.push_back(std::move(l));
    }

    {
        FichierLu versements;
        if (Resultat r = versements.charger(ctx, Fic_Versements)) return r;
        for (int64_t n = 1; n <= versements.nombre(); ++n) {
            if (versements.entier16(n, kOffsetClientVersement) != client) continue;
            const auto v = versements.enregistrement<Enr_Versement>(n);
            const std::string date = SerieVersDateCourte(v.Date);
            if (CleDate(date) < cleDebut) continue;
            const double s = montantRegle(v.Comptes, v.Montants);
            // A number outside the file gives a blank record here, so the label merely lacks its
            // text.
            const auto d = dons.enregistrement<Enr_DonCotisation>(v.DonCotisation);
            reglement(mouvement(date, "V" + numero(n, "#####"),
                                droiteSansBlancs(d.Libelle) + " - " + numero(v.DonCotisation, "#####") + " : Règlement"),
                      s);
        }
    }

    debit = ArrondirCentimes(debit);
    credit = ArrondirCentimes(credit);
    const double solde = ArrondirCentimes(releve.fiche.Solde);
    // Works backwards from the stored balance: 150.00 now, with 200.00 debited and 80.00 credited
    // since the start date, gives 30.00 before it. Once that is added to its column, the totals
    // are 230.00 and 80.00, whose difference is again 150.00. A negative result goes to the credit
    // side with its sign reversed.
    const double b = ArrondirCentimes(solde - debit + credit);
    releve.soldeAnterieur = b;
    LigneReleve anterieur;
    anterieur.genre = LigneReleve::Genre::SoldeAnterieur;
    anterieur.libelle = "SOLDE ANTERIEUR";
    if (b > 0) {
        anterieur.debit = b;
        debit = ArrondirCentimes(debit + b);
    } else {
        anterieur.credit = ArrondirCentimes(-b);
        credit = ArrondirCentimes(credit - b);
    }
    LigneReleve cumuls;
    cumuls.genre = LigneReleve::Genre::Cumuls;
    cumuls.libelle = "Cumuls";
    cumuls.debit = debit;
    cumuls.credit = credit;
    // This key and the next one place the totals just before the final balance. Both close the
    // statement as long as date keys stay below them.
    cumuls.cle = 2000000;
    LigneReleve final;
    final.genre = LigneReleve::Genre::Solde;
    final.libelle = "SOLDE";
    if (solde > 0) final.debit = solde;
    else final.credit = ArrondirCentimes(-solde);
    final.cle = 2000001;
    lignes.push_back(anterieur);
    lignes.push_back(cumuls);
    lignes.push_back(final);
    releve.totalDebit = debit;
    releve.totalCredit = credit;
    // The sort is stable, so movements with the same key stay in the order they were gathered,
    // invoices ahead of their payments. A line without a key counts as 0, which brings the earlier
    // balance ahead of positive keys.
    std::stable_sort(lignes.begin(), lignes.end(),
                     [](const LigneReleve& a, const LigneReleve& b) { return a.cle.value_or(0) < b.cle.value_or(0); });
    return std::nullopt;
}

// The cells follow the column order, the sort key last. An amount that is not set gives an empty
// cell, whereas one set to zero is printed.
std::vector<std::string> CellulesReleve(const LigneReleve& l)
{
    const auto montant = [](const std::optional<double>& m) {
        return m ? FormaterNombre(*m, "#,###,##0.00") : std::string();
    };
    return {l.date, l.piece, l.libelle, montant(l.debit), montant(l.credit), l.echeance,
            l.cle ? FormaterNombre(*l.cle, "#######") : std::string()};
}

std::string PremierJanvierPrecedent(const std::string& aujourdhui)
{
    // Adding 99 modulo 100 steps back one year without going negative: 24 gives 23 and 00 gives
    // 99. A text under eight characters counts as year 00.
    const int annee = aujourdhui.size() >= 8 ? static_cast<int>(ValeurEntiere(aujourdhui.substr(6, 2))) : 0;
    return "01/01/" + FormaterNombre((annee + 99) % 100, "00");
}

std::vector<std::string> DatesDebutReleve(const Contexte& ctx)
{
    std::vector<std::string> dates{PremierJanvierPrecedent(ctx.DateDuJour)};
    const std::string& d = ctx.ExerciceCourant.DateDebut;
    const std::string& f = ctx.ExerciceCourant.DateFin;
    // Dates too short to hold a month leave January 1st as the only proposal.
    if (d.size() >= 5 && f.size() >= 5) {
        const int m1 = static_cast<int>(ValeurEntiere(d.substr(3, 2)));
        const int m2 = static_cast<int>(ValeurEntiere(f.substr(3, 2)));
        // Counts the months from first to last, both included, across a change of year: April to
        // March gives (3 - 4 + 12) % 12 + 1 = 12, July to December gives 6. The result lies
        // between 1 and 12.
        const int n = (m2 - m1 + 12) % 12 + 1;
        for (int p = 1; p <= n; ++p) dates.push_back(DebutPeriode(ctx, p));
    }
    return dates;
}

TexteSoldeReleve TexteSoldeFinal(const Contexte& ctx, double solde)
{
    TexteSoldeReleve t;
    // Rounded before the sign is tested, so a residue under half a cent is worded as nil, with
    // neither "débiteur" nor "créditeur".
    solde = ArrondirCentimes(solde);
    if (solde > 0) t.sens = "débiteur";
    else if (solde < 0) t.sens = "créditeur";
    const int devise = LigneDeviseDossier(ctx);
    t.fin = " de " + FormaterNombre(std::fabs(solde), "#,###,##0.00") + " " + SymboleImpression(ctx, devise);
    // The second amount is added only when ContreValeur returns one. `1 - devise` picks the other
    // currency, which requires the file's currency row to be 0 or 1.
    if (const std::optional<double> autre = ContreValeur(ctx, std::fabs(solde)))
        t.contreValeur = "Pour 1 euro = " + FormaterNombre(ctx.TableDevises[1].Taux, "0.00000") + " F : "
                         + FormaterNombre(*autre, "##,###,##0.00") + " " + SymboleImpression(ctx, 1 - devise);
    return t;
}
