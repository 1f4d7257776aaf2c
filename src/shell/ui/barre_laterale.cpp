/*
 * Shows a side bar of shortcuts: one button per group, with the list of the open group unfolded
 * beneath its button. Fixed tables supply the rows; afficherGroupe copies a group into the list,
 * marks the rows not available and calls disposer, which places the buttons and fits the row
 * heights. A click or the space bar ends in cliquerLigne, which emits the row's code for the
 * receiver to act on. The grid counts rows and columns from 1, while cliquerLigne and codeLigne
 * count rows from 0.
 */
#include "shell/ui/barre_laterale.h"

#include "platform/grille.h"
#include "shell/ui/icones.h"
#include "platform/taille_minimale.h"

#include <QHeaderView>
#include <QPushButton>
#include <QStyle>
#include <QStyleOptionViewItem>


namespace {

// The code is what a click emits and what the availability test receives; the same one may stand
// in two groups, as "+{F6}" does. Texts are read as UTF-8.
struct Ligne {
    const char* libelle;
    const char* code;
    const char* image;
};

const Ligne kSaisies[] = {
    {"Ecritures", "^e", "IconeSaisie"},
    {"Achats", "HA", "Icone_Achats"},
    {"Donateurs et membres", "GDM", "Icone_Homme"},
    {"Dons et cotisations", "^d", "IconeDonsManuels"},
    {"Clients", "GDC", "Icone_Homme2"},
    {"Articles", "ART", "IconeEtatDuStock"},
    {"Factures", "^f", "IconeFacture"},
    {"Commandes", "^c", "IconeCommande"},
    {"commandes --> Factures", "^t", "IconeTransfert"},
    {"Mouvements de stock", "GMS", "IconeMvtStock"},
    {"Immobilisations", "IMM", "Icone_Immo"},
};
const Ligne kCheques[] = {
    {"Paiements des achats", "PHA", "Icone_paiement"},
    {"Règlements de cotisations", "RCD", "IconeRecouvrements"},
    {"Recouvrements de factures", "^r", "IconeRecouvrements"},
    {"Acomptes sur commandes", "^a", "IconeRecouvrements"},
    {"Remise chèques en banque", "^b", "IconeCheque"},
};
const Ligne kConsultations[] = {
    {"Budgets", "^{F12}", "IconeBudget"},
    {"Consultation comptes analytiques", "+{F7}", "IconeGrandLivre"},
    {"Soldes analytiques", "+{F5}", "Icone_Soldes_Jaune"},
    {"Balance analytique", "+{F6}", "Icone_Balance"},
    {"Cotisations non soldées", "CNS", "IconeExclamation"},
    {"Etat du stock", "^i", "IconeEtatDuStock"},
    {"Factures non soldées", "+^{F5}", "IconeExclamation"},
    {"Récapitulatif des ventes", "RVM", "IconeRecapitulatifMois"},
};
const Ligne kImpressions[] = {
    {"Journaux", "IJ", "PictureImprimante2"},
    {"Grand-livre général", "IGLG", "PictureImprimante2"},
    {"Grand-livre analytique", "IGLA", "PictureImprimante2"},
    {"Balance générale", "IBG", "PictureImprimante2"},
    {"Balance analytique", "+{F6}", "PictureImprimante2"},
};

struct Groupe {
    const char* libelle;
    const Ligne* lignes;
    int nombre;
};
// The index here is also the button's index and the value of `m_groupe`. The constructor and
// disposer use the literals 4 and 3 for this count, so another group means changing them too.
const Groupe kGroupes[4] = {
    {"Saisies", kSaisies, static_cast<int>(std::size(kSaisies))},
    {"Traitement chèques", kCheques, static_cast<int>(std::size(kCheques))},
    {"Consultations", kConsultations, static_cast<int>(std::size(kConsultations))},
    {"Impressions", kImpressions, static_cast<int>(std::size(kImpressions))},
};

constexpr int kHauteurBouton = 26;

} // namespace

BarreLaterale::BarreLaterale(QWidget* parent) : QWidget(parent)
{
    // Without this a plain child widget would not paint the background colour set just below.
    setAutoFillBackground(true);
    QPalette p = palette();
    p.setColor(QPalette::Window, QColor(116, 178, 255));
    setPalette(p);
    // The five buttons take 5 x 26 = 130 pixels, so a minimum of 156 leaves the list at least 26.
    setMinimumHeight(6 * kHauteurBouton);

    m_barreIcone = new QPushButton(QStringLiteral("Cacher &barre d'icônes"), this);
    m_barreIcone->setObjectName(QStringLiteral("CmdBarreIcone"));
    connect(m_barreIcone, &QPushButton::clicked, this, &BarreLaterale::barreIconesBasculee);
    for (int i = 0; i < 4; ++i) {
        auto* bouton = new QPushButton(QString::fromUtf8(kGroupes[i].libelle), this);
        bouton->setObjectName(QStringLiteral("CmdGrandMenu_%1").arg(i));
        // `i` is captured by value, since the loop variable is gone when the click comes.
        connect(bouton, &QPushButton::clicked, this, [this, i] { afficherGroupe(i); });
        m_groupes[static_cast<std::size_t>(i)] = bouton;
    }
    m_liste = new Grille(this);
    m_liste->setObjectName(QStringLiteral("ListeDesMenus"));
    m_liste->setAccessibleName(QStringLiteral("Raccourcis"));
    m_liste->DefinirNombreColonnes(2);
    m_liste->horizontalHeader()->hide();
    // Column 2 holds the codes: hidden from the user, but read back by codeLigne.
    m_liste->MasquerColonne(2);
    m_liste->DefinirQuadrillage(0);
    m_liste->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    m_liste->setIconSize(QSize(24, 24));
    m_liste->DefinirHauteurLignesParDefaut(480);
    // A caption too long for the bar's width goes on over a second line.
    m_liste->setWordWrap(true);
    QPalette pl = m_liste->palette();
    pl.setColor(QPalette::Base, QColor(0, 60, 145));
    pl.setColor(QPalette::Text, Qt::white);
    pl.setColor(QPalette::Highlight, QColor(116, 178, 255));
    m_liste->setPalette(pl);
    // The grid's row 1 becomes row 0 here; a row number below 1 turns negative and is dropped by
    // cliquerLigne.
    connect(m_liste, &Grille::clicCellule, this, [this](int, int ligne) { cliquerLigne(ligne - 1); });
    connect(m_liste, &Grille::toucheLigne, this, [this](int touche, int ligne) {
        if (touche == Qt::Key_Space) cliquerLigne(ligne - 1);
    });
    // Comes last because it fills the list and places every button, so all of them must exist. No
    // availability test is set yet, so each row starts active.
    afficherGroupe(0);
}

// Changes only the caption, which names what the next click will do; showing or hiding the icon
// bar is left to whoever handles barreIconesBasculee.
void BarreLaterale::definirBarreIconesVisible(bool visible)
{
    m_barreIcone->setText(visible ? QStringLiteral("Cacher &barre d'icônes") : QStringLiteral("Afficher &barre d'icônes"));
}

// Also serves to refresh the open group after a resize or a change of availability. `groupe` must
// be 0 to 3, as it indexes the table unchecked.
void BarreLaterale::afficherGroupe(int groupe)
{
    m_groupe = groupe;
    m_liste->SuspendreAffichage();
    m_liste->Vider();
    m_lignesInactives.clear();
    const Groupe& g = kGroupes[groupe];
    for (int i = 0; i < g.nombre; ++i) {
        const QString code = QString::fromUtf8(g.lignes[i].code);
        // The tab parts the two columns, caption then code. The row number returned counts from 1,
        // and `m_lignesInactives` keeps it in that form.
        const int ligne = m_liste->AjouterLigne(QString::fromUtf8(g.lignes[i].libelle) + QLatin1Char('\t') + code);
        m_liste->DefinirImage(1, ligne, IconePartagee(QString::fromUtf8(g.lignes[i].image)).pixmap(24, 24));
        const bool actif = !m_disponible || m_disponible(code);
        if (!actif) m_lignesInactives.insert(ligne);
        m_liste->DefinirCouleurTexte(1, ligne, actif ? QColor(Qt::white) : QColor(150, 170, 200));
    }
    disposer();
    m_liste->setFocus();
    m_liste->ReprendreAffichage();
}

// Buttons up to the open group stack from the top, the others from the bottom, and the list takes
// the space between. With a height of 400 and group 1 open, the tops are 26, 52, 348 and 374, and
// the list runs from 78 to 348. With group 3 open it runs down to the bottom edge.
void BarreLaterale::disposer()
{
    const int largeur = width();
    m_barreIcone->setGeometry(0, 0, largeur, kHauteurBouton);
    std::array<int, 4> hauts{};
    hauts[0] = m_barreIcone->height();
    for (int k = 1; k <= m_groupe; ++k) hauts[static_cast<std::size_t>(k)] = hauts[static_cast<std::size_t>(k - 1)] + kHauteurBouton;
    const int repereBas = height();
    if (m_groupe < 3) {
        hauts[3] = repereBas - kHauteurBouton;
        for (int k = 2; k > m_groupe; --k) hauts[static_cast<std::size_t>(k)] = hauts[static_cast<std::size_t>(k + 1)] - kHauteurBouton;
    }
    for (int k = 0; k < 4; ++k) m_groupes[static_cast<std::size_t>(k)]->setGeometry(0, hauts[static_cast<std::size_t>(k)], largeur, kHauteurBouton);
    const int haut = hauts[static_cast<std::size_t>(m_groupe)] + kHauteurBouton;
    const int bas = m_groupe == 3 ? repereBas : hauts[static_cast<std::size_t>(m_groupe + 1)];
    m_liste->setGeometry(0, haut, largeur, std::max(0, bas - haut));
    m_liste->DefinirLargeurColonne(1, largeur * kTwipsParPixel);
    // Must follow the column width, since the captions wrap to it.
    ajusterHauteurs();
    // Room for the vertical scroll bar when not every row shows (measured on
    // the rows' heights: the list may not have laid itself out yet).
    if (m_liste->PremiereLigneVisible() > 1 || hauteurLignes() > m_liste->height() - 2 * m_liste->frameWidth()) {
        m_liste->DefinirLargeurColonne(1, std::max(0, largeur * kTwipsParPixel - 310));
        // The narrower column may wrap captions over more lines, so the heights are measured
        // again.
        ajusterHauteurs();
    }
}

// Each height is converted from twips to pixels before it is added, to compare with the list's
// height in pixels.
int BarreLaterale::hauteurLignes() const
{
    int hauteur = 0;
    for (int ligne = 1; ligne <= m_liste->NombreLignes(); ++ligne) hauteur += PixelsDeTwips(m_liste->HauteurLigne(ligne));
    return hauteur;
}

void BarreLaterale::ajusterHauteurs()
{
    // Each row is as high as its caption needs once wrapped at the width the
    // picture leaves it, and at least 480 twips.
    QStyleOptionViewItem option;
    option.initFrom(m_liste);
    // Qt's column 0 is the grid's column 1; its current width decides where the text wraps.
    option.rect = QRect(0, 0, m_liste->columnWidth(0), PixelsDeTwips(480));
    option.features = QStyleOptionViewItem::HasDisplay | QStyleOptionViewItem::HasDecoration;
    option.decorationSize = m_liste->iconSize();
    option.displayAlignment = Qt::AlignLeft | Qt::AlignVCenter;
    const int marge = m_liste->style()->pixelMetric(QStyle::PM_FocusFrameHMargin, nullptr, m_liste) + 1;
    for (int ligne = 1; ligne <= m_liste->NombreLignes(); ++ligne) {
        option.text = m_liste->Texte(1, ligne);
        const QRect texte = m_liste->style()->subElementRect(QStyle::SE_ItemViewItemText, &option, m_liste);
        // The height of 10000 leaves the wrapped text room to grow, and the width is kept at 1 or
        // more when the bar is very narrow.
        const QRect besoin = m_liste->fontMetrics().boundingRect(QRect(0, 0, std::max(1, texte.width() - 2 * marge), 10000),
                                                                  Qt::TextWordWrap, option.text);
        m_liste->DefinirHauteurLigne(ligne, std::max(480, static_cast<int>(TwipsDePixels(besoin.height() + 8))));
    }
}

// Nothing is laid out at height 0. Otherwise the whole group is rebuilt, which runs the
// availability test again as well.
void BarreLaterale::resizeEvent(QResizeEvent* event)
{
    QWidget::resizeEvent(event);
    if (height() == 0) return;
    afficherGroupe(m_groupe);
}

// The function is kept and called at every rebuild, so whatever it captures must stay valid until
// another one replaces it or the bar is gone.
void BarreLaterale::actualiserDisponibilite(const std::function<bool(const QString&)>& disponible)
{
    m_disponible = disponible;
    afficherGroupe(m_groupe);
}

QString BarreLaterale::codeLigne(int ligne) const { return m_liste->Texte(2, ligne + 1); }

void BarreLaterale::cliquerLigne(int ligne)
{
    if (ligne < 0 || ligne >= m_liste->NombreLignes()) return;
    const QString code = codeLigne(ligne);
    // The set holds grid rows counted from 1, hence the shift.
    const bool actif = !m_lignesInactives.contains(ligne + 1);
    // The selection is cleared in every case, so that the same row can be clicked again.
    m_liste->SelectionnerLigne(-1);
    // Emitted last, from local copies, so a receiver may rebuild the list without upsetting this
    // method. An inactive row emits nothing.
    if (actif) emit ligneChoisie(code);
}
