// A PDF writer for the print documents: pages of positioned glyphs, lines,
// rectangles and pictures, written straight into the file.
//
// Qt's own PDF writer goes through the whole painting machinery and writes
// every glyph with its own positioning operator: a ledger of several hundred
// pages of small table cells spends seconds there. This writer takes the
// glyphs already shaped by the layout, writes each cell's glyphs as one string
// with the fewest position corrections, deflates the pages side by side and
// embeds each TrueType font once, reduced to the glyphs the document uses
// (with the map back to the characters, so the text can be searched and
// copied).
#pragma once
#include <QByteArray>
#include <QColor>
#include <QImage>
#include <QList>
#include <QPointF>
#include <QRawFont>
#include <QRectF>
#include <QString>

#include <memory>
#include <optional>

class QIODevice;

class EcrivainPdf {
public:
    // Coordinates are given in device units of `unitesParPouce` per inch,
    // from the top-left corner of the sheet, y going down.
    EcrivainPdf(QIODevice& sortie, double unitesParPouce);
    ~EcrivainPdf();
    EcrivainPdf(const EcrivainPdf&) = delete;
    EcrivainPdf& operator=(const EcrivainPdf&) = delete;

    void DefinirTitre(const QString& titre);
    void DefinirCreateur(const QString& createur);

    // Page size in device units.
    void CommencerPage(double largeur, double hauteur);

    // Glyphs of one font; `positions` are baseline origins relative to `origine`.
    // The characters `texte` stand for (in order) let a reader map them back.
    void Glyphes(const QRawFont& police, const quint32* indices, const QPointF* positions, qsizetype nombre,
                 QPointF origine, const QColor& couleur, const QString& texte, bool souligne);
    void Trait(QPointF debut, QPointF fin, double epaisseur, const QColor& couleur);
    // Filled when `fond` is set, framed when `trait` is set.
    void Rectangle(const QRectF& cadre, std::optional<QColor> fond, std::optional<QColor> trait, double epaisseur);
    void Image(const QImage& image, const QRectF& cadre);

    // Writes the fonts, the page tree and the cross-reference table. False
    // when a font cannot be embedded by this writer (not TrueType outlines)
    // or the device failed: the caller then writes the document another way.
    [[nodiscard]] bool Terminer();

private:
    struct Etat;
    std::unique_ptr<Etat> d;
};
