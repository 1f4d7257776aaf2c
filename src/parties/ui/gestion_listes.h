// GestionListes ("Gestion des listes"): the editor of the six reference
// lists, one column edited in a box laid over the selected row. The list
// shown is saved at the end of each edit, on a change of list and on closing;
// a list that could not be read is shown empty and can be neither edited nor saved.
// The window holds 100 in SaisieEnCours while it is open.
#pragma once
#include <QWidget>

#include <vector>

class Grille;
class QComboBox;
class QLineEdit;
class QPushButton;
struct Contexte;

class GestionListes : public QWidget {
    Q_OBJECT
public:
    explicit GestionListes(Contexte& ctx, QWidget* parent = nullptr);
    ~GestionListes() override;

    [[nodiscard]] bool editionOuverte() const { return m_edition; }

    QComboBox* Combo1 = nullptr;
    Grille* ListeLibelle = nullptr;
    QLineEdit* Libelle = nullptr;
    QPushButton* Modifier = nullptr;
    QPushButton* Ajouter = nullptr;
    QPushButton* Supprimer = nullptr;
    QPushButton* Quitter = nullptr;

    void ModifierLigne();
    void AjouterLigne();
    void SupprimerLigne();

protected:
    bool eventFilter(QObject* objet, QEvent* evenement) override;
    void closeEvent(QCloseEvent* evenement) override;

private:
    void choisirListe(int rang);
    void ChargerListe();
    void ajusterColonne();
    void EnregistrerListe();
    void TerminerModification();
    void menu(const QPoint& position);
    void frappe(QChar caractere);

    Contexte& m_ctx;
    int m_rang = -1;
    bool m_listeModifiee = false;
    bool m_listeIllisible = false;   // the list shown could not be read: nothing of it is written
    bool m_majuscules = false;
    bool m_edition = false;
    bool m_premiereFin = true;
    bool m_placement = false;
    QString m_libelleInitial;
};
