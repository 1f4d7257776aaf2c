/*
 * Turns a stored invoice or order into the finished strings of its printout. LirePieceImprimee
 * gathers the header, the lines, the footer note and, when needed, the exemption text, then hands
 * them to ComposerPieceVente, which formats them and takes its VAT table from
 * CalculerRecapitulatifTVA. Stored prices include tax, so amounts before tax come from a division
 * by the line's rate. The remaining functions build output paths and titles and check the two
 * numbers typed for a reprint.
 */
#include "sales/impression_pieces.h"

#include "common/texte.h"
#include "ledger/comptes.h"
#include "parties/listes_reference.h"
#include "sales/piece_vente.h"
#include "storage/catalogues.h"
#include "storage/contexte.h"
#include "storage/devises.h"
#include "storage/registre.h"

#include <cmath>

namespace {

constexpr const char* kFormatMontant = "###,###,##0.00";
// HP2 text: the mention of the VAT exemption of an intra-EU delivery.
constexpr int kHp2MentionExoneration = 37;

std::string montantDevise(double montant, const std::string& symbole)
{
    return FormaterNombre(montant, kFormatMontant) + " " + symbole;
}

// A fractional quantity such as 2.5 takes the two-decimal pattern, a whole one such as 3 the
// pattern without decimals.
std::string texteQuantite(double q)
{
    return FormaterNombre(q, q != std::trunc(q) ? "##0.00" : "###");
}

} // namespace

RecapitulatifTVA CalculerRecapitulatifTVA(const std::vector<Enr_LignePieceVente>& lignes)
{
    std::array<double, 5> base{}, tva{};
    for (const Enr_LignePieceVente& l : lignes) {
        if (l.PrixTTC == 0.0) continue;
        // A code of 5 or more is counted in row 4, which keeps the index inside the five-element
        // arrays.
        const std::size_t code = l.CodeTVA < 5 ? l.CodeTVA : 4;
        // The discount comes off before the tax is split out: 2 pieces at 120.00 with 10 % off
        // make 216.00, which at 20 % gives a base of 180.00 and a VAT of 36.00.
        const double ttc = l.PrixTTC * (1.0 - l.Remise / 100.0) * l.Quantite;
        const double ht = ttc / (1.0 + l.TauxTVA / 100.0);
        base[code] += ht;
        tva[code] += ht * l.TauxTVA / 100.0;
    }
    RecapitulatifTVA r;
    for (std::size_t c = 0; c < 5; ++c) {
        r.base[c] = ArrondirCentimes(base[c]);
        r.tva[c] = ArrondirCentimes(tva[c]);
        // Lines of one code may carry different rates, so the rate is weighted by base: 100.00 at
        // 20 % and 100.00 at 10 % give 15. The test on the base avoids a division by zero.
        r.taux[c] = base[c] != 0.0 ? tva[c] / base[c] * 100.0 : 0.0;
        // Rounding after each addition keeps binary residue out of the running total.
        r.totalBase = ArrondirCentimes(r.totalBase + r.base[c]);
        r.totalTVA = ArrondirCentimes(r.totalTVA + r.tva[c]);
    }
    return r;
}

int NombrePagesPiece(int32_t premiere, int32_t derniere)
{
    // The integer division counts the full pages before the last line: 1 to 20 gives 19 / 20 + 1 =
    // 1 page, 1 to 21 gives 2.
    return (derniere - premiere) / kLignesParPage + 1;
}

PieceImprimee ComposerPieceVente(const Contexte& ctx, int numero, bool facture, const Enr_PieceVente& e,
                                 const std::vector<Enr_LignePieceVente>& lignes,
                                 const std::vector<std::string>& notePied, const std::string& exoneration)
{
    const Enr_DossierCommercial& dc = ctx.DossierCommercialCourant;
    const int devise = LigneDeviseDossier(ctx);
    const std::string symbole = SymboleImpression(ctx, devise);
    PieceImprimee p;
    p.numero = numero;
    p.facture = facture;
    p.entete = e;
    // This flag picks the column headings and also the divisor of each line below; both must keep
    // following it, or a heading would announce the wrong kind of price.
    p.ht = e.AssujettiTVA != 0;
    p.nombrePages = NombrePagesPiece(e.PremiereLigne, e.DerniereLigne);
    p.couleurFond = dc.CouleurFond;
    p.couleurTexte = dc.CouleurTexte;
    p.police = ctx.PoliceImpression;

    p.texteDate = "Date de ce document : " + e.Date;
    p.texteCodeClient = "Votre code " + Minuscules(droiteSansBlancs(e.TypeClient)) + " : " + droiteSansBlancs(e.CodeClient);
    p.titre = droiteSansBlancs(e.TypePiece) + "-" + FormaterNombre(numero, "####0");
    if (e.Categorie == 2) p.texteExoneration = exoneration;
    if (const std::string tva = droiteSansBlancs(e.NumeroTVA); !tva.empty()) p.texteTvaIntra = "V/Id CEE : " + tva;
    const Enr_Devise& euro = ctx.TableDevises[1];
    const bool correspondance = euro.Correspondance == "O";
    if (correspondance)
        p.libelleContreValeur = "Net à payer (pour 1 euro = " + FormaterNombre(euro.Taux, "0.00000") + " F)";

    p.enteteLignes = {"Code", "Libellé", p.ht ? "PU HT" : "PU TTC", "R%", p.ht ? "Net HT" : "Net TTC", "Q",
                      p.ht ? "Mt HT" : "Mt TTC", "C"};
    p.lignes.reserve(lignes.size());
    for (const Enr_LignePieceVente& l : lignes) {
        std::array<std::string, 8> c;
        c[0] = droiteSansBlancs(l.CodeArticle);
        c[1] = droiteSansBlancs(l.Designation);
        // Brings a price including tax to the kind the document shows: 120.00 at 20 % is divided
        // by 1.2 and prints as 100.00, while a document with tax included divides by 1.
        const double diviseur = p.ht ? 1.0 + l.TauxTVA / 100.0 : 1.0;
        // A line without a price leaves its price, amount and VAT code cells empty but still
        // prints its article code, designation and quantity.
        if (l.PrixTTC != 0.0) c[2] = FormaterNombre(l.PrixTTC / diviseur, "##,##0.00");
        if (l.Remise != 0.0) {
            c[3] = FormaterNombre(l.Remise, "##0.00");
            c[4] = FormaterNombre(l.PrixTTC * (1.0 - l.Remise / 100.0) / diviseur, "##,##0.00");
        }
        c[5] = texteQuantite(l.Quantite);
        if (l.PrixTTC != 0.0) {
            // Worked out from the unrounded price, so it can differ from the printed unit price
            // times the quantity: 1.00 with tax at 20 % shows 0.83 before tax, yet three pieces
            // make 2.50, not 2.49.
            c[6] = FormaterNombre(l.PrixTTC * (1.0 - l.Remise / 100.0) * l.Quantite / diviseur, "###,##0.00");
            c[7] = FormaterNombre(l.CodeTVA, "0");
        }
        p.lignes.push_back(std::move(c));
    }

    // The reference is bound to the member of p, not to a temporary, so the cells below are
    // formatted from the very figures the document carries.
    const RecapitulatifTVA& r = p.recapitulatif = CalculerRecapitulatifTVA(lignes);
    for (std::size_t code = 0; code < 5; ++code) {
        auto& c = p.cellulesTVA[code];
        c[0] = FormaterNombre(double(code), "0");
        if (r.base[code] != 0.0) {
            c[1] = FormaterNombre(r.base[code], "##,##0.00");
            // The rate is held in percent and handed to the "%" pattern as a fraction.
            c[2] = FormaterNombre(r.taux[code] / 100.0, "#0.00%");
        }
        if (r.tva[code] != 0.0) c[3] = FormaterNombre(r.tva[code], "##,##0.00");
        const double ttc = ArrondirCentimes(r.base[code] + r.tva[code]);
        if (ttc != 0.0) c[4] = FormaterNombre(ttc, "##,##0.00");
    }
    // The total row leaves its rate cell empty, since it can mix several rates.
    auto& t = p.cellulesTVA[5];
    t[0] = "T";
    if (r.totalBase != 0.0) t[1] = FormaterNombre(r.totalBase, "##,##0.00");
    if (r.totalTVA != 0.0) t[3] = FormaterNombre(r.totalTVA, "##,##0.00");
    const double totalTableau = ArrondirCentimes(r.totalBase + r.totalTVA);
    if (totalTableau != 0.0) t[4] = FormaterNombre(totalTableau, "##,##0.00");

    p.totalHT = montantDevise(r.totalBase, symbole);
    if (r.totalTVA != 0.0) p.totalTVA = montantDevise(r.totalTVA, symbole);
    // This total comes from the header, whereas the base and VAT totals above are summed again
    // from the lines.
    p.totalTTC = montantDevise(e.TotalTTC, symbole);
    if (e.Regle != 0.0) p.verse = montantDevise(e.Regle, symbole);
    const double net = ArrondirCentimes(e.TotalTTC - e.Regle);
    p.netAPayer = montantDevise(net, symbole);
    // The amount due is repeated in the other currency. The expression 1 - devise swaps 0 and 1,
    // so it relies on LigneDeviseDossier giving one of these two rows.
    if (const std::optional<double> autre = ContreValeur(ctx, net))
        p.contreValeur = FormaterNombre(*autre, "##,###,##0.00") + SymboleImpression(ctx, 1 - devise);
    // The difference is compared with one cent rather than zero, so the binary residue of the
    // subtraction does not print a due date on a settled invoice.
    if (facture && std::fabs(e.TotalTTC - e.Regle) >= 0.01) p.echeance = "Echéance de règlement : " + e.Echeance;
    p.modeReglement = "Mode de règlement : " + e.ModeReglement;
    for (std::size_t i = 0; i < notePied.size(); ++i) p.notePied += (i ? "\r\n" : "") + notePied[i];
    return p;
}

Resultat LirePieceImprimee(Contexte& ctx, int numero, int fichierEntetes, int fichierLignes, PieceImprimee& piece,
                           bool& vide)
{
    vide = false;
    Enr_PieceVente entete;
    std::vector<Enr_LignePieceVente> lignes;
    if (Resultat r = LirePieceVente(ctx, fichierEntetes, fichierLignes, static_cast<int16_t>(numero), entete, lignes))
        return r;
    // An empty document is a success that leaves `piece` untouched, so callers have to test `vide`
    // before using it. Leaving here also spares the reads of the note and the exemption text.
    if (entete.DerniereLigne < entete.PremiereLigne) {
        vide = true;
        return std::nullopt;
    }
    std::vector<std::string> note;
    if (Resultat r = LireListe(ctx, Fic_NotePiedDeFacture, note)) return r;
    while (!note.empty() && note.back().empty()) note.pop_back();   // the final line break ends the last line
    std::string exoneration;
    // The text is fetched for category 2 alone, so a catalogue that cannot be read does not stop
    // the printing of other documents.
    if (entete.Categorie == 2)
        if (Resultat r = TexteMessage(ctx, kHp2MentionExoneration, {}, {}, exoneration)) return r;
    // A headers file other than Fic_Commandes counts as invoices. `piece` is assigned here only,
    // after the reads have succeeded, so a failure leaves the caller's value as it was.
    piece = ComposerPieceVente(ctx, numero, fichierEntetes != Fic_Commandes, entete, lignes, note,
                               exoneration);
    return std::nullopt;
}

std::filesystem::path CheminPdfPiece(const Contexte& ctx, bool facture, int numero)
{
    const std::string nom = std::string(facture ? "Facture " : "Commande ")
                            + droiteSansBlancs(ctx.DossierCommercialCourant.Code) + " " + std::to_string(numero) + ".pdf";
    return std::filesystem::path(DossierSpecial(ctx, kCsidlDocuments)) / "Ru dorirur" / ctx.SuffixeDossier
           / (facture ? "Factures" : "Commandes") / nom;
}

std::filesystem::path CheminVspPiece(const Contexte& ctx)
{
    return ctx.CheminDossier / "piece_vente.vsp";
}

// Uses the same folder and name wording as CheminPdfPiece, joined by a backslash and without the
// extension; a change to one has to be carried over to the other.
std::string TitrePdfPiece(const Contexte& ctx, bool facture, int numero)
{
    return std::string(facture ? "Factures\\Facture " : "Commandes\\Commande ")
           + droiteSansBlancs(ctx.DossierCommercialCourant.Code) + " " + std::to_string(numero);
}

std::optional<RefusReedition> LirePlageReedition(const std::string& premier, const std::string& second, int dernier,
                                                 bool facture, PlageReedition& plage)
{
    const int horsPlage = facture ? 205 : 207;
    int n[2] = {0, 0};
    const std::string* textes[2] = {&premier, &second};
    for (int i = 0; i < 2; ++i) {
        if (!EstNumerique(*textes[i])) return RefusReedition{200, i + 1};
        const double v = ValeurNombre(*textes[i]);
        // The bounds are tested on the double before the cast, so a huge number is refused instead
        // of overflowing an int.
        if (v < 1 || v > dernier) return RefusReedition{horsPlage, i + 1};
        n[i] = static_cast<int>(v);
    }
    // `plage` is written only once both boxes are accepted; 15 and 12 give 12 to 15.
    plage.premier = std::min(n[0], n[1]);
    plage.dernier = std::max(n[0], n[1]);
    return std::nullopt;
}
