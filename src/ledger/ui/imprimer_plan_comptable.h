// "Impression du plan Comptable": the chart of general accounts for a range,
// laid out on the report frame and shown in a preview that prints or saves
// a PDF from its right click.
#pragma once
#include "common/erreur.h"

#include <QWidget>

struct Contexte;
struct BornesPlan;
class ApercuImpression;
class DocumentImpression;
class QComboBox;
class QPushButton;

// Lays out the chart of the accounts in `bornes` on `document` (page frame
// and title "PLAN COMPTABLE" on every page). A chart that cannot be read is
// returned, the document left as it was.
[[nodiscard]] Resultat ConstruirePlanComptable(const Contexte& ctx, DocumentImpression& document,
                                               const BornesPlan& bornes);

class ImprimerPlanComptableG : public QWidget {
    Q_OBJECT
public:
    explicit ImprimerPlanComptableG(Contexte& ctx, QWidget* parent = nullptr);
    void definirPlage(const QString& ini, const QString& fin);
    // "Aperçu": checks the range and builds the preview; false when a field was refused.
    bool apercu();
    [[nodiscard]] DocumentImpression* document() const { return m_document; }

    QComboBox* CompteIni = nullptr;
    QComboBox* CompteFin = nullptr;
    QPushButton* OK = nullptr;
    QPushButton* Annuler = nullptr;
    ApercuImpression* VSPrinter1 = nullptr;

protected:
    void changeEvent(QEvent* e) override;
    void showEvent(QShowEvent* e) override;

private:
    void menuApercu(const QPoint& position);
    Contexte& m_ctx;
    DocumentImpression* m_document;
    // The preview is made again at each activation: a chart that cannot be
    // read is said once, not again at the activation that closing the box brings.
    bool m_echecLectureDit = false;
};
