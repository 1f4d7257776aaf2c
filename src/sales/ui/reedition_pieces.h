// The modal dialogs ReeditionFactures and ReeditionCommandes: print again,
// or write as PDF, the invoices or orders of a range of numbers.
#pragma once
#include <QDialog>

class QCheckBox;
class QLineEdit;
class QProgressBar;
class QPushButton;
struct Contexte;
struct ResultatImpression;

class ReeditionPieces : public QDialog {
    Q_OBJECT
public:
    ReeditionPieces(Contexte& ctx, bool facture, QWidget* parent = nullptr);

    QLineEdit* PFacture;   // PCommande for orders
    QLineEdit* DFacture;   // DCommande
    QCheckBox* Check_ExportPDF;
    QPushButton* Imprimer;
    QPushButton* Quitter;
    QProgressBar* ProgressBar1;

    void imprimer();

protected:
    bool eventFilter(QObject* objet, QEvent* evenement) override;

private:
    void caseChangee();
    // The series stopped at document `numero`, which the printer did not
    // take; those before it were printed.
    void signalerSerieArretee(int numero, const ResultatImpression& impression);
    Contexte& m_ctx;
    bool m_facture;
    bool m_pdfSeul = false;
};
