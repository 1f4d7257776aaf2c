// "Validation d'écritures": validates the entries of chosen journals over a
// date range, without moving the year's validation date.
#pragma once
#include <QDialog>

class QLineEdit;
class QPushButton;
class QTableWidget;
struct Contexte;

class ValidationEcriture : public QDialog {
    Q_OBJECT
public:
    explicit ValidationEcriture(Contexte& ctx, QWidget* parent = nullptr);

    QLineEdit* DateDebut() const { return m_debut; }
    QLineEdit* DateFin() const { return m_fin; }
    QTableWidget* ListeJournaux() const { return m_journaux; }
    QPushButton* OK() const { return m_ok; }
    QPushButton* Annuler() const { return m_annuler; }

public slots:
    void valider();

private:
    Contexte& m_ctx;
    QLineEdit* m_debut = nullptr;
    QLineEdit* m_fin = nullptr;
    QTableWidget* m_journaux = nullptr;
    QPushButton* m_ok = nullptr;
    QPushButton* m_annuler = nullptr;
};
