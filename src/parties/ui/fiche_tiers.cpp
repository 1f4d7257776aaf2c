/*
 * Shows, adds and modifies the records of customers or of members and donors in one widget with
 * two states, browsing and entry. While browsing, each change of the code looks the record up and
 * fills the fields, which stay disabled. Adding or modifying opens an entry, which enables them;
 * validating or abandoning goes back to an empty browsing state. m_enSaisie holds the state and
 * m_numeroFiche the record, 0 for none and above the file's count for a new one; both must be set
 * before the controls are enabled from them. Types and qualities new to the lists are kept in
 * memory and written when the window closes.
 */
#include "parties/ui/fiche_tiers.h"

#include "common/texte.h"
#include "ledger/comptes.h"
#include "ledger/ui/feuille_popup_menus.h"
#include "parties/listes_reference.h"
#include "parties/notes_client.h"
#include "parties/ui/note_client.h"
#include "parties/ui/recherche_client.h"
#include "platform/appel_noyau.h"
#include "platform/controles_saisie.h"
#include "platform/fenetres.h"
#include "platform/message_box.h"
#include "platform/passage_fenetres.h"
#include "storage/contexte.h"
#include "storage/passage.h"
#include "storage/registre.h"

#include <QCheckBox>
#include <QCloseEvent>
#include <QComboBox>
#include <QFormLayout>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QMdiArea>
#include <QMdiSubWindow>
#include <QPushButton>
#include <QTabWidget>
#include <QTimer>
#include <QToolButton>
#include <QVBoxLayout>

namespace {

QString q(const std::string& s) { return QString::fromStdString(s); }
// For text taken from the records: the blanks at its right are cut, so that they neither show nor
// use up the field's maximum length.
QString qt(const std::string& s) { return QString::fromStdString(droiteSansBlancs(s)); }
std::string s(const QString& t) { return t.toStdString(); }

// Message shown as a hint while the code field of the members and donors window has the focus.
constexpr int kHp2AideCodeMembre = 65;
const QString kFondCode = QStringLiteral("background-color: rgb(255, 233, 186)");

// NoInsert keeps Qt from adding the typed text to the list on Enter: for types and qualities,
// ajouterALaListe does it once the record is saved. The combo owns its validator.
QComboBox* comboSaisie(QWidget* parent, const char* nom, int longueur)
{
    auto* c = new QComboBox(parent);
    c->setObjectName(QString::fromLatin1(nom));
    c->setEditable(true);
    c->setInsertPolicy(QComboBox::NoInsert);
    c->lineEdit()->setMaxLength(longueur);
    c->lineEdit()->setValidator(new ValidateurMajuscules(c));
    return c;
}

} // namespace

FicheTiers::FicheTiers(Contexte& ctx, FenetreTiers genre, QWidget* parent) : QWidget(parent), m_ctx(ctx), m_genre(genre)
{
    // The object names are the names under which the two windows are registered.
    setObjectName(client() ? QStringLiteral("Gestion_clients") : QStringLiteral("Gestion_donateurs"));
    const QString code = qt(ctx.DossierCommercialCourant.Code);
    setWindowTitle((client() ? QStringLiteral("Gestion des clients - Dossier ")
                             : QStringLiteral("Gestion des membres et donateurs - Dossier ")) + code);
    Feuille_PopUpMenus& f = Feuille_PopUpMenus::charger(ctx);
    setWindowIcon(f.icone(QStringLiteral("Icone_Homme")));
    construire();
    RemplirListesFiche();
    // These two lines go together: the reset that follows ends an entry only when m_enSaisie is
    // set, so the entry opened here is closed again before the window is used.
    DebuterSaisie(m_ctx, kSaisieDocument);
    m_enSaisie = true;
    ReinitialiserFenetre();
    installEventFilter(this);
    // Done last, because findChildren sees only the widgets that already exist. It goes down to
    // the line edits inside the combos, so the keys of eventFilter work from them too.
    for (QWidget* w : findChildren<QWidget*>()) w->installEventFilter(this);
}

// A window destroyed in the middle of an entry, without passing through closeEvent, must still end
// what PasserEnSaisie began, or the context would keep the entry open.
FicheTiers::~FicheTiers()
{
    if (m_enSaisie) TerminerSaisie(m_ctx, kSaisieDocument);
}

// Builds one address page and stores each new field in its member through the reference `z`. The
// second address is built for customers only, so every use of its fields has to stay behind
// client().
QWidget* FicheTiers::construireAdresse(bool seconde)
{
    auto* page = new QWidget(this);
    auto* form = new QFormLayout(page);
    const auto champ = [&](QLineEdit*& z, const char* nom, int longueur, bool majuscules, const QString& etiquette) {
        z = ChampSaisie(page, nom, longueur, majuscules);
        auto* l = new QLabel(etiquette, page);
        l->setBuddy(z);
        // The accessible name drops the mnemonic sign, and the second page adds its own suffix,
        // because both pages carry the same labels.
        z->setAccessibleName(QString(etiquette).remove(QLatin1Char('&')) + (seconde ? QStringLiteral(" (correspondance)") : QString()));
        form->addRow(l, z);
    };
    const QString adresse = client() ? QStringLiteral("Adresse ") : QStringLiteral("Adre&sse ");
    if (!seconde) {
        champ(Civilite, "Civilite", 4, true, QStringLiteral("Civilité"));
        champ(NomClient, "NomClient", 35, true, client() ? QStringLiteral("Nom") : QStringLiteral("&Nom"));
        champ(Adresse1, "Adresse1", 40, false, adresse + "1");
        champ(Adresse2, "Adresse2", 40, false, QStringLiteral("Adresse 2"));
        champ(Adresse3, "Adresse3", 40, true, QStringLiteral("Adresse 3"));
    } else {
        champ(CiviliteLivraison, "CiviliteLivraison", 4, true, QStringLiteral("Civilité"));
        champ(NomClientLivraison, "NomClientLivraison", 35, true, QStringLiteral("Nom"));
        champ(Adresse1Livraison, "Adresse1Livraison", 40, false, QStringLiteral("Adresse 1"));
        champ(Adresse2Livraison, "Adresse2Livraison", 40, false, QStringLiteral("Adresse 2"));
        champ(Adresse3Livraison, "Adresse3Livraison", 40, true, QStringLiteral("Adresse 3"));
    }
    return page;
}

// Builds the three bands of the window: code and browse buttons, grid of fields, then the
// validation buttons. Some widgets exist for one kind of window only: the tabs, category, tax and
// country fields for customers, the date of birth for donors. Code that touches them must test
// client() first.
void FicheTiers::construire()
{
    Feuille_PopUpMenus& f = Feuille_PopUpMenus::charger(m_ctx);
    auto* racine = new QVBoxLayout(this);

    // Top: the code to look up and the browse buttons.
    auto* haut = new QHBoxLayout;
    auto* lCode = new QLabel(QStringLiteral("Code"), this);
    CodeClient = comboSaisie(this, "CodeClient", 6);
    CodeClient->setStyleSheet(kFondCode);
    CodeClient->setAccessibleName(QStringLiteral("Code"));
    lCode->setBuddy(CodeClient);
    InterroClient = new QToolButton(this);
    InterroClient->setObjectName(QStringLiteral("InterroClient"));
    InterroClient->setIcon(f.icone(QStringLiteral("Chercher")));
    InterroClient->setToolTip(QStringLiteral("Rechercher un membre, un donateur ou un client"));
    InterroClient->setAccessibleName(InterroClient->toolTip());
    Cmd_Modifier = BoutonSaisie(this, "Cmd_Modifier", QStringLiteral("&Modifier"));
    Cmd_Ajouter = BoutonSaisie(this, "Cmd_Ajouter", QStringLiteral("&Ajouter (+)"));
    Cmd_Quitter = BoutonSaisie(this, "Cmd_Quitter", QStringLiteral("Fermer"));
    haut->addWidget(lCode);
    haut->addWidget(CodeClient);
    haut->addWidget(InterroClient);
    haut->addStretch();
    for (QPushButton* b : {Cmd_Modifier, Cmd_Ajouter, Cmd_Quitter}) haut->addWidget(b);
    racine->addLayout(haut);

    auto* grille = new QGridLayout;
    int ligne = 0;
    // Puts the label at `colonne` and the field in the next cell. Callers pass `ligne++` with the
    // last field of a row, which moves to the next row after use. The accessible name is derived
    // from the label only if none is set, so a different one can be given before or after the
    // call.
    const auto etiquette = [&](const QString& texte, QWidget* champ, int colonne, int rang) {
        auto* l = new QLabel(texte, this);
        l->setBuddy(champ);
        if (champ->accessibleName().isEmpty()) champ->setAccessibleName(QString(texte).remove(QLatin1Char('&')));
        grille->addWidget(l, rang, colonne);
        grille->addWidget(champ, rang, colonne + 1);
    };
    CodeNouveauClient = ChampSaisie(this, "CodeNouveauClient", 6, true);
    CodeNouveauClient->setStyleSheet(kFondCode);
    etiquette(QStringLiteral("Code"), CodeNouveauClient, 0, ligne);
    CodeNouveauClient->setAccessibleName(QStringLiteral("Code de la fiche"));
    LeTypeClient = comboSaisie(this, "LeTypeClient", 15);
    etiquette(QStringLiteral("Type"), LeTypeClient, 2, ligne++);

    if (client()) {
        OngletCoordonnees = new QTabWidget(this);
        OngletCoordonnees->setObjectName(QStringLiteral("OngletCoordonnees"));
        OngletCoordonnees->setAccessibleName(QStringLiteral("Coordonnées"));
        OngletCoordonnees->addTab(construireAdresse(false), QStringLiteral("&1 - Facturation"));
        OngletCoordonnees->addTab(construireAdresse(true), QStringLiteral("&2 - Correspondance"));
        grille->addWidget(OngletCoordonnees, ligne++, 0, 1, 4);
        // Opening the second tab offers the first address as a starting point, but only if all
        // five fields of the second are blank, spaces counting as blank. One filled field, say the
        // town alone, leaves the page as it is. The tabs are disabled while browsing, so the user
        // sets this off only during an entry.
        connect(OngletCoordonnees, &QTabWidget::currentChanged, this, [this](int onglet) {
            if (onglet != 1) return;
            const std::array<QLineEdit*, 5> deux = {CiviliteLivraison, NomClientLivraison, Adresse1Livraison,
                                                    Adresse2Livraison, Adresse3Livraison};
            const std::array<QLineEdit*, 5> un = {Civilite, NomClient, Adresse1, Adresse2, Adresse3};
            for (QLineEdit* z : deux)
                if (!z->text().trimmed().isEmpty()) return;
            for (std::size_t i = 0; i < 5; ++i) deux[i]->setText(un[i]->text());
        });
        CategorieClient = new QComboBox(this);
        CategorieClient->setObjectName(QStringLiteral("CategorieClient"));
        // The order of these items is the stored value: the index goes as it is into Categorie, so
        // choosing "C.E.E. exonéré" saves 2. Moving or inserting an item would change the meaning
        // of the records already saved.
        CategorieClient->addItems({QStringLiteral("France"), QStringLiteral("C.E.E. taxable"),
                                   QStringLiteral("C.E.E. exonéré"), QStringLiteral("Hors C.E.E")});
        etiquette(QStringLiteral("Catégorie"), CategorieClient, 0, ligne);
        SousTVA = new QCheckBox(QStringLiteral("Assujetti à la TVA"), this);
        SousTVA->setObjectName(QStringLiteral("SousTVA"));
        SousTVA->setAccessibleName(SousTVA->text());
        grille->addWidget(SousTVA, ligne++, 3);
        CodePays = ChampSaisie(this, "CodePays", 3, true);
        etiquette(QStringLiteral("Code Pays"), CodePays, 0, ligne);
        TVAIntracommunautaire = ChampSaisie(this, "TVAIntracommunautaire", 20, true);
        etiquette(QStringLiteral("N° TVA intracom."), TVAIntracommunautaire, 2, ligne++);
    } else {
        grille->addWidget(construireAdresse(false), ligne++, 0, 1, 4);
        Txt_DateDeNaissance = ChampSaisie(this, "Txt_DateDeNaissance", 10, false);
        etiquette(QStringLiteral("Date de naissance (au format jj/mm/aaaa)"), Txt_DateDeNaissance, 0, ligne++);
    }
    Qualite = comboSaisie(this, "Qualite", 20);
    etiquette(QStringLiteral("&Qualité"), Qualite, 0, ligne);
    auto* dates = new QHBoxLayout;
    DateIni = ChampSaisie(this, "DateIni", 10, false);
    DateFin = ChampSaisie(this, "DateFin", 10, false);
    auto* lDu = new QLabel(QStringLiteral("&Du"), this);
    lDu->setBuddy(DateIni);
    DateIni->setAccessibleName(QStringLiteral("Qualité du"));
    auto* lAu = new QLabel(QStringLiteral("&Au"), this);
    lAu->setBuddy(DateFin);
    DateFin->setAccessibleName(QStringLiteral("Qualité au"));
    for (QWidget* w : std::initializer_list<QWidget*>{lDu, DateIni, lAu, DateFin}) dates->addWidget(w);
    grille->addLayout(dates, ligne++, 2, 1, 2);
    const char* nomsTel[] = {"Telephone0", "Telephone1", "Telephone2"};
    const QString legendesTel[] = {QStringLiteral("Téléph."), QStringLiteral("&Fax"), QStringLiteral("&Portable")};
    // Two phones to a row: starting at row 5, the first goes to row 5 column 0, the fax to row 5
    // column 2, and the portable to row 6 column 0, which leaves `ligne` at 7.
    for (std::size_t i = 0; i < 3; ++i) {
        Telephone[i] = ChampSaisie(this, nomsTel[i], 18, false);
        etiquette(legendesTel[i], Telephone[i], i == 1 ? 2 : 0, ligne);
        if (i != 0) ++ligne;
    }
    const char* nomsAutres[] = {"Autres0", "Autres1", "Autres2", "Autres3"};
    for (std::size_t i = 0; i < 4; ++i) {
        Autres[i] = ChampSaisie(this, nomsAutres[i], i == 0 ? 45 : 73, false);
        etiquette(i == 0 ? QStringLiteral("&E-Mail") : QStringLiteral("Autres"), Autres[i], 0, ligne);
        // The three lines share the label "Autres", so their number tells them apart in the
        // accessible name.
        if (i > 0) Autres[i]->setAccessibleName(QStringLiteral("Autres ") + QString::number(i));
        // The helper has put the field in a single cell; it is taken out and put back across three
        // columns to use the full width.
        grille->removeWidget(Autres[i]);
        grille->addWidget(Autres[i], ligne++, 1, 1, 3);
    }
    racine->addLayout(grille);

    auto* bas = new QHBoxLayout;
    Check_HorsListe = new QCheckBox(client() ? QStringLiteral("Supprimer le client des listes")
                                             : QStringLiteral("Supprimer le membre ou donateur des listes"),
                                    this);
    Check_HorsListe->setObjectName(QStringLiteral("Check_HorsListe"));
    Check_HorsListe->setAccessibleName(Check_HorsListe->text());
    Cmd_Notes = new QToolButton(this);
    Cmd_Notes->setObjectName(QStringLiteral("Cmd_Notes"));
    Cmd_Notes->setIcon(f.icone(QStringLiteral("IconeNote")));
    Cmd_Notes->setText(QStringLiteral("Notes"));
    Cmd_Notes->setToolTip(QStringLiteral("Ajouter, modifier des notes sur le membre ou donateur"));
    Cmd_Notes->setAccessibleName(Cmd_Notes->toolTip());
    Cmd_Valider = BoutonSaisie(this, "Cmd_Valider", QStringLiteral("&Valider"));
    Cmd_Abandonner = BoutonSaisie(this, "Cmd_Abandonner", QStringLiteral("A&bandonner"));
    bas->addWidget(Check_HorsListe);
    bas->addWidget(Cmd_Notes);
    bas->addStretch();
    bas->addWidget(Cmd_Valider);
    bas->addWidget(Cmd_Abandonner);
    racine->addLayout(bas);

    // Type and quality: capitals, cut at their field's width.
    connect(CodeClient, &QComboBox::editTextChanged, this, [this] { afficherCode(); });
    connect(Cmd_Ajouter, &QPushButton::clicked, this, &FicheTiers::ajouter);
    connect(Cmd_Modifier, &QPushButton::clicked, this, &FicheTiers::modifier);
    connect(Cmd_Valider, &QPushButton::clicked, this, &FicheTiers::valider);
    connect(Cmd_Abandonner, &QPushButton::clicked, this, &FicheTiers::abandonner);
    connect(InterroClient, &QToolButton::clicked, this, &FicheTiers::chercher);
    connect(Cmd_Notes, &QToolButton::clicked, this, &FicheTiers::notes);
    // Inside the MDI area the frame is closed, and it passes the close on to this widget, so
    // closeEvent can still refuse it during an entry.
    connect(Cmd_Quitter, &QPushButton::clicked, this, [this] {
        if (auto* sous = qobject_cast<QMdiSubWindow*>(parentWidget())) sous->close();
        else close();
    });
}

// The widgets that appliquerMode switches together. Disabling the tab widget also disables the
// second address inside it. A field added to the window has to be listed here, or it stays open to
// typing while browsing.
std::vector<QWidget*> FicheTiers::champs() const
{
    std::vector<QWidget*> v = {CodeNouveauClient, LeTypeClient, Civilite, NomClient, Adresse1, Adresse2, Adresse3,
                               Qualite, DateIni, DateFin, Check_HorsListe, Cmd_Notes};
    for (QLineEdit* z : Telephone) v.push_back(z);
    for (QLineEdit* z : Autres) v.push_back(z);
    if (client()) {
        for (QWidget* w : std::initializer_list<QWidget*>{OngletCoordonnees, CategorieClient, SousTVA, CodePays,
                                                          TVAIntracommunautaire})
            v.push_back(w);
    } else {
        v.push_back(Txt_DateDeNaissance);
    }
    return v;
}

void FicheTiers::RemplirListesFiche()
{
    // A list that cannot be read is said and offers nothing, never the part
    // read before the failure: the codes can still be typed.
    std::vector<std::string> codes;
    if (!appelerNoyau(this, m_ctx, [&] { return CodesClients(m_ctx, true, codes); })) codes.clear();
    // Filling the list changes the combo's text; blocked, these changes do not reach afficherCode
    // as if a code had been typed.
    const QSignalBlocker bloque(CodeClient);
    CodeClient->clear();
    for (const std::string& c : codes) CodeClient->addItem(q(c));
    // Adding to an empty combo selects its first item, so the text is cleared for the window to
    // start without a code.
    CodeClient->setEditText(QString());

    std::vector<std::string> types;
    const bool typesLus = appelerNoyau(this, m_ctx, [&] { return LireListe(m_ctx, Fic_TypesClients, types); });
    // An empty list gets defaults made from the dossier's code: for a dossier "AB", "MEMBRE AB"
    // and "DONATEUR AB", with the dossier's default customer type ahead of them in the customers
    // window.
    if (types.empty()) {
        const std::string code = droiteSansBlancs(m_ctx.DossierCommercialCourant.Code);
        if (client()) types.push_back(droiteSansBlancs(m_ctx.DossierCommercialCourant.TypeClientDefaut));
        types.push_back("MEMBRE " + code);
        types.push_back("DONATEUR " + code);
        // The defaults start an empty list; offered in place of one that
        // could not be read, they are not added to it as the user's.
        if (typesLus) m_typesAjoutes = types;
    }
    for (const std::string& t : types) LeTypeClient->addItem(q(t));
    std::vector<std::string> qualites;
    if (!appelerNoyau(this, m_ctx, [&] { return LireListe(m_ctx, Fic_Qualites, qualites); })) qualites.clear();
    for (const std::string& t : qualites) Qualite->addItem(q(t));
}

// Runs at each change of the code, typed, chosen or set by the other methods, and leaves
// m_numeroFiche, the fields and Cmd_Modifier in step with it. chercher and activer rely on this
// happening before setEditText returns.
void FicheTiers::afficherCode()
{
    Cmd_Ajouter->setDefault(false);
    Cmd_Modifier->setDefault(false);
    // During an entry m_numeroFiche names the record being written; a lookup here would replace it
    // and the typed fields.
    if (m_enSaisie) return;
    const QString code = CodeClient->currentText();
    if (code.isEmpty()) Cmd_Ajouter->setDefault(true);
    m_numeroFiche = 0;
    Enr_Client c;
    // A lookup or a record that cannot be read is said, and the fiche stays
    // empty: nothing to modify.
    const bool lu = appelerNoyau(this, m_ctx, [&]() -> Resultat {
        // A Resultat that holds something is an error. A number left at 0 means no record has this
        // code; that is not an error, and nothing is read.
        if (Resultat r = TrouverClient(m_ctx, s(code), m_numeroFiche)) return r;
        return m_numeroFiche != 0 ? LireClient(m_ctx, m_numeroFiche, c) : Resultat{};
    });
    if (lu && m_numeroFiche != 0) {
        Cmd_Modifier->setEnabled(true);
        Cmd_Modifier->setDefault(true);
        AfficherFiche(c);
    } else {
        // Needed when the code was found but its record could not be read: the number is already
        // set by then, and modifying would start from empty fields.
        m_numeroFiche = 0;
        Cmd_Modifier->setEnabled(false);
        EffacerFiche();
    }
}

// Fills the fields from a record; valider does the reverse, so a field added to one belongs in the
// other, and in EffacerFiche.
void FicheTiers::AfficherFiche(const Enr_Client& c)
{
    CodeNouveauClient->setText(qt(c.Code));
    LeTypeClient->setEditText(qt(c.TypeClient));
    Civilite->setText(qt(c.Civilite));
    NomClient->setText(qt(c.Nom));
    Adresse1->setText(qt(c.Adresse1));
    Adresse2->setText(qt(c.Adresse2));
    Adresse3->setText(qt(c.Adresse3));
    if (client()) {
        SousTVA->setChecked(c.AssujettiTVA != 0);
        // A second address equal to the first is shown blank. Opening its tab during an entry then
        // copies the first address as it stands at that moment, corrections included.
        const bool egale = SecondeAdresseEgale(c);
        CiviliteLivraison->setText(egale ? QString() : qt(c.CiviliteLivraison));
        NomClientLivraison->setText(egale ? QString() : qt(c.NomLivraison));
        Adresse1Livraison->setText(egale ? QString() : qt(c.Adresse1Livraison));
        Adresse2Livraison->setText(egale ? QString() : qt(c.Adresse2Livraison));
        Adresse3Livraison->setText(egale ? QString() : qt(c.Adresse3Livraison));
        OngletCoordonnees->setCurrentIndex(0);
        // The list has four items, 0 to 3; a larger stored value, such as 7, shows as the last one
        // instead of selecting nothing.
        CategorieClient->setCurrentIndex(std::min<int>(c.Categorie, 3));
        CodePays->setText(qt(c.CodePays));
        TVAIntracommunautaire->setText(qt(c.NumeroTVA));
    } else {
        Txt_DateDeNaissance->setText(q(TexteDateComplete(c.DateNaissance)));
    }
    Qualite->setEditText(qt(c.Qualite));
    DateIni->setText(qt(c.QualiteDu));
    DateFin->setText(qt(c.QualiteAu));
    for (int k = 0; k < 3; ++k) Telephone[std::size_t(k)]->setText(q(TelephoneClient(c, k)));
    Autres[0]->setText(qt(c.Courriel));
    for (int k = 1; k <= 3; ++k) Autres[std::size_t(k)]->setText(q(LigneAdresse(k, c)));
    // Only "O" ticks the box; any other content counts as a record kept on the lists.
    Check_HorsListe->setChecked(c.HorsListes == "O");
}

// Empties the fields and puts back the default type, the dossier's own for customers, "MEMBRE" and
// the dossier code for donors. m_numeroFiche is not touched: the caller sets it.
void FicheTiers::EffacerFiche()
{
    CodeNouveauClient->clear();
    LeTypeClient->setEditText(client() ? qt(m_ctx.DossierCommercialCourant.TypeClientDefaut)
                                       : QStringLiteral("MEMBRE ") + qt(m_ctx.DossierCommercialCourant.Code));
    Check_HorsListe->setChecked(false);
    for (QLineEdit* z : {Civilite, NomClient, Adresse1, Adresse2, Adresse3, DateIni, DateFin}) z->clear();
    Qualite->setEditText(QString());
    for (QLineEdit* z : Telephone) z->clear();
    for (QLineEdit* z : Autres) z->clear();
    if (client()) {
        SousTVA->setChecked(false);
        OngletCoordonnees->setCurrentIndex(0);
        for (QLineEdit* z : {CiviliteLivraison, NomClientLivraison, Adresse1Livraison, Adresse2Livraison,
                             Adresse3Livraison, CodePays, TVAIntracommunautaire})
            z->clear();
        CategorieClient->setCurrentIndex(0);
    } else {
        Txt_DateDeNaissance->clear();
    }
}

// The one place where controls are enabled, from m_enSaisie and m_numeroFiche alone. Call it after
// changing them: the fields and the validation buttons open during an entry, the browse controls
// outside it.
void FicheTiers::appliquerMode()
{
    const bool e = m_enSaisie;
    for (QWidget* w : champs()) w->setEnabled(e);
    // Comes after the loop, which has just enabled this field with the others. Only a new record
    // may have its code typed: with 120 records, number 121 opens the field, while modifying
    // number 57 leaves the code locked.
    CodeNouveauClient->setEnabled(e && m_numeroFiche > m_ctx.NombreClients);
    Cmd_Valider->setEnabled(e);
    Cmd_Abandonner->setEnabled(e);
    CodeClient->setEnabled(!e);
    InterroClient->setEnabled(!e);
    Cmd_Ajouter->setEnabled(!e);
    Cmd_Quitter->setEnabled(!e);
    Cmd_Modifier->setEnabled(!e && m_numeroFiche != 0);
    Cmd_Valider->setDefault(e);
}

// Back to browsing with no record, after a save, an abandon or the construction. An open entry is
// ended first, and only if there is one, so that each DebuterSaisie is matched by one
// TerminerSaisie.
void FicheTiers::ReinitialiserFenetre()
{
    if (m_enSaisie) TerminerSaisie(m_ctx, kSaisieDocument);
    // Cleared before the code is emptied, because afficherCode does nothing but reset the default
    // buttons while an entry is open.
    m_enSaisie = false;
    m_numeroFiche = 0;
    CodeClient->setEditText(QString());
    // Called directly as well, since emptying a code that is already empty sends no signal and
    // would leave the fields as they were.
    EffacerFiche();
    appliquerMode();
    Cmd_Ajouter->setDefault(true);
}

// Opens the entry on the record already in m_numeroFiche, which the caller must have set:
// appliquerMode reads it to decide whether the code can be typed, and the focus follows from that.
void FicheTiers::PasserEnSaisie()
{
    DebuterSaisie(m_ctx, kSaisieDocument);
    m_enSaisie = true;
    appliquerMode();
    if (CodeNouveauClient->isEnabled()) CodeNouveauClient->setFocus();
    else NomClient->setFocus();
}

void FicheTiers::ajouter()
{
    Cmd_Ajouter->setFocus();
    // One entry at a time for the whole context, so one begun in another window also refuses this
    // one.
    if (m_ctx.SaisieEnCours != 0) {
        AfficherMessage(this, m_ctx, kMsgFicheSaisieEnCours);
        CodeClient->setFocus();
        return;
    }
    // Must come before the new number is set: the signal runs afficherCode, which puts
    // m_numeroFiche back to 0.
    CodeClient->setEditText(QString());
    // The new record's number follows the file's count: a count that could
    // not be read would write over a customer.
    if (!appelerNoyau(this, m_ctx, [&] { return OuvrirFichier(m_ctx, Fic_Clients); })) {
        CodeClient->setFocus();
        return;
    }
    // Notes typed for an earlier new record that was abandoned would otherwise show up on this
    // one.
    SupprimerNoteNouveau(m_ctx);
    FermerFichier(m_ctx, Fic_Clients);
    EffacerFiche();
    // First number past the end of the file, for example 121 after 120 records. Being above the
    // count is what marks the record as new in appliquerMode and valider.
    m_numeroFiche = static_cast<int16_t>(m_ctx.NombreClients + 1);
    PasserEnSaisie();
}

void FicheTiers::modifier()
{
    if (m_numeroFiche == 0) return;
    Cmd_Modifier->setFocus();
    if (m_ctx.SaisieEnCours != 0) {
        AfficherMessage(this, m_ctx, kMsgFicheSaisieEnCours);
        CodeClient->setFocus();
        return;
    }
    PasserEnSaisie();
}

void FicheTiers::chercher()
{
    CodeClient->setFocus();
    const QString code = ChoisirClient(m_ctx, this, true);
    if (code.isEmpty()) return;
    CodeClient->setEditText(code);
    // Setting the code has already run the lookup, so the button's state tells whether a record
    // was found and read.
    if (Cmd_Modifier->isEnabled()) modifier();
}

void FicheTiers::notes()
{
    // Put in capitals as valider does, so that the lookup uses the code as it will be saved.
    CodeNouveauClient->setText(CodeNouveauClient->text().toUpper());
    const QString code = CodeNouveauClient->text();
    // A code whose lookup cannot be read is not taken for a new record's:
    // what is typed would go to the "New" notes, which the next Ajouter deletes.
    int16_t numero = 0;
    if (!appelerNoyau(this, m_ctx, [&] { return TrouverClient(m_ctx, s(code), numero); })) return;
    MontrerNotesClient(m_ctx, this, numero != 0 ? code : QString::fromLatin1(kCodeNoteNouveau.data()));
}

// Selects the text if the list has it, otherwise adds it and remembers it in `ajoutes` for
// closeEvent to write. Both sides are compared without their right blanks, so "DONATEUR  " finds
// "DONATEUR" and makes no second item. An empty text adds nothing.
void FicheTiers::ajouterALaListe(QComboBox* combo, const QString& texte, std::vector<std::string>& ajoutes)
{
    const QString t = q(droiteSansBlancs(s(texte)));
    if (t.isEmpty()) return;
    for (int i = 0; i < combo->count(); ++i)
        if (q(droiteSansBlancs(s(combo->itemText(i)))) == t) {
            combo->setCurrentIndex(i);
            return;
        }
    combo->addItem(t);
    ajoutes.push_back(s(t));
}

// Gathers the fields into a SaisieFiche and has EnregistrerFiche check and save it. On an error
// the entry stays open with what was typed; on success the lists are completed and the window is
// reset.
void FicheTiers::valider()
{
    Cmd_Valider->setFocus();
    SaisieFiche saisie;
    Enr_Client& f = saisie.fiche;
    saisie.dateDu = s(DateIni->text());
    saisie.dateAu = s(DateFin->text());
    if (!client()) saisie.dateNaissance = s(Txt_DateDeNaissance->text());
    f.Code = s(CodeNouveauClient->text().toUpper());
    f.TypeClient = s(LeTypeClient->currentText());
    f.Civilite = s(Civilite->text());
    f.Nom = s(NomClient->text());
    f.Adresse1 = s(Adresse1->text());
    f.Adresse2 = s(Adresse2->text());
    f.Adresse3 = s(Adresse3->text());
    if (client()) {
        f.AssujettiTVA = SousTVA->isChecked() ? 1 : 0;
        f.CiviliteLivraison = s(CiviliteLivraison->text());
        f.NomLivraison = s(NomClientLivraison->text());
        f.Adresse1Livraison = s(Adresse1Livraison->text());
        f.Adresse2Livraison = s(Adresse2Livraison->text());
        f.Adresse3Livraison = s(Adresse3Livraison->text());
        // No selection gives -1, which would become 255 once cast to a byte; it is saved as 0
        // instead.
        f.Categorie = static_cast<uint8_t>(std::max(0, CategorieClient->currentIndex()));
        f.CodePays = s(CodePays->text());
        f.NumeroTVA = s(TVAIntracommunautaire->text());
    }
    f.Qualite = s(Qualite->currentText());
    // The record holds the three phones joined in one text; TelephoneClient splits them again for
    // display.
    f.Telephones = TelephonesJoints(s(Telephone[0]->text()), s(Telephone[1]->text()), s(Telephone[2]->text()));
    f.Courriel = s(Autres[0]->text());
    f.Autres = AutresJoints(s(Autres[1]->text()), s(Autres[2]->text()), s(Autres[3]->text()));
    f.HorsListes = Check_HorsListe->isChecked() ? "O" : "N";

    // The same test as in appliquerMode, made before the save so that it rests on the count the
    // entry was opened with.
    const bool nouveau = m_numeroFiche > m_ctx.NombreClients;
    ChampFiche champ = ChampFiche::Aucun;
    int16_t numero = m_numeroFiche;
    const Resultat r = EnregistrerFiche(m_ctx, m_genre, saisie, numero, champ);
    // The dates are shown again as the call left them, even when it fails. A date of birth that is
    // itself refused keeps what the user typed, to be corrected in place.
    DateIni->setText(q(saisie.dateDu));
    DateFin->setText(q(saisie.dateAu));
    if (!client() && champ != ChampFiche::DateNaissance) Txt_DateDeNaissance->setText(q(saisie.dateNaissance));
    if (r) {
        AfficherErreur(this, m_ctx, *r);
        // `champ` names the field at fault; with Aucun the error belongs to no field and the focus
        // stays where it is.
        switch (champ) {
        case ChampFiche::DateDu: DateIni->setFocus(); break;
        case ChampFiche::DateAu: DateFin->setFocus(); break;
        case ChampFiche::DateNaissance: Txt_DateDeNaissance->setFocus(); break;
        case ChampFiche::Code: CodeNouveauClient->setFocus(); break;
        case ChampFiche::Aucun: break;
        }
        return;
    }
    if (nouveau) {
        // The new code joins the list without afficherCode being run.
        const QSignalBlocker bloque(CodeClient);
        CodeClient->addItem(qt(saisie.fiche.Code));
    }
    ajouterALaListe(LeTypeClient, q(saisie.fiche.TypeClient), m_typesAjoutes);
    ajouterALaListe(Qualite, q(saisie.fiche.Qualite), m_qualitesAjoutees);
    ReinitialiserFenetre();
    ViderListesClients();
}

// The record is written only by valider, so giving up an entry needs no undoing, just the reset.
void FicheTiers::abandonner() { ReinitialiserFenetre(); }

// Opens the record another window asked for through the pending command. During an entry the
// request is not followed, so the fields being typed are not replaced.
void FicheTiers::activer()
{
    const std::string demande = PrendreCommandeFeuille(m_ctx);
    if (demande.empty() || m_enSaisie) return;
    CodeClient->setEditText(q(droiteSansBlancs(demande)));
    if (Cmd_Modifier->isEnabled()) modifier();
}

void FicheTiers::showEvent(QShowEvent* evenement)
{
    QWidget::showEvent(evenement);
    // The MDI frame is known only once the window is shown, and a window can be shown several
    // times. The property lets the connection be made once; otherwise one activation would call
    // activer as many times as the window was shown.
    if (auto* sous = qobject_cast<QMdiSubWindow*>(parentWidget()); sous && sous->mdiArea()
                                                                     && !property("activationSuivie").toBool()) {
        setProperty("activationSuivie", true);
        connect(sous->mdiArea(), &QMdiArea::subWindowActivated, this, [this, sous](QMdiSubWindow* w) {
            if (w == sous) activer();
        });
    }
    // Covers the first display, when the activation may have come before the connection. The zero
    // delay lets the show event finish before an entry is opened.
    QTimer::singleShot(0, this, [this] { activer(); });
}

// Sees the events of the window and of its children before they do; returning true keeps a key
// from the widget that has the focus.
bool FicheTiers::eventFilter(QObject* objet, QEvent* evenement)
{
    if (evenement->type() == QEvent::FocusIn) {
        // Entering an empty quality date proposes the start or the end of the current financial
        // year; a date already there is kept.
        if (objet == DateIni && DateIni->text().isEmpty()) DateIni->setText(qt(m_ctx.ExerciceCourant.DateDebut));
        if (objet == DateFin && DateFin->text().isEmpty()) DateFin->setText(qt(m_ctx.ExerciceCourant.DateFin));
        if (objet == CodeNouveauClient && !client())
            if (HoteFenetres* h = HotePrincipal()) h->ecrireIndication(TexteMessageQ(m_ctx, kHp2AideCodeMembre));
        // Put off until the focus event has been handled, since the field's own treatment of the
        // focus or of the click could undo the selection.
        if (auto* z = qobject_cast<QLineEdit*>(objet)) QTimer::singleShot(0, z, &QLineEdit::selectAll);
    } else if (evenement->type() == QEvent::FocusOut) {
        if (objet == CodeNouveauClient && !client())
            if (HoteFenetres* h = HotePrincipal()) h->ecrireIndication(QString());
    } else if (evenement->type() == QEvent::KeyPress) {
        auto* k = static_cast<QKeyEvent*>(evenement);
        // Cmd_Ajouter is enabled only while browsing, so "+" starts a new record there but stays
        // an ordinary character during an entry, as in a phone number.
        if (k->text() == QStringLiteral("+") && Cmd_Ajouter->isEnabled() && objet != CodeClient->lineEdit()) {
            ajouter();
            return true;
        }
        if (k->text() == QStringLiteral("+") && Cmd_Ajouter->isEnabled()) {
            ajouter();
            return true;
        }
        if (k->key() == Qt::Key_Escape) {
            if (m_enSaisie) abandonner();
            else Cmd_Quitter->click();
            return true;
        }
        if (k->key() == Qt::Key_Return || k->key() == Qt::Key_Enter) {
            // Enter on a button is left to that button; otherwise Enter on Cmd_Abandonner would
            // save the record.
            if (qobject_cast<QPushButton*>(objet) || qobject_cast<QToolButton*>(objet)) return false;
            // Enter saves during an entry. While browsing it modifies the record found, or adds
            // one when the code is empty; for an unknown code the key is swallowed and nothing
            // happens.
            if (m_enSaisie) valider();
            else if (Cmd_Modifier->isEnabled()) modifier();
            else if (CodeClient->currentText().isEmpty()) ajouter();
            return true;
        }
    }
    return QWidget::eventFilter(objet, evenement);
}

void FicheTiers::closeEvent(QCloseEvent* evenement)
{
    // An entry has to be validated or abandoned first; the refused close leaves the window and its
    // fields as they are.
    if (m_enSaisie) {
        evenement->ignore();
        return;
    }
    // Written as the window closes: a list refused is said, and its file
    // keeps what it held.
    (void)appelerNoyau(this, m_ctx, [&] { return AjouterElementsListe(m_ctx, Fic_TypesClients, m_typesAjoutes); });
    (void)appelerNoyau(this, m_ctx, [&] { return AjouterElementsListe(m_ctx, Fic_Qualites, m_qualitesAjoutees); });
    // Emptied so that a window closed, shown again and closed a second time does not add the same
    // items twice.
    m_typesAjoutes.clear();
    m_qualitesAjoutees.clear();
    // The code field may still have had the focus, and its hint would outlive the window.
    if (HoteFenetres* h = HotePrincipal()) h->ecrireIndication(QString());
    evenement->accept();
}
