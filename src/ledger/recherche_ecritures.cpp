#include "ledger/recherche_ecritures.h"

#include "ledger/comptes.h"
#include "storage/contexte.h"
#include "common/dates.h"
#include "common/texte.h"
#include "storage/enr_ecriture.h"
#include "storage/registre.h"

#include <cmath>
#include <functional>

namespace {

std::optional<EchecRecherche> echec(int message, ChampRecherche champ)
{
    return EchecRecherche{Erreur{message, {}, {}}, champ};
}

// The year's entries in date order with their lines, read in blocks.
class LectureAnnee {
public:
    explicit LectureAnnee(const Contexte& ctx) : m_ctx(ctx)
    {
        const int n = ctx.NombreEcritures;
        if (n <= 0) return;
        // A year that cannot be read is a failure to report, never "nothing found".
        std::string index;
        if ((m_erreur = ctx.fichier(Fic_IndexEcritures).lireBloc(1, int64_t(n) * 2, index))) return;
        std::string ecritures;
        if ((m_erreur = ctx.fichier(Fic_Ecritures).lireBloc(1, n, ecritures))) return;
        std::string lignes;
        if (ctx.NombreLignesEcritures > 0
            && (m_erreur = ctx.fichier(Fic_LignesEcritures).lireBloc(1, ctx.NombreLignesEcritures, lignes)))
            return;
        m_lignes.reserve(std::size_t(ctx.NombreLignesEcritures));
        const std::size_t ll = Disposition<Enr_LigneEcriture>::taille;
        for (std::size_t i = 0; (i + 1) * ll <= lignes.size(); ++i)
            m_lignes.push_back(lire<Enr_LigneEcriture>(std::string_view(lignes).substr(i * ll, ll)));
        const std::size_t le = Disposition<Enr_Ecriture>::taille;
        for (int k = 1; k <= n; ++k) {
            const auto* p = reinterpret_cast<const unsigned char*>(index.data() + std::size_t(2 * k - 2) * 2);
            const auto e = static_cast<int16_t>(p[0] | (p[1] << 8));
            if (e < 1 || e > n) continue;
            m_ordre.push_back({e, lire<Enr_Ecriture>(std::string_view(ecritures).substr(std::size_t(e - 1) * le, le))});
        }
    }
    struct Entree {
        int16_t numero;
        Enr_Ecriture ecriture;
    };
    const std::vector<Entree>& ordre() const { return m_ordre; }
    // The read failure, as a failed search (no field to focus).
    std::optional<EchecRecherche> echecLecture() const
    {
        if (!m_erreur) return std::nullopt;
        return EchecRecherche{*m_erreur, ChampRecherche::Aucun};
    }
    // Line l (from 1); a blank line when out of the file.
    const Enr_LigneEcriture& ligne(int32_t l) const
    {
        static const Enr_LigneEcriture vide{};
        return (l >= 1 && std::size_t(l) <= m_lignes.size()) ? m_lignes[std::size_t(l - 1)] : vide;
    }
    LigneRecherche rangee(const Entree& e, int32_t l) const
    {
        const Enr_LigneEcriture& lg = ligne(l);
        LigneRecherche r;
        r.ecriture = e.numero;
        r.date = e.ecriture.Date.substr(0, 5);
        if (lg.Secteur >= 1 && lg.Secteur <= kMaxSecteurs)
            r.secteur = droiteSansBlancs(m_ctx.TableSecteurs[std::size_t(lg.Secteur)].Code);
        r.piece = droiteSansBlancs(e.ecriture.Piece);
        r.compteG = NumeroCompteG(m_ctx, lg.CompteG);
        r.compteA = lg.CompteA != 0 ? droiteSansBlancs(ReferenceCompteA(m_ctx, lg.CompteA)) : std::string();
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
        for (const Entree& e : m_ordre)
            for (int32_t l = e.ecriture.PremiereLigne; l <= e.ecriture.DerniereLigne; ++l) f(e, l);
    }

private:
    const Contexte& m_ctx;
    Resultat m_erreur;
    std::vector<Entree> m_ordre;
    std::vector<Enr_LigneEcriture> m_lignes;
};

} // namespace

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
    const std::optional<std::string> date = LireDate(critere.dateDebut);
    if (!date) return echec(kMsgDateInvalide, ChampRecherche::DateDebut);
    critere.dateDebut = *date;
    const int32_t cle = CleDate(*date);
    if (cle < ctx.CleDebutExercice || cle > ctx.CleFinExercice)
        return echec(kMsgDateHorsExercice, ChampRecherche::DateDebut);
    const int16_t j = IndexJournal(ctx, critere.journal);
    const bool tous = sansBlancs(critere.journal).empty();
    if (!tous && j == 0) return echec(kMsgJournalInconnuRecherche, ChampRecherche::Journal);
    const LectureAnnee annee(ctx);
    if (auto echecLecture = annee.echecLecture()) return echecLecture;
    lignes.clear();
    annee.pourChaqueLigne([&](const LectureAnnee::Entree& e, int32_t l) {
        if (CleDate(e.ecriture.Date) >= cle && (tous || e.ecriture.Journal == j)) lignes.push_back(annee.rangee(e, l));
    });
    return std::nullopt;
}

std::optional<EchecRecherche> RechercherExtrait(const Contexte& ctx, CritereExtrait& critere,
                                                std::vector<LigneRecherche>& lignes)
{
    critere.extraitPiece = droiteSansBlancs(critere.extraitPiece);
    critere.extraitLibelle = droiteSansBlancs(critere.extraitLibelle);
    if (critere.option == 0 && critere.extraitPiece.empty()) return echec(kMsgExtraitVide, ChampRecherche::Extrait0);
    if (critere.option != 0 && critere.extraitLibelle.empty())
        return echec(kMsgExtraitVide, ChampRecherche::Extrait1);
    const LectureAnnee annee(ctx);
    if (auto echecLecture = annee.echecLecture()) return echecLecture;
    lignes.clear();
    for (const LectureAnnee::Entree& e : annee.ordre()) {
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
    return std::nullopt;
}

std::optional<EchecRecherche> RechercherReference(const Contexte& ctx, CritereReference& critere,
                                                  std::vector<LigneRecherche>& lignes, bool& avecSolde)
{
    critere.piece = droiteSansBlancs(critere.piece);
    const int16_t compte = IndexCompteGSaisi(ctx, critere.compteG);
    critere.compteG = droiteSansBlancs(critere.compteG);
    if (!critere.compteG.empty() && compte == 0) return echec(kMsgCompteInconnuRecherche, ChampRecherche::CompteG);
    if (critere.piece.empty() && compte == 0) return echec(kMsgExtraitVide, ChampRecherche::Piece);
    avecSolde = compte != 0;
    const LectureAnnee annee(ctx);
    if (auto echecLecture = annee.echecLecture()) return echecLecture;
    lignes.clear();
    double solde = 0.0;
    annee.pourChaqueLigne([&](const LectureAnnee::Entree& e, int32_t l) {
        const Enr_LigneEcriture& lg = annee.ligne(l);
        if (compte != 0 && lg.CompteG != compte) return;
        const std::string ref = droiteSansBlancs(lg.Reference);
        const bool ok = critere.extrait ? TexteContientMots(ref, critere.piece) : ref == critere.piece;
        if (!ok) return;
        solde = ArrondirCentimes(solde + lg.Debit - lg.Credit);
        LigneRecherche r = annee.rangee(e, l);
        r.solde = solde;
        lignes.push_back(std::move(r));
    });
    return std::nullopt;
}

std::optional<EchecRecherche> RechercherMontant(const Contexte& ctx, CritereMontant& critere,
                                                std::vector<LigneRecherche>& lignes)
{
    if (critere.condition1 == Condition::Aucune) critere.montantMini = "0.00";
    if (critere.condition2 == Condition::Aucune) {
        critere.montantMaxi = "0.00";
        critere.et = true;
    }
    if (!EstNumerique(critere.montantMini)) return echec(kMsgMontantInvalide, ChampRecherche::MontantMini);
    if (!EstNumerique(critere.montantMaxi)) return echec(kMsgMontantInvalide, ChampRecherche::MontantMaxi);
    const double x1 = std::fabs(ValeurNombre(critere.montantMini));
    const double x2 = std::fabs(ValeurNombre(critere.montantMaxi));
    critere.montantMini = FormaterNombre(ValeurNombre(critere.montantMini), "########0.00");
    critere.montantMaxi = FormaterNombre(ValeurNombre(critere.montantMaxi), "########0.00");
    const LectureAnnee annee(ctx);
    if (auto echecLecture = annee.echecLecture()) return echecLecture;
    lignes.clear();
    annee.pourChaqueLigne([&](const LectureAnnee::Entree& e, int32_t l) {
        const Enr_LigneEcriture& lg = annee.ligne(l);
        const double a = std::fabs(ArrondirCentimes(lg.Debit - lg.Credit));
        const bool c1 = ConditionMontant(critere.condition1, x1, a);
        const bool c2 = ConditionMontant(critere.condition2, x2, a);
        if (critere.et ? (c1 && c2) : (c1 || c2)) lignes.push_back(annee.rangee(e, l));
    });
    return std::nullopt;
}
