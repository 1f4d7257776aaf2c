/*
 * Lays out two printed documents at fixed page positions: the tax receipt for donations, and the
 * attestation of one donation with what remains to be paid on it. For a receipt, the caller first
 * has the form's texts read, then adds the signature image, since reading the texts empties the
 * whole form, and hands both to the drawing function with the receipt's record. An attestation is
 * read in full before its first stroke, so a failed read draws nothing; it goes either onto a
 * document the caller supplies or into a new preview. The layouts share one text helper that sets
 * the font, colour and alignment again for each box. Functions returning a Resultat give an empty
 * one on success, so a test that holds means failure.
 */
#include "association/ui/impression_recus.h"

#include "association/dons.h"
#include "association/recus_fiscaux.h"
#include "common/dates.h"
#include "common/texte.h"
#include "ledger/ui/feuille_popup_menus.h"
#include "platform/document_impression.h"
#include "platform/fenetres_apercu.h"
#include "platform/services_impression.h"
#include "storage/contexte.h"
#include "storage/enr_don_cotisation.h"
#include "storage/textes_dossier.h"

#include <QApplication>
#include <QGuiApplication>
#include <QImage>

#include <cmath>
#include <map>

namespace {

QString q(const std::string& s) { return QString::fromStdString(s); }
QString qt(const std::string& s) { return QString::fromStdString(droiteSansBlancs(s)); }

const QColor kMarine(0, 0, 128);

// Red sits in the lowest byte, then green, then blue: 33023 is 255 + 128 * 256, so it gives (255,
// 128, 0). Bits above the 24th are ignored.
QColor couleurVb(int32_t v) { return QColor(v & 0xff, (v >> 8) & 0xff, (v >> 16) & 0xff); }

// One text box of the layouts: position, size, font and alignment.
struct Boite {
    // Held by reference, so the document must outlive the box.
    DocumentImpression& doc;
    QString police;

    void operator()(const QString& texte, double gauche, double haut, double largeur, double hauteur, double taille,
                    bool gras = false, Alignement alignement = Alignement::GaucheHaut, QColor couleur = Qt::black,
                    bool souligne = false) const
    {
        PoliceDocument p;
        p.nom = police;
        p.taille = taille;
        p.gras = gras;
        p.souligne = souligne;
        doc.DefinirPolice(p);
        doc.DefinirCouleurTexte(couleur);
        doc.DefinirAlignement(alignement);
        doc.TexteDansCadre(texte, gauche, haut, largeur, hauteur);
        // Colour and alignment go back to black and top left, so whatever is drawn next does not
        // inherit them. The font is not put back: the document keeps the one of the last box.
        doc.DefinirCouleurTexte(Qt::black);
        doc.DefinirAlignement(Alignement::GaucheHaut);
    }
};

// The two line breaks are there even when a line is empty, so each address line keeps its row and
// an empty second line shows as a gap.
QString lignes(const std::string& a, const std::string& b, const std::string& c)
{
    return qt(a) + QStringLiteral("\r\n") + qt(b) + QStringLiteral("\r\n") + qt(c);
}

// The currency symbol meant for printing (the third of the dossier's currency).
QString symboleImpression(const Contexte& ctx)
{
    // Any value other than 1 falls back to row 0, so the index stays at 0 or 1 whatever the
    // dossier holds.
    const std::size_t ligne = ctx.DossierCourant.Devise == 1 ? 1 : 0;
    // The symbols are packed three characters each: from "abcdefghi" this takes "ghi". A shorter
    // string gives an empty symbol.
    return q(ctx.TableDevises[ligne].Symboles).mid(6, 3).trimmed();
}

// Halves round away from zero: 2.75 becomes 27.5, then 28, then 2.8.
double uneDecimale(double v) { return std::round(v * 10.0) / 10.0; }

} // namespace

// Fits the image into a box about 4.8 wide and 2.75 high, keeping its proportions but for the
// rounding. An image narrower than 1.75 times its height is bound by the height: 300 x 200 gives
// 4.1 x 2.8. Otherwise the width binds: 350 x 200 gives 4.8 x 2.7. An empty image counts as 1 x 1,
// which avoids a division by zero.
void TailleSignature(const QImage& image, double& largeur, double& hauteur)
{
    const double w = image.width() > 0 ? image.width() : 1;
    const double h = image.height() > 0 ? image.height() : 1;
    if (h * 1.75 > w) {
        hauteur = uneDecimale(2.75);
        largeur = uneDecimale(2.75 * w / h);
    } else {
        largeur = uneDecimale(4.8);
        hauteur = uneDecimale(4.8 * h / w);
    }
}

Resultat LireFormulaireRecu(const Contexte& ctx, FormulaireRecu& formulaire)
{
    // Emptied first, so a failed read leaves no texts of an earlier form. This drops the signature
    // too, and nothing below sets it: the caller must do so after this call.
    formulaire = FormulaireRecu{};
    TextesRecu textes;
    if (Resultat r = LireTextesRecu(ctx, textes)) return r;
    formulaire.titre = q(textes.titre);
    formulaire.articles = q(textes.articles);
    formulaire.somme = q(textes.somme);
    formulaire.texteLibre = q(textes.texteLibre);
    return std::nullopt;
}

QImage SignatureRecus()
{
    // Without that window the image returned is null, which the receipt takes as having no
    // signature to draw.
    if (Feuille_PopUpMenus* p = Feuille_PopUpMenus::instance())
        return p->image(QStringLiteral("Picture_signature_recus")).toImage();
    return {};
}

// Text boxes take a left, a top, a width and a height, whereas lines and rectangles take two
// corners; keep this in mind when moving a block. The donor's name and address are printed twice,
// as addressee and in the donor section, both from the receipt's record.
void ImprimerRecuFiscal(const Contexte& ctx, DocumentImpression& document, int16_t numero, const Enr_RecuFiscal& r,
                        const std::string& detail, const FormulaireRecu& formulaire)
{
    // The wait cursor is set only under a QApplication. Qt stacks override cursors, so the restore
    // at the end makes the same test, and a return added in between would leave the wait cursor
    // on.
    if (qobject_cast<QApplication*>(QCoreApplication::instance())) QGuiApplication::setOverrideCursor(Qt::WaitCursor);
    const Boite texte{document, document.Police().nom};
    const Enr_IdentiteDossier& d = ctx.DossierCourant;
    const Enr_DossierCommercial& c = ctx.DossierCommercialCourant;
    const Enr_ConfigAssociation& a = ctx.ConfigAssociationCourante;

    texte(qt(d.Nom), 1, 1, 9, 0.7, 14, true);
    texte(lignes(d.Adresse1, d.Adresse2, d.Adresse3), 1, 1.7, 9, 1.8, 12);
    const QString civilite = qt(r.Civilite);
    texte((civilite.isEmpty() ? QString() : civilite + QLatin1Char(' ')) + qt(r.Nom), 10, 5.3, 9, 0.6, 12, true);
    texte(lignes(r.Adresse1, r.Adresse2, r.Adresse3), 10, 5.9, 9, 2.4, 12);
    document.DefinirEpaisseurTrait(0.02);
    document.Ligne(0, 10, 21, 10);
    texte(formulaire.texteLibre, 1, 4, 6.5, 5.5, 9, false, Alignement::JustifieMilieu);
    texte(formulaire.titre, 1, 10.1, 4.5, 1, 9);
    texte(QStringLiteral("Numéro d'ordre du reçu"), 16, 10.1, 4, 0.5, 9, false, Alignement::DroiteHaut);
    texte(q(c.Code) + QLatin1Char('-') + q(FormaterNombre(numero, "0000")), 16, 10.6, 4, 0.5, 9, true,
          Alignement::DroiteHaut);
    texte(QStringLiteral("Reçu dons aux oeuvres"), 6, 10.1, 9, 0.9, 18, true, Alignement::CentreHaut, kMarine);
    texte(formulaire.articles, 6, 10.9, 9, 0.4, 7, false, Alignement::CentreHaut);
    document.DefinirEpaisseurTrait(0.03);
    document.Ligne(1, 11.3, 20, 11.3);
    document.DefinirEpaisseurTrait(0.02);
    texte(QStringLiteral("BÉNÉFICIAIRE DES VERSEMENTS"), 6, 11.4, 9, 0.7, 13, true, Alignement::CentreHaut, kMarine);
    texte(QStringLiteral("Nom :"), 1, 12.3, 2, 0.5, 9, true, Alignement::GaucheHaut, Qt::black, true);
    texte(QStringLiteral("Adresse :"), 1, 13, 2, 0.5, 9, true, Alignement::GaucheHaut, Qt::black, true);
    texte(QStringLiteral("Objet : "), 1, 14.5, 2, 0.5, 9, true, Alignement::GaucheHaut, Qt::black, true);
    texte(qt(a.NomComplet), 3, 12.3, 17, 0.5, 9, true);
    texte(lignes(c.Adresse1, c.Adresse2, c.Adresse3), 3, 13, 17, 1.5, 9);
    const QString objet = q(a.ObjetSocial);
    // The purpose is cut every 90 characters, even inside a word, into six rows 0.5 apart;
    // anything past 540 characters is not printed. Row 2 starts at character 180 and height 15.5,
    // and row 5 ends at 17.5, just above the line at 17.7. Each row has its own bold flag, and a
    // flag string that is too short means not bold.
    for (int i = 0; i < 6; ++i) {
        const bool gras = i < int(a.ObjetEnGras.size()) && a.ObjetEnGras[std::size_t(i)] == 'O';
        texte(objet.mid(90 * i, 90).trimmed(), 3, 14.5 + 0.5 * i, 17, 0.5, 9, gras);
    }
    document.Ligne(1, 17.7, 20, 17.7);
    texte(QStringLiteral("DONATEUR"), 6, 17.8, 9, 0.7, 13, true, Alignement::CentreHaut, kMarine);
    texte(QStringLiteral("Nom :"), 1, 18.7, 2, 0.5, 9, true, Alignement::GaucheHaut, Qt::black, true);
    texte(QStringLiteral("Adresse :"), 1, 19.4, 2, 0.5, 9, true, Alignement::GaucheHaut, Qt::black, true);
    texte(qt(r.Nom), 3, 18.7, 17, 0.5, 9, true);
    texte(lignes(r.Adresse1, r.Adresse2, r.Adresse3), 3, 19.4, 17, 1.5, 9);
    document.Ligne(1, 20.8, 20, 20.8);
    texte(formulaire.somme, 1, 20.9, 11.5, 1.2, 11);
    texte(QStringLiteral("***") + q(TexteMontant(ctx, r.Montant, "#,###,##0.00", "O")) + QStringLiteral("***"), 2.5,
          22.15, 6, 0.6, 11, true, Alignement::CentreHaut);
    // The frame is drawn after the amount and around it, so it must have no fill or it would cover
    // the figures.
    document.DefinirRemplissage(std::nullopt);
    document.Rectangle(2.5, 22.1, 8.5, 22.7);
    texte(QStringLiteral("Date de versement :"), 1, 23, 3, 0.5, 9, true, Alignement::GaucheHaut, Qt::black, true);
    texte(QStringLiteral("mode de versement :"), 1, 23.7, 3, 0.5, 9, true, Alignement::GaucheHaut, Qt::black, true);
    texte(q(TextePeriodeRecu(r)), 5, 23, 6, 0.5, 9);
    texte(q(TexteTypesVersement(r.TypesVersement)), 5, 23.7, 8, 0.5, 9);
    document.Ligne(1, 25, 20, 25);
    document.Ligne(13, 20.8, 13, 25);
    texte(QStringLiteral("Fait le ") + qt(r.DateRecu), 13.2, 21, 4, 0.5, 11, true);
    if (!formulaire.signature.isNull()) {
        double largeur = 0, hauteur = 0;
        TailleSignature(formulaire.signature, largeur, hauteur);
        // At its widest, 4.8, the image ends at 20, where the horizontal rules end. The label and
        // the signatory's name come after it, so they stay on top where they overlap.
        document.Image(formulaire.signature, 15.2, 21.6, largeur, hauteur);
    }
    texte(QStringLiteral("Signature"), 13.2, 21.6, 4, 0.5, 11);
    texte(qt(r.Signataire), 13.2, 23.7, 6.8, 1.2, 11, false, Alignement::CentreMilieu);
    texte(q(detail), 1, 25.1, 19, 3, 7);
    if (qobject_cast<QApplication*>(QCoreApplication::instance())) QGuiApplication::restoreOverrideCursor();
}

namespace {

// The donation of an attestation: a number that no donation has is refused
// (210); one that cannot be read is that failure, naming the file, never
// taken for a number out of the file nor drawn as an empty donation.
Resultat lireDonAttestation(Contexte& ctx, int16_t numero, Enr_DonCotisation& don)
{
    if (numero < 1) return Erreur{kMsgNumeroDonHorsFichier, {}, {}};
    if (Resultat r = LireDon(ctx, numero, don)) return r;   // the count as the file holds it now
    // This test has to follow the read, which refreshes the count; made earlier, it could refuse a
    // donation added since. The last number, equal to the count, is accepted.
    if (numero > ctx.NombreCotisations) return Erreur{kMsgNumeroDonHorsFichier, {}, {}};
    return std::nullopt;
}

// What an attestation is drawn from: its donation and the dossier's free
// text, both read before anything is drawn.
struct Attestation {
    Enr_DonCotisation don;
    QString texteLibre;
};

// On failure the attestation may be half filled, with its donation but no text, so callers must
// drop it.
Resultat lireAttestation(Contexte& ctx, int16_t numero, Attestation& attestation)
{
    if (Resultat r = lireDonAttestation(ctx, numero, attestation.don)) return r;
    std::string texte;
    if (Resultat r = LireTexteCommercial(ctx, "AT_TEXTE.", texte)) return r;
    attestation.texteLibre = q(texte);
    return std::nullopt;
}

// Has no failure to report, as everything that can fail was read beforehand. The document must
// already be ready to be drawn on.
void dessinerAttestation(const Contexte& ctx, DocumentImpression& document, int16_t numero,
                         const Attestation& attestation)
{
    const Enr_DonCotisation& n = attestation.don;
    const Boite texte{document, document.Police().nom};
    const Enr_DossierCommercial& c = ctx.DossierCommercialCourant;
    const QString symbole = symboleImpression(ctx);
    const auto montant = [&](double v, const char* format) {
        return q(FormaterNombre(v, format)) + QLatin1Char(' ') + symbole;
    };
    // A serial of zero or less stands for no date and prints as blank.
    const auto date = [](double serie) { return serie > 0 ? q(SerieVersDateCourte(serie)) : QString(); };

    ImprimerPapierEnTete(ctx, document, true);
    const QString civilite = qt(n.Civilite);
    texte((civilite.isEmpty() ? QString() : civilite + QLatin1Char(' ')) + qt(n.Nom), 10, 5.2, 10, 0.6, 12, true);
    texte(lignes(n.Adresse1, n.Adresse2, n.Adresse3), 10, 5.8, 8, 2, 12);
    // The coloured panel comes before its two texts, which are written over it. The fill is then
    // removed so that later shapes do not take it.
    document.DefinirRemplissage(couleurVb(c.CouleurFond));
    document.Rectangle(11.5, 1, 19.7, 2.2);
    document.DefinirRemplissage(std::nullopt);
    const QColor couleur = couleurVb(c.CouleurTexte);
    texte(QStringLiteral("Date : ") + q(ctx.DateDuJour), 11.6, 1, 8, 0.6, 12, false, Alignement::CentreHaut, couleur);
    texte(QStringLiteral("Votre code ") + qt(n.TypeClient).toLower() + QStringLiteral(" : ") + q(n.CodeClient), 11.6,
          1.6, 8, 0.6, 12, false, Alignement::CentreHaut, couleur);
    document.DefinirEpaisseurTrait(0.02);
    document.Ligne(0, 8, 21, 8);
    texte(qt(n.Libelle) + QStringLiteral(" N° ") + q(c.Code) + QLatin1Char('-') + q(FormaterNombre(numero, "#####")),
          1, 8.1, 19, 0.7, 14, true, Alignement::CentreHaut, kMarine);
    texte(QStringLiteral("Ce document n'ouvre droit à aucun avantage fiscal"), 1, 8.8, 19, 0.5, 10, false,
          Alignement::CentreHaut);
    document.DefinirEpaisseurTrait(0.05);
    document.Ligne(0, 9.3, 21, 9.3);
    document.DefinirEpaisseurTrait(0.02);
    // Rounded before it is compared with zero, so a tiny binary remainder cannot make a settled
    // donation look due. With 50 promised and 30 paid, 20 is due and the due date row appears; at
    // zero or below, the net amount is still printed but that row is not.
    const double du = ArrondirCentimes(n.Montant - n.Regle);
    texte(QStringLiteral("Debut de la période"), 1, 10.5, 6, 0.6, 12);
    texte(QStringLiteral("Fin de la période"), 1, 11.1, 6, 0.6, 12);
    texte(QStringLiteral("Date en comptabilité"), 1, 12.2, 6, 0.6, 12);
    texte(QStringLiteral("Montant"), 1, 13, 6, 0.6, 12);
    texte(QStringLiteral("Versés"), 1, 13.6, 6, 0.6, 12);
    if (du > 0) texte(QStringLiteral("Echéance de règlement"), 1, 14.8, 6, 0.6, 12, true);
    texte(date(n.PeriodeDebut), 7, 10.5, 3, 0.6, 12, false, Alignement::DroiteHaut);
    texte(date(n.PeriodeFin), 7, 11.1, 3, 0.6, 12, false, Alignement::DroiteHaut);
    // This date is already text in the record, unlike the period's two serials, so it is printed
    // as it stands.
    texte(q(n.Date), 7, 12.2, 3, 0.6, 12, false, Alignement::DroiteHaut);
    texte(montant(n.Montant, "#,###,##0.00"), 7, 13, 3, 0.6, 12, false, Alignement::DroiteHaut);
    texte(montant(n.Regle, "#,###,##0.00"), 7, 13.6, 3, 0.6, 12, true, Alignement::DroiteHaut);
    texte(QStringLiteral("NET A PAYER"), 1, 14.2, 6, 0.6, 12, true, Alignement::GaucheHaut, kMarine);
    texte(montant(du, "###,###,##0.00"), 7, 14.2, 3, 0.6, 12, true, Alignement::DroiteHaut, kMarine);
    if (du > 0 && n.Echeance > 0) texte(date(n.Echeance), 7, 14.8, 3, 0.6, 12, true, Alignement::DroiteHaut);
    texte(attestation.texteLibre, 1, 16, 19, 11, 9);
}

} // namespace

// Draws onto the caller's document without starting or ending it. On failure the document has not
// been touched.
Resultat DessinerAttestation(Contexte& ctx, DocumentImpression& document, int16_t numero)
{
    Attestation a;
    if (Resultat r = lireAttestation(ctx, numero, a)) return r;
    dessinerAttestation(ctx, document, numero, a);
    return std::nullopt;
}

// The number is both request and acknowledgement: 0 means nothing to print and succeeds at once,
// and a printed number is set back to 0, so calling again with the same variable does not print
// twice. On failure it keeps its value.
Resultat ImprimerAttestation(Contexte& ctx, int16_t& numero)
{
    ctx.CommandeFeuille.clear();
    if (numero == 0) return std::nullopt;
    Attestation a;
    // Read before the preview is asked for a new document, so a failure does not leave an empty
    // one there.
    if (Resultat r = lireAttestation(ctx, numero, a)) return r;
    PrintPreviewMDI& apercu = PrintPreviewMDI::Instance(ctx);
    DocumentImpression& document = apercu.NouveauDocument();
    PreparerImpression(ctx, document, QStringLiteral("1cm"), 1, true);
    document.CommencerDocument();
    dessinerAttestation(ctx, document, numero, a);
    document.TerminerDocument();
    apercu.Afficher(QStringLiteral("Association\\Attestation ") + q(ctx.DossierCommercialCourant.Code)
                    + QLatin1Char('-') + q(FormaterNombre(numero, "#####")));
    // Cleared last, since the drawing and the preview's title above still need the number.
    numero = 0;
    return std::nullopt;
}
