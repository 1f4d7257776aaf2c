/*
 * Reads the date index in one block and lists the entries in date order, each paired with its
 * offset.
 */
#include "ledger/index_dates.h"

#include "storage/contexte.h"
#include "storage/registre.h"

#include <cstring>

Resultat LireIndexDates(const Contexte& ctx, std::vector<EntreeIndex>& ordre)
{
    ordre.clear();
    const int n = ctx.NombreEcritures;
    if (n <= 0) return std::nullopt;
    std::string octets;
    if (Resultat r = ctx.fichier(Fic_IndexEcritures).lireBloc(1, 2 * int64_t(n), octets)) return r;
    const auto valeur = [&](int64_t record) {
        const auto* p = reinterpret_cast<const unsigned char*>(octets.data()) + (record - 1) * 2;
        return static_cast<int16_t>(static_cast<uint16_t>(p[0] | (p[1] << 8)));
    };
    for (int k = 1; k <= n; ++k) {
        // For k = 3, record 5 names the entry; if that is 7, its offset is in record 14. Skipped
        // records make the list shorter than n.
        const int16_t e = valeur(2 * k - 1);
        if (e < 1 || e > n) continue;   // a damaged index skips the record rather than read outside it
        ordre.push_back(EntreeIndex{e, valeur(2 * int64_t(e))});
    }
    return std::nullopt;
}
