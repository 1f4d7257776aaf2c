// Frm_Repertoire: the directory of members, donors and customers, listed by
// one of five searches, from whose selected rows it prints a list, writes a
// text extract, prints address labels or prepares one e-mail.
// Frm_Format_etiquette: the modal dialog of the label sheet's format; a format
// that could not be read is never shown nor written over.
#pragma once
#include "storage/enr_format_etiquette.h"

#include <QDialog>
#include <QWidget>

#include <array>
#include <string>
#include <vector>

class ApercuImpression;
class ComportementListe;
class DocumentImpression;
class Grille;
class QCheckBox;
class QComboBox;
class QGroupBox;
class QLabel;
class QLineEdit;
class QPlainTextEdit;
class QPushButton;
class QRadioButton;
class QTabWidget;
struct Contexte;
struct FicheRepertoire;

class Frm_Format_etiquette : public QDialog {
    Q_OBJECT
public:
    explicit Frm_Format_etiquette(Contexte& ctx, QWidget* parent = nullptr);

    QLineEdit* Text_Reference = nullptr;
    std::array<QLineEdit*, 6> Taille_Etiquette{};
    std::array<QLineEdit*, 4> Donnees_etiquettes_entieres{};
    QPushButton* Cmd_OK = nullptr;
    QPushButton* Cmd_Annuler = nullptr;

    // Checks the boxes and saves; false (with its message shown) when refused,
    // and always when the stored format could not be read.
    [[nodiscard]] bool valider();
    // Whether the stored format was read when the dialog opened.
    [[nodiscard]] bool formatLu() const { return m_formatLu; }

protected:
    bool eventFilter(QObject* objet, QEvent* evenement) override;

private:
    void AfficherFormatEtiquette();
    Contexte& m_ctx;
    Enr_FormatEtiquette m_format;
    bool m_formatLu = false;
};

class Frm_Repertoire : public QWidget {
    Q_OBJECT
public:
    explicit Frm_Repertoire(Contexte& ctx, QWidget* parent = nullptr);
    ~Frm_Repertoire() override;

    QTabWidget* SSTab1 = nullptr;
    // "Nom - adresse"
    QLineEdit* Extrait = nullptr;
    QPushButton* Rechercher = nullptr;
    // "Par qualité"
    QComboBox* Qualite = nullptr;
    QLineEdit* DateQualite = nullptr;
    QPushButton* AfficherQualite = nullptr;
    // "Par type"
    QComboBox* Combo_Type = nullptr;
    QPushButton* AfficherType = nullptr;
    // "Par article vendu"
    QComboBox* Combo_TypeAchat = nullptr;
    QComboBox* CodeArticle = nullptr;
    QPushButton* ChercherArticle = nullptr;
    QLabel* NomArticle = nullptr;
    QLineEdit* DateIniVente = nullptr;
    QLineEdit* DateFinVente = nullptr;
    QPushButton* AfficherArticle = nullptr;
    // "Par cotisation échue"
    QComboBox* Combo_Libelle = nullptr;
    QLineEdit* DateIni_echeance = nullptr;
    QLineEdit* DateFin_Echeance = nullptr;
    QLabel* Label_info_tab4 = nullptr;
    QPushButton* AfficherCotisation = nullptr;
    // "Affichage"
    std::array<QRadioButton*, 2> Option_Affichage{};
    QCheckBox* Check_ClientHorsListes = nullptr;
    // "Sélection"
    QGroupBox* Frame1 = nullptr;
    QPushButton* ToutSelectionner = nullptr;
    QPushButton* ToutDeselectionner = nullptr;
    QPushButton* Cmd_Imprimer = nullptr;
    QPushButton* Cmd_Exporter = nullptr;
    QPushButton* Cmd_Etiquettes = nullptr;
    QPushButton* Cmd_envoi_mail = nullptr;
    QPushButton* Fermer = nullptr;
    Grille* TList1 = nullptr;
    ApercuImpression* VSPrinter1 = nullptr;
    QPlainTextEdit* TxtNote = nullptr;

    [[nodiscard]] DocumentImpression& document() { return *m_document; }
    [[nodiscard]] const QString& TitreRepertoire() const { return m_titre; }

    // The search of the current tab (as its button does).
    void rechercher();
    void imprimer();
    void exporter();
    void etiquettes();
    void envoyerCourriel();

protected:
    void showEvent(QShowEvent* evenement) override;
    void closeEvent(QCloseEvent* evenement) override;
    void resizeEvent(QResizeEvent* evenement) override;
    bool eventFilter(QObject* objet, QEvent* evenement) override;

private:
    void construire();
    QWidget* ongletNomAdresse();
    QWidget* ongletQualite();
    QWidget* ongletType();
    QWidget* ongletArticle();
    QWidget* ongletCotisation();
    void remplirListes();
    void activer();
    void changerOnglet(int onglet);
    void AfficherListeRepertoire(bool liste);
    void CompterSelectionRepertoire();
    void remplirGrille(const QString& titre, const std::vector<FicheRepertoire>& fiches);
    void AjouterLigneRepertoire(const FicheRepertoire& fiche);
    void ajusterColonnes();
    void articleChange();
    [[nodiscard]] bool dateValide(QLineEdit* champ);
    [[nodiscard]] std::vector<std::string> codesSelectionnes() const;
    [[nodiscard]] QString codeLigne(int ligne) const;
    void menuLigne(int ligne, QPoint position);
    void ouvrirRecherche(int ligne);
    void survolNote(QPoint position);

    Contexte& m_ctx;
    DocumentImpression* m_document = nullptr;
    QString m_titre;
    bool m_premiereActivation = true;
    ComportementListe* m_comportementListe = nullptr;   // owned by the grid
    QString m_codeNote;
    QString m_texteNote;
    bool m_noteExiste = false;
};
