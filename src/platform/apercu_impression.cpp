/*
 * Shows a print document as a scrollable column of pages. The scroll area holds the document and
 * the zoom; Rafraichir turns them into a scale in pixels per cm, and the inner surface then
 * computes page positions and its own size from it. Painting reuses those positions, so a change
 * of scale or pages shows correctly only after a new layout. Right clicks and Enter are passed on
 * as signals.
 */
#include "platform/apercu_impression.h"

#include "platform/document_impression.h"

#include <QContextMenuEvent>
#include <QKeyEvent>
#include <QPaintEvent>
#include <QPainter>
#include <QScrollBar>

#include <algorithm>
#include <cmath>

namespace {
constexpr int kEcart = 12;   // pixels around and between the pages
}

// The pages one under the other; only the pages in view are drawn, so a
// document of hundreds of pages shows at once.
class SurfacePages : public QWidget {
public:
    explicit SurfacePages(ApercuImpression* apercu) : QWidget(apercu), m_apercu(apercu)
    {
        // paintEvent fills the whole exposed area itself, so Qt need not erase the background
        // first.
        setAttribute(Qt::WA_OpaquePaintEvent);
    }

    // Pixels per cm of the pages shown.
    double echelle = 96 / 2.54;

    QSize taillePage(int i) const
    {
        // A4 in cm, turned by the page's own orientation: at 96 / 2.54 pixels per cm a portrait
        // page is 794 x 1123 pixels.
        const bool portrait = m_apercu->m_document->Pages()[static_cast<std::size_t>(i)].portrait;
        return {static_cast<int>(std::lround((portrait ? 21.0 : 29.7) * echelle)),
                static_cast<int>(std::lround((portrait ? 29.7 : 21.0) * echelle))};
    }

    void disposer()
    {
        int largeur = 0, hauteur = kEcart;
        m_hauts.clear();
        const int n = m_apercu->m_document ? m_apercu->m_document->NombrePages() : 0;
        for (int i = 0; i < n; ++i) {
            const QSize t = taillePage(i);
            // Top of page i: with such portrait pages, 12, then 12 + 1123 + 12 = 1147.
            m_hauts.push_back(hauteur);
            hauteur += t.height() + kEcart;
            largeur = std::max(largeur, t.width());
        }
        // At least as wide as the viewport, so that paintEvent can centre the pages.
        resize(std::max(largeur + 2 * kEcart, m_apercu->viewport()->width()), std::max(hauteur, 50));
        update();
    }

protected:
    void paintEvent(QPaintEvent* evenement) override
    {
        QPainter p(this);
        p.fillRect(evenement->rect(), palette().color(QPalette::Dark));
        const DocumentImpression* doc = m_apercu->m_document;
        if (!doc)
            return;
        // Shown scale over the widget's logical resolution: 1 at 96 dpi and zoom 1, 2 at zoom 2.
        const double facteur = echelle / (logicalDpiX() / 2.54);
        // Both bounds are needed: no layout is made while the document is in progress, so its page
        // count may differ from the stored positions.
        for (int i = 0; i < static_cast<int>(m_hauts.size()) && i < doc->NombrePages(); ++i) {
            const QSize t = taillePage(i);
            const QRect cadre((width() - t.width()) / 2, m_hauts[static_cast<std::size_t>(i)], t.width(), t.height());
            if (!cadre.intersects(evenement->rect()))
                continue;
            p.fillRect(cadre, Qt::white);
            p.setPen(Qt::black);
            p.drawRect(cadre.adjusted(0, 0, -1, -1));
            p.save();
            // Clipped before the translation and scaling, while `cadre` is still in widget
            // coordinates.
            p.setClipRect(cadre);
            p.translate(cadre.topLeft());
            p.scale(facteur, facteur);
            doc->DessinerPage(p, i);
            p.restore();
        }
    }

private:
    ApercuImpression* m_apercu;
    std::vector<int> m_hauts;
};

ApercuImpression::ApercuImpression(QWidget* parent) : QScrollArea(parent)
{
    setBackgroundRole(QPalette::Dark);
    setFocusPolicy(Qt::StrongFocus);
    setWidgetResizable(false);
    setToolTip(QStringLiteral("Clic droit pour exporter au format PDF."));
    setAccessibleName(QStringLiteral("Aperçu avant impression"));
    m_surface = new SurfacePages(this);
    setWidget(m_surface);
}

void ApercuImpression::DefinirDocument(DocumentImpression* document)
{
    // Otherwise the previous document's changes would still refresh this view.
    if (m_document)
        disconnect(m_document, nullptr, this, nullptr);
    m_document = document;
    if (m_document)
        connect(m_document, &DocumentImpression::documentModifie, this, [this] {
            // Changes signalled while the document is in progress are skipped; the next one
            // signalled after that lays out the pages.
            if (!m_document->EnCours())
                Rafraichir();
        });
    Rafraichir();
}

void ApercuImpression::DefinirZoom(double facteur)
{
    m_zoom = facteur;
    Rafraichir();
}

void ApercuImpression::Rafraichir()
{
    double echelle = 96.0 / 2.54;
    // Zero or a negative zoom means fit to width.
    if (m_zoom > 0) {
        echelle *= m_zoom;
    } else {
        // Fit the widest page in the view's width.
        const bool paysage = m_document && m_document->NombrePages() > 0 && !m_document->Pages().front().portrait;
        const int disponible = viewport()->width() - 2 * kEcart;
        // The first page's orientation picks the width: a portrait page in an 818-pixel viewport
        // gets (818 - 24) / 21, about 37.8 pixels per cm. The clamp also covers a viewport
        // narrower than the margins.
        echelle = std::clamp(disponible / (paysage ? 29.7 : 21.0), 10.0, 120.0);
    }
    m_surface->echelle = echelle;
    m_surface->disposer();
}

void ApercuImpression::contextMenuEvent(QContextMenuEvent* evenement)
{
    emit clicDroit(evenement->globalPos());
    evenement->accept();
}

void ApercuImpression::keyPressEvent(QKeyEvent* evenement)
{
    if (evenement->key() == Qt::Key_Return || evenement->key() == Qt::Key_Enter) {
        emit entree();
        evenement->accept();
        return;
    }
    QScrollArea::keyPressEvent(evenement);
}

void ApercuImpression::resizeEvent(QResizeEvent* evenement)
{
    QScrollArea::resizeEvent(evenement);
    // Needed at a fixed zoom too, as the surface width follows the viewport.
    Rafraichir();
}
