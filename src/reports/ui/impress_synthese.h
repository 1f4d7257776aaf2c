// The synthesis documents window "Documents de synthèse": computes a document
// for the current year and the previous one up to the end of a month, shows it
// in a grid (a double click lists the accounts behind a line), previews and
// prints it, saves it as PDF, copies it (Ctrl+K) or exports it as text.
#pragma once
#include "reports/calcul_synthese.h"
#include "storage/enr_synthese.h"

#include <QWidget>

class ApercuImpression;
class DocumentImpression;
class Grille;
class QCheckBox;
class QComboBox;
class QListWidget;
class QPushButton;
struct Contexte;

class ImpressSynthese : public QWidget {
    Q_OBJECT
public:
    explicit ImpressSynthese(Contexte& ctx, QWidget* parent = nullptr);
    ~ImpressSynthese() override;

    QListWidget* ChoixDocument;
    QComboBox* ListeDesMois;
    QCheckBox* Centimes;
    QCheckBox* Check_AvecLignesSoldesNuls;
    QPushButton* Voir;
    QPushButton* OK;
    QPushButton* Exporter;
    QPushButton* Annuler;
    Grille* ListeLignes;
    Grille* DetailLigne;
    ApercuImpression* VSPrinter1;

    // The commands, also reached by the buttons.
    void consulter();
    void imprimer();
    void exporter();
    // The accounts behind grid row `ligne` (the double click).
    void detailLigne(int ligne);
    [[nodiscard]] DocumentImpression& document() { return *m_document; }
    // The last file written by the text export.
    [[nodiscard]] QString dernierExport() const { return m_dernierExport; }

protected:
    void keyPressEvent(QKeyEvent* e) override;
    bool eventFilter(QObject* objet, QEvent* e) override;
    void resizeEvent(QResizeEvent* e) override;
    void showEvent(QShowEvent* e) override;
    void changeEvent(QEvent* e) override;
    void closeEvent(QCloseEvent* e) override;

private:
    void remplirChoixDocuments();
    void choisirDocument();
    void viderResultat();
    void remplirGrille(const std::vector<RangeeSynthese>& rangees);
    void construireImpression();
    void ouvrirCompteDetail(int ligne);
    void placerDetail(int ligne);
    // The amount columns for the rows (when `montants`), the labels the rest.
    void ajusterColonnes(bool montants = true);
    [[nodiscard]] int periode() const;

    Contexte& m_ctx;
    DocumentImpression* m_document;
    int m_numero = 0;
    Enr_DocumentSynthese m_enr;
    std::vector<RangeeSynthese> m_rangees;
    QString m_dernierExport;
};
