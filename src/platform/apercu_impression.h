// The screen preview of a print document: its pages one under the other on a
// grey ground, scaled to the width of the view. A right click asks for the
// export menu; Enter asks for the print dialog.
#pragma once
#include <QScrollArea>

class DocumentImpression;

class ApercuImpression : public QScrollArea {
    Q_OBJECT
public:
    explicit ApercuImpression(QWidget* parent = nullptr);

    // The document shown; the view follows its changes. Not owned.
    void DefinirDocument(DocumentImpression* document);
    [[nodiscard]] DocumentImpression* Document() const { return m_document; }
    void DefinirZoom(double facteur);   // 1 = 96 dpi
    void Rafraichir();

signals:
    void clicDroit(QPoint positionGlobale);
    void entree();

protected:
    void contextMenuEvent(QContextMenuEvent* evenement) override;
    void keyPressEvent(QKeyEvent* evenement) override;
    void resizeEvent(QResizeEvent* evenement) override;

private:
    friend class SurfacePages;
    DocumentImpression* m_document = nullptr;
    class SurfacePages* m_surface = nullptr;
    double m_zoom = 0;   // 0: fit the width
};
