/*
 * Shows a table of text cells on top of QTableView, with rows and columns numbered from 1 and row
 * 0 standing for the titles. Texts, looks, widths and heights live in a private model that the
 * view reads through the usual item roles; the public methods check their numbers, change the
 * model and then notify the view. Widths and heights are kept in twips and turned into pixels when
 * applied. Between SuspendreAffichage and ReprendreAffichage the model is inside one long reset:
 * row changes go in silently, selections are queued, and the resume applies both. Text widths are
 * measured on demand and kept until a change invalidates them.
 */
#include "platform/grille.h"

#include "common/cp1252.h"
#include "platform/clic_lien.h"

#include <QApplication>
#include <QFontMetricsF>
#include <QHash>
#include <QHeaderView>
#include <QKeyEvent>
#include <QMouseEvent>
#include <QScrollBar>
#include <QStyle>
#include <QStyleOptionViewItem>
#include <QStyledItemDelegate>

#include <algorithm>
#include <cstdint>
#include <memory>
#include <unordered_map>
#include <utility>

namespace {

// What one cell sets for itself. An empty optional means that the cell falls back: the background
// and alignment to the column's, the font to the row's and then the grid's, the text colour to the
// view's own.
struct StyleCellule {
    std::optional<QColor> fond;
    std::optional<QColor> couleur;
    std::optional<QFont> police;
    std::optional<Qt::Alignment> alignement;
    QPixmap image;
    Qt::Alignment alignementImage = Qt::AlignLeft;
    bool lien = false;
};

struct LigneGrille {
    // May be shorter than the number of columns: a cell beyond the end reads as an empty text, and
    // DefinirTexte lengthens the row when it writes there.
    std::vector<QString> textes;
    std::unique_ptr<std::vector<StyleCellule>> styles;   // only for rows with looks of their own
    std::optional<QFont> police;
    int hauteur = -1;   // twips, -1: the grid's default
    // Bit c: cell c + 1 has a font of its own (bit 63: some cell from the
    // 64th on), so that measuring a column reads the looks of those rows only.
    std::uint64_t policesPropres = 0;

    // The unique_ptr makes a row movable but not copyable, so insertion and sorting move rows and
    // a row's looks travel with its texts.
    LigneGrille() = default;
    LigneGrille(LigneGrille&&) = default;
    LigneGrille& operator=(LigneGrille&&) = default;
};

struct ColonneGrille {
    QString titre;
    QString cle;
    // The width asked for. The column on screen can be wider, because appliquerLargeur makes room
    // for the title, but this value is not changed by that.
    int largeur = 1200;   // twips
    std::optional<QColor> fond;
    Qt::Alignment alignement = Qt::AlignLeft;
    bool masquee = false;
};

// Empty cells are kept, so positions hold: "a\t\tb" gives three cells, the second one empty. An
// empty text still gives one empty cell, never an empty vector.
std::vector<QString> decouper(const QString& texteTab)
{
    std::vector<QString> cellules;
    for (const QString& c : texteTab.split(QLatin1Char('\t')))
        cellules.push_back(c);
    return cellules;
}

// A cell text read as a number for sorting: blanks and non-breaking spaces
// out, a decimal comma read as a point; a trailing currency symbol ignored.
std::optional<double> nombreDe(QString t)
{
    t.remove(QChar(0xA0)).remove(QChar(0x202F)).remove(QLatin1Char(' '));
    // Everything after the last digit goes, whatever it is: "1 234,50 €" becomes "1234,50" and
    // then 1234.5. A text without a digit ends up empty and is no number. Only the tail is
    // trimmed, so a symbol in front of the digits makes the conversion fail.
    while (!t.isEmpty() && !t.back().isDigit())
        t.chop(1);
    if (t.isEmpty())
        return std::nullopt;
    t.replace(QLatin1Char(','), QLatin1Char('.'));
    bool ok = false;
    const double v = t.toDouble(&ok);
    return ok ? std::optional<double>(v) : std::nullopt;
}

// The role that carries the alignment of a cell's picture.
constexpr int kRoleAlignementImage = Qt::UserRole + 1;

// Draws a cell's picture at its own alignment (left, centred or right).
class DelegueGrille : public QStyledItemDelegate {
public:
    using QStyledItemDelegate::QStyledItemDelegate;

protected:
    // The model answers this role only for a cell that has a picture; the other cells keep the
    // decoration alignment of the base class. The vertical centring is added here because the role
    // carries just what DefinirImage was given.
    void initStyleOption(QStyleOptionViewItem* option, const QModelIndex& index) const override
    {
        QStyledItemDelegate::initStyleOption(option, index);
        const QVariant a = index.data(kRoleAlignementImage);
        if (a.isValid())
            option->decorationAlignment = Qt::Alignment(a.toInt()) | Qt::AlignVCenter;
    }
};

// What the texts of a column need, kept from one question to the next.
struct MesureColonne {
    // False means that the two other fields are stale; mesurerTextes then rebuilds both, and
    // nothing else writes them.
    bool valide = false;
    int pixels = 0;               // the widest text as a cell shows it
    std::vector<QFont> polices;   // the fonts of its non-empty cells
};

// The measures made in one font: texts as cells show them, in pixels.
struct MesuresPolice {
    QFont police;
    QChar chiffreLarge;   // the font's widest digit
    QHash<QString, int> pixels;
};

// ASCII digits only. The widest digit is sought among the same ten characters, so the test and the
// replacement in mesurerTextes must cover the same set.
bool chiffre(QChar c) { return c.unicode() >= '0' && c.unicode() <= '9'; }

// Takes a column index from 0. Indexes 0 to 62 have a bit each and all later ones share bit 63:
// index 70 gives the same bit as index 63. A set bit therefore means "look at the cell's style",
// not "this cell has a font".
std::uint64_t bitColonne(std::size_t c) { return std::uint64_t(1) << std::min<std::size_t>(c, 63); }

// A text's shape: the text with every digit the same, hashed.
std::uint64_t empreinteForme(const QString& texte)
{
    // "12/03" and "45/67" hash alike because each digit is fed in as '0'. Two different shapes can
    // also share a hash, so a match must still be confirmed with memeForme.
    std::uint64_t h = 14695981039346656037ull;
    for (const QChar c : texte) {
        h ^= chiffre(c) ? std::uint64_t('0') : std::uint64_t(c.unicode());
        h *= 1099511628211ull;
    }
    return h;
}

// The measures of `police`, made ready (its widest digit found) the first time.
MesuresPolice& mesuresDe(std::vector<MesuresPolice>& polices, const QFont& police, long long& nombreMesures)
{
    // Fonts are compared by value, so equal fonts held by different cells share one entry. The
    // returned reference points into the vector and dies when a later call adds a font; callers
    // use it at once or copy what they need.
    const auto trouvees =
        std::find_if(polices.begin(), polices.end(), [&](const MesuresPolice& m) { return m.police == police; });
    if (trouvees != polices.end()) return *trouvees;
    const QFontMetricsF metriques(police);
    QChar large(u'0');
    for (char16_t c = u'1'; c <= u'9'; ++c)
        if (metriques.horizontalAdvance(QChar(c)) > metriques.horizontalAdvance(large)) large = QChar(c);
    ++nombreMesures;
    polices.push_back({police, large, {}});
    return polices.back();
}

// Same length, and at each position either the same character or two digits: "1,5" and "9,2"
// match, "1,5" and "12,5" do not.
bool memeForme(const QString& a, const QString& b)
{
    if (a.size() != b.size()) return false;
    for (qsizetype i = 0; i < a.size(); ++i)
        if (a[i] != b[i] && !(chiffre(a[i]) && chiffre(b[i]))) return false;
    return true;
}

}   // namespace

// The grid's rows and columns; row r of the model is data row r + 1, model
// column c is column c + 1.
class ModeleGrille : public QAbstractTableModel {
public:
    using QAbstractTableModel::QAbstractTableModel;

    // The columns, with `mesures` kept at the same length by DefinirNombreColonnes. The rows are
    // not cut when columns go away, so their extra texts stay stored and show again if the columns
    // come back.
    std::vector<ColonneGrille> colonnes;
    std::vector<LigneGrille> lignes;
    QFont policeGrille;
    // While true, begin and end notifications for rows must not be sent, since the model is
    // already inside a reset; the row methods then change `lignes` directly.
    bool differe = false;   // rows changed while the grid's display was suspended
    // The kept measures of the columns' texts (one a column) and of texts by font.
    std::vector<MesureColonne> mesures;
    std::vector<MesuresPolice> mesuresPolices;
    // Counts the measuring work done: each column walk, each font made ready and each text
    // measured. An answer taken from the kept measures leaves it unchanged, apart from
    // LargeurContenuColonne, which counts each call.
    long long nombreMesures = 0;

    int rowCount(const QModelIndex& parent = {}) const override
    {
        return parent.isValid() ? 0 : static_cast<int>(lignes.size());
    }
    int columnCount(const QModelIndex& parent = {}) const override
    {
        return parent.isValid() ? 0 : static_cast<int>(colonnes.size());
    }

    // Null when the cell has no looks stored, which spares plain rows the whole vector. The
    // pointer is good only until styleModifiable enlarges that row's styles.
    const StyleCellule* style(int r, int c) const
    {
        const LigneGrille& l = lignes[static_cast<std::size_t>(r)];
        if (!l.styles || c >= static_cast<int>(l.styles->size()))
            return nullptr;
        return &(*l.styles)[static_cast<std::size_t>(c)];
    }
    StyleCellule& styleModifiable(int r, int c)
    {
        LigneGrille& l = lignes[static_cast<std::size_t>(r)];
        if (!l.styles)
            l.styles = std::make_unique<std::vector<StyleCellule>>();
        // Grows at once to the full number of columns, so styling the cells of a row one after
        // another does not reallocate each time. A cell already inside the vector is returned as
        // it is.
        if (c >= static_cast<int>(l.styles->size()))
            l.styles->resize(std::max<std::size_t>(colonnes.size(), static_cast<std::size_t>(c) + 1));
        return (*l.styles)[static_cast<std::size_t>(c)];
    }
    QString texte(int r, int c) const
    {
        const LigneGrille& l = lignes[static_cast<std::size_t>(r)];
        return c < static_cast<int>(l.textes.size()) ? l.textes[static_cast<std::size_t>(c)] : QString();
    }
    // The nearest font wins: the cell's, then the row's, then the grid's. mesurerTextes follows
    // the same order, and the two must agree or the widths would be measured in fonts that are not
    // the ones drawn.
    QFont police(int r, int c) const
    {
        if (const StyleCellule* s = style(r, c); s && s->police)
            return *s->police;
        if (const auto& p = lignes[static_cast<std::size_t>(r)].police)
            return *p;
        return policeGrille;
    }

    QVariant data(const QModelIndex& index, int role) const override
    {
        if (!index.isValid())
            return {};
        const int r = index.row();
        const int c = index.column();
        const StyleCellule* s = style(r, c);
        switch (role) {
        case Qt::DisplayRole:
        case Qt::EditRole:
            return texte(r, c);
        case Qt::BackgroundRole:
            if (s && s->fond)
                return *s->fond;
            if (colonnes[static_cast<std::size_t>(c)].fond)
                return *colonnes[static_cast<std::size_t>(c)].fond;
            return {};
        case Qt::ForegroundRole:
            if (s && s->couleur)
                return *s->couleur;
            return {};
        // A cell in the grid's own font gets no answer here, so the view draws it with its current
        // font.
        case Qt::FontRole:
            if ((s && s->police) || lignes[static_cast<std::size_t>(r)].police)
                return police(r, c);
            return {};
        // Only the horizontal part of the stored alignment counts; whatever vertical flag it holds
        // is replaced by centring.
        case Qt::TextAlignmentRole: {
            const Qt::Alignment h = (s && s->alignement) ? *s->alignement : colonnes[static_cast<std::size_t>(c)].alignement;
            return QVariant::fromValue(Qt::Alignment((h & Qt::AlignHorizontal_Mask) | Qt::AlignVCenter));
        }
        case Qt::DecorationRole:
            if (s && !s->image.isNull())
                return s->image;
            return {};
        case kRoleAlignementImage:
            if (s && !s->image.isNull())
                return int(s->alignementImage);
            return {};
        default:
            return {};
        }
    }

    QVariant headerData(int section, Qt::Orientation orientation, int role) const override
    {
        if (orientation == Qt::Horizontal && role == Qt::DisplayRole && section >= 0
            && section < static_cast<int>(colonnes.size()))
            return colonnes[static_cast<std::size_t>(section)].titre;
        return {};
    }

    Qt::ItemFlags flags(const QModelIndex& index) const override
    {
        return index.isValid() ? Qt::ItemIsEnabled | Qt::ItemIsSelectable : Qt::NoItemFlags;
    }

    // beginResetModel and its kin are protected in Qt, so these small wrappers let the grid
    // announce its changes. Each "commencer" call must be paired with its "finir" around the
    // actual change to the vectors.
    void commencerReinitialisation() { beginResetModel(); }
    void finirReinitialisation() { endResetModel(); }
    void commencerInsertion(int r) { beginInsertRows({}, r, r); }
    void finirInsertion() { endInsertRows(); }
    void commencerSuppression(int r) { beginRemoveRows({}, r, r); }
    void finirSuppression() { endRemoveRows(); }
    void commencerColonnes(int de, int a) { beginInsertColumns({}, de, a); }
    void finirColonnes() { endInsertColumns(); }
    void commencerRetraitColonnes(int de, int a) { beginRemoveColumns({}, de, a); }
    void finirRetraitColonnes() { endRemoveColumns(); }
    void changerCellule(int r, int c)
    {
        // Silent during a suspension: the end of the reset makes the view read everything again,
        // and a cell signal in the middle of a reset would name rows that the view does not know
        // yet.
        if (!differe)
            emit dataChanged(index(r, c), index(r, c));
    }
    void changerEntete(int c) { emit headerDataChanged(Qt::Horizontal, c, c); }
    // No persistent index is remapped between the two signals, so after a sort the view's
    // selection still designates the old positions. TrierSur has to put it back on the right rows.
    void changerDisposition() { emit layoutAboutToBeChanged(); }
    void finirDisposition() { emit layoutChanged(); }
};

// The order matters in one place: setModel gives the view its selection model, so the connection
// to selectionChanged must come after it. A later setModel would leave that connection on the old
// selection model.
Grille::Grille(QWidget* parent) : QTableView(parent), m_modele(new ModeleGrille(this))
{
    m_modele->policeGrille = font();
    setModel(m_modele);
    setItemDelegate(new DelegueGrille(this));
    setSelectionBehavior(QAbstractItemView::SelectRows);
    setSelectionMode(QAbstractItemView::SingleSelection);
    setEditTriggers(QAbstractItemView::NoEditTriggers);
    setWordWrap(false);
    // Without tracking, moves would arrive only with a button held, and mouseMoveEvent could not
    // show the hand over a link.
    setMouseTracking(true);
    verticalHeader()->hide();
    verticalHeader()->setSectionResizeMode(QHeaderView::Fixed);
    verticalHeader()->setMinimumSectionSize(1);
    verticalHeader()->setDefaultSectionSize(PixelsDeTwips(300));
    horizontalHeader()->setHighlightSections(false);
    horizontalHeader()->setSectionsClickable(false);
    // A column may be given a width of 0, which a larger minimum would forbid.
    horizontalHeader()->setMinimumSectionSize(0);
    setHorizontalScrollMode(QAbstractItemView::ScrollPerPixel);
    // Quiet during a suspension, because ReprendreAffichage sets the widths itself and then
    // reports the new layout once.
    connect(horizontalHeader(), &QHeaderView::sectionResized, this, [this] {
        if (m_suspensions == 0)
            emit dispositionChangee();
    });
    connect(horizontalHeader(), &QHeaderView::sectionMoved, this, [this] { emit dispositionChangee(); });
    // Only a change of the row that LigneSelectionnee reports is passed on. With multiple
    // selection, adding a row can leave that row the same, and then no signal goes out.
    connect(selectionModel(), &QItemSelectionModel::selectionChanged, this, [this] {
        const int ligne = LigneSelectionnee();
        if (ligne != m_derniereSelection && m_suspensions == 0) {
            m_derniereSelection = ligne;
            emit ligneSelectionneeChangee(ligne);
        }
    });
}

Grille::~Grille() = default;

// ---------------------------------------------------------------- columns

void Grille::DefinirNombreColonnes(int n)
{
    // A negative count is taken as 0. Growing adds columns with the default width and no title;
    // shrinking removes them from the right.
    n = std::max(0, n);
    const int avant = NombreColonnes();
    // One measure a column: mesurerTextes indexes this vector by column, so it must follow the
    // count both ways. Added entries start out invalid and are measured when first asked for.
    m_modele->mesures.resize(static_cast<std::size_t>(n));
    if (n > avant) {
        m_modele->commencerColonnes(avant, n - 1);
        m_modele->colonnes.resize(static_cast<std::size_t>(n));
        m_modele->finirColonnes();
        for (int c = avant + 1; c <= n; ++c)
            appliquerLargeur(c);
    } else if (n < avant) {
        m_modele->commencerRetraitColonnes(n, avant - 1);
        m_modele->colonnes.resize(static_cast<std::size_t>(n));
        m_modele->finirRetraitColonnes();
    }
}

int Grille::NombreColonnes() const { return static_cast<int>(m_modele->colonnes.size()); }

void Grille::DefinirEntete(const QString& titresTab)
{
    const std::vector<QString> titres = decouper(titresTab);
    // Titles can add columns but never remove any: with five columns and three titles, columns 4
    // and 5 keep what they had.
    if (static_cast<int>(titres.size()) > NombreColonnes())
        DefinirNombreColonnes(static_cast<int>(titres.size()));
    for (std::size_t i = 0; i < titres.size(); ++i)
        DefinirTitreColonne(static_cast<int>(i) + 1, titres[i]);
}

void Grille::DefinirTitreColonne(int colonne, const QString& titre)
{
    if (colonne < 1 || colonne > NombreColonnes())
        return;
    m_modele->colonnes[static_cast<std::size_t>(colonne - 1)].titre = titre;
    m_modele->changerEntete(colonne - 1);
    // The title takes part in the shown width, so a longer one can widen the column and a shorter
    // one let it return towards its stored width.
    appliquerLargeur(colonne);
}

QString Grille::TitreColonne(int colonne) const
{
    if (colonne < 1 || colonne > NombreColonnes())
        return {};
    return m_modele->colonnes[static_cast<std::size_t>(colonne - 1)].titre;
}

void Grille::DefinirLargeurColonne(int colonne, int twips)
{
    if (colonne < 1 || colonne > NombreColonnes())
        return;
    m_modele->colonnes[static_cast<std::size_t>(colonne - 1)].largeur = std::max(0, twips);
    appliquerLargeur(colonne);
}

int Grille::LargeurColonne(int colonne) const
{
    if (colonne < 1 || colonne > NombreColonnes())
        return 0;
    return m_modele->colonnes[static_cast<std::size_t>(colonne - 1)].largeur;
}

// Turns the stored width and hidden state of a column into what the view shows. It must run after
// each change to the width, the title or the hidden flag, and again after a reset. The column
// number is not checked here; callers pass one that exists.
void Grille::appliquerLargeur(int colonne)
{
    const ColonneGrille& c = m_modele->colonnes[static_cast<std::size_t>(colonne - 1)];
    setColumnHidden(colonne - 1, c.masquee);
    if (c.masquee)
        return;
    // A shown column is never narrower than its title: the widths in twips
    // suit a narrower type than the screen's, and a title cut short leaves
    // the user guessing what the column holds.
    int pixels = PixelsDeTwips(c.largeur);
    // A width of 0 is left alone, so such a column stays closed instead of opening to the size of
    // its title. With the header hidden there is no title to protect either.
    if (pixels > 0 && !horizontalHeader()->isHidden())
        pixels = std::max(pixels, largeurTitre(c.titre));
    setColumnWidth(colonne - 1, pixels);
}

// A title may span several lines, and its widest one counts. With a widest line of 50 pixels and a
// header margin of 4, the result is 50 + 2 * 4 + 2 = 60. An empty title asks for nothing.
int Grille::largeurTitre(const QString& titre) const
{
    if (titre.isEmpty())
        return 0;
    const QFontMetrics mesure = horizontalHeader()->fontMetrics();
    int largeur = 0;
    for (const QString& ligne : titre.split(QLatin1Char('\n')))
        largeur = std::max(largeur, mesure.horizontalAdvance(ligne));
    return largeur + 2 * style()->pixelMetric(QStyle::PM_HeaderMargin, nullptr, horizontalHeader()) + 2;
}

// Relies on Qt's size hint, which looks at a limited range of rows near the view, so the answer
// can change with scrolling. LargeurTextesColonne goes through all the rows instead but leaves the
// title out.
int Grille::LargeurContenuColonne(int colonne) const
{
    if (colonne < 1 || colonne > NombreColonnes())
        return 0;
    ++m_modele->nombreMesures;   // a walk of the rows in and around the view
    int pixels = sizeHintForColumn(colonne - 1);
    if (!horizontalHeader()->isHidden())
        pixels = std::max(pixels, largeurTitre(TitreColonne(colonne)));
    return static_cast<int>(TwipsDePixels(std::max(0, pixels)));
}

int Grille::LargeurTexte(const QString& texte, const QFont& police) const
{
    return static_cast<int>(TwipsDePixels(pixelsTexte(texte, police)));
}

// The width that the style would give a cell holding this text, margins included, kept by font and
// exact text. The kept values depend on the style, which is why changeEvent drops them when it
// changes.
int Grille::pixelsTexte(const QString& texte, const QFont& police) const
{
    MesuresPolice& mesures = mesuresDe(m_modele->mesuresPolices, police, m_modele->nombreMesures);
    if (const auto trouvee = mesures.pixels.constFind(texte); trouvee != mesures.pixels.cend())
        return *trouvee;
    // What the item delegate asks of the style for a cell of that text.
    QStyleOptionViewItem option;
    // initFrom fills in the grid's own font metrics, so the font and metrics of the cell must be
    // set after it.
    option.initFrom(this);
    option.font = police;
    option.fontMetrics = QFontMetrics(police);
    option.text = texte;
    option.features = QStyleOptionViewItem::HasDisplay;
    const int pixels = style()->sizeFromContents(QStyle::CT_ItemViewItem, &option, QSize(), this).width();
    ++m_modele->nombreMesures;
    // The whole store for the font is emptied at 4096 texts and starts again with this one.
    // Nothing becomes wrong: a forgotten text is simply measured anew.
    if (mesures.pixels.size() >= 4096) mesures.pixels.clear();   // texts of every shape: keep it small
    mesures.pixels.insert(texte, pixels);
    return pixels;
}

// Finds the widest text of a column and the fonts in use there in one pass over all the rows, then
// keeps both until oublierMesures marks them stale. Many cells differ only by their digits, so
// each shape is measured once a font: if 8 is the widest digit, "12,50" and "97,31" are both
// covered by measuring "88,88". The width is thus that of the widest such text, not always of a
// text actually present.
void Grille::mesurerTextes(int colonne) const
{
    MesureColonne& mesure = m_modele->mesures[static_cast<std::size_t>(colonne - 1)];
    if (mesure.valide) return;
    ++m_modele->nombreMesures;
    mesure.pixels = 0;
    mesure.polices.clear();
    // The shapes already measured in each font of the column: a text of the
    // same shape (the same text but for its digits) is no wider once the
    // shape is measured with the font's widest digit.
    std::vector<std::unordered_map<std::uint64_t, QString>> formes;
    const QFont vue = font();
    // Rows that use the grid's font all point to `vue`, so comparing addresses spares them the
    // search. Row and cell fonts have addresses of their own and are looked up by value below.
    const QFont* precedente = nullptr;
    std::size_t p = 0;
    const std::size_t c = static_cast<std::size_t>(colonne - 1);
    for (std::size_t r = 0; r < m_modele->lignes.size(); ++r) {
        const LigneGrille& ligne = m_modele->lignes[r];
        if (c >= ligne.textes.size() || ligne.textes[c].isEmpty()) continue;
        const QString& texte = ligne.textes[c];
        // The style is read only if the row's mask says that a font may be there. A cell font
        // stored without setting its bit would be ignored here and the column measured in the
        // wrong font.
        const StyleCellule* s =
            ligne.policesPropres & bitColonne(c) ? m_modele->style(static_cast<int>(r), static_cast<int>(c)) : nullptr;
        const QFont* police = s && s->police ? &*s->police : ligne.police ? &*ligne.police : &vue;
        if (police != precedente) {
            // `p` is the index of the font in both `mesure.polices` and `formes`; the two grow
            // together and must stay parallel.
            p = 0;
            while (p < mesure.polices.size() && !(mesure.polices[p] == *police)) ++p;
            if (p == mesure.polices.size()) {
                mesure.polices.push_back(*police);
                formes.emplace_back();
            }
            precedente = police;
        }
        const std::uint64_t empreinte = empreinteForme(texte);
        auto& vues = formes[p];
        const auto vu = vues.find(empreinte);
        // The hash alone is not enough: if two shapes collide, memeForme tells them apart and this
        // text is measured. The first text then stays in the map, so later texts of the second
        // shape pay a lookup in pixelsTexte but are not missed.
        if (vu != vues.end() && memeForme(vu->second, texte)) continue;
        const QFont& f = mesure.polices[p];
        const QChar large = mesuresDe(m_modele->mesuresPolices, f, m_modele->nombreMesures).chiffreLarge;
        QString forme = texte;
        for (QChar& ch : forme)
            if (chiffre(ch)) ch = large;
        mesure.pixels = std::max(mesure.pixels, pixelsTexte(forme, f));
        if (vu == vues.end()) vues.emplace(empreinte, texte);
    }
    mesure.valide = true;
}

// Covers every row but not the title. A column with no text gives 0, without the extra pixel for
// the grid line.
int Grille::LargeurTextesColonne(int colonne) const
{
    if (colonne < 1 || colonne > NombreColonnes())
        return 0;
    mesurerTextes(colonne);
    const int pixels = m_modele->mesures[static_cast<std::size_t>(colonne - 1)].pixels;
    // The grid line takes the last pixel of a cell, as for sizeHintForColumn.
    return static_cast<int>(TwipsDePixels(pixels > 0 && showGrid() ? pixels + 1 : pixels));
}

// The fonts come in the order in which the rows first use them, each one once; cells without text
// do not count.
std::vector<QFont> Grille::PolicesColonne(int colonne) const
{
    if (colonne < 1 || colonne > NombreColonnes())
        return {};
    mesurerTextes(colonne);
    return m_modele->mesures[static_cast<std::size_t>(colonne - 1)].polices;
}

long long Grille::NombreMesures() const { return m_modele->nombreMesures; }

// Column 0 stands for all of them, and a number outside the grid does nothing. Only the column
// results are marked stale: the widths kept by font and text do not depend on which cell holds the
// text and can serve again.
void Grille::oublierMesures(int colonne)
{
    auto& mesures = m_modele->mesures;
    if (colonne == 0) {
        for (MesureColonne& m : mesures) m.valide = false;
    } else if (colonne >= 1 && colonne <= static_cast<int>(mesures.size())) {
        mesures[static_cast<std::size_t>(colonne - 1)].valide = false;
    }
}

// Adds up the widths on screen, not the stored ones, so widening for titles is included. A
// `colonne` that matches no column leaves none out and gives the total.
int Grille::LargeurAutresColonnes(int colonne) const
{
    int pixels = 0;
    for (int c = 1; c <= NombreColonnes(); ++c)
        if (c != colonne && !isColumnHidden(c - 1)) pixels += columnWidth(c - 1);
    return static_cast<int>(TwipsDePixels(pixels));
}

void Grille::DefinirCouleurFondColonne(int colonne, const QColor& couleur)
{
    if (colonne < 1 || colonne > NombreColonnes())
        return;
    m_modele->colonnes[static_cast<std::size_t>(colonne - 1)].fond = couleur;
    viewport()->update();
}

void Grille::DefinirAlignementColonne(int colonne, Qt::Alignment alignement)
{
    if (colonne < 1 || colonne > NombreColonnes())
        return;
    m_modele->colonnes[static_cast<std::size_t>(colonne - 1)].alignement = alignement;
    viewport()->update();
}

void Grille::MasquerColonne(int colonne, bool masquee)
{
    if (colonne < 1 || colonne > NombreColonnes())
        return;
    m_modele->colonnes[static_cast<std::size_t>(colonne - 1)].masquee = masquee;
    // The stored width survives hiding, so showing the column again brings back the same size.
    appliquerLargeur(colonne);
}

bool Grille::ColonneMasquee(int colonne) const
{
    return colonne >= 1 && colonne <= NombreColonnes() && m_modele->colonnes[static_cast<std::size_t>(colonne - 1)].masquee;
}

void Grille::DefinirCleColonne(int colonne, const QString& cle)
{
    if (colonne >= 1 && colonne <= NombreColonnes())
        m_modele->colonnes[static_cast<std::size_t>(colonne - 1)].cle = cle;
}

// The first column with that key wins if several share it. The result is a number from 1, with 0
// for an unknown key, on which TrierSur does nothing.
int Grille::ColonneDeCle(const QString& cle) const
{
    for (int c = 0; c < NombreColonnes(); ++c)
        if (m_modele->colonnes[static_cast<std::size_t>(c)].cle == cle)
            return c + 1;
    return 0;
}

// Sorts an array of row indexes on keys computed once, then moves the rows into that order and
// rebuilds what the view ties to positions: heights and selection. The kept column measures are
// left alone, since the columns hold the same texts as before.
void Grille::TrierSur(const QString& cle, bool croissant, OrdreTri ordreTri)
{
    const int colonne = ColonneDeCle(cle);
    if (colonne == 0)
        return;
    const int c = colonne - 1;
    auto& lignes = m_modele->lignes;
    const bool numerique = ordreTri == OrdreTri::Nombre;
    std::vector<double> nombres;
    std::vector<std::string> octets;
    if (numerique) {
        nombres.resize(lignes.size());
        // A text that is no number sorts as 0, so it lands between the negative and the positive
        // values.
        for (std::size_t i = 0; i < lignes.size(); ++i)
            nombres[i] = nombreDe(m_modele->texte(static_cast<int>(i), c).trimmed()).value_or(0.0);
    } else {
        octets.resize(lignes.size());
        for (std::size_t i = 0; i < lignes.size(); ++i)
            octets[i] = utf8VersCp1252(m_modele->texte(static_cast<int>(i), c).toStdString());
    }
    std::vector<std::size_t> ordre(lignes.size());
    for (std::size_t i = 0; i < ordre.size(); ++i)
        ordre[i] = i;
    const int selection = LigneSelectionnee();
    // TrierSur needs the old row numbers, so the selection is read before any row moves. The list
    // comes back in ascending order, which the binary_search below requires.
    const std::vector<int> selectionnees = LignesSelectionnees();
    // std::string compares its chars as unsigned bytes (char_traits<char>::compare is memcmp).
    auto avant = [&](std::size_t a, std::size_t b) {
        // Descending order swaps the operands instead of negating the result, so equal keys still
        // compare as equal. With the stable sort, tied rows keep their present order in both
        // directions.
        if (numerique)
            return croissant ? nombres[a] < nombres[b] : nombres[b] < nombres[a];
        return croissant ? octets[a] < octets[b] : octets[b] < octets[a];
    };
    std::stable_sort(ordre.begin(), ordre.end(), avant);
    m_modele->changerDisposition();
    std::vector<LigneGrille> triees;
    triees.reserve(lignes.size());
    int nouvelleSelection = -1;
    std::vector<int> nouvelles;
    for (std::size_t i = 0; i < ordre.size(); ++i) {
        // `ordre[i]` is the old index of the row that goes to place i: with {2, 0, 1}, old row 3
        // becomes row 1. The moved-from rows are empty, so nothing may read `lignes` until the
        // sorted vector replaces it.
        triees.push_back(std::move(lignes[ordre[i]]));
        const int ancienne = static_cast<int>(ordre[i]) + 1;
        if (ancienne == selection)
            nouvelleSelection = static_cast<int>(i) + 1;
        if (std::binary_search(selectionnees.begin(), selectionnees.end(), ancienne))
            nouvelles.push_back(static_cast<int>(i) + 1);
    }
    lignes = std::move(triees);
    m_modele->finirDisposition();
    // The vertical header keeps heights by position, so without this a tall row would leave its
    // height to whichever row takes its place.
    for (int r = 0; r < NombreLignes(); ++r)
        verticalHeader()->resizeSection(r, HauteurLigne(r + 1) > 0 ? PixelsDeTwips(HauteurLigne(r + 1))
                                                                      : verticalHeader()->defaultSectionSize());
    // This comes first because it clears the whole selection; the other rows can only be added
    // afterwards. It also makes the row current and scrolls it into view.
    if (nouvelleSelection > 0)
        SelectionnerLigne(nouvelleSelection);
    // The other selected rows follow their texts too.
    for (const int ligne : nouvelles)
        if (ligne != nouvelleSelection)
            DefinirSelection(ligne, true);
}

// ---------------------------------------------------------------- rows

int Grille::AjouterLigne(const QString& cellulesTab) { return InsererLigne(NombreLignes() + 1, cellulesTab); }

// The row number is brought into range rather than refused: in a grid of 3 rows, 10 appends at 4
// and -2 inserts at 1. The value returned is the place actually used. Extra cells add columns,
// fewer cells leave the rest of the row empty.
int Grille::InsererLigne(int ligne, const QString& cellulesTab)
{
    ligne = std::clamp(ligne, 1, NombreLignes() + 1);
    LigneGrille l;
    l.textes = decouper(cellulesTab);
    if (static_cast<int>(l.textes.size()) > NombreColonnes())
        DefinirNombreColonnes(static_cast<int>(l.textes.size()));
    const auto position = m_modele->lignes.begin() + (ligne - 1);
    // During a suspension the row goes straight into the vector, because the enclosing reset
    // already covers the change. Otherwise the insertion must sit between its two notifications.
    if (m_modele->differe) {
        m_modele->lignes.insert(position, std::move(l));
    } else {
        m_modele->commencerInsertion(ligne - 1);
        m_modele->lignes.insert(position, std::move(l));
        m_modele->finirInsertion();
    }
    m_derniereAjoutee = ligne;
    oublierMesures();
    return ligne;
}

void Grille::SupprimerLigne(int ligne)
{
    if (ligne < 1 || ligne > NombreLignes())
        return;
    if (m_modele->differe) {
        m_modele->lignes.erase(m_modele->lignes.begin() + (ligne - 1));
    } else {
        // Removing a row never selects another one by itself.
        const bool selection = LigneSelectionnee() > 0;
        m_modele->commencerSuppression(ligne - 1);
        m_modele->lignes.erase(m_modele->lignes.begin() + (ligne - 1));
        m_modele->finirSuppression();
        if (!selection)
            clearSelection();
    }
    // The remembered row is only kept within the grid. It is not shifted when a row above it goes,
    // so it is a position and not a lasting link to that row.
    if (m_derniereAjoutee > NombreLignes())
        m_derniereAjoutee = NombreLignes();
    oublierMesures();
}

// Removes the rows; columns, titles and widths stay.
void Grille::Vider()
{
    if (m_modele->differe) {
        m_modele->lignes.clear();
    } else {
        m_modele->commencerReinitialisation();
        m_modele->lignes.clear();
        m_modele->finirReinitialisation();
    }
    m_derniereAjoutee = 0;
    oublierMesures();
    // The queued selections name rows that no longer exist, and replaying them would select
    // whatever rows are added later.
    m_selectionsDifferees.clear();
    // A model reset clears the selection without a selectionChanged signal, so the loss of the
    // selected row is announced by hand.
    if (m_derniereSelection != -1 && m_suspensions == 0) {
        m_derniereSelection = -1;
        emit ligneSelectionneeChangee(-1);
    }
}

int Grille::NombreLignes() const { return static_cast<int>(m_modele->lignes.size()); }

int Grille::DerniereLigneAjoutee() const { return m_derniereAjoutee; }

// Gives one cell for each column, padding a short row with empty ones: a row holding "a" in a grid
// of three columns gives "a\t\t". Row 0 gives the titles.
QString Grille::TexteLigne(int ligne) const
{
    QStringList cellules;
    for (int c = 1; c <= NombreColonnes(); ++c)
        cellules << Texte(c, ligne);
    return cellules.join(QLatin1Char('\t'));
}

void Grille::DefinirHauteurLigne(int ligne, int twips)
{
    if (ligne < 1 || ligne > NombreLignes())
        return;
    // The height is stored even during a suspension; ReprendreAffichage gives it to the header
    // once the rows exist there.
    m_modele->lignes[static_cast<std::size_t>(ligne - 1)].hauteur = twips;
    if (!m_modele->differe)
        verticalHeader()->resizeSection(ligne - 1, PixelsDeTwips(twips));
}

int Grille::HauteurLigne(int ligne) const
{
    if (ligne < 1 || ligne > NombreLignes())
        return 0;
    const int h = m_modele->lignes[static_cast<std::size_t>(ligne - 1)].hauteur;
    return h >= 0 ? h : static_cast<int>(TwipsDePixels(verticalHeader()->defaultSectionSize()));
}

void Grille::DefinirHauteurLignesParDefaut(int twips) { verticalHeader()->setDefaultSectionSize(PixelsDeTwips(twips)); }

void Grille::DefinirPoliceLigne(int ligne, const QFont& police)
{
    if (ligne < 1 || ligne > NombreLignes())
        return;
    // Only cells without a font of their own show it, but any column may contain some, so all the
    // measures are dropped.
    m_modele->lignes[static_cast<std::size_t>(ligne - 1)].police = police;
    oublierMesures();
    if (!m_modele->differe)
        viewport()->update();
}

// ---------------------------------------------------------------- selection

int Grille::LigneSelectionnee() const
{
    // With several rows selected, the current one is reported if it belongs to the selection,
    // otherwise the topmost. Qt gives the selected rows in no set order, hence the search for the
    // smallest. -1 means that nothing is selected.
    const QModelIndexList lignes = selectionModel()->selectedRows();
    if (lignes.isEmpty())
        return -1;
    const QModelIndex courante = selectionModel()->currentIndex();
    if (courante.isValid() && selectionModel()->isRowSelected(courante.row(), {}))
        return courante.row() + 1;
    int premiere = lignes.first().row();
    for (const QModelIndex& i : lignes)
        premiere = std::min(premiere, i.row());
    return premiere + 1;
}

void Grille::DefinirSelectionMultiple(bool multiple)
{
    setSelectionMode(multiple ? QAbstractItemView::ExtendedSelection : QAbstractItemView::SingleSelection);
    // Changing the mode does not trim a selection already made, so going back to single selection
    // keeps just the row that LigneSelectionnee reports. If that is -1, SelectionnerLigne clears
    // instead.
    if (!multiple) {
        const int ligne = LigneSelectionnee();
        SelectionnerLigne(ligne);
    }
}

bool Grille::SelectionMultiple() const { return selectionMode() == QAbstractItemView::ExtendedSelection; }

std::vector<int> Grille::LignesSelectionnees() const
{
    std::vector<int> r;
    for (const QModelIndex& i : selectionModel()->selectedRows())
        r.push_back(i.row() + 1);
    // TrierSur searches this list by bisection and depends on the ascending order.
    std::sort(r.begin(), r.end());
    return r;
}

bool Grille::EstSelectionnee(int ligne) const
{
    return ligne >= 1 && ligne <= NombreLignes() && selectionModel()->isRowSelected(ligne - 1, {});
}

void Grille::DefinirSelection(int ligne, bool selectionnee)
{
    if (ligne < 1 || ligne > NombreLignes())
        return;
    // The reset that ends a suspension would wipe the selection, so the request waits and is
    // replayed in order. The row number is checked now and once more at the replay, when rows may
    // have been removed.
    if (m_suspensions > 0) {
        m_selectionsDifferees.emplace_back(ligne, selectionnee);
        return;
    }
    // With single selection, selecting a row replaces the previous one, and deselecting acts only
    // if that very row is selected.
    if (!SelectionMultiple()) {
        if (selectionnee)
            SelectionnerLigne(ligne);
        else if (EstSelectionnee(ligne))
            clearSelection();
        return;
    }
    const QModelIndex index = m_modele->index(ligne - 1, 0);
    // Adds or removes the row without touching the others and without moving the current index, so
    // the row given by LigneSelectionnee may stay the same.
    selectionModel()->select(index, (selectionnee ? QItemSelectionModel::Select : QItemSelectionModel::Deselect)
                                        | QItemSelectionModel::Rows);
}

// Any number outside the grid, such as -1, clears the selection. A valid one becomes both the only
// selected row and the current row, from which the arrow keys carry on.
void Grille::SelectionnerLigne(int ligne)
{
    if (ligne < 1 || ligne > NombreLignes()) {
        clearSelection();
        return;
    }
    const QModelIndex index = m_modele->index(ligne - 1, 0);
    selectionModel()->setCurrentIndex(index, QItemSelectionModel::ClearAndSelect | QItemSelectionModel::Rows);
    scrollTo(index);
}

int Grille::PremiereLigneVisible() const
{
    const int r = rowAt(0);
    // With no row at the top edge, an empty grid gives 0 and any other gives 1.
    return r < 0 ? (NombreLignes() > 0 ? 1 : 0) : r + 1;
}

int Grille::DerniereLigneVisible() const
{
    const int r = rowAt(viewport()->height() - 1);
    // No row at the bottom edge means that the rows end above it, so the last row is the last
    // visible one.
    return r < 0 ? NombreLignes() : r + 1;
}

// Takes a point in the grid's own coordinates, header included, and converts it to the viewport's.
// A point on the titles gets a negative y there and gives -1, as does one below the last row.
int Grille::LigneSousPoint(const QPoint& pixels) const
{
    const QPoint p = viewport()->mapFrom(this, pixels);
    if (p.y() < 0 || p.x() < 0 || p.x() >= viewport()->width())
        return -1;
    const int r = rowAt(p.y());
    return r < 0 ? -1 : r + 1;
}

// Only the horizontal position counts, so it works over the titles as well as over the rows. 0
// means no column there.
int Grille::ColonneSousPoint(int xPixels) const
{
    const int x = xPixels - viewport()->x();
    if (x < 0 || x >= viewport()->width())
        return 0;
    const int c = columnAt(x);
    return c < 0 ? 0 : c + 1;
}

QRect Grille::RectCellule(int colonne, int ligne) const
{
    if (colonne < 1 || colonne > NombreColonnes() || ligne < 1 || ligne > NombreLignes())
        return {};
    const QRect r = visualRect(m_modele->index(ligne - 1, colonne - 1));
    if (r.isEmpty())
        return {};
    // visualRect is relative to the viewport; the shift puts the rectangle in the grid's
    // coordinates, the same ones that LigneSousPoint takes.
    return r.translated(viewport()->pos());
}

// ---------------------------------------------------------------- cells

namespace {
// Row 0, the titles, passes this test. A method that deals only with data rows must refuse 0
// itself before it computes `ligne - 1`.
bool dansGrille(const Grille& g, int colonne, int ligne)
{
    return colonne >= 1 && colonne <= g.NombreColonnes() && ligne >= 0 && ligne <= g.NombreLignes();
}
}   // namespace

QString Grille::Texte(int colonne, int ligne) const
{
    if (!dansGrille(*this, colonne, ligne))
        return {};
    if (ligne == 0)
        return TitreColonne(colonne);
    return m_modele->texte(ligne - 1, colonne - 1);
}

void Grille::DefinirTexte(int colonne, int ligne, const QString& texte)
{
    if (!dansGrille(*this, colonne, ligne))
        return;
    if (ligne == 0) {
        DefinirTitreColonne(colonne, texte);
        return;
    }
    auto& textes = m_modele->lignes[static_cast<std::size_t>(ligne - 1)].textes;
    // Writing in column 4 of a row that holds two texts first lengthens it to four, the third one
    // empty.
    if (static_cast<int>(textes.size()) < colonne)
        textes.resize(static_cast<std::size_t>(colonne));
    textes[static_cast<std::size_t>(colonne - 1)] = texte;
    // Forgotten before the cell is announced as changed, so a slot that asks for the width at that
    // moment gets a fresh one.
    oublierMesures(colonne);
    m_modele->changerCellule(ligne - 1, colonne - 1);
}

// Reports only the colour set on the cell itself: a cell coloured by its column gives no value.
std::optional<QColor> Grille::CouleurFond(int colonne, int ligne) const
{
    if (!dansGrille(*this, colonne, ligne) || ligne == 0)
        return std::nullopt;
    const StyleCellule* s = m_modele->style(ligne - 1, colonne - 1);
    return s ? s->fond : std::nullopt;
}

void Grille::DefinirCouleurFond(int colonne, int ligne, const QColor& couleur)
{
    if (!dansGrille(*this, colonne, ligne) || ligne == 0)
        return;
    m_modele->styleModifiable(ligne - 1, colonne - 1).fond = couleur;
    m_modele->changerCellule(ligne - 1, colonne - 1);
}

std::optional<QColor> Grille::CouleurTexte(int colonne, int ligne) const
{
    if (!dansGrille(*this, colonne, ligne) || ligne == 0)
        return std::nullopt;
    const StyleCellule* s = m_modele->style(ligne - 1, colonne - 1);
    return s ? s->couleur : std::nullopt;
}

void Grille::DefinirCouleurTexte(int colonne, int ligne, const QColor& couleur)
{
    if (!dansGrille(*this, colonne, ligne) || ligne == 0)
        return;
    m_modele->styleModifiable(ligne - 1, colonne - 1).couleur = couleur;
    m_modele->changerCellule(ligne - 1, colonne - 1);
}

QFont Grille::Police(int colonne, int ligne) const
{
    if (!dansGrille(*this, colonne, ligne) || ligne == 0)
        return font();
    return m_modele->police(ligne - 1, colonne - 1);
}

void Grille::DefinirPolice(int colonne, int ligne, const QFont& police)
{
    if (!dansGrille(*this, colonne, ligne) || ligne == 0)
        return;
    m_modele->styleModifiable(ligne - 1, colonne - 1).police = police;
    // Tells mesurerTextes to read this cell's style. Bits are never taken back, which costs at
    // most a needless look.
    m_modele->lignes[static_cast<std::size_t>(ligne - 1)].policesPropres |= bitColonne(std::size_t(colonne - 1));
    oublierMesures(colonne);
    m_modele->changerCellule(ligne - 1, colonne - 1);
}

// Starts from the font in effect, changes one trait and stores the result as the cell's own. From
// then on the cell no longer follows its row's or the grid's font. DefinirGras, DefinirItalique
// and DefinirSouligne work the same way.
void Grille::DefinirTaillePolice(int colonne, int ligne, double points)
{
    QFont f = Police(colonne, ligne);
    f.setPointSizeF(points);
    DefinirPolice(colonne, ligne, f);
}

void Grille::DefinirGras(int colonne, int ligne, bool gras)
{
    QFont f = Police(colonne, ligne);
    f.setBold(gras);
    DefinirPolice(colonne, ligne, f);
}

void Grille::DefinirItalique(int colonne, int ligne, bool italique)
{
    QFont f = Police(colonne, ligne);
    f.setItalic(italique);
    DefinirPolice(colonne, ligne, f);
}

void Grille::DefinirSouligne(int colonne, int ligne, bool souligne)
{
    QFont f = Police(colonne, ligne);
    f.setUnderline(souligne);
    DefinirPolice(colonne, ligne, f);
}

Qt::Alignment Grille::Alignement(int colonne, int ligne) const
{
    if (!dansGrille(*this, colonne, ligne))
        return Qt::AlignLeft;
    // The cell's own alignment comes first and the column's is the fallback; the titles go
    // straight to the column's.
    if (ligne > 0)
        if (const StyleCellule* s = m_modele->style(ligne - 1, colonne - 1); s && s->alignement)
            return *s->alignement & Qt::AlignHorizontal_Mask;
    return m_modele->colonnes[static_cast<std::size_t>(colonne - 1)].alignement & Qt::AlignHorizontal_Mask;
}

void Grille::DefinirAlignement(int colonne, int ligne, Qt::Alignment alignement)
{
    if (!dansGrille(*this, colonne, ligne) || ligne == 0)
        return;
    m_modele->styleModifiable(ligne - 1, colonne - 1).alignement = alignement;
    m_modele->changerCellule(ligne - 1, colonne - 1);
}

QPixmap Grille::Image(int colonne, int ligne) const
{
    if (!dansGrille(*this, colonne, ligne) || ligne == 0)
        return {};
    const StyleCellule* s = m_modele->style(ligne - 1, colonne - 1);
    return s ? s->image : QPixmap();
}

void Grille::DefinirImage(int colonne, int ligne, const QPixmap& image, Qt::Alignment alignement)
{
    if (!dansGrille(*this, colonne, ligne) || ligne == 0)
        return;
    StyleCellule& s = m_modele->styleModifiable(ligne - 1, colonne - 1);
    s.image = image;
    // Reaches the drawing through kRoleAlignementImage, which the model answers only while the
    // picture is not null.
    s.alignementImage = alignement;
    m_modele->changerCellule(ligne - 1, colonne - 1);
}

Qt::Alignment Grille::AlignementImage(int colonne, int ligne) const
{
    if (!dansGrille(*this, colonne, ligne) || ligne == 0)
        return Qt::AlignLeft;
    const StyleCellule* s = m_modele->style(ligne - 1, colonne - 1);
    return s ? s->alignementImage : Qt::AlignLeft;
}

void Grille::DefinirLien(int colonne, int ligne, bool lien)
{
    if (!dansGrille(*this, colonne, ligne) || ligne == 0)
        return;
    StyleCellule& s = m_modele->styleModifiable(ligne - 1, colonne - 1);
    s.lien = lien;
    // Taken from the font in effect, so a link keeps its row's size and weight and gains only the
    // underline. Removing the link leaves the cell with a font of its own, and its text colour is
    // cleared even if it had been set apart from the link.
    QFont f = m_modele->police(ligne - 1, colonne - 1);
    f.setUnderline(lien);
    s.police = f;
    m_modele->lignes[static_cast<std::size_t>(ligne - 1)].policesPropres |= bitColonne(std::size_t(colonne - 1));
    if (lien)
        s.couleur = QColor(0, 0, 128);
    else
        s.couleur.reset();
    oublierMesures(colonne);
    m_modele->changerCellule(ligne - 1, colonne - 1);
}

bool Grille::EstLien(int colonne, int ligne) const
{
    if (!dansGrille(*this, colonne, ligne) || ligne == 0)
        return false;
    const StyleCellule* s = m_modele->style(ligne - 1, colonne - 1);
    return s && s->lien;
}

// ---------------------------------------------------------------- look and behaviour

void Grille::DefinirQuadrillage(int style)
{
    // 0 draws no lines, 2 dotted ones and any other value solid ones; the number is given back
    // unchanged by Quadrillage. The grid line also adds a pixel in LargeurTextesColonne.
    m_quadrillage = style;
    setShowGrid(style != 0);
    setGridStyle(style == 2 ? Qt::DotLine : Qt::SolidLine);
}

int Grille::Quadrillage() const { return m_quadrillage; }

void Grille::DefinirRechercheAuClavier(bool active) { m_rechercheClavier = active; }

void Grille::SuspendreAffichage()
{
    // Calls may be nested, and only the outermost starts the reset, which Qt does not allow to be
    // opened twice. Each call needs its own ReprendreAffichage, or the grid stays frozen.
    if (m_suspensions++ == 0) {
        setUpdatesEnabled(false);
        m_modele->commencerReinitialisation();
        m_modele->differe = true;
    }
}

void Grille::ReprendreAffichage()
{
    // A call without a matching suspension does nothing, and an inner one only lowers the count.
    if (m_suspensions == 0 || --m_suspensions > 0)
        return;
    // The flag goes down before the reset ends, so code that reacts to the end of the reset
    // already sees the normal state. The selections, heights and widths come after it, because
    // they need the new rows and columns to be known to the view.
    m_modele->differe = false;
    m_modele->finirReinitialisation();
    std::vector<std::pair<int, bool>> differees;
    // The queue is emptied before the replay. The suspension count is 0 by now, so
    // DefinirSelection applies each request instead of queuing it again.
    differees.swap(m_selectionsDifferees);
    for (const auto& [ligne, selectionnee] : differees) DefinirSelection(ligne, selectionnee);
    QHeaderView* vertical = verticalHeader();
    for (int r = 0; r < NombreLignes(); ++r) {
        const int h = m_modele->lignes[static_cast<std::size_t>(r)].hauteur;
        if (h >= 0)
            vertical->resizeSection(r, PixelsDeTwips(h));
    }
    for (int c = 1; c <= NombreColonnes(); ++c)
        appliquerLargeur(c);
    setUpdatesEnabled(true);
    // Brings the remembered row in line with the real one without a signal, so the next selection
    // change is compared with what the user now sees. The new layout is then reported once for the
    // whole suspension.
    m_derniereSelection = LigneSelectionnee();
    emit dispositionChangee();
}

void Grille::keyPressEvent(QKeyEvent* evenement)
{
    const int ligne = LigneSelectionnee();
    // Shift is left out on purpose of the test: a capital letter must still count as typing.
    const auto modificateurs = evenement->modifiers() & (Qt::ControlModifier | Qt::AltModifier | Qt::MetaModifier);
    if (SelectionMultiple() && modificateurs == Qt::ControlModifier && evenement->key() == Qt::Key_Space) {
        // The keyboard's Ctrl+click: the current row in or out of the selection.
        const QModelIndex courante = currentIndex();
        // Here the current row is meant, not the reported selected one: with multiple selection
        // the two can differ.
        if (courante.isValid())
            DefinirSelection(courante.row() + 1, !EstSelectionnee(courante.row() + 1));
        evenement->accept();
        return;
    }
    if (modificateurs != Qt::NoModifier) {
        // Ctrl+K and the windows' other shortcuts go on to the window.
        evenement->ignore();
        return;
    }
    switch (evenement->key()) {
    case Qt::Key_Space:
    case Qt::Key_Insert:
    case Qt::Key_Delete:
        // The row can be -1 when nothing is selected; the receiver has to allow for it.
        emit toucheLigne(evenement->key(), ligne);
        evenement->accept();
        return;
    case Qt::Key_Return:
    case Qt::Key_Enter:
    case Qt::Key_Escape:
        evenement->ignore();   // default and cancel buttons of the window
        return;
    default:
        break;
    }
    const QString texte = evenement->text();
    // Keys such as the arrows give no printable character and go on to the base class. Printable
    // ones stop here, so Qt's own search by typing does not run as well.
    if (texte.size() == 1 && texte.at(0).isPrint()) {
        const QChar c = texte.at(0).toUpper();
        if (m_rechercheClavier && NombreLignes() > 0) {
            const int n = NombreLignes();
            const int depart = ligne < 1 ? 0 : ligne;   // index of the next row, from 0
            for (int i = 0; i < n; ++i) {
                // Starts just after the selected row and wraps round, trying that row last. With 5
                // rows and row 5 selected, `depart` is 5 and the indexes tried are 0, 1, 2, 3, 4.
                // Pressing the same letter again thus goes through the matching rows in turn.
                const int r = (depart + i) % n;
                const QString premiere = m_modele->texte(r, 0);
                if (!premiere.isEmpty() && premiere.at(0).toUpper() == c) {
                    SelectionnerLigne(r + 1);
                    break;
                }
            }
        }
        // Sent for each printable key, whether the search is on or not and whether it found a row.
        emit frappe(texte.at(0));
        evenement->accept();
        return;
    }
    QTableView::keyPressEvent(evenement);
}

void Grille::mousePressEvent(QMouseEvent* evenement)
{
    const QPoint p = evenement->position().toPoint();
    const int r = rowAt(p.y());
    const int c = columnAt(p.x());
    const int ligne = r < 0 ? -1 : r + 1;
    const int colonne = c < 0 ? 0 : c + 1;
    const bool gauche = evenement->button() == Qt::LeftButton && ligne > 0;
    // A press on a link acts on it: the rest of the click is the link's,
    // from now on, before the window the link opens is under the pointer.
    if (gauche && EstLien(colonne, ligne)) GarderLeClicPourLeLien(this);
    // The base class runs first, so the selection is already up to date when the signals below go
    // out. They follow in a fixed order: the button, the cell, then the link.
    QTableView::mousePressEvent(evenement);
    emit boutonSouris(evenement->button(), ligne, colonne, viewport()->mapTo(this, p));
    if (gauche) {
        // The column is 0 when the press falls to the right of the last one; EstLien refuses that
        // number, so no link signal follows.
        emit clicCellule(colonne, ligne);
        if (EstLien(colonne, ligne)) emit clicLien(colonne, ligne);
    }
}

void Grille::mouseMoveEvent(QMouseEvent* evenement)
{
    QTableView::mouseMoveEvent(evenement);
    const QPoint p = evenement->position().toPoint();
    const int r = rowAt(p.y());
    const int c = columnAt(p.x());
    const bool lien = r >= 0 && c >= 0 && EstLien(c + 1, r + 1);
    // The cursor is set on the viewport, where the cells are drawn, and returns to the arrow as
    // soon as the pointer leaves a link.
    viewport()->setCursor(lien ? Qt::PointingHandCursor : Qt::ArrowCursor);
}

void Grille::mouseDoubleClickEvent(QMouseEvent* evenement)
{
    QTableView::mouseDoubleClickEvent(evenement);
    const int r = rowAt(evenement->position().toPoint().y());
    // Other buttons, and the empty space below the last row, give no signal.
    if (r >= 0 && evenement->button() == Qt::LeftButton)
        emit doubleClicLigne(r + 1);
}

void Grille::resizeEvent(QResizeEvent* evenement)
{
    QTableView::resizeEvent(evenement);
    if (m_suspensions == 0)
        emit dispositionChangee();
}

void Grille::scrollContentsBy(int dx, int dy)
{
    // The base class moves the content first, so a slot that asks for RectCellule gets the new
    // positions.
    QTableView::scrollContentsBy(dx, dy);
    if (m_suspensions == 0)
        emit dispositionChangee();
}

void Grille::changeEvent(QEvent* evenement)
{
    QTableView::changeEvent(evenement);
    // The cells without a font of their own take the grid's; the style gives
    // the cells' margins: the texts are measured again.
    if (evenement->type() == QEvent::FontChange) {
        // The widths kept by font remain right, since each is tied to its own font; only the
        // columns must find out again which fonts they use.
        m_modele->policeGrille = font();
        oublierMesures();
    } else if (evenement->type() == QEvent::StyleChange) {
        // Every kept width includes the old style's margins, so here the widths by font go too,
        // not just the column results.
        m_modele->mesuresPolices.clear();
        oublierMesures();
    }
}
