#include "shell/ui/barre_laterale.h"

#include "shell/ui/icones.h"
#include "shell/ui/taille_minimale.h"

#include <QHeaderView>
#include <QPushButton>
#include <QScrollBar>
#include <QTableWidget>

namespace {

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
    setAutoFillBackground(true);
    QPalette p = palette();
    p.setColor(QPalette::Window, QColor(116, 178, 255));
    setPalette(p);
    setMinimumHeight(6 * kHauteurBouton);

    m_barreIcone = new QPushButton(QStringLiteral("Cacher &barre d'icônes"), this);
    m_barreIcone->setObjectName(QStringLiteral("CmdBarreIcone"));
    connect(m_barreIcone, &QPushButton::clicked, this, &BarreLaterale::barreIconesBasculee);
    for (int i = 0; i < 4; ++i) {
        auto* bouton = new QPushButton(QString::fromUtf8(kGroupes[i].libelle), this);
        bouton->setObjectName(QStringLiteral("CmdGrandMenu_%1").arg(i));
        connect(bouton, &QPushButton::clicked, this, [this, i] { afficherGroupe(i); });
        m_groupes[static_cast<std::size_t>(i)] = bouton;
    }
    m_liste = new QTableWidget(0, 2, this);
    m_liste->setObjectName(QStringLiteral("ListeDesMenus"));
    m_liste->setAccessibleName(QStringLiteral("Raccourcis"));
    m_liste->horizontalHeader()->hide();
    m_liste->verticalHeader()->hide();
    m_liste->setShowGrid(false);
    m_liste->setSelectionBehavior(QAbstractItemView::SelectRows);
    m_liste->setSelectionMode(QAbstractItemView::SingleSelection);
    m_liste->setEditTriggers(QAbstractItemView::NoEditTriggers);
    m_liste->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    m_liste->setIconSize(QSize(24, 24));
    m_liste->verticalHeader()->setDefaultSectionSize(PixelsTwips(480));
    QPalette pl = m_liste->palette();
    pl.setColor(QPalette::Base, QColor(0, 60, 145));
    pl.setColor(QPalette::Text, Qt::white);
    pl.setColor(QPalette::Highlight, QColor(116, 178, 255));
    m_liste->setPalette(pl);
    connect(m_liste, &QTableWidget::cellClicked, this, [this](int ligne, int) { cliquerLigne(ligne); });
    connect(m_liste, &QTableWidget::cellActivated, this, [this](int ligne, int) { cliquerLigne(ligne); });
    afficherGroupe(0);
}

void BarreLaterale::definirBarreIconesVisible(bool visible)
{
    m_barreIcone->setText(visible ? QStringLiteral("Cacher &barre d'icônes") : QStringLiteral("Afficher &barre d'icônes"));
}

void BarreLaterale::afficherGroupe(int groupe)
{
    m_groupe = groupe;
    m_liste->setUpdatesEnabled(false);
    m_liste->setRowCount(0);
    const Groupe& g = kGroupes[groupe];
    for (int i = 0; i < g.nombre; ++i) {
        const QString code = QString::fromUtf8(g.lignes[i].code);
        m_liste->insertRow(i);
        auto* libelle = new QTableWidgetItem(IconePartagee(QString::fromUtf8(g.lignes[i].image)),
                                             QString::fromUtf8(g.lignes[i].libelle));
        libelle->setForeground(Qt::white);
        if (m_disponible && !m_disponible(code)) {
            libelle->setFlags(libelle->flags() & ~Qt::ItemIsEnabled);
            libelle->setForeground(QColor(150, 170, 200));
        }
        m_liste->setItem(i, 0, libelle);
        m_liste->setItem(i, 1, new QTableWidgetItem(code));
    }
    disposer();
    m_liste->setFocus();
    m_liste->setUpdatesEnabled(true);
}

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
    m_liste->setColumnWidth(0, largeur);
    m_liste->setColumnWidth(1, 0);
    // Room for the vertical scroll bar when not every row shows.
    const int lignes = m_liste->rowCount();
    const int hauteurLignes = lignes * m_liste->verticalHeader()->defaultSectionSize();
    if (hauteurLignes > m_liste->viewport()->height() || m_liste->rowAt(0) > 0)
        m_liste->setColumnWidth(0, std::max(0, largeur - PixelsTwips(310)));
}

void BarreLaterale::resizeEvent(QResizeEvent* event)
{
    QWidget::resizeEvent(event);
    if (height() == 0) return;
    afficherGroupe(m_groupe);
}

void BarreLaterale::actualiserDisponibilite(const std::function<bool(const QString&)>& disponible)
{
    m_disponible = disponible;
    afficherGroupe(m_groupe);
}

QString BarreLaterale::codeLigne(int ligne) const
{
    const QTableWidgetItem* item = m_liste->item(ligne, 1);
    return item ? item->text() : QString();
}

void BarreLaterale::cliquerLigne(int ligne)
{
    const QTableWidgetItem* libelle = m_liste->item(ligne, 0);
    if (ligne < 0 || !libelle) return;
    const QString code = codeLigne(ligne);
    const bool actif = libelle->flags() & Qt::ItemIsEnabled;
    // The selection is cleared in every case, so that the same row can be clicked again.
    m_liste->clearSelection();
    m_liste->setCurrentItem(nullptr);
    if (actif) emit ligneChoisie(code);
}
