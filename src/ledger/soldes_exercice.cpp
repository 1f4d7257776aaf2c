#include "ledger/soldes_exercice.h"

#include "common/contexte.h"
#include "storage/registre.h"

#include <bit>
#include <cstring>

namespace {

static_assert(std::endian::native == std::endian::little, "balance slots are little-endian doubles");

double double8(std::string_view octets)
{
    double v = 0.0;
    std::memcpy(&v, octets.data(), 8);
    return v;
}

std::string octets8(double v)
{
    std::string o(8, '\0');
    std::memcpy(o.data(), &v, 8);
    return o;
}

} // namespace

int64_t EnregistrementSolde(const Contexte& ctx, int compte, int bloc, int slot)
{
    const int64_t s = ctx.DossierCourant.MaxSecteurs;
    return int64_t(compte - 1) * 30 * (s + 1) + int64_t(bloc) * 30 + slot;
}

Resultat LireBlocSoldes(const Contexte& ctx, int compte, int bloc, std::vector<double>& slots)
{
    std::string octets;
    if (Resultat r = ctx.fichier(Fic_SoldesGeneraux).lireBloc(EnregistrementSolde(ctx, compte, bloc, 1), 30, octets))
        return r;
    slots.assign(30, 0.0);
    for (std::size_t k = 0; k < 30; ++k) slots[k] = double8(std::string_view(octets).substr(k * 8, 8));
    return std::nullopt;
}

Resultat EcrirePeriodeZero(Contexte& ctx, int compte, int bloc, double debit, double credit)
{
    return ctx.fichier(Fic_SoldesGeneraux).ecrireBloc(EnregistrementSolde(ctx, compte, bloc, 1),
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

Resultat LirePlanComptable(const Contexte& ctx, std::vector<Enr_CompteGeneral>& comptes)
{
    comptes.clear();
    std::string octets;
    if (ctx.NombreComptesG <= 0) return std::nullopt;
    if (Resultat r = ctx.fichier(Fic_ComptesGeneraux).lireBloc(1, ctx.NombreComptesG, octets)) return r;
    constexpr std::size_t t = Disposition<Enr_CompteGeneral>::taille;
    for (std::size_t i = 0; i < std::size_t(ctx.NombreComptesG); ++i)
        comptes.push_back(lire<Enr_CompteGeneral>(std::string_view(octets).substr(i * t, t)));
    return std::nullopt;
}

bool EstCompteDetail(int32_t numero) { return numero >= 10000000 && numero <= 99999999; }
