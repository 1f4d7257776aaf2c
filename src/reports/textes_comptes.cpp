#include "reports/lecture_annee_livres.h"

#include "common/texte.h"
#include "ledger/comptes.h"
#include "ledger/index_dates.h"
#include "storage/contexte.h"
#include "storage/registre.h"

#include <string>
#include <string_view>

Resultat AnneeEcritures::lire(const Contexte& ctx)
{
    m_ordre.clear();
    m_lignes.clear();
    std::vector<EntreeIndex> index;
    if (Resultat r = LireIndexDates(ctx, index)) return r;
    const int n = ctx.NombreEcritures;
    if (n <= 0) return std::nullopt;
    std::string ecritures;
    if (Resultat r = ctx.fichier(Fic_Ecritures).lireBloc(1, n, ecritures)) return r;
    if (ctx.NombreLignesEcritures > 0) {
        std::string lignes;
        if (Resultat r = ctx.fichier(Fic_LignesEcritures).lireBloc(1, ctx.NombreLignesEcritures, lignes)) return r;
        const std::size_t ll = Disposition<Enr_LigneEcriture>::taille;
        m_lignes.reserve(lignes.size() / ll);
        for (std::size_t i = 0; (i + 1) * ll <= lignes.size(); ++i)
            m_lignes.push_back(::lire<Enr_LigneEcriture>(std::string_view(lignes).substr(i * ll, ll)));
    }
    const std::size_t le = Disposition<Enr_Ecriture>::taille;
    m_ordre.reserve(index.size());
    for (const EntreeIndex& e : index) {
        if (std::size_t(e.ecriture) * le > ecritures.size()) continue;
        m_ordre.push_back(EcritureDatee{
            e.ecriture, e.decalage,
            ::lire<Enr_Ecriture>(std::string_view(ecritures).substr(std::size_t(e.ecriture - 1) * le, le))});
    }
    return std::nullopt;
}

const Enr_LigneEcriture& AnneeEcritures::ligne(int32_t l) const
{
    static const Enr_LigneEcriture vide{};
    return (l >= 1 && std::size_t(l) <= m_lignes.size()) ? m_lignes[std::size_t(l - 1)] : vide;
}

const std::pair<std::string, std::string>& TextesComptes::general(int16_t i)
{
    auto [it, nouveau] = m_generaux.try_emplace(i);
    if (nouveau && i > 0) {
        const Enr_CompteGeneral c = LireCompteG(m_ctx, i);
        it->second = {NumeroCompteCourt(c.Numero), droiteSansBlancs(c.Libelle)};
    }
    return it->second;
}

const std::string& TextesComptes::analytique(int16_t i)
{
    auto [it, nouveau] = m_analytiques.try_emplace(i);
    if (nouveau && i != 0) it->second = droiteSansBlancs(ReferenceCompteA(m_ctx, i));
    return it->second;
}
