// The side bar of the main window: the button that shows or hides the toolbar,
// four group buttons ("Saisies", "Traitement chèques", "Consultations",
// "Impressions") and, under the chosen group's button, the list of its rows.
// A click on a row hands the row's code to the main window.
#pragma once
#include <QSet>
#include <QWidget>

#include <array>
#include <functional>

class QPushButton;
class Grille;

class BarreLaterale : public QWidget {
    Q_OBJECT
public:
    explicit BarreLaterale(QWidget* parent = nullptr);

    // Shows group i (0 to 3): buttons 0..i at the top, the others at the bottom.
    void afficherGroupe(int groupe);
    [[nodiscard]] int groupeCourant() const { return m_groupe; }
    // Caption of CmdBarreIcone for a visible or hidden toolbar.
    void definirBarreIconesVisible(bool visible);
    // Greys out the rows whose command is not available.
    void actualiserDisponibilite(const std::function<bool(const QString& code)>& disponible);
    // Clicks row `ligne` (from 0) of the list as the user does.
    void cliquerLigne(int ligne);

    [[nodiscard]] QPushButton* CmdBarreIcone() const { return m_barreIcone; }
    [[nodiscard]] QPushButton* CmdGrandMenu(int i) const { return m_groupes.at(static_cast<std::size_t>(i)); }
    [[nodiscard]] Grille* ListeDesMenus() const { return m_liste; }
    // The code of row `ligne` (from 0) of the list.
    [[nodiscard]] QString codeLigne(int ligne) const;
    // Whether row `ligne` (from 0) runs its command when clicked.
    [[nodiscard]] bool ligneActive(int ligne) const { return !m_lignesInactives.contains(ligne + 1); }

signals:
    void ligneChoisie(const QString& code);
    void barreIconesBasculee();

protected:
    void resizeEvent(QResizeEvent* event) override;

private:
    void disposer();
    void ajusterHauteurs();
    [[nodiscard]] int hauteurLignes() const;

    QPushButton* m_barreIcone = nullptr;
    std::array<QPushButton*, 4> m_groupes{};
    Grille* m_liste = nullptr;
    QSet<int> m_lignesInactives;   // rows (from 1) whose command is not available
    int m_groupe = 0;
    std::function<bool(const QString&)> m_disponible;
};
