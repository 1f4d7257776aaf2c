/*
 * Builds a year's opening entries in memory, posts them as one batch, marks the year, then
 * rebuilds the balances and computes the depreciation of each fixed asset. The entries come from
 * the period 0 amounts of each account and sector, so they are read before the posting and the
 * rebuild change them. PasserEcrituresOuverture runs the whole sequence under one GardeEcritures
 * and calls valider() only when every step has succeeded.
 */
#include "ledger/a_nouveaux.h"

#include "storage/transaction_fichiers.h"
#include "ledger/comptes.h"
#include "storage/contexte.h"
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

#include <vector>

namespace {

constexpr int kMsgExercicePrecedentOuvert = 58;
constexpr int kMsgCompteOuvertureManquant = 59;
constexpr int kRoleOuverture = 89;

} // namespace

static Resultat passerEcrituresOuvertureGroupe(Contexte& ctx, int& ecrituresPassees)
{
    ecrituresPassees = 0;
    Enr_Exercice precedent;
    if (ctx.NumeroExercice > 1)
        if (Resultat r = LireExercice(ctx, int16_t(ctx.NumeroExercice - 1), precedent)) return r;
    // Year 1 has no predecessor to read and is refused with the same message as a previous year
    // still open.
    if (ctx.NumeroExercice <= 1 || precedent.Cloture != "1") return Erreur{kMsgExercicePrecedentOuvert, {}, {}};
    int16_t contrepartie = 0;
    if (Resultat r = IndexCompteStandard(ctx, kRoleOuverture, contrepartie)) return r;
    if (contrepartie == 0) return Erreur{kMsgCompteOuvertureManquant, {}, {}};

    std::vector<Enr_CompteGeneral> plan;
    if (Resultat r = LirePlanComptable(ctx, plan)) return r;

    Enr_Ecriture entete;
    entete.Date = ctx.ExerciceCourant.DateDebut;
    // passer() copies this period into the lines, which is why they do not set it themselves.
    entete.Periode = 0;
    entete.Piece = "OUVERT";
    entete.Journal = 1;
    entete.Libelle = "Ecriture d'ouverture d'exercice";
    entete.Valide = "1";

    // Built from the carried balances before anything is written: the
    // postings change the balances, and a year without room is refused whole.
    std::vector<EcritureAPasser> ecritures;
    std::vector<double> slots;
    const int n = std::min<int>(ctx.NombreComptesG, kMaxComptesG);
    for (int16_t s = 1; s <= ctx.NombreSecteurs; ++s) {
        for (int k = 1; k <= n; ++k) {
            // OrdreComptesG is counted from 1 and yields a record number of the chart, hence the i
            // - 1 when indexing `plan`.
            const int16_t i = ctx.OrdreComptesG[std::size_t(k)];
            if (i < 1 || i > int(plan.size())) continue;
            const int32_t numero = plan[std::size_t(i - 1)].Numero;
            const std::string court = NumeroCompteCourt(numero);
            // The first digit, compared as a character, decides the class: '6' and above stay out
            // of the opening.
            if (court.empty() || court[0] >= '6') continue;
            if (Resultat r = LireSoldesCompte(ctx, i, s, slots)) return r;
            const double d = ArrondirCentimes(slots[0]);
            const double c = ArrondirCentimes(slots[1]);
            if (d == 0.0 && c == 0.0) continue;

            EcritureAPasser a;
            a.entete = entete;
            Enr_LigneEcriture l;
            l.CompteG = i;
            l.Reference = "OUVERTUR";
            l.Lettrage = "   ";
            l.Secteur = s;
            l.Libelle = entete.Libelle;
            // Both sides are kept rather than netted, and the counterpart balances them. With d =
            // 100 and c = 30, the account gets a debit line of 100 and a credit line of 30; net is
            // -70, so the opening account is credited 70 and each side totals 100.
            if (d != 0.0) { l.Debit = d; l.Credit = 0.0; a.lignes.push_back(l); }
            if (c != 0.0) { l.Debit = 0.0; l.Credit = c; a.lignes.push_back(l); }
            l.CompteG = contrepartie;
            l.Libelle = "Report solde compte " + court;
            const double net = ArrondirCentimes(c - d);
            // When d equals c, net is 0 and the counterpart line is still written, with two zero
            // amounts.
            if (net >= 0) { l.Debit = net; l.Credit = 0.0; }
            else { l.Debit = 0.0; l.Credit = -net; }
            a.lignes.push_back(l);
            ecritures.push_back(std::move(a));
        }
    }
    if (!ecritures.empty())
        if (Resultat r = PasserEcrituresGroupees(ctx, ecritures, 1)) return r;
    ecrituresPassees = int(ecritures.size());

    // Set only once every entry is written: an interrupted run leaves the year
    // without opening entries, and the carry still shows. The rebuild then
    // replaces the carry with the entries (none when nothing was carried).
    ctx.ExerciceCourant.Ouverture = "1";
    if (Resultat r = EcrireExercice(ctx, ctx.NumeroExercice, ctx.ExerciceCourant)) return r;
    if (Resultat r = ReconstruireSoldes(ctx)) return r;

    if (Resultat r = OuvrirFichier(ctx, Fic_Immobilisations)) return r;
    FermerFichier(ctx, Fic_Immobilisations);
    // Read after the file has been opened, then held so that the loop's bound stays fixed.
    const int16_t immos = ctx.NombreImmobilisations;
    for (int16_t m = 1; m <= immos; ++m)
        if (Resultat r = CalculerDotationImmo(ctx, m)) return r;
    return std::nullopt;
}

Resultat PasserEcrituresOuverture(Contexte& ctx, int& ecrituresPassees)
{
    GardeEcritures garde(ctx);
    if (Resultat r = passerEcrituresOuvertureGroupe(ctx, ecrituresPassees)) return r;
    return garde.valider();
}
