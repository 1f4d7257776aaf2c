// LExercice, the dashboard of the open fiscal year: the state of the year,
// the record counts of the dossier with links to their lists, the key figures
// of the year with links to the consultations, shortcut buttons to the most
// used input windows and the start-up option. Rebuilt at every activation.
#pragma once
#include <QWidget>

#include <vector>

class Grille;
class QCheckBox;
class QPushButton;
struct Contexte;
struct LigneTableau;

class LExercice : public QWidget {
    Q_OBJECT
public:
    explicit LExercice(Contexte& ctx, QWidget* parent = nullptr);

    // The refresh of the two lists (the Activate of the window).
    void actualiser();
    // What a click on a link does, by the key of its row.
    void cliquerDonnees(int ligne);
    void cliquerComptes(int ligne, int colonne);

    Grille* TList_Etat_Exercice = nullptr;
    Grille* ListeDonnees = nullptr;
    Grille* TList_Comptes = nullptr;
    QCheckBox* Check_demarrage = nullptr;
    QPushButton* OK = nullptr;
    QWidget* Picture1 = nullptr;
    std::vector<QPushButton*> boutons;

protected:
    bool eventFilter(QObject* objet, QEvent* e) override;
    void changeEvent(QEvent* e) override;
    void showEvent(QShowEvent* e) override;
    void closeEvent(QCloseEvent* e) override;
    void resizeEvent(QResizeEvent* e) override;

private:
    void remplirEtat();
    void ajusterColonnes();
    void ajouterLigne(Grille& grille, const LigneTableau& ligne, bool comptes);
    void activer(bool actif);
    void cliquerBouton(const QString& nom);
    void ouvrir(const QString& nom);
    bool envoyerTouches(const QString& code);
    Contexte& m_ctx;
};
