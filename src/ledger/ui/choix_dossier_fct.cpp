/*
 * Dialog that chooses a commercial dossier by its code, or creates one when the code typed is in
 * no row of the list. The text of Suffixe drives the rest: a move or double-click in the list only
 * writes the row's code there, and its textChanged signal leads to suffixeChange. That method
 * finds the matching row, sets m_numero (0 for none) and labels the button. accept then goes by
 * m_numero alone to open or create, and closes the dialog only on success.
 */
#include "ledger/ui/choix_dossier_fct.h"

#include "storage/contexte.h"
#include "common/texte.h"
#include "storage/dossier.h"
#include "ledger/dossier_commercial.h"
#include "storage/ui/boites_dossier.h"
#include "platform/filtre_saisie.h"

#include <QHBoxLayout>
#include <QHeaderView>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QTableWidget>
#include <QVBoxLayout>

ChoixDossierFct::ChoixDossierFct(Contexte& ctx, QWidget* parent) : QDialog(parent), m_ctx(ctx)
{
    setObjectName("ChoixDossierFct");
    setWindowTitle("Choix du dossier des dons, cotisations et factures");

    ListeDossiers = new QTableWidget(0, 2, this);
    ListeDossiers->setObjectName("ListeDossiers");
    ListeDossiers->setAccessibleName("Dossiers des dons, cotisations et factures");
    ListeDossiers->setHorizontalHeaderLabels({"Code", "Libellé des dossiers"});
    ListeDossiers->setSelectionBehavior(QAbstractItemView::SelectRows);
    ListeDossiers->setSelectionMode(QAbstractItemView::SingleSelection);
    ListeDossiers->setEditTriggers(QAbstractItemView::NoEditTriggers);
    ListeDossiers->verticalHeader()->hide();
    // Integer divisions: 23 pixels a row here, 20 for the header and 53 for the code column below.
    ListeDossiers->verticalHeader()->setDefaultSectionSize(350 / 15);
    ListeDossiers->horizontalHeader()->setFixedHeight(300 / 15);
    ListeDossiers->horizontalHeader()->setSectionResizeMode(1, QHeaderView::Stretch);
    ListeDossiers->setColumnWidth(0, 800 / 15);
    ListeDossiers->setMinimumSize(380, 180);
    // Key presses on the list go through eventFilter before the table handles them.
    ListeDossiers->installEventFilter(this);
    // Suffixe is not built yet, so remplirListe must not touch it; relireListe adds that step for
    // later refills.
    remplirListe();

    Label_creer_dossier = new QPushButton("Créer un nouveau dossier", this);
    Label_creer_dossier->setObjectName("Label_creer_dossier");
    Label_creer_dossier->setFlat(true);
    Label_creer_dossier->setCursor(Qt::PointingHandCursor);
    Label_creer_dossier->setStyleSheet("QPushButton { color: #0000c0; text-decoration: underline; border: none; }");

    auto* etiquette = new QLabel("Code du &dossier des dons, cotisations\net factures", this);
    Suffixe = new QLineEdit(this);
    Suffixe->setObjectName("Suffixe");
    Suffixe->setFixedWidth(70);
    Suffixe->setAlignment(Qt::AlignCenter);
    Suffixe->setValidator(new FiltreSaisie(MettreEnMajuscule, Suffixe, [](const std::string& t) {
        return FiltrerSuffixe(t);
    }));
    etiquette->setBuddy(Suffixe);

    OK = new QPushButton("&Ouvrir", this);
    OK->setObjectName("OK");
    OK->setDefault(true);
    Quitter = new QPushButton("Annuler", this);
    Quitter->setObjectName("Quitter");

    auto* saisie = new QHBoxLayout;
    saisie->addWidget(etiquette);
    saisie->addWidget(Suffixe);
    saisie->addStretch();
    auto* boutons = new QHBoxLayout;
    boutons->addWidget(Label_creer_dossier);
    boutons->addStretch();
    boutons->addWidget(OK);
    boutons->addWidget(Quitter);
    auto* principal = new QVBoxLayout(this);
    principal->addWidget(ListeDossiers);
    principal->addLayout(saisie);
    principal->addLayout(boutons);

    connect(Suffixe, &QLineEdit::textChanged, this, &ChoixDossierFct::suffixeChange);
    connect(ListeDossiers, &QTableWidget::currentCellChanged, this,
            [this](int ligne, int, int, int) { ligneCourante(ligne); });
    // The row's code goes through Suffixe first: the signal runs at once, so m_numero is up to
    // date when accept reads it.
    connect(ListeDossiers, &QTableWidget::cellDoubleClicked, this, [this](int ligne, int) {
        ligneCourante(ligne);
        accept();
    });
    connect(Label_creer_dossier, &QPushButton::clicked, this, [this] {
        boites::message(this, m_ctx, kMsgAideCreerDossierCommercial);
        Suffixe->clear();
        Suffixe->setFocus();
    });
    connect(OK, &QPushButton::clicked, this, &ChoixDossierFct::accept);
    connect(Quitter, &QPushButton::clicked, this, &ChoixDossierFct::reject);

    Suffixe->setText(QString::fromStdString(droiteSansBlancs(ctx.DossierCommercialCourant.Code)));
    // setText signals only a real change: with an empty current code nothing would be emitted, and
    // the button would keep its initial state.
    suffixeChange(Suffixe->text());
}

// Signals stay blocked while rows come and go, or a passing current row would overwrite the code
// in Suffixe. On a failed listing, the rows obtained are shown before the error.
void ChoixDossierFct::remplirListe()
{
    std::vector<LigneDossierCommercial> lignes;
    const Resultat r = ListerDossiersCommerciaux(m_ctx, lignes);
    const QSignalBlocker bloque(ListeDossiers);
    ListeDossiers->setRowCount(0);
    for (const LigneDossierCommercial& l : lignes) {
        const int ligne = ListeDossiers->rowCount();
        ListeDossiers->insertRow(ligne);
        auto* code = new QTableWidgetItem(QString::fromStdString(l.code));
        code->setBackground(QColor(255, 233, 186));
        // The dossier's number travels with its code cell; suffixeChange reads it back into
        // m_numero.
        code->setData(Qt::UserRole, int(l.numero));
        ListeDossiers->setItem(ligne, 0, code);
        ListeDossiers->setItem(ligne, 1, new QTableWidgetItem(QString::fromStdString(l.nom)));
    }
    if (r) boites::erreur(this, m_ctx, *r);
}

// The text has not changed, so no signal comes: suffixeChange is called directly to find the row
// and number again in the new list.
void ChoixDossierFct::relireListe()
{
    remplirListe();
    suffixeChange(Suffixe->text());
}

void ChoixDossierFct::suffixeChange(const QString& texte)
{
    const QString filtre = QString::fromStdString(FiltrerSuffixe(texte.toStdString()));
    if (filtre != texte) {
        // This re-enters suffixeChange with the filtered text, hence the return. It ends only
        // because filtering a filtered code changes nothing.
        Suffixe->setText(filtre);
        return;
    }
    m_numero = 0;
    OK->setText("&Créer");
    int trouvee = -1;
    for (int l = 0; l < ListeDossiers->rowCount(); ++l)
        if (ListeDossiers->item(l, 0)->text() == filtre) trouvee = l;
    {
        // Keeps the selection made here from coming back through ligneCourante. With no match, row
        // -1 leaves no current cell.
        const QSignalBlocker bloque(ListeDossiers);
        ListeDossiers->clearSelection();
        ListeDossiers->setCurrentCell(trouvee, 0);
        if (trouvee >= 0) ListeDossiers->selectRow(trouvee);
    }
    if (trouvee >= 0) {
        m_numero = static_cast<int16_t>(ListeDossiers->item(trouvee, 0)->data(Qt::UserRole).toInt());
        OK->setText("&Ouvrir");
    }
    // A listed code can be opened whatever its length; a new one needs exactly three characters,
    // so two unmatched characters leave the button disabled.
    OK->setEnabled(m_numero != 0 || filtre.size() == 3);
}

void ChoixDossierFct::ligneCourante(int ligne)
{
    // The table reports row -1 when it loses its current cell; the typed code must then stay.
    if (ligne < 0 || ligne >= ListeDossiers->rowCount()) return;
    Suffixe->setText(ListeDossiers->item(ligne, 0)->text());
}

bool ChoixDossierFct::eventFilter(QObject* objet, QEvent* e)
{
    if (objet == ListeDossiers && e->type() == QEvent::KeyPress) {
        const QString t = static_cast<QKeyEvent*>(e)->text();
        // Arrows, Enter and other keys that yield no single letter or digit keep their usual
        // effect.
        if (t.size() == 1 && t[0].isLetterOrNumber()) {
            std::vector<std::string> codes;
            for (int l = 0; l < ListeDossiers->rowCount(); ++l) codes.push_back(ListeDossiers->item(l, 0)->text().toStdString());
            const int ligne = LigneSuivanteParInitiale(codes, ListeDossiers->currentRow(), t[0].unicode());
            if (ligne >= 0) ListeDossiers->setCurrentCell(ligne, 0);
            // Consumed even when no row fits, so that the table's own keyboard search does not run
            // as well.
            return true;
        }
    }
    return QDialog::eventFilter(objet, e);
}

void ChoixDossierFct::accept()
{
    const std::string code = Suffixe->text().toStdString();
    if (m_numero != 0) {
        if (const Resultat r = ChoisirDossierCommercial(m_ctx, m_numero)) {
            boites::erreur(this, m_ctx, *r);
            // The list may no longer match the files after a failure; the dialog stays open on
            // fresh rows.
            relireListe();
            return;
        }
    } else {
        if (!SuffixeValide(code)) return;
        if (!boites::questionMessage(this, m_ctx, kHp2QuestionCreerDossierCommercial, QMessageBox::Question,
                                     Suffixe->text())) {
            Suffixe->setFocus();
            return;
        }
        if (const Resultat r = AjouterDossierCommercial(m_ctx, code)) {
            boites::erreur(this, m_ctx, *r);
            relireListe();
            return;
        }
        // Both hooks are optional; this one runs only after a creation, the title one after an
        // opening too.
        if (Accroches.configurationFacturation) Accroches.configurationFacturation(this, m_ctx);
    }
    if (Accroches.afficherTitre) Accroches.afficherTitre(m_ctx);
    QDialog::accept();
}
