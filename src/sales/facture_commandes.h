// The commands that load a stored invoice into the invoice window: the number
// typed, the invoice shown with its customer and lines, and what each of
// Modifier, Dupliquer and Contrepasser checks and changes before the window
// goes into edit mode.
#pragma once
#include "common/erreur.h"
#include "sales/facture.h"

#include <cstdint>
#include <string>
#include <string_view>

struct Contexte;

inline constexpr int kMsgFactureSaisieEnCours = 118;
inline constexpr int kMsgFactureNumeroNonNumerique = 200;
inline constexpr int kMsgFactureNumeroInconnu = 205;    // word: the invoice count
inline constexpr int kMsgCommandeNumeroInconnu = 207;   // word: the order count
inline constexpr int kMsgFactureNonModifiable = 80;
inline constexpr int kHp2FactureLettree = 52;           // words: the account, the lettering code

// The number typed in the number field, refused while another edit is under
// way (118), when not numeric (200) or outside 1..NombreFactures (205).
// `texte` becomes the whole number it holds.
// For an order: 118, 200, or 207 outside 1..NombreCommandes.
[[nodiscard]] Resultat NumeroFactureSaisi(const Contexte& ctx, std::string& texte, int16_t& numero,
                                          GenrePiece genre = GenrePiece::Facture);
// Invoice (or order) `numero` with its customer and lines into `s`
// (AfficherFacture): the customer's fields, then those the header holds.
[[nodiscard]] Resultat ChargerFacture(Contexte& ctx, int16_t numero, SaisieFacture& s,
                                      GenrePiece genre = GenrePiece::Facture);

// Modifier: the invoice date in the open part of the year (80), its entry
// found by piece and label; a validated entry (80) or a lettered line of it
// (HP2 52) refuses. `sansEcriture` tells that no entry carries the
// invoice's piece: nothing more is done.
[[nodiscard]] Resultat PreparerModification(Contexte& ctx, SaisieFacture& s, bool& sansEcriture);
// Dupliquer: the loaded invoice becomes a new one under the next number.
void PreparerDuplication(const Contexte& ctx, SaisieFacture& s);
// Contrepasser: every quantity negated, then as Dupliquer.
void PreparerContrepassation(const Contexte& ctx, SaisieFacture& s);
