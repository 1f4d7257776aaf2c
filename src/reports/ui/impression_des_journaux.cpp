/*
 * Lists the journals beside two dates and turns the selected ones into a paged document or into
 * text exports. valider() drives it: it checks the dates, maps the selected rows to journal
 * indexes, reads the year once, then hands each index to ExporterEcrituresTexte or to
 * ImprimerJournal. Printing also runs through signals, since m_document calls back for the title
 * and the repeated column headings of each page. Those callbacks take no journal as argument: they
 * rely on m_journal and m_dansTableau, which must therefore be set before the call that can begin
 * a page.
 */
#include "reports/ui/impression_des_journaux.h"

#include "common/dates.h"
#include "common/texte.h"
#include "ledger/comptes.h"
#include "ledger/lecture_annee.h"
#include "ledger/ui/curseur_attente.h"
#include "platform/appel_noyau.h"
#include "platform/document_impression.h"
#include "platform/message_box.h"
#include "platform/services_impression.h"
#include "platform/taille_minimale.h"
#include "reports/export_ecritures_texte.h"
#include "reports/impression_journal.h"
#include "storage/contexte.h"

#include <QCheckBox>
#include <QHeaderView>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QMouseEvent>
#include <QPushButton>
#include <QTableWidget>
#include <QVBoxLayout>

namespace {

inline constexpr int kMsgAucunJournal = 46;
// Both formats add up to 19 cm and share their last five widths. The first four columns here take
// 1.1 + 2.9 + 0.7 + 1.7 = 6.4 cm, as do the first three of kFormatLignes (0.7 + 1.7 + 4), so
// labels and amounts line up between an entry and its lines. A width changed in one must be
// balanced in the other.
const QString kFormatEntete = "^1.1cm|^2.9cm|^0.7cm|^1.7cm|<5.4cm|^0.9cm|^1.7cm|>2.3cm|>2.3cm";
const QString kFormatLignes = "^0.7cm|^1.7cm|<4cm|<5.4cm|^0.9cm|^1.7cm|>2.3cm|>2.3cm";

// The red component sits in the low byte and blue in the third, the reverse of QRgb: 255 gives
// pure red, and 0xDBFFFF gives (255, 255, 219).
QColor couleurVb(int32_t v) { return QColor(v & 0xff, (v >> 8) & 0xff, (v >> 16) & 0xff); }
QString q(const std::string& s) { return QString::fromStdString(s); }

// The list of journals: a click (or Space) toggles its row, so that several
// journals print one after another. The first row, "Tous journaux confondus",
// is selected at first only as the window's proposal: while it alone stands
// selected that way, a journal clicked without Ctrl takes its place instead
// of joining it.
class ChoixJournaux : public QTableWidget {
public:
    using QTableWidget::QTableWidget;
    void proposerTousJournaux()
    {
        setCurrentCell(0, 0, QItemSelectionModel::ClearAndSelect | QItemSelectionModel::Rows);
        m_proposition = true;
    }

protected:
    // Qt asks here what a click or key does to the selection. The toggle becomes a replacement
    // just when row 0 stands alone as the proposal and another row is hit without Ctrl; the other
    // cases keep the table's own command. With the proposal standing, a click on row 3 leaves row
    // 3 alone selected, and a later click on row 5 gives rows 3 and 5.
    QItemSelectionModel::SelectionFlags selectionCommand(const QModelIndex& index, const QEvent* event) const override
    {
        const QItemSelectionModel::SelectionFlags commande = QTableWidget::selectionCommand(index, event);
        // Row 0 is left out so that clicking it still toggles it off. A null event is a call
        // without user input and keeps the normal command.
        if (!m_proposition || !event || !index.isValid() || index.row() == 0
            || !commande.testFlag(QItemSelectionModel::Toggle))
            return commande;
        const auto* entree = dynamic_cast<const QInputEvent*>(event);
        if (entree && entree->modifiers().testFlag(Qt::ControlModifier)) return commande;
        const QModelIndexList choisies = selectionModel()->selectedRows();
        if (choisies.size() != 1 || choisies.front().row() != 0) return commande;
        return QItemSelectionModel::ClearAndSelect | QItemSelectionModel::Rows;
    }
    void mousePressEvent(QMouseEvent* event) override
    {
        // The base class goes first because it calls selectionCommand, which must still see the
        // proposal. Dropping the flag earlier would make the first journal clicked join row 0. A
        // click beside the rows leaves the proposal standing.
        QTableWidget::mousePressEvent(event);
        if (event->button() == Qt::LeftButton && indexAt(event->position().toPoint()).isValid()) m_proposition = false;
    }
    void keyPressEvent(QKeyEvent* event) override
    {
        // Same order as for the mouse: Space is handled while the proposal still holds, and then
        // ends it. Other keys leave it in place.
        QTableWidget::keyPressEvent(event);
        if (event->key() == Qt::Key_Space) m_proposition = false;
    }

private:
    bool m_proposition = false;   // the first row stands selected by the window, not by the user
};

} // namespace

ImpressionDesJournaux::ImpressionDesJournaux(Contexte& ctx, QWidget* parent)
    : CadreImpressionLivres(ctx, "ImpressionDesJournaux", "Impression des journaux", "Icone_Journal", "Journaux",
                            parent)
{
    // RemplirListeJournaux casts ListeJournaux back to ChoixJournaux with a static_cast, so the
    // object created here must stay of that class.
    ListeJournaux = new ChoixJournaux(0, 2, this);
    ListeJournaux->setObjectName("ListeJournaux");
    ListeJournaux->setHorizontalHeaderLabels({"Code", "Libellé"});
    ListeJournaux->setSelectionBehavior(QAbstractItemView::SelectRows);
    ListeJournaux->setSelectionMode(QAbstractItemView::MultiSelection);
    ListeJournaux->setEditTriggers(QAbstractItemView::NoEditTriggers);
    ListeJournaux->verticalHeader()->hide();
    ListeJournaux->horizontalHeader()->setFixedHeight(PixelsTwips(300));
    ListeJournaux->horizontalHeader()->setStretchLastSection(true);
    ListeJournaux->setColumnWidth(0, PixelsTwips(600));
    Check_ExporterTXT = new QCheckBox("E&xporter au format txt", this);
    Check_ExporterTXT->setObjectName("Check_ExporterTXT");
    panneau()->addWidget(etiquette("&Journaux", ListeJournaux));
    panneau()->addWidget(ListeJournaux, 1);
    panneau()->addWidget(Check_ExporterTXT);

    connect(Check_ExporterTXT, &QCheckBox::toggled, this,
            [this](bool coche) { OK->setText(coche ? "Exporter" : "&Aperçu"); });
    connect(OK, &QPushButton::clicked, this, &ImpressionDesJournaux::valider);
    connect(ListeJournaux, &QTableWidget::cellDoubleClicked, this, [this](int ligne, int) {
        // The double click has just toggled the row: keep it selected.
        ListeJournaux->selectionModel()->select(ListeJournaux->model()->index(ligne, 0),
                                                QItemSelectionModel::Select | QItemSelectionModel::Rows);
        (void)valider();   // as OK: what it could not do, it has said
    });
    connect(m_document, &DocumentImpression::evenementPage, this, [this](int) { enTetePage(); });
    // Headings are repeated just for a page that begins inside an entry. The first page of a
    // journal gets them from valider(), where m_dansTableau is false, so they are not printed
    // twice.
    connect(m_document, &DocumentImpression::nouvellePage, this, [this](int) {
        if (m_dansTableau) ImprimerEnTetesJournal();
    });
    RemplirListeJournaux();
}

// Rebuilds the list in the order given by OrdreJournaux. Row 0 must stay the "all journals" row,
// with an empty code, because valider() recognises it by its position.
void ImpressionDesJournaux::RemplirListeJournaux()
{
    ListeJournaux->setRowCount(0);
    auto ajouter = [this](const QString& code, const QString& libelle) {
        const int r = ListeJournaux->rowCount();
        ListeJournaux->insertRow(r);
        auto* c = new QTableWidgetItem(code);
        c->setBackground(QColor(255, 233, 186));
        ListeJournaux->setItem(r, 0, c);
        ListeJournaux->setItem(r, 1, new QTableWidgetItem(libelle));
        ListeJournaux->setRowHeight(r, PixelsTwips(350));
    };
    ajouter(QString(), "Tous journaux confondus");
    // OrdreJournaux is used from 1 and holds indexes into TableJournaux. Both the position and the
    // index found there are kept within kMaxJournaux, and a journal with a blank code is not
    // offered.
    for (int k = 1; k <= m_ctx.NombreJournaux && k <= kMaxJournaux; ++k) {
        const int16_t i = m_ctx.OrdreJournaux[std::size_t(k)];
        if (i < 1 || i > kMaxJournaux) continue;
        const Enr_Journal& j = m_ctx.TableJournaux[std::size_t(i)];
        if (droiteSansBlancs(j.Code).empty()) continue;
        ajouter(q(droiteSansBlancs(j.Code)), q(j.Libelle));
    }
    // The first row is current and selected: "Aperçu" at once prints every journal.
    static_cast<ChoixJournaux*>(ListeJournaux)->proposerTousJournaux();
}

// Runs the whole command, for the button and the double click alike. Dates and selection are
// checked before the year is read, so a refusal costs no reading and starts no document.
bool ImpressionDesJournaux::valider()
{
    // Takes the focus away from a date field still being edited before the dates are checked.
    OK->setFocus();
    if (!verifierDates(true, true)) return false;
    std::vector<int> lignes;
    for (const QModelIndex& i : ListeJournaux->selectionModel()->selectedRows()) lignes.push_back(i.row());
    if (lignes.empty()) {
        AfficherMessage(this, m_ctx, kMsgAucunJournal);
        return false;
    }
    // Qt does not promise the selected rows in list order. Sorting prints them as displayed: rows
    // clicked 3 then 1 come out 1, 3.
    std::sort(lignes.begin(), lignes.end());
    std::vector<int16_t> journaux;
    // Row 0 becomes index 0, meaning all journals; another row is found again through its
    // displayed code. Rows 0 and 2 together give the full listing followed by the journal of row
    // 2.
    for (int l : lignes)
        journaux.push_back(l == 0 ? int16_t(0) : IndexJournal(m_ctx, ListeJournaux->item(l, 0)->text().toStdString()));
    LectureAnnee annee;
    if (!appelerNoyau(this, m_ctx, [&] { return annee.lire(m_ctx); })) return false;
    if (Check_ExporterTXT->isChecked()) {
        exporter(annee, journaux);
    } else {
        // The index is set before each journal's first page, whose title names it.
        m_journal = journaux.front();
        PreparerImpression(m_ctx, *m_document, "5.2cm", 1, true);
        for (std::size_t i = 0; i < journaux.size(); ++i) {
            CurseurAttente attente;
            // Must come before NouvellePage, since enTetePage reads m_journal for the title of the
            // page being opened. The first journal uses the page already begun by
            // PreparerImpression.
            m_journal = journaux[i];
            if (i > 0) m_document->NouvellePage();
            ImprimerEnTetesJournal();
            if (!ImprimerJournal(annee)) return false;
        }
        m_document->TerminerDocument();
    }
    DateDebut->setFocus();
    return true;
}

// Writes one file per journal and announces each in turn. The first error ends the loop; files
// written for earlier journals remain.
void ImpressionDesJournaux::exporter(const LectureAnnee& annee, const std::vector<int16_t>& journaux)
{
    for (int16_t j : journaux) {
        std::filesystem::path chemin;
        Resultat r;
        {
            // The inner block ends the wait cursor before a message box opens.
            CurseurAttente attente;
            r = ExporterEcrituresTexte(m_ctx, annee, dateDebut(), dateFin(), j, chemin);
        }
        if (r) {
            AfficherErreur(this, m_ctx, *r);
            return;
        }
        AfficherBoiteMessage(this, "Le fichier « " + QString::fromStdString(chemin.string()) + " » vient d'être créé",
                             64, QString());
    }
}

// Runs for every page, through evenementPage, and reads the dates and m_journal as they stand at
// that moment.
void ImpressionDesJournaux::enTetePage()
{
    ImprimerEnTeteEtat(m_ctx, *m_document, true);
    // The comparison is strict: a period ending exactly at the validation key is already
    // "définitif", one ending later is "provisoire".
    const bool provisoire = m_ctx.CleValidation < CleDate(dateFin());
    // Index 0, all journals, has no row of its own in the table, so the title then carries no
    // journal name.
    const QString libelle =
        m_journal > 0 && m_journal <= kMaxJournaux ? q(droiteSansBlancs(m_ctx.TableJournaux[std::size_t(m_journal)].Libelle))
                                                   : QString();
    const QString titre = QString("*** Journal ") + (provisoire ? "provisoire" : "définitif") + " *** " + libelle;
    const QString periode = "Exercice du " + q(m_ctx.ExerciceCourant.DateDebut) + " au " + q(m_ctx.ExerciceCourant.DateFin)
                            + "\nImpression par ordre chronologique des écritures du " + q(dateDebut()) + " au "
                            + q(dateFin());
    imprimerTitre(titre, periode, 10, false, 4.2, 1.2);
}

// Prints two heading rows, one in each format, matching the two tables ImprimerJournal makes for
// each entry. The empty titles at the end of the first fill its nine columns.
void ImpressionDesJournaux::ImprimerEnTetesJournal()
{
    ProprietesCellule entete;
    entete.gras = true;
    entete.taille = 8;
    entete.police = q(m_ctx.PoliceImpression);
    entete.alignement = Qt::AlignHCenter | Qt::AlignBottom;
    entete.fond = couleurVb(m_ctx.DossierCommercialCourant.CouleurFond);
    entete.couleurTexte = couleurVb(m_ctx.DossierCommercialCourant.CouleurTexte);
    for (const auto& [format, titres] : {std::pair{kFormatEntete, QString("N°|Date|Jl|Pièce|Libellé écriture||||")},
                                         std::pair{kFormatLignes,
                                                   QString("Sc|N° compte|Libellé compte|Libellé mouvement|CA|RefExt|Débit|Crédit")}}) {
        m_document->CommencerTableau(format, titres, {});
        m_document->DefinirTableau(entete);
        m_document->TerminerTableau();
    }
    m_document->DefinirGras(false);
}

// Uses the nine-column format so that the label falls in column 5 and the totals in columns 8 and
// 9, under the debit and credit of the lines.
void ImpressionDesJournaux::imprimerReport(const char* libelle, double debit, double credit)
{
    m_document->CommencerTableau(kFormatEntete, QString(),
                                 {QStringList{"", "", "", "", libelle, "", "", q(FormaterNombre(debit, "###,##0.00")),
                                              q(FormaterNombre(credit, "###,##0.00"))}});
    ProprietesCellule p;
    p.police = q(m_ctx.PoliceImpression);
    p.taille = 8;
    p.fond = QColor(255, 255, 219);
    p.couleurTexte = Qt::black;
    m_document->DefinirTableau(p);
    ProprietesCellule gras;
    gras.gras = true;
    m_document->DefinirCellule(1, 5, gras);
    m_document->DefinirHauteurLigneTableau(1, 0.45);
    m_document->TerminerTableau();
}

// Computes the journal m_journal before printing anything, so a false return adds nothing to the
// page. Each entry then makes a one-row table for its heading and a second one for its lines. A
// journal without entries still gets its "A reporter" row.
bool ImpressionDesJournaux::ImprimerJournal(const LectureAnnee& annee)
{
    CurseurAttente attente;
    JournalImprime j;
    if (!lireParNoyau(this, m_ctx, [&] {
            j = CalculerJournal(m_ctx, annee, dateDebut(), dateFin(), m_journal);
            return Resultat{};
        }))
        return false;
    if (j.avecReport) imprimerReport("Report", j.reportDebit, j.reportCredit);
    ProprietesCellule base;
    base.police = q(m_ctx.PoliceImpression);
    base.taille = 8;
    base.couleurTexte = Qt::black;
    ProprietesCellule petit;
    petit.taille = 7;
    for (const EcritureJournalImprimee& e : j.ecritures) {
        m_document->CommencerTableau(kFormatEntete, QString(),
                                     {QStringList{q(e.numero), q(e.date), q(e.journal), q(e.piece), q(e.libelle), "", "",
                                                  "", ""}});
        ProprietesCellule entete = base;
        entete.fond = QColor(169, 209, 255);
        m_document->DefinirTableau(entete);
        m_document->DefinirCellule(1, 1, petit);
        ProprietesCellule gras;
        gras.gras = true;
        m_document->DefinirCellule(1, 5, gras);
        m_document->DefinirHauteurLigneTableau(1, 0.45);
        // Raised before the heading row is finished and kept up through the lines, so that a page
        // break anywhere in the entry repeats the column headings.
        m_dansTableau = true;
        m_document->TerminerTableau();

        std::vector<QStringList> corps;
        corps.reserve(e.lignes.size());
        for (const LigneJournalImprimee& l : e.lignes)
            corps.push_back({q(l.secteur), q(l.compte), q(l.libelleCompte), q(l.libelle), q(l.analytique),
                             q(l.reference), q(l.debit), q(l.credit)});
        // The count is taken before corps is moved into the table; afterwards its size could not
        // be relied on.
        const int n = int(corps.size());
        m_document->CommencerTableau(kFormatLignes, QString(), std::move(corps));
        m_document->DefinirTableau(base);   // on the white of the page
        m_document->DefinirCellules(1, 1, n, 1, petit);
        for (int r = 1; r <= n; ++r) m_document->DefinirHauteurLigneTableau(r, 0.45);
        m_document->TerminerTableau();
        // Lowered so that the closing totals, and the page valider() opens for the next journal,
        // do not trigger headings from the signal.
        m_dansTableau = false;
    }
    imprimerReport("A reporter", j.totalDebit, j.totalCredit);
    return true;
}
