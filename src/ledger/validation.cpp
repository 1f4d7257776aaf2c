/*
 * Checks typed validation dates against the open part of the fiscal year, then marks entries as
 * validated, either for the whole year up to a date or for one journal over a period. Both routes
 * read the date index, turn their dates into offsets from the start of the year and pass the
 * entries in range to one helper that rewrites the record. Each runs under a write guard and ends
 * with its `valider()`. Callers check the dates first, as the marking functions do not check them
 * again.
 */
#include "ledger/validation.h"

#include "storage/transaction_fichiers.h"
#include "storage/contexte.h"
#include "common/dates.h"
#include "ledger/reparation.h"
#include "ledger/dotations.h"
#include "ledger/exercices.h"
#include "ledger/index_dates.h"
#include "storage/enr_ecriture.h"
#include "storage/registre.h"

namespace {

constexpr int kMsgDateInvalide = 35;
constexpr int kMsgHorsPeriodeOuverte = 204;

// A typed date of the open range of the year (after the validation date).
Resultat controlerDate(const Contexte& ctx, const std::string& saisie, std::string& date)
{
    std::optional<std::string> lue = LireDate(saisie);
    if (!lue) return Erreur{kMsgDateInvalide, {}, {}};
    date = std::move(*lue);
    const int32_t k = CleDate(date);
    // The current validation date itself is refused, while the first and last days of the year are
    // accepted if they come after it. `date` is already filled here, so a caller can show the
    // reformatted date even with a 204.
    if (k <= ctx.CleValidation || k < ctx.CleDebutExercice || k > ctx.CleFinExercice)
        return Erreur{kMsgHorsPeriodeOuverte, {}, {}};
    return std::nullopt;
}

// Journal 0 stands for every journal. An entry already validated is neither rewritten nor counted.
Resultat validerEcriture(Contexte& ctx, int16_t e, int16_t journal, int& nombre)
{
    Enr_Ecriture entete;
    FichierDonnees& f = ctx.fichier(Fic_Ecritures);
    if (Resultat r = f.lire(e, entete)) return r;
    if (journal != 0 && entete.Journal != journal) return std::nullopt;
    if (entete.Valide == "1") return std::nullopt;
    entete.Valide.assign(1, '1');
    ++nombre;
    return f.ecrire(e, entete);
}

} // namespace

Resultat ControlerDateValidation(const Contexte& ctx, const std::string& saisie, std::string& date)
{
    return controlerDate(ctx, saisie, date);
}

static Resultat validerExerciceJusquAuGroupe(Contexte& ctx, const std::string& date)
{
    if (Resultat r = PasserEcrituresDotation(ctx)) return r;
    if (Resultat r = OptimiserFichierEcritures(ctx)) return r;

    ctx.ExerciceCourant.DateValidation = date;
    if (Resultat r = EcrireExercice(ctx, ctx.NumeroExercice, ctx.ExerciceCourant)) return r;
    ctx.CleValidation = CleDate(date);

    // Read only after the posting and compaction above, so the index reflects what they left.
    std::vector<EntreeIndex> ordre;
    if (Resultat r = LireIndexDates(ctx, ordre)) return r;
    const int32_t limite = ctx.CleValidation - ctx.CleDebutExercice;
    int nombre = 0;
    for (const EntreeIndex& x : ordre) {
        // Relies on the index being in date order. With a start key of 1000 and a date key of 1030
        // the limit is 30: offset 30 is validated, 31 ends the loop.
        if (x.decalage > limite) break;
        if (Resultat r = validerEcriture(ctx, x.ecriture, 0, nombre)) return r;
    }
    return OuvrirFichier(ctx, Fic_Ecritures);
}

Resultat ControlerPeriodeValidation(const Contexte& ctx, std::string& debut, std::string& fin,
                                    ChampValidation& fautif, bool& echangees)
{
    echangees = false;
    fautif = ChampValidation::Debut;
    std::string d, f;
    if (Resultat r = controlerDate(ctx, debut, d)) {
        // On 204 the box gets the reformatted date; on 35 it keeps what was typed.
        if (r->message == kMsgHorsPeriodeOuverte) debut = d;
        return r;
    }
    debut = d;
    fautif = ChampValidation::Fin;
    if (Resultat r = controlerDate(ctx, fin, f)) {
        if (r->message == kMsgHorsPeriodeOuverte) fin = f;
        return r;
    }
    fin = f;
    fautif = ChampValidation::Aucun;
    if (CleDate(fin) < CleDate(debut)) {
        std::swap(debut, fin);
        echangees = true;
    }
    return std::nullopt;
}

Resultat ValiderEcrituresJournal(Contexte& ctx, int16_t journal, const std::string& debut, const std::string& fin,
                                 int& nombre)
{
    nombre = 0;
    // Journal 0 must stop here, since validerEcriture would take it as every journal.
    if (journal == 0) return std::nullopt;
    const int32_t o = CleDate(debut) - ctx.CleDebutExercice;
    const int32_t t = CleDate(fin) - ctx.CleDebutExercice;
    std::vector<EntreeIndex> ordre;
    if (Resultat r = LireIndexDates(ctx, ordre)) return r;
    // Every entry of the period in one group of writes: a validation stopped
    // or refused half-way validates none, and is said as it is.
    GardeEcritures garde(ctx);
    int valides = 0;
    for (const EntreeIndex& x : ordre) {
        if (x.decalage < o) continue;
        if (x.decalage > t) break;
        if (Resultat r = validerEcriture(ctx, x.ecriture, journal, valides)) return r;
    }
    if (Resultat r = garde.valider()) return r;
    // Set only once the group is accepted, so a failure reports 0.
    nombre = valides;
    return std::nullopt;
}

Resultat ValiderExerciceJusquAu(Contexte& ctx, const std::string& date)
{
    GardeEcritures garde(ctx);
    if (Resultat r = validerExerciceJusquAuGroupe(ctx, date)) return r;
    return garde.valider();
}
