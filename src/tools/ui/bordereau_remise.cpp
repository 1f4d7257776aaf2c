/*
 * Prints a cheque remittance list, page by page, on the document it is given.
 * ImprimerBordereauRemise cuts the cheques into pages of kChequesParPage rows; for each page
 * cadrePage writes the texts around the table, then the table is built under a temporarily wider
 * left margin. Font, colour and alignment belong to the document, so texte sets all three before
 * each text it places.
 */
#include "tools/ui/bordereau_remise.h"

#include "common/texte.h"
#include "platform/document_impression.h"
#include "platform/services_impression.h"
#include "storage/contexte.h"

namespace {

QString qt(const std::string& s) { return QString::fromStdString(droiteSansBlancs(s)); }

// The red part is in the lowest byte: 0x0000FF gives pure red and 0xFF0000 pure blue. Bits above
// the low 24 are dropped.
QColor couleurDe(int32_t rgb) { return QColor(rgb & 0xFF, (rgb >> 8) & 0xFF, (rgb >> 16) & 0xFF); }

void texte(DocumentImpression& d, const QString& t, double gauche, double haut, double largeur, double hauteur,
           double taille, bool gras, Alignement alignement)
{
    // Starting from the current font keeps its family; only the size and the weight change.
    PoliceDocument police = d.Police();
    police.taille = taille;
    police.gras = gras;
    d.DefinirPolice(police);
    d.DefinirCouleurTexte(Qt::black);
    d.DefinirAlignement(alignement);
    d.TexteDansCadre(t, gauche, haut, largeur, hauteur);
}

void cadrePage(const Contexte& ctx, DocumentImpression& d, const BordereauRemise& b, int page, int pages)
{
    // Done on each page because texte reuses the family of whatever font is current.
    AppliquerPoliceParDefaut(ctx, d);
    const Enr_IdentiteDossier& dossier = ctx.DossierCourant;
    texte(d, qt(dossier.Nom), 1, 1, 9, 0.7, 14, true, Alignement::GaucheHaut);
    texte(d, qt(dossier.Adresse1) + '\n' + qt(dossier.Adresse2) + '\n' + qt(dossier.Adresse3), 1, 1.7, 9, 1.8, 12,
          false, Alignement::GaucheHaut);
    texte(d, QStringLiteral("Pièce : ") + b.piece + QStringLiteral("\nPage : ") + QString::number(page)
                 + QStringLiteral(" / ") + QString::number(pages),
          12, 1, 8, 1.2, 12, false, Alignement::DroiteHaut);
    texte(d, b.nomBanque, 10, 5.3, 9, 0.6, 12, true, Alignement::GaucheHaut);
    texte(d, b.adresseBanque[0] + '\n' + b.adresseBanque[1] + '\n' + b.adresseBanque[2], 10, 5.9, 9, 1.8, 12, false,
          Alignement::GaucheHaut);
    texte(d, QStringLiteral("REMISE DE CHÈQUES À L'ENCAISSEMENT"), 6.5, 8.4, 13.5, 0.6, 11, true,
          Alignement::CentreHaut);
    texte(d, QStringLiteral("BÉNÉFICIAIRE :"), 1, 9.3, 5.5, 0.6, 11, true, Alignement::CentreHaut);
    texte(d, qt(dossier.Nom) + '\n' + b.referenceCompte, 1, 10.6, 5.5, 3, 11, true, Alignement::CentreHaut);
    // The count and total cover the whole remittance, not the page, so they appear once.
    if (page == 1)
        texte(d, QString::fromStdString(FormaterNombre(double(b.cheques.size()), "##0")) + QStringLiteral(" chèques\n")
                     + QStringLiteral("Montant total : ") + b.total + '\n' + b.date,
              1, 14, 5.5, 3, 11, false, Alignement::CentreHaut);
}

} // namespace

void ImprimerBordereauRemise(const Contexte& ctx, DocumentImpression& d, const BordereauRemise& b)
{
    // Left before the document is started: with no cheque the page formula below would still give
    // one page.
    if (b.cheques.empty()) return;
    PreparerImpression(ctx, d, QStringLiteral("1cm"), 1, true);
    d.CommencerDocument();
    const int nombre = int(b.cheques.size());
    // Division rounded up: 27 cheques give 26 / 27 + 1 = 1 page, 28 give 27 / 27 + 1 = 2.
    const int pages = (nombre - 1) / kChequesParPage + 1;
    const QString police = qt(ctx.PoliceImpression);
    // Sum of the four column widths given to CommencerTableau, 13.3; change both together.
    const double largeurTableau = 1.9 + 3.6 + 6 + 1.8;
    for (int page = 1; page <= pages; ++page) {
        if (page > 1) d.NouvellePage();
        cadrePage(ctx, d, b, page, pages);
        // Always 27 rows, so that the last page keeps its empty ones.
        std::vector<QStringList> corps;
        for (int i = 0; i < kChequesParPage; ++i) {
            const int k = (page - 1) * kChequesParPage + i;
            if (k < nombre) {
                const auto& c = b.cheques[std::size_t(k)];
                corps.push_back({c[1] + '-' + c[2] + '-' + c[0], c[4], c[3], c[5]});
            } else {
                // The row heights and cell styles below address all 27 rows, so blank ones must
                // exist too.
                corps.push_back({QString(), QString(), QString(), QString()});
            }
        }
        // The table stands against the right margin, beside the beneficiary block.
        const double gauche = d.MargeGauche(), droite = d.MargeDroite();
        // With a page 21 wide and a right margin of 1, the left margin becomes 21 - 1 - 13.3 =
        // 6.7, just past the beneficiary block, which ends at 6.5.
        d.DefinirMarges(QString::number(d.MargeHaut()), QString::number(d.LargeurPage() - droite - largeurTableau),
                        QString::number(droite), QString::number(d.MargeBas()));
        d.DefinirPositionY(9);
        d.CommencerTableau(QStringLiteral("^1.9cm|<3.6cm|<6cm|>1.8cm"),
                           QStringLiteral("Ref.int.|Etablissement payeur|Emetteur du chèque|Montant"), std::move(corps));
        ProprietesCellule corpsTableau;
        corpsTableau.police = police;
        corpsTableau.taille = 8;
        corpsTableau.gras = false;
        corpsTableau.couleurTexte = Qt::black;
        corpsTableau.fond = Qt::white;
        d.DefinirTableau(corpsTableau);
        ProprietesCellule petite;
        petite.taille = 5;
        // Arguments are first row, first column, last row, last column. Row 0 is the header, so
        // this shrinks only the reference column of the body.
        d.DefinirCellules(1, 1, kChequesParPage, 1, petite);
        ProprietesCellule entete;
        entete.gras = true;
        entete.taille = 8;
        entete.alignement = Qt::AlignCenter;
        entete.fond = couleurDe(ctx.DossierCommercialCourant.CouleurFond);
        entete.couleurTexte = couleurDe(ctx.DossierCommercialCourant.CouleurTexte);
        d.DefinirCellules(0, 1, 0, 4, entete);
        for (int l = 1; l <= kChequesParPage; ++l) d.DefinirHauteurLigneTableau(l, 0.6);
        d.DefinirBordureTableau(2);
        d.TerminerTableau();
        // Puts back the left margin saved above, so that the next page does not take the table's
        // margin for its own.
        d.DefinirMarges(QString::number(d.MargeHaut()), QString::number(gauche), QString::number(droite),
                        QString::number(d.MargeBas()));
    }
    d.TerminerDocument();
}
