#include "platform/frm_message.h"

#include <QApplication>
#include <QFrame>
#include <QHBoxLayout>
#include <QLabel>
#include <QPushButton>
#include <QScreen>
#include <QShowEvent>
#include <QStyle>
#include <QVBoxLayout>

namespace {

constexpr int kLargeurBoite = 460;
constexpr int kLargeurBande = 14;
constexpr int kTailleIcone = 32;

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
    m_lblMessage->setMinimumHeight(48);

    m_cmdOK = new QPushButton(tr("&Fermer"), this);
    m_cmdOK->setObjectName("cmdOK");
    m_cmdOK->setDefault(true);
    m_cmdOK->setAutoDefault(true);
    connect(m_cmdOK, &QPushButton::clicked, this, &QDialog::accept);

    auto* entete = new QHBoxLayout;
    entete->setSpacing(10);
    entete->addWidget(m_picIconeMessage, 0, Qt::AlignTop);
    entete->addWidget(m_lblTitre, 1);
    entete->addSpacing(kTailleIcone);

    auto* bas = new QHBoxLayout;
    bas->addStretch(1);
    bas->addWidget(m_cmdOK);

    auto* contenu = new QVBoxLayout;
    contenu->setContentsMargins(12, 12, 14, 12);
    contenu->setSpacing(10);
    contenu->addLayout(entete);
    contenu->addWidget(regle(this));
    contenu->addWidget(m_lblMessage, 1);
    contenu->addWidget(regle(this));
    contenu->addLayout(bas);

    auto* principal = new QHBoxLayout(this);
    principal->setContentsMargins(0, 0, 0, 0);
    principal->setSpacing(0);
    principal->addWidget(bande);
    principal->addLayout(contenu, 1);
    // The box keeps the size its text asks for; the user cannot resize it.
    principal->setSizeConstraint(QLayout::SetFixedSize);
    m_lblMessage->setFixedWidth(kLargeurBoite - kLargeurBande - 26);

    // The two texts are read as they are shown; their roles go to the descriptions.
    m_lblTitre->setAccessibleDescription(tr("Titre du message"));
    m_lblMessage->setAccessibleDescription(tr("Message"));
    m_picIconeMessage->setAccessibleName(tr("Icône du message"));
    m_cmdOK->setFocus();
}

void FrmMessage::setTitre(const QString& titre)
{
    m_lblTitre->setText(titre);
    m_lblTitre->setVisible(!titre.isEmpty());
    if (!titre.isEmpty()) setWindowTitle(titre);
}

void FrmMessage::setMessage(const QString& message)
{
    QString texte = message;
    texte.replace("\r\n", "\n");
    m_lblMessage->setText(texte);
}

void FrmMessage::setIcone(int icone)
{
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
    // Centred on the screen, whatever window asked for it.
    adjustSize();
    if (const QScreen* ecran = screen()) {
        const QRect zone = ecran->availableGeometry();
        move(zone.center() - QPoint(width() / 2, height() / 2));
    }
    QDialog::showEvent(evenement);
}
