/*
 * Computes a synthesis document from its lines and a table of amounts per code, then lays the
 * result out for screen, print and text export. MontantsSynthese must fill the table first;
 * CalculerSynthese turns lines and table into rows, and TableauImpressionSynthese builds the print
 * cells from those rows. The text export goes back to the lines and the table instead, so hiding
 * and tidying rows does not affect it. Amounts stay unsigned by the document and rounded to the
 * cent until they are formatted, where the document's sign is applied. Sums run in two levels: a
 * section emptied at a subtotal line, and a general total that is not.
 */
#include "reports/calcul_synthese.h"

#include "common/cp1252.h"
#include "common/dates.h"
#include "common/durabilite.h"
#include "common/texte.h"
#include "ledger/comptes.h"
#include "ledger/exercices.h"
#include "ledger/soldes.h"
#include "reports/definitions_synthese.h"
#include "storage/contexte.h"
#include "storage/nom_export.h"
#include "storage/registre.h"

#include <cerrno>
#include <cmath>
#include <cstring>
#include <fstream>
#include <system_error>

namespace {

using Genre = RangeeSynthese::Genre;

// Rounding after every addition keeps binary residue from building up over a long document, so a
// sum that should be zero can be tested as zero.
double ajoute(double a, double b) { return ArrondirCentimes(a + b); }

bool estSousTotal(const Enr_LigneSynthese& l) { return l.Code1 == kCodeSousTotal; }
bool estVide(std::string_view code) { return droiteSansBlancs(code).empty(); }

// Sums of one section (or of the whole document): gross and depreciation of both years.
struct Sommes {
    double a = 0, c = 0, b = 0, d = 0;
    // The arguments go by year, not by letter: gross and depreciation of this year (a, c), then
    // gross and depreciation of the previous year (b, d).
    void ajouter(double ga, double gc, double gb, double gd)
    {
        a = ajoute(a, ga);
        c = ajoute(c, gc);
        b = ajoute(b, gb);
        d = ajoute(d, gd);
    }
};

void remplir(RangeeSynthese& r, const Sommes& s)
{
    r.brut = s.a;
    r.depreciation = s.c;
    r.brutPrecedent = s.b;
    r.depreciationPrecedent = s.d;
}

bool estAnneeCivile(const Enr_Exercice& e)
{
    return e.DateDebut.substr(0, 5) == "01/01" && e.DateFin.substr(0, 5) == "31/12";
}

std::string anneeDebut(const Enr_Exercice& e)
{
    return std::to_string(AnneeComplete(static_cast<int>(ValeurEntiere(e.DateDebut.substr(6, 2)))));
}

std::string montantExport(double montant) { return FormaterNombre(ArrondirCentimes(montant), "########0.00"); }

// A text export line: each piece right-trimmed, as the binary text writer does.
class LigneExport {
public:
    // An empty piece still makes a column: "A ", "" and "5" give "A", TAB, TAB, "5". The flag is
    // needed because testing for empty text would lose the TAB after an empty first piece.
    LigneExport& operator<<(std::string_view piece)
    {
        if (!m_premier) m_texte += '\t';
        m_texte += droiteSansBlancs(piece);
        m_premier = false;
        return *this;
    }
    [[nodiscard]] std::string fin() const { return m_texte + "\r\n"; }

private:
    std::string m_texte;
    bool m_premier = true;
};

} // namespace

std::string FormatMontantSynthese(bool centimes) { return centimes ? "###,###,##0.00" : "###,###,##0"; }

int SigneDocument(const Enr_DocumentSynthese& document) { return document.Sens == "D" ? 1 : -1; }

bool EstDocumentActif(const Enr_DocumentSynthese& document) { return document.Actif != "0"; }

double RangeeSynthese::net() const { return ArrondirCentimes(brut + depreciation); }
double RangeeSynthese::netPrecedent() const { return ArrondirCentimes(brutPrecedent + depreciationPrecedent); }

std::vector<RangeeSynthese> CalculerSynthese(const Contexte& ctx, const Enr_DocumentSynthese& document,
                                             const std::vector<Enr_LigneSynthese>& lignes,
                                             const TableMontantsLiasse& montants, const OptionsSynthese& options)
{
    const double signe = SigneDocument(document);
    const bool actif = EstDocumentActif(document);
    const std::string format = FormatMontantSynthese(options.centimes);
    auto texte = [&](double m) { return TexteMontant(ctx, ArrondirCentimes(m * signe), format, ""); };

    std::vector<RangeeSynthese> rangees;
    Sommes section, totaux;
    for (std::size_t i = 0; i < lignes.size(); ++i) {
        const Enr_LigneSynthese& l = lignes[i];
        RangeeSynthese r;
        // Numbering starts at 1, which leaves 0 to mark a row that comes from no line.
        r.numeroLigne = static_cast<int>(i + 1);
        r.ligne = l;
        bool visible = options.avecLignesSoldesNuls;
        if (estSousTotal(l)) {
            r.genre = Genre::SousTotal;
            // The subtotal takes what has gathered since the previous subtotal, then the section
            // restarts. Lines of 100, 50, subtotal, 30, subtotal give 150 and 30, while the
            // general total reaches 180.
            remplir(r, section);
            section = {};
            r.libelle = droiteSansBlancs(l.Libelle);
            r.montant = texte(r.net());
            r.montantPrecedent = texte(r.netPrecedent());
            visible = visible || std::fabs(r.net()) > 0.01 || std::fabs(r.netPrecedent()) > 0.01;
        } else {
            // Only the first code decides the kind. In the two-code layout a heading may still
            // have a second code, whose amount enters the sums below.
            r.genre = estVide(l.Code1) ? Genre::Titre : Genre::Detail;
            const MontantCode m1 = montants.Montant(l.Code1);
            // In the one-code layout the second code is ignored even when filled in, so
            // depreciation is zero and net equals gross.
            const MontantCode m2 = actif ? montants.Montant(l.Code2) : MontantCode{};
            r.brut = ArrondirCentimes(m1.courant);
            r.brutPrecedent = ArrondirCentimes(m1.precedent);
            r.depreciation = ArrondirCentimes(m2.courant);
            r.depreciationPrecedent = ArrondirCentimes(m2.precedent);
            section.ajouter(r.brut, r.depreciation, r.brutPrecedent, r.depreciationPrecedent);
            totaux.ajouter(r.brut, r.depreciation, r.brutPrecedent, r.depreciationPrecedent);
            // A negative indent is brought to 0, since converting it to an unsigned size would ask
            // for an enormous string.
            r.libelle = std::string(std::size_t(std::max<int>(l.Retrait, 0)), ' ') + droiteSansBlancs(l.Libelle);
            r.montant = texte(r.net());
            r.montantPrecedent = texte(r.netPrecedent());
            const bool brutOuDepreciation = std::fabs(r.brut) >= 0.01 || std::fabs(r.depreciation) >= 0.01;
            // Headings are kept whatever their amounts. This year is judged on gross and
            // depreciation separately, the previous year on its net alone.
            visible = visible || r.genre == Genre::Titre || brutOuDepreciation || std::fabs(r.netPrecedent()) >= 0.01;
            // Gross and depreciation that cancel out still show that the line is not empty.
            if (brutOuDepreciation && std::fabs(r.net()) < 0.01) r.montant = FormaterNombre(0.0, "0.00");
        }
        if (visible) rangees.push_back(std::move(r));
    }
    // The totals row is added whatever the options. It must come before the tidying, which looks
    // at neighbouring rows and counts this one among them.
    RangeeSynthese total;
    total.genre = Genre::Total;
    total.libelle = "TOTAUX GENERAUX";
    remplir(total, totaux);
    total.montant = texte(total.net());
    total.montantPrecedent = texte(total.netPrecedent());
    rangees.push_back(std::move(total));
    if (!options.avecLignesSoldesNuls) RangerSynthese(rangees);
    return rangees;
}

// Rows are judged by their formatted texts, not their numbers, so a line shown as "0.00" counts as
// having an amount. The scan restarts after each removal because the positions have shifted. Five
// adjoining rows without amounts shrink to two, the first and the last. The totals row survives
// both passes: the first never removes the last row, and the second spares it because it has a
// label.
void RangerSynthese(std::vector<RangeeSynthese>& rangees)
{
    auto sansMontant = [](const RangeeSynthese& r) { return r.montant.empty() && r.montantPrecedent.empty(); };
    for (bool retire = true; retire;) {
        retire = false;
        for (std::size_t i = 0; i + 2 < rangees.size(); ++i)
            if (sansMontant(rangees[i]) && sansMontant(rangees[i + 1]) && sansMontant(rangees[i + 2])) {
                rangees.erase(rangees.begin() + std::ptrdiff_t(i + 1));
                retire = true;
                break;
            }
    }
    // This pass has to come second, because removing a row above can bring two rows with empty
    // labels together.
    for (bool retire = true; retire;) {
        retire = false;
        for (std::size_t i = 0; i + 1 < rangees.size(); ++i)
            if (rangees[i].libelle.empty() && rangees[i + 1].libelle.empty()) {
                rangees.erase(rangees.begin() + std::ptrdiff_t(i + 1));
                retire = true;
                break;
            }
    }
}

// The result points into `rangees` through `origine`, so the caller must keep that vector alive
// and unchanged while using the table. Cells are formatted again from the numbers, not copied from
// the screen texts: a line whose gross and depreciation cancel out prints both and leaves the net
// blank.
TableauSynthese TableauImpressionSynthese(const Enr_DocumentSynthese& document,
                                          const std::vector<RangeeSynthese>& rangees, const std::string& titreCourant,
                                          const std::string& titrePrecedent, bool centimes)
{
    const double signe = SigneDocument(document);
    const bool actif = EstDocumentActif(document);
    const std::string format = FormatMontantSynthese(centimes);
    auto toujours = [&](double m) { return FormaterNombre(ArrondirCentimes(m * signe), format); };
    // The exact comparison with zero works because the amounts passed in are already rounded to
    // the cent.
    auto siNonNul = [&](double m) { return m == 0.0 ? std::string() : toujours(m); };

    TableauSynthese t;
    const std::string nom = droiteSansBlancs(document.Nom);
    if (actif) {
        // Format, header and body cells must agree on the number of columns, seven here and four
        // in the other layout. Both sets of widths add up to 19 cm.
        t.format = "<7.4cm|^1cm|>2.4cm|^1cm|>2.4cm|>2.4cm|>2.4cm";
        t.entete = {nom, "", "Brut", "", "Amt-Dépr", titreCourant, titrePrecedent};
    } else {
        t.format = "<10.8cm|^1cm|>3.6cm|>3.6cm";
        t.entete = {nom, "", titreCourant, titrePrecedent};
    }
    for (const RangeeSynthese& r : rangees) {
        // Drops rows tied to no line, apart from the totals row.
        if (r.genre != Genre::Total && r.numeroLigne <= 0) continue;
        std::vector<std::string> cellules;
        const bool detail = r.genre == Genre::Detail || r.genre == Genre::Titre;
        if (actif) {
            // Detail rows leave zero amounts blank, while subtotals and totals print them.
            // Depreciation is negated, so -200.00 shows as 200.00 when the document's sign is +1.
            if (detail)
                cellules = {r.libelle, droiteSansBlancs(r.ligne.Code1), siNonNul(r.brut), droiteSansBlancs(r.ligne.Code2),
                            siNonNul(-r.depreciation), siNonNul(r.net()), siNonNul(r.netPrecedent())};
            else
                cellules = {r.libelle, "", toujours(r.brut), "", toujours(-r.depreciation), toujours(r.net()),
                            toujours(r.netPrecedent())};
        } else {
            if (detail)
                cellules = {r.libelle, droiteSansBlancs(r.ligne.Code1), siNonNul(r.brut), siNonNul(r.brutPrecedent)};
            else
                cellules = {r.libelle, "", toujours(r.net()), toujours(r.netPrecedent())};
        }
        t.corps.push_back(std::move(cellules));
        t.origine.push_back(&r);
    }
    return t;
}

// Accounts are filtered by code before their balances are read, which spares a read for those that
// cannot match. A blank code gives an empty list, not an error. If a read fails midway, `comptes`
// keeps the accounts found so far.
Resultat DetailCodeSynthese(const Contexte& ctx, std::string_view code, int periode, int16_t bloc,
                            std::vector<DetailCompteSynthese>& comptes)
{
    comptes.clear();
    if (estVide(code)) return std::nullopt;
    // The code is cut or padded with blanks to three characters to match the account fields: "AB"
    // is compared as "AB ".
    std::string complet(code.substr(0, 3));
    complet.resize(3, ' ');
    for (int k = 1; k <= std::min<int>(ctx.NombreComptesG, kMaxComptesG); ++k) {
        const int16_t i = ctx.OrdreComptesG[std::size_t(k)];
        if (i < 1) continue;
        Enr_CompteGeneral c;
        if (Resultat r = LireCompteG(ctx, i, c)) return r;
        if (c.Numero < 10000000 || c.Numero > 99999999) continue;
        if (c.CodeLiasseDebit != complet && c.CodeLiasseCredit != complet) continue;
        std::array<double, kSlotsParBloc> slots{};
        if (Resultat r = LireBlocSoldes(ctx, Fic_SoldesGeneraux, i, bloc, slots)) return r;
        double solde = 0;
        // Slot numbers start at 1 and the array at 0, hence the -1. The period is capped at 13.
        for (int p = 0; p <= std::min(periode, 13); ++p)
            solde += slots[std::size_t(SlotDebit(p) - 1)] - slots[std::size_t(SlotCredit(p) - 1)];
        // Rounding comes before the tests on sign and zero; otherwise a tiny residue would list a
        // settled account.
        solde = ArrondirCentimes(solde);
        // A balance counts only under the code of its own side. With debit code AA and credit code
        // BB, a balance of -50 is listed for BB and dropped for AA; an account with the same code
        // on both sides is listed either way.
        if ((solde > 0 && c.CodeLiasseDebit != complet) || (solde < 0 && c.CodeLiasseCredit != complet)) solde = 0;
        if (solde == 0) continue;
        std::string texte;
        if (Resultat r = NumeroLibelleCompteG(ctx, i, texte)) return r;
        comptes.push_back({i, std::move(texte), solde});
    }
    return std::nullopt;
}

// Calendar years are named only if both years qualify, so the two columns are worded alike. Year 5
// running over 2005 after a calendar 2004 gives "Exercice 2005" and "Exercice 2004"; after an
// 18-month year it gives "Exercice 5" and "Exercice 4".
std::string TitreExercice(Contexte& ctx, bool precedent)
{
    const Enr_Exercice& courant = ctx.ExerciceCourant;
    if (ctx.NumeroExercice <= 1) {
        if (precedent) return {};
        return estAnneeCivile(courant) ? "Exercice " + anneeDebut(courant) : "Exercice 1";
    }
    Enr_Exercice avant;
    // A failed read is not reported, since a title has no way to return an error; a default record
    // takes the place of the previous year.
    if (LireExercice(ctx, static_cast<int16_t>(ctx.NumeroExercice - 1), avant)) avant = {};
    if (estAnneeCivile(courant) && estAnneeCivile(avant)) return "Exercice " + anneeDebut(precedent ? avant : courant);
    return "Exercice " + std::to_string(precedent ? ctx.NumeroExercice - 1 : ctx.NumeroExercice);
}

std::string TitrePageSynthese(const Contexte& ctx, int periode)
{
    const std::string etat = ctx.ExerciceCourant.Cloture == "0"
                                 ? "DOCUMENT PROVISOIRE"
                                 : "DOCUMENT DEFINITIF *** Sous réserve des codes correctement saisis";
    return etat + " *** Situation au " + FinPeriode(ctx, periode);
}

// File 18 is closed first so that balances left open by an earlier call cannot be taken for this
// year's predecessor, which matters most in year 1, where nothing is reopened. A previous balance
// file that is absent also leaves it closed.
Resultat MontantsSynthese(Contexte& ctx, int periode, TableMontantsLiasse& montants)
{
    FermerMontantsSynthese(ctx);
    // Year 1 has no previous balances: file 18 stays closed and reads as zeros.
    if (ctx.NumeroExercice > 1) {
        const std::filesystem::path chemin = CheminFichierExercice(ctx, Fic_SoldesGeneraux, ctx.NumeroExercice - 1);
        // Balances whose status cannot be read are no missing balances: never zeros.
        bool present = false;
        if (Resultat r = LirePresence(chemin, present, true)) return r;
        if (present)
            if (Resultat r = ctx.fichier(Fic_SoldesGenerauxPrecedents).ouvrir(chemin, 8)) return r;
    }
    // The result is held back so that the file is closed on failure as well as on success.
    Resultat r = TableMontantsLiasse::Calculer(ctx, 0, periode, ctx.SecteurCourant, montants);
    FermerMontantsSynthese(ctx);
    return r;
}

void FermerMontantsSynthese(Contexte& ctx) { ctx.fichier(Fic_SoldesGenerauxPrecedents).fermer(); }

// Every amount is rounded before it is summed, so the exported totals match the exported lines.
// The sign is applied only when writing, and subtotals restart their section as on the screen.
std::string TexteExportSynthese(const Enr_DocumentSynthese& document, const std::vector<Enr_LigneSynthese>& lignes,
                                const TableMontantsLiasse& montants, const std::string& titreCourant,
                                const std::string& titrePrecedent)
{
    const double signe = SigneDocument(document);
    const bool actif = EstDocumentActif(document);
    auto m = [&](double v) { return montantExport(v * signe); };
    std::string texte;
    const std::string nom = droiteSansBlancs(document.Nom);
    if (!actif) {
        texte += (LigneExport() << nom << "" << "Net " + titreCourant << "Net " + titrePrecedent).fin();
        double sc = 0, sp = 0, tc = 0, tp = 0;
        for (const Enr_LigneSynthese& l : lignes) {
            if (estSousTotal(l)) {
                texte += (LigneExport() << l.Libelle << "" << m(sc) << m(sp)).fin();
                sc = sp = 0;
                continue;
            }
            LigneExport ligne;
            ligne << l.Libelle;
            // A heading ends after its empty code column; no amount columns follow.
            if (estVide(l.Code1)) ligne << "";
            else {
                const MontantCode a = montants.Montant(l.Code1);
                const double c = ArrondirCentimes(a.courant), p = ArrondirCentimes(a.precedent);
                ligne << l.Code1 << m(c) << m(p);
                sc = ajoute(sc, c);
                sp = ajoute(sp, p);
                tc = ajoute(tc, c);
                tp = ajoute(tp, p);
            }
            texte += ligne.fin();
        }
        texte += (LigneExport() << "TOTAUX GENERAUX" << "" << m(tc) << m(tp)).fin();
        return texte;
    }
    texte += (LigneExport() << nom << "" << "Brut" << "" << "Amt./Dépr." << "Net " + titreCourant
                            << "Net " + titrePrecedent)
                 .fin();
    Sommes section, totaux;
    auto ligneSommes = [&](std::string_view libelle, const Sommes& s) {
        return (LigneExport() << libelle << "" << m(s.a) << "" << m(-s.c) << m(ajoute(s.a, s.c))
                              << m(ajoute(s.b, s.d)))
            .fin();
    };
    for (const Enr_LigneSynthese& l : lignes) {
        if (estSousTotal(l)) {
            texte += ligneSommes(l.Libelle, section);
            section = {};
            continue;
        }
        LigneExport ligne;
        ligne << l.Libelle;
        // Both codes must be blank for a heading here, so a line with only a second code still
        // exports its amounts and counts in the sums.
        if (estVide(l.Code1) && estVide(l.Code2)) ligne << "";
        else {
            const MontantCode g = montants.Montant(l.Code1), d = montants.Montant(l.Code2);
            const double a = ArrondirCentimes(g.courant), b = ArrondirCentimes(g.precedent);
            const double c = ArrondirCentimes(d.courant), dd = ArrondirCentimes(d.precedent);
            ligne << l.Code1 << m(a) << l.Code2 << m(-c) << m(ajoute(a, c)) << m(ajoute(b, dd));
            section.ajouter(a, c, b, dd);
            totaux.ajouter(a, c, b, dd);
        }
        texte += ligne.fin();
    }
    texte += ligneSommes("TOTAUX GENERAUX", totaux);
    return texte;
}

// Everything is read and the text built before the disk is touched, so a failed read creates
// neither folder nor file. If the writing fails, `chemin` still holds the name of the removed
// file.
Resultat ExporterSynthese(Contexte& ctx, int document, int periode, std::filesystem::path& chemin)
{
    Enr_DocumentSynthese doc;
    if (Resultat r = LireDocumentSynthese(ctx, document, doc)) return r;
    std::vector<Enr_LigneSynthese> lignes;
    if (Resultat r = LireLignesSynthese(ctx, document, lignes)) return r;
    TableMontantsLiasse montants;
    if (Resultat r = MontantsSynthese(ctx, periode, montants)) return r;
    const std::string texte =
        TexteExportSynthese(doc, lignes, montants, TitreExercice(ctx, false), TitreExercice(ctx, true));

    // The suffix becomes a folder name in the path below, so a refused one stops the export before
    // any folder is made.
    if (!NomDeFichierSur(ctx.SuffixeDossier)) return Erreur{kMsgErreurInterne, {}, "suffixe de dossier"};
    const std::filesystem::path dossier =
        std::filesystem::path(DossierSpecial(ctx, kCsidlDocuments)) / "Ru dorirur" / ctx.SuffixeDossier;
    std::error_code ec;
    // The error code is not examined: if the folder is missing, opening the file fails and that is
    // reported.
    std::filesystem::create_directories(dossier, ec);
    chemin = CheminExportNumerote(dossier, "Document de synthèse n° " + std::to_string(document));
    const std::string octets = utf8VersCp1252(texte);
    // Binary mode keeps the CR LF already in the text from being translated again.
    std::ofstream f(chemin, std::ios::binary | std::ios::trunc);
    if (f) f.write(octets.data(), std::streamsize(octets.size()));
    // Closing explicitly flushes the buffer, so a late write error shows in the stream state
    // tested next; the destructor would hide it.
    if (f) f.close();
    // On the disk, and its name too, before the export is said made.
    int echec = f ? synchroniserFichier(chemin) : (errno != 0 ? errno : EIO);
    // The folder is synchronised only after the file succeeded, which keeps the first error as the
    // one reported.
    if (echec == 0) echec = synchroniserDossierDisque(dossier);
    if (echec != 0) {
        const std::string raison = std::strerror(echec);
        // The error code overload does not throw, so a failed removal does not replace the reason
        // for the failed write.
        std::filesystem::remove(chemin, ec);
        return ErreurHP2(kMsgExportSyntheseEchoue, {chemin.string(), raison});
    }
    return std::nullopt;
}
