/*
 * Opens the purchase configuration and writes its defaults when the file holds no record. Accounts
 * are stored as the chart records of standard roles and journals as rows of the table in memory,
 * so the journals must be loaded first.
 */
#include "ledger/config_achats.h"

#include "ledger/comptes.h"
#include "storage/contexte.h"
#include "storage/enr_achats.h"
#include "storage/registre.h"

namespace {

// Falls back to row 1, so the result is never 0, even when the code is unknown.
int16_t journalOuPremier(const Contexte& ctx, const char* code)
{
    const int16_t j = IndexJournal(ctx, code);
    return j == 0 ? 1 : j;
}

} // namespace

Resultat CreerConfigurationAchats(Contexte& ctx)
{
    Enr_ConfigAchats c;
    // A role with no account in the chart gives 0 and the work goes on; only a failed read stops
    // it.
    if (Resultat r = IndexCompteStandard(ctx, 401, c.CompteFournisseurs)) return r;
    c.SecteurFournisseurs = 1;
    c.JournalAchats = journalOuPremier(ctx, "HA");
    if (Resultat r = IndexCompteStandard(ctx, 44566, c.CompteTVA)) return r;
    c.SecteurTVA = 1;
    struct Mode { const char* libelle; int32_t role; const char* journal; };
    const Mode modes[5] = {
        {"Chèque", 512, "BQ"}, {"Espèces", 53, "CA"}, {"Virement", 512, "BQ"},
        {"Carte Bleue ", 512, "BQ"}, {"------------", 4718, ""},
    };
    for (std::size_t k = 0; k < 5; ++k) {
        Enr_ModeReglement& m = c.ModesReglement[k];
        m.Libelle = modes[k].libelle;
        if (Resultat r = IndexCompteStandard(ctx, modes[k].role, m.Compte)) return r;
        m.Secteur = 1;
        m.Journal = journalOuPremier(ctx, modes[k].journal);
    }
    c.AssujettiTVA = "N";
    c.Configure = "N";
    // Written last: a failed lookup above leaves the file empty, and the next opening tries again.
    return ctx.fichier(Fic_ConfigAchats).ecrire(1, c);
}

Resultat OuvrirConfigurationAchats(Contexte& ctx)
{
    if (Resultat r = OuvrirFichier(ctx, Fic_ConfigAchats)) return r;
    // Only a file read as empty gets the defaults: never one whose length is unknown.
    int64_t n = 0;
    if (Resultat r = ctx.fichier(Fic_ConfigAchats).nombre(n)) return r;
    if (n == 0) return CreerConfigurationAchats(ctx);
    return std::nullopt;
}
