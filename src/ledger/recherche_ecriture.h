// Finding the entry that a sales or association document generated: the
// first entry of the current year, in entry-number order, whose piece
// (trailing blanks removed) is the document's piece ("F12", "R3", "D7"...)
// and, for documents of a commercial dossier, whose label begins with "-"
// and that dossier's code.
#pragma once
#include "common/erreur.h"
#include "storage/enr_ecriture.h"

#include <cstdint>
#include <string>
#include <string_view>
#include <unordered_map>

class Contexte;

struct EcritureTrouvee {
    int32_t numero = 0;       // 0 when no entry matches
    Enr_Ecriture entete;
};

// `codeDossierCommercial` empty: the piece alone decides (fixed-asset entries).
[[nodiscard]] Resultat ChercherEcritureGeneree(const Contexte& ctx, std::string_view piece,
                                               std::string_view codeDossierCommercial,
                                               EcritureTrouvee& trouvee);

// The first entry of the current year for each piece (trailing blanks
// removed) that begins with `prefixe`, in one pass over the headers.
[[nodiscard]] Resultat IndexerPiecesEcritures(const Contexte& ctx, std::string_view prefixe,
                                              std::unordered_map<std::string, int32_t>& entrees);
