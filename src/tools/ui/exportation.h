// Exportation: the modal dialog of the text exports of the commercial
// dossier's files (donations and fees, tax receipts, articles, customers,
// stock movements), one new numbered file per click of "OK".
#pragma once
#include <QDialog>

class Grille;
class QPushButton;
struct Contexte;

class Exportation : public QDialog {
    Q_OBJECT
public:
    explicit Exportation(Contexte& ctx, QWidget* parent = nullptr);

    Grille* Liste = nullptr;
    QPushButton* OK = nullptr;
    QPushButton* Quitter = nullptr;

    // Writes the export of the selected row; the path of the file written
    // (empty when it failed, after its message).
    QString exporter();

private:
    Contexte& m_ctx;
};
