// The dossier dialog: lists the accounting dossiers of the program folder and
// opens, creates or deletes one (backup, restore and duplication plug in
// through AccrochesDossier). It returns Accepted with a dossier open, or
// Rejected when the user chose to quit.
#pragma once
#include <QDialog>
#include <QString>

struct Contexte;
class QLabel;
class QLineEdit;
class QProgressBar;
class QPushButton;
class QTableWidget;
class QFrame;

// What the dossier dialog keeps for the whole run.
struct ReglagesChoixSuffixe {
    // Folder of the executables beside which majtarvo and Bulvex are looked
    // for: the folder of the running program unless a test sets another.
    QString dossierExecutables;
    // The longest wait for a conversion, in milliseconds.
    int attenteConversionMs = 10 * 60 * 1000;
    // Set once the password has been asked and Bulvex started, for the run.
    bool motDePasseDemande = false;
    bool bulvexDemarre = false;
};

class ChoixSuffixe : public QDialog {
    Q_OBJECT
public:
    explicit ChoixSuffixe(Contexte& ctx, QWidget* parent = nullptr);

    // The data-version check of the dossier SuffixeDossier: true when its
    // files are of this program's version, after a conversion if needed.
    bool MiseAJourOK();
    void RemplirListeDossiersComptables();
    // Presses "&Sauvegarder" once the dialog has filled its list, as Alt+S
    // would (the toolbar's backup button opens the dialog this way); nothing
    // when no dossier is selected then.
    void sauvegarderALOuverture() { m_sauvegarderALOuverture = true; }

    // What the dialog keeps for the whole run, in one value that a test resets whole.
    static inline ReglagesChoixSuffixe reglages;

    QTableWidget* ListeDossiers = nullptr;
    QLineEdit* Suffixe = nullptr;
    QPushButton* OK = nullptr;
    QPushButton* Sauvegarder = nullptr;
    QPushButton* Restaurer = nullptr;
    QPushButton* Dupliquer = nullptr;
    QPushButton* Supprimer = nullptr;
    QPushButton* Proteger = nullptr;
    QPushButton* Quitter = nullptr;
    QPushButton* Label_creer_dossier = nullptr;
    QPushButton* NumeroVersion = nullptr;
    QPushButton* Label_messageVIMOR6 = nullptr;
    QProgressBar* ProgressBar1 = nullptr;
    QFrame* Frame1 = nullptr;

    void accept() override;
    void reject() override;

protected:
    void showEvent(QShowEvent* e) override;
    bool eventFilter(QObject* objet, QEvent* e) override;

private:
    void suffixeChange(const QString& texte);
    void ligneCliquee(int ligne);
    void supprimer();
    void proteger();
    void creerDossierAide();
    void ouvrirAdresseEditeur();
    void demarrerBulvex(const QString& argument);
    bool creerNouveauDossier();
    bool convertir();
    [[nodiscard]] int ligneDuCode(const QString& code) const;
    [[nodiscard]] QString executable(const QString& nom) const;

    Contexte& m_ctx;
    bool m_active = false;
    bool m_sauvegarderALOuverture = false;
};
