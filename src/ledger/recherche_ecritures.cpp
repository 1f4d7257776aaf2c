/*
 * Runs the searches over the entry lines of the loaded year and turns the lines kept into rows of
 * a result grid. A search checks its criteria, writing tidied values back into critere, then loads
 * the year into an AnneeRecherche and walks its entries and their lines. The result list is
 * cleared only once the year has been read, so a refused search leaves the previous rows in place.
 * A VeilleLectures is created before the first read and asked at the end, when the rows are
 * already in the list: a failure returned then means they must not be used.
 */
#include "ledger/recherche_ecritures.h"

#include "ledger/comptes.h"
#include "ledger/lecture_annee.h"
#include "storage/contexte.h"
#include "common/dates.h"
#include "common/texte.h"
#include "storage/enr_ecriture.h"
#include "storage/registre.h"

#include <algorithm>
#include <cmath>
#include <optional>
#include <functional>

namespace {

std::optional<EchecRecherche> echec(int message, ChampRecherche champ)
{
    return EchecRecherche{Erreur{message, {}, {}}, champ};
}

// The loaded year read in one batch, with the row of the result grid of a line.
class AnneeRecherche {
public:
    struct Entree {
        int16_t numero;
        Enr_Ecriture ecriture;
    };
    explicit AnneeRecherche(const Contexte& ctx) : m_ctx(ctx) {}
    // Must run before the other methods, which work from the tables filled here; after a failure
    // those tables may be missing or incomplete.
    [[nodiscard]] Resultat lire()
    {
        if (Resultat r = m_annee.lire(m_ctx)) return r;
        // The chart read once for the walk: a line names its account by
        // record, and a read of that record for each line costs a system
        // call a line.
        std::vector<Enr_CompteGeneral> plan;
        if (Resultat r = LirePlanComptable(m_ctx, plan)) return r;
        // Slot 0 is a filler, so that a record number indexes the table directly: record 3 is at
        // m_numerosG[3], and a line with account 0 gets the number 0.
        m_numerosG.assign(1, 0);
        for (const Enr_CompteGeneral& c : plan) m_numerosG.push_back(c.Numero);
        m_referencesA.assign(std::size_t(std::max<int16_t>(m_ctx.NombreComptesA, 0)) + 1, std::nullopt);
        m_ordre.clear();
        for (const LectureAnnee::Entree& e : m_annee.ordre()) m_ordre.push_back({e.numero, m_annee.ecriture(e.numero)});
        return std::nullopt;
    }
    const std::vector<Entree>& ordre() const { return m_ordre; }
    Enr_LigneEcriture ligne(int32_t l) const { return m_annee.ligne(l); }
    LigneRecherche rangee(const Entree& e, int32_t l) const
    {
        const Enr_LigneEcriture lg = ligne(l);
        LigneRecherche r;
        r.ecriture = e.numero;
        r.date = e.ecriture.Date.substr(0, 5);
        if (lg.Secteur >= 1 && lg.Secteur <= kMaxSecteurs)
            r.secteur = droiteSansBlancs(m_ctx.TableSecteurs[std::size_t(lg.Secteur)].Code);
        r.piece = droiteSansBlancs(e.ecriture.Piece);
        r.compteG = numeroCompteG(lg.CompteG);
        r.compteA = lg.CompteA != 0 ? droiteSansBlancs(referenceCompteA(lg.CompteA)) : std::string();
        r.libelle = droiteSansBlancs(lg.Libelle);
        r.reference = droiteSansBlancs(lg.Reference);
        r.lettrage = droiteSansBlancs(lg.Lettrage);
        r.debit = lg.Debit;
        r.credit = lg.Credit;
        r.ligne = l;
        r.valide = e.ecriture.Valide == "1";
        return r;
    }
    void pourChaqueLigne(const std::function<void(const Entree&, int32_t)>& f) const
    {
        // Both bounds are included; an entry whose last line number is below its first gives no
        // line.
        for (const Entree& e : m_ordre)
            for (int32_t l = e.ecriture.PremiereLigne; l <= e.ecriture.DerniereLigne; ++l) f(e, l);
    }

private:
    // NumeroCompteG and ReferenceCompteA, from the tables read for the walk
    // (an analytic reference read at its first use); a record outside them
    // is read as those read it.
    int32_t numeroCompteG(int16_t i) const
    {
        return i >= 0 && std::size_t(i) < m_numerosG.size() ? m_numerosG[std::size_t(i)] : NumeroCompteG(m_ctx, i);
    }
    const std::string& referenceCompteA(int16_t i) const
    {
        // Outside the table, the reference returned points to one shared string that the next such
        // call overwrites, so a caller must use or copy it at once, as rangee does.
        if (i < 0 || std::size_t(i) >= m_referencesA.size()) return m_referenceHors = ReferenceCompteA(m_ctx, i);
        std::optional<std::string>& r = m_referencesA[std::size_t(i)];
        if (!r) r = ReferenceCompteA(m_ctx, i);
        return *r;
    }

    const Contexte& m_ctx;
    LectureAnnee m_annee;
    std::vector<Entree> m_ordre;
    std::vector<int32_t> m_numerosG;
    mutable std::vector<std::optional<std::string>> m_referencesA;
    mutable std::string m_referenceHors;
};

// A file that cannot be read is reported, never taken for an empty year.
std::optional<EchecRecherche> lireAnnee(AnneeRecherche& annee)
{
    if (Resultat r = annee.lire()) return EchecRecherche{*r, ChampRecherche::Aucun};
    return std::nullopt;
}

// The accounts shown come from the chart: one read that failed on the way is said, the lines not shown.
std::optional<EchecRecherche> lectureEchouee(const VeilleLectures& veille)
{
    if (Resultat r = veille.echec()) return EchecRecherche{*r, ChampRecherche::Aucun};
    return std::nullopt;
}

} // namespace

// x is the amount searched, a that of the line. For x = 100, EnvironEgal takes 99.01 to 100.99 but
// not 101, Egal takes 99.99 to 100.01, and Superieur and Inferieur both take 100 itself. The 1e-9
// absorbs binary rounding, without which an amount exactly on a bound could be lost.
bool ConditionMontant(Condition condition, double x, double a)
{
    switch (condition) {
    case Condition::Aucune: return true;
    case Condition::EnvironEgal: return std::fabs(x - a) < 1.0;
    case Condition::Egal: return std::fabs(x - a) <= 0.01 + 1e-9;
    case Condition::Superieur: return a >= x - 1e-9;
    case Condition::Inferieur: return a <= x + 1e-9;
    }
    return false;
}

std::optional<EchecRecherche> RechercherJournal(const Contexte& ctx, CritereJournal& critere,
                                                std::vector<LigneRecherche>& lignes)
{
    VeilleLectures veille(ctx);
    const std::optional<std::string> date = LireDate(critere.dateDebut);
    if (!date) return echec(kMsgDateInvalide, ChampRecherche::DateDebut);
    critere.dateDebut = *date;
    const int32_t cle = CleDate(*date);
    if (cle < ctx.CleDebutExercice || cle > ctx.CleFinExercice)
        return echec(kMsgDateHorsExercice, ChampRecherche::DateDebut);
    const int16_t j = IndexJournal(ctx, critere.journal);
    // A blank journal means all of them, so an index of 0 is an error only when something was
    // typed.
    const bool tous = sansBlancs(critere.journal).empty();
    if (!tous && j == 0) return echec(kMsgJournalInconnuRecherche, ChampRecherche::Journal);
    AnneeRecherche annee(ctx);
    if (auto echecLecture = lireAnnee(annee)) return echecLecture;
    lignes.clear();
    annee.pourChaqueLigne([&](const AnneeRecherche::Entree& e, int32_t l) {
        // The date is a lower bound with no upper one: lines from that day to the end of the
        // loaded year are listed.
        if (CleDate(e.ecriture.Date) >= cle && (tous || e.ecriture.Journal == j)) lignes.push_back(annee.rangee(e, l));
    });
    return lectureEchouee(veille);
}

std::optional<EchecRecherche> RechercherExtrait(const Contexte& ctx, CritereExtrait& critere,
                                                std::vector<LigneRecherche>& lignes)
{
    VeilleLectures veille(ctx);
    critere.extraitPiece = droiteSansBlancs(critere.extraitPiece);
    critere.extraitLibelle = droiteSansBlancs(critere.extraitLibelle);
    if (critere.option == 0 && critere.extraitPiece.empty()) return echec(kMsgExtraitVide, ChampRecherche::Extrait0);
    if (critere.option != 0 && critere.extraitLibelle.empty())
        return echec(kMsgExtraitVide, ChampRecherche::Extrait1);
    AnneeRecherche annee(ctx);
    if (auto echecLecture = lireAnnee(annee)) return echecLecture;
    lignes.clear();
    for (const AnneeRecherche::Entree& e : annee.ordre()) {
        // When the entry itself matches, all its lines are listed, even those whose own text does
        // not match. Otherwise a label search falls back on the label of each line, and a piece
        // search takes nothing from that entry.
        const bool entiere = critere.option == 0 ? TexteContientMots(e.ecriture.Piece, critere.extraitPiece)
                                                 : TexteContientMots(e.ecriture.Libelle, critere.extraitLibelle);
        for (int32_t l = e.ecriture.PremiereLigne; l <= e.ecriture.DerniereLigne; ++l) {
            if (entiere) {
                LigneRecherche r = annee.rangee(e, l);
                if (l == e.ecriture.PremiereLigne) {
                    r.libelle = droiteSansBlancs(e.ecriture.Libelle);
                } else {
                    r.debutGroupe = false;
                    r.date.clear();
                    r.piece.clear();
                    r.libelle.clear();
                }
                lignes.push_back(std::move(r));
            } else if (critere.option != 0 && TexteContientMots(annee.ligne(l).Libelle, critere.extraitLibelle)) {
                lignes.push_back(annee.rangee(e, l));
            }
        }
    }
    return lectureEchouee(veille);
}

std::optional<EchecRecherche> RechercherReference(const Contexte& ctx, CritereReference& critere,
                                                  std::vector<LigneRecherche>& lignes, bool& avecSolde)
{
    VeilleLectures veille(ctx);
    critere.piece = droiteSansBlancs(critere.piece);
    int16_t compte = 0;
    if (Resultat r = IndexCompteGSaisi(ctx, critere.compteG, compte))
        return EchecRecherche{*r, ChampRecherche::CompteG};
    critere.compteG = droiteSansBlancs(critere.compteG);
    // Index 0 has two meanings: no account filter when the field is empty, an unknown account when
    // something was typed.
    if (!critere.compteG.empty() && compte == 0) return echec(kMsgCompteInconnuRecherche, ChampRecherche::CompteG);
    if (critere.piece.empty() && compte == 0) return echec(kMsgExtraitVide, ChampRecherche::Piece);
    avecSolde = compte != 0;
    AnneeRecherche annee(ctx);
    if (auto echecLecture = lireAnnee(annee)) return echecLecture;
    lignes.clear();
    double solde = 0.0;
    annee.pourChaqueLigne([&](const AnneeRecherche::Entree& e, int32_t l) {
        const Enr_LigneEcriture lg = annee.ligne(l);
        if (compte != 0 && lg.CompteG != compte) return;
        const std::string ref = droiteSansBlancs(lg.Reference);
        // With an account alone, an exact search compares with an empty piece and so keeps the
        // lines of that account that carry no reference.
        const bool ok = critere.extrait ? TexteContientMots(ref, critere.piece) : ref == critere.piece;
        if (!ok) return;
        // The balance runs over the kept lines only, rounded to the cent at each step so that
        // errors do not build up: a debit of 100.00 then a credit of 30.00 show 100.00 and 70.00.
        // It is summed without an account too, but avecSolde is then false.
        solde = ArrondirCentimes(solde + lg.Debit - lg.Credit);
        LigneRecherche r = annee.rangee(e, l);
        r.solde = solde;
        lignes.push_back(std::move(r));
    });
    return lectureEchouee(veille);
}

std::optional<EchecRecherche> RechercherMontant(const Contexte& ctx, CritereMontant& critere,
                                                std::vector<LigneRecherche>& lignes)
{
    VeilleLectures veille(ctx);
    // An unused condition gets a valid amount, so that text left in its field cannot fail the
    // parsing below.
    if (critere.condition1 == Condition::Aucune) critere.montantMini = "0.00";
    if (critere.condition2 == Condition::Aucune) {
        critere.montantMaxi = "0.00";
        // Aucune accepts every amount, so joined by "or" it would let every line through; "and"
        // leaves the first condition to decide.
        critere.et = true;
    }
    // The amounts are read as typed, cents and thousands blanks included;
    // the search takes them to the cent, as they are shown again.
    const std::optional<double> mini = MontantSaisi(critere.montantMini);
    if (!mini) return echec(kMsgMontantInvalide, ChampRecherche::MontantMini);
    const std::optional<double> maxi = MontantSaisi(critere.montantMaxi);
    if (!maxi) return echec(kMsgMontantInvalide, ChampRecherche::MontantMaxi);
    // Signs are dropped here as they are for the lines: -50 searches like 50, and a debit of 50.00
    // matches as a credit of 50.00 does. The text written back is formatted from the signed value.
    const double x1 = std::fabs(ArrondirCentimes(*mini));
    const double x2 = std::fabs(ArrondirCentimes(*maxi));
    critere.montantMini = FormaterNombre(*mini, "########0.00");
    critere.montantMaxi = FormaterNombre(*maxi, "########0.00");
    AnneeRecherche annee(ctx);
    if (auto echecLecture = lireAnnee(annee)) return echecLecture;
    lignes.clear();
    annee.pourChaqueLigne([&](const AnneeRecherche::Entree& e, int32_t l) {
        const Enr_LigneEcriture lg = annee.ligne(l);
        const double a = std::fabs(ArrondirCentimes(lg.Debit - lg.Credit));
        const bool c1 = ConditionMontant(critere.condition1, x1, a);
        const bool c2 = ConditionMontant(critere.condition2, x2, a);
        if (critere.et ? (c1 && c2) : (c1 || c2)) lignes.push_back(annee.rangee(e, l));
    });
    return lectureEchouee(veille);
}
