#include "ledger/plan_coupe.h"

#include "ledger/utilisation.h"
#include "storage/contexte.h"
#include "storage/controle_dossier.h"
#include "storage/registre.h"

#include <algorithm>
#include <filesystem>
#include <string>

namespace fs = std::filesystem;

namespace {

std::string nommeSon(const CompteGNomme& n)
{
    return n.fichier + " nomme son enregistrement " + std::to_string(n.compte);
}

// The chart named as cut short: what it holds, then what shows it lost
// records (`temoin`, said after "alors que").
Dommage dommagePlan(const Contexte& ctx, int64_t comptes, const std::string& temoin)
{
    const fs::path plan = CheminFichier(ctx, Fic_ComptesGeneraux);
    const std::string etat = EtatFichierDit(plan, comptes == 0   ? "fichier vide"
                                                  : comptes == 1 ? "1 enregistrement"
                                                                 : std::to_string(comptes) + " enregistrements");
    return Dommage{plan.filename().string(), 0, etat + ", alors que " + temoin};
}

} // namespace

Resultat PlanCoupeSelonOrdre(const Contexte& ctx, int64_t comptes, std::string_view ordre,
                             std::optional<Dommage>& dommage)
{
    dommage.reset();
    const int64_t listes = int64_t(ordre.size() / 2);
    if (listes > kMaxComptesG) return std::nullopt;
    const auto rang = [&](int64_t k) {
        const auto* p = reinterpret_cast<const unsigned char*>(ordre.data()) + (k - 1) * 2;
        return static_cast<int16_t>(static_cast<uint16_t>(p[0] | (p[1] << 8)));
    };
    std::vector<bool> vu(std::size_t(kMaxComptesG) + 1, false);
    int64_t premierAuDela = 0;   // the first record of the order past the chart's end
    for (int64_t k = 1; k <= listes; ++k) {
        const int16_t i = rang(k);
        if (i < 1 || i > kMaxComptesG || vu[std::size_t(i)]) return std::nullopt;
        vu[std::size_t(i)] = true;
        if (i > comptes && premierAuDela == 0) premierAuDela = k;
    }
    if (premierAuDela == 0) return std::nullopt;
    const std::string nomOrdre = CheminFichier(ctx, Fic_OrdreComptesG).filename().string();
    std::string temoin = listes > comptes ? "l'ordre des comptes " + nomOrdre + " en compte " + std::to_string(listes)
                                          : "l'ordre des comptes " + nomOrdre + " renvoie à son enregistrement " +
                                                std::to_string(rang(premierAuDela));
    // A chart that holds records: only a file naming a record that the order
    // lists past its end shows that the chart lost it. Every file that can
    // name one is read, only now that the order shows such records.
    if (comptes > 0) {
        std::vector<CompteGNomme> nommes;
        if (Resultat r = ComptesGNommes(ctx, nommes)) return r;
        const auto perdu = std::find_if(nommes.begin(), nommes.end(), [&](const CompteGNomme& n) {
            return n.compte > comptes && vu[std::size_t(n.compte)];
        });
        if (perdu == nommes.end()) return std::nullopt;
        temoin += ", et que " + nommeSon(*perdu);
    }
    dommage = dommagePlan(ctx, comptes, temoin);
    return std::nullopt;
}

Resultat ControlerPlanSelonOrdre(const Contexte& ctx, int64_t comptes, std::optional<Dommage>& dommage)
{
    dommage.reset();
    std::string ordre;
    std::optional<Dommage> illisible;
    // A longer file is no order of a chart: it witnesses nothing.
    if (Resultat r = LireFichierAControler(CheminFichier(ctx, Fic_OrdreComptesG), std::size_t(kMaxComptesG) * 2,
                                           ordre, illisible))
        return r;
    if (illisible) return std::nullopt;
    return PlanCoupeSelonOrdre(ctx, comptes, ordre, dommage);
}

Resultat RefuserPlanCoupe(const Contexte& ctx, int64_t comptes)
{
    std::optional<Dommage> coupe;
    if (Resultat r = ControlerPlanSelonOrdre(ctx, comptes, coupe)) return r;
    if (coupe) return ErreurDommage(*coupe);
    return std::nullopt;
}

std::optional<Dommage> PlanCoupeSelonFichiers(const Contexte& ctx, int64_t comptes,
                                              const std::vector<CompteGNomme>& nommes)
{
    const auto perdu =
        std::find_if(nommes.begin(), nommes.end(), [&](const CompteGNomme& n) { return n.compte > comptes; });
    if (perdu == nommes.end()) return std::nullopt;
    return dommagePlan(ctx, comptes, nommeSon(*perdu));
}
