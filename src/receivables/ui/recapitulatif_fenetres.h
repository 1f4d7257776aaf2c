// The three sales summary windows: RecapitulatifFactures (a range of invoice
// numbers, with the export of their lines on request), RecapitulatifCommandes
// (a range of order numbers, exported after every calculation) and
// RecapitulatifVentesMois (a range of months of the fiscal year, recomputed
// at every activation). They share one layout: the range, "Calculer",
// "Imprimer", the total before tax, and the summary grid or its printed
// preview in the same place.
#pragma once
#include "receivables/recapitulatif_ventes.h"

#include <QWidget>

class ApercuImpression;
class DocumentImpression;
class Grille;
class QComboBox;
class QLabel;
class QLineEdit;
class QPushButton;
struct Contexte;

class RecapitulatifVentes : public QWidget {
    Q_OBJECT
public:
    enum class Genre { Factures, Commandes, Mois };

    // Click of "Calculer": false when the range was refused.
    bool calculer();
    // Click of "Imprimer": the printed summary in the preview.
    void imprimer();
    // Click of "Exporter" (invoices), run by every calculation (orders):
    // false when the file could not be written.
    bool exporter();

    [[nodiscard]] DocumentImpression& document() { return *m_document; }
    [[nodiscard]] const std::filesystem::path& dernierExport() const { return m_dernierExport; }
    [[nodiscard]] PlagePieces plage() const { return m_plage; }

    QLabel* Etiquette1 = nullptr;
    QLabel* Etiquette2 = nullptr;
    QLineEdit* Premier = nullptr;     // PFacture / PCommande
    QLineEdit* Dernier = nullptr;     // DFacture / DCommande
    QComboBox* PremierMois = nullptr;
    QComboBox* DernierMois = nullptr;
    QPushButton* Calculer = nullptr;
    QPushButton* Imprimer = nullptr;
    QPushButton* Exporter = nullptr;  // invoices only
    QPushButton* Quitter = nullptr;
    QLabel* LeTotal = nullptr;
    QLabel* LeFichierExport = nullptr;   // orders only
    Grille* ListeArticles = nullptr;
    ApercuImpression* VSPrinter1 = nullptr;

protected:
    RecapitulatifVentes(Contexte& ctx, Genre genre, QWidget* parent);
    bool eventFilter(QObject* objet, QEvent* e) override;
    void changeEvent(QEvent* e) override;
    void showEvent(QShowEvent* e) override;

private:
    void construireGrille();
    void remplirGrille(const Recapitulatif& recapitulatif);
    void dessinerEntete(int page);
    void activer(bool actif);
    void invalider();
    [[nodiscard]] QString titreApercu() const;

    Contexte& m_ctx;
    Genre m_genre;
    DocumentImpression* m_document;
    PlagePieces m_plage;
    std::filesystem::path m_dernierExport;
};

class RecapitulatifFactures : public RecapitulatifVentes {
    Q_OBJECT
public:
    explicit RecapitulatifFactures(Contexte& ctx, QWidget* parent = nullptr)
        : RecapitulatifVentes(ctx, Genre::Factures, parent)
    {
    }
};

class RecapitulatifCommandes : public RecapitulatifVentes {
    Q_OBJECT
public:
    explicit RecapitulatifCommandes(Contexte& ctx, QWidget* parent = nullptr)
        : RecapitulatifVentes(ctx, Genre::Commandes, parent)
    {
    }
};

class RecapitulatifVentesMois : public RecapitulatifVentes {
    Q_OBJECT
public:
    explicit RecapitulatifVentesMois(Contexte& ctx, QWidget* parent = nullptr)
        : RecapitulatifVentes(ctx, Genre::Mois, parent)
    {
    }
};

// Registers the three summaries and SoldeClients with the main window.
void enregistrerFenetresRecapitulatifs();
