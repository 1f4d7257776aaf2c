/*
 * Shows printable documents in two windows, one shared by all callers and one a dialog, with a
 * common right-click menu to export or print and a dialog that sets the print font. A caller takes
 * the shared window from Instance, readies its document with NouveauDocument, fills it and calls
 * Afficher, which notes who had the keyboard before it places the window and refreshes the view.
 * Closing that window gives the keyboard back. In both windows the page numbers are drawn from the
 * document's page event, and the chosen command and font travel through the shared Contexte.
 */
#include "platform/fenetres_apercu.h"

#include "platform/fenetre_fille.h"
#include "platform/services_impression.h"
#include "platform/touches_fenetre.h"
#include "storage/contexte.h"

#include <QApplication>
#include <QCloseEvent>
#include <QPointer>
#include <QDialogButtonBox>
#include <QFontDatabase>
#include <QHBoxLayout>
#include <QLabel>
#include <QListWidget>
#include <QMdiArea>
#include <QMdiSubWindow>
#include <QMenu>
#include <QPushButton>
#include <QStyle>
#include <QVBoxLayout>

namespace {

// QPointer turns null when its object is deleted, so a destroyed preview or document area is seen
// as absent instead of being reached through a dangling pointer.
QPointer<PrintPreviewMDI> g_apercuMdi;
QPointer<QMdiArea> g_zoneMdi;

// The least size of the preview, in twips: a page still reads at it.
constexpr int kLargeurMinApercu = 6000;
// With 1440 twips to the inch, 6000 by 4500 is about 4.17 by 3.13 inches, or 400 by 300 pixels at
// 96 dpi.
constexpr int kHauteurMinApercu = 4500;

// Size, weight and alignment are set again for each page, since the caller's own drawing may have
// left others. The frame follows the orientation: 19, 28 on an upright page, 27, 20 on one lying
// on its side.
void numeroDePage(DocumentImpression& d, int page)
{
    d.DefinirTaille(8);
    d.DefinirGras(false);
    d.DefinirAlignement(Alignement::DroiteBas);
    if (d.Portrait())
        d.TexteDansCadre(QString::number(page), 19, 28, 1, 0.5);
    else
        d.TexteDansCadre(QString::number(page), 27, 20, 1, 0.5);
}

}   // namespace

void MenuApercu(Contexte& ctx, QWidget* parent, const DocumentImpression& document, const QString& titre,
                QPoint positionGlobale)
{
    // Emptied first because the tests below read it even when the menu is dismissed: a tag left
    // from before would otherwise run its command again.
    ctx.CommandeFeuille.clear();
    // To the lead: the shared pop-up menus window may offer this menu as Mnu_ViewPrint.
    QMenu menu(parent);
    QAction* pdf = menu.addAction(QStringLiteral("Exporter au format PDF"));
    pdf->setData(QStringLiteral("<P>"));
    QAction* imprimer = menu.addAction(QStringLiteral("Imprimer"));
    imprimer->setData(QStringLiteral("<I>"));
    // Blocks until the user chooses, and gives null when the menu is closed without a choice.
    const QAction* choix = menu.exec(positionGlobale);
    if (choix)
        ctx.CommandeFeuille = choix->data().toString().toStdString();
    if (ctx.CommandeFeuille == "<P>")
        ExporterPDF(ctx, parent, document, titre);
    else if (ctx.CommandeFeuille == "<I>")
        ImprimerDocument(ctx, parent, document, false);
    // The tag must not outlast the command, as the context is shared with other code.
    ctx.CommandeFeuille.clear();
}

// ------------------------------------------------------------------ PrintPreviewMDI

PrintPreviewMDI& PrintPreviewMDI::Instance(Contexte& ctx)
{
    // `ctx` counts only for the call that creates the window; later calls get the existing one
    // with the context it was built with.
    if (!g_apercuMdi) {
        g_apercuMdi = new PrintPreviewMDI(ctx);
        // Closing deletes the window together with its document, so a reference kept from an
        // earlier call must not be used after the close.
        g_apercuMdi->setAttribute(Qt::WA_DeleteOnClose);
    }
    return *g_apercuMdi;
}

// Null before the first use and after the window is deleted; unlike Instance, it creates nothing.
PrintPreviewMDI* PrintPreviewMDI::InstanceExistante() { return g_apercuMdi; }

void PrintPreviewMDI::DefinirZoneMdi(QMdiArea* zone) { g_zoneMdi = zone; }

PrintPreviewMDI::PrintPreviewMDI(Contexte& ctx, QWidget* parent)
    : QWidget(parent), m_contexte(ctx), m_apercu(new ApercuImpression(this)),
      m_annuler(new QPushButton(QStringLiteral("Annuler"), this))
{
    setObjectName(QStringLiteral("PrintPreviewMDI"));
    setWindowIcon(style()->standardIcon(QStyle::SP_DialogSaveButton));
    m_apercu->setObjectName(QStringLiteral("VSPrinter1"));
    m_apercu->DefinirDocument(&m_document);
    auto* disposition = new QVBoxLayout(this);
    disposition->setContentsMargins(0, 0, 0, 0);
    disposition->addWidget(m_apercu);
    // The Cancel button only carries Esc: it stays out of sight.
    m_annuler->setObjectName(QStringLiteral("Cmd_Annuler"));
    m_annuler->setShortcut(Qt::Key_Escape);
    // Placed above the top edge instead of being hidden, because the shortcut of a hidden button
    // does not fire.
    m_annuler->setGeometry(0, -100, 10, 10);
    m_annuler->setFocusPolicy(Qt::NoFocus);
    // In the document area the frame is closed and passes the close on to this widget; as a
    // top-level window the widget closes itself.
    connect(m_annuler, &QPushButton::clicked, this, [this] {
        if (auto* sous = qobject_cast<QMdiSubWindow*>(parentWidget()))
            sous->close();
        else
            close();
    });
    connect(&m_document, &DocumentImpression::evenementPage, this, [this](int page) { dessinerNumeroPage(page); });
    // The title is read at the time of the click, so an export carries the one set by the latest
    // Afficher.
    connect(m_apercu, &ApercuImpression::clicDroit, this,
            [this](QPoint p) { MenuApercu(m_contexte, this, m_document, windowTitle(), p); });
    connect(m_apercu, &ApercuImpression::entree, this, [this] { ImprimerDocument(m_contexte, this, m_document, true); });
    // In the document area it takes the whole area, as any window that asks
    // for it, and never less than a size at which a page can be read.
    DefinirTailleFenetre(this, {0, 0, kLargeurMinApercu, kHauteurMinApercu, true, true});
    resize(1000, 700);
}

PrintPreviewMDI::~PrintPreviewMDI() = default;

void PrintPreviewMDI::dessinerNumeroPage(int page) { numeroDePage(m_document, page); }

DocumentImpression& PrintPreviewMDI::NouveauDocument()
{
    // A null receiver drops the connections of these signals to everyone, the window's own page
    // numbering included, hence the connection made again below. Made first, it also runs before
    // the handlers that the caller adds afterwards. The document's content is not cleared here.
    disconnect(&m_document, &DocumentImpression::evenementPage, nullptr, nullptr);
    disconnect(&m_document, &DocumentImpression::nouvellePage, nullptr, nullptr);
    connect(&m_document, &DocumentImpression::evenementPage, this, [this](int page) { dessinerNumeroPage(page); });
    return m_document;
}

void PrintPreviewMDI::noterOuvrante()
{
    QWidget* clavier = QApplication::focusWidget();
    // Asked from within itself, the preview keeps the opener noted before; replacing it would send
    // the keyboard back to the window being closed.
    if (clavier && (clavier == this || isAncestorOf(clavier))) return;
    QWidget* ouvrante = clavier ? FenetreDuControle(clavier) : nullptr;
    // Without a window found from the focus, the active child window counts as the opener.
    if (!ouvrante && g_zoneMdi && g_zoneMdi->activeSubWindow()) ouvrante = g_zoneMdi->activeSubWindow()->widget();
    if (ouvrante == this) return;
    m_ouvrante = ouvrante;
    // The control is kept only when it lies inside the opener. If the opener came from the active
    // child window while the focus was elsewhere, only the window is remembered.
    m_controleOuvrant = ouvrante && clavier && ouvrante->isAncestorOf(clavier) ? clavier : nullptr;
}

void PrintPreviewMDI::closeEvent(QCloseEvent* evenement)
{
    QWidget::closeEvent(evenement);
    // The base handler runs first, so the test sees its answer: a refused close leaves the
    // keyboard where it is.
    if (evenement->isAccepted()) RendreLeClavierApresFermeture(m_ouvrante, m_controleOuvrant);
}

void PrintPreviewMDI::Afficher(const QString& titre)
{
    // Must come before the window is shown or focused, since either may move the focus that is
    // read here.
    noterOuvrante();
    setWindowTitle(titre);
    // Shown the first time through the one door of the child windows, so
    // that it opens in the area at its size whoever prints; brought back in
    // sight each time another document replaces the one it showed.
    if (auto* cadre = qobject_cast<QMdiSubWindow*>(parentWidget())) {
        cadre->setWindowTitle(titre);
        AmenerCadreEnVue(cadre);
    } else if (g_zoneMdi) {
        InstallerFenetreFille(g_zoneMdi, this);
    } else {
        // With neither a frame nor a document area, the preview stands as a top-level window.
        show();
        raise();
        activateWindow();
    }
    // The view keeps the same document object from one caller to the next, so it has to be told
    // that the content changed.
    m_apercu->Rafraichir();
    m_apercu->setFocus();
}

// ------------------------------------------------------------------ PrintPreview

PrintPreview::PrintPreview(Contexte& ctx, QWidget* parent)
    : QDialog(parent), m_contexte(ctx), m_apercu(new ApercuImpression(this))
{
    setObjectName(QStringLiteral("PrintPreview"));
    m_apercu->setObjectName(QStringLiteral("VSPrinter1"));
    m_apercu->DefinirDocument(&m_document);
    auto* disposition = new QVBoxLayout(this);
    disposition->setContentsMargins(0, 0, 0, 0);
    disposition->addWidget(m_apercu);
    connect(&m_document, &DocumentImpression::evenementPage, this, [this](int page) { dessinerNumeroPage(page); });
    connect(m_apercu, &ApercuImpression::clicDroit, this,
            [this](QPoint p) { MenuApercu(m_contexte, this, m_document, windowTitle(), p); });
    if (parent)
        resize(parent->window()->size());
    else
        resize(900, 700);
}

void PrintPreview::dessinerNumeroPage(int page) { numeroDePage(m_document, page); }

ResultatImpression PrintPreview::Imprimer(bool avecDialogue)
{
    return m_document.ImprimerSurImprimante(this, avecDialogue);
}

// ------------------------------------------------------------------ FontDialog

FontDialog::FontDialog(Contexte& ctx, QWidget* parent)
    : QDialog(parent), m_contexte(ctx), m_polices(new QListWidget(this)), m_exemple(new QLabel(this))
{
    setObjectName(QStringLiteral("FontDialog"));
    setWindowTitle(QStringLiteral("Sélectionner la police d'impression"));
    setWindowFlags(windowFlags() | Qt::MSWindowsFixedSizeDialogHint);
    m_polices->setObjectName(QStringLiteral("Polices"));
    m_polices->setAccessibleName(QStringLiteral("Polices"));
    m_exemple->setObjectName(QStringLiteral("Exemple"));
    m_exemple->setAccessibleName(QStringLiteral("Exemple"));
    m_exemple->setAlignment(Qt::AlignCenter);
    m_exemple->setAutoFillBackground(true);
    QPalette palette = m_exemple->palette();
    palette.setColor(QPalette::Window, QColor(255, 233, 186));
    m_exemple->setPalette(palette);
    m_exemple->setMinimumHeight(60);

    // Override cursors stack up: this one needs its restore below, so no return may be put between
    // the two.
    QApplication::setOverrideCursor(Qt::WaitCursor);
    // The Windows names that the reports may carry stand in the list beside the installed families.
    QStringList noms = QFontDatabase::families();
    for (const char* n : {"Times New Roman", "Arial", "Courier New", "MS Sans Serif"})
        if (!noms.contains(QLatin1String(n)))
            noms << QLatin1String(n);
    noms.sort(Qt::CaseInsensitive);
    m_polices->addItems(noms);
    QApplication::restoreOverrideCursor();
    // The match is exact, case included. A font missing from the list selects no row here, and the
    // sample starts empty.
    const QString courante = QString::fromStdString(ctx.PoliceImpression);
    for (int i = 0; i < m_polices->count(); ++i)
        if (m_polices->item(i)->text() == courante) {
            m_polices->setCurrentRow(i);
            break;
        }

    auto* boutons = new QDialogButtonBox(this);
    QPushButton* ok = boutons->addButton(QStringLiteral("&OK"), QDialogButtonBox::AcceptRole);
    boutons->addButton(QStringLiteral("Annuler"), QDialogButtonBox::RejectRole);
    ok->setDefault(true);
    // `accept` is virtual, so this connection still reaches FontDialog::accept, which stores the
    // font; `reject` leaves the context untouched.
    connect(boutons, &QDialogButtonBox::accepted, this, &QDialog::accept);
    connect(boutons, &QDialogButtonBox::rejected, this, &QDialog::reject);
    connect(m_polices, &QListWidget::currentRowChanged, this, [this] { montrerExemple(); });
    connect(m_polices, &QListWidget::itemDoubleClicked, this, [this] { accept(); });

    auto* disposition = new QVBoxLayout(this);
    disposition->addWidget(m_polices);
    disposition->addWidget(m_exemple);
    disposition->addWidget(boutons);
    // The selection above was made before its signal was connected, so the first sample has to be
    // drawn by hand.
    montrerExemple();
}

void FontDialog::montrerExemple()
{
    const QListWidgetItem* item = m_polices->currentItem();
    if (!item) {
        m_exemple->clear();
        return;
    }
    // The sample is drawn in the substitute font but shows the name from the list, which is the
    // one that accept stores.
    QFont f(PoliceSubstituee(item->text()));
    f.setPointSize(18);
    m_exemple->setFont(f);
    m_exemple->setText(item->text());
}

void FontDialog::accept()
{
    // With no font chosen the print font stays as it was.
    if (const QListWidgetItem* item = m_polices->currentItem())
        m_contexte.PoliceImpression = item->text().toStdString();
    QDialog::accept();
}
