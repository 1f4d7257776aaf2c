/*
 * Lays out the ledger of each account on the print document: a centred title, then a table of its
 * rows whose columns depend on the genre. disposition gives the format, headings and small
 * columns, and cellules gives the cells in that same order, so the two must change together. While
 * a table is being ended, dansTableau and titreCourant let the caller's new-page handler repeat
 * the title.
 */
#include "reports/ui/tableau_grand_livre.h"

#include "platform/document_impression.h"
#include "reports/grand_livre.h"
#include "storage/contexte.h"

namespace {

// Red is the low byte: 0x00DBFFFF gives 255, 255, 219.
QColor couleurVb(int32_t v) { return QColor(v & 0xff, (v >> 8) & 0xff, (v >> 16) & 0xff); }
QString q(const std::string& s) { return QString::fromStdString(s); }

// petites counts the columns from 1, as the calls to DefinirCellules do.
struct DispositionTableau {
    QString format;
    QString entete;
    std::vector<int> petites;   // columns in 7 pt
    Qt::Alignment vertical;
};

DispositionTableau disposition(GenreGrandLivre genre)
{
    switch (genre) {
    case GenreGrandLivre::General:
        return {"<1cm|^1cm|^0.6cm|<1.3cm|<1.5cm|<4.3cm|<1.6cm|^0.95cm|>2.25cm|>2.25cm|>2.25cm",
                "N°|Date|Jl|Pièce|Contrp|Libellé|Ref ext|L|Débit|Crédit|Solde DB", {1, 7}, Qt::AlignTop};
    case GenreGrandLivre::GeneralSansContreparties:
        return {"<1cm|^1cm|^0.6cm|<1.3cm|<5.8cm|<1.6cm|^0.95cm|>2.25cm|>2.25cm|>2.25cm",
                "N°|Date|Jl|Pièce|Libellé|Ref ext|L|Débit|Crédit|Solde DB", {1, 6}, Qt::AlignTop};
    case GenreGrandLivre::Analytique:
        break;
    }
    return {"<1cm|^1cm|^0.6cm|<1.3cm|<4.3cm|<1.5cm|<1.6cm|^0.95cm|>2.25cm|>2.25cm|>2.25cm",
            "N°|Date|Jl|Pièce|Libellé|Cpt G|Ref ext|L|Débit|Crédit|Solde DB", {1, 6, 7}, Qt::AlignVCenter};
}

QStringList cellules(const RangeeGrandLivre& r, GenreGrandLivre genre)
{
    switch (genre) {
    case GenreGrandLivre::General:
        return {q(r.numero), q(r.date), q(r.journal), q(r.piece), q(r.contrepartie), q(r.libelle), q(r.reference),
                q(r.lettrage), q(r.debit), q(r.credit), q(r.solde)};
    case GenreGrandLivre::GeneralSansContreparties:
        return {q(r.numero), q(r.date), q(r.journal), q(r.piece), q(r.libelle), q(r.reference), q(r.lettrage),
                q(r.debit), q(r.credit), q(r.solde)};
    case GenreGrandLivre::Analytique:
        break;
    }
    return {q(r.numero), q(r.date), q(r.journal), q(r.piece), q(r.libelle), q(r.compteG), q(r.reference),
            q(r.lettrage), q(r.debit), q(r.credit), q(r.solde)};
}

} // namespace

void ImprimerTitreCompte(const Contexte& ctx, DocumentImpression& document, const QString& titre)
{
    document.CommencerTableau("^19cm", QString(), {QStringList{titre}});
    ProprietesCellule p;
    p.police = q(ctx.PoliceImpression);
    p.taille = 16;
    p.gras = true;
    p.couleurTexte = Qt::black;
    p.alignement = Qt::AlignHCenter | Qt::AlignVCenter;
    document.DefinirTableau(p);
    document.DefinirHauteurLigneTableau(1, 1.0);
    document.TerminerTableau();
    document.DefinirGras(false);
}

void ImprimerComptesGrandLivre(const Contexte& ctx, DocumentImpression& document,
                               const std::vector<CompteGrandLivre>& comptes, GenreGrandLivre genre,
                               bool& dansTableau, QString& titreCourant)
{
    const DispositionTableau d = disposition(genre);
    ProprietesCellule tableau;
    tableau.gras = false;
    tableau.couleurTexte = Qt::black;
    // Black on the white of the page: no fill per cell, which would double
    // what every page of a long ledger has to draw.
    tableau.police = q(ctx.PoliceImpression);
    tableau.taille = 7.5;
    tableau.alignement = d.vertical;
    ProprietesCellule petit;
    petit.taille = 7;
    ProprietesCellule entete;
    entete.gras = true;
    entete.taille = 8;
    entete.alignement = Qt::AlignHCenter;
    entete.fond = couleurVb(ctx.DossierCommercialCourant.CouleurFond);
    entete.couleurTexte = couleurVb(ctx.DossierCommercialCourant.CouleurTexte);
    ProprietesCellule report;
    report.fond = QColor(255, 255, 219);
    // Room for the title, the heading row and two rows: else a new page first,
    // so that a title never stands alone at the foot of a page.
    const double besoin = 1.0 + 3 * 0.45 + 0.2;
    for (const CompteGrandLivre& compte : comptes) {
        // besoin is 2.55 cm: on a page of 29.7 cm with a bottom margin of 1.5, a title that would
        // start below 25.65 goes to the next page. dansTableau is false here, so the handler does
        // not repeat the title of the previous account.
        if (document.PositionY() + besoin > document.HauteurPage() - document.MargeBas()) document.NouvellePage();
        titreCourant = q(compte.titre);
        ImprimerTitreCompte(ctx, document, titreCourant);
        std::vector<QStringList> corps;
        corps.reserve(compte.rangees.size());
        for (const RangeeGrandLivre& r : compte.rangees) corps.push_back(cellules(r, genre));
        // The count is taken before corps is moved into the table. Row 0 is the heading and rows 1
        // to n are the body.
        const int n = int(corps.size());
        document.CommencerTableau(d.format, d.entete, std::move(corps));
        // General properties come first and particular ones after: the heading's 8 pt is set over
        // the 7 pt of the small columns, which starts at row 0.
        document.DefinirTableau(tableau);
        for (int c : d.petites) document.DefinirCellules(0, c, n, c, petit);
        document.DefinirCellules(0, 1, 0, 11, entete);
        document.DefinirCellules(1, 1, 1, 11, report);
        document.DefinirCellules(n, 1, n, 11, report);
        for (int r = 0; r <= n; ++r) document.DefinirHauteurLigneTableau(r, 0.45);
        for (int r : {0, 1, 2, n}) document.DefinirGarderAvecSuivante(r);
        dansTableau = true;
        document.TerminerTableau();
        dansTableau = false;
    }
}
