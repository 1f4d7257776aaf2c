/*
 * Computes what each fixed asset depreciates in the current year, stores it in the asset record
 * and keeps one ledger entry per asset in line with it. Amounts flow from the day count through
 * the monthly rate and the cap into Dotations, and posterDotation turns the stored figure into a
 * two-line entry found again by its piece. The public posting functions wrap a group function in a
 * GardeEcritures and reach valider only when every step succeeded. The single-asset path reads and
 * writes through the files each time, while RecalculerDotationsImmo keeps the asset file open and
 * sorts the date index at most once.
 */
#include "ledger/dotations.h"

#include "storage/transaction_fichiers.h"
#include "storage/contexte.h"
#include "common/cp1252.h"
#include "common/dates.h"
#include "common/texte.h"
#include "ledger/comptabilisation.h"
#include "ledger/index_ecritures.h"
#include "ledger/recherche_ecriture.h"
#include "storage/enr_immobilisation.h"
#include "storage/registre.h"

#include <algorithm>
#include <cmath>
#include <unordered_map>

namespace {

// Reads two digits at `pos`, so "15/03/24" gives 3 at position 3. Text that is too short or not
// numeric gives 0 rather than an error.
int nombre2(std::string_view d, std::size_t pos)
{
    if (d.size() < pos + 2 || d[pos] < '0' || d[pos] > '9' || d[pos + 1] < '0' || d[pos + 1] > '9') return 0;
    return (d[pos] - '0') * 10 + (d[pos + 1] - '0');
}

// The file is closed before the read result is returned, so a failed read does not leave it open.
Resultat lireImmo(Contexte& ctx, int16_t numero, Enr_Immobilisation& immo)
{
    if (Resultat r = OuvrirFichier(ctx, Fic_Immobilisations)) return r;
    Resultat r = ctx.fichier(Fic_Immobilisations).lire(numero, immo);
    FermerFichier(ctx, Fic_Immobilisations);
    return r;
}

Resultat ecrireImmo(Contexte& ctx, int16_t numero, const Enr_Immobilisation& immo)
{
    if (Resultat r = OuvrirFichier(ctx, Fic_Immobilisations)) return r;
    Resultat r = ctx.fichier(Fic_Immobilisations).ecrire(numero, immo);
    FermerFichier(ctx, Fic_Immobilisations);
    return r;
}

std::string pieceDotation(int16_t numero) { return "I" + std::to_string(numero); }

// `numero` is 0 when no entry has the piece, and `entete` then keeps what the caller had in it.
Resultat chercherEcriture(const Contexte& ctx, const std::string& piece, int32_t& numero, Enr_Ecriture& entete)
{
    EcritureTrouvee t;
    if (Resultat r = ChercherEcritureGeneree(ctx, piece, {}, t)) return r;
    numero = t.numero;
    if (numero != 0) entete = t.entete;
    return std::nullopt;
}

Resultat estLettree(const Contexte& ctx, const Enr_Ecriture& entete, bool& lettree)
{
    lettree = false;
    for (int32_t l = entete.PremiereLigne; l >= 1 && l <= entete.DerniereLigne; ++l) {
        Enr_LigneEcriture ligne;
        if (Resultat r = ctx.fichier(Fic_LignesEcritures).lire(l, ligne)) return r;
        if (!droiteSansBlancs(ligne.Lettrage).empty()) {
            lettree = true;
            return std::nullopt;
        }
    }
    return std::nullopt;
}

} // namespace

// Each month counts 30 days: from 15/03/24 to 31/12/24 is 30 - 15 + 1 + 9 * 30 = 286, and a full
// calendar year is 360. When the year starts on 01/01/24, the span from 01/07/23 to that date
// lowers d2 to 0 and gives 180, six whole months.
int JoursProrata(const Contexte& ctx, std::string_view debut, std::string_view fin)
{
    if (CleDate(debut) >= CleDate(fin)) return 0;
    int d1 = nombre2(debut, 0), m1 = nombre2(debut, 3), y1 = nombre2(debut, 6);
    int d2 = nombre2(fin, 0), m2 = nombre2(fin, 3), y2 = nombre2(fin, 6);
    if (d1 == 31) d1 = 30;
    if (d2 == 31) d2 = 30;
    // Up to the year's start means up to the day before it.
    if (fin == std::string_view(ctx.ExerciceCourant.DateDebut)) --d2;
    // The 28th or 29th of February stands for the 30th, so that a span ending with February counts
    // a full month.
    if (m1 == 2 && d1 > 27) d1 = 30;
    if (m2 == 2 && d2 > 27) d2 = 30;
    const int a1 = AnneeComplete(y1), a2 = AnneeComplete(y2);
    return d2 + (m2 - m1) * 30 + (a2 - a1) * 360 - d1 + 1;
}

// At 100.00 a month, 286 days give 100 * 286 / 30 = 953.33 before the caller rounds.
double DotationProrata(const Contexte& ctx, std::string_view debut, std::string_view fin, double tauxMensuel)
{
    if (tauxMensuel == 0.0) return 0.0;
    return tauxMensuel * JoursProrata(ctx, debut, fin) / 30.0;
}

// Clips the asset's life to the current year, then applies the cap. An asset put in service after
// the year's end, or disposed of by its first day, has a start that is not before its end and so
// counts 0 days.
double DotationExerciceParDefaut(const Contexte& ctx, const Enr_Immobilisation& immo)
{
    std::string debut = immo.MiseEnService;
    if (CleDate(debut) < ctx.CleDebutExercice) debut = ctx.ExerciceCourant.DateDebut;
    std::string fin = immo.Etat == 0 ? ctx.ExerciceCourant.DateFin : immo.DateCession;
    if (CleDate(fin) > ctx.CleFinExercice) fin = ctx.ExerciceCourant.DateFin;

    // A duration of 0 months means no depreciation, and the test also avoids a division by zero.
    const double taux = immo.DureeMois == 0 ? 0.0 : immo.Valeur / immo.DureeMois;
    const auto k = std::size_t(std::clamp<int>(ctx.NumeroExercice, 0, 99));
    // Rounded to cents before it is stored, so that the printed yearly amounts
    // add up to the printed cumulated depreciation.
    double dotation = ArrondirCentimes(DotationProrata(ctx, debut, fin, taux));
    // With a value of 1000.00, 900.00 in the slots before k and 333.33 computed, the total is
    // 1233.33, the excess 233.33 and the result 100.00. If the earlier slots already hold 1050.00,
    // the result is -50.00, which posterDotation books with the sides reversed.
    double cumul = dotation;
    for (std::size_t i = 0; i < k; ++i) cumul += immo.Dotations[i];
    const double exces = ArrondirCentimes(cumul - immo.Valeur);
    if (exces > 0.0) dotation = ArrondirCentimes(dotation - exces);
    return dotation;
}

Resultat ChercherEcritureDotation(const Contexte& ctx, int16_t numero, int32_t& ecriture, Enr_Ecriture& entete)
{
    return chercherEcriture(ctx, pieceDotation(numero), ecriture, entete);
}

Resultat EcritureDotationLettree(const Contexte& ctx, const Enr_Ecriture& entete, bool& lettree)
{
    return estLettree(ctx, entete, lettree);
}

// Posts the asset's entry of the current year; `existante` and `entete` are
// its entry as found (0 when none).
static Resultat posterDotation(Contexte& ctx, int16_t numero, const Enr_Immobilisation& immo, int32_t existante,
                               Enr_Ecriture entete, TriIndex tri, int16_t& ecrite, EcriturePassee* passee)
{
    // `ecrite` stays 0 on each early return below: success with `ecrite` 0 means that the entry
    // was left alone, and callers that have just stored a new amount rely on it to put the old one
    // back.
    ecrite = 0;
    if (ctx.ExerciceCourant.Ouverture != "1" || ctx.CleValidation == ctx.CleFinExercice) return std::nullopt;
    if (existante != 0) {
        bool lettree = false;
        if (Resultat r = estLettree(ctx, entete, lettree)) return r;
        if (lettree) return std::nullopt;   // a lettered entry is left alone
    } else {
        // A new entry starts unvalidated, so it passes the validation test below, which an
        // existing entry must pass on its own header.
        entete = Enr_Ecriture{};
        entete.Valide = "0";
    }
    if (entete.Valide != "0") return std::nullopt;   // so is a validated one

    std::string date = ctx.ExerciceCourant.DateFin;
    // A disposal inside the validated period is dated the day after it: validated to 31/03 and
    // disposed of on 15/02, the entry goes to 01/04. An asset disposed of after the year's end is
    // posted like one still held.
    if (immo.Etat != 0) {
        const int32_t k = CleDate(immo.DateCession);
        if (k < ctx.CleDebutExercice) return std::nullopt;   // disposed before the year
        if (k > ctx.CleFinExercice) date = ctx.ExerciceCourant.DateFin;
        else if (k <= ctx.CleValidation) date = JourSuivant(ctx.ExerciceCourant.DateValidation);
        else date = immo.DateCession;
    }

    EcritureAPasser a;
    // A number other than 0 designates the entry to rewrite, and 0 asks for a new one.
    a.numero = existante;
    entete.Date = date;
    entete.Periode = PeriodeExercice(ctx, date);
    entete.Piece = pieceDotation(numero);
    entete.Journal = immo.Journal;
    entete.Libelle = ajusterTexte("Dotation : " + ajusterTexte(immo.Libelle, 40), 45);
    a.entete = entete;

    // Stored amounts of older files may carry fractions of a cent: the entry
    // posts the amount rounded to cents, as every printed line shows it.
    const double montant = ArrondirCentimes(immo.Dotations[std::size_t(ctx.NumeroExercice)]);
    // Below one cent `a.lignes` stays empty, but the header still goes to PasserEcriture and
    // `ecrite` becomes 1.
    if (std::fabs(montant) >= 0.01) {
        Enr_LigneEcriture charge;
        charge.CompteG = immo.Comptes[0];
        charge.CompteA = immo.CompteA;
        charge.Secteur = immo.Secteurs[0];
        charge.Reference = immo.CodeImmo;
        charge.Lettrage = "   ";
        charge.Libelle = entete.Libelle;
        // The second line starts as a copy so that both share reference, label and blank
        // lettering. Only the first keeps CompteA.
        Enr_LigneEcriture amort = charge;
        amort.CompteG = immo.Comptes[1];
        amort.CompteA = 0;
        amort.Secteur = immo.Secteurs[1];
        // Both lines carry the same amount on opposite sides, so the entry balances. A negative
        // amount changes sides instead of sign: -50.00 becomes a credit of 50.00 on Comptes[0] and
        // a debit of 50.00 on Comptes[1].
        if (montant >= 0) { charge.Debit = montant; amort.Credit = montant; }
        else { charge.Credit = -montant; amort.Debit = -montant; }
        a.lignes = {charge, amort};
    }
    if (Resultat r = PasserEcriture(ctx, a, tri, passee)) return r;
    ecrite = 1;
    return std::nullopt;
}

static Resultat passerEcritureDotationGroupe(Contexte& ctx, int16_t numero, int16_t& ecrite)
{
    ecrite = 0;
    if (numero < 1) return std::nullopt;
    Enr_Immobilisation immo;
    if (Resultat r = lireImmo(ctx, numero, immo)) return r;
    // The same test stands in posterDotation; made here, it spares the search for the entry when
    // nothing can be posted.
    if (ctx.ExerciceCourant.Ouverture != "1" || ctx.CleValidation == ctx.CleFinExercice) return std::nullopt;

    int32_t existante = 0;
    Enr_Ecriture entete;
    if (Resultat r = chercherEcriture(ctx, pieceDotation(numero), existante, entete)) return r;
    return posterDotation(ctx, numero, immo, existante, entete, TriIndex::Immediat, ecrite, nullptr);
}

// The new amount must be written before posting, because PasserEcritureDotation reads the asset
// again from its file. `copie` holds the record as it was, for the case where the entry is not
// written.
static Resultat calculerDotationImmoGroupe(Contexte& ctx, int16_t numero)
{
    if (numero == 0 || ctx.ExerciceCourant.Ouverture != "1") return std::nullopt;
    Enr_Immobilisation immo;
    if (Resultat r = lireImmo(ctx, numero, immo)) return r;
    const Enr_Immobilisation copie = immo;

    immo.Dotations[std::size_t(ctx.NumeroExercice)] = DotationExerciceParDefaut(ctx, immo);

    if (Resultat r = ecrireImmo(ctx, numero, immo)) return r;
    int16_t ecrite = 0;
    Resultat r = PasserEcritureDotation(ctx, numero, ecrite);
    // The stored amount stays in step with the ledger.
    if (r || ecrite == 0)
        if (Resultat r2 = ecrireImmo(ctx, numero, copie)) return r ? r : r2;
    // A posting error takes precedence over an error met while putting the record back.
    return r;
}

static Resultat passerEcrituresDotationGroupe(Contexte& ctx)
{
    // Opening the file first reports an unreadable asset file before the count is used, even when
    // there is no asset to post.
    if (Resultat r = OuvrirFichier(ctx, Fic_Immobilisations)) return r;
    FermerFichier(ctx, Fic_Immobilisations);
    const int16_t nombre = ctx.NombreImmobilisations;
    for (int16_t n = 1; n <= nombre; ++n) {
        int16_t ecrite = 0;
        if (Resultat r = PasserEcritureDotation(ctx, n, ecrite)) return r;
    }
    return std::nullopt;
}

Resultat PasserEcritureDotation(Contexte& ctx, int16_t numero, int16_t& ecrite)
{
    GardeEcritures garde(ctx);
    if (Resultat r = passerEcritureDotationGroupe(ctx, numero, ecrite)) return r;
    return garde.valider();
}

Resultat CalculerDotationImmo(Contexte& ctx, int16_t numero)
{
    GardeEcritures garde(ctx);
    if (Resultat r = calculerDotationImmoGroupe(ctx, numero)) return r;
    return garde.valider();
}

Resultat PasserEcrituresDotation(Contexte& ctx)
{
    GardeEcritures garde(ctx);
    if (Resultat r = passerEcrituresDotationGroupe(ctx)) return r;
    return garde.valider();
}

// Works like CalculerDotationImmo for a list, but passes the record in memory straight to
// posterDotation instead of reading it again.
Resultat RecalculerDotationsImmo(Contexte& ctx, const std::vector<int16_t>& numeros)
{
    if (ctx.ExerciceCourant.Ouverture != "1") return std::nullopt;
    GardeEcritures garde(ctx);
    // Every asset entry of the year, found in one pass over the headers.
    std::unordered_map<std::string, int32_t> entrees;
    if (Resultat r = IndexerPiecesEcritures(ctx, "I", entrees)) return r;
    if (Resultat r = OuvrirFichier(ctx, Fic_Immobilisations)) return r;
    // Errors inside the loop set `r` and break instead of returning, so that the asset file is
    // closed on every way out of the loop.
    Resultat r;
    bool indexATrier = false;
    const std::size_t k = std::size_t(std::clamp<int>(ctx.NumeroExercice, 0, 99));
    for (const int16_t numero : numeros) {
        if (numero < 1 || numero > ctx.NombreImmobilisations) continue;
        Enr_Immobilisation immo;
        if ((r = ctx.fichier(Fic_Immobilisations).lire(numero, immo))) break;
        const Enr_Immobilisation copie = immo;
        immo.Dotations[k] = DotationExerciceParDefaut(ctx, immo);
        if ((r = ctx.fichier(Fic_Immobilisations).ecrire(numero, immo))) break;

        const std::string piece = pieceDotation(numero);
        int32_t existante = 0;
        Enr_Ecriture entete;
        if (const auto it = entrees.find(piece); it != entrees.end()) {
            existante = it->second;
            // The map holds only entry numbers. posterDotation needs the header too, for its
            // validation flag and its line range.
            if ((r = ctx.fichier(Fic_Ecritures).lire(existante, entete))) break;
        }
        int16_t ecrite = 0;
        EcriturePassee passee;
        if ((r = posterDotation(ctx, numero, immo, existante, entete, TriIndex::Differe, ecrite, &passee))) break;
        if (ecrite == 0) {
            // The stored amount stays in step with the ledger.
            if ((r = ctx.fichier(Fic_Immobilisations).ecrire(numero, copie))) break;
            continue;
        }
        // A number that appears twice in `numeros` then finds the entry just created and rewrites
        // it, instead of adding a second one for the same piece.
        if (passee.nouvelle) entrees.emplace(piece, passee.numero);
        indexATrier = indexATrier || passee.indexATrier;
    }
    FermerFichier(ctx, Fic_Immobilisations);
    if (r) return r;
    // Postings made with TriIndex::Differe only report that the index needs sorting. This must
    // happen before valider, so that a failed sort also leaves the group unvalidated.
    if (indexATrier) {
        int16_t faire = 1;
        if (Resultat e = IndexerEcritures(ctx, faire, kModeRetrier)) return e;
    }
    return garde.valider();
}
