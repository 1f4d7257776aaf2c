// The shared pictures of the hidden pop-up window: simple drawings made at
// start-up with QPainter or taken from the style's standard icons.
#include "ledger/ui/feuille_popup_menus.h"

#include <QApplication>
#include <QPainter>
#include <QPainterPath>
#include <QStyle>

namespace {

constexpr int kTaille = 32;       // side bar, toolbar and window icons
constexpr int kPetiteTaille = 16; // search buttons and check cells

// A picture drawn from a style icon, a drawing of ours, or a coloured tile with letters.
enum class Dessin { Standard, Loupe, Coche, CaseVide, Main, Cadenas, Imprimante, Tuile };

// One row of the picture table. The defaults let a row stop after the fields its drawing reads;
// the tile rows pass {} for `standard`, which tiles do not use.
struct Modele {
    const char* nom;
    Dessin dessin;
    QStyle::StandardPixmap standard = QStyle::SP_CustomBase;
    const char* lettres = "";
    // 0 stands for no colour and gives the grey of dessiner(). qRgb() sets the alpha byte to 255,
    // so even a black tile would not be taken for it.
    QRgb couleur = 0;
};

// Shared by construireImages() and nomsImages(), so names and pictures come from the same rows.
// Names must be unique: a second row of the same name would replace the first in m_images.
const std::vector<Modele>& modeles()
{
    static const std::vector<Modele> table = {
        {"Picture_signature_recus", Dessin::Tuile, {}, "Sg", qRgb(90, 90, 160)},
        {"Picture_stylo", Dessin::Tuile, {}, "St", qRgb(40, 110, 180)},
        {"Picture_homme", Dessin::Tuile, {}, "H", qRgb(70, 130, 180)},
        {"Picture_LivreComptes", Dessin::Tuile, {}, "LC", qRgb(120, 80, 40)},
        {"Icone_Soldes", Dessin::Tuile, {}, "So", qRgb(0, 128, 128)},
        {"Picture_cadenas", Dessin::Cadenas},
        {"Picture_hand", Dessin::Main},
        {"Icone_paiement", Dessin::Tuile, {}, "€", qRgb(0, 140, 70)},
        {"Icone_Achats", Dessin::Tuile, {}, "Ac", qRgb(170, 90, 30)},
        {"Icone_Homme2", Dessin::Tuile, {}, "H", qRgb(60, 100, 160)},
        {"Picture_smalltransfert", Dessin::Tuile, {}, "Tr", qRgb(100, 100, 100)},
        {"Picture_smalljournal", Dessin::Tuile, {}, "J", qRgb(30, 90, 150)},
        {"Picture_smallimmos", Dessin::Tuile, {}, "Im", qRgb(130, 60, 130)},
        {"Picture_smallbudgets", Dessin::Tuile, {}, "Bu", qRgb(30, 130, 90)},
        {"Picture_smallsynthese", Dessin::Tuile, {}, "Sy", qRgb(160, 40, 40)},
        {"Picture_care", Dessin::Tuile, {}, "♥", qRgb(200, 60, 90)},
        {"IconeNote", Dessin::Standard, QStyle::SP_FileIcon},
        {"IconeFemme", Dessin::Tuile, {}, "F", qRgb(190, 80, 140)},
        {"IconeHomme", Dessin::Tuile, {}, "H", qRgb(50, 100, 170)},
        {"IconeRepertoire", Dessin::Standard, QStyle::SP_DirIcon},
        {"PicturePDF", Dessin::Tuile, {}, "PDF", qRgb(200, 30, 30)},
        {"PictureImprimante2", Dessin::Imprimante},
        {"IconeVerrou", Dessin::Cadenas},
        {"IconeQuitter", Dessin::Standard, QStyle::SP_DialogCloseButton},
        {"IconeBudget", Dessin::Tuile, {}, "Bu", qRgb(30, 130, 90)},
        {"IconeOutil", Dessin::Tuile, {}, "Ou", qRgb(110, 110, 110)},
        {"IconeRecapitulatifMois", Dessin::Tuile, {}, "Rm", qRgb(70, 90, 150)},
        {"IconeEtatDuStock", Dessin::Tuile, {}, "St", qRgb(150, 110, 40)},
        {"IconeExclamation", Dessin::Standard, QStyle::SP_MessageBoxWarning},
        {"IconeSauvegarde", Dessin::Standard, QStyle::SP_DialogSaveButton},
        {"IconeTransfert", Dessin::Tuile, {}, "Tr", qRgb(90, 90, 90)},
        {"IconeCommande", Dessin::Tuile, {}, "Co", qRgb(40, 120, 160)},
        {"IconeRechercher", Dessin::Loupe},
        {"IconeMvtStock", Dessin::Tuile, {}, "Mv", qRgb(150, 110, 40)},
        {"IconeCheque", Dessin::Tuile, {}, "Ch", qRgb(0, 120, 110)},
        {"IconeChgDossierComptable", Dessin::Standard, QStyle::SP_DirOpenIcon},
        {"IconeChgExercice", Dessin::Tuile, {}, "Ex", qRgb(60, 60, 140)},
        {"IconeChgDossierFct", Dessin::Tuile, {}, "DC", qRgb(140, 80, 30)},
        {"IconeSynthese", Dessin::Tuile, {}, "Sy", qRgb(160, 40, 40)},
        {"IconeGrandLivre", Dessin::Tuile, {}, "GL", qRgb(120, 80, 40)},
        {"IconeRecouvrements", Dessin::Tuile, {}, "Re", qRgb(0, 140, 70)},
        {"IconeDonsManuels", Dessin::Tuile, {}, "Do", qRgb(200, 60, 90)},
        {"IconeSaisie", Dessin::Tuile, {}, "Sa", qRgb(40, 110, 180)},
        {"IconeFacture", Dessin::Tuile, {}, "Fa", qRgb(30, 100, 160)},
        {"IconeCorrespondance", Dessin::Tuile, {}, "@", qRgb(80, 80, 160)},
        {"Icone_Homme", Dessin::Tuile, {}, "H", qRgb(50, 100, 170)},
        {"Icone_Balance", Dessin::Tuile, {}, "Ba", qRgb(0, 110, 140)},
        {"Icone_Soldes_Jaune", Dessin::Tuile, {}, "So", qRgb(200, 160, 0)},
        {"Icone_Journal", Dessin::Tuile, {}, "J", qRgb(30, 90, 150)},
        {"Icone_Immo", Dessin::Tuile, {}, "Im", qRgb(130, 60, 130)},
        {"IconeOuvrir", Dessin::Standard, QStyle::SP_DialogOpenButton},
        {"IconeSecteur", Dessin::Tuile, {}, "Se", qRgb(90, 130, 40)},
        {"IconeSortie", Dessin::Standard, QStyle::SP_TitleBarCloseButton},
        {"PictureImprimante", Dessin::Imprimante},
        {"PictureTarvo", Dessin::Tuile, {}, "T", qRgb(0, 0, 128)},
        {"Chercher", Dessin::Loupe},
        {"ImageUnchecked", Dessin::CaseVide},
        {"ImageChecked", Dessin::Coche},
    };
    return table;
}

QPixmap toile(int taille)
{
    QPixmap p(taille, taille);
    p.fill(Qt::transparent);
    return p;
}

// Draws one row at its final size. A Standard row returns the style's icon; when the style has
// none, it goes on to the switch and ends as a grey tile without letters. A QApplication must
// exist, for the pixmaps as for the style.
QPixmap dessiner(const Modele& m)
{
    // The check cells are small by their drawing, the search button by its name: "Chercher" and
    // "IconeRechercher" share Dessin::Loupe but come out at 16 and 32 pixels.
    const bool petite = m.dessin == Dessin::Coche || m.dessin == Dessin::CaseVide
                        || std::string_view(m.nom) == "Chercher";
    const int t = petite ? kPetiteTaille : kTaille;
    if (m.dessin == Dessin::Standard) {
        const QIcon icone = QApplication::style()->standardIcon(m.standard);
        const QPixmap p = icone.pixmap(t, t);
        // The style may hand back another size than the one asked for; a 24 x 16 picture is scaled
        // to 32 x 21, keeping its proportions.
        if (!p.isNull())
            return p.size() == QSize(t, t) ? p : p.scaled(t, t, Qt::KeepAspectRatio, Qt::SmoothTransformation);
    }
    QPixmap p = toile(t);
    QPainter d(&p);
    d.setRenderHint(QPainter::Antialiasing);
    // For t = 32, u is 2 and a circle of 8 units covers 16 pixels; for t = 16 it covers 8. Pen
    // widths are scaled as well.
    const qreal u = t / 16.0;   // drawings are laid out on a 16-unit grid
    d.scale(u, u);
    switch (m.dessin) {
    case Dessin::Loupe:
        d.setPen(QPen(QColor(40, 40, 40), 1.6));
        d.setBrush(QColor(200, 230, 255));
        d.drawEllipse(QRectF(2, 2, 8, 8));
        d.setPen(QPen(QColor(40, 40, 40), 2.4, Qt::SolidLine, Qt::RoundCap));
        d.drawLine(QPointF(9.5, 9.5), QPointF(14, 14));
        break;
    case Dessin::Coche:
    case Dessin::CaseVide:
        d.setPen(QPen(QColor(60, 60, 60), 1));
        d.setBrush(Qt::white);
        // The half-unit offsets put the 1-unit pen on whole pixels at size 16: the left edge at
        // 2.5 fills the column from 2 to 3, without a blur from antialiasing.
        d.drawRect(QRectF(2.5, 2.5, 11, 11));
        if (m.dessin == Dessin::Coche) {
            d.setPen(QPen(QColor(0, 100, 0), 2, Qt::SolidLine, Qt::RoundCap, Qt::RoundJoin));
            d.drawPolyline(QPolygonF({QPointF(4.5, 8), QPointF(7, 10.5), QPointF(11.5, 5)}));
        }
        break;
    case Dessin::Main: {
        d.setPen(QPen(Qt::black, 0.8));
        d.setBrush(Qt::white);
        QPainterPath main;
        main.addRoundedRect(QRectF(5.5, 1, 2.5, 8), 1.2, 1.2);   // the pointing finger
        main.addRoundedRect(QRectF(3.5, 7, 9, 7.5), 2, 2);     // the palm
        // The finger overlaps the palm between y 7 and 9. simplified() merges the two outlines;
        // drawn as they are, the overlap would show inner lines and, under the path's odd-even
        // fill, a hole.
        d.drawPath(main.simplified());
        break;
    }
    case Dessin::Cadenas:
        d.setPen(QPen(QColor(90, 90, 90), 1.6));
        d.setBrush(Qt::NoBrush);
        // Angles count in sixteenths of a degree: 180 * 16 is half a turn from the right-hand
        // side, the upper half of the ellipse. It ends at y 6, where the two straight legs take
        // over.
        d.drawArc(QRectF(4.5, 1.5, 7, 9), 0, 180 * 16);
        d.drawLine(QPointF(4.5, 6), QPointF(4.5, 7.5));
        d.drawLine(QPointF(11.5, 6), QPointF(11.5, 7.5));
        d.setPen(Qt::NoPen);
        d.setBrush(QColor(200, 160, 0));
        d.drawRoundedRect(QRectF(3, 7, 10, 8), 1.5, 1.5);
        break;
    case Dessin::Imprimante:
        d.setPen(QPen(QColor(50, 50, 50), 0.8));
        d.setBrush(Qt::white);
        d.drawRect(QRectF(4.5, 1.5, 7, 5));
        d.setBrush(QColor(150, 150, 150));
        d.drawRoundedRect(QRectF(1.5, 6, 13, 6), 1, 1);
        d.setBrush(Qt::white);
        d.drawRect(QRectF(4.5, 10, 7, 5));
        break;
    case Dessin::Standard:
    case Dessin::Tuile: {
        d.setPen(Qt::NoPen);
        d.setBrush(QColor::fromRgb(m.couleur ? m.couleur : qRgb(100, 100, 100)));
        d.drawRoundedRect(QRectF(1, 1, 14, 14), 3, 3);
        // Letters are laid out in pixels; under the scale of u = 2 a 12-pixel font would come out
        // at 24.
        d.resetTransform();
        QFont police = d.font();
        police.setBold(true);
        // At 32 pixels, "Sa" gets 32 * 2 / 5 = 12 and the three letters of "PDF" get 32 / 4 = 8,
        // to fit the tile.
        police.setPixelSize(std::strlen(m.lettres) > 2 ? t / 4 : t * 2 / 5);
        d.setFont(police);
        d.setPen(Qt::white);
        d.drawText(QRect(0, 0, t, t), Qt::AlignCenter, QString::fromUtf8(m.lettres));
        break;
    }
    }
    return p;
}

}   // namespace

void Feuille_PopUpMenus::construireImages()
{
    for (const Modele& m : modeles()) m_images.insert(QString::fromUtf8(m.nom), dessiner(m));
}

QPixmap Feuille_PopUpMenus::image(const QString& nom) const
{
    return m_images.value(nom);
}

bool Feuille_PopUpMenus::chargerImage(const QString& nom, const QString& chemin)
{
    QPixmap image;
    // The name is tested first, so an unknown one never touches the disk; loading into a local
    // keeps the old picture when the file fails. The new picture is not resized.
    if (!m_images.contains(nom) || !image.load(chemin)) return false;
    m_images.insert(nom, image);
    return true;
}

QIcon Feuille_PopUpMenus::icone(const QString& nom) const
{
    return QIcon(image(nom));
}

// Read from the table, not from m_images: it needs no instance and keeps the table's order, which
// a QHash would not.
QStringList Feuille_PopUpMenus::nomsImages()
{
    QStringList noms;
    for (const Modele& m : modeles()) noms << QString::fromUtf8(m.nom);
    return noms;
}

QCursor Feuille_PopUpMenus::curseurMain() const
{
    // The platform's own pointer, not the drawing "Picture_hand": replacing that one with
    // chargerImage() leaves the cursor alone.
    return QCursor(Qt::PointingHandCursor);
}
