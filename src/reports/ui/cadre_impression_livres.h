// What the three printing windows of the journals and ledgers share: the
// preview on the left, the panel on the right with the two dates, the
// window's own criteria and the "Aperçu" / "Annuler" buttons, the date
// checks, the title block of every page and the right-click menu.
#pragma once
#include <QWidget>

#include <functional>
#include <string>

struct Contexte;
class ApercuImpression;
class DocumentImpression;
class QLabel;
class QLineEdit;
class QPushButton;
class QVBoxLayout;

class CadreImpressionLivres : public QWidget {
    Q_OBJECT
public:
    [[nodiscard]] DocumentImpression* document() const { return m_document; }
    // The dates kept by the last check, "dd/mm/yy".
    [[nodiscard]] const std::string& dateDebut() const { return m_dateDebut; }
    [[nodiscard]] const std::string& dateFin() const { return m_dateFin; }
    // The consultations hand over the first day of their period.
    void definirDateDebut(const QString& date);

    QLineEdit* DateDebut = nullptr;
    QLineEdit* DateFin = nullptr;
    QPushButton* OK = nullptr;
    QPushButton* Annuler = nullptr;
    ApercuImpression* VSPrinter1 = nullptr;

protected:
    CadreImpressionLivres(Contexte& ctx, const QString& nom, const QString& titre, const QString& icone,
                          QString titrePdf, QWidget* parent);
    // The window's criteria go between the dates and the buttons.
    [[nodiscard]] QVBoxLayout* panneau() const { return m_criteres; }
    QLabel* etiquette(const QString& texte, QWidget* pour);

    // Checks one date box: catalogue message 35 when it is not a date, 201
    // outside the year (the box then shows `remplacement` when not empty);
    // the box gets the focus on failure. Rewrites it "dd/mm/yy".
    bool verifierDate(QLineEdit* boite, std::string& date, const std::string& remplacement);
    // Both dates checked and put in order in dateDebut()/dateFin();
    // `montrerEchange` writes the exchanged dates back into the boxes.
    bool verifierDates(bool reinitialiser, bool montrerEchange);

    // The title block under the report frame of every page: `titre` in 14 pt
    // bold centred at 3.5 cm, then `periode` in the box given.
    void imprimerTitre(const QString& titre, const QString& periode, double taille, bool periodeCentree,
                       double haut, double hauteur);

    bool eventFilter(QObject* objet, QEvent* evenement) override;

    Contexte& m_ctx;
    DocumentImpression* m_document;

private:
    void fermer();
    void menuApercu(QPoint positionGlobale);
    QVBoxLayout* m_criteres = nullptr;
    QString m_titrePdf;
    std::string m_dateDebut;
    std::string m_dateFin;
};
