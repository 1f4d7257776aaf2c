/*
 * Lays out and fills the 15-column grid of the account consultations, and gives their windows a
 * size, an Escape key and activation hooks. PreparerGrilleConsultation sets the columns up once,
 * RemplirGrilleConsultation writes the rows into them by position, and LargeursConsultation
 * recomputes the widths from the viewport. The three share bare column numbers, so a column that
 * moves has to move in each of them. Nothing is kept here between calls: context, grid and window
 * belong to the caller and must outlive the handlers connected to them.
 */
#include "ledger/ui/grille_consultation.h"

#include "ledger/ui/fenetres_plan.h"
#include "ledger/ui/feuille_popup_menus.h"
#include "platform/fenetre_fille.h"
#include "platform/fenetres.h"
#include "platform/grille.h"
#include "platform/outils_grille.h"
#include "platform/taille_minimale.h"
#include "platform/touches_fenetre.h"
#include "storage/contexte.h"
#include "storage/enr_ecriture.h"

#include <QEvent>
#include <QFontMetrics>
#include <QLineEdit>
#include <QMdiArea>
#include <QMdiSubWindow>
#include <QShortcut>
#include <QTimer>

#include <algorithm>

namespace {

QString q(const std::string& s) { return QString::fromStdString(s); }

const QColor kFondDebit(255, 255, 219);
const QColor kFondCredit(224, 255, 255);
const QColor kTexteValide(139, 0, 0);
const QColor kTexteAnterieur(0, 0, 255);
const QColor kFondCloture(116, 178, 255);
const QColor kFondSousTotal(255, 233, 186);

// Selects the whole text when the field takes the focus.
class SelectionAuFocus : public QObject {
public:
    using QObject::QObject;
    bool eventFilter(QObject* objet, QEvent* e) override
    {
        // Selecting is put off to the next turn of the event loop: a mouse press that gives the
        // focus goes on to place the cursor, which would undo a selection made here. With the
        // field as the timer's context, a field destroyed in between cancels the call.
        if (e->type() == QEvent::FocusIn)
            if (auto* champ = qobject_cast<QLineEdit*>(objet)) QTimer::singleShot(0, champ, [champ] { champ->selectAll(); });
        return false;
    }
};

} // namespace

int NombrePeriodesExercice(const Contexte& ctx)
{
    const std::string& debut = ctx.ExerciceCourant.DateDebut;
    const std::string& fin = ctx.ExerciceCourant.DateFin;
    // The month is read at positions 3 and 4 of each date. A date too short for that, or a month
    // that reads as 0, gives twelve periods.
    if (debut.size() < 5 || fin.size() < 5) return 12;
    const int md = std::atoi(debut.substr(3, 2).c_str());
    const int mf = std::atoi(fin.substr(3, 2).c_str());
    if (md < 1 || mf < 1) return 12;
    // Adding 12 before the modulo carries a year that crosses December: April to March gives (3 -
    // 4 + 12) % 12 + 1 = 12, July to December gives (12 - 7 + 12) % 12 + 1 = 6.
    return (mf - md + 12) % 12 + 1;
}

QLineEdit* MajusculesConsultation(QLineEdit* champ)
{
    // textEdited comes from typing and not from setText, so the rewrite below does not call this
    // handler again. setText sends the cursor to the end, hence the position put back after it.
    QObject::connect(champ, &QLineEdit::textEdited, champ, [champ](const QString& t) {
        if (t != t.toUpper()) {
            const int pos = champ->cursorPosition();
            champ->setText(t.toUpper());
            champ->setCursorPosition(pos);
        }
    });
    champ->installEventFilter(new SelectionAuFocus(champ));
    return champ;
}

void PreparerGrilleConsultation(Grille& grille, const QString& titre5, const QString& titre11,
                                const std::array<int, 5>& largeurs)
{
    grille.DefinirNombreColonnes(15);
    // Eleven titles, then four empty ones for the hidden columns 12 to 15.
    grille.DefinirEntete("N°\tDate\tSc\tPièce\t" + titre5 + "\tLibellé\tRef.Ext.\tL\tMouvement Db\tMouvement Cr\t" + titre11
                         + "\t\t\t\t");
    for (int c = 1; c <= 5; ++c) grille.DefinirLargeurColonne(c, largeurs[std::size_t(c - 1)]);
    grille.DefinirLargeurColonne(8, 450);
    grille.DefinirCouleurFondColonne(9, kFondDebit);
    grille.DefinirCouleurFondColonne(10, kFondCredit);
    for (int c : {1, 9, 10, 11}) grille.DefinirAlignementColonne(c, Qt::AlignRight);
    for (int c : {2, 3, 5, 8}) grille.DefinirAlignementColonne(c, Qt::AlignHCenter);
    grille.DefinirCleColonne(12, "CleTri");
    for (int c = 12; c <= 15; ++c) grille.MasquerColonne(c);
    grille.DefinirRechercheAuClavier(false);
}

void LargeursConsultation(const Contexte& ctx, Grille& grille, const std::array<int, 5>& fixes, int montant)
{
    const double largeur = TwipsDePixels(grille.viewport()->width());
    // Widths grow with the window but never shrink below the 9615-twip layout: at 19230 twips f is
    // 2 and column 7 gets 2000, at 5000 twips f stays 1 and it keeps 1000.
    const double f = std::max(1.0, largeur / 9615.0);
    const char* modeles[] = {"00000", "00/00/00", "WW", "WWWWWW", "00000000"};
    const QFontMetrics mesure(grille.font());
    for (int c = 1; c <= 5; ++c)
        grille.DefinirLargeurColonne(c, std::max(fixes[std::size_t(c - 1)],
                                                 int(TwipsDePixels(mesure.horizontalAdvance(modeles[c - 1]) + 12))));
    grille.DefinirLargeurColonne(8, std::max(450, int(TwipsDePixels(mesure.horizontalAdvance("WWW") + 12))));
    grille.DefinirLargeurColonne(7, int(1000 * f));
    // A movement holds up to the largest amount of an entry line; a running
    // balance past it widens its column.
    DimensionnerColonnesMontants(grille, {9, 10, 11}, TexteMontantDeReference(ctx, -kMontantMaxEcriture, false),
                                 int(montant * f));
    // Called last, since the label can only take what the widths set above leave.
    DonnerLeResteAuLibelle(grille, 6, 1500);
}

void RemplirGrilleConsultation(const Contexte& ctx, Grille& grille, const std::vector<RangConsultation>& rangs)
{
    grille.SuspendreAffichage();
    grille.Vider();
    // May be null: the rows are then filled without the padlock.
    const Feuille_PopUpMenus* menus = Feuille_PopUpMenus::instance();
    for (const RangConsultation& r : rangs) {
        QStringList cellules;
        for (const std::string& t : r.textes) cellules << q(t);
        // Goes behind the row's own texts in this order. The cells are joined by tabs, so a tab
        // inside a text would shift the ones after it.
        cellules << QString::number(r.annee) << QString::number(r.ligne) << QString::number(r.montant, 'f', 2);
        const int l = grille.AjouterLigne(cellules.join('\t'));
        switch (r.genre) {
        case GenreRang::Cloture:
        case GenreRang::SousTotal:
            for (int c = 1; c <= 11; ++c) {
                grille.DefinirGras(c, l, true);
                grille.DefinirCouleurFond(c, l, r.genre == GenreRang::Cloture ? kFondCloture : kFondSousTotal);
            }
            if (r.genre == GenreRang::Cloture) grille.DefinirHauteurLigne(l, 450);
            break;
        case GenreRang::Ligne: {
            if (r.valide && menus) grille.DefinirImage(1, l, menus->image("Picture_cadenas"));
            // An earlier year's line wins over a validated one: a line that is both is written in
            // blue and still shows its padlock.
            const std::optional<QColor> couleur = r.anterieur ? std::optional(kTexteAnterieur)
                                                  : r.valide  ? std::optional(kTexteValide)
                                                              : std::nullopt;
            if (couleur)
                for (int c = 1; c <= 11; ++c) grille.DefinirCouleurTexte(c, l, *couleur);
            if (r.lienEcriture()) FormaterLien(grille, 1);
            if (r.lienCompte()) FormaterLien(grille, 5);
            break;
        }
        default: break;
        }
    }
    grille.ReprendreAffichage();
    (void)ctx;
}

void TaillerFenetreConsultation(QWidget* fenetre, int largeurMin, int hauteurMin)
{
    QSize taille(PixelsTwips(largeurMin), PixelsTwips(hauteurMin));
    if (HoteFenetres* hote = HotePrincipal())
        if (QMdiArea* zone = hote->zoneDocuments())
            taille = taille.expandedTo(zone->viewport()->size() - QSize(16, 40));
    fenetre->resize(taille);
    CentrerDansZoneClient(fenetre);
    auto* echap = new QShortcut(QKeySequence(Qt::Key_Escape), fenetre);
    // Windows in the document area share one top-level window, where the default shortcut context
    // would make the Escape of two open consultations ambiguous. This one answers only while the
    // focus is inside its own window.
    echap->setContext(Qt::WidgetWithChildrenShortcut);
    QObject::connect(echap, &QShortcut::activated, fenetre, [fenetre] { FermerFenetreConsultation(fenetre); });
}

void FermerFenetreConsultation(QWidget* fenetre)
{
    // In the document area the parent is the sub-window, whose closing also closes the widget it
    // holds.
    if (auto* cadre = qobject_cast<QMdiSubWindow*>(fenetre->parentWidget())) cadre->close();
    else fenetre->close();
}

void SuivreConsultation(Contexte& ctx, QWidget& fenetre, Grille& grille, std::function<QString()> titre,
                        std::function<void()> activer)
{
    SuivreActivationFenetre(fenetre, [&ctx, activer = std::move(activer)](bool actif) {
        IndiquerStatut(ctx, 57, actif);
        if (actif) activer();
    });
    // The title is asked for at each Ctrl+K, so it follows the account shown at that moment.
    AjouterToucheFenetre(fenetre, EstCtrlK, [&ctx, &grille, titre = std::move(titre)] {
        int touche = Qt::Key_K;
        ExporterListe(ctx, grille, touche, 11, titre(), true, false);
    });
}
