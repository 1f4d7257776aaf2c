/*
 * Keeps the texts of general and analytic accounts in two maps filled on demand, so that only the
 * first request for a record number reads the account.
 */
#include "reports/textes_comptes.h"

#include "common/texte.h"
#include "ledger/comptes.h"
#include "storage/contexte.h"

#include <string>
#include <string_view>

const std::pair<std::string, std::string>& TextesComptes::general(int16_t i)
{
    // The entry is created empty, so an index of 0 or less gives two empty texts without any read.
    auto [it, nouveau] = m_generaux.try_emplace(i);
    if (nouveau && i > 0) {
        const Enr_CompteGeneral c = LireCompteG(m_ctx, i);
        it->second = {NumeroCompteCourt(c.Numero), droiteSansBlancs(c.Libelle)};
    }
    return it->second;
}

const std::string& TextesComptes::analytique(int16_t i)
{
    // A negative index is looked up here, unlike in general(); 0 alone skips the lookup.
    auto [it, nouveau] = m_analytiques.try_emplace(i);
    if (nouveau && i != 0) it->second = droiteSansBlancs(ReferenceCompteA(m_ctx, i));
    return it->second;
}
