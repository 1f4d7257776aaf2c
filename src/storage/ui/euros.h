// The euro settings ("Configuration EURO"): the three euro symbols (screen,
// fixed-pitch screen, print) and whether documents print the counter-value.
#pragma once
#include <QDialog>

struct Contexte;
class QCheckBox;
class QLabel;
class QLineEdit;
class QPushButton;

class Euros : public QDialog {
    Q_OBJECT
public:
    explicit Euros(Contexte& ctx, QWidget* parent = nullptr);
    void accept() override;

    QLineEdit* TauxEuro = nullptr;
    QLineEdit* Police1 = nullptr;
    QLineEdit* Police2 = nullptr;
    QLineEdit* Police3 = nullptr;
    QLabel* NomPolice = nullptr;
    QCheckBox* Correspondance = nullptr;
    QPushButton* OK = nullptr;
    QPushButton* Quitter = nullptr;

private:
    Contexte& m_ctx;
};
