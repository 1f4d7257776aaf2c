#include "ledger/soldes_exercice.h"

#include "storage/contexte.h"
#include "ledger/exercices.h"
#include "ledger/soldes.h"
#include "storage/registre.h"

#include <bit>
#include <cstring>
#include <filesystem>

namespace fs = std::filesystem;

namespace {

static_assert(std::endian::native == std::endian::little, "balance slots are little-endian doubles");

std::string octets8(double v)
{
    std::string o(8, '\0');
    std::memcpy(o.data(), &v, 8);
    return o;
}

// The year record of NumeroExercice, read from file 7 without closing it when a caller holds it open.
Resultat lireAnnee(Contexte& ctx, Enr_Exercice& annee)
{
    FichierDonnees& f = ctx.fichier(Fic_Exercices);
    if (f.estOuvert()) return f.lire(ctx.NumeroExercice, annee);
    return LireExercice(ctx, ctx.NumeroExercice, annee);
}

} // namespace

Resultat LireSoldesCompte(const Contexte& ctx, int16_t compte, int16_t bloc, std::vector<double>& slots)
{
    std::array<double, kSlotsParBloc> lus{};
    if (Resultat r = LireBlocSoldes(ctx, Fic_SoldesGeneraux, compte, bloc, lus)) return r;
    slots.assign(lus.begin(), lus.end());
    return std::nullopt;
}

Resultat EcrirePeriodeZero(Contexte& ctx, int compte, int bloc, double debit, double credit)
{
    return ctx.fichier(Fic_SoldesGeneraux).ecrireBloc(AdresseSolde(ctx.DossierCourant.MaxSecteurs, compte, bloc, 1),
                                                      octets8(debit) + octets8(credit));
}

void SommerPeriodes(const std::vector<double>& slots, int de, int a, double& debits, double& credits)
{
    debits = 0.0;
    credits = 0.0;
    for (int p = de; p <= a; ++p) {
        debits += slots[std::size_t(2 * p)];
        credits += slots[std::size_t(2 * p + 1)];
    }
}

Resultat ReporterSoldesPrecedents(Contexte& ctx)
{
    // The previous year's general balances, read whole; a record past its end counts as zero.
    std::error_code ec;
    const fs::path chemin = CheminFichierExercice(ctx, Fic_SoldesGeneraux, ctx.NumeroExercice - 1);
    if (ctx.NumeroExercice <= 1 || !fs::is_regular_file(chemin, ec)) return std::nullopt;
    std::string precedent;
    if (Resultat r = lireFichierEntier(chemin, precedent)) return r;
    const auto lireSlot = [&](int64_t record) {
        double v = 0.0;
        const std::size_t pos = std::size_t(record - 1) * 8;
        if (pos + 8 <= precedent.size()) std::memcpy(&v, precedent.data() + pos, 8);
        return v;
    };

    std::vector<Enr_CompteGeneral> plan;
    if (Resultat r = LirePlanComptable(ctx, plan)) return r;
    const int maxSecteurs = ctx.DossierCourant.MaxSecteurs;
    for (int i = 1; i <= int(plan.size()); ++i) {
        if (!EstCompteDetail(plan[std::size_t(i - 1)].Numero)) continue;
        for (int s = 0; s <= ctx.NombreSecteurs; ++s) {
            double d = 0.0, c = 0.0;
            for (int p = 0; p <= 13; ++p) {
                d += lireSlot(AdresseSolde(maxSecteurs, i, s, SlotDebit(p)));
                c += lireSlot(AdresseSolde(maxSecteurs, i, s, SlotCredit(p)));
            }
            const double b = c - d;
            if (Resultat r = EcrirePeriodeZero(ctx, i, s, b < 0 ? -b : 0.0, b >= 0 ? b : 0.0)) return r;
        }
    }
    return std::nullopt;
}

Resultat ReconstruireSoldes(Contexte& ctx)
{
    if (Resultat r = CumulerToutesLignes(ctx)) return r;
    Enr_Exercice annee;
    if (Resultat r = lireAnnee(ctx, annee)) return r;
    if (annee.Ouverture == "1") return std::nullopt;
    return ReporterSoldesPrecedents(ctx);
}
