/*
 * Keeps the context menus in one hidden widget shared by the windows. Choosing an item does no
 * work of its own: it writes the item's tag in the context's CommandeFeuille. A window obtains the
 * widget from charger, prepares the menu it needs, shows it with afficher and acts on the tag
 * returned; afficher then puts the shared items back to their defaults for the next window. For
 * accounting entries, ExecuterMenuEcriture takes over from the tag left in the context and opens
 * the matching window. The end of the file is independent of the menus and makes "*" convert the
 * amount typed in a field.
 */
#include "ledger/ui/feuille_popup_menus.h"

#include "storage/contexte.h"
#include "storage/passage.h"
#include "ledger/passage_menus.h"
#include "platform/appel_noyau.h"
#include "platform/passage_fenetres.h"

#include <QAction>
#include <QApplication>
#include <QKeyEvent>
#include <QLineEdit>
#include <QMenu>
#include <QPainter>
#include <QPainterPath>
#include <QPointer>
#include <QStyle>

namespace {

// A QPointer goes back to null by itself when the widget is destroyed, for instance by its parent,
// and charger then builds a new one.
QPointer<Feuille_PopUpMenus> g_instance;

// One line of a menu table: an item, a separator (empty caption and tag), or a submenu (tag "+").
struct Element {
    // May be filled for a separator too: Barre2 has a name so that montrer can hide it.
    const char* nom;
    const char* legende;
    const char* balise;
};

}   // namespace

Feuille_PopUpMenus::Feuille_PopUpMenus(Contexte& ctx, QWidget* parent) : QWidget(parent), m_ctx(ctx)
{
    setObjectName("Feuille_PopUpMenus");
    setWindowTitle("Feuille des PopupMenus");
    setAttribute(Qt::WA_DontShowOnScreen);
    hide();
    construireImages();
    construireMenus();
    // Must follow construireMenus: activer and montrer pass over unknown names in silence, so an
    // earlier call would leave SupprimerPieceVente enabled and the account A items of
    // Saisie_Lignes visible.
    ReinitialiserMenusContextuels();
    // The first sheet built becomes the shared one, even when it was not made by charger; a later
    // one does not displace it.
    if (g_instance.isNull()) g_instance = this;
}

Feuille_PopUpMenus::~Feuille_PopUpMenus()
{
    // The menus are children and go with the window.
}

Feuille_PopUpMenus& Feuille_PopUpMenus::charger(Contexte& ctx)
{
    // The menus act on the context they were built with: a caller with another context (a dossier
    // reopened in a new context) gets menus of its own instead of ones bound to a context now gone.
    if (!g_instance.isNull() && &g_instance->m_ctx != &ctx) {
        // A sheet with a parent is left for that parent to delete and is merely forgotten here.
        // One without a parent is deleted at once, which ends the life of references charger
        // returned earlier.
        if (!g_instance->parent()) delete g_instance.data();
        g_instance = nullptr;
    }
    if (g_instance.isNull()) {
        auto* feuille = new Feuille_PopUpMenus(ctx);
        g_instance = feuille;
        // Widgets must be gone before the application object is. The pointer is read at quit time,
        // so the current sheet is deleted; if charger has built several, the later calls find null
        // and delete nothing.
        if (qApp) QObject::connect(qApp, &QCoreApplication::aboutToQuit, [] { delete g_instance.data(); });
    }
    return *g_instance;
}

// Unlike charger, this does not build a sheet: the result is null when none exists.
Feuille_PopUpMenus* Feuille_PopUpMenus::instance()
{
    return g_instance.data();
}

// ---- menus ----

QMenu* Feuille_PopUpMenus::nouveauMenu(const QString& nom, const QString& titre, QMenu* parent)
{
    // A submenu belongs to its parent menu, a top-level menu to this widget, so destroying the
    // sheet frees both.
    QMenu* m = parent ? parent->addMenu(titre) : new QMenu(titre, this);
    m->setObjectName(nom);
    // The "&" that marks the keyboard letter is taken out of the accessible name: "&Retrait"
    // becomes "Retrait".
    m->setAccessibleName(QString(titre).remove('&'));
    m_menus.insert(nom, m);
    return m;
}

QAction* Feuille_PopUpMenus::nouvelElement(QMenu* menu, const QString& nom, const QString& legende,
                                            std::string_view balise)
{
    QAction* a = menu->addAction(legende);
    a->setObjectName(nom);
    // The view carries its own length and need not end with a zero byte. The copy also lets the
    // lambda below keep the tag after the caller's text is gone.
    const QString tag = QString::fromUtf8(balise.data(), qsizetype(balise.size()));
    a->setData(tag);
    // The item's only effect: its tag for the window that showed the menu.
    connect(a, &QAction::triggered, this, [this, tag] { m_ctx.CommandeFeuille = tag.toStdString(); });
    // The map is common to all menus, so a name must be unique across the whole table: a second
    // item of the same name would replace the first here without a word. Hence Barre1 in one menu
    // and Barre1_Ecriture in another.
    m_elements.insert(nom, a);
    return a;
}

QAction* Feuille_PopUpMenus::nouveauSeparateur(QMenu* menu, const QString& nom)
{
    QAction* a = menu->addSeparator();
    // A separator without a name is drawn but cannot be found again through element.
    if (!nom.isEmpty()) {
        a->setObjectName(nom);
        m_elements.insert(nom, a);
    }
    return a;
}

void Feuille_PopUpMenus::construireMenus()
{
    struct Menu {
        const char* nom;
        const char* titre;
        // Name of the menu's default item, or empty for none.
        const char* defaut;
        std::vector<Element> elements;
    };
    // Tags are unique within a menu but not between menus: "<C>" is Contrepasser in Pieces_Vente
    // and Consulter in Les_Comptes. A tag therefore has a meaning only together with the menu that
    // was shown. Item names are looked up as text elsewhere in this file, so renaming one here
    // means renaming it there too.
    const std::vector<Menu> menus = {
        {"Saisie_Des_Ecritures", "Saisie des écritures", "Modifier_Ecriture",
         {{"Modifier_Ecriture", "&Modifier", "<M>"},
          {"", "", ""},
          {"Contrepasser_Ecriture", "&Contrepasser", "<C>"},
          {"Dupliquer_Ecriture", "&Dupliquer", "<D>"},
          {"Supprimer_Ecriture", "&Supprimer", "<SE>"},
          {"Barre1_Ecriture", "", ""},
          {"ConsulterCompteG_Ecriture", "Consulter le compte", "<CCG>"},
          {"SoldeCompteG_Ecriture", "Solde du compte", "<SCG>"},
          {"Barre2_Ecriture", "", ""},
          {"ConsulterCompteA_Ecriture", "Consulter le compte", "<CCA>"},
          {"SoldeCompteA_Ecriture", "Solde du compte", "<SCA>"}}},
        {"Les_Comptes", "Comptes", "Consulter_Compte",
         {{"Consulter_Compte", "&Consulter", "<C>"}, {"Soldes_Compte", "&Soldes", "<S>"}}},
        {"Impression_Compte", "Impression des comptes", "",
         {{"Grand_Livre", "&Grand-Livre", "<G>"}, {"", "", ""}, {"Copie_Ecran", "&Copie d'écran", "<E>"}}},
        {"Saisie_Lignes", "Saisie lignes", "Modifier_Ligne",
         {{"Modifier_Ligne", "&Modifier", "<M>"},
          {"Inserer_Ligne", "&Insérer une nouvelle ligne", "<I>"},
          {"Ajouter_Ligne", "&Ajouter une ligne", "<A>"},
          {"Supprimer_Ligne", "&Supprimer", "<S>"},
          {"Barre1", "", ""},
          {"Consulter_Le_Compte", "&Consulter le compte G", "<C>"},
          {"Solde_Du_Compte", "Solde du compte G", "<D>"},
          {"Barre2", "", ""},
          {"Consulter_Le_CompteA", "Consulter le compte A", "<B>"},
          {"Solde_Du_CompteA", "Solde du compte A", "<K>"}}},
        {"Pieces_Vente", "Pièces de vente", "VoirPieceVente",
         {{"VoirPieceVente", "&Voir - Imprimer", "<V>"},
          {"", "", ""},
          {"ModifierPieceVente", "&Modifier", "<M>"},
          {"ContrepasserPieceVente", "&Contre-passer", "<C>"},
          {"DupliquerPieceVente", "&Dupliquer", "<D>"},
          {"SupprimerPieceVente", "&Supprimer", "<S>"},
          {"RecouvrerPieceVente", "&Recouvrer", "<R>"},
          {"", "", ""},
          {"CompteClientPieceVente", "Relevé de compte", "<B>"}}},
        {"Clients", "Clients", "",
         {{"Mnu_Donateur_Ajouter_Don", "&Ajouter une cotisation ou un don", "<D>"},
          {"", "", ""},
          {"Mnu_Client_Facturer", "&Facturer", "<F>"},
          {"Mnu_Client_Commande", "Passer une &commande", "<C>"},
          {"", "", ""},
          {"Mnu_Donateur_Modifier", "&Modifier > En tant que membre ou donateur", "<MD>"},
          {"Mnu_Client_Modifier", "Modifier > En tant que client", "<MC>"},
          {"Mnu_Client_Note", "&Notes : voir, ajouter, modifier", "<N>"},
          {"", "", ""},
          {"Mnu_Client_Historique", "&Historique", "<H>"},
          {"ReleveCompteClient", "&Relevé de compte", "<R>"}}},
        {"Lettrage_auto", "Lettrage auto", "",
         {{"Lettrage", "&Lettrage", "<L>"},
          {"", "", ""},
          {"Delettrage", "&Délettrage", "<D>"},
          {"", "", ""},
          {"ToutLettrer", "Tout lettrer", "<TL>"},
          {"ToutDelettrer", "Tout délettrer", "<TDL>"}}},
        {"Libelle_standard", "Libellé standard", "",
         {{"Ajouter_LibStd", "Ajouter une ligne (&+)", "<A>"},
          {"Modifier_LibStd", "&Modifier", "<M>"},
          {"Supprimer_Std", "&Supprimer", "<S>"}}},
        {"Mnu_Budget", "Budget", "",
         {{"Mnu_AjouterBudget", "Ajouter un budget (+)", "<A>"},
          {"Mnu_ModifierBudget", "Modifier", "<M>"},
          {"Mnu_SupprimerBudget", "Supprimer", "<S>"}}},
        {"Mnu_ViewPrint", "Export PDF", "",
         {{"Mnu_ExporterPDF", "Exporter au format PDF", "<P>"},
          {"", "", ""},
          {"Mnu_Imprimer_ViewPrint", "Imprimer", "<I>"}}},
        {"Mnu_Doc_synthese", "Documents de synthèse", "",
         {{"Mnu_Doc_synthese_Gras", "&Gras", "<G>"},
          {"Mnu_Doc_synthese_Souligne", "&Souligné", "<S>"},
          {"Mnu_Doc_synthese_Italique", "&Italique", "<I>"},
          {"", "", ""},
          {"Mnu_Doc_synthese_Retrait", "&Retrait", "+"},
          {"", "", ""},
          {"Mnu_Doc_synthese_Taille", "&Taille", "+"},
          {"", "", ""},
          {"Mnu_Doc_synthese_Modifier", "&Modifier", "<M>"},
          {"Mnu_Doc_synthese_Ajouter", "Ajouter (&+)", "<A>"},
          {"Mnu_Doc_synthese_Inserer", "Insérer", "<INS>"},
          {"Mnu_Doc_synthese_Supprimer", "Supprimer", "<DEL>"}}},
    };
    for (const Menu& m : menus) {
        QMenu* menu = nouveauMenu(QString::fromUtf8(m.nom), QString::fromUtf8(m.titre));
        for (const Element& e : m.elements) {
            const QString nom = QString::fromUtf8(e.nom);
            // The tag decides the kind of line, and the empty one is tested first. A "+" line is
            // stored in m_menus rather than m_elements, so it is reached with menu and not with
            // element or activer.
            if (std::string_view(e.balise).empty()) nouveauSeparateur(menu, nom);
            else if (std::string_view(e.balise) == "+") nouveauMenu(nom, QString::fromUtf8(e.legende), menu);
            else nouvelElement(menu, nom, QString::fromUtf8(e.legende), e.balise);
        }
        // Looked up once the menu's items exist, since the name is resolved through m_elements.
        if (*m.defaut) menu->setDefaultAction(m_elements.value(QString::fromUtf8(m.defaut)));
    }
    // The pointer is used without a test, here and in the loop below: these names must stay in the
    // table above.
    element("Supprimer_Std")->setShortcut(QKeySequence(Qt::Key_Delete));
    for (const char* nom : {"Mnu_Doc_synthese_Gras", "Mnu_Doc_synthese_Souligne", "Mnu_Doc_synthese_Italique"})
        element(nom)->setCheckable(true);
    // The two submenus hold their first item until DocSynthese adds the others.
    elementRetrait(1);
    elementTaille(1);
}

QMenu* Feuille_PopUpMenus::menu(const QString& nom) const
{
    return m_menus.value(nom, nullptr);
}

// Gives null for an unknown name. activer and montrer accept that and do nothing; code that uses
// the pointer directly must ask for a name that exists.
QAction* Feuille_PopUpMenus::element(const QString& nom) const
{
    return m_elements.value(nom, nullptr);
}

QAction* Feuille_PopUpMenus::elementRetrait(int index)
{
    if (index < 1 || index > 9) return nullptr;
    const QString nom = QString("Mnu_Doc_synthese_ListeRetrait(%1)").arg(index);
    if (QAction* a = element(nom)) return a;
    // Fills the gaps first so that the items stand in numeric order. With item 1 alone present,
    // asking for 3 finds 1, creates 2, then appends 3. The recursion ends because each inner call
    // has a smaller index.
    for (int i = 1; i < index; ++i) elementRetrait(i);
    QAction* a = nouvelElement(menu("Mnu_Doc_synthese_Retrait"), nom, {}, BaliseCommande::Retrait(index));
    a->setCheckable(true);
    return a;
}

QAction* Feuille_PopUpMenus::elementTaille(int index)
{
    // Sizes go from 1 to 11, where indents stop at 9; outside the range nothing is created. A new
    // item has an empty caption, which is to be set through the returned action.
    if (index < 1 || index > 11) return nullptr;
    const QString nom = QString("Mnu_Doc_synthese_ListeTaille(%1)").arg(index);
    if (QAction* a = element(nom)) return a;
    for (int i = 1; i < index; ++i) elementTaille(i);
    QAction* a = nouvelElement(menu("Mnu_Doc_synthese_Taille"), nom, {}, BaliseCommande::Taille(index));
    a->setCheckable(true);
    return a;
}

QString Feuille_PopUpMenus::afficher(QMenu* menu, const QPoint& position)
{
    if (!menu) return {};
    // A menu closed without a choice leaves CommandeFeuille empty.
    m_ctx.CommandeFeuille.clear();
    // Blocks until the menu closes. The triggered signal of the chosen item has run by then, so
    // the tag is already in the context.
    menu->exec(position);
    const QString balise = QString::fromStdString(m_ctx.CommandeFeuille);
    // Undoes the preparation made for this display, so a window must prepare its menu again before
    // each one. CommandeFeuille is not touched and still holds the tag for ExecuterMenuEcriture.
    ReinitialiserMenusContextuels();
    return balise;
}

void Feuille_PopUpMenus::activer(const QString& nom, bool actif)
{
    if (QAction* a = element(nom)) a->setEnabled(actif);
}

void Feuille_PopUpMenus::montrer(const QString& nom, bool visible)
{
    if (QAction* a = element(nom)) a->setVisible(visible);
}

bool Feuille_PopUpMenus::PreparerMenuEcriture(QWidget* fenetre, const Enr_Ecriture& ecriture,
                                              const Enr_LigneEcriture& ligne)
{
    // The captions name the line's accounts: a chart that cannot be read is said, and no menu is shown.
    EtatMenuEcriture etat;
    // The leading :: reaches the core function of the same name, which fills etat. When the call
    // fails, no item has been changed yet.
    if (!appelerNoyau(fenetre, m_ctx, [&] { return ::PreparerMenuEcriture(m_ctx, ecriture, ligne, etat); }))
        return false;
    // Only disable or hide: the defaults come from ReinitialiserMenusContextuels.
    if (!etat.modifier) activer("Modifier_Ecriture", false);
    if (!etat.contrepasser) activer("Contrepasser_Ecriture", false);
    if (!etat.dupliquer) activer("Dupliquer_Ecriture", false);
    if (!etat.supprimer) activer("Supprimer_Ecriture", false);
    // The reset does not restore captions, so they are written anew at each preparation.
    element("ConsulterCompteG_Ecriture")->setText(QString::fromStdString(etat.legendeConsulterCompteG));
    element("SoldeCompteG_Ecriture")->setText(QString::fromStdString(etat.legendeSoldeCompteG));
    if (etat.analytiqueVisible) {
        element("ConsulterCompteA_Ecriture")->setText(QString::fromStdString(etat.legendeConsulterCompteA));
        element("SoldeCompteA_Ecriture")->setText(QString::fromStdString(etat.legendeSoldeCompteA));
    } else {
        // Without an analytic part the two account A items go together with the separator above
        // them; their old captions stay, unseen, until a later preparation rewrites them.
        for (const char* nom : {"Barre2_Ecriture", "SoldeCompteA_Ecriture", "ConsulterCompteA_Ecriture"})
            montrer(nom, false);
    }
    return true;
}

void Feuille_PopUpMenus::PreparerMenuClient()
{
    const EtatMenuClient etat = ::PreparerMenuClient(m_ctx);
    // The state is set both ways, on as well as off, because ReinitialiserMenusContextuels does
    // not cover the client items: what one client switched off would otherwise remain off for the
    // next.
    activer("Mnu_Donateur_Ajouter_Don", etat.ajouterDon);
    activer("Mnu_Client_Facturer", etat.facturer);
    activer("Mnu_Client_Commande", etat.commande);
    activer("Mnu_Donateur_Modifier", etat.modifierDonateur);
    activer("Mnu_Client_Modifier", etat.modifierClient);
    for (const char* nom : {"Mnu_Client_Note", "Mnu_Client_Historique", "ReleveCompteClient"}) activer(nom, true);
}

void Feuille_PopUpMenus::PreparerMenuPieceVente(bool estFacture)
{
    const EtatMenuPieceVente etat = ::PreparerMenuPieceVente(m_ctx, estFacture);
    // Takes rights away without giving any back, so it relies on the defaults being in place. Two
    // preparations in a row without a display or a reset add up: an item disabled by the first
    // stays disabled even if the second allows it.
    if (!etat.modifier) activer("ModifierPieceVente", false);
    if (!etat.dupliquer) activer("DupliquerPieceVente", false);
    if (!etat.contrepasser) activer("ContrepasserPieceVente", false);
    if (!etat.recouvrer) activer("RecouvrerPieceVente", false);
}

void Feuille_PopUpMenus::ReinitialiserMenusContextuels()
{
    for (const char* nom : {"Modifier_Ecriture", "Dupliquer_Ecriture", "Contrepasser_Ecriture", "Supprimer_Ecriture"})
        activer(nom, true);
    for (const char* nom :
         {"ConsulterCompteG_Ecriture", "Barre2_Ecriture", "SoldeCompteA_Ecriture", "ConsulterCompteA_Ecriture"})
        montrer(nom, true);
    for (const char* nom : {"VoirPieceVente", "RecouvrerPieceVente", "ModifierPieceVente", "DupliquerPieceVente",
                            "ContrepasserPieceVente", "CompteClientPieceVente"})
        activer(nom, true);
    // Disabled by default, unlike its neighbours, and PreparerMenuPieceVente does not enable it. A
    // window that wants it must do so before each display, as this reset runs again afterwards.
    activer("SupprimerPieceVente", false);
    for (const char* nom : {"Consulter_Le_Compte", "Solde_Du_Compte", "Barre1"}) montrer(nom, true);
    // The account A part of Saisie_Lignes starts hidden; it has to be shown with montrer before
    // the menu is displayed.
    for (const char* nom : {"Barre2", "Consulter_Le_CompteA", "Solde_Du_CompteA"}) montrer(nom, false);
    activer("Consulter_Compte", true);
}

// ---- free functions of the hand-over ----

bool ExecuterMenuEcriture(Contexte& ctx, const Enr_Ecriture& ecriture, const Enr_LigneEcriture& ligne,
                          QWidget* appelant)
{
    OuvertureFenetre o;
    // Three conditions in order: the core call succeeds, it names a window, and that window opens.
    // On success the context values are left in place for the window; if one condition fails, they
    // are cleared below.
    if (appelerNoyau(appelant, ctx, [&] { return ExecutionMenuEcriture(ctx, ecriture, ligne, o); }) &&
        !o.fenetre.empty() && ouvrirFenetre(o.fenetre, DemandeFenetre{ctx, appelant}))
        return true;
    // Nothing opened: no value may wait for a window that is not coming.
    ctx.CommandeFeuille.clear();
    ctx.NumeroAOuvrir = 0;
    return false;
}

bool ExecuterLienEcriture(Contexte& ctx, const Enr_Ecriture& ecriture, const Enr_LigneEcriture& ligne,
                          QWidget* appelant)
{
    // Stands for a choice of Modifier without showing a menu, so that a link and the menu share
    // one path, including the cleaning of the context on failure.
    ctx.CommandeFeuille = BaliseCommande::Modifier;
    return ExecuterMenuEcriture(ctx, ecriture, ligne, appelant);
}

namespace {

// Catches "*" before the amount field sees it.
class FiltreConversionDevise : public QObject {
public:
    // The filter is a child of the field and dies with it, so m_zone stays valid. The format is
    // copied, but the context is held by reference and must outlive the field.
    FiltreConversionDevise(const Contexte& ctx, QLineEdit* zone, std::string_view format)
        : QObject(zone), m_ctx(ctx), m_zone(zone), m_format(format)
    {
    }

protected:
    bool eventFilter(QObject* objet, QEvent* evenement) override
    {
        // The text produced is compared, not a key code, so the main keyboard and the numeric pad
        // both match.
        if (objet == m_zone && evenement->type() == QEvent::KeyPress
            && static_cast<QKeyEvent*>(evenement)->text() == "*") {
            ConvertirMontantDevise(m_ctx, m_zone, m_format);
            // The key is swallowed even when the conversion gives no result, so "*" does not end
            // up in the amount.
            return true;
        }
        return QObject::eventFilter(objet, evenement);
    }

private:
    const Contexte& m_ctx;
    QLineEdit* m_zone;
    std::string m_format;
};

}   // namespace

void ActiverConversionDevise(const Contexte& ctx, QLineEdit* zone, std::string_view format)
{
    // A second call on the same field adds another filter. Qt runs the latest first and it
    // consumes "*", so the latest format is the one applied.
    if (zone) zone->installEventFilter(new FiltreConversionDevise(ctx, zone, format));
}

void ConvertirMontantDevise(const Contexte& ctx, QLineEdit* zone, std::string_view format)
{
    if (!zone) return;
    // Passing a std::string selects the core's overload rather than this function, so there is no
    // recursion. An empty result leaves the text as typed.
    if (const auto texte = ConvertirMontantDevise(ctx, zone->text().toStdString(), format))
        zone->setText(QString::fromStdString(*texte));
    // Done in both cases, so that the next key typed replaces the whole amount.
    zone->selectAll();
}
