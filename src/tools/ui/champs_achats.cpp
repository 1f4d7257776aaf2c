/*
 * Builds and fills the small widgets that the purchase windows share. SelectionnerAuFocus hangs an
 * event filter on a field, CreerChampCode ties a code field to a button that opens the picker, and
 * the two Remplir functions load a combo box and hand a failed read back to the caller. The search
 * button keeps a reference to the context, which must therefore outlive the field.
 */
#include "tools/ui/champs_achats.h"

#include "common/texte.h"
#include "ledger/ui/curseur_attente.h"
#include "ledger/ui/feuille_popup_menus.h"
#include "platform/recherche_par_touche.h"
#include "storage/contexte.h"
#include "platform/filtre_saisie.h"
#include "tools/achats.h"

#include <QComboBox>
#include <QEvent>
#include <QLabel>
#include <QLineEdit>
#include <QTimer>
#include <QToolButton>

namespace {

// Child of the field it watches, so Qt deletes it with the field.
class FiltreFocus : public QObject {
public:
    FiltreFocus(QLineEdit* zone, std::function<void()> aFocus) : QObject(zone), m_aFocus(std::move(aFocus)) {}
    bool eventFilter(QObject* objet, QEvent* evenement) override
    {
        // The callback runs at once and the selection later, so text that the callback rewrites is
        // selected too. The field is the timer's context: if it is deleted meanwhile, nothing
        // runs.
        if (evenement->type() == QEvent::FocusIn) {
            auto* zone = static_cast<QLineEdit*>(objet);
            if (m_aFocus) m_aFocus();
            // After the mouse press that gave the focus has placed the cursor.
            QTimer::singleShot(0, zone, [zone] { zone->selectAll(); });
        }
        // The event is only observed; the field must still receive it to take the focus.
        return false;
    }

private:
    std::function<void()> m_aFocus;
};

} // namespace

void SelectionnerAuFocus(QLineEdit* zone, std::function<void()> aFocus)
{
    // Each call adds another filter, so a field given two calls would run both callbacks.
    zone->installEventFilter(new FiltreFocus(zone, std::move(aFocus)));
}

ChampCode CreerChampCode(Contexte& ctx, QWidget* parent, const QString& nom, const QString& accessible, int16_t touche,
                         int16_t mode, int longueur, int largeur)
{
    ChampCode c;
    c.zone = new QLineEdit(parent);
    c.zone->setObjectName(nom);
    c.zone->setAccessibleName(accessible);
    c.zone->setMaxLength(longueur);
    c.zone->setValidator(new FiltreSaisie(MettreEnMajuscule, c.zone));
    c.zone->setMaximumWidth(largeur);
    c.zone->setMinimumWidth(largeur / 2);
    c.bouton = new QToolButton(parent);
    c.bouton->setObjectName(QStringLiteral("Interro") + nom);
    c.bouton->setIcon(Feuille_PopUpMenus::charger(ctx).icone(QStringLiteral("Chercher")));
    c.bouton->setToolTip(QStringLiteral("Rechercher : ") + accessible);
    c.bouton->setAccessibleName(QStringLiteral("Rechercher : ") + accessible);
    // Clicking the button leaves the focus where it was and keeps the button out of the tab order.
    c.bouton->setFocusPolicy(Qt::NoFocus);
    QLineEdit* zone = c.zone;
    QObject::connect(c.bouton, &QToolButton::clicked, zone,
                     [&ctx, zone, touche, mode] { RechercherPourChamp(ctx, zone, touche, mode); });
    return c;
}

QLabel* EtiquetteInfo(QWidget* parent, const char* nom, const QString& accessible)
{
    auto* l = new QLabel(parent);
    l->setObjectName(QString::fromLatin1(nom));
    l->setAccessibleName(accessible);
    l->setStyleSheet(QStringLiteral("background-color: rgb(255, 233, 186);"));
    l->setMinimumHeight(22);
    return l;
}

Resultat RemplirModesReglementAchats(Contexte& ctx, QComboBox* liste)
{
    Enr_ConfigAchats config;
    liste->clear();
    // The list is already cleared, so a failed read leaves no old labels behind.
    if (Resultat r = LireConfigurationAchats(ctx, config)) return r;
    for (const std::string& l : LibellesModesReglementAchats(config)) liste->addItem(enQ(l));
    liste->setCurrentIndex(0);
    return std::nullopt;
}

QComboBox* CreerListeCodesFournisseurs(QWidget* parent)
{
    auto* liste = new QComboBox(parent);
    liste->setObjectName(QStringLiteral("CodeFournisseur"));
    liste->setAccessibleName(QStringLiteral("Code du fournisseur"));
    liste->setEditable(true);
    // A code typed by hand stays in the edit field and is not added to the list.
    liste->setInsertPolicy(QComboBox::NoInsert);
    liste->lineEdit()->setMaxLength(8);
    liste->lineEdit()->setValidator(new FiltreSaisie(MettreEnMajuscule, liste->lineEdit()));
    liste->setMinimumWidth(120);
    return liste;
}

Resultat RemplirCodesFournisseurs(Contexte& ctx, QComboBox* liste)
{
    CurseurAttente attente;
    std::vector<std::string> codes;
    const Resultat r = CodesFournisseurs(ctx, codes);
    liste->clear();
    if (!r)
        for (const std::string& c : codes) liste->addItem(enQ(c));
    // Qt makes the first item added to an empty box current; this undoes it, so that no supplier
    // is chosen by default.
    liste->setCurrentIndex(-1);
    return r;
}
