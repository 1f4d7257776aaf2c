/*
 * Runs the window in which a stock movement is added or changed together with its article. The
 * window has two modes, told apart by m_enSaisie: outside keying the number and the Ajouter,
 * Modifier and Quitter buttons answer, and PasserEnSaisie swaps them for the other boxes once
 * ajouter or modifier has settled the number. Leaving the code field or typing "*" loads m_article
 * and fills Champs, while the quantity and direction keep m_quantite, from which the new stock is
 * worked out. valider gathers the boxes into a SaisieMouvement, and ReinitialiserFenetre goes back
 * to the first mode after a save or an abandon. DebuterSaisie and TerminerSaisie must stay paired,
 * and m_enSaisie records that an end is still owed.
 */
#include "sales/ui/mouvements_stock.h"

#include "common/texte.h"
#include "ledger/ui/feuille_popup_menus.h"
#include "platform/appel_noyau.h"
#include "platform/controles_saisie.h"
#include "platform/fenetre_fille.h"
#include "platform/fenetres.h"
#include "platform/message_box.h"
#include "platform/recherche_par_touche.h"
#include "sales/mouvements_stock.h"
#include "sales/ui/champs_article.h"
#include "storage/catalogues.h"
#include "storage/contexte.h"
#include "storage/passage.h"
#include "storage/registre.h"

#include <QButtonGroup>
#include <QCloseEvent>
#include <QComboBox>
#include <QGridLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QMdiArea>
#include <QMdiSubWindow>
#include <QPushButton>
#include <QRadioButton>
#include <QRegularExpressionValidator>
#include <QTimer>
#include <QToolButton>
#include <QVBoxLayout>

#include <cmath>

namespace {

QString q(const std::string& s) { return QString::fromStdString(s); }
QString qt(const std::string& s) { return QString::fromStdString(droiteSansBlancs(s)); }
std::string s(const QString& t) { return t.toStdString(); }
// Exclusive bound on the absolute value of a quantity or a unit cost: 99999.99 is kept, 100000 is
// put back to 0. ChampsArticle is given the same bound.
constexpr double kLimiteMouvement = 100000.0;
constexpr int kHp2AideCodeArticle = 68;

QString montant(double v) { return q(FormaterNombre(v, "#####0.00")); }

} // namespace

MouvementsStock::MouvementsStock(Contexte& ctx, QWidget* parent) : QWidget(parent), m_ctx(ctx)
{
    setObjectName(QStringLiteral("MouvementsStock"));
    setWindowTitle(QStringLiteral("Gestion des entrées-sorties de stock - Dossier ")
                   + qt(ctx.DossierCommercialCourant.Code));
    Feuille_PopUpMenus& f = Feuille_PopUpMenus::charger(ctx);
    setWindowIcon(f.icone(QStringLiteral("IconeMvtStock")));
    auto* racine = new QVBoxLayout(this);

    auto* haut = new QHBoxLayout;
    auto* lNumero = new QLabel(QStringLiteral("&N°"), this);
    Numero = ChampSaisie(this, "Numero", 5, false);
    Numero->setAccessibleName(QStringLiteral("Numéro du mouvement"));
    // Digits or nothing: an empty number has to be accepted, since it is what makes Ajouter the
    // default button. The pattern sets no upper value, so modifier does the range check.
    Numero->setValidator(new QRegularExpressionValidator(QRegularExpression(QStringLiteral("\\d*")), Numero));
    lNumero->setBuddy(Numero);
    Ajouter = BoutonSaisie(this, "Ajouter", QStringLiteral("&Ajouter (+)"));
    Modifier = BoutonSaisie(this, "Modifier", QStringLiteral("&Modifier"));
    Quitter = BoutonSaisie(this, "Quitter", QStringLiteral("Fermer"));
    haut->addWidget(lNumero);
    haut->addWidget(Numero);
    haut->addStretch();
    for (QPushButton* b : {Ajouter, Modifier, Quitter}) haut->addWidget(b);
    racine->addLayout(haut);

    auto* cadreArticle = new QGroupBox(QStringLiteral("Article"), this);
    auto* va = new QVBoxLayout(cadreArticle);
    auto* ligneCode = new QHBoxLayout;
    auto* lCode = new QLabel(QStringLiteral("&Code"), cadreArticle);
    CodeArticle = new QComboBox(cadreArticle);
    CodeArticle->setObjectName(QStringLiteral("CodeArticle"));
    CodeArticle->setEditable(true);
    // Return on a typed code would otherwise add it to the list. Codes enter the list through
    // remplirCodes and, for an article just created, through valider.
    CodeArticle->setInsertPolicy(QComboBox::NoInsert);
    CodeArticle->lineEdit()->setMaxLength(8);
    CodeArticle->lineEdit()->setValidator(new ValidateurMajuscules(CodeArticle));
    CodeArticle->setAccessibleName(QStringLiteral("Code de l'article"));
    lCode->setBuddy(CodeArticle);
    InterroArticle = new QToolButton(cadreArticle);
    InterroArticle->setObjectName(QStringLiteral("InterroArticle"));
    InterroArticle->setIcon(f.icone(QStringLiteral("Chercher")));
    InterroArticle->setToolTip(QStringLiteral("Rechercher un article (F9)"));
    InterroArticle->setAccessibleName(InterroArticle->toolTip());
    ligneCode->addWidget(lCode);
    ligneCode->addWidget(CodeArticle);
    ligneCode->addWidget(InterroArticle);
    ligneCode->addStretch();
    va->addLayout(ligneCode);
    Champs = new ChampsArticle(ctx, kLimiteMouvement, cadreArticle);
    va->addWidget(Champs);
    racine->addWidget(cadreArticle);

    auto* cadreMvt = new QGroupBox(QStringLiteral("Mouvement de stock"), this);
    auto* g = new QGridLayout(cadreMvt);
    OptionEntree = new QRadioButton(QStringLiteral("Entrée de stock"), cadreMvt);
    OptionEntree->setObjectName(QStringLiteral("OptionEntreeSortie0"));
    OptionSortie = new QRadioButton(QStringLiteral("Sortie de stock (*)"), cadreMvt);
    OptionSortie->setObjectName(QStringLiteral("OptionEntreeSortie1"));
    for (QRadioButton* o : {OptionEntree, OptionSortie}) o->setAccessibleName(o->text());
    g->addWidget(OptionEntree, 0, 0, 1, 2);
    g->addWidget(OptionSortie, 1, 0, 1, 2);
    // Puts a label in the grid and its field in the next column. The label text, less its "&" and
    // outer blanks, becomes the accessible name: "&Libellé du mouvement " is read out as "Libellé
    // du mouvement".
    const auto etiquette = [&](const QString& texte, QWidget* champ, int ligne, int colonne) {
        auto* l = new QLabel(texte, cadreMvt);
        l->setBuddy(champ);
        champ->setAccessibleName(QString(texte).remove(QLatin1Char('&')).trimmed());
        g->addWidget(l, ligne, colonne);
        g->addWidget(champ, ligne, colonne + 1);
    };
    Quantite = ChampSaisie(cadreMvt, "Quantite", 12, false);
    etiquette(QStringLiteral("Quantité"), Quantite, 0, 2);
    DateMvt = ChampSaisie(cadreMvt, "DateMvt", 10, false);
    etiquette(QStringLiteral("&Date"), DateMvt, 1, 2);
    LibelleMvt = ChampSaisie(cadreMvt, "LibelleMvt", 40, false);
    etiquette(QStringLiteral("&Libellé du mouvement "), LibelleMvt, 2, 0);
    CoutUnitaire = ChampSaisie(cadreMvt, "CoutUnitaire", 12, false);
    ActiverConversionDevise(ctx, CoutUnitaire, "#0.00");
    etiquette(QStringLiteral("Coût &unitaire"), CoutUnitaire, 2, 2);
    auto* lStock = new QLabel(QStringLiteral("Nouveau stock"), cadreMvt);
    EnStock = new QLabel(cadreMvt);
    EnStock->setObjectName(QStringLiteral("EnStock"));
    EnStock->setAccessibleName(lStock->text());
    g->addWidget(lStock, 3, 2);
    g->addWidget(EnStock, 3, 3);
    racine->addWidget(cadreMvt);

    Label1 = new QLabel(q(TexteMessage(ctx, kHp2AideCodeArticle, "", "")), this);
    Label1->setObjectName(QStringLiteral("Label1"));
    Label1->setWordWrap(true);
    racine->addWidget(Label1);
    auto* bas = new QHBoxLayout;
    Valider = BoutonSaisie(this, "Valider", QStringLiteral("&Valider"));
    Abandonner = BoutonSaisie(this, "Abandonner", QStringLiteral("A&bandonner"));
    bas->addStretch();
    bas->addWidget(Valider);
    bas->addWidget(Abandonner);
    racine->addLayout(bas);

    connect(Ajouter, &QPushButton::clicked, this, &MouvementsStock::ajouter);
    connect(Modifier, &QPushButton::clicked, this, &MouvementsStock::modifier);
    connect(Valider, &QPushButton::clicked, this, &MouvementsStock::valider);
    connect(Abandonner, &QPushButton::clicked, this, &MouvementsStock::abandonner);
    connect(Quitter, &QPushButton::clicked, this, &QWidget::close);
    // Return, loss of focus and a choice in the list all lead to codeQuitte, sometimes one after
    // the other for the same code. m_codeLu makes the second call return early, so the article is
    // not read twice.
    connect(CodeArticle->lineEdit(), &QLineEdit::editingFinished, this, &MouvementsStock::codeQuitte);
    connect(CodeArticle, &QComboBox::activated, this, [this] { codeQuitte(); });
    connect(InterroArticle, &QToolButton::clicked, this, [this] {
        RechercherPourChamp(m_ctx, CodeArticle->lineEdit(), kToucheArticles, kRechercheArticlesEnVente);
    });
    // textChanged, not textEdited: a text set by the program must recompute m_quantite as well as
    // one typed by the user.
    connect(Quantite, &QLineEdit::textChanged, this, &MouvementsStock::quantiteChangee);
    // One of the two radio buttons is enough: checking OptionSortie unchecks OptionEntree, which
    // raises this signal too.
    connect(OptionEntree, &QRadioButton::toggled, this, &MouvementsStock::quantiteChangee);
    connect(Numero, &QLineEdit::textChanged, this, [this](const QString& t) {
        Modifier->setDefault(!t.isEmpty());
        Ajouter->setDefault(t.isEmpty());
    });
    // textEdited answers typing alone, so the "0" set below does not call this handler again, nor
    // do the amounts that modifier and ReinitialiserFenetre write.
    connect(CoutUnitaire, &QLineEdit::textEdited, this, [this](const QString& t) {
        if (!EstNumerique(s(t)) || std::fabs(LireMontant(s(t))) >= kLimiteMouvement) {
            CoutUnitaire->setText(QStringLiteral("0"));
            CoutUnitaire->selectAll();
        }
    });
    DefinirTailleFenetre(this, {});
    DefinirBoutonAnnuler(this, Quitter);

    remplirCodes();
    // The window starts by entering keying mode and leaving it at once: with m_enSaisie true,
    // ReinitialiserFenetre calls the TerminerSaisie that balances this call, then empties the
    // boxes and applies the first mode.
    DebuterSaisie(m_ctx, kSaisieDocument);
    m_enSaisie = true;
    ReinitialiserFenetre();
    // Must stay last. The search goes down through the children, so the line edit inside the combo
    // box and the boxes of Champs are covered; a widget created after this line would miss the
    // handling of Escape, Return and focus.
    for (QWidget* w : findChildren<QWidget*>()) w->installEventFilter(this);
}

MouvementsStock::~MouvementsStock()
{
    // closeEvent refuses to close during keying, but a parent that deletes its children does not
    // ask. Without this the context would stay in keying mode after the window is gone.
    if (m_enSaisie) TerminerSaisie(m_ctx, kSaisieDocument);
}

void MouvementsStock::remplirCodes()
{
    // A list that cannot be read is said and offers nothing, never the part
    // read before the failure: the codes can still be typed.
    std::vector<std::string> codes;
    if (!appelerNoyau(this, m_ctx, [&] { return RemplirCodesArticles(m_ctx, false, codes); })) codes.clear();
    // Clearing and filling move the current index, which would otherwise be signalled as if the
    // user had chosen a code.
    const QSignalBlocker bloque(CodeArticle);
    CodeArticle->clear();
    for (const std::string& c : codes) CodeArticle->addItem(q(c));
    // The first item added to an empty combo box becomes its current text, so the field is emptied
    // after the filling and not before.
    CodeArticle->setEditText(QString());
}

// Turns the typed quantity and the direction into the signed m_quantite, then shows the resulting
// stock: 12 gives 12 for an entry and -12 for a sortie. It runs at each change of the text or of
// the direction, so it also sees texts that are still being typed; an empty one is let through to
// LireMontant.
void MouvementsStock::quantiteChangee()
{
    const std::string t = s(Quantite->text());
    if (!t.empty() && !EstNumerique(t)) {
        // This setText raises textChanged, so the method has already run again on "0", with
        // m_quantite and the stock brought up to date, by the time it returns here. Going on would
        // overwrite them with the refused text.
        Quantite->setText(QStringLiteral("0"));
        Quantite->selectAll();
        return;
    }
    double v = LireMontant(t);
    if (std::fabs(v) >= kLimiteMouvement) {
        Quantite->setText(QStringLiteral("0"));
        Quantite->selectAll();
        return;
    }
    m_quantite = OptionSortie->isChecked() ? -v : v;
    AfficherNouveauStock();
}

void MouvementsStock::AfficherNouveauStock()
{
    // The stock of an article already counts the movement being modified, so its first quantity
    // comes out before the new one goes in. With a stock of 50 and an entry of 10 changed to 12,
    // the label shows 50 - 10 + 12 = 52. For a new movement m_quantiteInitiale is 0.
    EnStock->setText(q(FormaterNombre(m_article.Stock - m_quantiteInitiale + m_quantite, "###,##0.00")));
}

void MouvementsStock::codeQuitte()
{
    // A movement being modified keeps its article, so the code is looked up for a new one alone.
    if (!m_enSaisie || !m_nouveau) return;
    // Brought to at most eight capitals before the comparison with m_codeLu, so that "ab1" and
    // "AB1" count as the same code.
    CodeArticle->setEditText(CodeArticle->currentText().left(8).toUpper());
    Valider->setEnabled(true);
    // Left again with the same code (a box took the focus), the article shown
    // stays as the user may have changed it.
    if (!m_articleIllisible && m_codeLu && *m_codeLu == CodeArticle->currentText()) return;
    // Forgotten before the reading: if it fails, no code is marked as looked up and the next
    // departure from the field tries again.
    m_codeLu.reset();
    int16_t n = 0;
    // A code that no article has leaves n at 0 and the record otherwise as it was. The stock alone
    // must go, or the new stock would start from that of the article shown before.
    m_article.Stock = 0.0;
    // The lambda stops after the search when it failed or found nothing. Finding nothing returns
    // an empty result, which counts as success, so m_articleIllisible is set for real failures and
    // not for a code still to be created.
    m_articleIllisible = !appelerNoyau(this, m_ctx, [&]() -> Resultat {
        if (Resultat r = TrouverArticle(m_ctx, s(CodeArticle->currentText()), n); r || n == 0) return r;
        return LireArticle(m_ctx, n, m_article);
    });
    if (m_articleIllisible) {
        // The failed reading may have filled part of the record, so an empty one takes its place.
        m_article = Enr_Article{};
    } else if (n != 0) {
        Champs->afficher(m_article);
        // An article whose boxes could not all be filled is treated like one that could not be
        // read: valider comes back here instead of saving.
        m_articleIllisible = !Champs->complet();
    }
    if (!m_articleIllisible) m_codeLu = CodeArticle->currentText();
    AfficherNouveauStock();
}

// Answers a "*" typed in the code field: the text already there is handed to
// ChercherArticleEtoile, and an article found replaces the code, the boxes and m_article. The
// outcome is kept per code in m_etoileNonLue, which valider consults before it saves.
void MouvementsStock::etoile()
{
    const QString code = CodeArticle->currentText();
    ArticleEtoile e;
    if (!appelerNoyau(this, m_ctx, [&] { return ChercherArticleEtoile(m_ctx, s(code), e); })) {
        m_etoileNonLue.noter(code, CodeNonLu::Recherche::Etoile);
        return;
    }
    m_etoileNonLue.lever(code, CodeNonLu::Recherche::Etoile);
    if (!e.trouve) return;
    // m_codeLu is not updated here, so leaving the field afterwards looks the found code up again,
    // unless it was the last one looked up.
    m_article = e.article;
    CodeArticle->setEditText(qt(e.article.Code));
    Champs->afficher(m_article);
    // The code as the article found gives it: shown whole, it is answered.
    if (Champs->complet()) m_etoileNonLue.lever(CodeArticle->currentText(), CodeNonLu::Recherche::Etoile);
    else m_etoileNonLue.noter(CodeArticle->currentText(), CodeNonLu::Recherche::Etoile);
    AfficherNouveauStock();
}

void MouvementsStock::appliquerMode()
{
    const bool e = m_enSaisie;
    // The list spells out its element type because the pointers are of different classes, from
    // which a bare brace list could deduce none.
    for (QWidget* w : std::initializer_list<QWidget*>{Numero, Modifier, Ajouter, Quitter}) w->setEnabled(!e);
    // The code can be changed for a new movement alone; a modification stays on the article the
    // movement was recorded with.
    CodeArticle->setEnabled(e && m_nouveau);
    InterroArticle->setEnabled(e && m_nouveau);
    for (QWidget* w : std::initializer_list<QWidget*>{Champs, OptionEntree, OptionSortie, Quantite, DateMvt,
                                                      LibelleMvt, CoutUnitaire, Valider, Abandonner})
        w->setEnabled(e);
    Valider->setDefault(e);
    DefinirBoutonAnnuler(this, e ? Abandonner : Quitter);
}

// Ends keying if it is on, empties the boxes and the lookup state, and applies the first mode.
// Numero is not touched: its callers decide whether the number stays.
void MouvementsStock::ReinitialiserFenetre()
{
    // The flag guards the call: ajouter comes here with keying already off, and ending it a second
    // time would break the pairing with DebuterSaisie.
    if (m_enSaisie) TerminerSaisie(m_ctx, kSaisieDocument);
    m_enSaisie = false;
    m_nouveau = false;
    m_article = Enr_Article{};
    m_articleIllisible = false;
    m_codeLu.reset();
    m_etoileNonLue.oublier();
    m_quantiteInitiale = 0.0;
    m_quantite = 0.0;
    CodeArticle->setEditText(QString());
    Champs->effacer();
    DateMvt->setText(q(m_ctx.DateDuJour));
    LibelleMvt->clear();
    OptionEntree->setChecked(true);
    Quantite->setText(montant(0.0));
    CoutUnitaire->setText(montant(0.0));
    // Comes after the direction and the quantity, whose signals run quantiteChangee and write a
    // stock into this label.
    EnStock->clear();
    appliquerMode();
}

// Callers set m_nouveau and fill the boxes first: appliquerMode reads it to open or close the code
// field, and the focus depends on it.
void MouvementsStock::PasserEnSaisie()
{
    DebuterSaisie(m_ctx, kSaisieDocument);
    m_enSaisie = true;
    appliquerMode();
    // A disabled widget cannot take the focus, so this has to follow appliquerMode.
    if (m_nouveau) CodeArticle->setFocus();
    else Champs->DesignationArticle->setFocus();
}

void MouvementsStock::ajouter()
{
    if (m_ctx.SaisieEnCours != 0) {
        AfficherMessage(this, m_ctx, kMsgArticleSaisieEnCours);
        Numero->setFocus();
        return;
    }
    // Done before the file is opened, so that after a failure the window is empty and out of
    // keying mode.
    ReinitialiserFenetre();
    // The new movement's number follows the file's count: a count that could
    // not be read would write over a movement.
    if (!appelerNoyau(this, m_ctx, [&] { return OuvrirFichier(m_ctx, Fic_MouvementsStock); })) {
        Numero->setFocus();
        return;
    }
    // The file was opened for its count alone and is not held during the keying.
    FermerFichier(m_ctx, Fic_MouvementsStock);
    // With 41 movements on file the window shows 42. The number is for display: valider sends 0
    // for a new movement.
    m_numero = static_cast<int16_t>(m_ctx.NombreMouvementsStock + 1);
    Numero->setText(QString::number(m_numero));
    m_nouveau = true;
    PasserEnSaisie();
}

void MouvementsStock::modifier()
{
    if (m_ctx.SaisieEnCours != 0) {
        AfficherMessage(this, m_ctx, kMsgArticleSaisieEnCours);
        Numero->setFocus();
        return;
    }
    if (!EstNumerique(s(Numero->text()))) {
        AfficherMessage(this, m_ctx, 200);
        Numero->setFocus();
        return;
    }
    // Kept in 64 bits until the range check. Narrowed to 16 bits too early, 70000 would become
    // 4464 and could open another movement.
    const int64_t n = ValeurEntiere(s(Numero->text()));
    // Shows the number as it was understood: "007" becomes "7".
    Numero->setText(QString::number(n));
    if (!appelerNoyau(this, m_ctx, [&] { return OuvrirFichier(m_ctx, Fic_MouvementsStock); })) {
        Numero->setFocus();
        return;
    }
    FermerFichier(m_ctx, Fic_MouvementsStock);
    if (n < 1 || n > m_ctx.NombreMouvementsStock) {
        AfficherMessage(this, m_ctx, 209);
        Numero->setFocus();
        return;
    }
    // The movement leads to its article, and both are read before a box is changed, so a failed
    // reading leaves the boxes as they were.
    Enr_MouvementStock m;
    if (!appelerNoyau(this, m_ctx, [&] { return LireMouvement(m_ctx, int16_t(n), m); })) return;
    if (!appelerNoyau(this, m_ctx, [&] { return LireArticle(m_ctx, m.Article, m_article); })) return;
    m_numero = static_cast<int16_t>(n);
    m_nouveau = false;
    CodeArticle->setEditText(qt(m_article.Code));
    Champs->afficher(m_article);
    DateMvt->setText(qt(m.Date));
    LibelleMvt->setText(qt(m.Libelle));
    // Set before the direction and the quantity, because their signals already compute the new
    // stock from it. A movement of -3 checks OptionSortie and shows 3 in the box, and m_quantite
    // comes back to -3.
    m_quantiteInitiale = m.Quantite;
    (m.Quantite >= 0 ? OptionEntree : OptionSortie)->setChecked(true);
    Quantite->setText(montant(std::fabs(m.Quantite)));
    CoutUnitaire->setText(montant(m.CoutUnitaire));
    // Setting a text or a button to the value it already has raises no signal. This call brings
    // m_quantite and the stock label up to date in that case too.
    quantiteChangee();
    if (!Champs->complet()) return;   // its accounts not shown: not edited
    PasserEnSaisie();
}

// Saves the boxes unless a lookup is still owed for the code. In that case the lookup is done
// again and the save waits for another press, once the user has seen which article is shown.
void MouvementsStock::valider()
{
    if (m_etoileNonLue.aRefaire(CodeArticle->currentText())) {
        etoile();   // looked for again and shown, or its failure said again; nothing saved
        return;
    }
    if (m_articleIllisible) {
        codeQuitte();   // read again and shown, or its failure said again; nothing saved
        return;
    }
    // The list and the inventory show what this save may change.
    if (HoteFenetres* h = HotePrincipal())
        for (const QString& nom : {QStringLiteral("ListeMvtStock"), QStringLiteral("Inventaire")})
            if (QWidget* w = h->fenetreOuverte(nom)) w->close();
    SaisieMouvement saisie;
    // 0 stands for a movement that has no number yet.
    saisie.numero = m_nouveau ? 0 : m_numero;
    saisie.code = s(CodeArticle->currentText().toUpper());
    // The record as read comes first and Champs->lire then writes the boxes over it, so that what
    // no box holds is carried along. The other order would lose the user's changes.
    saisie.article = m_article;
    Champs->lire(saisie.article, saisie.comptes);
    saisie.date = s(DateMvt->text());
    saisie.libelle = s(LibelleMvt->text());
    // Already signed and within the limit, thanks to quantiteChangee.
    saisie.quantite = m_quantite;
    saisie.coutUnitaire = LireMontant(s(CoutUnitaire->text()));
    BilanMouvement bilan;
    ChampArticle champ = ChampArticle::Aucun;
    int indice = 0;
    // On a refusal the window stays in keying mode with its boxes untouched, and the focus goes to
    // the one to correct.
    if (const Resultat r = ValiderMouvement(m_ctx, saisie, bilan, champ, indice)) {
        AfficherErreur(this, m_ctx, *r);
        if (champ == ChampArticle::Code) CodeArticle->setFocus();
        else if (champ == ChampArticle::Date) DateMvt->setFocus();
        else Champs->focaliser(champ, indice);
        return;
    }
    // The list is filled once, in the constructor, so a code created by this save has to be added
    // by hand.
    if (bilan.articleCree) {
        const QSignalBlocker bloque(CodeArticle);
        CodeArticle->addItem(qt(ajusterTexte(saisie.code, 8)));
    }
    // A save can succeed without writing a movement; the user is told so, and the window is reset
    // all the same.
    if (!bilan.mouvementEcrit) AfficherMessage(this, m_ctx, kMsgQuantiteNulle);
    // An empty number makes Ajouter the default button again, ready for the next movement. After a
    // modification the number stays shown.
    if (m_nouveau) Numero->clear();
    ReinitialiserFenetre();
}

void MouvementsStock::abandonner() { ReinitialiserFenetre(); }

void MouvementsStock::activer()
{
    // A movement number handed over is taken whatever the mode, so that no
    // other window reads it later; while a movement is being keyed it is
    // refused, and the number of that movement stays shown.
    const std::string demande = PrendreCommandeFeuille(m_ctx);
    if (demande.empty()) return;
    if (m_enSaisie) {
        AfficherMessage(this, m_ctx, kMsgArticleSaisieEnCours);
        return;
    }
    // setText does not go through the validator, so the text handed over may be anything; modifier
    // tests it before using it.
    Numero->setText(q(demande));
    modifier();
}

void MouvementsStock::showEvent(QShowEvent* evenement)
{
    QWidget::showEvent(evenement);
    // The MDI frame is not known in the constructor, and a window can be shown several times. The
    // property makes sure the activation signal is connected once, as a second connection would
    // run activer twice.
    if (auto* sous = qobject_cast<QMdiSubWindow*>(parentWidget()); sous && sous->mdiArea()
                                                                     && !property("activationSuivie").toBool()) {
        setProperty("activationSuivie", true);
        connect(sous->mdiArea(), &QMdiArea::subWindowActivated, this, [this, sous](QMdiSubWindow* w) {
            if (w == sous) activer();
        });
    }
    // Put off until the event loop turns, so that a message raised by modifier does not open in
    // the middle of the show event.
    QTimer::singleShot(0, this, [this] { activer(); });
}

bool MouvementsStock::eventFilter(QObject* objet, QEvent* evenement)
{
    // The code combo box takes Escape for itself: the window's cancel button gets it first.
    if (evenement->type() == QEvent::ShortcutOverride && static_cast<QKeyEvent*>(evenement)->key() == Qt::Key_Escape) {
        // An accepted override comes back as an ordinary key press, which is swallowed below;
        // otherwise Escape would act a second time.
        evenement->accept();
        QPushButton* annuler = m_enSaisie ? Abandonner : Quitter;
        if (annuler->isEnabled()) annuler->click();
        return true;
    }
    if (evenement->type() == QEvent::KeyPress) {
        auto* k = static_cast<QKeyEvent*>(evenement);
        if (k->key() == Qt::Key_Escape) return true;   // acted on at its shortcut override
        if (objet == CodeArticle->lineEdit() && k->text() == QStringLiteral("*")) {
            etoile();
            return true;
        }
        // While a movement is being keyed, "+" is left to the field that has the focus.
        if (k->text() == QStringLiteral("+") && Ajouter->isEnabled() && !m_enSaisie) {
            ajouter();
            return true;
        }
        // Return in a box does what the mode calls for: save while keying, open the number typed,
        // or add when there is none. Push and tool buttons keep their own handling of the key.
        if ((k->key() == Qt::Key_Return || k->key() == Qt::Key_Enter) && !qobject_cast<QPushButton*>(objet)
            && !qobject_cast<QToolButton*>(objet)) {
            if (m_enSaisie) valider();
            else if (!Numero->text().isEmpty()) modifier();
            else ajouter();
            return true;
        }
    } else if (evenement->type() == QEvent::FocusIn) {
        // Valider is greyed while the cursor is in the code field, so that it cannot be clicked
        // before the code is looked up. Leaving the field enables it again, below and in
        // codeQuitte.
        if (objet == CodeArticle->lineEdit()) Valider->setEnabled(false);
        if (objet == Champs->DesignationArticle && m_enSaisie) {
            Valider->setEnabled(true);
            Valider->setDefault(true);
        }
        // Delayed because the mouse click that gives the focus then places the cursor, which would
        // undo a selection made now. With z as context, the call is dropped if the field is
        // destroyed first.
        if (auto* z = qobject_cast<QLineEdit*>(objet)) QTimer::singleShot(0, z, &QLineEdit::selectAll);
    } else if (evenement->type() == QEvent::FocusOut) {
        if (objet == CodeArticle->lineEdit() && m_enSaisie) Valider->setEnabled(true);
    }
    return QWidget::eventFilter(objet, evenement);
}

void MouvementsStock::closeEvent(QCloseEvent* evenement)
{
    // A movement being keyed has to be saved or abandoned before the window can close.
    if (m_enSaisie) evenement->ignore();
    else evenement->accept();
}
