/*
 * Finds the invoices with money still owed and prepares their reminders. The list reads raw
 * records in blocks and decodes just the fields it shows, while the letter works from one decoded
 * record that LireFacture can supply. Both take the days late from joursDepuis, so list and letter
 * agree on them. The body of the letter is a separate text file, which PreparerTexteRelances must
 * have created before LireTexteRelances can read it.
 */
#include "receivables/impayes.h"

#include "common/cp1252.h"
#include "common/durabilite.h"
#include "common/texte.h"
#include "receivables/reglement.h"
#include "storage/catalogues.h"
#include "storage/contexte.h"
#include "storage/registre.h"

#include <algorithm>
#include <cmath>
#include <cstring>
#include <fstream>

namespace {

// The number that two characters of a date read as; blanks count as 0. Two
// digits, the usual case, are read directly; anything else as Val reads it.
int partieDate(std::string_view date, std::size_t pos)
{
    // A date too short to hold this part counts as 0 here, so the reads below stay inside the
    // text.
    if (date.size() < pos + 2) return 0;
    const char a = date[pos], b = date[pos + 1];
    if (a >= '0' && a <= '9' && b >= '0' && b <= '9') return (a - '0') * 10 + (b - '0');
    return static_cast<int>(ValeurEntiere(date.substr(pos, 2)));
}

int anneeRetard(std::string_view date)
{
    // Two-digit years run from 1980 to 2079: "80" gives 1980, while "79" gives 1979 and so becomes
    // 2079.
    int annee = partieDate(date, 6) + 1900;
    if (annee < 1980) annee += 100;
    return annee;
}

// Day, month and year of a date as the days-late rule reads them.
struct PartiesDate {
    int jour, mois, annee;
    explicit PartiesDate(std::string_view date)
        : jour(partieDate(date, 0)), mois(partieDate(date, 3)), annee(anneeRetard(date)) {}
};

std::optional<int> joursDepuis(std::string_view echeance, const PartiesDate& aujourdhui)
{
    // Without a digit from 1 to 9 there is no date, so "00/00/00" counts as blank just as spaces
    // do.
    if (std::none_of(echeance.begin(), echeance.end(), [](char c) { return c >= '1' && c <= '9'; }))
        return std::nullopt;
    const PartiesDate e(echeance);
    // From 15/01/24 to 20/03/24: 5 + 30.5 * 2 = 66 days. One month exactly is 30.5 and gives 30,
    // three months are 91.5 and give 92.
    const double jours = (aujourdhui.jour - e.jour) + 30.5 * (aujourdhui.mois - e.mois)
                         + 365.0 * (aujourdhui.annee - e.annee);
    // Halves go to the even neighbour (the default rounding mode).
    return static_cast<int>(std::nearbyint(jours));
}

double lireDouble(const char* p)
{
    // Copied rather than cast, because a field at an odd offset such as 233 is not aligned for a
    // double.
    double v = 0.0;
    std::memcpy(&v, p, sizeof v);   // little-endian on every machine the program runs on
    return v;
}

// A text field of a raw record, trailing blanks and NULs removed, as UTF-8.
std::string texteChamp(const char* p, std::size_t largeur)
{
    std::size_t n = largeur;
    while (n > 0 && (p[n - 1] == ' ' || p[n - 1] == '\0')) --n;
    const std::string_view brut(p, n);
    // ASCII bytes are the same in both encodings, so the usual field skips the conversion.
    if (std::all_of(brut.begin(), brut.end(), [](char c) { return static_cast<unsigned char>(c) < 0x80; }))
        return std::string(brut);
    return cp1252VersUtf8(brut);
}

// Fields of an invoice record read by the list (the layout of Enr_PieceVente).
constexpr std::size_t kOffsetCodeClient = 2, kLargeurCodeClient = 6;
constexpr std::size_t kOffsetCivilite = 8, kLargeurCivilite = 4;
constexpr std::size_t kOffsetNom = 12, kLargeurNom = 35;
constexpr std::size_t kOffsetVille = 127, kLargeurVille = 40;
constexpr std::size_t kOffsetEcheance = 205, kLargeurEcheance = 8;
constexpr std::size_t kOffsetTypePiece = 264, kLargeurTypePiece = 22;
constexpr std::size_t kOffsetTotalTTC = 233;
constexpr std::size_t kOffsetRegle = 241;
constexpr int64_t kBlocFactures = 2048;

} // namespace

std::optional<int> JoursDeRetard(std::string_view echeance, std::string_view aujourdhui)
{
    return joursDepuis(echeance, PartiesDate(aujourdhui));
}

bool RelanceDue(double reste, std::optional<int> jours)
{
    // The tolerance lets through a remainder that binary rounding left a hair under the minimum.
    // Without a due date there is no reminder, whatever the amount.
    return reste >= kResteMinimumRelance - kToleranceMontant && jours && *jours >= kJoursMinimumRelance;
}

Resultat LireFacture(Contexte& ctx, int16_t numero, Enr_PieceVente& facture)
{
    if (Resultat r = OuvrirFichier(ctx, Fic_Factures)) return r;
    Resultat r = ctx.fichier(Fic_Factures).lire(numero, facture);
    // Closed before the result is looked at, so a failed read does not leave the file open.
    FermerFichier(ctx, Fic_Factures);
    return r;
}

Resultat ListerFacturesNonSoldees(Contexte& ctx, std::string_view aujourdhui, ListeImpayes& liste)
{
    // Emptied first: after an error the caller holds an empty list, since rows reach it only once
    // every block is read.
    liste = {};
    if (Resultat r = OuvrirFichier(ctx, Fic_Factures)) return r;
    const FichierDonnees& f = ctx.fichier(Fic_Factures);
    constexpr std::size_t t = Disposition<Enr_PieceVente>::taille;
    // Of the fields read below, the document type ends furthest, at byte 286; a shorter record
    // would make the raw reads overrun.
    static_assert(kOffsetTypePiece + kLargeurTypePiece <= t && kOffsetRegle + 8 <= t);
    const int64_t nombre = ctx.NombreFactures;
    // Today's date is split once here instead of once for each invoice.
    const PartiesDate jour(aujourdhui);
    // Rows in invoice order, each with its sort key: the customer code's bytes
    // (code page 1252, blanks removed, zero-padded) in the high 48 bits, the
    // row's place in the low 16. Two trimmed codes with equal padded bytes are
    // the same code, so the keys order by code, then by invoice number.
    std::vector<LigneImpayee> lignes;
    std::vector<uint64_t> cles;
    std::string bloc;
    double total = 0.0;
    for (int64_t debut = 1; debut <= nombre; debut += kBlocFactures) {
        // The last block takes what remains: 5000 invoices are read as 2048, 2048 and 904.
        const int64_t n = std::min(kBlocFactures, nombre - debut + 1);
        if (Resultat r = f.lireBloc(debut, n, bloc)) {
            FermerFichier(ctx, Fic_Factures);
            return r;
        }
        for (int64_t k = 0; k < n; ++k) {
            const char* p = bloc.data() + std::size_t(k) * t;
            const double reste = lireDouble(p + kOffsetTotalTTC) - lireDouble(p + kOffsetRegle);
            // Summed before the test below and rounded once after the loop, so the rounding of
            // single rows does not add up in the total.
            total += reste;
            if (!AuMoinsUnCentime(reste)) continue;
            LigneImpayee l;
            l.numero = static_cast<int16_t>(debut + k);
            l.typePiece = texteChamp(p + kOffsetTypePiece, kLargeurTypePiece);
            l.codeClient = texteChamp(p + kOffsetCodeClient, kLargeurCodeClient);
            l.civilite = texteChamp(p + kOffsetCivilite, kLargeurCivilite);
            l.nom = texteChamp(p + kOffsetNom, kLargeurNom);
            l.ville = texteChamp(p + kOffsetVille, kLargeurVille);
            l.reste = ArrondirCentimes(reste);
            const std::string_view echeance(p + kOffsetEcheance, kLargeurEcheance);
            l.jours = std::all_of(echeance.begin(), echeance.end(), [](char c) { return static_cast<unsigned char>(c) < 0x80; })
                          ? joursDepuis(echeance, jour)
                          : joursDepuis(cp1252VersUtf8(echeance), jour);
            uint64_t code = 0;
            std::size_t largeur = kLargeurCodeClient;
            const char* c = p + kOffsetCodeClient;
            while (largeur > 0 && (c[largeur - 1] == ' ' || c[largeur - 1] == '\0')) --largeur;
            // "AB" becomes the bytes 41 42 00 00 00 00, which places it before "ABC".
            for (std::size_t i = 0; i < kLargeurCodeClient; ++i)
                code = (code << 8) | (i < largeur ? static_cast<unsigned char>(c[i]) : 0u);
            // The place must stay below 65536, or it would spill into the bits of the code.
            cles.push_back((code << 16) | lignes.size());
            lignes.push_back(std::move(l));
        }
    }
    FermerFichier(ctx, Fic_Factures);
    liste.total = ArrondirCentimes(total);
    std::sort(cles.begin(), cles.end());
    liste.lignes.reserve(lignes.size());
    // Each place occurs in one key, so no row is moved from twice.
    for (const uint64_t cle : cles) liste.lignes.push_back(std::move(lignes[cle & 0xFFFF]));
    return std::nullopt;
}

std::vector<std::string> CellulesImpayee(const Contexte& ctx, const LigneImpayee& l)
{
    return {l.typePiece,
            FormaterNombre(l.numero, "####0"),
            l.codeClient,
            l.civilite,
            l.nom,
            l.ville,
            TexteMontantDevise(ctx, l.reste, "##,###,##0.00"),
            l.jours ? FormaterNombre(*l.jours, "####0") : std::string()};
}

std::optional<LettreRelance> PreparerLettreRelance(const Contexte& ctx, const Enr_PieceVente& facture, int16_t numero)
{
    // Rounded before the test, so the amount judged is the amount printed.
    const double reste = ArrondirCentimes(facture.TotalTTC - facture.Regle);
    const std::optional<int> jours = JoursDeRetard(facture.Echeance, ctx.DateDuJour);
    if (!RelanceDue(reste, jours)) return std::nullopt;
    // The dossier's currency must be row 0 or 1 of the table, because 1 - devise below names the
    // other one.
    const int devise = LigneDeviseDossier(ctx);
    LettreRelance l;
    l.date = "Date : " + ctx.DateDuJour;
    l.votreCode = "Votre code " + Minuscules(droiteSansBlancs(facture.TypeClient)) + " : "
                  + droiteSansBlancs(facture.CodeClient);
    l.objet = "Objet : " + droiteSansBlancs(facture.TypePiece) + "-" + FormaterNombre(numero, "####0");
    l.retard = "Échéance de règlement dépassée de " + std::to_string(*jours) + " jours";
    l.montant = "Montant restant à régler : " + FormaterNombre(reste, "#,###,##0.00") + " "
                + SymboleImpression(ctx, devise);
    // Without a counter-value the field stays empty.
    if (const std::optional<double> autre = ContreValeur(ctx, reste))
        l.contreValeur = "Montant à régler (pour 1 euro = " + FormaterNombre(ctx.TableDevises[1].Taux, "0.00000")
                         + " F) : " + FormaterNombre(*autre, "##,###,##0.00") + " " + SymboleImpression(ctx, 1 - devise);
    return l;
}

std::filesystem::path CheminTexteRelances(const Contexte& ctx, std::string_view racine)
{
    return CheminFichierCode(ctx, racine, ctx.DossierCommercialCourant.Code);
}

Resultat PreparerTexteRelances(const Contexte& ctx, std::string_view racine)
{
    const std::filesystem::path chemin = CheminTexteRelances(ctx, racine);
    // An empty path means that there is no dossier to name the file after.
    if (chemin.empty()) return ErreurAucunExerciceCharge(racine);
    // Only a text missing or empty gets the default: one whose length cannot
    // be read is never written over.
    std::error_code ec;
    const auto taille = std::filesystem::file_size(chemin, ec);
    if (ec && ec != std::errc::no_such_file_or_directory) return ErreurDisque(chemin, "état", ec.value());
    if (!ec && taille > 0) return std::nullopt;
    std::string texte;
    if (Resultat r = TexteMessage(ctx, 14, "", "", texte)) return r;
    // Stored in code page 1252; LireTexteRelances converts it back to UTF-8.
    return ecrireFichierAtomique(chemin, utf8VersCp1252(texte) + "\r\n");
}

Resultat LireTexteRelances(const Contexte& ctx, std::string& texte, std::string_view racine)
{
    // Cleared first, so a failed read cannot leave an earlier text in the caller's hands.
    texte.clear();
    std::string octets;
    if (Resultat r = lireFichierEntier(CheminTexteRelances(ctx, racine), octets)) return r;
    texte = texteImporteVersUtf8(octets);
    return std::nullopt;
}
