// The window "Duplication (en euro)": copies the current accounting dossier
// under a new suffix, plainly or converted from francs to euros.
#pragma once
#include <QDialog>

class QLabel;
class QLineEdit;
class QProgressBar;
class QPushButton;
struct Contexte;

class DuplicationDossier : public QDialog {
    Q_OBJECT
public:
    DuplicationDossier(Contexte& ctx, QWidget* parent = nullptr);

    QLineEdit* SuffixeEuro() const { return m_suffixe; }
    QPushButton* Dupliquer() const { return m_dupliquer; }
    QPushButton* DupliquerEuro() const { return m_dupliquerEuro; }

private:
    void suffixeModifie();
    void dupliquer(double diviseur);

    Contexte& m_ctx;
    QLabel* m_nomDossier = nullptr;
    QLineEdit* m_suffixe = nullptr;
    QProgressBar* m_pb1 = nullptr;
    QPushButton* m_dupliquer = nullptr;
    QPushButton* m_dupliquerEuro = nullptr;
    QPushButton* m_abandonner = nullptr;
    bool m_identiteLue = false;
};
