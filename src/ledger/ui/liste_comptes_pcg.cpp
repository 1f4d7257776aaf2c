/*
 * Lists one class of the reference chart at a time and copies the chosen row into the account
 * editor that opened the dialog. The link format of column 1 carries the state: a row drawn as a
 * link can be transferred, one in dark red is already in the dossier and cannot. The listing loop
 * sets that format, and the buttons and the transfer read it back from the grid. A transfer writes
 * the editor's fields directly, then lets the editor apply its own rules before the dialog closes.
 */
#include "ledger/ui/liste_comptes_pcg.h"

#include "ledger/comptes.h"
#include "storage/contexte.h"
#include "ledger/plan_reference.h"
#include "ledger/ui/liste_comptes_g.h"
#include "ledger/ui/saisie_comptes_g.h"
#include "platform/appel_noyau.h"
#include "platform/grille.h"
#include "platform/outils_grille.h"

#include <QApplication>
#include <QCheckBox>
#include <QHBoxLayout>
#include <QKeyEvent>
#include <QLineEdit>
#include <QPushButton>
#include <QRadioButton>
#include <QVBoxLayout>

#include <set>

ListeDesComptesPCG::ListeDesComptesPCG(Contexte& ctx, SaisieComptesG* editeur)
    : QDialog(editeur), m_ctx(ctx), m_editeur(editeur)
{
    setObjectName("ListeDesComptesPCG");
    setWindowTitle("Plan Comptable Général (en partie)");
    ListeComptes = new Grille(this);
    ListeComptes->setObjectName("ListeComptes");
    PreparerGrilleComptes(*ListeComptes, true);
    Classes = new ChoixClasse(this);
    OK = new QPushButton("&Transférer", this);
    OK->setObjectName("OK");
    Quitter = new QPushButton("Fermer", this);
    Quitter->setObjectName("Quitter");
    auto* cadre = new QVBoxLayout;
    cadre->addWidget(Classes);
    cadre->addStretch();
    cadre->addWidget(OK);
    cadre->addWidget(Quitter);
    auto* principal = new QHBoxLayout(this);
    principal->addWidget(ListeComptes, 1);
    principal->addLayout(cadre);
    connect(Classes, &ChoixClasse::classeChoisie, this, &ListeDesComptesPCG::afficherClasse);
    connect(ListeComptes, &Grille::dispositionChangee, this, [this] { AjusterColonneLibelle(*ListeComptes); });
    connect(ListeComptes, &Grille::ligneSelectionneeChangee, this, &ListeDesComptesPCG::etatBoutons);
    // Goes through the state of OK, so a double click on a row the dossier already holds does
    // nothing.
    connect(ListeComptes, &Grille::doubleClicLigne, this, [this](int) {
        if (OK->isEnabled()) transferer();
    });
    LiensCommeDoubleClic(*ListeComptes);
    connect(OK, &QPushButton::clicked, this, &ListeDesComptesPCG::transferer);
    connect(Quitter, &QPushButton::clicked, this, &ListeDesComptesPCG::reject);
    // 88 % of the editor window's height, never under 500: a window 800 high gives 704, one 500
    // high would give 440 and gets 500.
    resize(700, std::max(500, editeur && editeur->window() ? int(editeur->window()->height() * 0.88) : 500));
    // m_classe is still 0, so this call passes the equality test and fills the grid; it needs the
    // grid and buttons built above.
    afficherClasse(1);
}

void ListeDesComptesPCG::afficherClasse(int classe)
{
    if (classe == m_classe) return;
    m_classe = classe;
    // Needed when the class comes from the keyboard; no signal is sent, so this method is not
    // entered again.
    Classes->definir(classe);
    // A row whose account the dossier holds is not offered again: a reference
    // chart or a chart that cannot be read is said, and nothing is listed.
    std::vector<Enr_CompteGeneral> reference;
    std::set<int32_t> presents;
    // The second read runs only if the first succeeded. Without the dossier's numbers, accounts it
    // holds would be listed as links, so either failure empties the list.
    if (!lireParNoyau(this, m_ctx, [&] { return ComptesReferenceClasse(m_ctx, classe, reference); }) ||
        !lireParNoyau(this, m_ctx, [&] { return NumerosDuPlan(m_ctx, presents); }))
        reference.clear();
    QApplication::setOverrideCursor(Qt::WaitCursor);
    ListeComptes->SuspendreAffichage();
    ListeComptes->Vider();
    for (const Enr_CompteGeneral& c : reference) {
        AjouterLigneCompte(m_ctx, *ListeComptes, c, true);
        if (presents.contains(c.Numero))
            ListeComptes->DefinirCouleurTexte(1, ListeComptes->DerniereLigneAjoutee(), QColor(139, 0, 0));
        else
            FormaterLien(*ListeComptes, 1);
    }
    ListeComptes->ReprendreAffichage();
    QApplication::restoreOverrideCursor();
    ListeComptes->setFocus();
    etatBoutons();
}

void ListeDesComptesPCG::etatBoutons()
{
    // Rows count from 1. Enter follows the selection: it transfers on a link row and closes the
    // dialog otherwise.
    const int l = ListeComptes->LigneSelectionnee();
    const bool possible = l >= 1 && ListeComptes->EstLien(1, l);
    OK->setEnabled(possible);
    OK->setDefault(possible);
    Quitter->setDefault(!possible);
}

void ListeDesComptesPCG::transferer()
{
    const int l = ListeComptes->LigneSelectionnee();
    if (l < 1 || !ListeComptes->EstLien(1, l) || !m_editeur) return;
    const NumeroImporte n = NumeroDepuisReference(ListeComptes->Texte(8, l).toInt());
    SaisieComptesG& e = *m_editeur;
    e.Totalisateur->setChecked(n.totalisateur);
    // Keeps the editor from reacting to the number while its other fields still hold old values;
    // numeroChange is called once they are all filled.
    e.NouveauNumero->blockSignals(true);
    e.NouveauNumero->setText(QString::fromStdString(n.numero));
    e.NouveauNumero->blockSignals(false);
    e.Libelle->setText(ListeComptes->Texte(2, l));
    e.CodeLiasseDB->setText(ListeComptes->Texte(3, l));
    e.CodeLiasseCR->setText(ListeComptes->Texte(4, l));
    e.Code_Appel->setText(ListeComptes->Texte(5, l));
    e.LeSecteur->setText(ListeComptes->Texte(6, l));
    const QString sens = ListeComptes->Texte(7, l);
    // "D" checks option 0, "C" option 1, and anything else, an empty cell included, option 2.
    e.Option1[sens == "D" ? 0 : sens == "C" ? 1 : 2]->setChecked(true);
    e.numeroChange(false);   // the rules of a changed number, keeping the side chosen
    accept();
}

void ListeDesComptesPCG::keyPressEvent(QKeyEvent* e)
{
    if (e->key() >= Qt::Key_1 && e->key() <= Qt::Key_9 && e->modifiers() == Qt::NoModifier) {
        // The digit key codes are consecutive: Key_5 less Key_0 gives class 5.
        afficherClasse(e->key() - Qt::Key_0);
        return;
    }
    if (EstCtrlK(*e)) {
        int touche = e->key();
        // Seven columns, which leaves out the hidden number of column 8.
        ExporterListe(m_ctx, *ListeComptes, touche, 7, "*", false, false);
        return;
    }
    QDialog::keyPressEvent(e);
}
