// "Plan Comptable Général (en partie)": the reference chart class by class;
// "Transférer" copies the current row into the fields of the account editor.
#pragma once
#include <QDialog>

struct Contexte;
class ChoixClasse;
class Grille;
class QPushButton;
class SaisieComptesG;

class ListeDesComptesPCG : public QDialog {
    Q_OBJECT
public:
    ListeDesComptesPCG(Contexte& ctx, SaisieComptesG* editeur);
    void afficherClasse(int classe);
    void transferer();

    Grille* ListeComptes = nullptr;
    ChoixClasse* Classes = nullptr;
    QPushButton* OK = nullptr;
    QPushButton* Quitter = nullptr;

protected:
    void keyPressEvent(QKeyEvent* e) override;

private:
    void etatBoutons();
    Contexte& m_ctx;
    SaisieComptesG* m_editeur;
    int m_classe = 0;
};
