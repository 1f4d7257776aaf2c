/*
 * Sets up pages, draws the fixed blocks of reports and sales papers, and carries finished
 * documents to a PDF file or a printer. PreparerImpression comes first, since it starts the
 * document; the frame, letterhead and address functions then draw at fixed places in centimetres.
 * They share one DocumentImpression whose font, alignment and line spacing persist between calls,
 * so what one function leaves set is what the next one starts with. The finished document goes to
 * ExporterPDF or ImprimerDocument, both of which tell the user about certain failures themselves.
 */
#include "platform/services_impression.h"

#include "common/erreur.h"
#include "storage/contexte.h"
#include "common/texte.h"
#include "platform/message_box.h"

#include <QDesktopServices>
#include <QDir>
#include <QFileDialog>
#include <QUrl>

namespace {

QString q(const std::string& s) { return QString::fromStdString(s); }

// Changes size and weight only: the font name and the alignment stay as the last caller left them.
void police(DocumentImpression& d, double taille, bool gras)
{
    d.DefinirTaille(taille);
    d.DefinirGras(gras);
}

}   // namespace

// Replaces the whole font rather than its size alone, and puts the alignment back to the top left,
// so a block can start from a known state whatever was drawn before it.
void AppliquerPoliceParDefaut(const Contexte& ctx, DocumentImpression& imprimante)
{
    PoliceDocument p;
    p.nom = q(ctx.PoliceImpression);
    p.taille = 10;
    imprimante.DefinirPolice(p);
    imprimante.DefinirAlignement(Alignement::GaucheHaut);
}

// Orientation, margins, columns and page header are all given before CommencerDocument. The header
// carries its own bold 10 pt font, separate from the body's.
void PreparerImpression(const Contexte& ctx, DocumentImpression& imprimante, const QString& margeHaut, int colonnes,
                        bool portrait, const QString& entetePage)
{
    imprimante.DefinirPortrait(portrait);
    // In portrait the report frame and the letterhead print their footer in a
    // box from 27.7 cm: the body stops above it (2.3 cm from the bottom) so
    // that the last row of a page is never printed over by the footer.
    imprimante.DefinirMarges(margeHaut, QStringLiteral("1cm"), portrait ? QStringLiteral("1cm") : QStringLiteral("1.5cm"),
                             portrait ? QStringLiteral("2.3cm") : QStringLiteral("1cm"));
    imprimante.DefinirColonnes(colonnes);
    PoliceDocument policeEntete;
    policeEntete.nom = q(ctx.PoliceImpression);
    policeEntete.taille = 10;
    policeEntete.gras = true;
    imprimante.DefinirEntetePage(entetePage, policeEntete);
    imprimante.DefinirInterligne(100);
    imprimante.DefinirCouleurTexte(Qt::black);
    imprimante.DefinirRemplissage(std::nullopt);
    AppliquerPoliceParDefaut(ctx, imprimante);
    imprimante.CommencerDocument();
    // Set again once the document has begun, so that the body starts in the default font whatever
    // CommencerDocument left current.
    AppliquerPoliceParDefaut(ctx, imprimante);
}

// Draws on the current page only, so it has to be called for each page that needs the frame. It
// returns with 7 pt and centred alignment in force: the caller sets its own before printing the
// body.
void ImprimerEnTeteEtat(const Contexte& ctx, DocumentImpression& imprimante, bool avecSecteur)
{
    AppliquerPoliceParDefaut(ctx, imprimante);
    // The title drops from 14 to 12 pt when the sector is printed in it too, as the box keeps its
    // 12 by 0.7 cm.
    police(imprimante, SecteurDansEtat(ctx, avecSecteur) ? 12 : 14, true);
    imprimante.TexteDansCadre(q(TexteDossierEtat(ctx, avecSecteur)), 1, 1, 12, 0.7);
    police(imprimante, 12, false);
    imprimante.TexteDansCadre(q(TexteAdresseEtat(ctx)), 1, 1.7, 12, 1.6);
    imprimante.DefinirAlignement(Alignement::DroiteHaut);
    // The page number is read at the moment of the call. The box ends at 13 + 7 = 20 cm, the same
    // right edge as the footer (1 + 19).
    imprimante.TexteDansCadre(q(TexteDonneesEtat(ctx, imprimante.Page())), 13, 1, 7, 2);
    police(imprimante, 7, false);
    imprimante.DefinirAlignement(Alignement::CentreMilieu);
    // Runs from 27.7 to 28.5 cm; on a 29.7 cm page the 2.3 cm portrait margin ends the body at
    // 27.4, just above.
    imprimante.TexteDansCadre(q(TextePiedEtat(ctx)), 1, 27.7, 19, 0.8);
}

// With the flag at "N" it returns before touching any print setting. Otherwise it leaves 8 pt,
// bottom-centred alignment and a line spacing of 100.
void ImprimerPapierEnTete(const Contexte& ctx, DocumentImpression& imprimante, const PapierEnTete& p, bool avecContacts)
{
    if (p.ImprimerEntete == "N")
        return;
    imprimante.DefinirAlignement(Alignement::GaucheHaut);
    AppliquerPoliceParDefaut(ctx, imprimante);
    police(imprimante, 16, true);
    imprimante.TexteDansCadre(q(droiteSansBlancs(p.Nom)), 1, 1, 12, 0.7);
    police(imprimante, 10, false);
    // Wider spacing for the address and contact lines only; it goes back to 100 before the footer.
    imprimante.DefinirInterligne(120);
    imprimante.TexteDansCadre(q(TexteAdresseEnTete(p)), 1, 1.7, 12, 1.6);
    if (avecContacts) {
        imprimante.DefinirTaille(7.5);
        imprimante.TexteDansCadre(q(TexteContacts(p)), 1, 3.4, 12, 1.5);
    }
    police(imprimante, 8, false);
    imprimante.DefinirInterligne(100);
    imprimante.DefinirAlignement(Alignement::CentreBas);
    imprimante.TexteDansCadre(q(TextePiedLegal(p)), 1, 27.7, 19, 0.8);
}

void ImprimerPapierEnTete(const Contexte& ctx, DocumentImpression& imprimante, bool avecContacts)
{
    ImprimerPapierEnTete(ctx, imprimante, PapierEnTeteCourant(ctx), avecContacts);
}

// Sets alignment, spacing, size and weight but no font name, so the print font must already be
// current.
void ImprimerAdresse(const Contexte& ctx, DocumentImpression& imprimante, const AdressesDestinataire& a)
{
    (void)ctx;
    imprimante.DefinirAlignement(Alignement::GaucheHaut);
    imprimante.DefinirInterligne(100);
    // Prints a bold title and name line at 5.2 cm, then the plain address lines right below it
    // (5.2 + 0.6 = 5.8). Only the left edge, size and name width vary.
    auto bloc = [&](const std::string& civ, const std::string& nom, const std::string& l1, const std::string& l2,
                    const std::string& l3, double gauche, double taille, double largeurNom) {
        police(imprimante, taille, true);
        imprimante.TexteDansCadre(q(TexteTitreNom(civ, nom)), gauche, 5.2, largeurNom, 0.6);
        police(imprimante, taille, false);
        imprimante.TexteDansCadre(q(TexteTroisLignes(l1, l2, l3)), gauche, 5.8, 8, 2);
    };
    // One address for both uses: a single block at 10 cm from the left, without label or frame.
    if (AdressesIdentiques(a)) {
        bloc(a.Civilite, a.Nom, a.Adresse1, a.Adresse2, a.Adresse3, 10, 12, 10);
        return;
    }
    police(imprimante, 8, true);
    imprimante.TexteDansCadre(QStringLiteral("Correspondance :"), 10, 4.8, 8, 0.4);
    // The "Livraison" fields are the ones printed under "Correspondance", on the right at 12 pt;
    // the main address goes to the framed "Facturation" block on the left, at 10 pt.
    bloc(a.CiviliteLivraison, a.NomLivraison, a.Adresse1Livraison, a.Adresse2Livraison, a.Adresse3Livraison, 10, 12, 10);
    imprimante.DefinirRemplissage(std::nullopt);
    imprimante.Rectangle(1, 4.7, 9.2, 7.6);
    police(imprimante, 8, true);
    imprimante.TexteDansCadre(QStringLiteral("Facturation :"), 1.1, 4.8, 8, 0.4);
    bloc(a.Civilite, a.Nom, a.Adresse1, a.Adresse2, a.Adresse3, 1.1, 10, 8);
}

bool EcrirePDF(const DocumentImpression& document, const QString& chemin, const QString& titre)
{
    return document.EcrirePdf(chemin, titre);
}

QString ExporterPDF(Contexte& ctx, QWidget* parent, const DocumentImpression& document, const QString& titre)
{
    const QString nom = q(NomPdfParDefaut(titre.toStdString()));
    const QString dossier = QDir(q(ctx.DossierDocuments.string())).filePath(
        QStringLiteral("Ru dorirur/") + q(ctx.SuffixeDossier));
    // Creates the folder that will hold the file, before the dialog is pointed at it; it therefore
    // exists even if the user then cancels.
    QDir().mkpath(QFileInfo(QDir(dossier).filePath(nom)).absolutePath());
    QFileDialog dialogue(parent, QStringLiteral("Enregistrer sous..."));
    dialogue.setAcceptMode(QFileDialog::AcceptSave);
    dialogue.setFileMode(QFileDialog::AnyFile);
    dialogue.setDefaultSuffix(QStringLiteral("pdf"));
    dialogue.setNameFilter(QStringLiteral("Fichier au format pdf (*.pdf)"));
    // A full path selects the folder as well as the proposed name.
    dialogue.selectFile(QDir(dossier).filePath(nom + QStringLiteral(".pdf")));
    if (dialogue.exec() != QDialog::Accepted || dialogue.selectedFiles().isEmpty())
        return {};
    const QString chemin = dialogue.selectedFiles().constFirst();
    // Success is the writer's own result: an older file of that name is never
    // taken for the new one.
    if (!document.EcrirePdf(chemin, titre))
        return {};
    // The file is made: a question that cannot be asked only leaves it unopened.
    if (DemanderOuiNonMessage(parent, ctx, 146, chemin, {}, QMessageBox::Question))
        OuvrirPdfOuDire(parent, ctx, chemin);
    // Returned whether or not the user chose to open the file, and even if no program could show
    // it.
    return chemin;
}

void OuvrirPdfOuDire(QWidget* parent, Contexte& ctx, const QString& chemin)
{
    // fromLocalFile turns a plain path into a file URL; parsed directly as a URL, a drive letter
    // could pass for a scheme.
    if (!QDesktopServices::openUrl(QUrl::fromLocalFile(chemin)))
        AfficherErreur(parent, ctx, ErreurHP2(kHp2PdfNonAffiche, {chemin.toStdString()}));
}

// A refusal with a reason is tested before the bare refusal, so the print system's words are shown
// when there are some. Any other state falls through without a message.
void SignalerImpressionManquee(Contexte& ctx, QWidget* parent, const ResultatImpression& resultat)
{
    using Etat = ResultatImpression::Etat;
    const std::string imprimante = resultat.imprimante.toStdString();
    if (resultat.etat == Etat::SansImprimante)
        AfficherErreur(parent, ctx, ErreurHP2(kHp2ImpressionSansImprimante));
    else if (resultat.etat == Etat::Refuse && !resultat.raison.isEmpty())
        AfficherErreur(parent, ctx,
                       ErreurHP2(kHp2ImpressionRefuseeParLeSysteme, {imprimante, resultat.raison.toStdString()}));
    else if (resultat.etat == Etat::Refuse)
        AfficherErreur(parent, ctx, ErreurHP2(kHp2ImpressionRefusee, {imprimante}));
    else if (resultat.etat == Etat::NonConfirme)
        AfficherErreur(parent, ctx, ErreurHP2(kHp2ImpressionNonConfirmee, {imprimante}));
}

// The failure message has been shown by the time this returns, so a caller needs only the result;
// false also covers a cancelled dialog, which shows nothing.
bool ImprimerDocument(Contexte& ctx, QWidget* parent, const DocumentImpression& document, bool avecDialogue)
{
    const ResultatImpression resultat = document.ImprimerSurImprimante(parent, avecDialogue);
    SignalerImpressionManquee(ctx, parent, resultat);
    return resultat.imprime();
}
