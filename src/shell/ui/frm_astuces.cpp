/*
 * Shows the tips of a text file one at a time, with buttons to go back and forth and a box that
 * sets whether they appear at start-up. The constructor builds the controls, then reads the file
 * and shows a random tip; from there each move goes through afficher, which holds the only rule
 * for the current position. The start-up choice lives in the context's OptionsDemarrage, whose
 * second character is read again when the window is destroyed. The context must therefore outlive
 * the window.
 */
#include "shell/ui/frm_astuces.h"

#include "storage/contexte.h"
#include "shell/astuces.h"
#include "storage/catalogues.h"
#include "shell/demarrage.h"
#include "platform/adresses.h"
#include "shell/ui/les_menus.h"
#include "platform/fenetre_fille.h"
#include "platform/taille_minimale.h"
#include "storage/fichier_donnees.h"

#include <QCheckBox>
#include <QFrame>
#include <QHBoxLayout>
#include <QKeyEvent>
#include <QLabel>
#include <QMdiSubWindow>
#include <QPushButton>
#include <QRandomGenerator>
#include <QVBoxLayout>

FrmAstuces::FrmAstuces(Contexte& ctx, QWidget* parent) : QWidget(parent), m_ctx(ctx)
{
    setWindowTitle(QStringLiteral("Astuce du jour"));
    // No control box, no minimise or maximise button: only the title.
    setWindowFlags(Qt::CustomizeWindowHint | Qt::WindowTitleHint);
    setFixedSize(PixelsTwips(8985), PixelsTwips(5145));
    setAutoFillBackground(true);
    QPalette p = palette();
    p.setColor(QPalette::Window, Qt::white);
    setPalette(p);

    auto* bande = new QFrame(this);
    bande->setObjectName(QStringLiteral("Picture2"));
    bande->setFixedWidth(PixelsTwips(900));
    bande->setAutoFillBackground(true);
    QPalette pb = bande->palette();
    pb.setColor(QPalette::Window, QColor(255, 233, 186));
    bande->setPalette(pb);

    auto* cadre = new QFrame(this);
    cadre->setObjectName(QStringLiteral("Picture1"));
    cadre->setFrameShape(QFrame::StyledPanel);
    auto* titre = new QLabel(QStringLiteral("Le saviez-vous..."), cadre);
    QFont gras = titre->font();
    gras.setBold(true);
    gras.setPointSizeF(12);
    titre->setFont(gras);
    lblTipText = new QLabel(cadre);
    lblTipText->setObjectName(QStringLiteral("lblTipText"));
    lblTipText->setWordWrap(true);
    lblTipText->setAlignment(Qt::AlignLeft | Qt::AlignTop);
    lblTipText->setFont(QFont(QStringLiteral("Liberation Sans"), 10));
    lblTipText->setAccessibleName(QStringLiteral("Astuce"));
    auto* dansCadre = new QVBoxLayout(cadre);
    dansCadre->addWidget(titre);
    dansCadre->addWidget(lblTipText, 1);

    NumAstuce = new QLabel(this);
    NumAstuce->setObjectName(QStringLiteral("NumAstuce"));
    NumAstuce->setAlignment(Qt::AlignRight | Qt::AlignVCenter);
    chkLoadTipsAtStartup = new QCheckBox(QStringLiteral("&Afficher les astuces au démarrage"), this);
    chkLoadTipsAtStartup->setObjectName(QStringLiteral("chkLoadTipsAtStartup"));
    Lbl_ComplementsInternet = new QLabel(QStringLiteral("Compléments et astuces sur Internet"), this);
    Lbl_ComplementsInternet->setObjectName(QStringLiteral("Lbl_ComplementsInternet"));
    QFont lien = Lbl_ComplementsInternet->font();
    lien.setUnderline(true);
    Lbl_ComplementsInternet->setFont(lien);
    QPalette pl = Lbl_ComplementsInternet->palette();
    pl.setColor(QPalette::WindowText, QColor(0, 0, 128));
    Lbl_ComplementsInternet->setPalette(pl);
    Lbl_ComplementsInternet->setCursor(Qt::PointingHandCursor);
    Lbl_ComplementsInternet->setFocusPolicy(Qt::TabFocus);
    Lbl_ComplementsInternet->setAccessibleName(Lbl_ComplementsInternet->text());
    Lbl_ComplementsInternet->installEventFilter(this);

    CmdPreviewTips = new QPushButton(QStringLiteral("Astuce &précédente"), this);
    CmdPreviewTips->setObjectName(QStringLiteral("CmdPreviewTips"));
    cmdNextTip = new QPushButton(QStringLiteral("Astuce &suivante"), this);
    cmdNextTip->setObjectName(QStringLiteral("cmdNextTip"));
    cmdOK = new QPushButton(QStringLiteral("Fermer"), this);
    cmdOK->setObjectName(QStringLiteral("cmdOK"));
    cmdOK->setDefault(true);

    auto* droite = new QVBoxLayout;
    droite->setContentsMargins(0, 8, 0, 0);
    droite->addWidget(cadre, 1);
    droite->addWidget(NumAstuce);
    auto* bas = new QHBoxLayout;
    bas->addWidget(chkLoadTipsAtStartup);
    bas->addStretch(1);
    bas->addWidget(Lbl_ComplementsInternet);
    droite->addLayout(bas);
    auto* boutons = new QHBoxLayout;
    boutons->addStretch(1);
    boutons->addWidget(CmdPreviewTips);
    boutons->addWidget(cmdNextTip);
    boutons->addWidget(cmdOK);
    droite->addLayout(boutons);
    auto* tout = new QHBoxLayout(this);
    tout->setContentsMargins(0, 0, 8, 8);
    tout->addWidget(bande);
    tout->addLayout(droite, 1);

    // Set before the connection below, so that showing the stored choice does not write it back
    // into the options.
    chkLoadTipsAtStartup->setChecked(AstuceAuDemarrage(m_ctx));
    connect(chkLoadTipsAtStartup, &QCheckBox::toggled, this, [this](bool coche) {
        // Pads with blanks so that index 0 exists and the second option does not read as "O": an
        // empty string becomes "N " once the box is cleared.
        if (m_ctx.OptionsDemarrage.size() < 2) m_ctx.OptionsDemarrage.resize(2, ' ');
        m_ctx.OptionsDemarrage[0] = coche ? 'O' : 'N';
    });
    // Both buttons may ask for a position outside the list; afficher brings it round.
    connect(cmdNextTip, &QPushButton::clicked, this, [this] { afficher(m_position + 1); });
    connect(CmdPreviewTips, &QPushButton::clicked, this, [this] { afficher(m_position - 1); });
    connect(cmdOK, &QPushButton::clicked, this, &FrmAstuces::fermer);
    DefinirBoutonAnnuler(this, cmdOK);
    chargerAstuces();
}

// Runs when the window is destroyed, not when its button is clicked. FenetrePrincipale() is null
// if the main window is itself being destroyed, since its destructor clears the pointer before its
// children go; the dashboard is then left alone.
FrmAstuces::~FrmAstuces()
{
    // The dashboard comes forward when the second start-up option is "O".
    if (m_ctx.OptionsDemarrage.size() >= 2 && m_ctx.OptionsDemarrage[1] == 'O')
        if (LesMenus* principale = FenetrePrincipale()) principale->amenerAuPremierPlan(QStringLiteral("LExercice"));
}

void FrmAstuces::chargerAstuces()
{
    std::string octets;
    const std::filesystem::path chemin = m_ctx.DossierProgramme / kNomFichierAstuces;
    std::error_code ec;
    // A file that is absent or cannot be read leaves the list empty, the position at 0 and the
    // labels blank, without a message. The error code keeps exists() from throwing.
    if (!std::filesystem::exists(chemin, ec) || lireFichierEntier(chemin, octets)) return;
    m_astuces = LireAstuces(octets, m_ctx.TitreApplication);
    const int n = nombre();
    // generateDouble() is at least 0 and below 1, so with 40 tips the product is cut to 0..39 and
    // the position is 1..40.
    afficher(static_cast<int>(n * QRandomGenerator::global()->generateDouble()) + 1);
}

// Positions count from 1. With 40 tips, 41 comes back to 1, and 0 goes to 40.
void FrmAstuces::afficher(int position)
{
    const int n = nombre();
    if (position > n) position = 1;
    if (position <= 0) position = n;
    m_position = position;
    NumAstuce->setText(QStringLiteral("Astuce %1/%2").arg(m_position).arg(n));
    // With no tips there is no element to read: the index below would fall outside the vector.
    if (n > 0) {
        // The tips keep the LF CR of their lines; the label needs plain line feeds.
        QString texte = QString::fromStdString(m_astuces[static_cast<std::size_t>(m_position - 1)]);
        texte.remove(QLatin1Char('\r'));
        lblTipText->setText(texte.trimmed());
    }
}

void FrmAstuces::showEvent(QShowEvent* event)
{
    QWidget::showEvent(event);
    // Done on showing and not in the constructor, because the factory builds the window without a
    // parent and it is placed in its frame only afterwards.
    CentrerDansZoneClient(this);
}

void FrmAstuces::fermer()
{
    // Closing the frame takes the window with it; without a frame the widget closes itself.
    if (auto* cadre = qobject_cast<QMdiSubWindow*>(parentWidget())) cadre->close();
    else close();
}

void FrmAstuces::keyPressEvent(QKeyEvent* event)
{
    if (event->key() == Qt::Key_Escape || event->key() == Qt::Key_Return || event->key() == Qt::Key_Enter) {
        fermer();
        return;
    }
    QWidget::keyPressEvent(event);
}

bool FrmAstuces::eventFilter(QObject* objet, QEvent* event)
{
    // The link is a plain label, so its click (taken when the button is let go) and its Space key
    // are made here. It opens the same address, message 20, as the Mnu_Complements_Internet entry
    // of LesMenus. Everything else goes on to the base class.
    if (objet == Lbl_ComplementsInternet) {
        const bool clic = event->type() == QEvent::MouseButtonRelease;
        const bool espace = event->type() == QEvent::KeyPress && static_cast<QKeyEvent*>(event)->key() == Qt::Key_Space;
        if (clic || espace) {
            OuvrirAdresseWebOuDire(this, m_ctx, QString::fromStdString(TexteMessage(m_ctx, 20, "", "")));
            return true;
        }
    }
    return QWidget::eventFilter(objet, event);
}
