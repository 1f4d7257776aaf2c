/*
 * Helpers for the list grids: they style account rows, fit columns to their amounts, give link
 * cells their mouse and keyboard behaviour, and turn a grid into clipboard text or a printed
 * table. Widths are worked out in twips, amount columns first, because the label column takes what
 * they leave and the window grows when too little is left. An export reads the grid cell by cell,
 * row 0 being the heading, and goes to the clipboard before any preview is built. The helper
 * objects hold references to their grid, window or preview and do not own them; those that filter
 * events are children of the grid and are deleted with it.
 */
#include "platform/outils_grille.h"

#include "storage/contexte.h"
#include "common/copie_fichier.h"
#include "common/export_liste.h"
#include "common/texte.h"
#include "platform/apercu_impression.h"
#include "platform/document_impression.h"
#include "platform/fenetre_fille.h"
#include "platform/fenetres.h"
#include "platform/fenetres_apercu.h"
#include "platform/message_box.h"
#include "platform/services_impression.h"
#include "platform/touches_fenetre.h"
#include "storage/enr_plan.h"

#include <QApplication>
#include <QClipboard>
#include <QKeyEvent>
#include <QMdiSubWindow>
#include <QMouseEvent>
#include <QPainter>
#include <QProgressBar>
#include <QPushButton>
#include <QScrollBar>

#include <algorithm>
#include <cstdlib>
#include <cstdio>
#include <vector>

namespace {

// Core strings are read as UTF-8, which is what fromStdString expects.
QString q(const std::string& s) { return QString::fromStdString(s); }

// The detail account's number without its trailing zeros.
std::string numeroCourt(int32_t numero)
{
    // 41100000 becomes "411" and 40110000 becomes "4011". The size test keeps one digit, so 0
    // stays "0" instead of becoming empty.
    std::string t = std::to_string(numero);
    while (t.size() > 1 && t.back() == '0')
        t.pop_back();
    return t;
}

// The small picture of class and total account rows.
const QPixmap& iconeSoldes()
{
    // Drawn on the first call and kept for later rows. It cannot be a global at file level,
    // because a QPixmap needs the application object to exist first.
    static const QPixmap image = [] {
        QPixmap p(12, 12);
        p.fill(Qt::transparent);
        QPainter peintre(&p);
        peintre.setPen(QColor(0, 0, 128));
        peintre.setBrush(QColor(116, 178, 255));
        // The one-pixel outline adds a pixel to each width and height, so the three bars all end
        // on row 11, the last of the 12-pixel picture.
        peintre.drawRect(1, 6, 2, 5);
        peintre.drawRect(5, 3, 2, 8);
        peintre.drawRect(9, 1, 2, 10);
        return p;
    }();
    return image;
}

// Heading colours of printed tables: those of the commercial dossier when its
// record carries them (RGB values as R + 256 G + 65536 B), else the defaults.
template <class Dossier>
std::pair<QColor, QColor> couleursEntete(const Dossier& d)
{
    // The low byte is red: 14179346 is 18 + 256 x 92 + 65536 x 216 and gives back the default
    // background (18, 92, 216).
    auto couleur = [](long v) { return QColor(int(v & 0xFF), int((v >> 8) & 0xFF), int((v >> 16) & 0xFF)); };
    QColor fond(18, 92, 216), texte(255, 255, 255);
    // The test is made at compile time on the dossier's type, which is why this is a template: the
    // branch is dropped when the field does not exist. When it does exist its value is taken as it
    // is, so 0 gives black and not the default.
    if constexpr (requires { d.CouleurFond; })
        fond = couleur(static_cast<long>(d.CouleurFond));
    if constexpr (requires { d.CouleurTexte; })
        texte = couleur(static_cast<long>(d.CouleurTexte));
    return {fond, texte};
}

// The font comes in by value, so the grid's own font, passed as the base, is left unchanged.
QFont policePoints(QFont f, double points, bool gras)
{
    f.setPointSizeF(points);
    f.setBold(gras);
    return f;
}

}   // namespace

void AjouterLigneCompte(const Contexte& ctx, Grille& liste, const Enr_CompteGeneral& compte, bool ajouter)
{
    char tampon[16];
    std::snprintf(tampon, sizeof tampon, "%d", compte.Numero);
    // Account 0 gives an empty text, hence n = 0, which reaches the last styling branch below.
    const std::string chiffres = compte.Numero == 0 ? std::string() : std::string(tampon);   // Format "########"
    const int n = static_cast<int>(chiffres.size());
    if (ajouter) {
        std::string secteur;
        // A sector outside 1 to kMaxSecteurs leaves the cell empty; the test also keeps the table
        // from being read with a bad index.
        if (compte.Secteur > 0 && compte.Secteur <= kMaxSecteurs)
            secteur = droiteSansBlancs(ctx.TableSecteurs[static_cast<std::size_t>(compte.Secteur)].Code);
        const std::string sens = compte.Prepositionnement == 0 ? "D" : compte.Prepositionnement == 1 ? "C" : "";
        QStringList cellules{q(n == 8 ? numeroCourt(compte.Numero) : chiffres),
                             q(droiteSansBlancs(compte.Libelle)),
                             q(droiteSansBlancs(compte.CodeLiasseDebit)),
                             q(droiteSansBlancs(compte.CodeLiasseCredit)),
                             q(droiteSansBlancs(compte.CodeAppel)),
                             q(secteur),
                             q(sens)};
        // The whole number goes into an eighth cell when the grid has room for it. The first cell
        // cannot give it back: 40100000 is shown there as "401", just like the class account 401.
        if (liste.NombreColonnes() > 8)
            cellules << QString::number(compte.Numero);
        liste.AjouterLigne(cellules.join(QLatin1Char('\t')));
    }
    // With `ajouter` false the caller has added the row itself, and must call this before adding
    // another, since only the last one is styled. Below 1 there is no row to style.
    const int ligne = liste.DerniereLigneAjoutee();
    if (ligne < 1)
        return;
    const QFont base = liste.font();
    if (n == 8) {
        // Detail accounts, the eight-digit ones: small plain text on white, without a picture.
        liste.DefinirCouleurFond(1, ligne, Qt::white);
        liste.DefinirPoliceLigne(ligne, policePoints(base, 6, false));
        liste.DefinirImage(1, ligne, QPixmap());
    } else if (n == 1) {
        liste.DefinirCouleurFond(1, ligne, QColor(116, 178, 255));
        liste.DefinirPoliceLigne(ligne, policePoints(base, 10, true));
        liste.DefinirImage(1, ligne, iconeSoldes());
    } else if (n >= 2 && n <= 7) {
        liste.DefinirCouleurFond(1, ligne, QColor(255, 233, 186));
        liste.DefinirPoliceLigne(ligne, policePoints(base, 8, true));
        liste.DefinirImage(1, ligne, iconeSoldes());
    } else {
        // No digits, or more than eight characters: the picture is cleared, while the font and
        // background stay as the grid has them.
        liste.DefinirImage(1, ligne, QPixmap());
    }
    // The shorter the number, the taller the row: 530 twips for one digit, 450 for three, 250 for
    // eight.
    liste.DefinirHauteurLigne(ligne, 570 - 40 * n);
}

// The widest need wins. With a minimum of 900 twips, a widest text of 1200, and a reference of
// 1100 in the grid's font but 1350 in a bold one, the column gets 1350.
void DimensionnerColonneMontant(Grille& liste, int colonne, const QString& montantDeReference, int minimum)
{
    // The reference in the grid's font and in each font an amount of the
    // column is shown in (the classes of a balance are larger and bold, its
    // totals bold), and the widest text the column holds: the grid keeps
    // these measures until its rows or fonts change, so that sizing again
    // for a new width measures nothing.
    int twips = std::max(
        {minimum, liste.LargeurTextesColonne(colonne), liste.LargeurTexte(montantDeReference, liste.font())});
    for (const QFont& police : liste.PolicesColonne(colonne))
        twips = std::max(twips, liste.LargeurTexte(montantDeReference, police));
    // The column is narrowed as well as widened, but a difference within half a pixel is ignored,
    // so that sizing again for the same content leaves the grid alone.
    if (std::abs(twips - liste.LargeurColonne(colonne)) > kTwipsParPixel / 2) liste.DefinirLargeurColonne(colonne, twips);
}

void DimensionnerColonnesMontants(Grille& liste, std::initializer_list<int> colonnes, const QString& montantDeReference,
                                  int minimum)
{
    for (const int colonne : colonnes) DimensionnerColonneMontant(liste, colonne, montantDeReference, minimum);
}

QString TexteMontantDeReference(const Contexte& ctx, double montant, bool devise)
{
    constexpr std::string_view kFormat = "###,###,##0.00";
    return q(devise ? TexteMontantDevise(ctx, montant, kFormat) : FormaterNombre(montant, kFormat));
}

void DonnerLeResteAuLibelle(Grille& liste, int colonne, int minimum)
{
    // With a grid 9000 twips wide, other columns at 6500 and a minimum of 2000, the label gets
    // 2500. With the others at 7500 only 1500 would be left, so it keeps 2000 and the columns run
    // past the grid's edge.
    const int voulu = std::max(minimum, int(TwipsDePixels(liste.viewport()->width())) - liste.LargeurAutresColonnes(colonne));
    // One pixel of tolerance absorbs the rounding between pixels and twips, which could otherwise
    // set the width again at each resize.
    if (std::abs(liste.LargeurColonne(colonne) - voulu) > kTwipsParPixel) liste.DefinirLargeurColonne(colonne, voulu);
}

void ExigerLargeurColonnes(QWidget* fenetre, Grille& liste, int colonne, int minimum)
{
    // The vertical scroll bar is counted from its size hint, shown or not, so that the columns
    // still fit once the list is long enough to need it.
    const int pixels = PixelsDeTwips(liste.LargeurAutresColonnes(colonne) + minimum) + 2 * liste.frameWidth()
                       + liste.verticalScrollBar()->sizeHint().width();
    // The window is asked to grow only when the need has changed, so repeated fillings with the
    // same widths do not disturb its size.
    if (liste.minimumWidth() == pixels) return;
    liste.setMinimumWidth(pixels);
    AgrandirSelonContenu(fenetre);
}

// Create it with new: the grid is its QObject parent and deletes it. `fenetre` is held by
// reference and must still exist whenever ajuster is called.
ColonnesMontants::ColonnesMontants(QWidget& fenetre, Grille& liste, std::initializer_list<int> montants, QString reference,
                                   int libelle, int libelleMin)
    : QObject(&liste), m_fenetre(fenetre), m_liste(liste), m_montants(montants), m_reference(std::move(reference)),
      m_libelle(libelle), m_libelleMin(libelleMin)
{
    // The viewport's size is the grid's width as its columns see it.
    liste.viewport()->installEventFilter(this);
    ajuster();
}

void ColonnesMontants::ajuster()
{
    // The order matters: both calls after this loop add up the widths of the other columns, so the
    // amounts must have theirs first. The label comes last because the new minimum width may have
    // changed the grid's size.
    for (const int colonne : m_montants) DimensionnerColonneMontant(m_liste, colonne, m_reference);
    ExigerLargeurColonnes(&m_fenetre, m_liste, m_libelle, m_libelleMin);
    DonnerLeResteAuLibelle(m_liste, m_libelle, m_libelleMin);
}

bool ColonnesMontants::eventFilter(QObject* objet, QEvent* evenement)
{
    // Only the label follows a resize, since the amount widths depend on texts and fonts and not
    // on the room available. The event is then passed on, so the viewport still handles it.
    if (evenement->type() == QEvent::Resize && objet == m_liste.viewport())
        DonnerLeResteAuLibelle(m_liste, m_libelle, m_libelleMin);
    return QObject::eventFilter(objet, evenement);
}

// Call it after the row has been added and before the next one, as it works on the last added row.
void FormaterLien(Grille& liste, int colonne) { liste.DefinirLien(colonne, liste.DerniereLigneAjoutee(), true); }

void LiensCommeDoubleClic(Grille& liste)
{
    // The grid is also the connection's context, so the link ends with it. A second call on the
    // same grid would send the double click twice for one click.
    QObject::connect(&liste, &Grille::clicLien, &liste, [&liste](int, int ligne) { emit liste.doubleClicLigne(ligne); });
}

void EntreeCommeDoubleClic(QWidget& fenetre, Grille& liste)
{
    AjouterToucheFenetre(
        fenetre,
        [&liste](const QKeyEvent& k) {
            const bool entree = k.key() == Qt::Key_Return || k.key() == Qt::Key_Enter;
            // The keypad's Enter carries KeypadModifier, which is removed here or it would fail
            // the test for no modifier. Shift, Ctrl or Alt with Enter is still refused.
            const Qt::KeyboardModifiers autres = k.modifiers() & ~Qt::KeypadModifier;
            // Without a selected row the key is not taken and keeps its usual effect in the
            // window.
            return entree && autres == Qt::NoModifier && liste.hasFocus() && liste.LigneSelectionnee() > 0;
        },
        [&liste] { emit liste.doubleClicLigne(liste.LigneSelectionnee()); });
}

int ColonneSousSouris(const Grille& liste, double xTwips) { return liste.ColonneSousPoint(PixelsDeTwips(xTwips)); }

void AfficherCurseurLien(Grille& liste, double xTwips, double yTwips)
{
    const QPoint point(PixelsDeTwips(xTwips), PixelsDeTwips(yTwips));
    const int ligne = liste.LigneSousPoint(point);
    // Row 0 is the heading, so the hand appears over body rows only.
    if (ligne > 0) {
        const int colonne = ColonneSousSouris(liste, xTwips);
        // The underline is what marks a link here, so a body cell underlined for another reason
        // would show the hand too.
        if (colonne > 0 && liste.Police(colonne, ligne).underline()) {
            liste.viewport()->setCursor(Qt::PointingHandCursor);
            return;
        }
    }
    // Reached from every other case; without it the hand would stay after the pointer had left a
    // link.
    liste.viewport()->setCursor(Qt::ArrowCursor);
}

bool EstCtrlK(const QKeyEvent& evenement)
{
    // Only these three modifiers are compared, so Ctrl+Shift+K is refused while other modifier
    // flags make no difference.
    const auto modificateurs = evenement.modifiers() & (Qt::ShiftModifier | Qt::ControlModifier | Qt::AltModifier);
    return evenement.key() == Qt::Key_K && modificateurs == Qt::ControlModifier;
}

QString TexteListe(const Contexte& ctx, const Grille& liste, int colonnes)
{
    std::vector<std::vector<std::string>> lignes;
    // One more than the row count, for the heading in row 0.
    lignes.reserve(static_cast<std::size_t>(liste.NombreLignes()) + 1);
    for (int r = 0; r <= liste.NombreLignes(); ++r) {
        std::vector<std::string> cellules;
        // `colonnes` must not be negative: cast to an unsigned size it would make reserve throw.
        // ExporterListe turns away 0 and less before calling.
        cellules.reserve(static_cast<std::size_t>(colonnes));
        for (int c = 1; c <= colonnes; ++c)
            cellules.push_back(liste.Texte(c, r).toStdString());
        lignes.push_back(std::move(cellules));
    }
    return q(TexteExportListe(lignes, colonnes, ctx.SymboleDevise()));
}

void ImprimerListe(const Contexte& ctx, const Grille& liste, DocumentImpression& document, int colonnes,
                   const QString& titre, bool option)
{
    const int n = liste.NombreLignes();
    std::vector<int> largeurs;
    QStringList entete;
    for (int c = 1; c <= colonnes; ++c) {
        largeurs.push_back(liste.LargeurColonne(c));
        entete << liste.Texte(c, 0);
    }
    // Worked out from the grid's own widths, and before the document is prepared, because it also
    // decides the page orientation.
    const DispositionExport disposition = DisposerColonnesExport(largeurs);
    std::vector<QStringList> corps;
    corps.reserve(static_cast<std::size_t>(n));
    for (int r = 1; r <= n; ++r) {
        QStringList cellules;
        for (int c = 1; c <= colonnes; ++c)
            cellules << liste.Texte(c, r);
        corps.push_back(std::move(cellules));
    }
    PreparerImpression(ctx, document, QStringLiteral("2cm"), 1, disposition.portrait,
                       titre + QStringLiteral("||Page %d"));
    document.CommencerTableau(q(disposition.format), entete.join(QLatin1Char('|')), std::move(corps));
    ProprietesCellule tout;
    tout.couleurTexte = Qt::black;
    tout.fond = Qt::white;
    tout.police = q(ctx.PoliceImpression);
    // Settings go from the widest to the narrowest: the whole table, then each column, then single
    // cells, with the heading row last. Keep this order when adding one.
    document.DefinirTableau(tout);

    // Each printed cell takes the look of its grid cell; what the whole column
    // shares is set once for the column.
    const QFont policeGrille = liste.font();
    for (int c = 1; c <= colonnes; ++c) {
        ProprietesCellule colonne;
        colonne.taille = policeGrille.pointSizeF();
        colonne.gras = policeGrille.bold();
        colonne.italique = policeGrille.italic();
        // The heading cell's alignment stands for the column; body cells that differ from it are
        // set one by one.
        const Qt::Alignment alignementColonne = liste.Alignement(c, 0);
        colonne.alignement = alignementColonne;
        // An empty list has no body range to set; its heading row is still printed.
        if (n > 0)
            document.DefinirCellules(1, c, n, c, colonne);
        for (int r = 1; r <= n; ++r) {
            ProprietesCellule cellule;
            // Becomes true once the cell differs from its column, so plain cells cost no call. In
            // a 9-point grid, a bold 9-point total passes on its boldness and not its size.
            bool propre = false;
            const Qt::Alignment a = liste.Alignement(c, r);
            if (a != alignementColonne) {
                cellule.alignement = a;
                propre = true;
            }
            const QFont f = liste.Police(c, r);
            if (f.pointSizeF() != policeGrille.pointSizeF()) {
                cellule.taille = f.pointSizeF();
                propre = true;
            }
            if (f.bold() != policeGrille.bold()) {
                cellule.gras = f.bold();
                propre = true;
            }
            if (f.italic() != policeGrille.italic()) {
                cellule.italique = f.italic();
                propre = true;
            }
            if (const auto couleur = liste.CouleurTexte(c, r)) {
                cellule.couleurTexte = *couleur;
                propre = true;
            }
            if (const auto fond = liste.CouleurFond(c, r)) {
                cellule.fond = *fond;
                propre = true;
            }
            // A picture is printed only in a cell without text, so the one AjouterLigneCompte puts
            // beside an account number stays on screen.
            if (liste.Texte(c, r).isEmpty()) {
                const QPixmap image = liste.Image(c, r);
                if (!image.isNull()) {
                    cellule.image = image.toImage();
                    cellule.alignementImage = liste.AlignementImage(c, r);
                    propre = true;
                }
            }
            if (propre)
                document.DefinirCellule(r, c, cellule);
        }
    }
    const int quadrillage = liste.Quadrillage();
    // Grid line style 0 gives border 0, style 2 gives border 1, and any other style gives border
    // 2.
    document.DefinirBordureTableau(quadrillage == 0 ? 0 : quadrillage == 2 ? 1 : 2);
    const auto [fond, texte] = couleursEntete(ctx.DossierCommercialCourant);
    ProprietesCellule titres;
    titres.gras = true;
    titres.alignement = Qt::AlignHCenter;
    titres.taille = 8;
    titres.fond = fond;
    titres.couleurTexte = texte;
    document.DefinirCellules(0, 1, 0, colonnes, titres);
    // The table's one further setting: the heading row repeated on every page.
    document.DefinirEnteteRepete(option);
    document.TerminerTableau();
    document.TerminerDocument();
}

void ExporterListe(Contexte& ctx, Grille& liste, int& touche, int colonnes, const QString& titre, bool apercu,
                   bool option)
{
    // Done before the early returns, so the key is used up even when the list is empty and nothing
    // is copied.
    touche = 0;
    if (liste.NombreLignes() == 0 || colonnes <= 0)
        return;
    // A caller may ask for more columns than the grid has; the extra ones are dropped here, for
    // the clipboard and the preview alike.
    colonnes = std::min(colonnes, liste.NombreColonnes());
    QApplication::setOverrideCursor(Qt::WaitCursor);
    QGuiApplication::clipboard()->clear();
    QGuiApplication::clipboard()->setText(TexteListe(ctx, liste, colonnes));
    // Override cursors stack up, so each one set needs its own restore; this one comes before the
    // return taken without a preview.
    QApplication::restoreOverrideCursor();
    if (!apercu)
        return;
    QApplication::setOverrideCursor(Qt::WaitCursor);
    PrintPreviewMDI& fenetre = PrintPreviewMDI::Instance(ctx);
    ImprimerListe(ctx, liste, fenetre.NouveauDocument(), colonnes, titre, option);
    QApplication::restoreOverrideCursor();
    // Shown only once the document is complete and the normal cursor is back.
    fenetre.Afficher(q(TitreApercuListe(titre.toStdString())));
}

int CopierFichier(const Contexte& ctx, QWidget* parent, const QString& source, const QString& dest, QProgressBar* barre)
{
    QApplication::setOverrideCursor(Qt::WaitCursor);
    // The progress value goes to the bar unchanged, so the caller must have given the bar a
    // matching range.
    const ResultatCopie r = CopierFichierNoyau(source.toStdString(), dest.toStdString(), [barre](int v) {
        if (barre)
            barre->setValue(v);
    });
    // Restored before the error box, which would otherwise open under the wait cursor.
    QApplication::restoreOverrideCursor();
    if (r.reussi())
        return 0;
    // The paths are in capitals for the message only; the copy used them as given. TexteMessageQ
    // never gives an empty text, which AfficherBoiteMessage would not show.
    const QString texte = TexteMessageQ(ctx, 157, source.toUpper(), dest.toUpper()) + q(r.detail);
    AfficherBoiteMessage(parent, texte, 16, q(ctx.TitreApplication));   // critical icon
    return r.numeroErreur;
}

ComportementListe::ComportementListe(Contexte& ctx, Grille& liste, Reglages reglages)
    : QObject(&liste), m_ctx(ctx), m_liste(liste), m_reglages(std::move(reglages))
{
    liste.installEventFilter(this);
    liste.viewport()->installEventFilter(this);
    // Ctrl+K is a key of the whole window: the application's keys are watched
    // for those pressed in the grid's window, whatever control has the focus.
    qApp->installEventFilter(this);
}

bool ComportementListe::exporterSurCtrlK(QEvent& evenement)
{
    // The type is tested first because the cast to QKeyEvent is valid for key events only.
    if (evenement.type() != QEvent::KeyPress || !EstCtrlK(static_cast<QKeyEvent&>(evenement))) return false;
    // ExporterListe needs a variable to set to 0; here the result true tells the caller that the
    // key was used.
    int touche = static_cast<QKeyEvent&>(evenement).key();
    // Asked for at each export, so the title is the current one. An unset function gives an empty
    // title, where calling it would throw.
    const QString titre = m_reglages.titre ? m_reglages.titre() : QString();
    // With `colonnes` left at its default of 0 nothing is exported, though the key still counts as
    // used.
    ExporterListe(m_ctx, m_liste, touche, m_reglages.colonnes, titre, true, false);
    return true;
}

bool ComportementListe::eventFilter(QObject* objet, QEvent* evenement)
{
    const QEvent::Type type = evenement->type();
    // The application filter also sees key events sent to window objects that are not widgets.
    // Leaving them out keeps the cast below valid and lets the key go on to the control that has
    // the focus.
    if ((type == QEvent::KeyPress || type == QEvent::ShortcutOverride) && objet->isWidgetType() &&
        EstCtrlK(static_cast<QKeyEvent&>(*evenement))) {
        QWidget* fenetre = FenetreDuControle(&m_liste);
        auto* controle = static_cast<QWidget*>(objet);
        // Keys pressed in other windows pass through untouched, so a list answers for its own
        // window only. The window is compared separately because isAncestorOf is false for the
        // widget itself.
        if (controle != fenetre && !fenetre->isAncestorOf(controle)) return false;
        // Qt sends ShortcutOverride before the key press. Accepting it keeps a Ctrl+K shortcut
        // from taking the key, which then arrives as the KeyPress that exports.
        if (type == QEvent::ShortcutOverride) evenement->accept();
        else exporterSurCtrlK(*evenement);
        // Stops the event here, so the focused control does not act on Ctrl+K as well.
        return true;
    }
    if (objet == &m_liste) {
        if (evenement->type() == QEvent::Resize && m_reglages.ajuster) m_reglages.ajuster();
    } else if (evenement->type() == QEvent::MouseMove) {
        // The viewport, the only other object watched. The list is not asked
        // for it: while the list is destroyed its viewport still sends events.
        const QPoint p = static_cast<QMouseEvent*>(evenement)->position().toPoint();
        AfficherCurseurLien(m_liste, TwipsDePixels(p.x()), TwipsDePixels(p.y()));
        if (m_reglages.survol) m_reglages.survol(p);
    }
    return QObject::eventFilter(objet, evenement);
}

void SuivreActivationCadre(QWidget& fenetre, std::function<void()> activer)
{
    // `activer` is moved into the callback and called without a test, so it must not be empty.
    // Losing activation writes an empty hint, or does nothing when there is no main host.
    SuivreActivationDansCadre(fenetre, [activer = std::move(activer)](bool actif) {
        if (actif) activer();
        else if (HoteFenetres* h = HotePrincipal()) h->ecrireIndication(QString());
    });
}

// The button's caption and tip are saved here as the grid's own, so it must already carry them
// when this object is made.
BasculeListeApercu::BasculeListeApercu(Contexte& ctx, QWidget& fenetre, Grille& liste, ApercuImpression& apercu,
                                       QPushButton& bouton, QString legendeApercu, std::function<QString()> titre)
    : m_liste(liste), m_apercu(apercu), m_bouton(bouton), m_legendeListe(bouton.text()),
      m_bulleListe(bouton.toolTip()), m_legendeApercu(std::move(legendeApercu))
{
    // The callback captures the window and the preview but not this object, and the connection
    // ends with the window. `titre` is called at each right click without a test, so it must be
    // set.
    QObject::connect(&apercu, &ApercuImpression::clicDroit, &fenetre,
                     [&ctx, &fenetre, &apercu, titre = std::move(titre)](QPoint p) {
        // Cleared before and after the menu, so that no earlier command is still there when it
        // opens and none remains once it has closed.
        ctx.CommandeFeuille.clear();
        if (const DocumentImpression* d = apercu.Document()) MenuApercu(ctx, &fenetre, *d, titre(), p);
        ctx.CommandeFeuille.clear();
    });
}

void BasculeListeApercu::afficherListe()
{
    m_bouton.setText(m_legendeListe);
    m_bouton.setToolTip(m_bulleListe);
    // The one is hidden before the other is shown, as they share the same place in the window.
    m_apercu.hide();
    m_liste.show();
}

bool BasculeListeApercu::afficherApercu()
{
    // isVisible is also false while the window itself is hidden, so the toggle relies on the
    // window being shown. A first call then shows the preview and returns true; a second brings
    // the grid back and returns false.
    if (m_apercu.isVisible()) {
        afficherListe();
        return false;
    }
    m_bouton.setText(m_legendeApercu);
    m_bouton.setToolTip(QString());
    m_liste.hide();
    m_apercu.show();
    return true;
}
