// The picker of the commercial dossier ("Choix du dossier des dons,
// cotisations et factures"): opens one of the commercial dossiers of the
// accounting dossier or creates a new one, which then shows its settings.
#pragma once
#include <QDialog>

struct Contexte;
class QLineEdit;
class QPushButton;
class QTableWidget;

class ChoixDossierFct : public QDialog {
    Q_OBJECT
public:
    explicit ChoixDossierFct(Contexte& ctx, QWidget* parent = nullptr);
    void accept() override;

    QTableWidget* ListeDossiers = nullptr;
    QPushButton* Label_creer_dossier = nullptr;
    QLineEdit* Suffixe = nullptr;
    QPushButton* OK = nullptr;
    QPushButton* Quitter = nullptr;

protected:
    bool eventFilter(QObject* objet, QEvent* e) override;

private:
    // The rows of file 31's dossiers; a file that cannot be read is said.
    void remplirListe();
    // After a failure: the list as the disk now holds it, the code typed kept.
    void relireListe();
    void suffixeChange(const QString& texte);
    void ligneCourante(int ligne);

    Contexte& m_ctx;
    int16_t m_numero = 0;   // record of file 31 of the current row, 0 for a new code
};
