/*
 * Runs the article window as two states switched by m_enSaisie: browsing, where typing a code
 * looks the article up and shows it, and entry, where the fields are open and only Valider or
 * Abandonner leads out. m_numero links the two: 0 means no article, a number up to NombreArticles
 * an existing one, and one above it an article being created. codeChange sets it from the typed
 * code and ajouter from the count; PasserEnSaisie then opens the entry and ReinitialiserFenetre
 * closes it and blanks the form. Each DebuterSaisie on the shared context must be matched by one
 * TerminerSaisie, which m_enSaisie keeps track of.
 */
#include "sales/ui/gestion_articles.h"

#include "common/texte.h"
#include "ledger/ui/feuille_popup_menus.h"
#include "platform/appel_noyau.h"
#include "platform/controles_saisie.h"
#include "platform/fenetre_fille.h"
#include "platform/message_box.h"
#include "platform/recherche_par_touche.h"
#include "sales/articles.h"
#include "sales/ui/champs_article.h"
#include "storage/contexte.h"
#include "storage/passage.h"
#include "storage/registre.h"

#include <QCheckBox>
#include <QCloseEvent>
#include <QComboBox>
#include <QHBoxLayout>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QToolButton>
#include <QVBoxLayout>

namespace {

QString q(const std::string& s) { return QString::fromStdString(s); }
QString qt(const std::string& s) { return QString::fromStdString(droiteSansBlancs(s)); }
std::string s(const QString& t) { return t.toStdString(); }
const QString kFondCode = QStringLiteral("background-color: rgb(255, 233, 186)");

} // namespace

GestionArticles::GestionArticles(Contexte& ctx, QWidget* parent) : QWidget(parent), m_ctx(ctx)
{
    setObjectName(QStringLiteral("Gestion_articles"));
    setWindowTitle(QStringLiteral("Gestion des articles - Dossier ") + qt(ctx.DossierCommercialCourant.Code));
    Feuille_PopUpMenus& f = Feuille_PopUpMenus::charger(ctx);
    setWindowIcon(f.icone(QStringLiteral("IconeEtatDuStock")));
    auto* racine = new QVBoxLayout(this);

    auto* haut = new QHBoxLayout;
    auto* lCode = new QLabel(QStringLiteral("Code"), this);
    CodeArticle = new QComboBox(this);
    CodeArticle->setObjectName(QStringLiteral("CodeArticle"));
    CodeArticle->setEditable(true);
    // Typed text never enters the list by itself; only remplirCodes and valider add codes.
    CodeArticle->setInsertPolicy(QComboBox::NoInsert);
    CodeArticle->lineEdit()->setMaxLength(8);
    CodeArticle->lineEdit()->setValidator(new ValidateurMajuscules(CodeArticle));
    CodeArticle->setAccessibleName(QStringLiteral("Code"));
    lCode->setBuddy(CodeArticle);
    InterroArticle = new QToolButton(this);
    InterroArticle->setObjectName(QStringLiteral("InterroArticle"));
    InterroArticle->setIcon(f.icone(QStringLiteral("Chercher")));
    InterroArticle->setToolTip(QStringLiteral("Rechercher un article (F9)"));
    InterroArticle->setAccessibleName(InterroArticle->toolTip());
    Cmd_Ajouter = BoutonSaisie(this, "Cmd_Ajouter", QStringLiteral("&Ajouter (+)"));
    Cmd_Modifier = BoutonSaisie(this, "Cmd_Modifier", QStringLiteral("&Modifier"));
    Cmd_Quitter = BoutonSaisie(this, "Cmd_Quitter", QStringLiteral("Fermer"));
    haut->addWidget(lCode);
    haut->addWidget(CodeArticle);
    haut->addWidget(InterroArticle);
    haut->addStretch();
    for (QPushButton* b : {Cmd_Ajouter, Cmd_Modifier, Cmd_Quitter}) haut->addWidget(b);
    racine->addLayout(haut);

    auto* ligneCode = new QHBoxLayout;
    auto* lNouveau = new QLabel(QStringLiteral("&Code"), this);
    CodeNouveauArticle = ChampSaisie(this, "CodeNouveauArticle", 8, true);
    CodeNouveauArticle->setStyleSheet(kFondCode);
    CodeNouveauArticle->setAccessibleName(QStringLiteral("Code de l'article"));
    lNouveau->setBuddy(CodeNouveauArticle);
    ligneCode->addWidget(lNouveau);
    ligneCode->addWidget(CodeNouveauArticle);
    ligneCode->addStretch();
    racine->addLayout(ligneCode);
    Champs = new ChampsArticle(ctx, 1000000.0, this);
    racine->addWidget(Champs);

    auto* bas = new QHBoxLayout;
    Check_EnVente = new QCheckBox(QStringLiteral("En vente"), this);
    Check_EnVente->setObjectName(QStringLiteral("Check_EnVente"));
    Check_EnVente->setAccessibleName(Check_EnVente->text());
    Cmd_Valider = BoutonSaisie(this, "Cmd_Valider", QStringLiteral("&Valider"));
    Cmd_Abandonner = BoutonSaisie(this, "Cmd_Abandonner", QStringLiteral("A&bandonner"));
    bas->addWidget(Check_EnVente);
    bas->addStretch();
    bas->addWidget(Cmd_Valider);
    bas->addWidget(Cmd_Abandonner);
    racine->addLayout(bas);

    connect(CodeArticle, &QComboBox::editTextChanged, this, [this] { codeChange(); });
    connect(Cmd_Ajouter, &QPushButton::clicked, this, &GestionArticles::ajouter);
    connect(Cmd_Modifier, &QPushButton::clicked, this, &GestionArticles::modifier);
    connect(Cmd_Valider, &QPushButton::clicked, this, &GestionArticles::valider);
    connect(Cmd_Abandonner, &QPushButton::clicked, this, &GestionArticles::abandonner);
    connect(InterroArticle, &QToolButton::clicked, this, &GestionArticles::chercher);
    connect(Cmd_Quitter, &QPushButton::clicked, this, &QWidget::close);
    DefinirTailleFenetre(this, {});
    DefinirBoutonAnnuler(this, Cmd_Quitter);

    remplirCodes();
    // ReinitialiserFenetre ends an entry only when m_enSaisie is set, so both are set here and the
    // call below closes the pair and leaves the window browsing.
    DebuterSaisie(m_ctx, kSaisieDocument);
    m_enSaisie = true;
    ReinitialiserFenetre();
    // Installed last, because findChildren sees only the widgets that exist now, including those
    // nested in Champs. A widget added later would miss the keyboard handling of eventFilter.
    for (QWidget* w : findChildren<QWidget*>()) w->installEventFilter(this);
}

// Covers a window destroyed without passing through closeEvent, for instance with its parent: the
// entry would otherwise stay open in the context.
GestionArticles::~GestionArticles()
{
    if (m_enSaisie) TerminerSaisie(m_ctx, kSaisieDocument);
}

void GestionArticles::remplirCodes()
{
    // A list that cannot be read is said and offers nothing, never the part
    // read before the failure: the codes can still be typed.
    std::vector<std::string> codes;
    if (!appelerNoyau(this, m_ctx, [&] { return RemplirCodesArticles(m_ctx, true, codes); })) codes.clear();
    // Adding the first item to an empty editable combo box puts its text in the edit field.
    // Without the blocker, filling the list would start lookups through codeChange.
    const QSignalBlocker bloque(CodeArticle);
    CodeArticle->clear();
    for (const std::string& c : codes) CodeArticle->addItem(q(c));
    CodeArticle->setEditText(QString());
}

// Runs at each change of the code text, so a code typed letter by letter is looked up at each
// letter. During an entry it stops before the lookup, which would replace m_numero and the fields
// being edited.
void GestionArticles::codeChange()
{
    Cmd_Ajouter->setDefault(false);
    Cmd_Modifier->setDefault(false);
    if (m_enSaisie) return;
    Cmd_Modifier->setEnabled(Cmd_Quitter->isEnabled());
    if (CodeArticle->currentText().isEmpty()) Cmd_Ajouter->setDefault(true);
    // A lookup or a record that cannot be read is said, and the form stays
    // empty: nothing to modify.
    m_numero = 0;
    Enr_Article a;
    // An empty Resultat means success. A code that is not found is a success with m_numero at 0,
    // so the form is blanked with no message, whereas a failure returns early and makes lu false.
    const bool lu = appelerNoyau(this, m_ctx, [&]() -> Resultat {
        if (Resultat r = TrouverArticle(m_ctx, s(CodeArticle->currentText()), m_numero)) return r;
        return m_numero != 0 ? LireArticle(m_ctx, m_numero, a) : Resultat{};
    });
    if (lu && m_numero != 0) {
        Cmd_Modifier->setDefault(true);
        CodeNouveauArticle->setText(qt(a.Code));
        Champs->afficher(a);
        Check_EnVente->setChecked(ArticleEnVente(a));
    } else {
        // Needed when the code was found but its record could not be read: m_numero would
        // otherwise still name an article that is not on screen.
        m_numero = 0;
        CodeNouveauArticle->clear();
        Champs->effacer();
        Check_EnVente->setChecked(true);
        Cmd_Modifier->setEnabled(false);
    }
}

// Derives which controls are enabled from m_enSaisie and m_numero, so both must be set before the
// call.
void GestionArticles::appliquerMode()
{
    const bool e = m_enSaisie;
    // With 120 articles, a new one has number 121, and 121 > 120 opens its code field. Article 57
    // keeps its code locked while its other fields can be edited.
    const bool nouveau = e && m_numero > m_ctx.NombreArticles;
    for (QWidget* w : std::initializer_list<QWidget*>{CodeArticle, InterroArticle, Cmd_Ajouter, Cmd_Quitter})
        w->setEnabled(!e);
    Cmd_Modifier->setEnabled(!e && m_numero != 0);
    CodeNouveauArticle->setEnabled(nouveau);
    Champs->setEnabled(e);
    Check_EnVente->setEnabled(e);
    Cmd_Valider->setEnabled(e);
    Cmd_Abandonner->setEnabled(e);
    Cmd_Valider->setDefault(e);
    DefinirBoutonAnnuler(this, e ? Cmd_Abandonner : Cmd_Quitter);
}

// Returns to browsing from either state. Emptying a filled code box fires codeChange with the flag
// already down, while the browsing buttons are still disabled from the entry; appliquerMode
// therefore comes after it to set them right.
void GestionArticles::ReinitialiserFenetre()
{
    if (m_enSaisie) TerminerSaisie(m_ctx, kSaisieDocument);
    m_enSaisie = false;
    m_numero = 0;
    CodeArticle->setEditText(QString());
    CodeNouveauArticle->clear();
    Champs->effacer();
    Check_EnVente->setChecked(true);
    appliquerMode();
    Cmd_Ajouter->setDefault(true);
}

// The caller must have set m_numero first. Focus goes to the code of a new article, or to the
// designation when the code is locked.
void GestionArticles::PasserEnSaisie()
{
    DebuterSaisie(m_ctx, kSaisieDocument);
    m_enSaisie = true;
    appliquerMode();
    if (CodeNouveauArticle->isEnabled()) CodeNouveauArticle->setFocus();
    else Champs->DesignationArticle->setFocus();
}

void GestionArticles::ajouter()
{
    // SaisieEnCours belongs to the shared context, so an entry open in another window also blocks
    // this one. The test comes before the reset, which leaves the form untouched on refusal.
    if (m_ctx.SaisieEnCours != 0) {
        AfficherMessage(this, m_ctx, kMsgArticleSaisieEnCours);
        CodeArticle->setFocus();
        return;
    }
    ReinitialiserFenetre();
    // The new article's number follows the file's count: a count that could
    // not be read would write over an article.
    if (!appelerNoyau(this, m_ctx, [&] { return OuvrirFichier(m_ctx, Fic_Articles); })) {
        CodeArticle->setFocus();
        return;
    }
    FermerFichier(m_ctx, Fic_Articles);
    // Set after ReinitialiserFenetre, which puts m_numero back to 0.
    m_numero = static_cast<int16_t>(m_ctx.NombreArticles + 1);
    PasserEnSaisie();
}

void GestionArticles::modifier()
{
    if (m_numero == 0) return;
    if (m_ctx.SaisieEnCours != 0) {
        AfficherMessage(this, m_ctx, kMsgArticleSaisieEnCours);
        CodeArticle->setFocus();
        return;
    }
    // An article shown without its accounts is read again: edited as shown,
    // its accounts would be saved empty.
    if (!Champs->complet()) codeChange();
    // Tested again because the new read may have failed, in which case codeChange has set m_numero
    // to 0.
    if (m_numero == 0 || !Champs->complet()) return;
    PasserEnSaisie();
}

// The search answers through the context: ModeRecherche tells it what to look for and is put back
// afterwards, and an empty CodeChoisi means nothing was chosen.
void GestionArticles::chercher()
{
    CodeArticle->setFocus();
    m_ctx.ModeRecherche = kRechercheArticlesTous;
    int16_t touche = kToucheArticles;
    RechercherParTouche(m_ctx, touche, this);
    m_ctx.ModeRecherche = kRechercheAucune;
    if (m_ctx.CodeChoisi.empty()) return;
    // Changing the text runs codeChange at once, so the article is loaded before modifier looks at
    // m_numero. If the text was already this code, no signal fires and the article loaded earlier
    // serves.
    CodeArticle->setEditText(q(m_ctx.CodeChoisi));
    modifier();
}

void GestionArticles::valider()
{
    SaisieArticle saisie;
    saisie.code = s(CodeNouveauArticle->text().toUpper());
    Enr_Article a;
    Champs->lire(a, saisie.comptes);
    saisie.designation = a.Designation;
    saisie.prixTTC = a.PrixTTC;
    saisie.rangTVA = a.CodeTVA;
    saisie.poids = a.PoidsUnitaire;
    saisie.enVente = Check_EnVente->isChecked();
    // Decided before saving, since the comparison would turn false if the save raised
    // NombreArticles to include the new article.
    const bool nouveau = m_numero > m_ctx.NombreArticles;
    ChampArticle champ = ChampArticle::Aucun;
    int indice = 0;
    // A copy is handed over, so a refused save leaves m_numero as it was and the next attempt is
    // still seen as the same new or existing article.
    int16_t numero = m_numero;
    // A non-empty result is a refusal: it is shown, focus goes to the field named by champ and
    // indice, and the entry stays open with what was typed.
    if (const Resultat r = ValiderArticle(m_ctx, saisie, numero, champ, indice)) {
        AfficherErreur(this, m_ctx, *r);
        if (champ == ChampArticle::Code) CodeNouveauArticle->setFocus();
        else Champs->focaliser(champ, indice);
        return;
    }
    if (nouveau) {
        const QSignalBlocker bloque(CodeArticle);
        CodeArticle->addItem(qt(ajusterTexte(saisie.code, 8)));
    }
    ReinitialiserFenetre();
}

void GestionArticles::abandonner() { ReinitialiserFenetre(); }

// Sees the keys of the child widgets before they do. Returning true keeps a key from the widget.
bool GestionArticles::eventFilter(QObject* objet, QEvent* evenement)
{
    // The code combo box takes Escape for itself: the window's cancel button gets it first.
    if (evenement->type() == QEvent::ShortcutOverride && static_cast<QKeyEvent*>(evenement)->key() == Qt::Key_Escape) {
        // Accepting the override makes Qt send Escape on as an ordinary key press, which is
        // swallowed below so that one press cancels only once.
        evenement->accept();
        QPushButton* annuler = m_enSaisie ? Cmd_Abandonner : Cmd_Quitter;
        if (annuler->isEnabled()) annuler->click();
        return true;
    }
    if (evenement->type() == QEvent::KeyPress) {
        auto* k = static_cast<QKeyEvent*>(evenement);
        if (k->key() == Qt::Key_Escape) return true;   // acted on at its shortcut override
        // During an entry the plus sign is left to the fields as an ordinary character.
        if (k->text() == QStringLiteral("+") && Cmd_Ajouter->isEnabled() && !m_enSaisie) {
            ajouter();
            return true;
        }
        // Enter on a button is left to that button. Elsewhere it validates the entry, else
        // modifies the article shown, else starts a new one if the code is empty; with an unknown
        // code it does nothing.
        if ((k->key() == Qt::Key_Return || k->key() == Qt::Key_Enter) && !qobject_cast<QPushButton*>(objet)
            && !qobject_cast<QToolButton*>(objet)) {
            if (m_enSaisie) valider();
            else if (Cmd_Modifier->isEnabled()) modifier();
            else if (CodeArticle->currentText().isEmpty()) ajouter();
            return true;
        }
    }
    return QWidget::eventFilter(objet, evenement);
}

// The window refuses to close during an entry, which must first be validated or abandoned.
void GestionArticles::closeEvent(QCloseEvent* evenement)
{
    if (m_enSaisie) evenement->ignore();
    else evenement->accept();
}
