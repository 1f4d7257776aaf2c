/*
 * Builds the commercial dossier's exports as TAB-separated text in memory, then has them written
 * to disk. Exporter settles the name and folder, gets the whole text from TexteExportation, and
 * calls EcrireExportTexte only when that succeeded. texteExportation starts the text with the
 * title message of the type, then either runs a file in blocks through exporterFichier or, for
 * articles and stock movements, loads the articles first. The line functions append to that same
 * string with champ and end with fin, so the order of their champ calls is the column order and
 * has to follow the title.
 */
#include "tools/exportations.h"

#include "common/dates.h"
#include "common/texte.h"
#include "ledger/comptes.h"
#include "storage/catalogues.h"
#include "storage/contexte.h"
#include "storage/enr_article.h"
#include "storage/enr_client.h"
#include "storage/enr_don_cotisation.h"
#include "storage/enr_recu_fiscal.h"
#include "storage/export_texte.h"
#include "storage/registre.h"

#include <algorithm>
#include <vector>

namespace {

// Each field brings its own TAB after it; fin takes the last one away.
void champ(std::string& ligne, std::string_view texte) { ligne += texte; ligne += '\t'; }
void fin(std::string& ligne)
{
    // Just one TAB goes, so an empty last field keeps its column: "A", TAB, TAB becomes "A", TAB,
    // which still reads as two columns.
    if (!ligne.empty() && ligne.back() == '\t') ligne.pop_back();
    ligne += "\r\n";
}

std::string compteCourt(const Contexte& ctx, int16_t i) { return NumeroCompteCourt(NumeroCompteG(ctx, i)); }

// Record n lands at index n - 1, which the stock movements rely on to find their article. A failed
// read ends the loop, and the file is closed before the error is returned.
Resultat lireArticles(Contexte& ctx, std::vector<Enr_Article>& articles)
{
    if (Resultat r = OuvrirFichier(ctx, Fic_Articles)) return r;
    int64_t nombre = 0;
    Resultat r = ctx.fichier(Fic_Articles).nombre(nombre);
    articles.assign(std::size_t(nombre), {});
    for (int64_t n = 1; n <= nombre && !r; ++n) r = ctx.fichier(Fic_Articles).lire(n, articles[std::size_t(n - 1)]);
    FermerFichier(ctx, Fic_Articles);
    return r;
}

void ligneArticle(const Contexte& ctx, const Enr_Article& a, std::string& texte)
{
    champ(texte, droiteSansBlancs(a.Code));
    champ(texte, droiteSansBlancs(a.Designation));
    // A VAT code outside the dossier's five rows has no rate: its price
    // before tax and its VAT are left empty rather than made up.
    if (a.CodeTVA <= 4) {
        const double taux = ctx.DossierCommercialCourant.CodesTVA[a.CodeTVA].Taux;
        // A price of 120.00 at a rate of 20 gives 120 / 1.2 = 100.00 before tax and 100 * 20 / 100
        // = 20.00 of VAT. The tax is taken from the unrounded ht, not from the text of the column
        // before it.
        const double ht = a.PrixTTC / (1.0 + taux / 100.0);
        champ(texte, FormaterNombre(ht, "0.00"));
        champ(texte, FormaterNombre(ht * taux / 100.0, "0.00"));
    } else {
        champ(texte, "");
        champ(texte, "");
    }
    champ(texte, FormaterNombre(a.PrixTTC, "0.00"));
    champ(texte, FormaterNombre(a.PoidsUnitaire, "###0"));
    champ(texte, FormaterNombre(a.Stock, "0.00"));
    champ(texte, droiteSansBlancs(ReferenceCompteA(ctx, a.CompteA)));
    for (const int16_t c : a.Comptes) champ(texte, compteCourt(ctx, c));
    // Only "N" gives "Non"; a blank or any other mark counts as on sale.
    champ(texte, a.EnVente == "N" ? "Non" : "Oui");
    fin(texte);
}

void ligneClient(const Enr_Client& c, std::string& texte)
{
    for (const std::string* t : {&c.Code, &c.TypeClient, &c.Qualite, &c.QualiteDu, &c.QualiteAu, &c.Civilite, &c.Nom,
                                 &c.Adresse1, &c.Adresse2, &c.Adresse3, &c.CiviliteLivraison, &c.NomLivraison,
                                 &c.Adresse1Livraison, &c.Adresse2Livraison, &c.Adresse3Livraison})
        champ(texte, droiteSansBlancs(*t));
    std::string telephones = c.Telephones;
    // Three numbers of 18 characters share this field. Padding to 54 lets the third substr start
    // at 36 even when the stored text is short; past the end it would throw.
    telephones.resize(54, ' ');
    for (std::size_t k = 0; k < 3; ++k) champ(texte, droiteSansBlancs(telephones.substr(18 * k, 18)));
    champ(texte, droiteSansBlancs(c.Courriel));
    std::string naissance;
    // A serial of 0 means no birth date and leaves the column empty.
    if (c.DateNaissance != 0.0) {
        const std::string d = SerieVersDateCourte(c.DateNaissance);
        // The short date's first six characters are kept and its two-digit year is replaced by the
        // full one, so "05/03/" is followed by four digits. A text that is not eight characters
        // long leaves the column empty.
        if (d.size() == 8) naissance = d.substr(0, 6) + std::to_string(AnneeComplete(std::stoi(d.substr(6, 2))));
    }
    champ(texte, naissance);
    // The three free texts always make three columns, whatever TABs the
    // stored field holds, so that every line has as many columns as the title.
    for (int k = 1; k <= 3; ++k) champ(texte, droiteSansBlancs(ChampTexte(c.Autres, k, "\t")));
    static const char* const kZones[] = {"France", "CEE taxable", "CEE", "Hors CEE"};
    champ(texte, c.Categorie <= 3 ? kZones[c.Categorie] : "");
    champ(texte, droiteSansBlancs(c.CodePays));
    champ(texte, droiteSansBlancs(c.NumeroTVA));
    champ(texte, FormaterNombre(c.Solde, "0.00"));
    // Here the default is "Non": only "O" gives "Oui".
    champ(texte, c.HorsListes == "O" ? "Oui" : "Non");
    fin(texte);
}

// Gives an empty text for an index below 1 or past the table, so entry 0 is never shown as a
// sector. The sign is tested first, because a negative index cast to size_t would become huge.
std::string codeSecteur(const Contexte& ctx, int16_t i)
{
    if (i < 1 || std::size_t(i) >= ctx.TableSecteurs.size()) return {};
    return droiteSansBlancs(ctx.TableSecteurs[std::size_t(i)].Code);
}

std::string datePeriode(double serie) { return serie > 0.0 ? SerieVersDateCourte(serie) : std::string(); }

void ligneDon(const Contexte& ctx, int numero, const Enr_DonCotisation& d, std::string& texte)
{
    // The reference is the record number itself: record 12 is exported as "D12".
    champ(texte, "D" + std::to_string(numero));
    for (const std::string* t : {&d.TypeClient, &d.CodeClient, &d.Civilite, &d.Nom, &d.Adresse1, &d.Adresse2,
                                 &d.Adresse3, &d.Libelle})
        champ(texte, droiteSansBlancs(*t));
    champ(texte, datePeriode(d.PeriodeDebut));
    champ(texte, datePeriode(d.PeriodeFin));
    champ(texte, droiteSansBlancs(d.Date));
    champ(texte, FormaterNombre(d.Montant, "0.00"));
    champ(texte, FormaterNombre(d.Regle, "0.00"));
    // The balance is worked out here from the two amounts: 50.00 due and 20.00 paid give 30.00.
    // Rounding removes the binary residue of the subtraction.
    champ(texte, FormaterNombre(ArrondirCentimes(d.Montant - d.Regle), "0.00"));
    champ(texte, d.TypeReglement == "C" ? "CHQ-VIRT" : d.TypeReglement == "E" ? "ESP" : "");
    champ(texte, droiteSansBlancs(ReferenceCompteA(ctx, d.CompteA)));
    // Accounts and sectors alternate: first account, its sector, second account, its sector.
    for (std::size_t i = 0; i < 2; ++i) {
        champ(texte, compteCourt(ctx, d.Comptes[i]));
        champ(texte, codeSecteur(ctx, d.Secteurs[i]));
    }
    champ(texte, d.BaseRecuFiscal == "O" ? "O" : "N");
    // A receipt number of 0 means none and is exported empty rather than as "0".
    champ(texte, d.RecuFiscal == 0 ? std::string() : std::to_string(d.RecuFiscal));
    fin(texte);
}

void ligneRecu(const Contexte& ctx, int numero, const Enr_RecuFiscal& r, std::string& texte)
{
    std::string code = ctx.DossierCommercialCourant.Code;
    // The code takes exactly three characters, padded or cut, so the receipt number has a fixed
    // width: code "AB" and record 7 give "AB -0007".
    code.resize(3, ' ');
    champ(texte, code + "-" + FormaterNombre(numero, "0000"));
    for (const std::string* t : {&r.CodeClient, &r.Civilite, &r.Nom, &r.Adresse1, &r.Adresse2, &r.Adresse3})
        champ(texte, droiteSansBlancs(*t));
    champ(texte, FormaterNombre(r.Montant, "0.00"));
    for (const std::string* t : {&r.VersementDu, &r.VersementAu, &r.DateRecu}) {
        std::string date = *t;
        // Unlike the other texts, dates are not trimmed but brought to eight characters; a missing
        // date comes out as eight blanks.
        date.resize(8, ' ');
        champ(texte, date);
    }
    champ(texte, droiteSansBlancs(r.Signataire));
    fin(texte);
}

// Every record of `fichier`, in record order, as one line each; read in
// blocks, so a full file costs a few reads.
template <class Enr, class Ligne>
Resultat exporterFichier(Contexte& ctx, int fichier, std::string& texte, Ligne ligne)
{
    if (Resultat r = OuvrirFichier(ctx, fichier)) return r;
    int64_t compte = 0;
    if (Resultat r = ctx.fichier(fichier).nombre(compte)) {
        FermerFichier(ctx, fichier);
        return r;
    }
    const int nombre = int(compte);
    constexpr std::size_t t = Disposition<Enr>::taille;
    // A line is shorter than its record once the blanks are trimmed.
    texte.reserve(texte.size() + std::size_t(std::max(nombre, 0)) * t / 2);
    constexpr int kBloc = 1024;
    Resultat r;
    std::string octets;
    // With 2500 records the blocks start at 1, 1025 and 2049, and the last one holds 2500 - 2049 +
    // 1 = 452 records. A failed block leaves the lines already added in the text; TexteExportation
    // clears them.
    for (int debut = 1; debut <= nombre && !r; debut += kBloc) {
        const int compte = std::min(kBloc, nombre - debut + 1);
        if ((r = ctx.fichier(fichier).lireBloc(debut, compte, octets))) break;
        // The record number goes along with the decoded record because donations and receipts
        // print it.
        for (int k = 0; k < compte; ++k)
            ligne(debut + k, lire<Enr>(std::string_view(octets).substr(std::size_t(k) * t, t)));
    }
    FermerFichier(ctx, fichier);
    return r;
}

} // namespace

std::string LibelleExportation(TypeExportation type)
{
    switch (type) {
    case TypeExportation::DonsCotisations: return "Dons et cotisations";
    case TypeExportation::RecusFiscaux: return "Reçus fiscaux";
    case TypeExportation::Articles: return "Articles";
    case TypeExportation::Clients: return "Membres, donateurs ou clients";
    case TypeExportation::MouvementsStock: return "Mouvements de stock";
    }
    return {};
}

// Kept apart from LibelleExportation because this text becomes a file name: the clients' name has
// no comma and the dossier code is added.
std::string NomExportation(const Contexte& ctx, TypeExportation type)
{
    const std::string code = droiteSansBlancs(ctx.DossierCommercialCourant.Code);
    switch (type) {
    case TypeExportation::DonsCotisations: return "Dons et cotisations " + code;
    case TypeExportation::RecusFiscaux: return "Reçus fiscaux " + code;
    case TypeExportation::Articles: return "Articles " + code;
    case TypeExportation::Clients: return "Membres donateurs ou clients " + code;
    case TypeExportation::MouvementsStock: return "Mouvements de stock " + code;
    }
    return code;
}

namespace {

// Each branch assigns the title, which drops whatever the string held, and the records are then
// appended. The lambdas capture that same string by reference.
Resultat texteExportation(Contexte& ctx, TypeExportation type, std::string& texte)
{
    if (type == TypeExportation::DonsCotisations) {
        texte = TexteMessage(ctx, 42, "", "");
        return exporterFichier<Enr_DonCotisation>(
            ctx, Fic_DonsCotisations, texte, [&](int n, const Enr_DonCotisation& d) { ligneDon(ctx, n, d, texte); });
    }
    if (type == TypeExportation::RecusFiscaux) {
        texte = TexteMessage(ctx, 43, "", "");
        return exporterFichier<Enr_RecuFiscal>(
            ctx, Fic_RecusFiscaux, texte, [&](int n, const Enr_RecuFiscal& r) { ligneRecu(ctx, n, r, texte); });
    }
    if (type == TypeExportation::Clients) {
        texte = TexteMessage(ctx, 41, "", "");
        return exporterFichier<Enr_Client>(ctx, Fic_Clients, texte,
                                           [&](int, const Enr_Client& c) { ligneClient(c, texte); });
    }
    // Both remaining types need the articles: one lists them, the other looks up the code and
    // designation of each movement.
    std::vector<Enr_Article> articles;
    if (Resultat r = lireArticles(ctx, articles)) return r;
    if (type == TypeExportation::Articles) {
        texte = TexteMessage(ctx, 44, "", "");
        for (const Enr_Article& a : articles) ligneArticle(ctx, a, texte);
        return std::nullopt;
    }
    texte = TexteMessage(ctx, 45, "", "");
    if (Resultat r = OuvrirFichier(ctx, Fic_MouvementsStock)) return r;
    int64_t nombre = 0;
    Resultat r = ctx.fichier(Fic_MouvementsStock).nombre(nombre);
    for (int n = 1; n <= nombre && !r; ++n) {
        Enr_MouvementStock m;
        if ((r = ctx.fichier(Fic_MouvementsStock).lire(n, m))) break;
        champ(texte, std::to_string(n));
        // A movement whose article is gone keeps its line, without article.
        if (m.Article >= 1 && std::size_t(m.Article) <= articles.size()) {
            // Article numbers start at 1 and the vector at 0.
            const Enr_Article& a = articles[std::size_t(m.Article) - 1];
            champ(texte, droiteSansBlancs(a.Code));
            champ(texte, droiteSansBlancs(a.Designation));
        } else {
            champ(texte, "");
            champ(texte, "");
        }
        std::string date = m.Date;
        date.resize(8, ' ');
        champ(texte, date);
        champ(texte, droiteSansBlancs(m.Libelle));
        champ(texte, FormaterNombre(m.Quantite, "0.00"));
        champ(texte, FormaterNombre(m.CoutUnitaire, "0.00"));
        fin(texte);
    }
    FermerFichier(ctx, Fic_MouvementsStock);
    return r;
}

} // namespace

Resultat TexteExportation(Contexte& ctx, TypeExportation type, std::string& texte)
{
    // Its headings, accounts and analytic codes come from the catalogue and
    // the chart: a read of them that failed exports nothing.
    VeilleLectures veille(ctx);
    Resultat r = texteExportation(ctx, type, texte);
    // An error of the export itself comes first; the watch is asked only when the export reported
    // none.
    if (!r) r = veille.echec();
    // The caller gets the full text or an empty one, never the lines read before a failure.
    if (r) texte.clear();
    return r;
}

Resultat Exporter(Contexte& ctx, TypeExportation type, std::filesystem::path& chemin)
{
    const std::string nom = NomExportation(ctx, type);
    // A path is set before anything can fail, so that an error still leaves the caller one to
    // show.
    chemin = DossierExportsTexte(ctx) / (nom + " [0].txt");
    // The dossier code becomes part of the file name, so it is checked before any record is read.
    if (!NomDeFichierSur(droiteSansBlancs(ctx.DossierCommercialCourant.Code)))
        return Erreur{kMsgErreurFichier, {chemin.string(), "nom de fichier refusé"}, {}};
    std::string texte;
    if (Resultat r = TexteExportation(ctx, type, texte)) return r;
    return EcrireExportTexte(DossierExportsTexte(ctx), nom, texte, chemin);
}
