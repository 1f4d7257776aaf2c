#include "ledger/soldes_exercice.h"

#include "storage/contexte.h"
#include "ledger/soldes.h"
#include "storage/registre.h"

#include <bit>
#include <cstring>

namespace {

static_assert(std::endian::native == std::endian::little, "balance slots are little-endian doubles");

std::string octets8(double v)
{
    std::string o(8, '\0');
    std::memcpy(o.data(), &v, 8);
    return o;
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
