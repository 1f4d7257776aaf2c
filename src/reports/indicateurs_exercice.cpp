/*
 * Builds the dashboard's rows from two sources: counters already held in the context, which are
 * merely formatted, and balances, which are read from the files on request. IndicateursComptes
 * loads the chart and its balances once into a PlanSoldes, then the section builders append their
 * rows to the same vector in display order. The customers' total comes from a separate scan of the
 * customer file, block by block. Balances are debits minus credits, so product accounts change
 * sign before they are shown. An error stops the build and leaves the rows added so far in the
 * vector, so the result must be tested before the rows are used.
 */
#include "reports/indicateurs_exercice.h"

#include "storage/enr_client.h"

#include "common/texte.h"
#include "ledger/comptes.h"
#include "reports/balance_analytique.h"
#include "reports/soldes_secteur.h"
#include "storage/contexte.h"
#include "storage/controle_ventes.h"
#include "storage/registre.h"

#include <algorithm>
#include <bit>
#include <cmath>
#include <cstring>

namespace {

// Only the balance of each customer record is read, in place, rather than
// decoding the 620 bytes of every record.
constexpr int kTailleClient = int(Disposition<Enr_Client>::taille);
// Bounds the memory of the scan whatever the size of the file: 2500 records are read as blocks of
// 1024, 1024 and 452.
constexpr int64_t kClientsParLecture = 1024;

LigneTableau titre(const std::string& texte)
{
    LigneTableau l;
    l.genre = LigneTableau::Genre::Titre;
    l.libelle = texte;
    return l;
}

LigneTableau espace()
{
    LigneTableau l;
    l.genre = LigneTableau::Genre::Espace;
    l.hauteur = 100;
    return l;
}

// The link follows from the key: with an empty `cle` the row is a plain count, so callers have no
// flag to set.
LigneTableau compte(int nombre, const std::string& libelle, const std::string& cle, int hauteur,
                    const std::string& image = {})
{
    LigneTableau l;
    l.code = std::to_string(nombre);
    l.libelle = libelle;
    l.cle = cle;
    l.lienLibelle = !cle.empty();
    l.hauteur = hauteur;
    l.image = image;
    return l;
}

// Unlike compte(), a key does not make a link here. The caller sets lienCode or lienLibelle,
// because account rows open from column 1 and the other rows from column 2.
LigneTableau figure(const std::string& code, const std::string& libelle, double montant, const std::string& cle = {})
{
    LigneTableau l;
    l.code = code;
    l.libelle = libelle;
    l.montant = ArrondirCentimes(montant);
    l.cle = cle;
    return l;
}

// Numbers are compared as text, so "51200000" matches "51" whatever its length; an empty list
// matches nothing.
bool commencePar(const std::string& numero, std::initializer_list<const char*> prefixes)
{
    for (const char* p : prefixes)
        if (numero.starts_with(p)) return true;
    return false;
}

// Debits minus credits of periods p1 to p2 over the account at `rang` and every
// account beneath it.
double soldeBranche(const PlanSoldes& plan, std::size_t rang, int p1, int p2)
{
    double d = 0.0, c = 0.0;
    plan.sommerBranche(rang, p1, p2, d, c);
    return ArrondirCentimes(d - c);
}

// Sums the account's own slots, without the accounts beneath it. Loops that walk the whole chart
// need this form: soldeBranche would count a detail account again under each of its parents.
double soldeCompte(const PlanSoldes& plan, std::size_t rang, int p1, int p2)
{
    double d = 0.0, c = 0.0;
    plan.sommerCompte(rang, p1, p2, d, c);
    return ArrondirCentimes(d - c);
}

// Sums from period 0, so that the balance brought forward is part of the cash figure; the result
// and sales sections start at period 1 and show the movements of the year.
void tresorerie(const PlanSoldes& plan, std::vector<LigneTableau>& lignes)
{
    lignes.push_back(titre("Comptes de trésorerie"));
    for (std::size_t k = 0; k < plan.comptes.size(); ++k) {
        const CompteSoldes& c = plan.comptes[k];
        // A length of 8 keeps the detail accounts; shorter numbers head a group of accounts and
        // are not listed.
        if (c.numero.size() != 8 || !commencePar(c.numero, {"51", "53"})) continue;
        const double s = soldeCompte(plan, k, 0, 12);
        // A balance of one cent either way counts as nil: 0.01 gives no row, 0.02 gives one.
        if (std::abs(s) <= 0.01) continue;
        LigneTableau l = figure(NumeroCompteCourt(c.compte.Numero), droiteSansBlancs(c.compte.Libelle), s, c.numero);
        // The short number is displayed, while the key keeps the full number that the link needs.
        l.lienCode = true;
        lignes.push_back(l);
    }
}

// Charges and products are summed over every account of classes 6 and 7, so
// the year's result is right even when the chart has no class account; the
// class rows themselves show only under their class account.
void compteDeResultat(const Contexte& ctx, const PlanSoldes& plan, std::vector<LigneTableau>& lignes)
{
    lignes.push_back(titre("Compte de résultat"));
    double charges = 0.0, produits = 0.0;
    for (std::size_t k = 0; k < plan.comptes.size(); ++k) {
        // Reading the first character is valid because LirePlanSoldes drops numbers that are zero
        // or negative, so the text has at least one digit.
        const char classe = plan.comptes[k].numero[0];
        // Products are normally credits: debits of 100 and credits of 1600 give a balance of
        // -1500, which the subtraction turns into +1500. Charges keep their sign.
        if (classe == '6') charges += soldeCompte(plan, k, 1, 12);
        else if (classe == '7') produits -= soldeCompte(plan, k, 1, 12);
    }
    // Each term is already rounded, but adding many doubles drifts again, so the totals are
    // rounded before they are shown and subtracted.
    charges = ArrondirCentimes(charges);
    produits = ArrondirCentimes(produits);
    for (const char* classe : {"6", "7"}) {
        const std::size_t rang = plan.rangDe(classe);
        if (rang == std::string::npos) continue;
        lignes.push_back(figure(classe, droiteSansBlancs(plan.comptes[rang].compte.Libelle),
                                classe[0] == '6' ? charges : produits));
    }
    // A profit is positive: products of 1500 and charges of 1200 show 300, the reverse shows -300.
    lignes.push_back(figure("", "Résultat de l'exercice", produits - charges));

    double r = 0.0;
    // The row appears when the calculation succeeds and gives more than half a cent; otherwise it
    // is left out and the other figures still show.
    if (!ResultatAnalytique(ctx, 1, 12, r) && std::abs(r) > 0.005) {
        LigneTableau l = figure("", "Résultat analytique", r, "<BAL_A>");
        l.lienLibelle = true;
        lignes.push_back(l);
    }
}

// Gives one row per 754 or 756 account for the year, but a single total of those accounts for the
// current month. `mois` is 0 when today falls in no period of the year; the month's figures then
// stay at 0 and their rows drop out.
void associationEtVentes(const Contexte& ctx, const PlanSoldes& plan, std::vector<LigneTableau>& lignes)
{
    const int mois = PeriodeDuMoisCourant(ctx);
    lignes.push_back(titre("Gestion associative - ventes"));
    double duMois = 0.0;
    for (std::size_t k = 0; k < plan.comptes.size(); ++k) {
        const CompteSoldes& c = plan.comptes[k];
        if (c.numero.size() != 8 || !commencePar(c.numero, {"754", "756"})) continue;
        const double produit = -soldeCompte(plan, k, 1, 12);
        // Added before the test on the year's amount, so an account whose year nets to nil still
        // counts in the month: +50 in March and -50 in May must show -50 in May.
        if (mois > 0) duMois -= soldeCompte(plan, k, mois, mois);
        if (std::abs(produit) <= 0.01) continue;
        LigneTableau l = figure(NumeroCompteCourt(c.compte.Numero), droiteSansBlancs(c.compte.Libelle), produit,
                                c.numero);
        l.lienCode = true;
        lignes.push_back(l);
    }
    duMois = ArrondirCentimes(duMois);
    if (std::abs(duMois) > 0.01) lignes.push_back(figure("754-756", "Dons et cotisations de ce mois", duMois));

    // Both sales rows hang on account "70" being in the chart; without it the section ends here.
    const std::size_t ventes = plan.rangDe("70");
    if (ventes == std::string::npos) return;
    // The branch sum takes "70" and every account whose number begins with it, negated so that
    // sales read as positive.
    const double annee = -soldeBranche(plan, ventes, 1, 12);
    const double venteMois = mois > 0 ? -soldeBranche(plan, ventes, mois, mois) : 0.0;
    if (std::abs(annee) > 0.01) {
        lignes.push_back(espace());
        lignes.push_back(figure("70", "Ventes de l'exercice", annee));
    }
    if (std::abs(venteMois) > 0.01) {
        LigneTableau l = figure("70", "Ventes de ce mois", venteMois, "<RFM>");
        l.lienLibelle = true;
        lignes.push_back(l);
    }
}

} // namespace

std::string TitreIndicateurs(const Contexte& ctx)
{
    const std::string code = ctx.DossierCommercialCourant.Code;
    std::string t = "Indicateurs de l'exercice N° " + std::to_string(ctx.NumeroExercice) + " - Dossier " + code;
    if (code != ctx.SuffixeDossier) t += " / " + ctx.SuffixeDossier;
    return t;
}

// The two flags are texts: "1" reads as OUI, anything else, an empty text included, as NON.
std::vector<std::pair<std::string, std::string>> EtatExercice(const Contexte& ctx)
{
    const Enr_Exercice& e = ctx.ExerciceCourant;
    return {
        {"Données de l'exercice", ""},
        {"Exercice du " + e.DateDebut + " au " + e.DateFin + " validé jusqu'au ", e.DateValidation},
        {"Ecritures d'ouverture", e.Ouverture == "1" ? "OUI" : "NON"},
        {"Exercice clos", e.Cloture == "1" ? "OUI" : "NON"},
    };
}

// Works from the counters of the context without opening a file, so it cannot report an error. The
// basic rows show even at 0, while the rows behind a test appear when there is something to count.
std::vector<LigneTableau> DonneesDossier(const Contexte& ctx)
{
    std::vector<LigneTableau> l;
    l.push_back(titre("Ecritures (Liste - Recherche)"));
    l.push_back(compte(ctx.NombreEcritures, "écritures", "ECR", 330, "Picture_smalljournal"));
    l.push_back(compte(ctx.NombreLignesEcritures, "mouvements de compte", "", 330));
    l.push_back(titre("Données comptables (Listes)"));
    l.push_back(compte(ctx.NombreComptesG, "comptes généraux", "LCG", 330));
    l.push_back(compte(ctx.NombreComptesA, "comptes d'analyse", "LCA", 330));
    l.push_back(compte(ctx.NombreJournaux, "journaux", "JRN", 330, "Picture_smalljournal"));
    l.push_back(compte(ctx.NombreSecteurs, "secteurs", "LSC", 330));
    l.push_back(compte(ctx.NombreImmobilisations, "immobilisations", "IMMO", 400, "Picture_smallimmos"));
    l.push_back(titre("Synthèses"));
    l.push_back(compte(ctx.NombreDocumentsSynthese, "documents de synthèse", "SYN", 330, "Picture_smallsynthese"));
    l.push_back(compte(ctx.NombreBudgets, "budgets", "BDG", 400, "Picture_smallbudgets"));
    l.push_back(titre("Gestion associative"));
    l.push_back(compte(ctx.NombreDossiersCommerciaux, "dossiers de dons, cotisations et factures", "", 330));
    l.push_back(compte(ctx.NombreClients, "membres - donateurs (ou clients)", "REP", 420, "Picture_homme"));
    if (ctx.NombreCotisations > 0) l.push_back(compte(ctx.NombreCotisations, "dons ou cotisations", "", 330));
    if (ctx.NombreVersements > 0)
        l.push_back(compte(ctx.NombreVersements, "règlements de cotisations ou de dons", "", 330));
    // Tested on the contributions, not on the receipts: a dossier with contributions and no
    // receipt shows a row at 0.
    if (ctx.NombreCotisations > 0) l.push_back(compte(ctx.NombreRecusFiscaux, "reçus fiscaux", "RF", 400));
    l.push_back(titre("Facturation"));
    if (ctx.NombreFactures > 0) {
        l.push_back(compte(ctx.NombreFactures, "factures", "", 330));
        l.push_back(compte(ctx.NombreLignesFactures, "lignes de factures", "", 420));
    }
    if (ctx.NombreCommandes > 0) {
        l.push_back(compte(ctx.NombreCommandes, "commandes", "^t", 330, "Picture_smalltransfert"));
        l.push_back(compte(ctx.NombreLignesCommandes, "lignes de commandes", "", 420));
    }
    if (ctx.NombreArticles > 0) l.push_back(compte(ctx.NombreArticles, "articles", "ART", 330));
    // Repeats the customer row of the association section, with the same count and key but the
    // wording of invoicing, once an invoice or an order exists.
    if (ctx.NombreFactures > 0 || ctx.NombreCommandes > 0)
        l.push_back(compte(ctx.NombreClients, "clients (ou membres - donateurs)", "REP", 420, "Picture_homme"));
    if (ctx.NombreRecouvrements > 0) l.push_back(compte(ctx.NombreRecouvrements, "recouvrements", "", 330));
    if (ctx.NombreAcomptes > 0) l.push_back(compte(ctx.NombreAcomptes, "acomptes", "", 420));
    if (ctx.NombreMouvementsStock > 0) l.push_back(compte(ctx.NombreMouvementsStock, "mouvements de stock", "", 330));
    // Testing the last row is enough: every earlier section has at least one row added without a
    // condition, so no other title can be left without rows.
    if (l.back().genre == LigneTableau::Genre::Titre) l.pop_back();
    return l;
}

// Remembers whether the file was open on entry, to leave it in the same state. Once it is open,
// errors are kept in `erreur` instead of being returned, so that every path reaches the closing
// below.
Resultat SoldeClients(Contexte& ctx, double& total)
{
    total = 0.0;
    const bool ouvert = ctx.fichier(Fic_Clients).estOuvert();
    if (!ouvert)
        if (Resultat r = OuvrirFichier(ctx, Fic_Clients)) return r;
    const FichierDonnees& f = ctx.fichier(Fic_Clients);
    Resultat erreur;
    // The balance is picked at a fixed offset in each record, so with another record length the
    // reads would land on the wrong bytes. The scan is refused before it starts.
    if (f.longueur() != kTailleClient) {
        erreur = Erreur{kMsgErreurInterne, {}, "taille d'enregistrement inattendue : " + f.chemin().string()};
    } else {
        int64_t n = 0;
        erreur = f.nombre(n);
        std::string octets;
        for (int64_t premier = 1; premier <= n && !erreur; premier += kClientsParLecture) {
            // Record numbers start at 1 and the last block is cut short: with 2500 records, the
            // block starting at 2049 holds 452.
            const int64_t nombre = std::min(kClientsParLecture, n - premier + 1);
            erreur = f.lireBloc(premier, nombre, octets);
            for (int64_t i = 0; !erreur && i < nombre; ++i) {
                // Record i of the block begins at i times the record size, and the balance lies at
                // its own offset from there.
                const auto* p = reinterpret_cast<const uint8_t*>(octets.data() + i * kTailleClient + OffsetClient::Solde);
                const double solde = std::bit_cast<double>(codec::lireEntier<uint64_t>(p));
                // A balance that is no amount is named, never summed.
                if (std::isfinite(solde) && std::fabs(solde) <= kCumulMaxVentes) total += solde;
                else erreur = ErreurDommage({f.chemin().filename().string(), premier + i, "Solde"});
            }
        }
    }
    // Closes what this function opened, after an error too; a file the caller had open stays open.
    if (!ouvert) FermerFichier(ctx, Fic_Clients);
    // A partial sum is not handed out: after an error the total is 0.
    total = erreur ? 0.0 : ArrondirCentimes(total);
    return erreur;
}

Resultat IndicateursComptes(Contexte& ctx, std::vector<LigneTableau>& lignes)
{
    lignes.clear();
    PlanSoldes plan;
    if (Resultat r = LirePlanSoldes(ctx, plan)) return r;
    tresorerie(plan, lignes);
    compteDeResultat(ctx, plan, lignes);
    associationEtVentes(ctx, plan, lignes);

    lignes.push_back(espace());
    const std::string code = ctx.DossierCommercialCourant.Code;
    double clients = 0.0;
    if (Resultat r = SoldeClients(ctx, clients)) return r;
    // A nil balance gives no row, whereas the two lists below are offered in every case and carry
    // no amount.
    if (std::abs(clients) > 0.01) {
        LigneTableau l = figure("", "Solde compte usagers " + code, clients, "<SCL>");
        l.lienLibelle = true;
        lignes.push_back(l);
    }
    for (const auto& [libelle, cle] : {std::pair{"Liste des cotisations non soldées ", "<CNS>"},
                                       std::pair{"Liste des factures non soldées ", "<FNS>"}}) {
        LigneTableau l;
        l.libelle = libelle + code;
        l.cle = cle;
        l.lienLibelle = true;
        l.image = "Picture_care";
        lignes.push_back(l);
    }
    return std::nullopt;
}
