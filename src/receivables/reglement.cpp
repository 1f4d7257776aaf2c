/*
 * Turns the amount due and the amount received into the accounts, signed amounts and entry lines
 * of a payment. DefinirMontantsReglement produces three amounts that sum to zero;
 * LignesEcritureReglement makes the entry lines from them, and MontantRegle reads the same amounts
 * back as what the document has been paid. Nothing is kept between calls, so the caller must fill
 * the accounts and amounts before asking for lines or for the settled amount.
 */
#include "receivables/reglement.h"

#include "common/texte.h"
#include "storage/catalogues.h"
#include "storage/contexte.h"

#include <cmath>

bool AuMoinsUnCentime(double montant) { return std::fabs(montant) >= 0.01 - kToleranceMontant; }

bool MontantNul(double montant) { return std::fabs(montant) < kToleranceMontant; }

bool AjoutReglementPermis(const Contexte& ctx)
{
    return ctx.ExerciceCourant.DateFin != ctx.ExerciceCourant.DateValidation;
}

double EcartReglement(double du, double recu) { return ArrondirCentimes(du - recu); }

Resultat CompteEcartPropose(const Contexte& ctx, PropositionEcart proposition, double ecart,
                            std::string_view compteRegle, std::optional<std::string>& compte)
{
    compte.reset();
    if (proposition == PropositionEcart::Aucune) {
        if (MontantNul(ecart)) compte = std::string(compteRegle);
        return std::nullopt;
    }
    // Catalogue texts 86 and 85 hold the accounts of small shortfalls and surpluses.
    int message = 0;
    // A shortfall of 0.60 selects text 86, a surplus of 0.60 (ecart -0.60) text 85, and the margin
    // lets exactly 1.00 qualify. A nil difference, or one beyond 1.00, leaves 0 and so proposes
    // the settled account.
    if (ecart >= -kToleranceMontant) {
        if (ecart > kToleranceMontant && ecart <= 1.0 + kToleranceMontant) message = 86;
    } else if (ecart >= -1.0 - kToleranceMontant) {
        message = 85;
    }
    if (message == 0) {
        compte = std::string(compteRegle);
        return std::nullopt;
    }
    std::string texte;
    if (Resultat r = TexteMessage(ctx, message, "", "", texte)) return r;
    compte = ChampTexte(texte, 1, "");
    return std::nullopt;
}

void DefinirMontantsReglement(LignesReglement& lignes, double du, double recu)
{
    lignes.montants[0] = ArrondirCentimes(-du);
    lignes.montants[1] = ArrondirCentimes(recu);
    // Taking the difference from the two rounded amounts keeps the sum at zero: 100.00 due and
    // 99.40 received give -100.00, 99.40 and 0.60.
    lignes.montants[2] = ArrondirCentimes(-lignes.montants[0] - lignes.montants[1]);
    if (MontantNul(lignes.montants[2])) {
        lignes.montants[2] = 0.0;
        lignes.compteA = 0;
    }
}

// A difference left on the settled account reduces the result: -100.00 and 0.60 there give 99.40,
// whereas 0.60 on another account gives 100.00.
double MontantRegle(const std::array<int16_t, 3>& comptes, const std::array<double, 3>& montants, int16_t compteRegle)
{
    double total = 0.0;
    for (std::size_t i = 0; i < 3; ++i)
        if (comptes[i] == compteRegle) total += montants[i];
    return ArrondirCentimes(-total);
}

std::vector<Enr_LigneEcriture> LignesEcritureReglement(const LignesReglement& l, std::string_view reference,
                                                       std::string_view libelle)
{
    // On the same account the difference is merged into the first line, which becomes a single
    // credit of 99.40 rather than a credit of 100.00 and a debit of 0.60.
    const bool ecartSurRegle = l.comptes[2] == l.comptes[0];
    const bool troisLignes = !ecartSurRegle && !MontantNul(l.montants[2]);
    std::vector<Enr_LigneEcriture> lignes;
    const auto ajouter = [&](int16_t compte, int16_t secteur, int16_t compteA, double montant) {
        Enr_LigneEcriture ligne;
        ligne.CompteG = compte;
        ligne.Secteur = secteur;
        ligne.CompteA = compteA;
        ligne.Reference = std::string(reference);
        ligne.Libelle = std::string(libelle);
        ligne.Lettrage = "   ";
        montant = ArrondirCentimes(montant);
        if (montant > 0) ligne.Debit = montant;
        else ligne.Credit = ArrondirCentimes(-montant);
        lignes.push_back(ligne);
    };
    ajouter(l.comptes[0], l.secteurs[0], 0, ecartSurRegle ? l.montants[0] + l.montants[2] : l.montants[0]);
    ajouter(l.comptes[1], l.secteurs[1], 0, l.montants[1]);
    if (troisLignes) ajouter(l.comptes[2], l.secteurs[2], l.compteA, l.montants[2]);
    return lignes;
}
