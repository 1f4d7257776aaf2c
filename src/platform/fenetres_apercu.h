// The two preview windows of the print services: PrintPreviewMDI, the one
// child window of the main window on which any caller lays a document out and
// shows it, and PrintPreview, the hidden surface of the sales documents.
#pragma once
#include "platform/apercu_impression.h"
#include "platform/document_impression.h"

#include <QDialog>
#include <QPointer>
#include <QWidget>

struct Contexte;
class QMdiArea;
class QPushButton;

// The right-click menu of every preview: "Exporter au format PDF" (tag "<P>")
// and "Imprimer" (tag "<I>"); runs the chosen command on `document`.
void MenuApercu(Contexte& ctx, QWidget* parent, const DocumentImpression& document, const QString& titre,
                QPoint positionGlobale);

class PrintPreviewMDI : public QWidget {
    Q_OBJECT
public:
    // The one window, created by its first use and shown by Afficher: in the
    // main window's document area when it has given it (DefinirZoneMdi), as
    // its other child windows are, else as a top-level window.
    static PrintPreviewMDI& Instance(Contexte& ctx);
    static PrintPreviewMDI* InstanceExistante();
    static void DefinirZoneMdi(QMdiArea* zone);

    PrintPreviewMDI(Contexte& ctx, QWidget* parent = nullptr);
    ~PrintPreviewMDI() override;

    [[nodiscard]] DocumentImpression& VSPrinter1() { return m_document; }
    // The document for a new caller: the page handlers of the previous caller
    // are disconnected (the window's own page numbers stay). Connect the
    // page events after this call, then PreparerImpression.
    DocumentImpression& NouveauDocument();
    [[nodiscard]] ApercuImpression& Apercu() { return *m_apercu; }
    // Caption (also the PDF's default name) and bring the window forward,
    // inside the document area at its size.
    void Afficher(const QString& titre);

protected:
    // Closed by Escape ("Annuler") or by its frame's close button: the
    // keyboard goes back to the window that asked for the document.
    void closeEvent(QCloseEvent* evenement) override;

private:
    void dessinerNumeroPage(int page);
    // The window that asks for the document now, and its control that has
    // the keyboard; kept when the preview asks for itself.
    void noterOuvrante();
    Contexte& m_contexte;
    DocumentImpression m_document;
    ApercuImpression* m_apercu;
    QPushButton* m_annuler;
    QPointer<QWidget> m_ouvrante;
    QPointer<QWidget> m_controleOuvrant;
};

class PrintPreview : public QDialog {
    Q_OBJECT
public:
    explicit PrintPreview(Contexte& ctx, QWidget* parent = nullptr);

    [[nodiscard]] DocumentImpression& VSPrinter1() { return m_document; }
    [[nodiscard]] ApercuImpression& Apercu() { return *m_apercu; }
    // Prints the document at once, or through the print dialog; says nothing
    // of a print that reached no paper (SignalerImpressionManquee does).
    [[nodiscard]] ResultatImpression Imprimer(bool avecDialogue);
    // The document file kept for a later print ("piece_vente.vsp").
    [[nodiscard]] bool Enregistrer(const QString& chemin) const { return m_document.Enregistrer(chemin); }
    // The converter: the document as a PDF file, true when the writer succeeded.
    [[nodiscard]] bool ConvertirPdf(const QString& chemin, const QString& titre) const
    {
        return m_document.EcrirePdf(chemin, titre);
    }

private:
    void dessinerNumeroPage(int page);
    Contexte& m_contexte;
    DocumentImpression m_document;
    ApercuImpression* m_apercu;
};

// The print font window: sets ctx.PoliceImpression.
class FontDialog : public QDialog {
    Q_OBJECT
public:
    explicit FontDialog(Contexte& ctx, QWidget* parent = nullptr);
    void accept() override;

private:
    void montrerExemple();
    Contexte& m_contexte;
    class QListWidget* m_polices;
    class QLabel* m_exemple;
};
