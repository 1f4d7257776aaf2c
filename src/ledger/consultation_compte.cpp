/*
 * Builds the rows of an account's list, for a general or an analytic account, along with its
 * balances. The balances come from the balance files and the lines from the year's files, both
 * limited to the current sector. One running balance is handed from the earlier years or the
 * carried amount to the current year's lines, in that order. The optional breakdown works on the
 * finished rows: it sorts them by the key in column 12, appends subtotals and a closing row, then
 * sorts again so that each falls into place. Failures are returned as a Resultat and end the
 * build.
 */
#include "ledger/consultation_compte.h"

#include "common/dates.h"
#include "common/durabilite.h"
#include "common/texte.h"
#include "ledger/comptes.h"
#include "ledger/lecture_annee.h"
#include "ledger/soldes.h"
#include "storage/contexte.h"
#include "storage/registre.h"

#include <algorithm>
#include <cmath>
#include <filesystem>

namespace {

// Keys compare byte by byte. Twelve spaces come before a line key such as "   0045000", because a
// space sorts before a digit, so the carried row leads even the lines without an analytic account.
// The run of Z puts the closing row after keys that start with a space, a digit or a capital below
// Z.
const std::string kCleReport(12, ' ');
const std::string kCleCloture(15, 'Z');

std::string montantTexte(const Contexte& ctx, double montant) { return TexteMontant(ctx, montant, kFormatMontant, ""); }
std::string formate(double montant) { return FormaterNombre(montant, kFormatMontant); }

std::string codeSecteur(const Contexte& ctx, int16_t secteur)
{
    // Sector 0, or a number beyond the table, gives an empty text instead of an index outside the
    // table.
    if (secteur < 1 || secteur > kMaxSecteurs) return {};
    return droiteSansBlancs(ctx.TableSecteurs[std::size_t(secteur)].Code);
}

// Puts |montant| on the debit side when it is positive, else on the credit side.
void placerMontant(RangConsultation& r, double montant, const std::string& texteDebit, const std::string& texteCredit)
{
    // Zero goes to the credit side. Both texts arrive ready made, so the caller must drop the sign
    // for the credit side: for -120.50 it passes the text of 120.50 as texteCredit.
    if (montant > 0)
        r.colonne(9) = texteDebit;
    else
        r.colonne(10) = texteCredit;
}

// The columns that a line row of either list shares.
RangConsultation rangLigne(const Contexte& ctx, int16_t numero, const Enr_Ecriture& e, const Enr_LigneEcriture& l,
                           int32_t record)
{
    // Columns 5, 11 and 12 and the year stay unset: their content differs between the lists, and
    // each caller fills what it needs.
    RangConsultation r;
    r.colonne(1) = std::to_string(numero);
    r.colonne(2) = e.Date;
    r.colonne(3) = codeSecteur(ctx, l.Secteur);
    r.colonne(4) = droiteSansBlancs(e.Piece);
    r.colonne(6) = droiteSansBlancs(l.Libelle);
    r.colonne(7) = droiteSansBlancs(l.Reference);
    r.colonne(8) = droiteSansBlancs(l.Lettrage);
    r.colonne(9) = montantTexte(ctx, l.Debit);
    r.colonne(10) = montantTexte(ctx, l.Credit);
    // Computed rows keep 0 here, and the breakdowns rely on it: ligne >= 1 is their test for a
    // real line whose amount counts.
    r.ligne = record;
    r.montant = ArrondirCentimes(l.Debit - l.Credit);
    r.valide = e.Valide == "1";
    return r;
}

bool secteurRetenu(const Contexte& ctx, const Enr_LigneEcriture& l)
{
    // Sector 0 means no filter. The same number selects the block read from the balance files, so
    // lines and balances must stay on the same sector.
    return ctx.SecteurCourant == 0 || l.Secteur == ctx.SecteurCourant;
}

void trierParCle(std::vector<RangConsultation>& rangs)
{
    // The sort must be stable: lines with the same account and date have equal keys and keep the
    // order in which they were added.
    std::stable_sort(rangs.begin(), rangs.end(),
                     [](const RangConsultation& a, const RangConsultation& b) { return a.colonne(12) < b.colonne(12); });
}

RangConsultation rangCloture(const Contexte& ctx, double solde)
{
    // The row's montant and ligne stay 0, so it adds nothing to the sums. Its empty column 5
    // differs from the last account's, which is what triggers that account's subtotal.
    RangConsultation r;
    r.genre = GenreRang::Cloture;
    r.colonne(6) = "Solde au " + ctx.ExerciceCourant.DateFin;
    placerMontant(r, solde, montantTexte(ctx, solde), montantTexte(ctx, -solde));
    r.colonne(12) = kCleCloture;
    return r;
}

RangConsultation rangSousTotal(const Contexte& ctx, std::string libelle, double n, std::string cle)
{
    // The key is the group's prefix followed by 9999999, which sorts after the seven-digit dates
    // of the group's own lines. The column tells the sign, hence the absolute value on both sides.
    RangConsultation r;
    r.genre = GenreRang::SousTotal;
    r.colonne(6) = std::move(libelle);
    placerMontant(r, n, montantTexte(ctx, std::fabs(n)), montantTexte(ctx, std::fabs(n)));
    r.colonne(12) = std::move(cle);
    return r;
}

std::string referenceGroupe(const RangConsultation& r)
{
    // Column 5 had its trailing blanks removed; padding to three characters restores the width
    // used in the keys. Rows with an empty column 5 all give three spaces and form one group.
    std::string g = r.colonne(5).substr(0, 3);
    g.resize(3, ' ');
    return g;
}

// The breakdown of the general list by analytic account: a subtotal after
// each account's lines and the closing row last.
Resultat repartirParAnalytique(const Contexte& ctx, std::vector<RangConsultation>& rangs, double report, double solde)
{
    trierParCle(rangs);
    rangs.push_back(rangCloture(ctx, solde));
    // The count is taken before any subtotal is appended, so the loop never visits the subtotals
    // it adds.
    const std::size_t n = rangs.size();
    std::string g = referenceGroupe(rangs.front());
    double somme = 0.0;
    for (std::size_t i = 0; i < n; ++i) {
        RangConsultation& r = rangs[i];
        // The carried row counts with the amount passed in; other computed rows count 0. With a
        // carried 100, then lines of 50 and -20 for A01, the blank group gets a subtotal of 100
        // and A01 one of 30 when the closing row is reached.
        const double montant = r.ligne >= 1 ? r.montant : (r.colonne(12) == kCleReport ? report : 0.0);
        const std::string ref = referenceGroupe(r);
        if (ref != g) {
            CompteASaisi compte;
            if (Resultat e = LireCompteASaisi(ctx, g, compte)) return e;
            const std::string libelle = droiteSansBlancs(g).empty()
                                            ? std::string("Solde écritures non affectées")
                                            : "Solde pour le compte « " + compte.libelle + " »";
            // Appending may move the rows in memory, after which r is no longer valid. The values
            // needed later were copied above, and column 11 is set through rangs[i].
            rangs.push_back(rangSousTotal(ctx, libelle, somme, g + "9999999"));
            g = ref;
            somme = montant;
        } else {
            somme = ArrondirCentimes(somme + montant);
        }
        // The total within the group replaces the list's running balance; the closing row, last of
        // the n, gets none.
        if (i + 1 < n) rangs[i].colonne(11) = montantTexte(ctx, somme);
    }
    trierParCle(rangs);
    return std::nullopt;
}

// Codes of the account in every year's lines file, those already read taken
// from memory. A year whose lines cannot be read is said: counting none of
// its codes could give one of them again.
Resultat compterAutresAnnees(const Contexte& ctx, const std::vector<const LectureAnnee*>& lues,
                             CompteursLettrage& compteurs, int16_t compte)
{
    for (int annee = 1; annee <= kNombreExercices; ++annee) {
        const auto lue = std::find_if(lues.begin(), lues.end(), [&](const LectureAnnee* l) { return l->exercice() == annee; });
        // A year already in memory is counted from its bytes, which saves a second reading. The
        // counts add to what compteurs holds, so the caller must clear it first.
        if (lue != lues.end()) {
            CompterLettragesLignes((*lue)->octetsLignes(), compteurs, compte);
            continue;
        }
        const std::filesystem::path chemin = CheminFichierExercice(ctx, Fic_LignesEcritures, annee);
        bool present = false;
        if (Resultat r = LirePresence(chemin, present, true)) return r;
        if (!present) continue;
        std::string octets;
        if (Resultat r = lireFichierEntier(chemin, octets)) return r;
        CompterLettragesLignes(octets, compteurs, compte);
    }
    return std::nullopt;
}

bool estAffichee(const CriteresConsultation& c, const std::string& code)
{
    // Lines without a code always show. When lettered lines are hidden, those with the code in use
    // still show: with "AB" in use, a line coded AB is listed and one coded AA is not.
    return code.empty() || !c.sansLettrees || code == droiteSansBlancs(c.lettre);
}

// Lines of one earlier year: every entry but the opening ones, in date order.
void ajouterAnterieures(const Contexte& ctx, const CriteresConsultation& c, const LectureAnnee& annee,
                        std::vector<RangConsultation>& rangs, double& b)
{
    for (const LectureAnnee::Entree& e : annee.ordre()) {
        // Period 0 carries forward the balance of the year before. With the earlier years listed
        // one after another, counting it would add the same amounts twice.
        if (annee.periode(e.numero) == 0) continue;
        std::optional<Enr_Ecriture> entete;
        for (int32_t l = annee.premiereLigne(e.numero); l <= annee.derniereLigne(e.numero); ++l) {
            if (annee.compteLigne(l) != c.compte) continue;
            const Enr_LigneEcriture lg = annee.ligne(l);
            if (!secteurRetenu(ctx, lg)) continue;
            if (!estAffichee(c, droiteSansBlancs(lg.Lettrage))) continue;
            // The entry's header is read once, and only when one of its lines is listed.
            if (!entete) entete = annee.ecriture(e.numero);
            RangConsultation r = rangLigne(ctx, e.numero, *entete, lg, l);
            if (lg.CompteA != 0) r.colonne(5) = droiteSansBlancs(ReferenceCompteA(ctx, lg.CompteA));
            b = ArrondirCentimes(b + r.montant);
            r.colonne(11) = formate(b);
            r.annee = int16_t(annee.exercice());
            r.anterieur = true;
            rangs.push_back(std::move(r));
        }
    }
}

void ajouterCourantes(const Contexte& ctx, const CriteresConsultation& c, const LectureAnnee& annee,
                      std::vector<RangConsultation>& rangs, double& b)
{
    // Offset of the period's first day from the start of the year, on the same scale as decalage.
    // If the year's key is 1000 and the period's 1031, k is 31 and an entry at 30 is skipped.
    const int32_t k = CleDate(DebutPeriode(ctx, c.periode)) - ctx.CleDebutExercice;
    const bool avecSolde = c.periode == 1 || !c.sansLettrees;
    for (const LectureAnnee::Entree& e : annee.ordre()) {
        if (e.decalage < k) continue;
        const int16_t periode = annee.periode(e.numero);
        // Period 13 is left out because the account's balance covers periods 0 to 12 only. Period
        // 0 is left out when the earlier years are listed, since their lines already make up that
        // amount.
        if (periode == 13 || (periode == 0 && c.anterieurs)) continue;
        std::optional<Enr_Ecriture> entete;
        for (int32_t l = annee.premiereLigne(e.numero); l <= annee.derniereLigne(e.numero); ++l) {
            if (annee.compteLigne(l) != c.compte) continue;
            const Enr_LigneEcriture lg = annee.ligne(l);
            if (!secteurRetenu(ctx, lg)) continue;
            const bool affichee = estAffichee(c, droiteSansBlancs(lg.Lettrage));
            const double montant = ArrondirCentimes(lg.Debit - lg.Credit);
            // From period 2 on, no row stands for the hidden lines, so they must enter b here. For
            // period 1 they are left out, and poserSoldeLettrage puts their total in the first
            // row.
            if (affichee || c.periode > 1) b = ArrondirCentimes(b + montant);   // hidden lines still move the balance
            if (!affichee) continue;
            if (!entete) entete = annee.ecriture(e.numero);
            RangConsultation r = rangLigne(ctx, e.numero, *entete, lg, l);
            const std::string reference = ReferenceCompteA(ctx, lg.CompteA);
            r.colonne(5) = droiteSansBlancs(reference);
            if (avecSolde) r.colonne(11) = formate(b);
            // The reference keeps its blanks here so that the date starts at the same position in
            // each key: lines group by analytic account, then by date.
            r.colonne(12) = reference + FormaterNombre(CleDate(entete->Date), "0000000");
            r.annee = int16_t(annee.exercice());
            rangs.push_back(std::move(r));
        }
    }
}

// The first row: the balance of the lines the list hides, then every
// running balance recomputed from it, so that the list ends on the account's balance.
void poserSoldeLettrage(const Contexte& ctx, Consultation& res)
{
    // The first row must be the placeholder added at the start of the build, and soldeDuCompte
    // must be set. The sums therefore start at the second row.
    std::vector<RangConsultation>& rangs = res.rangs;
    double listees = 0.0, nonLettrees = 0.0;
    for (std::size_t i = 1; i < rangs.size(); ++i) {
        listees += rangs[i].montant;
        if (rangs[i].colonne(8).empty()) nonLettrees += rangs[i].montant;
    }
    // With a balance of 300 and 120 listed, of which 20 has the code in use, h is 180 while the
    // lettered balance is 300 - 100 = 200.
    const double h = ArrondirCentimes(res.soldeDuCompte - listees);
    res.soldeLignesLettrees = ArrondirCentimes(res.soldeDuCompte - nonLettrees);
    if (std::fabs(h) > 0.005) {
        RangConsultation& r = rangs.front();
        r.genre = GenreRang::SoldeLettrage;
        r.colonne(6) = "SOLDE LETTRAGE";
        placerMontant(r, h, montantTexte(ctx, std::fabs(h)), montantTexte(ctx, std::fabs(h)));
        r.colonne(11) = formate(h);
        r.montant = h;
    } else {
        // Nothing is hidden, so the placeholder goes; the list may then be empty.
        rangs.erase(rangs.begin());
    }
    double b = 0.0;
    for (RangConsultation& r : rangs) {
        b = ArrondirCentimes(b + r.montant);
        r.colonne(11) = formate(b);
    }
}

} // namespace

Resultat SoldePeriodes(const Contexte& ctx, int fichier, int16_t compte, int16_t bloc, int p1, int p2, double& solde)
{
    solde = 0.0;
    std::array<double, kSlotsParBloc> slots{};
    if (Resultat r = LireBlocSoldes(ctx, fichier, compte, bloc, slots)) return r;
    // Periods outside 0 to 13 are cut off, and p1 above p2 gives 0. Slot numbers start at 1, hence
    // the - 1.
    for (int p = std::max(p1, 0); p <= std::min(p2, 13); ++p)
        solde += slots[std::size_t(SlotDebit(p) - 1)] - slots[std::size_t(SlotCredit(p) - 1)];
    return std::nullopt;
}

Resultat SoldeLettre(const Contexte& ctx, int fichier, int16_t compte, int16_t bloc, double& solde)
{
    std::array<double, kSlotsParBloc> slots{};
    if (Resultat r = LireBlocSoldes(ctx, fichier, compte, bloc, slots)) return r;
    solde = ArrondirCentimes(slots[kSlotLettreDebit - 1] - slots[kSlotLettreCredit - 1]);
    return std::nullopt;
}

Resultat ConstruireConsultation(const Contexte& ctx, const CriteresConsultation& c, Consultation& res,
                                CompteursLettrage& compteurs)
{
    // The rows are grouped and totalled by the accounts' codes: none may come from a read that failed.
    VeilleLectures veille(ctx);
    res = Consultation{};
    res.lettre = c.lettre;
    if (Resultat r = SoldePeriodes(ctx, Fic_SoldesGeneraux, c.compte, ctx.SecteurCourant, 0, 12, res.soldeDuCompte))
        return r;
    res.soldeDuCompte = ArrondirCentimes(res.soldeDuCompte);
    const bool ligneSoldeLettrage = c.sansLettrees && c.periode == 1;
    // Added before any other row, because poserSoldeLettrage expects it at the front.
    if (ligneSoldeLettrage) res.rangs.emplace_back().genre = GenreRang::SoldeLettrage;
    double b = 0.0;
    std::vector<LectureAnnee> anterieures;
    if (c.anterieurs) {
        // Sized once before the readings, so the pointers taken later for the lettering count stay
        // valid. The first year has no earlier one and gives an empty vector.
        anterieures.resize(std::size_t(std::max(ctx.NumeroExercice - 1, 0)));
        for (int y = 1; y < ctx.NumeroExercice; ++y) {
            LectureAnnee& annee = anterieures[std::size_t(y - 1)];
            if (Resultat r = annee.lireExercice(ctx, y)) return r;
            ajouterAnterieures(ctx, c, annee, res.rangs, b);
        }
    }
    double report = 0.0;
    if (!c.anterieurs) {
        // When the year's opening flag is "1", a list from period 1 shows the period 0 entries as
        // lines, so nothing is carried. Otherwise periods 0 to n - 1 are carried: a list from
        // period 4 carries 0 to 3.
        const int n = (c.periode == 1 && ctx.ExerciceCourant.Ouverture == "1") ? 0 : c.periode;
        if (n > 0)
            if (Resultat r = SoldePeriodes(ctx, Fic_SoldesGeneraux, c.compte, ctx.SecteurCourant, 0, n - 1, report))
                return r;
        b = ArrondirCentimes(b + report);
        if (std::fabs(report) >= 0.01) {
            RangConsultation& r = res.rangs.emplace_back();
            r.genre = GenreRang::Report;
            r.colonne(6) = "REPORT";
            placerMontant(r, report, formate(report), formate(-report));
            r.colonne(11) = formate(b);
            r.colonne(12) = kCleReport;
            r.montant = b;
        }
    }
    LectureAnnee courante;
    if (Resultat r = courante.lire(ctx)) return r;
    ajouterCourantes(ctx, c, courante, res.rangs, b);

    // Must run before the breakdown, which sorts the rows and would no longer leave the
    // placeholder known to be first.
    if (ligneSoldeLettrage) {
        poserSoldeLettrage(ctx, res);
    } else if (c.anterieurs) {
        double lettrees = 0.0;
        for (const RangConsultation& r : res.rangs)
            if (!r.colonne(8).empty()) lettrees += r.montant;
        res.soldeLignesLettrees = ArrondirCentimes(lettrees);
    }
    // The breakdown reads the first row at once, so an empty list must not reach it.
    if (c.repartition && !res.rangs.empty())
        if (Resultat r = repartirParAnalytique(ctx, res.rangs, report, res.soldeDuCompte)) return r;

    std::vector<const LectureAnnee*> lues{&courante};
    for (const LectureAnnee& a : anterieures) lues.push_back(&a);
    compteurs.fill(0);
    if (Resultat r = compterAutresAnnees(ctx, lues, compteurs, c.compte)) return r;
    // A code is proposed only when none was given, and only after every year is counted.
    if (droiteSansBlancs(res.lettre).empty()) res.lettre = ProchainLettrage(compteurs);
    // Lookups such as ReferenceCompteA return a plain value with no error, so a failed read behind
    // them is reported here, once the rows are complete.
    return veille.echec();
}

Resultat ConstruireConsultationAnalytique(const Contexte& ctx, int16_t compteA, int periode, bool repartition,
                                          ConsultationAnalytique& res)
{
    VeilleLectures veille(ctx);
    res = ConsultationAnalytique{};
    const int n = (periode == 1 && ctx.ExerciceCourant.Ouverture == "1") ? 0 : periode;
    double report = 0.0;
    if (n > 0)
        if (Resultat r = SoldePeriodes(ctx, Fic_SoldesAnalytiques, compteA, ctx.SecteurCourant, 0, n - 1, report))
            return r;
    if (Resultat r = SoldePeriodes(ctx, Fic_SoldesAnalytiques, compteA, ctx.SecteurCourant, 0, 12, res.solde)) return r;
    res.solde = ArrondirCentimes(res.solde);
    if (Resultat r = SoldeLettre(ctx, Fic_SoldesAnalytiques, compteA, ctx.SecteurCourant, res.soldeLettre)) return r;
    // Any carried amount, however small, has its row here.
    if (report != 0.0) {
        RangConsultation& r = res.rangs.emplace_back();
        r.genre = GenreRang::Report;
        r.colonne(6) = "REPORT";
        placerMontant(r, report, formate(report), formate(-report));
        r.colonne(11) = formate(report);
        r.montant = report;
    }
    double b = report;
    LectureAnnee annee;
    if (Resultat r = annee.lire(ctx)) return r;
    const int32_t k = CleDate(DebutPeriode(ctx, periode)) - ctx.CleDebutExercice;
    for (const LectureAnnee::Entree& e : annee.ordre()) {
        if (e.decalage < k) continue;
        std::optional<Enr_Ecriture> entete;
        for (int32_t l = annee.premiereLigne(e.numero); l <= annee.derniereLigne(e.numero); ++l) {
            const Enr_LigneEcriture lg = annee.ligne(l);
            if (lg.CompteA != compteA || !secteurRetenu(ctx, lg)) continue;
            if (!entete) entete = annee.ecriture(e.numero);
            RangConsultation r = rangLigne(ctx, e.numero, *entete, lg, l);
            const int32_t numero = NumeroCompteG(ctx, lg.CompteG);
            // The column shows only the first five characters of the date; the sort key below
            // takes the full date from the header.
            r.colonne(2) = entete->Date.substr(0, 5);
            r.colonne(5) = NumeroCompteCourt(numero);
            b = ArrondirCentimes(b + r.montant);
            r.colonne(11) = formate(b);
            r.colonne(12) = FormaterNombre(numero, "#######0") + FormaterNombre(CleDate(entete->Date), "0000000");
            res.rangs.push_back(std::move(r));
        }
    }
    if (!repartition || res.rangs.empty()) return veille.echec();

    trierParCle(res.rangs);
    res.rangs.push_back(rangCloture(ctx, res.solde));
    // The carried row stands before the groups with its own amount: it has no
    // general account, so it neither opens a group nor gets a subtotal.
    const std::size_t total = res.rangs.size();
    std::size_t debut = 0;
    while (debut < total && res.rangs[debut].genre == GenreRang::Report) ++debut;
    // The closing row was just added, so the search above always stops on an existing row. If only
    // the carried row precedes it, g is empty and no subtotal is made.
    std::string g = res.rangs[debut].colonne(5);
    double somme = 0.0;
    for (std::size_t i = debut; i < total; ++i) {
        const double montant = res.rangs[i].ligne >= 1 ? res.rangs[i].montant : 0.0;
        const std::string compte = res.rangs[i].colonne(5);
        if (compte != g) {
            std::string cle = g;
            // A short number such as 512 becomes 51200000, and its subtotal's key 512000009999999
            // then sorts after that account's lines, whatever their dates.
            cle.resize(std::max<std::size_t>(cle.size(), 8), '0');
            CompteGSaisi general;
            if (Resultat r = LireCompteGSaisi(ctx, g, general)) return r;
            res.rangs.push_back(rangSousTotal(ctx, "Solde pour « " + general.texte + " »", somme, cle + "9999999"));
            g = compte;
            somme = montant;
        } else {
            somme = ArrondirCentimes(somme + montant);
        }
        if (i + 1 < total) res.rangs[i].colonne(11) = montantTexte(ctx, somme);
    }
    trierParCle(res.rangs);
    return veille.echec();
}
