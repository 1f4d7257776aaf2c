// The window "Saisie des libellés standards d'écritures": the standard entry
// labels in a list sorted by label, edited in boxes laid over the selected
// row; the file is saved when an edit closes and when the window closes,
// once it was read.
#pragma once
#include <QWidget>

#include <array>

class Grille;
class QLabel;
class QLineEdit;
class QPushButton;
class QToolButton;
struct Contexte;

class GestionLibelleStandard : public QWidget {
    Q_OBJECT
public:
    explicit GestionLibelleStandard(Contexte& ctx, QWidget* parent = nullptr);
    ~GestionLibelleStandard() override;

    [[nodiscard]] bool editionOuverte() const { return m_editionOuverte; }

signals:
    // Text of the main window's status panel 2 (empty when the window is left).
    void texteBarreEtat(const QString& texte);

protected:
    bool eventFilter(QObject* objet, QEvent* evenement) override;
    void closeEvent(QCloseEvent* evenement) override;
    void changeEvent(QEvent* evenement) override;

private:
    // The account of an account box in the information line: its failure said
    // as the text changes, only noted as the box takes the focus.
    void montrerCompte(const QString& texte, bool focus);
    void construire();
    void ChargerLibellesStandards();
    void OuvrirEditionLibelleStandard();
    void FermerEditionLibelleStandard();
    void EnregistrerLibellesStandards();
    void AjusterColonnesLibelles();
    void ajouter();
    void supprimer();
    void menu(const QPoint& position);
    void annulerEdition();
    void validerEdition();
    void placerEditeur();
    [[nodiscard]] std::array<QLineEdit*, 7> boites() const;

    Contexte& m_ctx;
    Grille* m_liste = nullptr;
    QLineEdit* m_libelle = nullptr;
    std::array<QLineEdit*, 3> m_comptes{};
    std::array<QToolButton*, 3> m_interroComptes{};
    std::array<QLineEdit*, 3> m_references{};
    QLabel* m_infoComptable = nullptr;
    QPushButton* m_ajouter = nullptr;
    QPushButton* m_modifier = nullptr;
    QPushButton* m_supprimer = nullptr;
    QPushButton* m_quitter = nullptr;

    // The file was read: the list may be saved over it. A list that could not
    // be read stays empty and closed to edits, and is never written.
    bool m_lu = false;
    bool m_modifie = false;
    bool m_affichee = false;
    bool m_editionOuverte = false;
    bool m_placementEnCours = false;
    int m_colonneFocus = 1;
    std::array<QString, 7> m_avant;
};
