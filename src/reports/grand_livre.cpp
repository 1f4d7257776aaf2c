/*
 * Lays out the general and analytic ledgers, account by account. One pass over the year first
 * indexes, for each account, the entries that touch it; each account then starts from the stored
 * period balances, adds the entries between the start of the period and the start date, and prints
 * the rest with a running balance. Both ledgers share that layout and differ in which accounts
 * they walk, how they title them, and whether counterparts are sought. The index must keep date
 * order, because the layout stops at the first entry past the end date.
 */
#include "reports/grand_livre.h"

#include "common/dates.h"
#include "common/texte.h"
#include "ledger/comptes.h"
#include "ledger/lecture_annee.h"
#include "ledger/soldes.h"
#include "reports/impression_journal.h"
#include "reports/textes_comptes.h"
#include "storage/contexte.h"
#include "storage/registre.h"

#include <algorithm>
#include <array>
#include <unordered_map>

namespace {

// Date keys of the walk: entries before the start date's month are already in
// the balance file's periods; those from that month to the day before the
// start date add to the brought-forward totals.
struct Cles {
    int periode = 1;   // period of the start date
    // This and the two keys below are offsets from the start of the financial year, directly
    // comparable with an entry's `decalage`.
    int32_t mois = 0;  // first day of that period
    int32_t debut = 0;
    int32_t fin = 0;
};

// For a year opening on 1 January and a start date of 15 March, `periode` is 3, `mois` is the
// offset of 1 March and `debut` that of 15 March.
Cles clesDe(const Contexte& ctx, const CriteresGrandLivre& c)
{
    Cles k;
    k.periode = PeriodeDeDate(c.dateDebut, ctx.ExerciceCourant.DateDebut);
    k.mois = CleDate(DebutPeriode(ctx, k.periode)) - ctx.CleDebutExercice;
    k.debut = CleDate(c.dateDebut) - ctx.CleDebutExercice;
    k.fin = CleDate(c.dateFin) - ctx.CleDebutExercice;
    return k;
}

// For each account, the positions in date order of the entries that have a
// line on it (any sector), each entry once.
using PositionsParCompte = std::unordered_map<int16_t, std::vector<int>>;

PositionsParCompte positionsParCompte(const LectureAnnee& annee, bool analytique)
{
    PositionsParCompte parCompte;
    const auto& ordre = annee.ordre();
    for (int i = 0; i < int(ordre.size()); ++i) {
        const int16_t e = ordre[std::size_t(i)].numero;
        const int32_t derniere = annee.derniereLigne(e);
        for (int32_t n = annee.premiereLigne(e); n <= derniere; ++n) {
            const int16_t compte = analytique ? annee.compteALigne(n) : annee.compteLigne(n);
            // Account 0 stands for no account on the line.
            if (compte == 0) continue;
            std::vector<int>& positions = parCompte[compte];
            // Positions are visited in rising order, so a repeat can only be the last one stored;
            // comparing with back() is enough to keep each entry once.
            if (positions.empty() || positions.back() != i) positions.push_back(i);
        }
    }
    return parCompte;
}

bool dansSecteur(const Contexte& ctx, const Enr_LigneEcriture& l)
{
    // Sector 0 selects every sector.
    return ctx.SecteurCourant == 0 || l.Secteur == ctx.SecteurCourant;
}

std::string montant(double m) { return MontantJournal(m); }
// Debit minus credit, so a credit balance is negative. Unlike `montant`, it gives text for zero as
// well.
std::string solde(double d, double c) { return FormaterNombre(ArrondirCentimes(d - c), "###,##0.00"); }

RangeeGrandLivre rangeeTotal(const char* libelle, double d, double c)
{
    RangeeGrandLivre r;
    r.libelle = libelle;
    r.debit = montant(d);
    r.credit = montant(c);
    r.solde = solde(d, c);
    return r;
}

std::string code(const Contexte& ctx, int16_t journal)
{
    return journal >= 0 && journal <= kMaxJournaux ? droiteSansBlancs(ctx.TableJournaux[std::size_t(journal)].Code)
                                                   : std::string();
}

// What one ledger run shares between its accounts. It mostly holds references to the caller's
// objects, so it must not outlive the call that builds it.
struct Parcours {
    const Contexte& ctx;
    const LectureAnnee& annee;
    const Cles& cles;
    bool analytique;
    bool avecContreparties;
    TextesComptes& comptes;
};

// The table of one account; no rows when it has nothing to print.
std::vector<RangeeGrandLivre> rangeesCompte(const Parcours& p, int16_t compte, const std::vector<int>* positions)
{
    double d = 0.0, c = 0.0;
    // In this case the totals start at zero and the balance file is not read.
    const bool sansReport = p.cles.periode == 1 && p.ctx.ExerciceCourant.Ouverture == "1";
    if (!sansReport) {
        std::array<double, kSlotsParBloc> slots{};
        if (!LireBlocSoldes(p.ctx, p.analytique ? Fic_SoldesAnalytiques : Fic_SoldesGeneraux, compte,
                            p.ctx.SecteurCourant, slots)) {
            // Sums period 0 and every period before that of the start date: a start in period 3
            // takes 0, 1 and 2. Slot numbers start at 1, hence the -1 on the index.
            for (int periode = 0; periode < p.cles.periode; ++periode) {
                d += slots[std::size_t(SlotDebit(periode) - 1)];
                c += slots[std::size_t(SlotCredit(periode) - 1)];
            }
        }
        d = ArrondirCentimes(d);
        c = ArrondirCentimes(c);
    }
    std::vector<RangeeGrandLivre> rangees;
    bool imprime = false;
    std::vector<Enr_LigneEcriture> lignes;
    // Stands in for a null `positions`, so an account without entries still reaches the final row
    // with its brought-forward amounts.
    static const std::vector<int> aucune;
    for (int position : positions ? *positions : aucune) {
        const LectureAnnee::Entree& entree = p.annee.ordre()[std::size_t(position)];
        // These entries are already in the period balances read above; adding them again would
        // count them twice.
        if (entree.decalage < p.cles.mois) continue;
        if (entree.decalage > p.cles.fin) break;
        const int16_t numero = entree.numero;
        const int32_t premiereLigne = p.annee.premiereLigne(numero), derniereLigne = p.annee.derniereLigne(numero);
        lignes.clear();
        for (int32_t n = premiereLigne; n <= derniereLigne; ++n) {
            // The account is tested before the whole line is fetched, so only matching lines are
            // read in full.
            if ((p.analytique ? p.annee.compteALigne(n) : p.annee.compteLigne(n)) != compte) continue;
            Enr_LigneEcriture l = p.annee.ligne(n);
            if (dansSecteur(p.ctx, l)) lignes.push_back(std::move(l));
        }
        // Entries from the start of the period to the day before the start date only feed the
        // totals: with a start on 15 March, one of 3 March prints no row.
        if (entree.decalage < p.cles.debut) {
            for (const Enr_LigneEcriture& l : lignes) {
                d = ArrondirCentimes(d + l.Debit);
                c = ArrondirCentimes(c + l.Credit);
            }
            continue;
        }
        // The index ignores sectors, so an entry found through it may have no line left in the
        // current one.
        if (lignes.empty()) continue;
        // Added just before the first printed entry, when d and c hold everything earlier. An
        // account with no entry to print gets no such row, only "A REPORTER".
        if (!imprime) rangees.push_back(rangeeTotal("REPORT", d, c));
        imprime = true;

        std::vector<std::string> contreparties;
        if (!p.analytique && p.avecContreparties) {
            double net = 0.0;
            // The sign of `net` tells the account's side in this entry: positive when it is
            // credited, negative when debited.
            for (const Enr_LigneEcriture& l : lignes) net += l.Credit - l.Debit;
            net = ArrondirCentimes(net);
            std::vector<int16_t> vus;
            // An entry whose lines on this account cancel out has no side to oppose, so the loop
            // does not run. Lines are searched here whatever their sector.
            for (int32_t n = premiereLigne; net != 0.0 && n <= derniereLigne; ++n) {
                const int16_t autre = p.annee.compteLigne(n);
                if (autre == compte || autre == 0) continue;
                const Enr_LigneEcriture l = p.annee.ligne(n);
                const double v = ArrondirCentimes(l.Credit - l.Debit);
                // Keeps only lines on the opposite side. If the account is debited 120 (net -120),
                // lines crediting 100 and 20 to two other accounts list both, while another
                // account's debit line is passed over.
                if (!((v > 0 && net < 0) || (v < 0 && net > 0))) continue;
                // An account with several opposing lines is listed once, at its first one.
                if (std::find(vus.begin(), vus.end(), autre) != vus.end()) continue;
                vus.push_back(autre);
                contreparties.push_back(p.comptes.general(autre).first);
            }
        }

        const Enr_Ecriture ecriture = p.annee.ecriture(numero);
        // Index of the entry's first row; it places both the entry's own cells and the
        // counterparts.
        const std::size_t premiere = rangees.size();
        for (const Enr_LigneEcriture& l : lignes) {
            // Rounding at each step keeps binary residue from building up, so the test against
            // zero at the end is exact.
            d = ArrondirCentimes(d + l.Debit);
            c = ArrondirCentimes(c + l.Credit);
            RangeeGrandLivre r;
            if (rangees.size() == premiere) {
                r.numero = (ecriture.Valide == "1" ? "V" : "P") + std::to_string(numero);
                r.date = ecriture.Date.substr(0, 5);
                r.journal = code(p.ctx, ecriture.Journal);
                r.piece = droiteSansBlancs(ecriture.Piece);
            }
            r.libelle = droiteSansBlancs(l.Libelle);
            if (p.analytique) r.compteG = p.comptes.general(l.CompteG).first;
            r.reference = droiteSansBlancs(l.Reference);
            r.lettrage = droiteSansBlancs(l.Lettrage);
            r.debit = montant(l.Debit);
            r.credit = montant(l.Credit);
            r.solde = solde(d, c);
            rangees.push_back(std::move(r));
        }
        for (std::size_t i = 0; i < contreparties.size(); ++i) {
            // Counterparts run down beside the entry's lines. One line with three counterparts
            // gives three rows, the last two empty but for that column.
            if (premiere + i >= rangees.size()) rangees.emplace_back();
            rangees[premiere + i].contrepartie = contreparties[i];
        }
    }
    // An account that carries amounts prints even when they net to zero.
    if (d != 0.0 || c != 0.0 || imprime) rangees.push_back(rangeeTotal("A REPORTER", d, c));
    return rangees;
}

} // namespace

std::vector<CompteGrandLivre> CalculerGrandLivreGeneral(const Contexte& ctx, const LectureAnnee& annee,
                                                        const CriteresGrandLivre& criteres)
{
    const Cles cles = clesDe(ctx, criteres);
    const PositionsParCompte parCompte = positionsParCompte(annee, false);
    TextesComptes comptes(ctx);
    const Parcours p{ctx, annee, cles, false, criteres.avecContreparties, comptes};
    std::vector<CompteGrandLivre> resultat;
    // The order table is used from index 1 and bounded by its capacity as well as by the count.
    for (int k = 1; k <= ctx.NombreComptesG && k <= kMaxComptesG; ++k) {
        const int16_t i = ctx.OrdreComptesG[std::size_t(k)];
        if (i < 1) continue;
        const Enr_CompteGeneral compte = LireCompteG(ctx, i);
        const std::string numero = std::to_string(compte.Numero);
        // The limits are compared as text, which matches numeric order only because both sides
        // have eight digits; other lengths are left out.
        if (numero.size() != 8 || numero < criteres.compteDebut || numero > criteres.compteFin) continue;
        const auto it = parCompte.find(i);
        // An account missing from the index is still laid out, since it may carry a balance
        // forward.
        std::vector<RangeeGrandLivre> rangees = rangeesCompte(p, i, it == parCompte.end() ? nullptr : &it->second);
        if (rangees.empty()) continue;
        resultat.push_back(CompteGrandLivre{
            i, NumeroCompteCourt(compte.Numero) + "-" + droiteSansBlancs(compte.Libelle), std::move(rangees)});
    }
    return resultat;
}

std::vector<CompteGrandLivre> CalculerGrandLivreAnalyse(const Contexte& ctx, const LectureAnnee& annee,
                                                        const CriteresGrandLivre& criteres)
{
    const Cles cles = clesDe(ctx, criteres);
    const PositionsParCompte parCompte = positionsParCompte(annee, true);
    TextesComptes comptes(ctx);
    const Parcours p{ctx, annee, cles, true, false, comptes};
    std::vector<CompteGrandLivre> resultat;
    // Accounts come out in the order of the list given, not in chart order.
    for (const int16_t i : criteres.comptesAnalytiques) {
        if (i < 1) continue;
        const auto it = parCompte.find(i);
        std::vector<RangeeGrandLivre> rangees = rangeesCompte(p, i, it == parCompte.end() ? nullptr : &it->second);
        if (rangees.empty()) continue;
        resultat.push_back(CompteGrandLivre{i,
                                            droiteSansBlancs(ReferenceCompteA(ctx, i)) + " - "
                                                + droiteSansBlancs(LibelleCompteA(ctx, i)),
                                            std::move(rangees)});
    }
    return resultat;
}

std::string StatutGrandLivre(const Contexte& ctx, const std::string& dateFin)
{
    // A validation date equal to the end date already gives "DEFINITIF".
    return ctx.CleValidation < CleDate(dateFin) ? "PROVISOIRE" : "DEFINITIF";
}
