// The synthesis document definition window "Documents de synthèse": choose a
// document or add one, then edit its name, layout, sign and lines. The lines
// live in the grid while they are edited (style flags, indent, size, label,
// two codes); three boxes laid over the current row edit its label and codes
// in place; "Valider" saves the document from the grid. A document whose
// record or lines cannot be read is said and not opened: nothing of it is
// written back.
#pragma once
#include "reports/definitions_synthese.h"

#include <QWidget>

class Grille;
class QCheckBox;
class QComboBox;
class QGroupBox;
class QLineEdit;
class QPushButton;
class QRadioButton;
struct Contexte;

class DocSynthese : public QWidget {
    Q_OBJECT
public:
    explicit DocSynthese(Contexte& ctx, QWidget* parent = nullptr);
    ~DocSynthese() override;

    QComboBox* ChoixDocument;
    QPushButton* OK;          // "Modifier" (the document)
    QPushButton* Ajouter;     // "Ajouter (+)" (a document)
    QPushButton* Quitter;     // "Fermer"
    QLineEdit* NomDocument;
    QCheckBox* Actif;
    QGroupBox* Soldes;
    QRadioButton* Debiteur;
    QRadioButton* Crediteur;
    Grille* ListeLignes;
    QLineEdit* Libelle;
    QLineEdit* Code1;
    QLineEdit* Code2;
    QPushButton* Modifier;
    QPushButton* AjouterLigne;
    QPushButton* Inserer;
    QPushButton* Supprimer;
    QPushButton* Monter;
    QPushButton* Descendre;
    QPushButton* Valider;
    QPushButton* Abandonner;

    // The commands of the buttons and keys.
    void modifierDocument();
    void ajouterDocument();
    void ajouterLigne();
    void insererLigne();
    void modifierLigne();
    void supprimerLigne();
    void deplacerLigne(int sens);
    void valider();
    void abandonner();
    // A tag of the formatting pop-up ("<G>", "<R3>", "<T04>", "<M>"...).
    void executerBalise(const QString& balise);
    [[nodiscard]] bool enEdition() const { return m_enEdition; }
    [[nodiscard]] bool ligneOuverte() const;
    // The line the current row stands for (the line-selection refresh's buffer).
    [[nodiscard]] const Enr_LigneSynthese& ligneCourante() const { return m_ligne; }

protected:
    bool eventFilter(QObject* objet, QEvent* e) override;
    void resizeEvent(QResizeEvent* e) override;
    void closeEvent(QCloseEvent* e) override;

private:
    void debuterModification();
    void terminerModification();
    void remplirListeDocuments();
    [[nodiscard]] bool chargerDocument();
    void actualiserSelection();
    void formaterLigne(int ligne, bool selectionner = true);
    void ouvrirEdition();
    void fermerEdition();
    void viderEdition();
    void placerBoites();
    void validerLigne();
    void enregistrerDocument();
    [[nodiscard]] bool demanderAbandon(const QString& sortie);
    void menuContextuel(const QPoint& position);
    void activerCommandesLigne(bool actif);
    void ajusterColonneLibelle();
    [[nodiscard]] RangeeDefinition rangee(int ligne) const;
    void ecrireRangee(int ligne, const RangeeDefinition& r);
    int ajouterRangeeVide(int position);

    Contexte& m_ctx;
    int m_numero = 0;
    int m_mode = 0;              // 0 modify, 1 add, 2 insert
    int m_colonneCliquee = 0;
    bool m_enEdition = false;
    bool m_chargement = false;
    // The documents' list was read whole: a new document may take the number
    // after the last one. A list that could not be read adds none.
    bool m_documentsLus = false;
    Enr_LigneSynthese m_ligne;
};
