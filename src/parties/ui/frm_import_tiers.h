// Frm_Import_Tiers ("Importer un fichier de membres, donateurs ou clients"):
// a text file chosen, its columns matched to the twenty fields the import
// knows (corrected by hand in a drop-down laid over the mapping grid), the
// preview of the records, and the append of the rows selected there.
#pragma once
#include "parties/import_tiers.h"

#include <QString>
#include <QWidget>

#include <functional>
#include <vector>

class Grille;
class QComboBox;
class QPushButton;
struct Contexte;

class Frm_Import_Tiers : public QWidget {
    Q_OBJECT
public:
    explicit Frm_Import_Tiers(Contexte& ctx, QWidget* parent = nullptr);

    // The open dialog: the chosen path, or "" when cancelled. Tests put their
    // own in place of the file dialog.
    using ChoixFichier = std::function<QString(QWidget* parent, const QString& dossierInitial)>;
    static void DefinirChoixFichier(ChoixFichier choix);

    static QString texteNonDefini();
    // The window's caption; it says so when the file was read as code page 1252.
    static QString titre(bool lu1252);

    QPushButton* Cmd_ChoixFichierImport = nullptr;
    QPushButton* Cmd_ToutSelectionner = nullptr;
    QPushButton* Cmd_ToutEnlever = nullptr;
    QPushButton* Cmd_Importer = nullptr;
    QPushButton* Cmd_Fermer = nullptr;
    QPushButton* Cmd_MAJ_Liste = nullptr;
    Grille* TList_champs = nullptr;
    QComboBox* Combo1 = nullptr;
    Grille* TList1 = nullptr;

    void ChoisirFichier();
    void ChargerListeImport();
    void AfficherChoixColonne();
    void MasquerChoixColonne();
    void ToutSelectionner();
    void ToutEnlever();
    void Importer();

    [[nodiscard]] const QString& cheminFichier() const { return m_chemin; }

protected:
    void showEvent(QShowEvent* evenement) override;
    void resizeEvent(QResizeEvent* evenement) override;

private:
    void demanderActivation();
    void activation();
    void reinitialiserCorrespondance();
    void ajusterLargeurChamps();
    void afficherCorrespondance();
    void choisirColonne(int item);
    void boutonsApercu(bool actifs);
    // The data lines of the file that the preview does not show: refused for
    // a quote not closed in time, or past the customer file's limit.
    void signalerLignesEcartees(const TableImport& table);

    Contexte& m_ctx;
    QString m_chemin;
    std::vector<std::string> m_colonnes;
    CorrespondanceImport m_correspondance{};
    ApercuImport m_apercu;
    bool m_premiereActivation = true;
    bool m_activationEnCours = false;
    bool m_activationDemandee = false;
    bool m_autreFenetreActivee = false;
    bool m_placement = false;
};
