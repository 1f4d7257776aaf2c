// The print document of every report: it records pages of drawing items
// placed in centimetres from the top-left corner of an A4 sheet (text boxes,
// lines, rectangles, pictures, paginated tables), raises its page events while
// the caller draws, then renders the same pages to the screen preview, the
// printer or a PDF file, and saves them to a file that another document loads.
#pragma once
#include <QColor>
#include <QImage>
#include <QObject>
#include <QString>
#include <QStringList>

#include <functional>
#include <memory>
#include <optional>
#include <vector>

class QPainter;
class QPrinter;
class QWidget;

// Windows font names of the reports mapped to the metric-compatible Liberation
// fonts (Times New Roman -> Liberation Serif, Arial and MS Sans Serif ->
// Liberation Sans, Courier New -> Liberation Mono); other names stay.
[[nodiscard]] QString PoliceSubstituee(const QString& nom);
// "1cm", ".1cm", "2.5 cm", "10mm", "1in", "72pt"; a bare number is in cm. 0 when unreadable.
[[nodiscard]] double CmDeTexte(const QString& mesure);

// Position of a text in its box. A justified text fills the box's width on
// every line but the last of each paragraph, which stays on the left.
enum class Alignement {
    GaucheHaut, CentreHaut, DroiteHaut,
    GaucheMilieu, CentreMilieu, DroiteMilieu,
    GaucheBas, CentreBas, DroiteBas,
    JustifieHaut, JustifieMilieu, JustifieBas,
};
[[nodiscard]] Alignement AlignementHorizontal(Alignement base, Qt::Alignment horizontal);

struct PoliceDocument {
    QString nom = "Times New Roman";
    double taille = 10.0;   // points
    bool gras = false;
    bool italique = false;
    bool souligne = false;
};

// One drawing item of a page; positions and sizes in cm from the sheet's corner.
struct ElementPage {
    enum class Genre { Texte, Ligne, Rectangle, Image } genre = Genre::Texte;
    double gauche = 0, haut = 0, largeur = 0, hauteur = 0;   // a line goes from (gauche, haut) to (gauche+largeur, haut+hauteur)
    QString texte;
    PoliceDocument police;
    QColor couleurTexte = Qt::black;
    Alignement alignement = Alignement::GaucheHaut;
    int interligne = 100;              // percent
    bool retourALaLigne = true;
    QColor couleurTrait = Qt::black;
    double epaisseurTrait = 0.02;      // cm
    std::optional<QColor> remplissage; // rectangles and text boxes: filled when set
    bool bordure = false;              // text boxes (table cells): frame around
    double marge = 0;                  // inner left and right margin of a text box, cm
    QImage image;
};

struct PageDocument {
    bool portrait = true;
    std::vector<ElementPage> elements;
};

// Settings of one cell of a table (row 0 is the header row, columns from 1);
// unset fields keep the table's value.
struct ProprietesCellule {
    std::optional<QColor> fond;
    std::optional<QColor> couleurTexte;
    std::optional<QString> police;
    std::optional<double> taille;
    std::optional<bool> gras;
    std::optional<bool> italique;
    std::optional<bool> souligne;
    std::optional<Qt::Alignment> alignement;   // horizontal (Qt::AlignJustify included), vertical or both
    std::optional<QImage> image;
    std::optional<Qt::Alignment> alignementImage;
};

// What became of a document sent to a printer. Nothing goes out but a whole
// document: a print that fails on its way is aborted. A printer of the print
// system has printed only when the system took the job (SystemeImpression).
struct ResultatImpression {
    enum class Etat {
        Imprime,           // the printer took the whole document
        Annule,            // the user cancelled the print dialog
        SansImprimante,    // no printer to print on (none installed, none by default)
        Refuse,            // the printer (or the file chosen in the dialog) did not take it
        NonConfirme,       // handed to the print system, which did not say what it did with it
    };
    Etat etat = Etat::Imprime;
    QString imprimante;    // the printer's name, or the file chosen in the dialog
    QString raison{};      // the print system's own words on a refusal, when it gave any
    [[nodiscard]] bool imprime() const { return etat == Etat::Imprime; }
};

class DocumentImpression;
// The printer of every document sent to paper: by default the system's printer
// (its default one, or the one chosen in the print dialog when `avecDialogue`);
// tests put in its place one that records or fails. An empty function puts the
// system's printer back.
using ImprimanteDocuments =
    std::function<ResultatImpression(const DocumentImpression& document, QWidget* parent, bool avecDialogue)>;
void DefinirImprimanteDocuments(ImprimanteDocuments imprimante);

class DocumentImpression : public QObject {
    Q_OBJECT
public:
    explicit DocumentImpression(QObject* parent = nullptr);
    ~DocumentImpression() override;

    // ---- page set-up (taken at CommencerDocument) ----
    void DefinirPortrait(bool portrait);
    [[nodiscard]] bool Portrait() const { return m_portrait; }
    void DefinirMarges(const QString& haut, const QString& gauche, const QString& droite, const QString& bas);
    void DefinirMargeHaut(const QString& haut);
    void DefinirColonnes(int colonnes);   // 1 or 2 page columns
    // Page header drawn on every page: "left|centre|right", "%d" = page number.
    void DefinirEntetePage(const QString& texte, const PoliceDocument& police);
    [[nodiscard]] double LargeurPage() const;   // cm: 21 in portrait, 29.7 in landscape
    [[nodiscard]] double HauteurPage() const;
    [[nodiscard]] double MargeHaut() const { return m_margeHaut; }
    [[nodiscard]] double MargeGauche() const { return m_margeGauche; }
    [[nodiscard]] double MargeDroite() const { return m_margeDroite; }
    [[nodiscard]] double MargeBas() const { return m_margeBas; }

    // ---- document ----
    // Empties the document and starts page 1 (raises the page events).
    void CommencerDocument();
    void NouvellePage();
    void TerminerDocument();
    [[nodiscard]] bool EnCours() const { return m_enCours; }
    [[nodiscard]] int Page() const;          // current page number, from 1
    [[nodiscard]] int NombrePages() const;
    [[nodiscard]] const std::vector<PageDocument>& Pages() const { return m_pages; }

    // ---- current text settings ----
    void DefinirPolice(const PoliceDocument& police) { m_police = police; }
    [[nodiscard]] const PoliceDocument& Police() const { return m_police; }
    void DefinirNomPolice(const QString& nom) { m_police.nom = nom; }
    void DefinirTaille(double points) { m_police.taille = points; }
    void DefinirGras(bool gras) { m_police.gras = gras; }
    void DefinirItalique(bool italique) { m_police.italique = italique; }
    void DefinirSouligne(bool souligne) { m_police.souligne = souligne; }
    void DefinirCouleurTexte(const QColor& couleur) { m_couleurTexte = couleur; }
    void DefinirAlignement(Alignement alignement) { m_alignement = alignement; }
    [[nodiscard]] Alignement AlignementCourant() const { return m_alignement; }
    void DefinirInterligne(int pourcent) { m_interligne = pourcent; }
    // Fill of rectangles; none draws them unfilled.
    void DefinirRemplissage(std::optional<QColor> couleur) { m_remplissage = couleur; }
    void DefinirEpaisseurTrait(double cm) { m_epaisseurTrait = cm; }
    void DefinirCouleurTrait(const QColor& couleur) { m_couleurTrait = couleur; }

    // ---- drawing on the current page (cm from the sheet's corner) ----
    void TexteDansCadre(const QString& texte, double gauche, double haut, double largeur, double hauteur);
    void Ligne(double x1, double y1, double x2, double y2);
    void Rectangle(double x1, double y1, double x2, double y2);
    void Image(const QImage& image, double gauche, double haut, double largeur, double hauteur);
    // A paragraph at the current position inside the margins (and page
    // column); wraps and goes on to the next column or page as needed.
    void Paragraphe(const QString& texte);
    [[nodiscard]] double PositionY() const { return m_y; }   // cm from the top of the sheet
    void DefinirPositionY(double cm) { m_y = cm; }

    // ---- tables ----
    // Column format "^9cm|<2.5cm|>2cm" ("<" left, "^" centred, ">" right),
    // header "A|B|C" (empty: no header row), body rows of cells.
    void CommencerTableau(const QString& format, const QString& entete, std::vector<QStringList> corps);
    [[nodiscard]] int LignesTableau() const;   // body rows
    // Settings for the cells of rows l1..l2 and columns c1..c2 (row 0 the header).
    void DefinirCellules(int l1, int c1, int l2, int c2, const ProprietesCellule& proprietes);
    void DefinirCellule(int ligne, int colonne, const ProprietesCellule& proprietes)
    {
        DefinirCellules(ligne, colonne, ligne, colonne, proprietes);
    }
    void DefinirTableau(const ProprietesCellule& proprietes);   // every cell, header included
    void DefinirHauteurLigneTableau(int ligne, double cm);      // minimum height
    // The row's first cell spans the whole table (its other cells are not drawn).
    void FusionnerLigneTableau(int ligne);
    // Row `ligne` (0 the header) stays on the page of the row after it: a page
    // break falls before it rather than between the two.
    void DefinirGarderAvecSuivante(int ligne, bool garder = true);
    void DefinirBordureTableau(int style);   // 0 none, 1 frame and header rule, 2 full grid
    void DefinirEnteteRepete(bool repete);   // header row on every page (default true)
    void DefinirEspacementCellules(double cm);   // inner margin of the cells (default 0.1cm)
    // Lays the table out from the current position; a table that runs past the
    // bottom margin goes on in the next page column or on a new page, with its
    // header row repeated.
    void TerminerTableau();

    // ---- output ----
    // Draws page `index` (from 0) with the painter's device resolution.
    void DessinerPage(QPainter& peintre, int index) const;
    [[nodiscard]] QImage ImagePage(int index, double dpi) const;
    // Writes every page to a PDF file; true only when the writer succeeded.
    [[nodiscard]] bool EcrirePdf(const QString& chemin, const QString& titre = {}) const;
    // Draws every page on `imprimante`; false when it refused a page or the
    // whole, the print run then aborted.
    [[nodiscard]] bool Imprimer(QPrinter& imprimante) const;
    // The same, telling a printer that refused it from no printer at all
    // (Qt's printer then has neither a printer's name nor a file to write).
    // On a printer of the print system, the system's answer on the job says
    // whether it printed: the painter's end only says that Qt handed it over.
    [[nodiscard]] ResultatImpression ImprimerSur(QPrinter& imprimante) const;
    // Prints through the printer of the documents (DefinirImprimanteDocuments):
    // the default printer, or through the print dialog when `avecDialogue`.
    // Says nothing: the caller tells the user (ImprimerDocument does).
    [[nodiscard]] ResultatImpression ImprimerSurImprimante(QWidget* parent, bool avecDialogue) const;
    // The document file ("piece_vente.vsp"): pages and their items.
    [[nodiscard]] bool Enregistrer(const QString& chemin) const;
    [[nodiscard]] bool Charger(const QString& chemin);

signals:
    void nouvellePage(int page);      // a new page begins (first page included)
    void evenementPage(int page);     // raised for every page, just after nouvellePage
    void documentModifie();

private:
    struct Tableau;
    [[nodiscard]] bool ecrirePdfQt(const QString& chemin, const QString& titre) const;
    PageDocument& pageCourante();
    void commencerPage();
    void allerALaColonneSuivante();
    [[nodiscard]] double basZone() const;
    [[nodiscard]] double gaucheColonne() const;
    [[nodiscard]] double largeurColonne() const;

    bool m_portrait = true;
    bool m_portraitDocument = true;
    double m_margeHaut = 1, m_margeGauche = 1, m_margeDroite = 1, m_margeBas = 1.5;
    int m_colonnes = 1;
    int m_colonneCourante = 0;
    QString m_entetePage;
    PoliceDocument m_policeEntete;
    bool m_enCours = false;
    std::vector<PageDocument> m_pages;
    double m_y = 0;

    PoliceDocument m_police;
    QColor m_couleurTexte = Qt::black;
    Alignement m_alignement = Alignement::GaucheHaut;
    int m_interligne = 100;
    std::optional<QColor> m_remplissage;
    double m_epaisseurTrait = 0.02;
    QColor m_couleurTrait = Qt::black;

    std::unique_ptr<Tableau> m_tableau;
};
