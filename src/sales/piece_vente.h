// Sales documents on disk: a document's header and its lines (the records
// PremiereLigne to DerniereLigne of its lines file), and where the lines of
// a document being saved go: its old range reused from its start when it is
// long enough, else a new range at the end of the lines file.
#pragma once
#include "common/erreur.h"
#include "storage/enr_piece_vente.h"

#include <cstdint>
#include <vector>

struct Contexte;

// The range a save writes N lines into: `premiere` and, before the first
// line is written, `derniere` = premiere − 1. A range shorter than N gives
// way to N new records after the `nombreLignes` records of the file, and the
// count grows by N at once; the old records stay, referenced by no header.
struct PlageLignes {
    int32_t premiere = 1;
    int32_t derniere = 0;
};
[[nodiscard]] PlageLignes AllouerLignesPiece(int32_t premiere, int32_t derniere, int32_t nombre,
                                             int32_t& nombreLignes);

// Header `numero` of headers file `fichierEntetes` (34 invoices, 40 orders)
// and the lines of its range in `fichierLignes` (35, 41), both opened and
// closed around the reads (a file the caller holds open stays open). A
// number outside the file is refused.
[[nodiscard]] Resultat LirePieceVente(Contexte& ctx, int fichierEntetes, int fichierLignes, int16_t numero,
                                      Enr_PieceVente& entete, std::vector<Enr_LignePieceVente>& lignes);
