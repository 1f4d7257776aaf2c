// The list grid of every list window: rows given as tab-separated texts, a
// header row (row 0) with the column titles, data rows from 1, columns from 1,
// per-cell looks, link cells, hidden columns with key names, sorting, and the
// grid's events as Qt signals. A QTableView over our own model, so that a
// list of 32767 rows fills and scrolls quickly.
#pragma once
#include <QAbstractTableModel>
#include <QColor>
#include <QFont>
#include <QPixmap>
#include <QTableView>

#include <optional>
#include <vector>

// Twips to pixels and back: 15 twips a pixel (96 dpi).
inline constexpr int kTwipsParPixel = 15;
[[nodiscard]] inline int PixelsDeTwips(double twips) { return static_cast<int>(twips / kTwipsParPixel + 0.5); }
[[nodiscard]] inline double TwipsDePixels(double pixels) { return pixels * kTwipsParPixel; }

// Row 0 is the header; column and row numbers out of range read as empty and
// are ignored on writing.
class ModeleGrille;

class Grille : public QTableView {
    Q_OBJECT
public:
    explicit Grille(QWidget* parent = nullptr);
    ~Grille() override;

    // ---- columns ----
    void DefinirNombreColonnes(int n);
    [[nodiscard]] int NombreColonnes() const;
    // The header row as a tab-separated text (also sets the column count when larger).
    void DefinirEntete(const QString& titresTab);
    void DefinirTitreColonne(int colonne, const QString& titre);
    [[nodiscard]] QString TitreColonne(int colonne) const;
    // A shown column is never narrower than its title.
    void DefinirLargeurColonne(int colonne, int twips);
    [[nodiscard]] int LargeurColonne(int colonne) const;   // twips, as set
    // The width in twips that the column's title and the cells of its rows
    // need to show whole, pictures included: the rows in and around the view
    // (a thousand at most), measured each time it is asked. For a short list;
    // LargeurTextesColonne for a long one.
    [[nodiscard]] int LargeurContenuColonne(int colonne) const;
    // The width in twips that the texts of the column's rows need to show
    // whole, each in its cell's font and margins (0 for a column without
    // text; pictures and the title not counted). The rows are walked once and
    // the width kept until a row, a text or a font of the column changes:
    // asking again after a scroll, a resize or a change of widths measures
    // nothing. Texts that differ only by their digits are measured once, with
    // the font's widest digit, so that a column of amounts costs a few
    // measures whatever its length.
    [[nodiscard]] int LargeurTextesColonne(int colonne) const;
    // The fonts that the non-empty cells of the column are shown in, kept as above.
    [[nodiscard]] std::vector<QFont> PolicesColonne(int colonne) const;
    // The width in twips that a cell needs to show `texte` whole in `police`:
    // the text and the cell's own margins, as the cells are drawn. Each
    // measure is kept until the grid's font or style changes.
    [[nodiscard]] int LargeurTexte(const QString& texte, const QFont& police) const;
    // How many row walks and text measures these three and
    // LargeurContenuColonne have made: for the tests, which check that moving
    // the view or resizing the grid measures nothing again.
    [[nodiscard]] long long NombreMesures() const;
    // The width in twips of the shown columns other than `colonne`, as they stand.
    [[nodiscard]] int LargeurAutresColonnes(int colonne) const;
    void DefinirCouleurFondColonne(int colonne, const QColor& couleur);
    void DefinirAlignementColonne(int colonne, Qt::Alignment alignement);
    void MasquerColonne(int colonne, bool masquee = true);
    [[nodiscard]] bool ColonneMasquee(int colonne) const;
    void DefinirCleColonne(int colonne, const QString& cle);
    [[nodiscard]] int ColonneDeCle(const QString& cle) const;   // 0 when unknown
    // Sorts the data rows on the column of that key name, keeping the order of
    // equal cells. Texts compare by their code-page-1252 bytes, so that the
    // character of code 255 sorts last and capitals come before small letters;
    // OrdreTri::Nombre compares the cells as numbers (an empty cell is 0).
    enum class OrdreTri { Texte, Nombre };
    void TrierSur(const QString& cle, bool croissant = true, OrdreTri ordre = OrdreTri::Texte);

    // ---- rows ----
    // Adds a data row at the end; returns its number, which becomes the last added row.
    int AjouterLigne(const QString& cellulesTab);
    // Inserts a data row at `ligne` (1 .. NombreLignes()+1); it becomes the last added row.
    int InsererLigne(int ligne, const QString& cellulesTab);
    void SupprimerLigne(int ligne);
    void Vider();   // every data row; the header and the columns stay
    [[nodiscard]] int NombreLignes() const;          // data rows
    [[nodiscard]] int DerniereLigneAjoutee() const;  // 0 when none
    [[nodiscard]] QString TexteLigne(int ligne) const; // cells joined by TAB
    void DefinirHauteurLigne(int ligne, int twips);
    [[nodiscard]] int HauteurLigne(int ligne) const;   // twips
    void DefinirHauteurLignesParDefaut(int twips);     // 300 unless set
    void DefinirPoliceLigne(int ligne, const QFont& police);

    // ---- selection and visible rows ----
    [[nodiscard]] int LigneSelectionnee() const;   // -1 when none (the current row of a multiple selection)
    void SelectionnerLigne(int ligne);             // -1 clears the selection
    // Several rows selected at once (Ctrl+click, Shift+click, Ctrl+Space,
    // Shift+arrows): off by default, one row at a time.
    void DefinirSelectionMultiple(bool multiple);
    [[nodiscard]] bool SelectionMultiple() const;
    // The selected rows in ascending order (one at most without multiple selection).
    [[nodiscard]] std::vector<int> LignesSelectionnees() const;
    [[nodiscard]] bool EstSelectionnee(int ligne) const;
    // Adds the row to the selection or takes it out (the only row without multiple selection).
    void DefinirSelection(int ligne, bool selectionnee);
    [[nodiscard]] int PremiereLigneVisible() const;
    [[nodiscard]] int DerniereLigneVisible() const;
    // The data row at a point of the grid widget (pixels); -1 when none.
    [[nodiscard]] int LigneSousPoint(const QPoint& pixels) const;
    // The column whose span contains x (pixels in the grid widget, horizontal
    // scrolling included, hidden columns skipped); 0 when none.
    [[nodiscard]] int ColonneSousPoint(int xPixels) const;
    // The rectangle of a cell in the coordinates of the grid widget, to lay an
    // editor box over it; empty when the cell is not shown.
    [[nodiscard]] QRect RectCellule(int colonne, int ligne) const;

    // ---- cells ----
    [[nodiscard]] QString Texte(int colonne, int ligne) const;
    void DefinirTexte(int colonne, int ligne, const QString& texte);
    // The cell's own back colour; none when the cell has none of its own.
    [[nodiscard]] std::optional<QColor> CouleurFond(int colonne, int ligne) const;
    void DefinirCouleurFond(int colonne, int ligne, const QColor& couleur);
    [[nodiscard]] std::optional<QColor> CouleurTexte(int colonne, int ligne) const;
    void DefinirCouleurTexte(int colonne, int ligne, const QColor& couleur);
    // The font shown in the cell (the cell's own, else its row's, else the grid's).
    [[nodiscard]] QFont Police(int colonne, int ligne) const;
    void DefinirPolice(int colonne, int ligne, const QFont& police);
    void DefinirTaillePolice(int colonne, int ligne, double points);
    void DefinirGras(int colonne, int ligne, bool gras);
    void DefinirItalique(int colonne, int ligne, bool italique);
    void DefinirSouligne(int colonne, int ligne, bool souligne);
    [[nodiscard]] Qt::Alignment Alignement(int colonne, int ligne) const;   // horizontal part
    void DefinirAlignement(int colonne, int ligne, Qt::Alignment alignement);
    [[nodiscard]] QPixmap Image(int colonne, int ligne) const;
    void DefinirImage(int colonne, int ligne, const QPixmap& image, Qt::Alignment alignement = Qt::AlignLeft);
    [[nodiscard]] Qt::Alignment AlignementImage(int colonne, int ligne) const;
    // A link cell: underlined, navy text; hand pointer over it. A left press
    // on it is a click (clicCellule, then clicLien), never a double click: the
    // window says what its links do, one column's link may act otherwise than
    // another's (LiensCommeDoubleClic gives the common case). The user who
    // double-clicks a link has asked for one thing: the rest of that click
    // reaches no window nor control, this grid included (GarderLeClicPourLeLien).
    void DefinirLien(int colonne, int ligne, bool lien = true);
    [[nodiscard]] bool EstLien(int colonne, int ligne) const;

    // ---- look and behaviour ----
    void DefinirQuadrillage(int style);   // 0 none, 2 horizontal, other values full
    [[nodiscard]] int Quadrillage() const;
    // Type-ahead: a typed character selects the next row whose first cell
    // begins with it in capitals, wrapping to the top. On by default.
    void DefinirRechercheAuClavier(bool active);
    // Stops repainting and signals while filling; every stop needs its resume.
    void SuspendreAffichage();
    void ReprendreAffichage();

    [[nodiscard]] ModeleGrille* modele() const { return m_modele; }

signals:
    void boutonSouris(Qt::MouseButton bouton, int ligne, int colonne, QPoint position);
    void doubleClicLigne(int ligne);
    void toucheLigne(int touche, int ligne);     // Space, Insert, Delete on a row
    void frappe(QChar caractere);                // a printable key (after type-ahead)
    void ligneSelectionneeChangee(int ligne);    // -1 when the selection is cleared
    void clicCellule(int colonne, int ligne);
    void clicLien(int colonne, int ligne);        // a left click on a link cell
    void dispositionChangee();                   // scrolled, resized, columns moved or resized

protected:
    void keyPressEvent(QKeyEvent* evenement) override;
    void mousePressEvent(QMouseEvent* evenement) override;
    void mouseMoveEvent(QMouseEvent* evenement) override;
    void mouseDoubleClickEvent(QMouseEvent* evenement) override;
    void resizeEvent(QResizeEvent* evenement) override;
    void scrollContentsBy(int dx, int dy) override;
    void changeEvent(QEvent* evenement) override;

private:
    void appliquerLargeur(int colonne);
    // Walks the rows of a column (from 1) to measure its texts, unless its
    // measure is still kept.
    void mesurerTextes(int colonne) const;
    // `texte` in `police` as a cell shows it, in pixels; measured once.
    [[nodiscard]] int pixelsTexte(const QString& texte, const QFont& police) const;
    // Drops the kept measures of a column (from 1), of every column for 0.
    void oublierMesures(int colonne = 0);
    [[nodiscard]] int largeurTitre(const QString& titre) const;
    ModeleGrille* m_modele;
    int m_suspensions = 0;
    // Selections asked while the display is suspended: the model reset that
    // ends the suspension would drop them, so they are applied after it.
    std::vector<std::pair<int, bool>> m_selectionsDifferees;
    int m_quadrillage = 1;
    bool m_rechercheClavier = true;
    int m_derniereSelection = -1;
    int m_derniereAjoutee = 0;
};
