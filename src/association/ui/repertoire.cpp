/*
 * Builds the directory window of members, donors and customers, and the dialog that sets the label
 * sheet. A search reads the fields of the current tab, has the kernel fill a vector of records,
 * and hands it with a title to the grid. That title and the grid's selected rows are then the
 * shared state: printing, labels, export and e-mail start from the selected rows, and the title
 * heads the printed list. Grid and print preview take turns in the same place, so two of the
 * buttons also serve to go back to the list. Kernel calls give back an optional error, shown
 * either by appelerNoyau or by AfficherErreur.
 */
#include "association/ui/repertoire.h"

#include "association/dons.h"
#include "association/repertoire.h"
#include "common/cp1252.h"
#include "common/dates.h"
#include "common/texte.h"
#include "ledger/ui/feuille_popup_menus.h"
#include "parties/listes_reference.h"
#include "parties/notes_client.h"
#include "parties/ui/note_client.h"
#include "platform/adresses.h"
#include "platform/apercu_impression.h"
#include "platform/appel_noyau.h"
#include "platform/controles_saisie.h"
#include "platform/document_impression.h"
#include "platform/fenetre_fille.h"
#include "platform/fenetres.h"
#include "platform/fenetres_apercu.h"
#include "platform/grille.h"
#include "platform/message_box.h"
#include "platform/outils_grille.h"
#include "platform/passage_fenetres.h"
#include "platform/recherche_par_touche.h"
#include "platform/services_impression.h"
#include "sales/articles.h"
#include "storage/contexte.h"
#include "storage/enr_article.h"
#include "storage/passage.h"
#include "storage/registre.h"

#include <QApplication>
#include <QCheckBox>
#include <QCloseEvent>
#include <QComboBox>
#include <QFormLayout>
#include <QGridLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QMdiSubWindow>
#include <QMenu>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QRadioButton>
#include <QRegularExpressionValidator>
#include <QScopeGuard>
#include <QTabWidget>
#include <QTimer>
#include <QVBoxLayout>

#include <filesystem>
#include <fstream>

namespace {

// Program strings are UTF-8 in both directions here. Bytes in another code page must be converted
// before they reach q, as survolNote does for the CP1252 notes files.
QString q(const std::string& s) { return QString::fromStdString(s); }
std::string s(const QString& t) { return t.toStdString(); }

const QColor kFond(255, 233, 186);
const QColor kFondAutres(255, 255, 219);
// The kHp2 numbers are relative to their own series, as TexteMessageQ takes them, while a refusal
// from the kernel carries the number with kDebutMessagesHP2 added. Compare the two only after
// adding that base, as Frm_Format_etiquette::valider does. The kMsg numbers go to AfficherMessage
// as they are.
constexpr int kHp2IndicationListe = 57;
constexpr int kHp2InfoCotisations = 167;
constexpr int kHp2PremiereEtiquette = 160;
constexpr int kMsgDateIncorrecte = 35;
constexpr int kMsgArticleManquant = 97;
constexpr int kMsgAucuneAdresse = 130;
constexpr int kMsgPlusieursDestinataires = 131;

// The stored colour keeps red in its low byte, then green, then blue, the reverse of Qt's usual
// 0xRRGGBB. For example 0xBAE9FF gives red 0xFF = 255, green 0xE9 = 233 and blue 0xBA = 186, which
// is the same shade as kFond.
QColor couleurDe(int32_t rgb) { return QColor(rgb & 0xFF, (rgb >> 8) & 0xFF, (rgb >> 16) & 0xFF); }

QString texteCellule(const std::string& texte)
{
    // The grid shows a line a line; CR LF becomes a plain line break.
    return q(texte).replace(QStringLiteral("\r\n"), QStringLiteral("\n"));
}

// Selects a box's whole text when it gets the focus.
void selectionnerAuFocus(QLineEdit* champ, QObject* filtre) { champ->installEventFilter(filtre); }

// An editable combo whose typed text need not be one of its items: the searches read currentText,
// not the index. NoInsert keeps Enter from adding what was typed to the list. The validator
// belongs to the combo and goes with it.
QComboBox* listeSaisie(QWidget* parent, const char* nom, int longueur, bool majuscules)
{
    auto* c = new QComboBox(parent);
    c->setObjectName(QString::fromLatin1(nom));
    c->setEditable(true);
    c->setInsertPolicy(QComboBox::NoInsert);
    c->lineEdit()->setMaxLength(longueur);
    if (majuscules) c->lineEdit()->setValidator(new ValidateurMajuscules(c));
    return c;
}

QLineEdit* champDate(QWidget* parent, const char* nom)
{
    QLineEdit* e = ChampSaisie(parent, nom, 10, false);
    e->setMaximumWidth(PixelsDeTwips(1300));
    return e;
}

} // namespace

// ---------------------------------------------------------------- label sheet

Frm_Format_etiquette::Frm_Format_etiquette(Contexte& ctx, QWidget* parent) : QDialog(parent), m_ctx(ctx)
{
    // The boxes are made first and the stored format is read last, since the outcome of that read
    // decides whether they are filled or locked. The caller must look at formatLu before running
    // the dialog.
    setObjectName(QStringLiteral("Frm_Format_etiquette"));
    setWindowTitle(QStringLiteral("Paramétrage étiquettes"));
    setWindowFlags(Qt::Dialog | Qt::MSWindowsFixedSizeDialogHint | Qt::WindowTitleHint | Qt::WindowCloseButtonHint);
    setModal(true);
    auto* racine = new QVBoxLayout(this);
    auto* ligneRef = new QFormLayout;
    Text_Reference = ChampSaisie(this, "Text_Reference", 30, false);
    auto* lRef = new QLabel(QStringLiteral("&Référence de l'étiquette"), this);
    lRef->setBuddy(Text_Reference);
    Text_Reference->setAccessibleName(QStringLiteral("Référence de l'étiquette"));
    ligneRef->addRow(lRef, Text_Reference);
    racine->addLayout(ligneRef);

    auto* cadre = new QGroupBox(QStringLiteral("Informations (en mm)"), this);
    auto* grille = new QFormLayout(cadre);
    static const char* const kTailles[6] = {"Largeur d'une étiquette", "Hauteur d'une étiquette",
                                            "Marge de côté (bord gauche)", "Marge du haut",
                                            "Séparation horizontale", "Séparation verticale"};
    static const char* const kComptes[4] = {"Nombre d'étiquettes par ligne", "Nombre d'étiquettes par colonne",
                                            "Taille de la police de caractères", "Impression à partir de l'étiquette"};
    // Amounts: digits, signs and separators; counts: digits only.
    static const QRegularExpression montant(QStringLiteral("[0-9+,.\\-]*"));
    // These patterns filter characters, not values: "1-2+" passes the amounts pattern. Whether the
    // text is a usable number is settled later, by FormatEtiquetteDeSaisie.
    static const QRegularExpression chiffres(QStringLiteral("[0-9]*"));
    // The position in this loop is the field number used everywhere else: sizes are 0 to 5 and the
    // counts below are 6 to 9, in the text array as in a refusal's champ. Reordering the captions
    // without the kernel's array would put values in the wrong fields.
    for (int k = 0; k < 6; ++k) {
        QLineEdit* e = ChampSaisie(this, "Taille_Etiquette", 6, false);
        // The six boxes are created with one name, so the index is added to keep each object name
        // distinct.
        e->setObjectName(QStringLiteral("Taille_Etiquette_%1").arg(k));
        e->setAlignment(Qt::AlignRight);
        e->setValidator(new QRegularExpressionValidator(montant, e));
        auto* l = new QLabel(QString::fromUtf8(kTailles[k]), cadre);
        l->setBuddy(e);
        e->setAccessibleName(l->text());
        grille->addRow(l, e);
        selectionnerAuFocus(e, this);
        Taille_Etiquette[std::size_t(k)] = e;
    }
    for (int k = 0; k < 4; ++k) {
        QLineEdit* e = ChampSaisie(this, "Donnees_etiquettes_entieres", 2, false);
        e->setObjectName(QStringLiteral("Donnees_etiquettes_entieres_%1").arg(k));
        e->setAlignment(Qt::AlignRight);
        e->setValidator(new QRegularExpressionValidator(chiffres, e));
        auto* l = new QLabel(QString::fromUtf8(kComptes[k]), cadre);
        l->setBuddy(e);
        e->setAccessibleName(l->text());
        grille->addRow(l, e);
        selectionnerAuFocus(e, this);
        Donnees_etiquettes_entieres[std::size_t(k)] = e;
    }
    selectionnerAuFocus(Text_Reference, this);
    racine->addWidget(cadre);
    auto* boutons = new QHBoxLayout;
    Cmd_OK = new QPushButton(QStringLiteral("&OK"), this);
    Cmd_OK->setObjectName(QStringLiteral("Cmd_OK"));
    Cmd_OK->setDefault(true);
    Cmd_Annuler = new QPushButton(QStringLiteral("Annuler"), this);
    Cmd_Annuler->setObjectName(QStringLiteral("Cmd_Annuler"));
    boutons->addStretch();
    boutons->addWidget(Cmd_OK);
    boutons->addWidget(Cmd_Annuler);
    racine->addLayout(boutons);
    // The dialog closes on OK only when valider has both accepted the values and written them.
    // After a refusal or a failed write it stays open with what the user typed.
    connect(Cmd_OK, &QPushButton::clicked, this, [this] {
        if (valider()) accept();
    });
    connect(Cmd_Annuler, &QPushButton::clicked, this, &QDialog::reject);

    // The result is kept in m_formatLu because it is needed three times: here to fill or lock the
    // boxes, in valider to refuse any write, and by the directory window to give up the labels
    // without showing the dialog.
    m_formatLu = appelerNoyau(this, m_ctx, [&] { return LireFormatEtiquette(m_ctx, m_format); });
    if (m_formatLu) {
        AfficherFormatEtiquette();
    } else {
        // The sheet could not be read: its boxes stay empty and locked, and
        // only "Annuler" closes the dialog, so that no default takes its place.
        for (QLineEdit* e : findChildren<QLineEdit*>()) e->setReadOnly(true);
        Cmd_OK->setEnabled(false);
        Cmd_OK->setDefault(false);
        Cmd_Annuler->setDefault(true);
    }
    // A dialog with a parent is shown centred over the parent's window.
}

void Frm_Format_etiquette::AfficherFormatEtiquette()
{
    // The reference is padded with blanks to its fixed width, so they are cut before display;
    // otherwise they would fill the box, which takes 30 characters at most, and leave no room to
    // type.
    Text_Reference->setText(q(droiteSansBlancs(m_format.Reference)));
    const std::array<std::string, 10> boites = SaisieDeFormatEtiquette(m_format);
    for (int k = 0; k < 6; ++k) Taille_Etiquette[std::size_t(k)]->setText(q(boites[std::size_t(k)]));
    for (int k = 0; k < 4; ++k) Donnees_etiquettes_entieres[std::size_t(k)]->setText(q(boites[std::size_t(6 + k)]));
}

// Turns the ten boxes into m_format and writes it; true only when the write succeeded. Nothing is
// written when the sheet could not be read, so a format the user never saw is not replaced.
bool Frm_Format_etiquette::valider()
{
    if (!m_formatLu) return false;
    std::array<std::string, 10> boites;
    for (int k = 0; k < 6; ++k) boites[std::size_t(k)] = s(Taille_Etiquette[std::size_t(k)]->text());
    for (int k = 0; k < 4; ++k) boites[std::size_t(6 + k)] = s(Donnees_etiquettes_entieres[std::size_t(k)]->text());
    // FormatEtiquetteDeSaisie gives nothing when every box is accepted, and otherwise the message
    // and the field at fault. One message has a parameter to be put in its text, so it is built
    // and shown by hand; the others go through AfficherMessage by number alone.
    if (const auto refus = FormatEtiquetteDeSaisie(boites, m_format)) {
        if (refus->message == kDebutMessagesHP2 + kHp2PremiereEtiquette)
            AfficherBoiteMessage(this, TexteMessageQ(m_ctx, kHp2PremiereEtiquette, q(refus->parametre)), 16, QString());
        else
            AfficherMessage(this, m_ctx, refus->message);
        // A negative champ means that no single box is at fault, and the focus stays where it is.
        // Otherwise 0 to 5 are sizes and the rest are counts less 6: champ 7 gives
        // Donnees_etiquettes_entieres[1], the number of labels per column.
        if (refus->champ >= 0)
            (refus->champ < 6 ? Taille_Etiquette[std::size_t(refus->champ)]
                              : Donnees_etiquettes_entieres[std::size_t(refus->champ - 6)])
                ->setFocus();
        return false;
    }
    // The reference has no rule to break, so it is taken only once the ten values have passed. It
    // is brought back to the 30 characters of the stored field.
    m_format.Reference = ajusterTexte(s(Text_Reference->text()), 30);
    return appelerNoyau(this, m_ctx, [&] { return EcrireFormatEtiquette(m_ctx, m_format); });
}

bool Frm_Format_etiquette::eventFilter(QObject* objet, QEvent* evenement)
{
    // The selection waits for the next turn of the event loop, because a mouse click places the
    // cursor after the focus arrives and would undo it. With the box as the timer's context,
    // nothing is called if the box is gone by then.
    if (evenement->type() == QEvent::FocusIn)
        if (auto* e = qobject_cast<QLineEdit*>(objet)) QTimer::singleShot(0, e, &QLineEdit::selectAll);
    return QDialog::eventFilter(objet, evenement);
}

// ---------------------------------------------------------------- directory

Frm_Repertoire::Frm_Repertoire(Contexte& ctx, QWidget* parent) : QWidget(parent), m_ctx(ctx)
{
    // The order matters: the document must exist before construire gives it to the preview, and
    // the combos must exist before remplirListes fills them. The callback registered for the grid
    // lets other code empty the list; activer then makes it again when the window comes back to
    // the front.
    setObjectName(QStringLiteral("Frm_Repertoire"));
    setWindowTitle(QStringLiteral("Répertoire des membres, donateurs et clients"));
    setWindowIcon(Feuille_PopUpMenus::charger(ctx).icone(QStringLiteral("IconeRepertoire")));
    m_document = new DocumentImpression(this);
    construire();
    remplirListes();
    enregistrerGrilleListe(this, "Frm_Repertoire", "TList1", [this] {
        TList1->Vider();
        CompterSelectionRepertoire();
    });
    DefinirTailleFenetre(this, TailleFenetre{0, 0, 10500, 5800, true, true});
    DefinirBoutonAnnuler(this, Fermer);
}

// The callback registered in the constructor captures this window, so it is withdrawn before the
// window goes.
Frm_Repertoire::~Frm_Repertoire() { retirerGrillesListe(this); }

// Makes the widgets first and connects the signals last. The tab pages are made before the grid,
// which is why eventFilter has to cope with a grid that does not exist yet.
void Frm_Repertoire::construire()
{
    auto* racine = new QVBoxLayout(this);
    auto* haut = new QHBoxLayout;
    SSTab1 = new QTabWidget(this);
    SSTab1->setObjectName(QStringLiteral("SSTab1"));
    SSTab1->setAccessibleName(QStringLiteral("Critère de recherche"));
    // The order of these tabs is relied on twice by number: in the button array and switch of
    // changerOnglet, and in the switch of rechercher. A tab inserted or moved here must be moved
    // there too.
    SSTab1->addTab(ongletNomAdresse(), QStringLiteral("Nom - adresse"));
    SSTab1->addTab(ongletQualite(), QStringLiteral("Par qualité"));
    SSTab1->addTab(ongletType(), QStringLiteral("Par type"));
    SSTab1->addTab(ongletArticle(), QStringLiteral("Par article vendu"));
    SSTab1->addTab(ongletCotisation(), QStringLiteral("Par cotisation échue"));
    haut->addWidget(SSTab1, 3);

    auto* droite = new QVBoxLayout;
    auto* affichage = new QGroupBox(QStringLiteral("Affichage"), this);
    auto* la = new QVBoxLayout(affichage);
    Option_Affichage[0] = new QRadioButton(QStringLiteral("Noms et adresses principaux (de facturation)"), affichage);
    Option_Affichage[1] = new QRadioButton(QStringLiteral("Noms et adresses de correspondance"), affichage);
    Option_Affichage[0]->setObjectName(QStringLiteral("Option_Affichage_0"));
    Option_Affichage[1]->setObjectName(QStringLiteral("Option_Affichage_1"));
    Option_Affichage[0]->setChecked(true);
    Check_ClientHorsListes =
        new QCheckBox(QStringLiteral("Avec les clients, membres et donateurs supprimés des listes"), affichage);
    Check_ClientHorsListes->setObjectName(QStringLiteral("Check_ClientHorsListes"));
    la->addWidget(Option_Affichage[0]);
    la->addWidget(Option_Affichage[1]);
    la->addWidget(Check_ClientHorsListes);
    droite->addWidget(affichage);

    Frame1 = new QGroupBox(QStringLiteral("Sélection"), this);
    Frame1->setObjectName(QStringLiteral("Frame1"));
    auto* ls = new QGridLayout(Frame1);
    ToutSelectionner = BoutonSaisie(Frame1, "ToutSelectionner", QStringLiteral("&Tout sélectionner"));
    ToutDeselectionner = BoutonSaisie(Frame1, "ToutDeselectionner", QStringLiteral("Tout &désélectionner"));
    Cmd_Imprimer = BoutonSaisie(Frame1, "Cmd_Imprimer", QStringLiteral("Imprimer"));
    Cmd_Imprimer->setToolTip(QStringLiteral("Aperçu avant impression / Impression"));
    Cmd_Exporter = BoutonSaisie(Frame1, "Cmd_Exporter", QStringLiteral("Exporter (*.txt)"));
    Cmd_Etiquettes = BoutonSaisie(Frame1, "Cmd_Etiquettes", QStringLiteral("Etiquettes"));
    Cmd_envoi_mail = BoutonSaisie(Frame1, "Cmd_envoi_mail", QStringLiteral("Envoyer un e-mail"));
    ls->addWidget(ToutSelectionner, 0, 0);
    ls->addWidget(ToutDeselectionner, 0, 1);
    ls->addWidget(Cmd_Imprimer, 1, 0);
    ls->addWidget(Cmd_Exporter, 1, 1);
    ls->addWidget(Cmd_Etiquettes, 2, 0);
    ls->addWidget(Cmd_envoi_mail, 2, 1);
    droite->addWidget(Frame1);
    Fermer = BoutonSaisie(this, "Fermer", QStringLiteral("Fermer"));
    auto* lf = new QHBoxLayout;
    lf->addStretch();
    lf->addWidget(Fermer);
    droite->addLayout(lf);
    haut->addLayout(droite, 2);
    racine->addLayout(haut);

    TList1 = new Grille(this);
    TList1->setObjectName(QStringLiteral("TList1"));
    TList1->setAccessibleName(QStringLiteral("Répertoire"));
    TList1->DefinirNombreColonnes(6);
    // Columns are numbered from 1, and row 0 is the heading. The second heading is empty because
    // that column only holds the civility picture, so the text columns are 1 and 3 to 6.
    TList1->DefinirEntete(QStringLiteral("Code\t\tNom\tAdresse\tTéléphones / E-mail\tAutres"));
    TList1->DefinirHauteurLigne(0, 300);
    TList1->DefinirCouleurFondColonne(1, kFond);
    TList1->DefinirCouleurFondColonne(6, kFondAutres);
    TList1->DefinirCleColonne(1, QStringLiteral("Code"));
    TList1->DefinirLargeurColonne(1, 1200);
    TList1->DefinirLargeurColonne(2, 400);
    TList1->DefinirSelectionMultiple(true);
    TList1->setMouseTracking(true);
    racine->addWidget(TList1, 1);
    VSPrinter1 = new ApercuImpression(this);
    VSPrinter1->setObjectName(QStringLiteral("VSPrinter1"));
    VSPrinter1->setToolTip(QStringLiteral("Clic droit pour exporter au format PDF."));
    VSPrinter1->setAccessibleName(QStringLiteral("Aperçu avant impression"));
    VSPrinter1->DefinirDocument(m_document);
    VSPrinter1->hide();
    racine->addWidget(VSPrinter1, 1);
    // The note is a child of the grid's viewport, not of the window, so the pointer position given
    // to survolNote can be used directly to place it and it cannot be drawn outside the list.
    TxtNote = new QPlainTextEdit(TList1->viewport());
    TxtNote->setObjectName(QStringLiteral("TxtNote"));
    TxtNote->setAccessibleName(QStringLiteral("Note"));
    TxtNote->setReadOnly(true);
    TxtNote->hide();

    // Connected only now because adding the first tab to a QTabWidget already emits
    // currentChanged, and changerOnglet uses the grid, which was not made at that time.
    connect(SSTab1, &QTabWidget::currentChanged, this, &Frm_Repertoire::changerOnglet);
    for (QPushButton* b : {Rechercher, AfficherQualite, AfficherType, AfficherArticle, AfficherCotisation})
        connect(b, &QPushButton::clicked, this, &Frm_Repertoire::rechercher);
    // The names and addresses shown depend on this choice when a row is made, so existing rows
    // must be searched again. Both buttons emit toggled when the choice changes; acting only on
    // the one being checked gives one search, not two. An empty list is left alone.
    for (QRadioButton* r : Option_Affichage)
        connect(r, &QRadioButton::toggled, this, [this](bool coche) {
            if (coche && TList1->NombreLignes() > 0) rechercher();
        });
    connect(ToutSelectionner, &QPushButton::clicked, this, [this] {
        AfficherListeRepertoire(true);
        TList1->selectAll();
        CompterSelectionRepertoire();
    });
    connect(ToutDeselectionner, &QPushButton::clicked, this, [this] {
        AfficherListeRepertoire(true);
        TList1->clearSelection();
        CompterSelectionRepertoire();
    });
    connect(Cmd_Imprimer, &QPushButton::clicked, this, &Frm_Repertoire::imprimer);
    connect(Cmd_Exporter, &QPushButton::clicked, this, &Frm_Repertoire::exporter);
    connect(Cmd_Etiquettes, &QPushButton::clicked, this, &Frm_Repertoire::etiquettes);
    connect(Cmd_envoi_mail, &QPushButton::clicked, this, &Frm_Repertoire::envoyerCourriel);
    // Inside an MDI area the frame is what must be closed, otherwise an empty frame could stay
    // behind. Standing alone, the window closes itself.
    connect(Fermer, &QPushButton::clicked, this, [this] {
        if (auto* cadre = qobject_cast<QMdiSubWindow*>(parentWidget())) cadre->close();
        else close();
    });
    connect(TList1->selectionModel(), &QItemSelectionModel::selectionChanged, this, [this] {
        TxtNote->hide();
        CompterSelectionRepertoire();
    });
    connect(TList1, &Grille::doubleClicLigne, this, &Frm_Repertoire::ouvrirRecherche);
    // A single click opens the record only on a cell marked as a link, which is the code in column
    // 1; a double click does so from anywhere on the row. Row 0 is the heading and has no record.
    connect(TList1, &Grille::clicCellule, this, [this](int c, int l) {
        if (l >= 1 && TList1->EstLien(c, l)) ouvrirRecherche(l);
    });
    connect(TList1, &Grille::boutonSouris, this, [this](Qt::MouseButton b, int l, int, QPoint p) {
        if (b != Qt::RightButton) return;
        TxtNote->hide();
        if (l >= 1) menuLigne(l, p);
    });
    // CommandeFeuille is a shared slot through which windows and menus pass a command. It is
    // emptied before the menu so that an old value is not taken for the user's choice, and after
    // it so that this choice does not reach another window.
    connect(VSPrinter1, &ApercuImpression::clicDroit, this, [this](QPoint p) {
        m_ctx.CommandeFeuille.clear();
        MenuApercu(m_ctx, this, *m_document, m_titre, p);
        m_ctx.CommandeFeuille.clear();
    });
    // The window filters its own events too, so that Ctrl+K is caught when the focus is on the
    // window itself and not in one of its fields.
    installEventFilter(this);
    m_comportementListe = new ComportementListe(
        m_ctx, *TList1, {6, [this] { return m_titre; }, [this] { ajusterColonnes(); }, [this](QPoint p) { survolNote(p); }});
    TxtNote->installEventFilter(this);
    CompterSelectionRepertoire();
}

QWidget* Frm_Repertoire::ongletNomAdresse()
{
    auto* w = new QWidget(this);
    auto* l = new QHBoxLayout(w);
    Extrait = ChampSaisie(w, "Extrait", 60, true);
    auto* e = new QLabel(QStringLiteral("&Extrait :"), w);
    e->setBuddy(Extrait);
    Extrait->setAccessibleName(QStringLiteral("Extrait"));
    Rechercher = BoutonSaisie(w, "Rechercher", QStringLiteral("&Rechercher"));
    Rechercher->setIcon(Feuille_PopUpMenus::charger(m_ctx).icone(QStringLiteral("Chercher")));
    l->addWidget(e);
    l->addWidget(Extrait, 1);
    l->addWidget(Rechercher);
    // From here on eventFilter can be called, although the grid and preview are still to be made.
    Extrait->installEventFilter(this);
    return w;
}

QWidget* Frm_Repertoire::ongletQualite()
{
    auto* w = new QWidget(this);
    auto* l = new QFormLayout(w);
    Qualite = listeSaisie(w, "Qualite", 20, true);
    Qualite->setAccessibleName(QStringLiteral("Qualité"));
    DateQualite = champDate(w, "DateQualite");
    DateQualite->setAccessibleName(QStringLiteral("À la date du"));
    AfficherQualite = BoutonSaisie(w, "AfficherQualite", QStringLiteral("&Afficher"));
    auto* lq = new QLabel(QStringLiteral("&Qualité :"), w);
    lq->setBuddy(Qualite);
    auto* ld = new QLabel(QStringLiteral("À la &date du :"), w);
    ld->setBuddy(DateQualite);
    l->addRow(lq, Qualite);
    l->addRow(ld, DateQualite);
    l->addRow(QString(), AfficherQualite);
    DateQualite->installEventFilter(this);
    return w;
}

QWidget* Frm_Repertoire::ongletType()
{
    auto* w = new QWidget(this);
    auto* l = new QFormLayout(w);
    Combo_Type = listeSaisie(w, "Combo_Type", 15, true);
    Combo_Type->setAccessibleName(QStringLiteral("Type"));
    AfficherType = BoutonSaisie(w, "AfficherType", QStringLiteral("&Afficher"));
    auto* lt = new QLabel(QStringLiteral("&Type :"), w);
    lt->setBuddy(Combo_Type);
    l->addRow(lt, Combo_Type);
    l->addRow(QString(), AfficherType);
    return w;
}

QWidget* Frm_Repertoire::ongletArticle()
{
    auto* w = new QWidget(this);
    auto* l = new QGridLayout(w);
    Combo_TypeAchat = new QComboBox(w);
    Combo_TypeAchat->setObjectName(QStringLiteral("Combo_TypeAchat"));
    Combo_TypeAchat->setAccessibleName(QStringLiteral("Acheté ou commandé"));
    // rechercher tests the index, not the words: 0 is bought and 1 is ordered. Keep this order if
    // the captions change.
    Combo_TypeAchat->addItems({QStringLiteral("Acheté"), QStringLiteral("Commandé")});
    CodeArticle = listeSaisie(w, "CodeArticle", 8, true);
    CodeArticle->setAccessibleName(QStringLiteral("Article"));
    ChercherArticle = BoutonSaisie(w, "ChercherArticle", QString());
    ChercherArticle->setIcon(Feuille_PopUpMenus::charger(m_ctx).icone(QStringLiteral("Chercher")));
    ChercherArticle->setAccessibleName(QStringLiteral("Chercher un article"));
    NomArticle = new QLabel(w);
    NomArticle->setObjectName(QStringLiteral("NomArticle"));
    NomArticle->setStyleSheet(QStringLiteral("background-color: rgb(255, 233, 186)"));
    DateIniVente = champDate(w, "DateIniVente");
    DateIniVente->setAccessibleName(QStringLiteral("Du"));
    DateFinVente = champDate(w, "DateFinVente");
    DateFinVente->setAccessibleName(QStringLiteral("Au"));
    AfficherArticle = BoutonSaisie(w, "AfficherArticle", QStringLiteral("&Afficher"));
    auto* la = new QLabel(QStringLiteral("A&rticle :"), w);
    la->setBuddy(CodeArticle);
    auto* ldu = new QLabel(QStringLiteral("D&u :"), w);
    ldu->setBuddy(DateIniVente);
    auto* lau = new QLabel(QStringLiteral("A&u :"), w);
    lau->setBuddy(DateFinVente);
    l->addWidget(Combo_TypeAchat, 0, 0);
    l->addWidget(la, 0, 1);
    l->addWidget(CodeArticle, 0, 2);
    l->addWidget(ChercherArticle, 0, 3);
    l->addWidget(NomArticle, 0, 4, 1, 2);
    l->addWidget(ldu, 1, 1);
    l->addWidget(DateIniVente, 1, 2);
    l->addWidget(lau, 1, 3);
    l->addWidget(DateFinVente, 1, 4);
    l->addWidget(AfficherArticle, 1, 5);
    // The name beside the code follows each change of the text, typed or chosen, and is later
    // taken as it stands for the title of the search by article.
    connect(CodeArticle, &QComboBox::currentTextChanged, this, &Frm_Repertoire::articleChange);
    connect(ChercherArticle, &QPushButton::clicked, this, [this] {
        RechercherPourChamp(m_ctx, CodeArticle->lineEdit(), 120, 33);
    });
    DateIniVente->installEventFilter(this);
    DateFinVente->installEventFilter(this);
    return w;
}

QWidget* Frm_Repertoire::ongletCotisation()
{
    auto* w = new QWidget(this);
    auto* l = new QGridLayout(w);
    Combo_Libelle = listeSaisie(w, "Combo_Libelle", 30, false);
    Combo_Libelle->setAccessibleName(QStringLiteral("Libellé"));
    DateIni_echeance = champDate(w, "DateIni_echeance");
    DateIni_echeance->setAccessibleName(QStringLiteral("Échue du"));
    DateFin_Echeance = champDate(w, "DateFin_Echeance");
    DateFin_Echeance->setAccessibleName(QStringLiteral("Au"));
    AfficherCotisation = BoutonSaisie(w, "AfficherCotisation", QStringLiteral("&Afficher"));
    Label_info_tab4 = new QLabel(TexteMessageQ(m_ctx, kHp2InfoCotisations), w);
    Label_info_tab4->setObjectName(QStringLiteral("Label_info_tab4"));
    Label_info_tab4->setWordWrap(true);
    auto* ll = new QLabel(QStringLiteral("&Libellé :"), w);
    ll->setBuddy(Combo_Libelle);
    auto* ldu = new QLabel(QStringLiteral("É&chue du :"), w);
    ldu->setBuddy(DateIni_echeance);
    auto* lau = new QLabel(QStringLiteral("A&u :"), w);
    lau->setBuddy(DateFin_Echeance);
    l->addWidget(ll, 0, 0);
    l->addWidget(Combo_Libelle, 0, 1, 1, 3);
    l->addWidget(ldu, 1, 0);
    l->addWidget(DateIni_echeance, 1, 1);
    l->addWidget(lau, 1, 2);
    l->addWidget(DateFin_Echeance, 1, 3);
    l->addWidget(AfficherCotisation, 1, 4);
    l->addWidget(Label_info_tab4, 2, 0, 1, 5);
    DateIni_echeance->installEventFilter(this);
    DateFin_Echeance->installEventFilter(this);
    return w;
}

// One vector serves the four lists in turn, so each list must be copied into its combo before the
// next read. A list that cannot be read is reported by appelerNoyau and leaves only its own combo
// empty; the user can still type in it.
void Frm_Repertoire::remplirListes()
{
    std::vector<std::string> elements;
    const auto remplir = [&](QComboBox* c) {
        for (const std::string& e : elements)
            if (!droiteSansBlancs(e).empty()) c->addItem(q(droiteSansBlancs(e)));
        // A combo makes the first item added to it the current one. Index and text are reset so
        // that the tab opens with no criterion chosen for the user.
        c->setCurrentIndex(-1);
        c->setEditText(QString());
    };
    if (appelerNoyau(this, m_ctx, [&] { return LireListe(m_ctx, Fic_Qualites, elements); })) remplir(Qualite);
    if (appelerNoyau(this, m_ctx, [&] { return LireListe(m_ctx, Fic_TypesClients, elements); })) remplir(Combo_Type);
    if (appelerNoyau(this, m_ctx, [&] { return LibellesDons(m_ctx, elements); })) remplir(Combo_Libelle);
    if (appelerNoyau(this, m_ctx, [&] { return RemplirCodesArticles(m_ctx, false, elements); })) remplir(CodeArticle);
    DateQualite->setText(q(m_ctx.DateDuJour));
}

// ---- activation, tabs, display ----

void Frm_Repertoire::activer()
{
    if (HoteFenetres* h = HotePrincipal()) h->ecrireIndication(TexteMessageQ(m_ctx, kHp2IndicationListe));
    // showEvent asks for this both through the frame's activation and through a timer, so it can
    // run twice on opening. The flag makes the first call set the focus; the second finds no title
    // and searches nothing.
    if (m_premiereActivation) {
        m_premiereActivation = false;
        Extrait->setFocus();
        return;
    }
    // A list cleared by another window is made again; a tab that was only
    // changed to waits for its button (its fields may not be filled yet).
    if (TList1->NombreLignes() == 0 && !m_titre.isEmpty()) rechercher();
}

// Empties the list and the title together. The empty title is what tells activer that no search
// has been made on this tab, so that coming back to the window does not launch one on fields still
// being filled.
void Frm_Repertoire::changerOnglet(int onglet)
{
    TList1->Vider();
    m_titre.clear();
    CompterSelectionRepertoire();
    QPushButton* const boutons[5] = {Rechercher, AfficherQualite, AfficherType, AfficherArticle, AfficherCotisation};
    // The default is taken from all five buttons before one gets it, so that it designates the
    // button of the tab in view.
    for (QPushButton* b : boutons) b->setDefault(false);
    boutons[onglet]->setDefault(true);
    switch (onglet) {
    case 0: Extrait->setFocus(); break;
    case 1: Qualite->setFocus(); break;
    case 2: Combo_Type->setFocus(); break;
    case 3: Combo_TypeAchat->setFocus(); break;
    case 4: {
        Combo_Libelle->setFocus();
        // A label already typed or chosen is kept. Otherwise the label of the first kind of
        // donation in the settings is proposed; findText gives -1 when the list does not have it,
        // and the first item is taken instead.
        if (Combo_Libelle->currentText().isEmpty() && Combo_Libelle->count() > 0) {
            const int premier = Combo_Libelle->findText(q(GenreDeDon(m_ctx.ConfigAssociationCourante, 1).libelle));
            Combo_Libelle->setCurrentIndex(premier >= 0 ? premier : 0);
        }
        break;
    }
    default: break;
    }
}

// Grid and preview are never both shown, and the captions follow: while the preview is in view,
// Cmd_Imprimer and Cmd_Etiquettes both read "Liste". imprimer and etiquettes test the preview's
// visibility to know which of their two roles they are in.
void Frm_Repertoire::AfficherListeRepertoire(bool liste)
{
    TList1->setVisible(liste);
    VSPrinter1->setVisible(!liste);
    if (liste) {
        Cmd_Imprimer->setText(QStringLiteral("Imprimer"));
        Cmd_Imprimer->setToolTip(QStringLiteral("Aperçu avant impression / Impression"));
        Cmd_Etiquettes->setText(QStringLiteral("Etiquettes"));
    } else {
        Cmd_Imprimer->setText(QStringLiteral("Liste"));
        Cmd_Imprimer->setToolTip(QString());
        Cmd_Etiquettes->setText(QStringLiteral("Liste"));
        TxtNote->hide();
    }
}

// The single place where the title of the frame and the four action buttons follow the selection.
// It is called after clearing or filling the grid as well as on selection changes, so the buttons
// are not left enabled on an empty list.
void Frm_Repertoire::CompterSelectionRepertoire()
{
    const int n = int(TList1->LignesSelectionnees().size());
    if (n == 0) Frame1->setTitle(QStringLiteral("Aucun membre sélectionné"));
    else if (n == 1) Frame1->setTitle(QStringLiteral("1 membre sélectionné"));
    else Frame1->setTitle(QString::number(n) + QStringLiteral(" membres sélectionnés"));
    for (QPushButton* b : {Cmd_envoi_mail, Cmd_Imprimer, Cmd_Exporter, Cmd_Etiquettes}) b->setEnabled(n > 0);
}

// An empty or blank date is accepted and means that the search is not given that limit. A valid
// one is written back in the form LireDate returns, so that the title and the kernel read the same
// text afterwards. A refused one gets the message and the focus.
bool Frm_Repertoire::dateValide(QLineEdit* champ)
{
    const std::string t = sansBlancs(s(champ->text()));
    if (t.empty()) return true;
    const std::optional<std::string> d = LireDate(t);
    if (!d) {
        AfficherMessage(this, m_ctx, kMsgDateIncorrecte);
        champ->setFocus();
        return false;
    }
    champ->setText(q(*d));
    return true;
}

void Frm_Repertoire::articleChange()
{
    const QString texte = CodeArticle->currentText().left(8);
    // Setting the shortened text emits the signal again and re-enters this method. That inner call
    // finds the text already at eight characters or fewer, so it goes no deeper.
    if (texte != CodeArticle->currentText()) CodeArticle->setEditText(texte);
    NomArticle->clear();
    int16_t numero = 0;
    Enr_Article a;
    // Two kernel calls are chained in one so that either error is shown the same way. Success with
    // number 0 means that no article has this code, which is normal while typing: nothing is said,
    // and the number is tested again below because the record was then not read.
    if (appelerNoyau(this, m_ctx, [&]() -> Resultat {
            if (Resultat r = TrouverArticle(m_ctx, s(texte), numero)) return r;
            return numero > 0 ? LireArticle(m_ctx, numero, a) : Resultat{};
        })
        && numero > 0)
        NomArticle->setText(q(droiteSansBlancs(a.Designation)));
}

// ---- searches ----

void Frm_Repertoire::rechercher()
{
    // Each case runs in the same order: check the fields, build the title, show the list, set the
    // wait cursor, call the kernel. The returns all come before the cursor is set, so the single
    // restore after the switch matches exactly one set. A refused search also leaves the screen as
    // it was, preview included.
    const int onglet = SSTab1->currentIndex();
    const bool hors = Check_ClientHorsListes->isChecked();
    std::vector<FicheRepertoire> fiches;
    QString titre;
    Resultat r;
    switch (onglet) {
    case 0: {
        titre = QStringLiteral("Extrait du répertoire [") + q(m_ctx.DateDuJour) + ']';
        AfficherListeRepertoire(true);
        QApplication::setOverrideCursor(Qt::WaitCursor);
        r = RepertoireParExtrait(m_ctx, s(Extrait->text()), hors, fiches);
        break;
    }
    case 1: {
        if (!dateValide(DateQualite)) return;
        const QString qualite = Qualite->currentText().trimmed();
        titre = QStringLiteral("Tiers de qualité « ") + qualite + QStringLiteral(" »");
        if (!DateQualite->text().trimmed().isEmpty()) titre += QStringLiteral(" au ") + DateQualite->text();
        AfficherListeRepertoire(true);
        QApplication::setOverrideCursor(Qt::WaitCursor);
        r = RepertoireParQualite(m_ctx, s(qualite), s(DateQualite->text()), hors, fiches);
        break;
    }
    case 2: {
        const QString type = Combo_Type->currentText().trimmed();
        titre = QStringLiteral("Tiers de type « ") + type + QStringLiteral(" »");
        AfficherListeRepertoire(true);
        QApplication::setOverrideCursor(Qt::WaitCursor);
        r = RepertoireParType(m_ctx, s(type), hors, fiches);
        break;
    }
    case 3: {
        // An article whose lookup cannot be read is said, not called missing.
        int16_t article = 0;
        if (!appelerNoyau(this, m_ctx, [&] { return TrouverArticle(m_ctx, s(CodeArticle->currentText()), article); })) {
            CodeArticle->setFocus();
            return;
        }
        if (article <= 0) {
            AfficherMessage(this, m_ctx, kMsgArticleManquant);
            CodeArticle->setFocus();
            return;
        }
        // The second date is not checked once the first is refused, so the user gets one message
        // and the focus stays on the first faulty box.
        if (!dateValide(DateIniVente) || !dateValide(DateFinVente)) return;
        const bool commandes = Combo_TypeAchat->currentIndex() == 1;
        titre = QStringLiteral("Tiers ayant ") + (commandes ? QStringLiteral("commandé") : QStringLiteral("acheté"))
                + QStringLiteral(" l'article « ") + NomArticle->text() + QStringLiteral(" »");
        AfficherListeRepertoire(true);
        QApplication::setOverrideCursor(Qt::WaitCursor);
        r = RepertoireParArticle(m_ctx, article, commandes, s(DateIniVente->text()), s(DateFinVente->text()), hors,
                                 fiches);
        break;
    }
    default: {
        if (!dateValide(DateIni_echeance) || !dateValide(DateFin_Echeance)) return;
        const QString libelle = Combo_Libelle->currentText();
        titre = QStringLiteral("Membres dont « ") + libelle.trimmed() + QStringLiteral(" » est échu");
        AfficherListeRepertoire(true);
        QApplication::setOverrideCursor(Qt::WaitCursor);
        r = RepertoireParCotisation(m_ctx, s(libelle), s(DateIni_echeance->text()), s(DateFin_Echeance->text()), hors,
                                    fiches);
        break;
    }
    }
    QApplication::restoreOverrideCursor();
    // On an error the grid and m_titre keep the previous search, so the title still describes the
    // rows in view.
    if (r) {
        AfficherErreur(this, m_ctx, *r);
        return;
    }
    remplirGrille(titre, fiches);
}

// The title is stored even when no record was found; activer then takes the empty list for one
// that was cleared and searches again when the window comes back.
void Frm_Repertoire::remplirGrille(const QString& titre, const std::vector<FicheRepertoire>& fiches)
{
    m_titre = titre;
    TxtNote->hide();
    // Forgetting the code makes survolNote read the notes file again, even when the pointer lands
    // on the same person after the new search.
    m_codeNote.clear();
    // Drawing is suspended while rows are added and sorted, so the list appears once, in its final
    // order.
    TList1->SuspendreAffichage();
    TList1->Vider();
    for (const FicheRepertoire& f : fiches) AjouterLigneRepertoire(f);
    TList1->TrierSur(QStringLiteral("Code"));
    TList1->ReprendreAffichage();
    ajusterColonnes();
    CompterSelectionRepertoire();
}

void Frm_Repertoire::AjouterLigneRepertoire(const FicheRepertoire& fiche)
{
    const TextesRepertoire t = TextesLigneRepertoire(fiche.client, Option_Affichage[1]->isChecked(),
                                                     DateCourteVersSerie(m_ctx.DateDuJour));
    const QString cellules[6] = {q(t.code),           QString(),          texteCellule(t.nom),
                                 texteCellule(t.adresse), texteCellule(t.contacts), texteCellule(t.autres)};
    // The cells travel as one string separated by tabs, in column order, so column c is cellules[c
    // - 1]. The row number returned is valid for the settings below because the sort comes only
    // after all rows are in.
    const int l = TList1->AjouterLigne(QStringList(std::begin(cellules), std::end(cellules)).join('\t'));
    TList1->DefinirLien(1, l);
    TList1->DefinirGras(1, l, true);
    Feuille_PopUpMenus& f = Feuille_PopUpMenus::charger(m_ctx);
    if (t.icone == IconeCivilite::Femme) TList1->DefinirImage(2, l, f.image(QStringLiteral("IconeFemme")));
    else if (t.icone == IconeCivilite::Homme) TList1->DefinirImage(2, l, f.image(QStringLiteral("IconeHomme")));
    // Only columns 2 to 5 are made white; 1 and 6 keep the background given to the whole column in
    // construire.
    for (int c = 2; c <= 5; ++c) TList1->DefinirCouleurFond(c, l, Qt::white);
    // An empty notes file is no note, as everywhere notes are read.
    std::error_code ec;
    const std::filesystem::path note = CheminNoteClient(m_ctx, t.code);
    // The order of the tests counts. A missing file stops at the first one; file_size, when it
    // fails, returns a huge value that would pass as greater than 0, so the error code is read
    // last.
    if (std::filesystem::is_regular_file(note, ec) && std::filesystem::file_size(note, ec) > 0 && !ec)
        TList1->DefinirImage(6, l, f.image(QStringLiteral("Picture_stylo")), Qt::AlignRight);
    // The tallest cell sets the row's height: 220 a line plus 60, and at least 300. One line gives
    // 280, raised to 300; an address of three lines gives 3 * 220 + 60 = 720. This relies on
    // texteCellule having turned each CR LF into one line break.
    int lignes = 1;
    for (int c = 3; c <= 6; ++c) lignes = std::max(lignes, int(cellules[c - 1].count('\n')) + 1);
    TList1->DefinirHauteurLigne(l, std::max(300, lignes * 220 + 60));
}

void Frm_Repertoire::ajusterColonnes()
{
    const double largeur = TwipsDePixels(TList1->viewport()->width());
    // The four text columns share equally what is left after 1950 twips, which covers the 1600 of
    // columns 1 and 2 and a margin. A viewport of 13950 gives (13950 - 1950) / 4 = 3000 each; one
    // of 3950 would give 500, raised to 600, and the grid is then wider than its viewport.
    const int part = std::max(600, int((largeur - 1950) / 4));
    for (int c = 3; c <= 6; ++c) TList1->DefinirLargeurColonne(c, part);
}

QString Frm_Repertoire::codeLigne(int ligne) const { return TList1->Texte(1, ligne); }

std::vector<std::string> Frm_Repertoire::codesSelectionnes() const
{
    std::vector<std::string> codes;
    for (const int l : TList1->LignesSelectionnees()) codes.push_back(s(codeLigne(l)));
    return codes;
}

// ---- row commands ----

void Frm_Repertoire::ouvrirRecherche(int ligne)
{
    if (ligne < 1) return;
    // The code is passed through the shared CommandeFeuille, not as a property, so it must be set
    // before the search window is brought to the front.
    m_ctx.CommandeFeuille = s(codeLigne(ligne));
    if (HoteFenetres* h = HotePrincipal())
        h->amenerAuPremierPlan(QStringLiteral("RechercheClient"), ProprietesFenetre{{QStringLiteral("TypeRecherche"), 2}});
}

void Frm_Repertoire::menuLigne(int ligne, QPoint position)
{
    Feuille_PopUpMenus& f = Feuille_PopUpMenus::charger(m_ctx);
    QMenu* menu = f.menu(QStringLiteral("Clients"));
    if (!menu) return;
    f.PreparerMenuClient();
    // Ties each menu mark to the window it opens. The table is used twice: before display to grey
    // the entries whose window is not available, and afterwards to find the window chosen. The
    // marks "<H>" and "<N>" are handled apart, below.
    const std::pair<const char*, std::string_view> cibles[] = {
        {"<MD>", "Gestion_donateurs"}, {"<MC>", "Gestion_clients"},      {"<F>", NomFenetre::GestionFactures},
        {"<C>", "GestionCommandes"},   {"<D>", NomFenetre::GestionDons}, {"<R>", "ListeDesFactures"},
    };
    for (QAction* a : menu->actions())
        for (const auto& [b, fenetre] : cibles)
            if (a->data().toString() == QLatin1String(b) && !fenetreDisponible(fenetre)) a->setEnabled(false);
    const QString balise = f.afficher(menu, TList1->viewport()->mapToGlobal(position));
    f.ReinitialiserMenusContextuels();
    // The menu object belongs to the shared sheet and is shown again later, so the entries greyed
    // above are enabled again as soon as it closes.
    for (QAction* a : menu->actions()) a->setEnabled(true);
    const QString code = codeLigne(ligne);
    m_ctx.CommandeFeuille = s(code);
    for (const auto& [b, fenetre] : cibles)
        if (balise == QLatin1String(b)) {
            // The window opened finds the code in CommandeFeuille. If it does not open, the code
            // is removed so that it does not wait there for another window.
            if (!ouvrirFenetre(fenetre, DemandeFenetre{m_ctx, this})) m_ctx.CommandeFeuille.clear();
            return;
        }
    if (balise == QStringLiteral("<H>")) {
        ouvrirRecherche(ligne);
        return;
    }
    // No window is to take the code any more, either because nothing was chosen or because the
    // notes get it as an argument, so the shared slot is emptied first.
    m_ctx.CommandeFeuille.clear();
    if (balise == QStringLiteral("<N>")) MontrerNotesClient(m_ctx, this, code);
}

// Called as the pointer moves over the grid. The note shows only over column 6, where the pen
// picture is; anywhere else it is hidden and the code forgotten, so that coming back reads the
// file again.
void Frm_Repertoire::survolNote(QPoint position)
{
    const int ligne = TList1->LigneSousPoint(position);
    const int colonne = TList1->ColonneSousPoint(position.x());
    if (ligne < 1 || colonne != 6) {
        TxtNote->hide();
        m_codeNote.clear();
        return;
    }
    const QString code = codeLigne(ligne);
    // The file is read once on entering a row's cell; further moves within it only shift the note.
    // The result is remembered even when there is no file, which avoids trying to open it at every
    // move.
    if (code != m_codeNote) {
        m_codeNote = code;
        m_texteNote.clear();
        std::ifstream fichier(CheminNoteClient(m_ctx, s(code)), std::ios::binary);
        m_noteExiste = bool(fichier);
        if (m_noteExiste) {
            // Read in binary so that the bytes come unchanged, then converted from CP1252 to UTF-8
            // before making a QString, since accented letters would otherwise be misread.
            std::string octets((std::istreambuf_iterator<char>(fichier)), std::istreambuf_iterator<char>());
            m_texteNote = q(cp1252VersUtf8(octets)).replace(QStringLiteral("\r\n"), QStringLiteral("\n"));
            TxtNote->setPlainText(m_texteNote);
            const QSize zone = TList1->viewport()->size();
            TxtNote->resize(std::min(zone.width() / 2, PixelsDeTwips(6000)),
                            std::min(PixelsDeTwips(2000), zone.height()));
        }
    }
    if (!m_noteExiste) {
        TxtNote->hide();
        return;
    }
    // Beside the pointer, never beyond the grid's right or bottom edge.
    const QSize zone = TList1->viewport()->size();
    const int marge = PixelsDeTwips(350);
    int x = position.x() + PixelsDeTwips(50), y = position.y() + PixelsDeTwips(50);
    // The upper limit is applied first and 0 last, so that a note too large for the viewport
    // starts at its left or top edge. With a viewport 800 wide, a note 300 wide and a margin of
    // 20, x goes no further than 480.
    x = std::max(0, std::min(x, zone.width() - TxtNote->width() - marge));
    y = std::max(0, std::min(y, zone.height() - TxtNote->height() - marge));
    TxtNote->move(x, y);
    TxtNote->show();
}

// ---- the four actions ----

void Frm_Repertoire::imprimer()
{
    // With the preview in view this button reads "Liste": it goes back to the grid and prints
    // nothing. This test must come before the selection is looked at.
    if (VSPrinter1->isVisible()) {
        AfficherListeRepertoire(true);
        return;
    }
    const std::vector<int> lignes = TList1->LignesSelectionnees();
    if (lignes.empty()) return;
    AfficherListeRepertoire(false);
    QApplication::setOverrideCursor(Qt::WaitCursor);
    // The cursor is restored on every way out of the method, by the guard's destruction.
    const auto retablir = qScopeGuard([] { QApplication::restoreOverrideCursor(); });
    // The picture column is left out, so a printed row has five cells. The number of cells here,
    // of widths and headings in CommencerTableau, and the heading range 1 to 5 below must change
    // together.
    std::vector<QStringList> corps;
    for (const int l : lignes)
        corps.push_back({TList1->Texte(1, l), TList1->Texte(3, l), TList1->Texte(4, l), TList1->Texte(5, l),
                         TList1->Texte(6, l)});
    // The title is typed words: a "|" in it must not split the page header.
    QString entete = m_titre;
    entete.replace('|', '/');
    PreparerImpression(m_ctx, *m_document, QStringLiteral("2cm"), 1, false, entete + QStringLiteral("||Page %d"));
    m_document->CommencerDocument();
    const QString police = q(m_ctx.PoliceImpression);
    m_document->DefinirPolice(PoliceDocument{police, 10, true, false, false});
    m_document->CommencerTableau(QStringLiteral("^2cm|^6.2cm|^6.3cm|^6.2cm|^6.3cm"),
                                 QStringLiteral("Code|Nom|Adresse|Téléphones/Mail|Autres"), std::move(corps));
    ProprietesCellule tout;
    tout.police = police;
    tout.taille = 10;
    tout.gras = false;
    tout.couleurTexte = QColor(Qt::black);
    tout.fond = QColor(Qt::white);
    tout.alignement = Qt::AlignLeft | Qt::AlignTop;
    // The general style goes on the whole table first; the code column and the heading row are
    // then set over it. Applied in another order, it would cover their bold and background.
    m_document->DefinirTableau(tout);
    const int n = m_document->LignesTableau();
    ProprietesCellule code;
    code.gras = true;
    code.fond = kFond;
    code.alignement = Qt::AlignLeft | Qt::AlignVCenter;
    // Cells are given as first row, first column, last row, last column. Row 0 is the heading, so
    // the codes run from row 1 to n.
    m_document->DefinirCellules(1, 1, n, 1, code);
    ProprietesCellule tete;
    tete.gras = true;
    tete.fond = couleurDe(m_ctx.DossierCommercialCourant.CouleurFond);
    tete.couleurTexte = couleurDe(m_ctx.DossierCommercialCourant.CouleurTexte);
    tete.alignement = Qt::AlignHCenter | Qt::AlignVCenter;
    m_document->DefinirCellules(0, 1, 0, 5, tete);
    m_document->DefinirBordureTableau(2);
    m_document->TerminerTableau();
    m_document->TerminerDocument();
    VSPrinter1->Rafraichir();
    VSPrinter1->setFocus();
}

void Frm_Repertoire::exporter()
{
    // Unlike printing and labels, the export does not toggle: it always brings the list back, then
    // works on its selection.
    AfficherListeRepertoire(true);
    const std::vector<std::string> codes = codesSelectionnes();
    if (codes.empty()) return;
    std::filesystem::path chemin;
    QApplication::setOverrideCursor(Qt::WaitCursor);
    const Resultat r = ExporterRepertoire(m_ctx, codes, chemin);
    // The normal cursor returns before either message is shown, so the user does not answer a box
    // under the wait cursor.
    QApplication::restoreOverrideCursor();
    if (r) {
        AfficherErreur(this, m_ctx, *r);
        return;
    }
    AfficherBoiteMessage(this,
                         QStringLiteral("Le fichier  « ") + QString::fromStdString(chemin.string())
                             + QStringLiteral(" » vient d'être créé"),
                         64, QString());
}

// Lays out one label per selected row, in the order of the selection. As in imprimer, a click
// while the preview is in view only goes back to the list.
void Frm_Repertoire::etiquettes()
{
    if (VSPrinter1->isVisible()) {
        AfficherListeRepertoire(true);
        return;
    }
    const std::vector<int> lignes = TList1->LignesSelectionnees();
    if (lignes.empty()) return;
    {
        // A sheet that could not be read is said by the dialog: no labels
        // are laid out on a format other than the user's.
        Frm_Format_etiquette dialogue(m_ctx, this);
        if (!dialogue.formatLu()) return;
        // The answer is not consulted: the format is read again from storage below. OK has already
        // written the new values by then, and "Annuler" leaves the sheet as last saved, so the
        // labels follow the stored format in both cases.
        dialogue.exec();
    }
    AfficherListeRepertoire(false);
    QApplication::setOverrideCursor(Qt::WaitCursor);
    const auto retablir = qScopeGuard([] { QApplication::restoreOverrideCursor(); });
    Enr_FormatEtiquette format;
    if (!appelerNoyau(this, m_ctx, [&] { return LireFormatEtiquette(m_ctx, format); })) return;
    // Sizes are in millimetres, and 8 are taken off each way to keep the text away from the
    // label's edges. A label of 70 by 37 leaves 62 by 29.
    const int largeur = ArrondiPair(format.Largeur - 8);
    const int hauteur = ArrondiPair(format.Hauteur - 8);
    PreparerImpression(m_ctx, *m_document, QStringLiteral("1cm"), 1, true);
    m_document->CommencerDocument();
    m_document->DefinirAlignement(Alignement::GaucheHaut);
    m_document->DefinirCouleurTexte(Qt::black);
    const QString police = q(m_ctx.PoliceImpression);
    // The places are computed for all labels at once, one per selected row and in the same order,
    // so places[i] goes with lignes[i].
    const std::vector<PlaceEtiquette> places = PlacerEtiquettes(format, int(lignes.size()));
    for (std::size_t i = 0; i < lignes.size(); ++i) {
        // Pages are only ever added, so this counts on places that come in increasing page order.
        // The loop, and not a single test, also allows for a first label that is not on page 1.
        const PlaceEtiquette& p = places[i];
        while (m_document->Page() < p.page) m_document->NouvellePage();
        const int l = lignes[i];
        m_document->DefinirPolice(PoliceDocument{police, 6, false, false, false});
        // Dividing by 10 turns millimetres into centimetres. The code is a strip 3 mm high, from 1
        // mm above the label's origin to 2 mm below it, exactly where the name and address begin.
        // These take the height less 2 mm: with 29, a frame of 2.7 cm.
        m_document->TexteDansCadre(TList1->Texte(1, l), p.x / 10.0, (p.y - 1) / 10.0, largeur / 10.0, 0.3);
        m_document->DefinirPolice(PoliceDocument{police, double(format.TaillePolice), false, false, false});
        m_document->TexteDansCadre(TList1->Texte(3, l) + '\n' + TList1->Texte(4, l), p.x / 10.0, (p.y + 2) / 10.0,
                                   largeur / 10.0, (hauteur - 2) / 10.0);
    }
    m_document->TerminerDocument();
    VSPrinter1->Rafraichir();
}

void Frm_Repertoire::envoyerCourriel()
{
    std::vector<std::string> adresses;
    if (!appelerNoyau(this, m_ctx, [&] { return CourrielsRepertoire(m_ctx, codesSelectionnes(), adresses); })) return;
    if (adresses.empty()) {
        AfficherMessage(this, m_ctx, kMsgAucuneAdresse);
        return;
    }
    // This is only a notice: with several recipients the message is shown and the sending goes on.
    if (adresses.size() > 1) AfficherMessage(this, m_ctx, kMsgPlusieursDestinataires);
    QStringList liste;
    for (const std::string& a : adresses) liste << q(a);
    // The count goes into the error with its plural, "1 destinataire" or "3 destinataires", since
    // the message text does not agree by itself.
    if (!OuvrirCourriels(liste))
        AfficherErreur(this, m_ctx,
                       ErreurHP2(kHp2MessagerieNonOuverte, {std::to_string(adresses.size()) +
                                                            (adresses.size() > 1 ? " destinataires" : " destinataire")}));
}

// ---- events ----

void Frm_Repertoire::showEvent(QShowEvent* evenement)
{
    QWidget::showEvent(evenement);
    // The viewport has its real width only once the window is shown, so the widths worked out
    // earlier must be redone here, as after each resize.
    ajusterColonnes();
    SuivreActivationCadre(*this, [this] { activer(); });
    if (m_premiereActivation) QTimer::singleShot(0, this, [this] { activer(); });
}

void Frm_Repertoire::closeEvent(QCloseEvent* evenement)
{
    // The hint written in the main window by activer belongs to this window, so it is erased when
    // the window closes.
    if (HoteFenetres* h = HotePrincipal()) h->ecrireIndication(QString());
    evenement->accept();
}

void Frm_Repertoire::resizeEvent(QResizeEvent* evenement)
{
    QWidget::resizeEvent(evenement);
    ajusterColonnes();
}

bool Frm_Repertoire::eventFilter(QObject* objet, QEvent* evenement)
{
    const QEvent::Type type = evenement->type();
    // The tabs' fields are watched from their making, before the grid exists.
    if (!TList1 || !VSPrinter1) return QWidget::eventFilter(objet, evenement);
    // Ctrl+K from the fields and the window as from the grid.
    if (m_comportementListe && m_comportementListe->exporterSurCtrlK(*evenement)) return true;
    // The search box gets the default button back for its tab and is left with its cursor where it
    // was; other line edits have their text selected, after the event, as in the label dialog.
    if (objet == Extrait && type == QEvent::FocusIn) {
        for (QPushButton* b : {AfficherQualite, AfficherType, AfficherArticle, AfficherCotisation}) b->setDefault(false);
        Rechercher->setDefault(true);
    } else if (type == QEvent::FocusIn) {
        if (auto* e = qobject_cast<QLineEdit*>(objet)) QTimer::singleShot(0, e, &QLineEdit::selectAll);
    }
    return QWidget::eventFilter(objet, evenement);
}
