// "Impression des journaux": the journals of the current year over two dates,
// one after another or all together, previewed, printed or saved as PDF; or,
// with "Exporter au format txt", one text export of entries per journal.
#pragma once
#include "reports/ui/cadre_impression_livres.h"

#include <cstdint>

class LectureAnnee;
class QCheckBox;
class QTableWidget;
struct JournalImprime;

class ImpressionDesJournaux : public CadreImpressionLivres {
    Q_OBJECT
public:
    explicit ImpressionDesJournaux(Contexte& ctx, QWidget* parent = nullptr);

    void RemplirListeJournaux();
    // "Aperçu" / "Exporter": false when a check refused the criteria.
    [[nodiscard]] bool valider();

    QTableWidget* ListeJournaux = nullptr;
    QCheckBox* Check_ExporterTXT = nullptr;

private:
    void enTetePage();
    void ImprimerEnTetesJournal();
    // False when the chart could not be read (said): the journal is not printed.
    [[nodiscard]] bool ImprimerJournal(const LectureAnnee& annee);
    void imprimerReport(const char* libelle, double debit, double credit);
    void exporter(const LectureAnnee& annee, const std::vector<int16_t>& journaux);

    int16_t m_journal = 0;        // row of TableJournaux being printed, 0 for all
    bool m_dansTableau = false;   // a page begun now repeats the column headings
};
