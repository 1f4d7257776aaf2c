// The rules of the sector editor and of the current sector: sectors are
// records of file 20, at most the dossier's MaxSecteurs; a deleted sector
// leaves a free slot (blank code) that the next creation takes.
#pragma once
#include "common/erreur.h"

#include <cstdint>
#include <string_view>

struct Contexte;

inline constexpr int kMsgCodeSecteurRefuse = 30;
inline constexpr int kMsgSecteurInconnuCode = 12;

// The dossier's limit of sector records (MaxSecteurs, 1 to 9).
[[nodiscard]] int16_t MaxSecteursDossier(const Contexte& ctx);
// Add enabled in the editor: a free slot, or fewer records than the limit.
[[nodiscard]] bool PeutAjouterSecteur(const Contexte& ctx);
// The picker's "Créer" and the creation asked from it: fewer records than the limit.
[[nodiscard]] bool PeutCreerSecteur(const Contexte& ctx);
// Saves sector `secteur` (NombreSecteurs + 1 for a new one, which takes the
// first free slot). Message 30 when the code is blank or another sector's.
[[nodiscard]] Resultat EnregistrerSecteur(Contexte& ctx, int16_t& secteur, std::string_view code,
                                          std::string_view libelle);
[[nodiscard]] Resultat SupprimerSecteur(Contexte& ctx, int16_t secteur);
// The current sector from the chosen row's code ("" for all sectors).
void ChoisirSecteurCourant(Contexte& ctx, std::string_view code);
