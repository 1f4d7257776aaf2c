/*
 * Lays out an invoice or order read into a PieceImprimee, then prints it, turns it into a PDF or
 * saves it as a viewing file. OffrirImpressionPiece asks the user and calls ImprimerPieceVente,
 * which reads the piece and has MettreEnPagePieceVente draw it on the document of a PrintPreview.
 * Each page gets the frame and one block of lines; the amounts come after the last block. The
 * drawing helpers share the document's current size, weight, colour and alignment, so the order of
 * calls matters.
 */
#include "sales/ui/impression_pieces.h"

#include "platform/document_impression.h"
#include "platform/message_box.h"
#include "platform/fenetres_apercu.h"
#include "platform/services_impression.h"
#include "sales/facture.h"
#include "storage/contexte.h"
#include "storage/registre.h"

#include <QApplication>
#include <QDir>
#include <QFile>
#include <QFileInfo>

namespace {

QString q(const std::string& s) { return QString::fromStdString(s); }
// The low byte is red, the next green, the third blue: 255 gives pure red, 16711680 (0xFF0000)
// pure blue.
QColor couleurVb(int32_t v) { return QColor(v & 0xff, (v >> 8) & 0xff, (v >> 16) & 0xff); }
const QColor kRouge(255, 0, 0);

// The four settings stay on the document after the call, so each caller passes all of them rather
// than counting on what was set before.
void texte(DocumentImpression& d, const std::string& t, double gauche, double haut, double largeur, double hauteur,
           double taille, bool gras, Alignement alignement, const QColor& couleur = Qt::black)
{
    d.DefinirTaille(taille);
    d.DefinirGras(gras);
    d.DefinirCouleurTexte(couleur);
    d.DefinirAlignement(alignement);
    d.TexteDansCadre(q(t), gauche, haut, largeur, hauteur);
}

// Header row and body of a document table: the print font, bold centred
// header on the dossier's colours, body cells vertically centred.
void styleTableau(DocumentImpression& d, const PieceImprimee& p, double taille, int lignes)
{
    ProprietesCellule corps;
    corps.police = q(p.police);
    corps.taille = taille;
    corps.gras = false;
    corps.couleurTexte = QColor(Qt::black);
    corps.fond = QColor(Qt::white);
    corps.alignement = Qt::AlignVCenter;
    d.DefinirTableau(corps);
    ProprietesCellule entete;
    entete.gras = true;
    entete.alignement = Qt::AlignHCenter | Qt::AlignVCenter;
    entete.fond = couleurVb(p.couleurFond);
    entete.couleurTexte = couleurVb(p.couleurTexte);
    // Row 0 is the header; body rows and columns count from 1.
    d.DefinirCellules(0, 1, 0, 8, entete);
    d.DefinirGarderAvecSuivante(0);
    // `lignes` counts body rows without the header, hence the inclusive bound.
    for (int l = 0; l <= lignes; ++l) d.DefinirHauteurLigneTableau(l, 0.6);
    d.DefinirBordureTableau(2);
    d.DefinirEnteteRepete(false);
}

void tableauLignes(DocumentImpression& d, const PieceImprimee& p, std::size_t debut)
{
    // The table has kLignesParPage rows on every page, blank ones included, so its height stays
    // the same and it does not move into the totals block below. With two lines left for the last
    // page, rows 0 and 1 are filled and the others stay empty.
    std::vector<QStringList> corps(kLignesParPage, QStringList(8));
    for (std::size_t i = 0; i < std::size_t(kLignesParPage) && debut + i < p.lignes.size(); ++i)
        for (int c = 0; c < 8; ++c) corps[i][c] = q(p.lignes[debut + i][std::size_t(c)]);
    QStringList entete;
    for (const std::string& e : p.enteteLignes) entete << q(e);
    d.DefinirPositionY(8.3);
    // The eight widths add up to 19 cm; widening one column means narrowing another.
    d.CommencerTableau(QStringLiteral("<1.9cm|<8.1cm|>1.9cm|^1.3cm|>1.9cm|^1.3cm|>1.9cm|^0.7cm"), entete.join('|'),
                       std::move(corps));
    styleTableau(d, p, 8, kLignesParPage);
    ProprietesCellule remise;
    remise.taille = 7;
    // Applied after styleTableau, which gives the whole table size 8; this column alone goes down
    // to 7.
    d.DefinirCellules(1, 4, kLignesParPage, 4, remise);
    d.TerminerTableau();
}

void recapitulatif(DocumentImpression& d, const PieceImprimee& p)
{
    std::vector<QStringList> corps;
    for (const auto& ligne : p.cellulesTVA) {
        QStringList l;
        for (const std::string& c : ligne) l << q(c);
        corps.push_back(l);
    }
    d.DefinirPositionY(21.5);
    d.CommencerTableau(QStringLiteral("^0.5cm|>2.4cm|>1.6cm|>2.4cm|>1.9cm"), QStringLiteral("C|Base TVA|Taux|Mt TVA|TTC"),
                       std::move(corps));
    // Six body rows are expected, the sixth being the total set in bold below, so cellulesTVA must
    // bring its total in that place.
    styleTableau(d, p, 9, 6);
    ProprietesCellule total;
    total.gras = true;
    d.DefinirCellules(6, 1, 6, 5, total);
    d.TerminerTableau();
}

// Fills in the amounts beside the labels that ImprimerCadrePieceVente has drawn. The two share
// their heights (Total HT is at 21.5 in both), so a row moved in one must be moved in the other.
// Empty optional texts are skipped.
void derniereePage(DocumentImpression& d, const PieceImprimee& p)
{
    recapitulatif(d, p);
    const Alignement droite = Alignement::DroiteHaut;
    texte(d, p.totalHT, 16, 21.5, 4, 0.5, 10, false, droite);
    if (!p.totalTVA.empty()) texte(d, p.totalTVA, 16, 22, 4, 0.5, 10, false, droite);
    texte(d, p.totalTTC, 16, 22.8, 4, 0.5, 10, false, droite);
    if (!p.verse.empty()) texte(d, p.verse, 16, 23.3, 4, 0.5, 10, true, droite);
    texte(d, p.netAPayer, 16, 24, 4, 0.7, 13, true, droite, kRouge);
    if (!p.contreValeur.empty()) texte(d, p.contreValeur, 16, 24.7, 4, 0.5, 9, false, droite);
    if (!p.echeance.empty()) texte(d, p.echeance, 11, 25.5, 9, 0.5, 10, true, Alignement::GaucheHaut);
    texte(d, p.modeReglement, 11, 26, 9, 0.5, 10, false, Alignement::GaucheHaut);
    if (!p.notePied.empty()) texte(d, p.notePied, 1, 26.1, 9, 2, 9, false, Alignement::GaucheHaut);
}

} // namespace

void ImprimerCadrePieceVente(const Contexte& ctx, DocumentImpression& d, const PieceImprimee& p)
{
    ImprimerPapierEnTete(ctx, d, true);
    ImprimerAdressePiece(ctx, d, p.entete);
    AppliquerPoliceParDefaut(ctx, d);

    const bool exonere = !p.texteExoneration.empty();
    const QColor fond = couleurVb(p.couleurFond);
    const QColor encre = couleurVb(p.couleurTexte);
    d.DefinirRemplissage(fond);
    // Rectangle takes two corners where texte takes a width and a height: 11 to 19 here matches
    // left 11, width 8 below. The box is deeper when the exemption text adds a fourth line at 2.7.
    d.Rectangle(11, 1, 19, exonere ? 3.1 : 2.8);
    // Without this, shapes drawn later would keep the dossier's background colour.
    d.DefinirRemplissage(std::nullopt);
    const Alignement centre = Alignement::CentreHaut;
    texte(d, p.texteDate, 11, 1, 8, 0.6, 12, false, centre, encre);
    texte(d, p.texteCodeClient, 11, 1.5, 8, 0.6, 12, false, centre, encre);
    texte(d, p.titre, 11, 2, 8, 0.75, 14, true, centre, encre);
    if (exonere) texte(d, p.texteExoneration, 11, 2.7, 8, 0.5, 8, false, centre, encre);

    if (!p.texteTvaIntra.empty()) texte(d, p.texteTvaIntra, 1, 7.8, 8, 0.5, 10, false, Alignement::GaucheHaut);
    // The page count comes from the piece, not from the layout loop, so nombrePages must be worked
    // out with the same kLignesParPage and be at least 1.
    texte(d, "Page : " + std::to_string(d.Page()) + " / " + std::to_string(p.nombrePages), 16, 7.8, 4, 0.5, 10, false,
          Alignement::DroiteHaut);

    const Alignement gauche = Alignement::GaucheHaut;
    texte(d, "Total HT", 11, 21.5, 5, 0.5, 10, false, gauche);
    texte(d, "Total TVA", 11, 22, 5, 0.5, 10, false, gauche);
    d.DefinirEpaisseurTrait(0.05);
    d.Ligne(11, 22.5, 20, 22.5);
    d.DefinirEpaisseurTrait(0.02);
    texte(d, "Total TTC", 11, 22.8, 5, 0.5, 10, false, gauche);
    texte(d, "Versés", 11, 23.3, 5, 0.5, 10, true, gauche);
    texte(d, "NET A PAYER", 11, 24, 5, 0.7, 13, true, gauche, kRouge);
    if (!p.libelleContreValeur.empty()) texte(d, p.libelleContreValeur, 11, 24.7, 6.5, 0.5, 9, false, gauche);
    // The texts above have changed size, weight and colour; the default font is applied again
    // before the line table is drawn.
    AppliquerPoliceParDefaut(ctx, d);
}

void MettreEnPagePieceVente(const Contexte& ctx, DocumentImpression& d, const PieceImprimee& p)
{
    PreparerImpression(ctx, d, QStringLiteral("1cm"), 1, true);
    // `debut == 0` gives a piece without lines its one page. Exactly kLignesParPage lines also
    // make one page; one more line makes two.
    for (std::size_t debut = 0; debut < p.lignes.size() || debut == 0; debut += kLignesParPage) {
        if (debut > 0) d.NouvellePage();
        ImprimerCadrePieceVente(ctx, d, p);
        tableauLignes(d, p, debut);
    }
    // Must follow the loop: the document is then still on its last page.
    derniereePage(d, p);
    d.TerminerDocument();
}

// sauverVsp wins over pdfSeul: it writes the viewing file and neither prints nor makes a PDF. The
// old file is removed before the read, so a failed or empty piece leaves none behind. The caller
// tests erreur, then vide, then imprime or fichier.
SortiePieceVente ImprimerPieceVente(Contexte& ctx, QWidget* parent, int numero, int fichierEntetes, int fichierLignes,
                                    bool pdfSeul, bool sauverVsp)
{
    SortiePieceVente sortie;
    const QString vsp = q(CheminVspPiece(ctx).string());
    // An older viewing file must never be taken for this document.
    if (sauverVsp) QFile::remove(vsp);
    PieceImprimee piece;
    if (Resultat r = LirePieceImprimee(ctx, numero, fichierEntetes, fichierLignes, piece, sortie.vide)) {
        sortie.erreur = r;
        return sortie;
    }
    if (sortie.vide) return sortie;

    // Qt stacks override cursors, so a return added before the restore below would leave the wait
    // cursor on.
    QApplication::setOverrideCursor(Qt::WaitCursor);
    PrintPreview apercu(ctx, parent);
    // The document belongs to the preview, which must outlive this reference.
    DocumentImpression& d = apercu.VSPrinter1();
    MettreEnPagePieceVente(ctx, d, piece);
    if (sauverVsp) {
        if (apercu.Enregistrer(vsp)) sortie.fichier = vsp;
    } else {
        if (!pdfSeul) {
            sortie.impression = d.ImprimerSurImprimante(parent, false);
            sortie.imprime = sortie.impression.imprime();
        }
        // A paper print also exports a PDF when the dossier asks for it, whether or not the
        // printing succeeded.
        if (pdfSeul || ctx.DossierCommercialCourant.ExportPDF == "O") {
            const QString pdf = q(CheminPdfPiece(ctx, piece.facture, numero).string());
            QDir().mkpath(QFileInfo(pdf).absolutePath());
            // fichier stays empty when the conversion fails, which is how the caller learns of it.
            if (apercu.ConvertirPdf(pdf, q(TitrePdfPiece(ctx, piece.facture, numero)))) sortie.fichier = pdf;
        }
    }
    QApplication::restoreOverrideCursor();
    return sortie;
}

void OffrirImpressionPiece(Contexte& ctx, QWidget* parent, int numero, bool facture, const QuestionPiece& question)
{
    const int entetes = facture ? Fic_Factures : Fic_Commandes;
    const int lignes = facture ? Fic_LignesFactures : Fic_LignesCommandes;
    const QString texte = QString::number(numero);
    bool imprime = false;
    int copies = 0;
    // Each question is asked on its text read: one that cannot be read is
    // said, and answered No.
    const auto demander = [&](int numero, bool ouiParDefaut) {
        // `numero` here is the question's number and hides the piece's, which is carried by
        // `texte`.
        QString libelle;
        return TexteQuestionQ(parent, ctx, numero, libelle, texte) && question(numero, libelle, ouiParDefaut);
    };
    bool oui = demander(facture ? 137 : 132, true);
    while (oui) {
        const SortiePieceVente s = ImprimerPieceVente(ctx, parent, numero, entetes, lignes, false, false);
        if (s.erreur) {
            AfficherErreur(parent, ctx, *s.erreur);
            return;
        }
        if (!s.vide && !s.imprime) {
            // Nothing on paper: said, and the offers go on as after a No.
            SignalerImpressionManquee(ctx, parent, s.impression);
            break;
        }
        imprime = true;
        ++copies;
        // The offer of another copy defaults to Yes after the first pass and to No from the second
        // on, so repeated Enter does not print without end.
        oui = demander(facture ? 142 : 134, copies == 1);
    }
    // The PDF is offered only if no pass was counted: after a No at once, or a first print that
    // failed. A failure on the second copy ends here.
    if (imprime || !demander(facture ? 138 : 135, true)) return;
    const SortiePieceVente s = ImprimerPieceVente(ctx, parent, numero, entetes, lignes, true, false);
    if (s.erreur) AfficherErreur(parent, ctx, *s.erreur);
    else if (!s.fichier.isEmpty()) OuvrirPdfOuDire(parent, ctx, s.fichier);
    else AfficherErreur(parent, ctx, ErreurHP2(facture ? kHp2FacturePdfAbsent : kHp2CommandePdfAbsent, {std::to_string(numero)}));
}
