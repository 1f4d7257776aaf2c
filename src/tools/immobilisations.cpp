/*
 * Checks a fixed asset typed into a form, saves it with its depreciation entry and works out the
 * figures shown for it. EnregistrerImmobilisation passes a copy of the record through
 * VerifierSaisieImmo, turns the typed codes into indexes, writes the record and then calls
 * PasserEcritureDotation, all under one GardeEcritures. The array Dotations links these steps:
 * slot 0 holds the amount carried forward and slot k the charge of fiscal year k. Their sum up to
 * the current year may not exceed Valeur by a cent or more.
 */
#include "tools/immobilisations.h"

#include "common/dates.h"
#include "common/texte.h"
#include "ledger/comptes.h"
#include "ledger/dotations.h"
#include "storage/catalogues.h"
#include "storage/contexte.h"
#include "storage/enr_ecriture.h"
#include "storage/registre.h"
#include "storage/transaction_fichiers.h"

#include <algorithm>
#include <cmath>

namespace {

constexpr int kMsgReportTropGrand = 3;
constexpr int kMsgDureeIncorrecte = 4;
constexpr int kMsgDotationTropGrande = 5;
constexpr int kMsgDateCessionIncorrecte = 6;
constexpr int kMsgCompteAInconnu = 9;
constexpr int kMsgCompteInconnu = 10;
constexpr int kMsgSecteurInconnu = 12;
constexpr int kMsgMontantIncorrect = 13;
constexpr int kMsgCodeIncorrect = 33;
constexpr int kMsgDateIncorrecte = 35;
constexpr int kMsgJournalInconnu = 36;
constexpr int kMsgPasUnNombre = 200;
constexpr int kTexteRacineAmortissements = 113;
constexpr double kMontantMaximal = 999999999.99;

// Keeps the year number usable as a slot of Dotations: -1 gives 0 and 120 gives 99.
std::size_t exerciceCourant(const Contexte& ctx) { return std::size_t(std::clamp<int>(ctx.NumeroExercice, 0, 99)); }

// An amount field: numeric and within the largest amount; rewritten "#0.00"
// and taken at the value of that text, so to the cent.
bool lireMontantChamp(std::string& texte, double& valeur)
{
    if (!EstNumerique(texte)) return false;
    const double v = ArrondirCentimes(LireMontant(texte));
    // The limit applies to the absolute value, so negative amounts pass this test too. On a
    // refusal neither the text nor the value has been changed.
    if (std::fabs(v) > kMontantMaximal) return false;
    texte = FormaterNombre(v, "#0.00");
    valeur = v;
    return true;
}

// The number of records comes from the context, not from the file, and a negative one counts as 0.
// Record n lands at index n - 1.
Resultat lireTous(Contexte& ctx, std::vector<Enr_Immobilisation>& tous)
{
    if (Resultat r = OuvrirFichier(ctx, Fic_Immobilisations)) return r;
    tous.assign(std::size_t(std::max<int16_t>(ctx.NombreImmobilisations, 0)), {});
    Resultat r;
    for (int16_t n = 1; n <= ctx.NombreImmobilisations && !r; ++n)
        r = ctx.fichier(Fic_Immobilisations).lire(n, tous[std::size_t(n - 1)]);
    FermerFichier(ctx, Fic_Immobilisations);
    return r;
}

} // namespace

// Codes are compared on eight characters, padded with blanks, and case counts: "AB" finds a stored
// "AB" followed by six blanks, and a longer code is cut. The first match wins. When nothing
// matches, the result is success with numero at 0, so callers must test both.
Resultat NumeroImmobilisation(Contexte& ctx, std::string_view code, int16_t& numero)
{
    numero = 0;
    std::string cherche(code.substr(0, std::min<std::size_t>(code.size(), 8)));
    cherche.resize(8, ' ');
    std::vector<Enr_Immobilisation> tous;
    if (Resultat r = lireTous(ctx, tous)) return r;
    for (std::size_t k = 0; k < tous.size(); ++k) {
        std::string c = tous[k].CodeImmo;
        c.resize(8, ' ');
        if (c == cherche) {
            numero = int16_t(k + 1);
            break;
        }
    }
    return std::nullopt;
}

Resultat LireImmobilisation(Contexte& ctx, int16_t numero, Enr_Immobilisation& immo)
{
    if (Resultat r = OuvrirFichier(ctx, Fic_Immobilisations)) return r;
    Resultat r = ctx.fichier(Fic_Immobilisations).lire(numero, immo);
    FermerFichier(ctx, Fic_Immobilisations);
    return r;
}

// Blank codes are kept, so the code at index k belongs to record k + 1.
Resultat CodesImmobilisations(Contexte& ctx, std::vector<std::string>& codes)
{
    codes.clear();
    std::vector<Enr_Immobilisation> tous;
    if (Resultat r = lireTous(ctx, tous)) return r;
    for (const Enr_Immobilisation& i : tous) codes.push_back(droiteSansBlancs(i.CodeImmo));
    return std::nullopt;
}

// Each accepted value goes straight into immo, and its rewritten text into s, so a refusal leaves
// both partly updated; pass a copy of the record if the old one must survive. The order matters:
// Valeur has to be read before the carry-forward and the charges are compared with it.
Resultat VerifierSaisieImmo(const Contexte& ctx, SaisieImmo& s, Enr_Immobilisation& immo, ChampImmo* fautif)
{
    using Z = ChampImmo::Zone;
    const auto refus = [&](Z zone, int onglet, int message) -> Resultat {
        if (fautif) *fautif = ChampImmo{zone, 0, onglet};
        return Erreur{message, {}, {}};
    };
    const std::optional<std::string> service = LireDate(s.miseEnService);
    if (!service) return refus(Z::MiseEnService, 0, kMsgDateIncorrecte);
    s.miseEnService = *service;
    immo.MiseEnService = *service;

    if (!lireMontantChamp(s.valeur, immo.Valeur)) return refus(Z::Valeur, 0, kMsgMontantIncorrect);

    if (!EstNumerique(s.duree)) return refus(Z::Duree, 0, kMsgPasUnNombre);
    // Rounding comes before the range test: 1200.4 becomes 1200 and passes, 1200.5 becomes 1201
    // and is refused. A duration of 0 is accepted.
    const double duree = std::round(LireMontant(s.duree));
    if (duree < 0 || duree > 1200) return refus(Z::Duree, 0, kMsgDureeIncorrecte);
    s.duree = std::to_string(int(duree));
    immo.DureeMois = int16_t(duree);

    immo.Etat = uint8_t(std::clamp(s.etat, 0, 4));
    if (immo.Etat == 0) {
        // State 0 erases any earlier disposal date; every other state requires a readable one.
        immo.DateCession = "        ";
    } else {
        const std::optional<std::string> cession = LireDate(s.dateCession);
        if (!cession) return refus(Z::DateCession, 0, kMsgDateIncorrecte);
        s.dateCession = *cession;
        immo.DateCession = *cession;
        const int32_t cle = CleDate(*cession);
        // A date that can still be changed must fall after the last validated day and inside the
        // fiscal year, both ends included. One that cannot be changed only has to be readable.
        if (s.dateCessionModifiable &&
            (cle <= ctx.CleValidation || cle < ctx.CleDebutExercice || cle > ctx.CleFinExercice))
            return refus(Z::DateCession, -1, kMsgDateCessionIncorrecte);
    }

    if (!lireMontantChamp(s.report, immo.Dotations[0])) return refus(Z::Report, 1, kMsgMontantIncorrect);
    // The carry-forward may equal the value: for 1000.00, a carry of 1000.00 passes and 1000.01 is
    // refused. Rounding the difference keeps binary residue from deciding.
    if (ArrondirCentimes(immo.Dotations[0] - immo.Valeur) >= 0.01) return refus(Z::Report, 1, kMsgReportTropGrand);

    // An empty charge counts as zero instead of going blank into the numeric test.
    if (sansBlancs(s.dotationExercice).empty()) s.dotationExercice = "0.00";
    const std::size_t k = exerciceCourant(ctx);
    if (!lireMontantChamp(s.dotationExercice, immo.Dotations[k]))
        return refus(Z::DotationExercice, 1, kMsgMontantIncorrect);
    double cumul = 0.0;
    // Only the slots up to the current year count. With a value of 1000.00, a carry of 400.00 and
    // charges of 300.00 and 300.00 just fit; one more cent is refused.
    for (std::size_t i = 0; i <= k; ++i) cumul += immo.Dotations[i];
    if (ArrondirCentimes(cumul - immo.Valeur) >= 0.01) return refus(Z::DotationExercice, 1, kMsgDotationTropGrande);
    return std::nullopt;
}

double ReportParDefaut(const Contexte& ctx, const Enr_Immobilisation& immo)
{
    // The rate is per month: 12000.00 over 60 months gives 200.00. A duration of 0 gives a rate of
    // 0 and avoids the division.
    const double taux = immo.DureeMois == 0 ? 0.0 : immo.Valeur / immo.DureeMois;
    const double report = ArrondirCentimes(DotationProrata(ctx, immo.MiseEnService, ctx.ExerciceCourant.DateDebut, taux));
    // The cap matters for an asset in service longer than its duration, whose prorata could exceed
    // its value.
    return std::min(report, immo.Valeur);
}

Resultat LireEtatEcritureImmo(const Contexte& ctx, int16_t numero, EtatEcritureImmo& etat)
{
    etat = {};
    // Validation up to the end of the year blocks the entry even when none exists yet, so this is
    // set before the lookup.
    etat.bloquee = ctx.CleValidation == ctx.CleFinExercice;
    int32_t ecriture = 0;
    Enr_Ecriture entete;
    if (Resultat r = ChercherEcritureDotation(ctx, numero, ecriture, entete)) return r;
    if (ecriture == 0) return std::nullopt;
    // The lines of an entry are one continuous range. A first line below 1 ends the loop at once.
    for (int32_t l = entete.PremiereLigne; l >= 1 && l <= entete.DerniereLigne; ++l) {
        Enr_LigneEcriture ligne;
        if (Resultat r = ctx.fichier(Fic_LignesEcritures).lire(l, ligne)) return r;
        std::string lettrage = droiteSansBlancs(ligne.Lettrage);
        if (lettrage.empty()) continue;
        ++etat.lignesLettrees;
        etat.lettrees.push_back({ligne.CompteG, std::move(lettrage)});
    }
    // This can only add a block, never lift the one set above. A single lettered line is enough,
    // as is any validation mark other than "0".
    if (etat.lignesLettrees > 0 || entete.Valide != "0") etat.bloquee = true;
    return std::nullopt;
}

Resultat EnregistrerImmobilisation(Contexte& ctx, int16_t numero, SaisieImmo& s, Enr_Immobilisation& immo,
                                   bool& avertirCompte, ChampImmo* fautif)
{
    using Z = ChampImmo::Zone;
    avertirCompte = false;
    const auto refus = [&](Z zone, int indice, int onglet, int message) -> Resultat {
        if (fautif) *fautif = ChampImmo{zone, indice, onglet};
        return Erreur{message, {}, {}};
    };
    // The asset and its depreciation entry are one group of writes: saved
    // half-way, the asset would name an entry that its amounts do not make.
    // The lookups are in it too: the asset file that the first one makes,
    // empty, goes again with a save refused or failed.
    GardeEcritures garde(ctx);
    // The work is done on a copy, so immo keeps its old values until everything has been
    // validated. The texts in s may already be rewritten when a later check refuses.
    Enr_Immobilisation r = immo;
    if (Resultat e = VerifierSaisieImmo(ctx, s, r, fautif)) return e;
    int16_t existant = 0;
    if (Resultat e = NumeroImmobilisation(ctx, s.code, existant)) return e;
    // The code may already belong to this same record: saving record 4 passes when the lookup
    // gives 0 or 4, and is refused when it gives 7.
    if (droiteSansBlancs(s.code).empty() || (existant != 0 && existant != numero))
        return refus(Z::Code, 0, 0, kMsgCodeIncorrect);
    // Cut to the same eight characters that the lookup compared.
    r.CodeImmo = s.code.substr(0, 8);
    r.Libelle = s.libelle;
    r.Journal = IndexJournal(ctx, s.journal);
    if (r.Journal == 0) return refus(Z::Journal, 0, 1, kMsgJournalInconnu);
    for (int i = 0; i < 2; ++i) {
        // A failed lookup returns its own error, while an index of 0 means an unknown account;
        // both point at the field.
        if (Resultat e = IndexCompteGSaisi(ctx, s.comptes[std::size_t(i)], r.Comptes[std::size_t(i)])) {
            if (fautif) *fautif = ChampImmo{Z::Compte, i, 1};
            return e;
        }
        if (r.Comptes[std::size_t(i)] == 0) return refus(Z::Compte, i, 1, kMsgCompteInconnu);
    }
    if (r.DureeMois != 0) {
        std::string racine;
        if (Resultat e = TexteMessage(ctx, kTexteRacineAmortissements, "", "", racine)) return e;
        int32_t amortissements = 0;
        if (Resultat e = NumeroCompteG(ctx, r.Comptes[1], amortissements)) return e;
        const std::string court = NumeroCompteCourt(amortissements);
        // This is a warning, not a refusal: the save goes on. The second account must begin with
        // the root text, and one shorter than the root counts as different.
        avertirCompte = court.compare(0, racine.size(), racine) != 0;
    }
    for (int i = 0; i < 2; ++i) {
        r.Secteurs[std::size_t(i)] = IndexSecteur(ctx, s.secteurs[std::size_t(i)]);
        if (r.Secteurs[std::size_t(i)] == 0) return refus(Z::Secteur, i, 1, kMsgSecteurInconnu);
    }
    // This account is optional: an empty field stores 0 and so removes an earlier one, but a
    // filled field must be found.
    r.CompteA = 0;
    if (!sansBlancs(s.compteA).empty()) {
        if (Resultat e = IndexCompteA(ctx, s.compteA, r.CompteA)) {
            if (fautif) *fautif = ChampImmo{Z::CompteA, 0, 1};
            return e;
        }
        if (r.CompteA == 0) return refus(Z::CompteA, 0, 1, kMsgCompteAInconnu);
    }

    if (Resultat e = OuvrirFichier(ctx, Fic_Immobilisations)) return e;
    // The record is written before the entry is posted, because the posting is given only its
    // number. The error is held until the file has been closed.
    Resultat e = ctx.fichier(Fic_Immobilisations).ecrire(numero, r);
    FermerFichier(ctx, Fic_Immobilisations);
    int16_t ecrite = 0;
    if (!e) e = PasserEcritureDotation(ctx, numero, ecrite);
    // The group is validated only once both writes have succeeded, and immo is updated last.
    if (!e) e = garde.valider();
    if (!e) immo = r;
    return e;
}

// The first row is the carry-forward, followed by one row per non-zero charge: its year slot, the
// total before it, the charge and what remains. A value of 1000 with slots 400, 300, 0, 300 gives
// 600 remaining, then year 1 (400, 300, 300) and year 3 (700, 300, 0).
std::vector<LigneTableauAmortissement> TableauAmortissement(const Enr_Immobilisation& immo)
{
    std::vector<LigneTableauAmortissement> lignes;
    double cumul = immo.Dotations[0];
    lignes.push_back({true, 0, 0.0, immo.Dotations[0], ArrondirCentimes(immo.Valeur - cumul)});
    for (std::size_t i = 1; i < immo.Dotations.size(); ++i) {
        if (immo.Dotations[i] == 0.0) continue;
        const double avant = cumul;
        // Rounding at each step keeps binary residue from building up over many years.
        cumul = ArrondirCentimes(cumul + immo.Dotations[i]);
        lignes.push_back({false, int(i), ArrondirCentimes(avant), immo.Dotations[i],
                          ArrondirCentimes(immo.Valeur - cumul)});
    }
    return lignes;
}
