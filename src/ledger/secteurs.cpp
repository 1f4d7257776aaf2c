/*
 * Manages sector records as numbered slots that are reused, never removed. Saving and deleting
 * both write one record and then reload the table from the file, so memory follows what was
 * stored. The creation tests and the save share the same free-slot search and limit.
 */
#include "ledger/secteurs.h"

#include "ledger/comptes.h"
#include "storage/contexte.h"
#include "common/cp1252.h"
#include "common/texte.h"
#include "storage/registre.h"
#include "storage/transaction_fichiers.h"

#include <algorithm>

namespace {

int16_t premierSecteurLibre(const Contexte& ctx)
{
    // Slots count from 1 and the lowest blank one wins, which leaves 0 free to mean none.
    for (int16_t s = 1; s <= ctx.NombreSecteurs; ++s)
        if (sansBlancs(ctx.TableSecteurs[std::size_t(s)].Code).empty()) return s;
    return 0;
}

// The record and the table read again over it are one group of writes: a
// table that cannot be read again leaves the record as it was, and the guard
// puts the table and its order in memory back with it.
Resultat ecrireEtRecharger(Contexte& ctx, int16_t secteur, const Enr_Journal& e)
{
    GardeEcritures garde(ctx);
    if (Resultat r = ctx.fichier(Fic_Secteurs).ecrire(secteur, e)) return r;
    if (Resultat r = OuvrirFichier(ctx, Fic_Secteurs)) return r;
    int16_t faire = 1;
    if (Resultat r = ChargerSecteurs(ctx, faire)) return r;
    return garde.valider();
}

} // namespace

int16_t MaxSecteursDossier(const Contexte& ctx)
{
    // The stored limit is forced into range: a dossier holding 0 still allows one sector.
    return static_cast<int16_t>(std::clamp<int>(ctx.DossierCourant.MaxSecteurs, 1, kMaxSecteurs));
}

bool PeutAjouterSecteur(const Contexte& ctx)
{
    // A blank slot is enough even at the limit: with 9 records out of 9, one of them blank, this
    // is true while PeutCreerSecteur is false.
    return premierSecteurLibre(ctx) != 0 || ctx.NombreSecteurs < MaxSecteursDossier(ctx);
}

bool PeutCreerSecteur(const Contexte& ctx)
{
    return ctx.NombreSecteurs < MaxSecteursDossier(ctx);
}

Resultat EnregistrerSecteur(Contexte& ctx, int16_t& secteur, std::string_view code, std::string_view libelle)
{
    const std::string c = Majuscules(sansBlancs(code));
    const int16_t autre = IndexSecteur(ctx, c);
    // Finding the code on the sector being saved is no duplicate, so its label can change while
    // the code stays.
    if (c.empty() || (autre != 0 && autre != secteur)) return Erreur{kMsgCodeSecteurRefuse, {}, {}};
    // Any number outside the existing records means a new sector. With 3 records, none blank, and
    // a limit of 5, it becomes 4, and the caller gets that number back through the reference.
    if (secteur <= 0 || secteur > ctx.NombreSecteurs) {
        secteur = premierSecteurLibre(ctx);
        if (secteur == 0) {
            if (ctx.NombreSecteurs >= MaxSecteursDossier(ctx))
                return Erreur{kMsgTableSaturee, {std::to_string(MaxSecteursDossier(ctx))}, {}};
            secteur = static_cast<int16_t>(ctx.NombreSecteurs + 1);
        }
    }
    Enr_Journal e;
    e.Code = ajusterTexte(c, 2);
    e.Libelle = ajusterTexte(Majuscules(libelle), 30);
    e.DernierePiece = 0;
    return ecrireEtRecharger(ctx, secteur, e);
}

Resultat SupprimerSecteur(Contexte& ctx, int16_t secteur)
{
    if (secteur <= 0 || secteur > ctx.NombreSecteurs) return std::nullopt;
    Enr_Journal e = ctx.TableSecteurs[std::size_t(secteur)];
    // Only the code is blanked: the record stays in place, so the other sectors keep the numbers
    // that entry lines store.
    e.Code = "  ";
    e.DernierePiece = 0;
    return ecrireEtRecharger(ctx, secteur, e);
}

void ChoisirSecteurCourant(Contexte& ctx, std::string_view code)
{
    ctx.SecteurCourant = IndexSecteur(ctx, code);
}
