/*
 * Shows a modeless-looking or modal message box with a title, an icon, a text and one button, as
 * tall as its text needs until the screen runs out, after which the text scrolls. The setters fill
 * the labels; the height is worked out when the message is set and again on showing, because the
 * title also takes room. HauteurDisponibleBoite gives the limit both to that calculation and to
 * the final placing on the screen.
 */
#include "platform/frm_message.h"

#include <QApplication>
#include <QFrame>
#include <QGuiApplication>
#include <QHBoxLayout>
#include <QLabel>
#include <QPushButton>
#include <QScreen>
#include <QScrollArea>
#include <QShowEvent>
#include <QStyle>
#include <QVBoxLayout>

#include <algorithm>

namespace {

constexpr int kLargeurBoite = 460;
constexpr int kLargeurBande = 14;
constexpr int kTailleIcone = 32;
// 460 - 14 - 26 = 420, where 26 is the left and right margins of the content layout, 12 + 14.
// Change them together, or the box no longer has its intended width.
constexpr int kLargeurTexte = kLargeurBoite - kLargeurBande - 26;
constexpr int kHauteurMinimaleTexte = 48;
// A title bar and borders not measured yet: the window manager adds them
// once the box shows.
constexpr int kCadreEstime = 40;

QFont policeMessage(bool gras)
{
    QFont police;
    police.setFamilies({"MS Sans Serif", "Liberation Sans", "DejaVu Sans"});
    police.setPointSizeF(9.75);
    police.setBold(gras);
    return police;
}

QFrame* regle(QWidget* parent)
{
    auto* r = new QFrame(parent);
    r->setFixedHeight(2);
    r->setAutoFillBackground(true);
    QPalette p = r->palette();
    p.setColor(QPalette::Window, QColor(0, 0, 128));
    r->setPalette(p);
    return r;
}

} // namespace

// Height left for the box's content once its frame is taken off. Before the box shows, its
// parent's window supplies the screen and the frame, as its own are not settled yet. With 1040
// pixels available and no frame measured, the answer is 1040 - 40 = 1000.
int HauteurDisponibleBoite(const QWidget* boite)
{
    const QWidget* parent = boite->parentWidget() ? boite->parentWidget()->window() : nullptr;
    const bool parSonParent = !boite->isVisible() && parent;
    const QScreen* ecran = parSonParent ? parent->screen() : boite->screen();
    if (!ecran) ecran = QGuiApplication::primaryScreen();
    // Without a screen there is nothing to fit into, so the height is in effect unlimited.
    if (!ecran) return QWIDGETSIZE_MAX;
    const QWidget* mesure = parSonParent ? parent : boite;
    int cadre = mesure->isVisible() ? mesure->frameGeometry().height() - mesure->height() : 0;
    if (cadre <= 0) cadre = kCadreEstime;
    return ecran->availableGeometry().height() - cadre;
}

// These flags leave a title bar without a close button; the box is left by its button, or by
// Escape through QDialog.
FrmMessage::FrmMessage(QWidget* parent)
    : QDialog(parent, Qt::Dialog | Qt::CustomizeWindowHint | Qt::WindowTitleHint)
{
    setObjectName("FrmMessage");
    setWindowTitle(QApplication::applicationDisplayName());
    setAutoFillBackground(true);
    QPalette fond = palette();
    fond.setColor(QPalette::Window, Qt::white);
    setPalette(fond);

    auto* bande = new QWidget(this);
    bande->setFixedWidth(kLargeurBande);
    bande->setAutoFillBackground(true);
    QPalette pb = bande->palette();
    pb.setColor(QPalette::Window, QColor(255, 233, 186));
    bande->setPalette(pb);

    m_picIconeMessage = new QLabel(this);
    m_picIconeMessage->setObjectName("PicIconeMessage");
    m_picIconeMessage->setFixedSize(kTailleIcone, kTailleIcone);

    m_lblTitre = new QLabel(this);
    m_lblTitre->setObjectName("LblTitre");
    m_lblTitre->setAlignment(Qt::AlignCenter);
    m_lblTitre->setWordWrap(true);
    m_lblTitre->setFont(policeMessage(true));

    m_lblMessage = new QLabel(this);
    m_lblMessage->setObjectName("LblMessage");
    m_lblMessage->setWordWrap(true);
    m_lblMessage->setFont(policeMessage(false));
    m_lblMessage->setTextInteractionFlags(Qt::TextSelectableByMouse);
    m_lblMessage->setAlignment(Qt::AlignLeft | Qt::AlignTop);
    m_lblMessage->setContentsMargins(4, 4, 4, 4);
    m_lblMessage->setMinimumHeight(kHauteurMinimaleTexte);

    // The message in a scrolled area, which takes the whole text's height
    // when the screen has room for it.
    m_defilement = new QScrollArea(this);
    m_defilement->setObjectName("DefilementMessage");
    m_defilement->setFrameShape(QFrame::NoFrame);
    m_defilement->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    // The label takes the width of the area, so its text wraps there; the horizontal bar can then
    // stay off.
    m_defilement->setWidgetResizable(true);
    m_defilement->setWidget(m_lblMessage);
    m_defilement->setFixedWidth(kLargeurTexte);

    m_cmdOK = new QPushButton(tr("&Fermer"), this);
    m_cmdOK->setObjectName("cmdOK");
    m_cmdOK->setDefault(true);
    m_cmdOK->setAutoDefault(true);
    connect(m_cmdOK, &QPushButton::clicked, this, &QDialog::accept);

    auto* entete = new QHBoxLayout;
    entete->setSpacing(10);
    entete->addWidget(m_picIconeMessage, 0, Qt::AlignTop);
    entete->addWidget(m_lblTitre, 1);
    // An empty space as wide as the icon balances it, so that the title stays centred in the box.
    entete->addSpacing(kTailleIcone);

    auto* bas = new QHBoxLayout;
    bas->addStretch(1);
    bas->addWidget(m_cmdOK);

    auto* contenu = new QVBoxLayout;
    contenu->setContentsMargins(12, 12, 14, 12);
    contenu->setSpacing(10);
    contenu->addLayout(entete);
    contenu->addWidget(regle(this));
    contenu->addWidget(m_defilement, 1);
    contenu->addWidget(regle(this));
    contenu->addLayout(bas);

    auto* principal = new QHBoxLayout(this);
    principal->setContentsMargins(0, 0, 0, 0);
    principal->setSpacing(0);
    principal->addWidget(bande);
    principal->addLayout(contenu, 1);
    // The box keeps the size its text asks for; the user cannot resize it.
    principal->setSizeConstraint(QLayout::SetFixedSize);
    // Works through layout(), so it can run only once the main layout is installed.
    ajusterHauteurMessage();

    // The two texts are read as they are shown; their roles go to the descriptions.
    m_lblTitre->setAccessibleDescription(tr("Titre du message"));
    m_lblMessage->setAccessibleDescription(tr("Message"));
    m_picIconeMessage->setAccessibleName(tr("Icône du message"));
    m_cmdOK->setFocus();
}

// An empty title hides its label but leaves the window caption as it was. The height is not worked
// out again here; showEvent does it before the box appears.
void FrmMessage::setTitre(const QString& titre)
{
    m_lblTitre->setText(titre);
    m_lblTitre->setVisible(!titre.isEmpty());
    if (!titre.isEmpty()) setWindowTitle(titre);
}

void FrmMessage::setMessage(const QString& message)
{
    QString texte = message;
    // message() therefore returns the text with plain line feeds, not always exactly what was
    // given.
    texte.replace("\r\n", "\n");
    m_lblMessage->setText(texte);
    ajusterHauteurMessage();
}

// The message's area takes the text's height, or what the screen leaves
// once the title, the rules and the button have theirs: the text then
// scrolls, and the keyboard reaches it (Tab, then the arrows).
void FrmMessage::ajusterHauteurMessage()
{
    const int texte = std::max(kHauteurMinimaleTexte, m_lblMessage->heightForWidth(kLargeurTexte));
    // The full height is applied first so that the layout's total, less the text, gives what the
    // other parts need. With 1000 available, a text of 1000 and a total of 1150, the rest takes
    // 150 and 850 remain: the text scrolls in 850.
    m_defilement->setFixedHeight(texte);
    layout()->activate();
    const int disponible = HauteurDisponibleBoite(this) - (layout()->totalSizeHint().height() - texte);
    const bool defile = texte > disponible;
    // The minimum of 48 wins even when the screen leaves less.
    m_defilement->setFixedHeight(defile ? std::max(kHauteurMinimaleTexte, disponible) : texte);
    m_defilement->setVerticalScrollBarPolicy(defile ? Qt::ScrollBarAlwaysOn : Qt::ScrollBarAlwaysOff);
    m_defilement->setFocusPolicy(defile ? Qt::StrongFocus : Qt::NoFocus);
}

void FrmMessage::setIcone(int icone)
{
    // The code is kept even when it has no picture; the default case then clears the one shown
    // before.
    m_icone = icone;
    QStyle::StandardPixmap image;
    switch (icone) {
    case 16: image = QStyle::SP_MessageBoxCritical; break;
    case 64: image = QStyle::SP_MessageBoxInformation; break;
    case 48: image = QStyle::SP_MessageBoxWarning; break;
    default: m_picIconeMessage->clear(); return;
    }
    m_picIconeMessage->setPixmap(style()->standardIcon(image, nullptr, this).pixmap(kTailleIcone, kTailleIcone));
}

QString FrmMessage::titre() const { return m_lblTitre->text(); }
QString FrmMessage::message() const { return m_lblMessage->text(); }

void FrmMessage::showEvent(QShowEvent* evenement)
{
    // Centred on the screen, whatever window asked for it, and wholly on it
    // with its frame.
    ajusterHauteurMessage();
    // The new size must be in place before the lines below read width() and height() to centre the
    // box.
    adjustSize();
    if (const QScreen* ecran = screen()) {
        const QRect zone = ecran->availableGeometry();
        // Takes the frame's height back out of the shared calculation: 1040 - 1000 = 40.
        const int cadre = zone.height() - HauteurDisponibleBoite(this);
        // Centred, then raised if the bottom would pass the edge, but never above the top. On a
        // zone from 0 with height 1040, a box of 990 would start at 519 - 495 = 24; the limit is
        // 1040 - 990 - 40 = 10, so it starts at 10.
        const int haut = std::max(zone.top(), std::min(zone.center().y() - height() / 2,
                                                       zone.top() + zone.height() - height() - cadre));
        move(zone.center().x() - width() / 2, haut);
    }
    // Called after the move, because QDialog places by itself a dialog that has not been moved
    // yet.
    QDialog::showEvent(evenement);
}
