/*
 * Searches the entry file of the current year by piece, reading it in blocks and cutting the piece
 * straight out of each record's bytes. The first function stops at the first match and decodes the
 * full header only when the piece agrees; the second walks the whole file and builds a map from
 * piece to entry number. Both reset their output first, but a read failure in the second can leave
 * a map filled from the earlier blocks.
 */
#include "ledger/recherche_ecriture.h"

#include "common/texte.h"
#include "ledger/passage_menus.h"
#include "storage/contexte.h"
#include "storage/registre.h"

#include <algorithm>

Resultat ChercherEcritureGeneree(const Contexte& ctx, std::string_view piece,
                                 std::string_view codeDossierCommercial, EcritureTrouvee& trouvee)
{
    trouvee = EcritureTrouvee{};
    constexpr std::size_t t = Disposition<Enr_Ecriture>::taille;
    // The piece sits at a fixed place in the header: compare those bytes
    // before decoding the whole record, in blocks so a full year costs a
    // few reads and bounded memory.
    constexpr int32_t kBloc = 4096;
    constexpr std::size_t kOffsetPiece = 10, kLargeurPiece = 6;
    std::string octets;
    for (int32_t debut = 1; debut <= ctx.NombreEcritures; debut += kBloc) {
        // The last block is cut to the entries left: 5000 entries are read as 1 to 4096, then 4097
        // to 5000.
        const int32_t fin = std::min<int32_t>(ctx.NombreEcritures, debut + kBloc - 1);
        if (Resultat r = ctx.fichier(Fic_Ecritures).lireBloc(debut, fin - debut + 1, octets)) return r;
        for (int32_t e = debut; e <= fin; ++e) {
            const std::string_view brut = std::string_view(octets).substr(std::size_t(e - debut) * t, t);
            // At most 6 characters come from the record, so a longer piece never matches.
            if (droiteSansBlancs(brut.substr(kOffsetPiece, kLargeurPiece)) != piece) continue;
            auto enr = lire<Enr_Ecriture>(brut);
            if (!codeDossierCommercial.empty() && !LibelleDuDossierCommercial(enr.Libelle, codeDossierCommercial))
                continue;
            trouvee.numero = e;
            trouvee.entete = std::move(enr);
            return std::nullopt;
        }
    }
    return std::nullopt;
}

Resultat IndexerPiecesEcritures(const Contexte& ctx, std::string_view prefixe,
                                std::unordered_map<std::string, int32_t>& entrees)
{
    entrees.clear();
    constexpr std::size_t t = Disposition<Enr_Ecriture>::taille;
    constexpr int32_t kBloc = 4096;
    constexpr std::size_t kOffsetPiece = 10, kLargeurPiece = 6;
    std::string octets;
    for (int32_t debut = 1; debut <= ctx.NombreEcritures; debut += kBloc) {
        const int32_t fin = std::min<int32_t>(ctx.NombreEcritures, debut + kBloc - 1);
        if (Resultat r = ctx.fichier(Fic_Ecritures).lireBloc(debut, fin - debut + 1, octets)) return r;
        for (int32_t e = debut; e <= fin; ++e) {
            std::string piece =
                droiteSansBlancs(std::string_view(octets).substr(std::size_t(e - debut) * t + kOffsetPiece, kLargeurPiece));
            if (piece.compare(0, prefixe.size(), prefixe) != 0 || piece.size() < prefixe.size()) continue;
            // Entries come in rising number and try_emplace leaves an existing key alone, so a
            // repeated piece keeps its lowest entry.
            entrees.try_emplace(std::move(piece), e);
        }
    }
    return std::nullopt;
}
