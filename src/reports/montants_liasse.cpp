/*
 * Builds a map from synthesis code to amounts by loading the chart and both balance files into
 * memory, then walking the chart once. Each detail account adds its balance under its debit code,
 * its credit code or both, according to sign. The year's result is computed on first need and kept
 * for later codes. Once Calculer has run, Montant answers from the map alone.
 */
#include "reports/montants_liasse.h"

#include "common/texte.h"
#include "ledger/comptes.h"
#include "ledger/soldes.h"
#include "storage/contexte.h"
#include "storage/enr_plan.h"
#include "storage/registre.h"

#include <algorithm>
#include <bit>
#include <vector>

namespace {

constexpr std::size_t kLongueurSolde = 8;

// Shorter numbers, which head a group, fail the test: 9999999 is refused, 10000000 accepted.
bool estCompteDetail(int32_t numero) { return numero >= 10000000 && numero <= 99999999; }

// Brings a code to the exact length of the map's keys: "A" becomes "A" and two blanks, "ABCD"
// becomes "ABC".
std::string codeComplet(std::string_view code)
{
    std::string c(code.substr(0, 3));
    c.resize(3, ' ');
    return c;
}

// A whole balance file in memory; a file that is not open reads as zeros.
struct SoldesEnMemoire {
    std::string octets;
    int maxSecteurs = 0;

    [[nodiscard]] Resultat charger(const Contexte& ctx, int fichier)
    {
        maxSecteurs = ctx.DossierCourant.MaxSecteurs;
        const FichierDonnees& f = ctx.fichier(fichier);
        // Leaving `octets` empty is enough, since slot() then answers 0 for every address.
        if (!f.estOuvert()) return std::nullopt;
        int64_t n = 0;
        if (Resultat r = f.nombre(n)) return r;
        if (n > 0) return f.lireBloc(1, n, octets);
        return std::nullopt;
    }

    // Addresses start at 1: address 3 is read from bytes 16 to 23. One outside the loaded bytes
    // gives 0.
    [[nodiscard]] double slot(int64_t adresse) const
    {
        const std::size_t rang = std::size_t(adresse - 1) * kLongueurSolde;
        if (adresse < 1 || rang + kLongueurSolde > octets.size()) return 0.0;
        return std::bit_cast<double>(codec::lireEntier<uint64_t>(reinterpret_cast<const uint8_t*>(octets.data()) + rang));
    }

    // Adds debit minus credit of periods p1 to p2, period by period, as the
    // code-by-code computation does, so that both give the same doubles.
    void ajouter(int16_t compte, int16_t bloc, int p1, int p2, double& montant) const
    {
        for (int p = std::max(p1, 0); p <= std::min(p2, 13); ++p)
            montant += slot(AdresseSolde(maxSecteurs, compte, bloc, SlotDebit(p))) -
                       slot(AdresseSolde(maxSecteurs, compte, bloc, SlotCredit(p)));
    }
};

// Keeps the order of the file, so record number i sits at index i - 1; the callers rely on this to
// match accounts with balance blocks.
Resultat lireComptes(const Contexte& ctx, std::vector<Enr_CompteGeneral>& comptes)
{
    constexpr std::size_t l = Disposition<Enr_CompteGeneral>::taille;
    std::string octets;
    if (ctx.NombreComptesG > 0)
        if (Resultat r = ctx.fichier(Fic_ComptesGeneraux).lireBloc(1, ctx.NombreComptesG, octets)) return r;
    comptes.clear();
    comptes.reserve(octets.size() / l);
    for (std::size_t i = 0; i < octets.size() / l; ++i)
        comptes.push_back(lire<Enr_CompteGeneral>(std::string_view(octets).substr(i * l, l)));
    return std::nullopt;
}

} // namespace

// Everything that can fail comes before the walk of the accounts, so an error leaves the table
// empty rather than half filled.
Resultat TableMontantsLiasse::Calculer(const Contexte& ctx, int p1, int p2, int16_t bloc, TableMontantsLiasse& table)
{
    table.m_codes.clear();
    std::vector<Enr_CompteGeneral> plan;
    if (Resultat r = lireComptes(ctx, plan)) return r;
    SoldesEnMemoire courant, precedent;
    if (Resultat r = courant.charger(ctx, Fic_SoldesGeneraux)) return r;
    if (Resultat r = precedent.charger(ctx, Fic_SoldesGenerauxPrecedents)) return r;

    // The year's result: every account from "6" to "79999999" in account order.
    bool resultatCalcule = false;
    MontantCode resultat;
    auto calculerResultat = [&] {
        resultatCalcule = true;
        for (int k = 1; k <= std::min<int>(ctx.NombreComptesG, kMaxComptesG); ++k) {
            const int16_t j = ctx.OrdreComptesG[std::size_t(k)];
            if (j < 1 || std::size_t(j) > plan.size()) continue;
            const std::string texte = std::to_string(plan[std::size_t(j - 1)].Numero);
            // Compared as text: "6" itself is skipped, "60000000" is taken, and "8" is above
            // "79999999" and ends the walk. Stopping there relies on the sorted order of
            // OrdreComptesG.
            if (texte <= "6") continue;
            if (texte > "79999999") break;
            courant.ajouter(j, bloc, p1, p2, resultat.courant);
            precedent.ajouter(j, bloc, p1, p2, resultat.precedent);
        }
    };
    int32_t compteResultat = 0, compteResultatDeficit = 0;
    if (Resultat r = CompteStandard(ctx, 12, compteResultat)) return r;
    if (Resultat r = CompteStandard(ctx, 129, compteResultatDeficit)) return r;
    // Codes that already received the result. Two result accounts may share a code, and the result
    // would otherwise be added twice.
    std::unordered_map<std::string, bool> resultatPlace;

    for (std::size_t rang = 0; rang < plan.size(); ++rang) {
        const Enr_CompteGeneral& c = plan[rang];
        if (!estCompteDetail(c.Numero)) continue;
        const bool estResultat = c.Numero == compteResultat || c.Numero == compteResultatDeficit;
        const int16_t i = static_cast<int16_t>(rang + 1);
        const std::string* codes[2] = {&c.CodeLiasseDebit, &c.CodeLiasseCredit};
        for (int k = 0; k < 2; ++k) {
            const std::string& code = *codes[k];
            // A second turn with the same code would add the same balance again.
            if (k == 1 && code == c.CodeLiasseDebit) break;   // one code for both sides
            if (droiteSansBlancs(code).empty()) continue;
            MontantCode m;
            if (estResultat && !resultatPlace[code]) {
                resultatPlace[code] = true;
                if (!resultatCalcule) calculerResultat();
                m = resultat;
            }
            courant.ajouter(i, bloc, p1, p2, m.courant);
            precedent.ajouter(i, bloc, p1, p2, m.precedent);
            // Reached with the credit code when the two codes differ, so a debit balance is
            // dropped here and a credit one below. A balance of +120 thus adds 120 under the debit
            // code and 0 under the credit code. Each year is tested by itself and may land on a
            // different side.
            if (code != c.CodeLiasseDebit) {
                if (m.courant > 0) m.courant = 0.0;
                if (m.precedent > 0) m.precedent = 0.0;
            }
            if (code != c.CodeLiasseCredit) {
                if (m.courant < 0) m.courant = 0.0;
                if (m.precedent < 0) m.precedent = 0.0;
            }
            // The entry is created even for zero amounts, so NombreCodes counts the codes met, not
            // those with an amount.
            MontantCode& total = table.m_codes[code];
            total.courant += m.courant;
            total.precedent += m.precedent;
        }
    }
    return std::nullopt;
}

MontantCode TableMontantsLiasse::Montant(std::string_view code) const
{
    if (droiteSansBlancs(code).empty()) return {};
    const auto it = m_codes.find(codeComplet(code));
    return it == m_codes.end() ? MontantCode{} : it->second;
}

// Replaces the amounts of the code; it does not add to them.
void TableMontantsLiasse::Definir(std::string_view code, MontantCode montant)
{
    m_codes[codeComplet(code)] = montant;
}
