// RechercheClient: the search of customers, members and donors with their
// contact details and notes, the history of their donations and fees and of
// their sales documents, and the pop-up menus that open the other windows
// for the selected third party or document. RechercheClientSaisie: the
// modal picker that searches the same way and hands a code back.
#pragma once
#include "parties/recherche_tiers.h"

#include <QDialog>
#include <QWidget>

#include <array>

class Grille;
class QCheckBox;
class QLabel;
class QLineEdit;
class QPushButton;
class QTabWidget;
struct Contexte;
struct Enr_Client;

// The contact labels shared by the two windows.
class DetailsTiers : public QWidget {
    Q_OBJECT
public:
    DetailsTiers(QWidget* parent, bool adresseEnTroisLignes);
    void afficher(const Contexte& ctx, const Enr_Client& c);
    void vider();

    QLabel* Civilite = nullptr;
    QLabel* NomClient = nullptr;
    QLabel* Adresse = nullptr;                   // the search window: three lines in one label
    std::array<QLabel*, 3> AdresseLignes{};      // the picker: one label a line
    QLabel* QualiteClient = nullptr;
    QLabel* DateQualite = nullptr;
    std::array<QLabel*, 3> Telephone{};
    std::array<QLabel*, 4> AutresInfos{};
    QLabel* CoordonneesCorrespondance = nullptr;
    QLabel* Lbl_DateDeNaissance = nullptr;
};

// The common part of both windows: extract, buttons, check box and list.
struct ControlesRecherche {
    QLineEdit* Extrait = nullptr;
    QPushButton* Rechercher = nullptr;
    QPushButton* Quitter = nullptr;
    QCheckBox* Check_ClientHorsListes = nullptr;
    Grille* ListeClients = nullptr;
};

class RechercheClient : public QWidget {
    Q_OBJECT
public:
    RechercheClient(Contexte& ctx, int typeRecherche, QWidget* parent = nullptr);

    // Takes a code left in CommandeFeuille (searches it and selects it), or
    // searches again when another window emptied the list.
    void activer();
    void rechercher();

    ControlesRecherche c;
    QTabWidget* SSTab1 = nullptr;
    DetailsTiers* details = nullptr;
    QLabel* Lbl_Notes = nullptr;
    Grille* ListeDons = nullptr;
    Grille* ListeArticles = nullptr;

protected:
    bool eventFilter(QObject* objet, QEvent* evenement) override;
    void showEvent(QShowEvent* evenement) override;
    void resizeEvent(QResizeEvent* evenement) override;

private:
    void construire();
    void remplirOnglet();
    void ongletCoordonnees(int16_t numero);
    void ongletDons(int16_t numero);
    void ongletVentes(int16_t numero);
    void menuClients(const QPoint& position);
    void menuDons(const QPoint& position);
    void menuVentes(const QPoint& position);
    void ouvrirPiece(int ligne);
    void imprimerDon(int ligne);
    [[nodiscard]] QString codeSelectionne() const;
    void ajusterColonnes();

    Contexte& m_ctx;
    bool m_extraitLitteral = false;
    bool m_remplissage = false;
};

class RechercheClientSaisie : public QDialog {
    Q_OBJECT
public:
    explicit RechercheClientSaisie(Contexte& ctx, QWidget* parent = nullptr);
    void setAvecClientsHorsListes(bool avec);
    void rechercher();

    ControlesRecherche c;
    DetailsTiers* details = nullptr;

protected:
    bool eventFilter(QObject* objet, QEvent* evenement) override;
    void showEvent(QShowEvent* evenement) override;
    void resizeEvent(QResizeEvent* evenement) override;

private:
    void choisir();

    Contexte& m_ctx;
    bool m_avecHorsListes = false;
};

// Shows the picker modal; the chosen code, or "" (CodeChoisi holds it too).
[[nodiscard]] QString ChoisirClient(Contexte& ctx, QWidget* parent, bool avecHorsListes);
