/*
 * Closes a year in two stages, which a caller can run apart to show the result in between or
 * together through CloturerExercice. Preparation brings entries, lines and balances up to date and
 * derives the result from them; posting reads those balances again, builds the closing entries and
 * marks the year closed. Posting therefore relies on preparation having run first. The public
 * functions that write each hold a GardeEcritures around a static function doing the work, and an
 * error returns before valider().
 */
#include "ledger/cloture.h"

#include "storage/transaction_fichiers.h"
#include "ledger/comptes.h"
#include "storage/contexte.h"
#include "common/dates.h"
#include "common/texte.h"
#include "ledger/comptabilisation.h"
#include "ledger/index_ecritures.h"
#include "ledger/reparation.h"
#include "ledger/soldes.h"
#include "ledger/dotations.h"
#include "ledger/exercices.h"
#include "ledger/soldes_exercice.h"
#include "storage/enr_ecriture.h"
#include "storage/registre.h"

#include <algorithm>
#include <string>
#include <vector>

namespace {

constexpr int kMsgComptesClotureManquants = 54;
constexpr int kRoleBenefice = 12;
constexpr int kRolePerte = 129;

// The rows of OrdreComptesG from class 6 up to the last account of class 7
// (numbers compared as text, so 6, 60, 60100000, ..., 7, ..., 79999999), in
// `plan`, the chart read whole.
std::vector<int16_t> comptesGestion(const Contexte& ctx, const std::vector<Enr_CompteGeneral>& plan)
{
    std::vector<int16_t> comptes;
    // The walk starts from the account numbered exactly 6; a chart without it gives an empty list,
    // which VerifierComptesCloture rules out beforehand by requiring that account.
    const auto classe6 =
        std::find_if(plan.begin(), plan.end(), [](const Enr_CompteGeneral& c) { return c.Numero == 6; });
    if (classe6 == plan.end()) return comptes;
    // The position in `plan` counts from 0 and record numbers from 1, hence the + 1. A rank of 0
    // means the account has no place in the sorted order.
    const int16_t rang = RangCompteTrie(ctx, static_cast<int16_t>(classe6 - plan.begin() + 1));
    if (rang == 0) return comptes;
    const int n = std::min<int>(ctx.NombreComptesG, kMaxComptesG);
    for (int k = rang; k <= n; ++k) {
        const int16_t i = ctx.OrdreComptesG[std::size_t(k)];
        if (i < 1 || i > int(plan.size())) continue;
        // Stopping here instead of skipping relies on the text order of OrdreComptesG: "70600000"
        // is below the limit and kept, while "8" is above it, as is whatever sorts after it.
        if (std::to_string(plan[std::size_t(i - 1)].Numero) > "79999999") break;
        comptes.push_back(i);
    }
    return comptes;
}

// Marks every entry as validated by reading the headers as one block, changing them in memory and
// writing the block back, so the file gets a single write. A year without entries is left alone.
Resultat validerToutes(Contexte& ctx)
{
    if (ctx.NombreEcritures <= 0) return std::nullopt;
    FichierDonnees& f = ctx.fichier(Fic_Ecritures);
    std::string octets;
    if (Resultat r = f.lireBloc(1, ctx.NombreEcritures, octets)) return r;
    constexpr std::size_t t = Disposition<Enr_Ecriture>::taille;
    for (std::size_t e = 0; e < std::size_t(ctx.NombreEcritures); ++e) {
        // Entry numbers start at 1 but offsets at 0: entry 3 has e = 2 and starts at byte 2 * t.
        auto entete = lire<Enr_Ecriture>(std::string_view(octets).substr(e * t, t));
        entete.Valide = "1";
        octets.replace(e * t, t, ecrire(entete));
    }
    return f.ecrireBloc(1, octets);
}

} // namespace

Resultat VerifierComptesCloture(const Contexte& ctx)
{
    int16_t classe6 = 0, classe7 = 0, benefice = 0, perte = 0;
    if (Resultat r = IndexCompteG(ctx, 6, classe6)) return r;
    if (Resultat r = IndexCompteG(ctx, 7, classe7)) return r;
    if (Resultat r = IndexCompteStandard(ctx, kRoleBenefice, benefice)) return r;
    if (Resultat r = IndexCompteStandard(ctx, kRolePerte, perte)) return r;
    // An index of 0 means the look-up worked but found no account; a failed look-up has already
    // returned its own error above.
    if (classe6 == 0 || classe7 == 0 || benefice == 0 || perte == 0)
        return Erreur{kMsgComptesClotureManquants, {}, {}};
    return std::nullopt;
}

static Resultat preparerClotureGroupe(Contexte& ctx, double& resultat)
{
    resultat = 0.0;
    // The accounts are checked before the first write, and the balances are rebuilt last so that
    // the sums below read them after the lines have been compacted.
    if (Resultat r = VerifierComptesCloture(ctx)) return r;
    if (Resultat r = validerToutes(ctx)) return r;
    if (Resultat r = OptimiserFichierEcritures(ctx)) return r;
    if (Resultat r = ReconstruireSoldes(ctx)) return r;

    std::vector<Enr_CompteGeneral> plan;
    if (Resultat r = LirePlanComptable(ctx, plan)) return r;
    double debits = 0.0, credits = 0.0;
    std::vector<double> slots;
    for (const int16_t i : comptesGestion(ctx, plan)) {
        if (Resultat r = LireSoldesCompte(ctx, i, 0, slots)) return r;
        double d = 0.0, c = 0.0;
        // Period 13 is left out because the closing entries are posted there; including it would
        // cancel the very amounts being measured.
        SommerPeriodes(slots, 0, 12, d, c);
        debits += d;
        credits += c;
    }
    // Credits of 1200 and debits of 900 give 300, a profit; the reverse gives -300, a loss.
    resultat = ArrondirCentimes(credits - debits);
    return std::nullopt;
}

static Resultat passerEcrituresClotureGroupe(Contexte& ctx, double resultat)
{
    // Checked again because this stage can be called on its own, separately from the preparation.
    if (Resultat r = VerifierComptesCloture(ctx)) return r;
    int16_t compteResultat = 0;
    // A result of exactly zero goes to the profit account.
    if (Resultat r = IndexCompteStandard(ctx, resultat >= 0 ? kRoleBenefice : kRolePerte, compteResultat)) return r;

    std::vector<Enr_CompteGeneral> plan;
    if (Resultat r = LirePlanComptable(ctx, plan)) return r;
    const std::vector<int16_t> comptes = comptesGestion(ctx, plan);

    Enr_Ecriture entete;
    entete.Date = ctx.ExerciceCourant.DateFin;
    entete.Periode = 13;
    entete.Piece = "CLOTUR";
    entete.Journal = 1;
    entete.Libelle = "Ecriture de clôture d'exercice";
    entete.Valide = "1";

    // Every entry is built before the first write, so that a year without room
    // for them is refused with nothing written.
    std::vector<EcritureAPasser> ecritures;
    std::vector<double> slots;
    for (int16_t s = 1; s <= ctx.NombreSecteurs; ++s) {
        for (const int16_t i : comptes) {
            const int32_t numero = plan[std::size_t(i - 1)].Numero;
            if (!EstCompteDetail(numero)) continue;
            if (Resultat r = LireSoldesCompte(ctx, i, s, slots)) return r;
            double d = 0.0, c = 0.0;
            SommerPeriodes(slots, 0, 12, d, c);
            d = ArrondirCentimes(d);
            c = ArrondirCentimes(c);
            // Both sides are rounded before this test, so a tiny remainder left by adding doubles
            // does not produce an entry.
            if (d == 0.0 && c == 0.0) continue;

            EcritureAPasser a;
            a.entete = entete;
            Enr_LigneEcriture l;
            l.CompteG = i;
            l.Reference = "CLOTURE ";
            l.Lettrage = "   ";
            l.Secteur = s;
            l.Libelle = entete.Libelle;
            // Sides are swapped so that the account ends at zero on balance. With d = 500 and c =
            // 20, it gets a credit of 500 and a debit of 20; net is -480, so the result account is
            // debited 480 and both sides of the entry total 500.
            if (d != 0.0) { l.Debit = 0.0; l.Credit = d; a.lignes.push_back(l); }
            if (c != 0.0) { l.Debit = c; l.Credit = 0.0; a.lignes.push_back(l); }
            l.CompteG = compteResultat;
            l.Libelle = "Solde du compte " + NumeroCompteCourt(numero);
            const double net = ArrondirCentimes(c - d);
            if (net >= 0) { l.Debit = 0.0; l.Credit = net; }
            else { l.Debit = -net; l.Credit = 0.0; }
            a.lignes.push_back(l);
            ecritures.push_back(std::move(a));
        }
    }
    // Called even when no account had a balance: an empty batch posts nothing and the year is
    // still closed below.
    if (Resultat r = PasserEcrituresGroupees(ctx, ecritures, 2)) return r;

    ctx.ExerciceCourant.Cloture = "1";
    ctx.ExerciceCourant.DateValidation = ctx.ExerciceCourant.DateFin;
    // CleValidation is the key form of DateValidation held in `ctx`; the two have to change
    // together.
    ctx.CleValidation = CleDate(ctx.ExerciceCourant.DateValidation);
    return EcrireExercice(ctx, ctx.NumeroExercice, ctx.ExerciceCourant);
}

// Hands the result computed by the first stage to the second, whose choice of account depends on
// its sign. Both stages open their own guard inside the one held by CloturerExercice.
static Resultat cloturerExerciceGroupe(Contexte& ctx, double& resultat)
{
    if (Resultat r = PreparerCloture(ctx, resultat)) return r;
    return PasserEcrituresCloture(ctx, resultat);
}

Resultat PreparerCloture(Contexte& ctx, double& resultat)
{
    GardeEcritures garde(ctx);
    if (Resultat r = preparerClotureGroupe(ctx, resultat)) return r;
    return garde.valider();
}

Resultat PasserEcrituresCloture(Contexte& ctx, double resultat)
{
    GardeEcritures garde(ctx);
    if (Resultat r = passerEcrituresClotureGroupe(ctx, resultat)) return r;
    return garde.valider();
}

Resultat CloturerExercice(Contexte& ctx, double& resultat)
{
    GardeEcritures garde(ctx);
    if (Resultat r = cloturerExerciceGroupe(ctx, resultat)) return r;
    return garde.valider();
}
