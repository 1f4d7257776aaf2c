// The password dialog: asks the software password at start-up (the third
// wrong try ends the program) and sets, changes or removes it. The typed
// text is never logged nor shown; only its hash is kept.
#pragma once
#include "storage/mot_de_passe.h"

#include <QDialog>

struct Contexte;
class QCheckBox;
class QLabel;
class QLineEdit;
class QPushButton;
class QTimer;

class MotDePasse : public QDialog {
    Q_OBJECT
public:
    explicit MotDePasse(Contexte& ctx, QWidget* parent = nullptr);
    void accept() override;
    void reject() override;
    // True when the user chose to quit the program from this dialog: the
    // caller then ends it in order (QuitterApplication).
    [[nodiscard]] bool finDemandee() const { return m_finDemandee; }

    QLabel* NomLogiciel = nullptr;
    QLineEdit* MotPasseIni = nullptr;
    QLineEdit* NewMotDePasse = nullptr;
    QCheckBox* Protection = nullptr;
    QPushButton* OK = nullptr;
    QPushButton* Quitter = nullptr;

protected:
    void showEvent(QShowEvent* e) override;
    bool eventFilter(QObject* objet, QEvent* e) override;

private:
    // When the typed text is the password, opens the new password's boxes.
    void verifierSaisie();
    void nouveauChange(const QString& texte);
    void protectionChangee(bool cochee);

    Contexte& m_ctx;
    CompteurEssais m_essais;
    QTimer* m_verification = nullptr;
    bool m_finDemandee = false;
};
