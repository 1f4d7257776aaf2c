// The search of customers, members and donors by an extract of their name,
// addresses, phones, e-mail, other texts or quality (the word search of
// MotifMots over one text per record), and the histories of one of them:
// donations and fees, open orders and invoices with their lines.
#pragma once
#include "common/erreur.h"
#include "storage/enr_don_cotisation.h"
#include "storage/enr_piece_vente.h"

#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

struct Contexte;
class MotifMots;

// A row of the search lists.
struct LigneTiers {
    int16_t numero = 0;
    std::string code;    // right-trimmed
    std::string type;
    std::string nom;
    std::string ville;   // third address line
    double solde = 0.0;
    bool horsListes = false;
};

// Every record of file 33 whose searched text contains the extract's words
// in order (an empty extract keeps all); records off the lists only when
// `avecHorsListes`. Rows in record order (the grid sorts them by code).
[[nodiscard]] Resultat RechercherTiers(Contexte& ctx, std::string_view extrait, bool avecHorsListes,
                                       std::vector<LigneTiers>& lignes);
// The same over records already read (raw 620-byte records, `nombre` of them):
// the records retained, numbered from `premier`.
void FiltrerTiers(const MotifMots& motif, const char* fiches, int64_t nombre, int64_t premier, bool avecHorsListes,
                  std::vector<LigneTiers>& lignes);

// One donation or fee of the history, newest first.
struct LigneDon {
    int32_t numero = 0;
    Enr_DonCotisation don;
};
[[nodiscard]] Resultat HistoriqueDons(Contexte& ctx, int16_t client, std::vector<LigneDon>& dons);

// One sales document of the history with its lines: the open orders
// (newest first; transferred or deleted orders are left out), then every
// invoice (newest first).
struct DocumentHistorique {
    char genre = 'F';   // 'C' order, 'F' invoice
    int32_t numero = 0;
    Enr_PieceVente entete;
    std::vector<Enr_LignePieceVente> lignes;
};
[[nodiscard]] Resultat HistoriqueVentes(Contexte& ctx, int16_t client, std::vector<DocumentHistorique>& documents);
// The document key of the history rows: "C" or "F" then the number on 5 places.
[[nodiscard]] std::string CleDocument(char genre, int32_t numero);
// The amount of a line including tax (not rounded, as the history shows it).
[[nodiscard]] double MontantLigne(const Enr_LignePieceVente& ligne);
