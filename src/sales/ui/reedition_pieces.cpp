/*
 * Asks for a first and a last number and prints those invoices or orders again, or writes them as
 * PDF. m_facture, set at construction, picks between the two kinds: window names, counts, files
 * and messages. imprimer has the range checked by LirePlageReedition, then handles the documents
 * one at a time and keeps most of its reports for after the loop. caseChangee copies the PDF box
 * into m_pdfSeul, which decides where the documents go and what the button says.
 */
#include "sales/ui/reedition_pieces.h"

#include "common/texte.h"
#include "platform/message_box.h"
#include "platform/services_impression.h"
#include "sales/facture.h"
#include "sales/impression_pieces.h"
#include "sales/ui/impression_pieces.h"
#include "storage/contexte.h"
#include "storage/registre.h"
#include "platform/filtre_saisie.h"

#include <QCheckBox>
#include <QEvent>
#include <QGridLayout>
#include <QLabel>
#include <QLineEdit>
#include <QProgressBar>
#include <QPushButton>
#include <QTimer>

ReeditionPieces::ReeditionPieces(Contexte& ctx, bool facture, QWidget* parent)
    : QDialog(parent), m_ctx(ctx), m_facture(facture)
{
    setObjectName(facture ? QStringLiteral("ReeditionFactures") : QStringLiteral("ReeditionCommandes"));
    setWindowTitle((facture ? QStringLiteral("Impression de factures - Dossier ") : QStringLiteral("Impression de commandes - Dossier "))
                   + QString::fromStdString(ctx.DossierCommercialCourant.Code));
    setWindowFlags(Qt::Dialog | Qt::MSWindowsFixedSizeDialogHint | Qt::WindowTitleHint | Qt::WindowCloseButtonHint);
    const QString genre = facture ? QStringLiteral("facture") : QStringLiteral("commande");
    auto* Etiquette1 = new QLabel(QStringLiteral("&A partir de la ") + genre + QStringLiteral(" N°"), this);
    auto* Etiquette2 = new QLabel(QStringLiteral("&Jusqu'à la ") + genre + QStringLiteral(" N°"), this);
    PFacture = new QLineEdit(this);
    DFacture = new QLineEdit(this);
    PFacture->setObjectName(facture ? QStringLiteral("PFacture") : QStringLiteral("PCommande"));
    DFacture->setObjectName(facture ? QStringLiteral("DFacture") : QStringLiteral("DCommande"));
    for (QLineEdit* e : {PFacture, DFacture}) {
        e->setMaxLength(5);
        e->setValidator(new FiltreSaisie(FiltrerChiffres, e));
        e->installEventFilter(this);
        // Both ends start at the highest number, so the dialog opens on the last document alone.
        e->setText(QString::number(facture ? ctx.NombreFactures : ctx.NombreCommandes));
    }
    Etiquette1->setBuddy(PFacture);
    Etiquette2->setBuddy(DFacture);
    PFacture->setAccessibleName(Etiquette1->text().remove(QLatin1Char('&')));
    DFacture->setAccessibleName(Etiquette2->text().remove(QLatin1Char('&')));
    Check_ExportPDF = new QCheckBox(QStringLiteral("Exporter sous format PDF"), this);
    Check_ExportPDF->setObjectName(QStringLiteral("Check_ExportPDF"));
    Imprimer = new QPushButton(QStringLiteral("&Imprimer"), this);
    Imprimer->setObjectName(QStringLiteral("Imprimer"));
    Imprimer->setDefault(true);
    Quitter = new QPushButton(QStringLiteral("&Fermer"), this);
    Quitter->setObjectName(QStringLiteral("Quitter"));
    ProgressBar1 = new QProgressBar(this);
    ProgressBar1->setObjectName(QStringLiteral("ProgressBar1"));
    ProgressBar1->setAccessibleName(QStringLiteral("Progression"));
    ProgressBar1->setRange(0, 100);
    ProgressBar1->setValue(0);

    auto* g = new QGridLayout(this);
    g->addWidget(Etiquette1, 0, 0);
    g->addWidget(PFacture, 0, 1);
    g->addWidget(Imprimer, 0, 2);
    g->addWidget(Etiquette2, 1, 0);
    g->addWidget(DFacture, 1, 1);
    g->addWidget(Quitter, 1, 2);
    g->addWidget(Check_ExportPDF, 2, 0, 1, 3);
    g->addWidget(ProgressBar1, 3, 0, 1, 3);

    connect(Check_ExportPDF, &QCheckBox::toggled, this, &ReeditionPieces::caseChangee);
    connect(Imprimer, &QPushButton::clicked, this, &ReeditionPieces::imprimer);
    connect(Quitter, &QPushButton::clicked, this, &QDialog::reject);
    // Gives the button its text before the box has been touched.
    caseChangee();
}

void ReeditionPieces::caseChangee()
{
    m_pdfSeul = Check_ExportPDF->isChecked();
    Imprimer->setText(m_pdfSeul ? QStringLiteral("Exporter") : QStringLiteral("&Imprimer"));
}

bool ReeditionPieces::eventFilter(QObject* objet, QEvent* evenement)
{
    // The selection is delayed, since the click that brings the focus would place the cursor
    // afterwards and undo it.
    if (evenement->type() == QEvent::FocusIn)
        if (auto* e = qobject_cast<QLineEdit*>(objet)) QTimer::singleShot(0, e, &QLineEdit::selectAll);
    return QDialog::eventFilter(objet, evenement);
}

// Runs the whole series in one call. A kernel error or a printer that takes nothing stops it,
// while a missing PDF does not: the later ones may still be written.
void ReeditionPieces::imprimer()
{
    Imprimer->setFocus();
    const int dernier = m_facture ? m_ctx.NombreFactures : m_ctx.NombreCommandes;
    PlageReedition plage;
    // A refusal names the box at fault: 1 for the first number, otherwise the last. Nothing has
    // been printed at that point.
    if (const auto refus = LirePlageReedition(PFacture->text().toStdString(), DFacture->text().toStdString(), dernier,
                                              m_facture, plage)) {
        AfficherMessage(this, m_ctx, refus->message);
        (refus->champ == 1 ? PFacture : DFacture)->setFocus();
        return;
    }
    const int entetes = m_facture ? Fic_Factures : Fic_Commandes;
    const int lignes = m_facture ? Fic_LignesFactures : Fic_LignesCommandes;
    // Divisor of the progress below. It is at least 1 whenever the loop runs, as the loop needs
    // premier <= dernier. For 10 to 13 it is 4, and document 11 sets the bar to 2 * 100 / 4 = 50.
    const int total = plage.dernier - plage.premier + 1;
    int sansPdf = 0;   // the first document whose PDF could not be written
    int arret = 0;     // the document at which the printer stopped the series
    bool imprime = false;
    ResultatImpression impression;
    for (int i = plage.premier; i <= plage.dernier; ++i) {
        ProgressBar1->setValue((i - plage.premier + 1) * 100 / total);
        const SortiePieceVente s = ImprimerPieceVente(m_ctx, this, i, entetes, lignes, m_pdfSeul, false);
        // The error is shown at once and ends the series; a missing PDF noted earlier is still
        // reported after the loop.
        if (s.erreur) {
            AfficherErreur(this, m_ctx, *s.erreur);
            break;
        }
        // The first missing PDF is kept and later ones do not replace it, so a long series ends
        // with one message and not one per document. An empty document is not counted as missing.
        if (m_pdfSeul && !s.vide && s.fichier.isEmpty() && sansPdf == 0) sansPdf = i;
        // A printer that takes nothing would take none of the next ones either.
        if (!m_pdfSeul && !s.vide && !s.imprime) {
            arret = i;
            // Kept for the message after the loop, because s ends with this turn.
            impression = s.impression;
            break;
        }
        // Remembers that at least one document came out, which decides between the two messages
        // below.
        imprime = imprime || s.imprime;
    }
    ProgressBar1->setValue(0);
    // The stop is reported in one of two ways. For a series from 10 to 15 stopped at 10, nothing
    // was printed and the usual message for a missed print is enough; stopped at 12, the message
    // has to say where to start again, so signalerSerieArretee receives 12.
    if (sansPdf != 0)
        AfficherErreur(this, m_ctx, ErreurHP2(m_facture ? kHp2FacturePdfAbsent : kHp2CommandePdfAbsent, {std::to_string(sansPdf)}));
    if (arret != 0 && !imprime)
        SignalerImpressionManquee(m_ctx, this, impression);
    else if (arret != 0)
        signalerSerieArretee(arret, impression);
    PFacture->setFocus();
}

// Picks the message from the state the printer left. The first two give the document number, to
// which the refusal adds the printer's name; a state not listed here shows nothing.
void ReeditionPieces::signalerSerieArretee(int numero, const ResultatImpression& impression)
{
    const std::string n = std::to_string(numero);
    if (impression.etat == ResultatImpression::Etat::SansImprimante)
        AfficherErreur(this, m_ctx, ErreurHP2(kHp2SerieSansImprimante, {n}));
    else if (impression.etat == ResultatImpression::Etat::Refuse)
        AfficherErreur(this, m_ctx, ErreurHP2(kHp2SerieRefusee, {n, impression.imprimante.toStdString()}));
    else if (impression.etat == ResultatImpression::Etat::NonConfirme)
        // The print system did not say what it did with it: the box names the
        // printer and asks to look at what came out before printing again.
        SignalerImpressionManquee(m_ctx, this, impression);
}
