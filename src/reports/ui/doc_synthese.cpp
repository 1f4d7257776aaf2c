/*
 * Lets the user pick or add a synthesis document, then edit its heading and lines in a grid. A
 * document goes from storage into the widgets in chargerDocument, lives there while m_enEdition is
 * true, and goes back through enregistrerDocument, after which the list is read again and the
 * window returns to idle. Line editing works on the current grid row: actualiserSelection copies
 * it into the boxes and m_ligne, and the visible boxes write their changes back to the cells.
 * debuterModification raises the shared SaisieEnCours count and terminerModification lowers it, so
 * the two must stay paired.
 */
#include "reports/ui/doc_synthese.h"

#include "common/texte.h"
#include "ledger/ui/feuille_popup_menus.h"
#include "platform/grille.h"
#include "platform/message_box.h"
#include "platform/taille_minimale.h"
#include "storage/catalogues.h"
#include "storage/contexte.h"

#include <QAction>
#include <QApplication>
#include <QCheckBox>
#include <QCloseEvent>
#include <QComboBox>
#include <QGridLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QMenu>
#include <QPushButton>
#include <QRadioButton>
#include <QVBoxLayout>

namespace {

const QColor kOrange(255, 233, 186);
// Grid columns count from 1 while a RangeeDefinition counts from 0, so the label is column 6 in
// the grid and r[5] in a row array.
constexpr int kColLibelle = 6, kColCode1 = 7, kColCode2 = 8;

QString q(const std::string& s) { return QString::fromStdString(s); }

// Gives null when the pop-up sheet is not loaded or has no such item. activerCommandesLigne can
// therefore run at any time, while menuContextuel loads the sheet before it uses the items.
QAction* elementMenu(const char* nom)
{
    Feuille_PopUpMenus* f = Feuille_PopUpMenus::instance();
    return f ? f->element(QString::fromUtf8(nom)) : nullptr;
}

} // namespace

DocSynthese::DocSynthese(Contexte& ctx, QWidget* parent) : QWidget(parent), m_ctx(ctx)
{
    setObjectName("DocSynthese");
    setWindowTitle("Documents de synthèse");
    // Closing destroys the window, so nothing may use the object after close() has been accepted.
    setAttribute(Qt::WA_DeleteOnClose);
    // Loading counts as an edit until the first idle state takes it back.
    m_ctx.SaisieEnCours += 1;

    auto bouton = [this](const char* nom, const QString& texte) {
        auto* b = new QPushButton(texte, this);
        b->setObjectName(nom);
        return b;
    };
    ChoixDocument = new QComboBox(this);
    ChoixDocument->setObjectName("ChoixDocument");
    auto* lChoix = new QLabel("&Choix du document", this);
    lChoix->setBuddy(ChoixDocument);
    ChoixDocument->setAccessibleName("Choix du document");
    OK = bouton("OK", "Modifier");
    Ajouter = bouton("Ajouter", "Ajouter (+)");
    Quitter = bouton("Quitter", "Fermer");
    NomDocument = new QLineEdit(this);
    NomDocument->setObjectName("NomDocument");
    NomDocument->setMaxLength(30);
    auto* lNom = new QLabel("&Nom", this);
    lNom->setBuddy(NomDocument);
    NomDocument->setAccessibleName("Nom");
    Actif = new QCheckBox("Document de &type \"ACTIF\"", this);
    Actif->setObjectName("Actif");
    Soldes = new QGroupBox("Soldes", this);
    Debiteur = new QRadioButton("&Débiteur", Soldes);
    Debiteur->setObjectName("Debiteur");
    Crediteur = new QRadioButton("&Créditeur", Soldes);
    Crediteur->setObjectName("Crediteur");
    auto* soldes = new QHBoxLayout(Soldes);
    soldes->addWidget(Debiteur);
    soldes->addWidget(Crediteur);

    ListeLignes = new Grille(this);
    ListeLignes->setObjectName("ListeLignes");
    ListeLignes->setAccessibleName("Lignes du document");
    ListeLignes->setToolTip("Clic droit pour modifier la mise en forme");
    ListeLignes->DefinirNombreColonnes(8);
    ListeLignes->DefinirEntete("G\tS\tI\tR\tT\tLibellé\tCode 1\tCode 2");
    // The five hidden columns hold the bold, underline and italic marks, the indent and the size.
    // They are the working copy of the line's format: formaterLigne turns them into what the label
    // cell shows.
    for (int c = 1; c <= 5; ++c) ListeLignes->MasquerColonne(c);
    for (int c : {kColCode1, kColCode2}) {
        ListeLignes->DefinirLargeurColonne(c, 800);
        ListeLignes->DefinirCouleurFondColonne(c, kOrange);
    }
    ListeLignes->DefinirRechercheAuClavier(false);
    ListeLignes->setContextMenuPolicy(Qt::CustomContextMenu);
    // The three boxes are children of the grid, so they can lie over its cells. They stay hidden
    // until ouvrirEdition places them, and their visibility is what ligneOuverte tests.
    auto boite = [this](const char* nom, const QString& accessible, int longueur) {
        auto* b = new QLineEdit(ListeLignes);
        b->setObjectName(nom);
        b->setAccessibleName(accessible);
        b->setMaxLength(longueur);
        b->hide();
        return b;
    };
    Libelle = boite("Libelle", "Libellé de la ligne", 50);
    Code1 = boite("Code1", "Premier code", 3);
    Code2 = boite("Code2", "Second code", 3);

    Modifier = bouton("Modifier", "&Modifier");
    AjouterLigne = bouton("AjouterLigne", "&Ajouter (+)");
    Inserer = bouton("Inserer", "&Insérer");
    Supprimer = bouton("Supprimer", "&Supprimer");
    Monter = bouton("Monter", "Monter");
    Descendre = bouton("Descendre", "Descendre");
    Valider = bouton("Valider", "Valider");
    Abandonner = bouton("Abandonner", "Abandonner");

    auto* choix = new QHBoxLayout;
    choix->addWidget(lChoix);
    choix->addWidget(ChoixDocument, 1);
    choix->addWidget(OK);
    choix->addWidget(Ajouter);
    choix->addWidget(Quitter);
    auto* entete = new QGridLayout;
    entete->addWidget(lNom, 0, 0);
    entete->addWidget(NomDocument, 0, 1);
    entete->addWidget(Actif, 1, 1);
    entete->addWidget(Soldes, 0, 2, 2, 1);
    entete->setColumnStretch(1, 1);
    auto* lignes = new QHBoxLayout;
    for (QPushButton* b : {Modifier, AjouterLigne, Inserer, Supprimer, Monter, Descendre}) lignes->addWidget(b);
    lignes->addStretch();
    auto* documents = new QHBoxLayout;
    documents->addStretch();
    documents->addWidget(Valider);
    documents->addWidget(Abandonner);
    auto* principal = new QVBoxLayout(this);
    principal->addLayout(choix);
    principal->addLayout(entete);
    principal->addWidget(ListeLignes, 1);
    principal->addLayout(lignes);
    principal->addLayout(documents);

    // The indent and size submenus get their items and captions.
    Feuille_PopUpMenus& f = Feuille_PopUpMenus::charger(m_ctx);
    // Item k of the indent menu stands for indent k - 1, so items 1 to 9 read 0 to 8.
    // executerBalise and menuContextuel rely on the same shift.
    for (int k = 1; k <= 9; ++k)
        if (QAction* a = f.elementRetrait(k)) {
            a->setText(QString::number(k - 1));
            a->setVisible(true);
        }
    // Item k of the size menu stands for size k + 7, so items 1 to 11 read 8 to 18.
    for (int k = 1; k <= 11; ++k)
        if (QAction* a = f.elementTaille(k)) {
            a->setText(QString::number(k + 7));
            a->setVisible(true);
        }

    // Document numbers start at 1 and follow the order of the list: the third entry, index 2, is
    // document 3. With no choice the index is -1 and the number 0, which modifierDocument refuses.
    connect(ChoixDocument, &QComboBox::currentIndexChanged, this, [this](int index) {
        m_numero = index + 1;
        OK->setEnabled(index >= 0 && !m_enEdition);
    });
    connect(OK, &QPushButton::clicked, this, &DocSynthese::modifierDocument);
    connect(Ajouter, &QPushButton::clicked, this, &DocSynthese::ajouterDocument);
    connect(Quitter, &QPushButton::clicked, this, &QWidget::close);
    connect(Modifier, &QPushButton::clicked, this, &DocSynthese::modifierLigne);
    connect(AjouterLigne, &QPushButton::clicked, this, &DocSynthese::ajouterLigne);
    connect(Inserer, &QPushButton::clicked, this, &DocSynthese::insererLigne);
    connect(Supprimer, &QPushButton::clicked, this, &DocSynthese::supprimerLigne);
    connect(Monter, &QPushButton::clicked, this, [this] { deplacerLigne(-1); });
    connect(Descendre, &QPushButton::clicked, this, [this] { deplacerLigne(+1); });
    connect(Valider, &QPushButton::clicked, this, &DocSynthese::valider);
    connect(Abandonner, &QPushButton::clicked, this, &DocSynthese::abandonner);
    connect(ListeLignes, &Grille::ligneSelectionneeChangee, this, &DocSynthese::actualiserSelection);
    connect(ListeLignes, &Grille::doubleClicLigne, this, [this](int) { modifierLigne(); });
    // Remembers the clicked column so that ouvrirEdition can put the focus in the box over that
    // cell.
    connect(ListeLignes, &Grille::clicCellule, this, [this](int colonne, int) { m_colonneCliquee = colonne; });
    // The boxes have fixed positions over the cells, so a change of layout closes them rather than
    // leaving them over the wrong place.
    connect(ListeLignes, &Grille::dispositionChangee, this, [this] {
        fermerEdition();
        ajusterColonneLibelle();
    });
    connect(ListeLignes, &Grille::toucheLigne, this, [this](int touche, int ligne) {
        // Below 1 there is no row for the key to act on.
        if (ligne < 1) return;
        if (touche == Qt::Key_Space) modifierLigne();
        else if (touche == Qt::Key_Insert) insererLigne();
        else if (touche == Qt::Key_Delete) supprimerLigne();
    });
    connect(ListeLignes, &QWidget::customContextMenuRequested, this, &DocSynthese::menuContextuel);
    // Whether Code2 can be edited is settled when the boxes open, so a click on "Actif" closes
    // them. The signal is clicked, which setChecked does not emit, so loading a document does not
    // come through here.
    for (QAbstractButton* b : std::initializer_list<QAbstractButton*>{Actif, Debiteur, Crediteur})
        connect(b, &QAbstractButton::clicked, this, &DocSynthese::fermerEdition);
    // Each box writes its text into its cell as it changes.
    connect(Libelle, &QLineEdit::textChanged, this, [this](const QString& t) {
        const int l = ListeLignes->LigneSelectionnee();
        // The box holds the bare label and the cell the indented one, so the indent of column 4 is
        // applied again at each change. The visibility test keeps a hidden box from writing into
        // whatever row is current.
        if (l > 0 && Libelle->isVisible())
            ListeLignes->DefinirTexte(kColLibelle, l, q(LibelleIndente(ListeLignes->Texte(4, l).toInt(), t.toStdString())));
    });
    for (QLineEdit* code : {Code1, Code2}) {
        // Codes are kept in capitals. setText moves the cursor to the end, so the position is put
        // back to let the user go on typing in the middle; setText does not emit textEdited, so
        // this does not call itself again.
        connect(code, &QLineEdit::textEdited, code, [code](const QString& t) {
            if (t != t.toUpper()) {
                const int position = code->cursorPosition();
                code->setText(t.toUpper());
                code->setCursorPosition(position);
            }
        });
        connect(code, &QLineEdit::textChanged, this, [this, code](const QString& t) {
            const int l = ListeLignes->LigneSelectionnee();
            if (l > 0 && code->isVisible()) ListeLignes->DefinirTexte(code == Code1 ? kColCode1 : kColCode2, l, t);
        });
    }
    // The filter sits on the application because "+", Enter and Escape must be seen before the
    // focused child handles them; eventFilter then leaves aside what belongs to other windows.
    qApp->installEventFilter(this);

    resize(PixelsTwips(9450), PixelsTwips(7200));
    remplirListeDocuments();
    terminerModification();
}

DocSynthese::~DocSynthese()
{
    qApp->removeEventFilter(this);
    // A window closed by the program while a document is edited gives its edit back.
    if (m_enEdition) m_ctx.SaisieEnCours -= 1;
}

bool DocSynthese::ligneOuverte() const { return Libelle->isVisible(); }

void DocSynthese::remplirListeDocuments()
{
    std::vector<std::string> noms;
    const Resultat r = NomsDocumentsSynthese(m_ctx, noms);
    m_documentsLus = !r;
    if (r) AfficherErreur(this, m_ctx, *r);
    // Clearing and filling the box would change the current index several times, and each change
    // would set m_numero. The choice is put back to none by terminerModification, which the
    // callers run next.
    QSignalBlocker bloque(ChoixDocument);
    ChoixDocument->clear();
    for (const std::string& nom : noms) ChoixDocument->addItem(q(nom));
}

// Returns to the idle state: no document chosen, heading and grid emptied and disabled. Each call
// takes one from SaisieEnCours, so it must answer exactly one earlier addition, that of the
// constructor or of debuterModification.
void DocSynthese::terminerModification()
{
    viderEdition();
    ChoixDocument->setEnabled(true);
    ChoixDocument->setCurrentIndex(-1);
    OK->setEnabled(false);
    // Adding needs a list that was read, since the new number is worked out from the count, and a
    // count still under the limit.
    Ajouter->setEnabled(m_documentsLus && m_ctx.NombreDocumentsSynthese < kMaxDocumentsSynthese);
    Quitter->setEnabled(true);
    Actif->setChecked(false);
    Actif->setEnabled(false);
    NomDocument->clear();
    NomDocument->setEnabled(false);
    Debiteur->setChecked(true);
    Debiteur->setEnabled(false);
    Crediteur->setEnabled(false);
    ListeLignes->Vider();
    ListeLignes->setEnabled(false);
    // Comes after the grid is emptied, because a change of selection runs actualiserSelection,
    // which sets these same commands.
    activerCommandesLigne(false);
    AjouterLigne->setEnabled(false);
    for (QLineEdit* b : {Libelle, Code1, Code2}) {
        b->clear();
        b->setEnabled(false);
    }
    Valider->setEnabled(false);
    Abandonner->setEnabled(false);
    m_ctx.SaisieEnCours -= 1;
    m_enEdition = false;
}

// Opens the edit of document m_numero, whose content must already be in the widgets. The choice,
// add and close buttons are locked until terminerModification, so the number cannot change under
// the edit.
void DocSynthese::debuterModification()
{
    m_ctx.SaisieEnCours += 1;
    m_enEdition = true;
    ChoixDocument->setEnabled(false);
    OK->setEnabled(false);
    Ajouter->setEnabled(false);
    Quitter->setEnabled(false);
    NomDocument->setEnabled(true);
    Actif->setEnabled(true);
    Debiteur->setEnabled(true);
    Crediteur->setEnabled(true);
    ListeLignes->setEnabled(true);
    // Must follow m_enEdition = true: activerCommandesLigne leaves the line buttons off while no
    // edit is open.
    actualiserSelection();
    AjouterLigne->setEnabled(true);
    Valider->setEnabled(true);
    Abandonner->setEnabled(true);
    NomDocument->setFocus();
}

void DocSynthese::modifierDocument()
{
    // Enter and the button both lead here, so the conditions are checked again instead of relying
    // on the button's state.
    if (m_numero < 1 || m_enEdition) return;
    if (!chargerDocument()) return;
    debuterModification();
}

void DocSynthese::ajouterDocument()
{
    if (m_enEdition || !m_documentsLus || m_ctx.NombreDocumentsSynthese >= kMaxDocumentsSynthese) return;
    // Clearing the choice can fire the index signal, which sets m_numero to 0, so the new number
    // is given afterwards. With 3 documents stored, the new one becomes number 4. The grid is
    // already empty from terminerModification.
    ChoixDocument->setCurrentIndex(-1);
    m_numero = m_ctx.NombreDocumentsSynthese + 1;
    Debiteur->setChecked(true);
    Actif->setChecked(false);
    debuterModification();
}

// Reads the record and its lines into local variables first, and touches the widgets only when
// both reads succeed. A failure is shown, returns false and leaves the window idle.
bool DocSynthese::chargerDocument()
{
    Enr_DocumentSynthese doc;
    std::vector<Enr_LigneSynthese> lignes;
    Resultat r = LireDocumentSynthese(m_ctx, m_numero, doc);
    if (!r) r = LireLignesSynthese(m_ctx, m_numero, lignes);
    // Opened without what could not be read, "Valider" would write the
    // lines shown over the document's own.
    if (r) {
        AfficherErreur(this, m_ctx, *r);
        return false;
    }
    NomDocument->setText(q(droiteSansBlancs(doc.Nom)));
    // The flag counts as set only for "1". On the next statement any sign other than "D" selects
    // Créditeur.
    Actif->setChecked(doc.Actif == "1");
    (doc.Sens == "D" ? Debiteur : Crediteur)->setChecked(true);
    // While this is set formaterLigne leaves the selection alone, so filling the grid does not
    // move the current row line by line.
    m_chargement = true;
    ListeLignes->SuspendreAffichage();
    ListeLignes->Vider();
    for (const Enr_LigneSynthese& l : lignes) {
        const int n = ListeLignes->AjouterLigne({});
        ecrireRangee(n, RangeeDeLigneSynthese(l));
        formaterLigne(n, false);
    }
    ListeLignes->ReprendreAffichage();
    m_chargement = false;
    // The refresh waits until all rows are in, then sets the boxes, the buffer and the commands
    // once.
    actualiserSelection();
    return true;
}

RangeeDefinition DocSynthese::rangee(int ligne) const
{
    RangeeDefinition r;
    for (int c = 1; c <= 8; ++c) r[std::size_t(c - 1)] = ListeLignes->Texte(c, ligne).toStdString();
    return r;
}

void DocSynthese::ecrireRangee(int ligne, const RangeeDefinition& r)
{
    for (int c = 1; c <= 8; ++c) ListeLignes->DefinirTexte(c, ligne, q(r[std::size_t(c - 1)]));
}

// Redraws a row from its hidden columns and, unless told otherwise, makes it current. Callers that
// add or move a row count on that selection. A row number outside the grid is ignored.
void DocSynthese::formaterLigne(int ligne, bool selectionner)
{
    if (ligne < 1 || ligne > ListeLignes->NombreLignes()) return;
    if (selectionner && !m_chargement) ListeLignes->SelectionnerLigne(ligne);
    RangeeDefinition r = rangee(ligne);
    const int taille = TailleAffichee(r);
    QFont police = ListeLignes->font();
    police.setBold(r[0] == "G");
    police.setUnderline(r[1] == "S");
    police.setItalic(r[2] == "I");
    // The size drives both the font and the height: for a displayed size of 11 the font is 10
    // points and the height 12 * 11 + 180 = 312.
    police.setPointSizeF(taille - 1);
    ListeLignes->DefinirPolice(kColLibelle, ligne, police);
    ListeLignes->DefinirHauteurLigne(ligne, 12 * taille + 180);
    // Writes the label again with the indent of column 4, so a new indent shows as soon as the row
    // is formatted.
    ListeLignes->DefinirTexte(kColLibelle, ligne,
                              q(LibelleIndente(static_cast<int>(ValeurEntiere(r[3])), r[kColLibelle - 1])));
}

void DocSynthese::activerCommandesLigne(bool actif)
{
    // The buttons also need an open edit; the menu entries follow only the presence of a row, as
    // menuContextuel does not show the menu outside an edit.
    for (QPushButton* b : {Modifier, Inserer, Supprimer, Monter, Descendre}) b->setEnabled(actif && m_enEdition);
    for (const char* nom : {"Mnu_Doc_synthese_Gras", "Mnu_Doc_synthese_Souligne", "Mnu_Doc_synthese_Italique",
                            "Mnu_Doc_synthese_Modifier", "Mnu_Doc_synthese_Inserer", "Mnu_Doc_synthese_Supprimer"})
        if (QAction* a = elementMenu(nom)) a->setEnabled(actif);
    if (Feuille_PopUpMenus* f = Feuille_PopUpMenus::instance()) {
        for (const char* nom : {"Mnu_Doc_synthese_Retrait", "Mnu_Doc_synthese_Taille"})
            if (QMenu* m = f->menu(nom)) m->setEnabled(actif);
    }
}

// The line-selection refresh: the current row becomes the line buffer and
// fills the boxes; the commands follow whether a row is current.
void DocSynthese::actualiserSelection()
{
    const int l = ListeLignes->LigneSelectionnee();
    // When the label box no longer lies at the height of the current row, the selection or the
    // scrolling has moved, and typing would go into a row other than the one under the boxes.
    if (Libelle->isVisible() && (l < 1 || Libelle->y() != ListeLignes->RectCellule(kColLibelle, l).top()))
        fermerEdition();
    if (l < 1) {
        activerCommandesLigne(false);
        return;
    }
    activerCommandesLigne(true);
    const RangeeDefinition r = rangee(l);
    Libelle->setFont(ListeLignes->Police(kColLibelle, l));
    {
        // Filling the boxes must not count as typing. Without the blockers, open boxes would write
        // back into the cells, and the Code2 box, emptied when "Actif" is off, would wipe the
        // second code still held in the grid.
        QSignalBlocker b1(Libelle), b2(Code1), b3(Code2);
        Libelle->setText(q(gaucheSansBlancs(r[kColLibelle - 1])));
        Code1->setText(q(r[kColCode1 - 1]));
        Code2->setText(Actif->isChecked() ? q(r[kColCode2 - 1]) : QString());
    }
    // The buffer is built from the boxes' text, so it gets the label without its leading blanks
    // and no second code unless "Actif" is checked.
    RangeeDefinition boites = r;
    boites[kColLibelle - 1] = Libelle->text().toStdString();
    boites[kColCode1 - 1] = Code1->text().toStdString();
    boites[kColCode2 - 1] = Code2->text().toStdString();
    m_ligne = LigneSyntheseDeRangee(boites, Actif->isChecked(), m_ligne);
}

void DocSynthese::placerBoites()
{
    const int l = ListeLignes->LigneSelectionnee();
    if (l < 1) return;
    Libelle->setGeometry(ListeLignes->RectCellule(kColLibelle, l));
    Code1->setGeometry(ListeLignes->RectCellule(kColCode1, l));
    Code2->setGeometry(ListeLignes->RectCellule(kColCode2, l));
}

// Opens the three boxes over the current row. The scrolling comes first because the cell
// rectangles depend on it, then the boxes are filled, and only then placed and shown.
void DocSynthese::ouvrirEdition()
{
    const int l = ListeLignes->LigneSelectionnee();
    if (l < 1) return;
    ListeLignes->scrollTo(ListeLignes->model()->index(l - 1, kColLibelle - 1));
    actualiserSelection();
    placerBoites();
    for (QLineEdit* b : {Libelle, Code1, Code2}) {
        b->show();
        b->raise();
        b->setEnabled(true);
    }
    // The second code can be typed only for a document marked "Actif"; a click on its column
    // otherwise leads to the first code.
    Code2->setEnabled(Actif->isChecked());
    QLineEdit* focus = Libelle;
    if (m_colonneCliquee == kColCode1) focus = Code1;
    else if (m_colonneCliquee == kColCode2) focus = Code2->isEnabled() ? Code2 : Code1;
    focus->setFocus();
    focus->selectAll();
}

// Hides the boxes without undoing anything: what was typed is already in the cells. The clicked
// column is forgotten so that the next opening starts in the label unless another cell is clicked.
void DocSynthese::fermerEdition()
{
    for (QLineEdit* b : {Libelle, Code1, Code2}) b->hide();
    m_colonneCliquee = 0;
}

// The boxes are hidden before they are cleared, and their signals blocked, so that the clearing
// does not empty the cells of the current row.
void DocSynthese::viderEdition()
{
    fermerEdition();
    QSignalBlocker b1(Libelle), b2(Code1), b3(Code2);
    for (QLineEdit* b : {Libelle, Code1, Code2}) b->clear();
}

// Position 0 appends the row, a positive one inserts it there. The new row is made current by
// formaterLigne, which is how ouvrirEdition finds it.
int DocSynthese::ajouterRangeeVide(int position)
{
    // Eight cells separated by seven tabs: no style marks, indent 0, size 11, and empty label and
    // codes.
    const QString vide = "\t\t\t0\t11\t\t\t";
    const int n = position > 0 ? ListeLignes->InsererLigne(position, vide) : ListeLignes->AjouterLigne(vide);
    formaterLigne(n);
    return n;
}

void DocSynthese::ajouterLigne()
{
    if (!AjouterLigne->isEnabled()) return;
    fermerEdition();
    // Mode 1 makes validerLigne open another blank row after this one, so lines can be entered in
    // a run until "Abandonner" or Escape removes the pending row.
    m_mode = 1;
    ajouterRangeeVide(0);
    m_colonneCliquee = 0;
    ouvrirEdition();
}

void DocSynthese::insererLigne()
{
    const int l = ListeLignes->LigneSelectionnee();
    if (!m_enEdition || l < 1) return;
    fermerEdition();
    // Mode 2 carries on the insertion in the same way, each new row going in below the one just
    // validated.
    m_mode = 2;
    ajouterRangeeVide(l);
    ouvrirEdition();
}

void DocSynthese::modifierLigne()
{
    if (!m_enEdition || ListeLignes->LigneSelectionnee() < 1) return;
    m_mode = 0;
    ouvrirEdition();
}

void DocSynthese::supprimerLigne()
{
    const int l = ListeLignes->LigneSelectionnee();
    if (!m_enEdition || l < 1) return;
    fermerEdition();
    ListeLignes->SupprimerLigne(l);
    const int n = ListeLignes->NombreLignes();
    // The row that took the deleted one's place becomes current, or the last one if the end was
    // deleted: removing row 5 of 5 selects 4, removing row 2 of 5 keeps 2. An empty grid gets -1,
    // no selection.
    ListeLignes->SelectionnerLigne(n == 0 ? -1 : std::min(l, n));
    actualiserSelection();
    ListeLignes->setFocus();
}

// Moves the current row by one place, up for -1 and down for +1, by exchanging the contents of two
// rows. Nothing happens at either end of the grid.
void DocSynthese::deplacerLigne(int sens)
{
    const int l = ListeLignes->LigneSelectionnee();
    const int autre = l + sens;
    if (!m_enEdition || l < 1 || autre < 1 || autre > ListeLignes->NombreLignes()) return;
    fermerEdition();
    const RangeeDefinition a = rangee(l), b = rangee(autre);
    ecrireRangee(l, b);
    ecrireRangee(autre, a);
    // Both rows need formatting again, since fonts and heights stay with the position and not with
    // the exchanged texts. The second call selects, so the selection follows the moved line.
    formaterLigne(l, false);
    formaterLigne(autre);
    actualiserSelection();
}

void DocSynthese::validerLigne()
{
    const int l = ListeLignes->LigneSelectionnee();
    if (l < 1) return;
    // The boxes are read into the cells before viderEdition clears them. The label goes in without
    // indent, and formaterLigne puts the indent back further down.
    const std::string libelle = LibelleValide(Libelle->text().toStdString(), Code1->text().toStdString());
    ListeLignes->DefinirTexte(kColLibelle, l, q(libelle));
    ListeLignes->DefinirTexte(kColCode1, l, Code1->text());
    ListeLignes->DefinirTexte(kColCode2, l, Code2->text());
    viderEdition();
    actualiserSelection();
    formaterLigne(l);
    ListeLignes->setFocus();
    // Goes on according to how the row was opened. After an insertion validated at row 3, row 4 is
    // selected and the next blank row goes in at position 4, so lines keep the order in which they
    // were typed.
    if (m_mode == 1) ajouterLigne();
    else if (m_mode == 2 && l < ListeLignes->NombreLignes()) {
        ListeLignes->SelectionnerLigne(l + 1);
        insererLigne();
    }
}

// Works in two steps: with the boxes open it validates the line only, and a second call saves the
// document. Enter and the button share this path.
void DocSynthese::valider()
{
    if (!m_enEdition) return;
    if (ligneOuverte()) {
        validerLigne();
        return;
    }
    enregistrerDocument();
}

void DocSynthese::enregistrerDocument()
{
    Valider->setFocus();
    Enr_DocumentSynthese doc;
    doc.Nom = NomDocument->text().toStdString();
    doc.Actif = Actif->isChecked() ? "1" : "0";
    doc.Sens = Debiteur->isChecked() ? "D" : "C";
    // Each row made current in turn gives the line the save writes.
    std::vector<Enr_LigneSynthese> lignes;
    ListeLignes->SuspendreAffichage();
    for (int i = 1; i <= ListeLignes->NombreLignes(); ++i) {
        ListeLignes->SelectionnerLigne(i);
        // Called directly so that m_ligne matches row i without depending on the selection signal,
        // which need not fire when the row was already current.
        actualiserSelection();
        lignes.push_back(m_ligne);
    }
    ListeLignes->ReprendreAffichage();
    // A failed save leaves the edit open with everything in the grid, so the user can try again or
    // abandon.
    if (Resultat r = EnregistrerDocumentSynthese(m_ctx, m_numero, doc, lignes)) {
        AfficherErreur(this, m_ctx, *r);
        return;
    }
    // The list is read before the return to idle, because terminerModification decides from that
    // reading whether "Ajouter" is enabled, and clears the choice the refill may have left.
    remplirListeDocuments();
    terminerModification();
}

// The counterpart of valider: with the boxes open it gives up the line and stays in the document;
// otherwise it asks before leaving the document without saving.
void DocSynthese::abandonner()
{
    if (!m_enEdition) return;
    if (ligneOuverte()) {
        const int l = ListeLignes->LigneSelectionnee();
        // A row created by an addition or insertion goes away with its edit; an existing row stays
        // in the grid.
        if (m_mode != 0 && l > 0) ListeLignes->SupprimerLigne(l);
        viderEdition();
        m_mode = 0;
        actualiserSelection();
        ListeLignes->setFocus();
        return;
    }
    if (!demanderAbandon(QStringLiteral("Revenir au choix du document"))) return;
    remplirListeDocuments();
    terminerModification();
}

// The question of "Abandonner"; when the catalogue cannot give it, the same
// choice in words of our own, so that the edits can be left without "Valider"
// writing them. `sortie` says what Yes does then.
bool DocSynthese::demanderAbandon(const QString& sortie)
{
    const QString nom = NomDocument->text().trimmed();
    // A document without a name, or with blanks only, gets a sentence that does not quote one.
    const QString constat = nom.isEmpty()
                                ? QStringLiteral("Les modifications du document ne sont pas enregistrées.")
                                : QStringLiteral("Les modifications du document « %1 » ne sont pas enregistrées.").arg(nom);
    return DemanderAbandonMessage(this, m_ctx, 126, constat, sortie, QMessageBox::Question);
}

void DocSynthese::menuContextuel(const QPoint& position)
{
    if (!m_enEdition) return;
    Feuille_PopUpMenus& f = Feuille_PopUpMenus::charger(m_ctx);
    const int l = ListeLignes->LigneSelectionnee();
    // Brings m_ligne up to date with the current row, as the check marks for indent and size below
    // are taken from it.
    actualiserSelection();
    for (int k = 1; k <= 9; ++k) f.elementRetrait(k)->setChecked(false);
    for (int k = 1; k <= 11; ++k) f.elementTaille(k)->setChecked(false);
    if (l > 0) {
        const RangeeDefinition r = rangee(l);
        elementMenu("Mnu_Doc_synthese_Gras")->setChecked(r[0] == "G");
        elementMenu("Mnu_Doc_synthese_Souligne")->setChecked(r[1] == "S");
        elementMenu("Mnu_Doc_synthese_Italique")->setChecked(r[2] == "I");
        // The reverse of the menu captions: indent 2 checks item 3, and size 11 checks item 4. The
        // pointer tests cover a value that has no item.
        if (QAction* a = f.elementRetrait(m_ligne.Retrait + 1)) a->setChecked(true);
        if (QAction* a = f.elementTaille(m_ligne.Taille - 7)) a->setChecked(true);
    }
    m_ctx.CommandeFeuille.clear();
    const QString balise = f.afficher(f.menu("Mnu_Doc_synthese"), ListeLignes->viewport()->mapToGlobal(position));
    m_ctx.CommandeFeuille.clear();
    executerBalise(balise);
}

// Turns a menu tag into a line command or a change in a hidden column. An unknown or empty tag, as
// when the menu is dismissed, changes no cell.
void DocSynthese::executerBalise(const QString& balise)
{
    const int l = ListeLignes->LigneSelectionnee();
    if (balise == "<M>") modifierLigne();
    else if (balise == "<A>") ajouterLigne();
    else if (balise == "<INS>") insererLigne();
    else if (balise == "<DEL>") supprimerLigne();
    else if (l > 0 && (balise == "<G>" || balise == "<S>" || balise == "<I>")) {
        const int c = balise == "<G>" ? 1 : balise == "<S>" ? 2 : 3;
        const QString marque = balise.mid(1, 1);
        // Choosing a style already set removes it: "<G>" writes G into an empty cell and empties
        // one that holds G.
        ListeLignes->DefinirTexte(c, l, ListeLignes->Texte(c, l) == marque ? QString() : marque);
    } else if (l > 0 && balise.startsWith("<R") && balise.size() >= 4) {
        // "<R3>" gives indent 3 - 1 = 2.
        ListeLignes->DefinirTexte(4, l, QString::number(balise.mid(2, 1).toInt() - 1));
    } else if (l > 0 && balise.startsWith("<T") && balise.size() >= 5) {
        // The size has two digits in the tag: "<T04>" gives 4 + 7 = 11.
        ListeLignes->DefinirTexte(5, l, QString::number(balise.mid(2, 2).toInt() + 7));
    }
    // The command may have deleted the last row, so the row number is checked again. With the
    // boxes open the redraw is left to validerLigne.
    if (l > 0 && l <= ListeLignes->NombreLignes() && !ligneOuverte()) {
        actualiserSelection();
        formaterLigne(l);
    }
}

bool DocSynthese::eventFilter(QObject* objet, QEvent* e)
{
    if (e->type() != QEvent::KeyPress) return QWidget::eventFilter(objet, e);
    auto* w = qobject_cast<QWidget*>(objet);
    // isAncestorOf stops at window borders, so a message box opened from here keeps its own Enter
    // and Escape.
    if (!w || (w != this && !isAncestorOf(w))) return QWidget::eventFilter(objet, e);
    auto* k = static_cast<QKeyEvent*>(e);
    // "+" is a command throughout the window and is taken even when neither button is enabled, so
    // it does not reach the text boxes. A new line has priority over a new document.
    if (k->text() == "+") {
        if (AjouterLigne->isEnabled()) ajouterLigne();
        else if (Ajouter->isEnabled()) ajouterDocument();
        return true;
    }
    // Enter is taken even when a button has the focus: during an edit it acts as "Valider",
    // otherwise it opens the chosen document, or adds one if none is chosen.
    if (k->key() == Qt::Key_Return || k->key() == Qt::Key_Enter) {
        if (ligneOuverte() || (m_enEdition && w != ChoixDocument)) valider();
        else if (OK->isEnabled()) modifierDocument();
        else if (Ajouter->isEnabled()) ajouterDocument();
        return true;
    }
    if (k->key() == Qt::Key_Escape) {
        // During an edit Escape first gives up the open line, then the document; the window closes
        // only from the idle state.
        if (m_enEdition) abandonner();
        else close();
        return true;
    }
    return QWidget::eventFilter(objet, e);
}

void DocSynthese::resizeEvent(QResizeEvent* e)
{
    QWidget::resizeEvent(e);
    ImposerTailleMinimale(this, 9450, 5400);
    // The boxes do not follow the cells, so they are closed before the label column changes width.
    fermerEdition();
    ajusterColonneLibelle();
}

// The label column takes the width the two code columns leave.
void DocSynthese::ajusterColonneLibelle()
{
    // The 1600 is the two code columns of 800 each: a visible width of 9000 leaves 7400 for the
    // label, and 1500 is the least it gets. The width is set only when it differs, because
    // dispositionChangee also leads here.
    const int voulu = std::max(1500, int(TwipsDePixels(ListeLignes->viewport()->width())) - 1600);
    if (ListeLignes->LargeurColonne(kColLibelle) != voulu) ListeLignes->DefinirLargeurColonne(kColLibelle, voulu);
}

void DocSynthese::closeEvent(QCloseEvent* e)
{
    // While a document is edited the window stays: it is saved or abandoned
    // first ("Abandonner" and Escape ask, in words of our own when the
    // catalogue cannot give its question).
    if (m_enEdition) {
        e->ignore();
        return;
    }
    QWidget::closeEvent(e);
}
