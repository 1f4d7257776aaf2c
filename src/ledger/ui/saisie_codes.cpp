/*
 * Runs one edit cycle for three kinds of coded records: the base dialog owns the widgets, the
 * state and the order of the steps, and calls virtual functions that the subclasses forward to the
 * core. ouvrir and ajouter put a record number in m_enregistrement and enter the edit state
 * through debuterModification; valider, abandonner and supprimer leave it through
 * terminerModification. m_ctx.CodeChoisi links the dialog to the code selector: when it holds
 * kCodeChoisiCreation at opening, the dialog can start on a new record and closes once that record
 * is saved or abandoned.
 */
#include "ledger/ui/saisie_codes.h"

#include "ledger/comptes.h"
#include "storage/contexte.h"
#include "common/texte.h"
#include "ledger/comptes_analytiques.h"
#include "ledger/journaux.h"
#include "ledger/secteurs.h"
#include "ledger/utilisation.h"
#include "platform/appel_noyau.h"
#include "platform/message_box.h"
#include "storage/passage.h"
#include "platform/fenetres.h"
#include "platform/recherche_par_touche.h"
#include "platform/touches_fenetre.h"

#include <QApplication>
#include <QCloseEvent>
#include <QGridLayout>
#include <QHBoxLayout>
#include "platform/controles_saisie.h"

#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QRegularExpressionValidator>
#include <QVBoxLayout>

namespace {

QString q(const std::string& s) { return QString::fromStdString(s); }
std::string s(const QString& t) { return t.toStdString(); }

QLineEdit* champ(QWidget* parent, const char* nom, int longueur, bool majuscules)
{
    return ChampSaisie(parent, nom, longueur, majuscules);
}
QPushButton* bouton(QWidget* parent, const char* nom, const QString& texte) { return BoutonSaisie(parent, nom, texte); }

} // namespace

// genre is copied into m_genre, so the temporary built by a subclass may go once this returns. The
// char pointers in it are not duplicated: the subclasses hand over string literals, which live as
// long as the program.
SaisieCodes::SaisieCodes(Contexte& ctx, const Genre& genre, QWidget* parent)
    : QDialog(parent), m_ctx(ctx), m_genre(genre)
{
    setObjectName(genre.nomObjet);
    setWindowTitle(genre.titre);
    const QString fond = "background: rgb(255, 233, 186);";
    Reference = champ(this, "Reference", genre.longueurCode, true);
    Reference->setStyleSheet(fond);
    Interro = bouton(this, genre.nomInterro, "...");
    Interro->setAccessibleName("Rechercher");
    OK = bouton(this, "OK", genre.legendeOK);
    Ajouter = bouton(this, "Ajouter", "&Ajouter (+)");
    Quitter = bouton(this, "Quitter", "&Fermer");
    NouvelleReference = champ(this, "NouvelleReference", genre.longueurCode, true);
    NouvelleReference->setStyleSheet(fond);
    Libelle = champ(this, "Libelle", 30, genre.libelleMajuscules);
    if (genre.avecPiece) {
        Piece = champ(this, "Piece", 4, false);
        Piece->setValidator(new QRegularExpressionValidator(QRegularExpression("[0-9]*"), Piece));
    }
    Valider = bouton(this, "Valider", "&Valider");
    Abandonner = bouton(this, "Abandonner", "A&bandonner");
    CmdSupprimer = bouton(this, "CmdSupprimer", "&Supprimer");

    auto* grille = new QGridLayout;
    auto ligne = [&](int r, const QString& texte, QWidget* w) {
        auto* l = new QLabel(texte, this);
        l->setBuddy(w);
        grille->addWidget(l, r, 0);
        grille->addWidget(w, r, 1);
    };
    ligne(0, "&Référence", Reference);
    grille->addWidget(Interro, 0, 2);
    ligne(1, "&Nouvelle référence", NouvelleReference);
    ligne(2, "&Libellé", Libelle);
    if (Piece) ligne(3, "&Dernière pièce comptable", Piece);
    auto* droite = new QVBoxLayout;
    for (QPushButton* b : {OK, Ajouter, Quitter}) droite->addWidget(b);
    droite->addStretch();
    auto* haut = new QHBoxLayout;
    haut->addLayout(grille, 1);
    haut->addLayout(droite);
    auto* bas = new QHBoxLayout;
    bas->addWidget(CmdSupprimer);
    bas->addStretch();
    bas->addWidget(Valider);
    bas->addWidget(Abandonner);
    auto* principal = new QVBoxLayout(this);
    principal->addLayout(haut);
    principal->addLayout(bas);

    connect(OK, &QPushButton::clicked, this, &SaisieCodes::ouvrir);
    connect(Ajouter, &QPushButton::clicked, this, &SaisieCodes::ajouter);
    // "+" starts a new record from any field, before the field takes the character.
    AjouterToucheFenetre(
        *this, [this](const QKeyEvent& k) { return EstTouchePlus(k) && Ajouter->isEnabled(); }, [this] { ajouter(); });
    connect(Quitter, &QPushButton::clicked, this, &SaisieCodes::close);
    connect(Valider, &QPushButton::clicked, this, &SaisieCodes::valider);
    connect(Abandonner, &QPushButton::clicked, this, &SaisieCodes::abandonner);
    connect(CmdSupprimer, &QPushButton::clicked, this, &SaisieCodes::supprimer);
    connect(Interro, &QPushButton::clicked, this, &SaisieCodes::interroger);
    // Enter follows the field: with "AC" typed the default button is OK, with nothing typed it is
    // Ajouter. During an edit the default belongs to Valider, so a change of Reference must not
    // move it.
    connect(Reference, &QLineEdit::textChanged, this, [this](const QString& t) {
        if (m_enEdition) return;
        OK->setDefault(!t.isEmpty());
        Ajouter->setDefault(t.isEmpty());
    });
    // Taken back by terminerModification at the first show. The idle state cannot be set from
    // here, because it asks peutAjouter, a pure virtual function whose override is not in place
    // while the base is being built.
    DebuterSaisie(m_ctx, kSaisieReference);
}

SaisieCodes::~SaisieCodes()
{
    if (m_enEdition) TerminerSaisie(m_ctx, kSaisieReference);
}

// Back to the idle state, at the first show and after an edit. Reference keeps its text, so the
// default button afterwards is OK for a record that had been opened by its code, and Ajouter for a
// new one, whose start emptied the field.
void SaisieCodes::terminerModification()
{
    m_enEdition = false;
    TerminerSaisie(m_ctx, kSaisieReference);
    m_enregistrement = 0;
    for (QLineEdit* e : {NouvelleReference, Libelle, Piece}) {
        if (!e) continue;
        e->clear();
        e->setEnabled(false);
    }
    for (QWidget* w : std::initializer_list<QWidget*>{Reference, Interro, OK, Quitter}) w->setEnabled(true);
    Ajouter->setEnabled(peutAjouter());
    for (QWidget* w : std::initializer_list<QWidget*>{CmdSupprimer, Valider, Abandonner}) w->setEnabled(false);
    Valider->setDefault(false);
    OK->setDefault(!Reference->text().isEmpty());
    Ajouter->setDefault(Reference->text().isEmpty());
    Reference->setFocus();
}

// m_enregistrement must be set before this call, as the in-use check reads it. For an existing
// record codeLibre decides both the code and the deletion: a code in use, a fixed code or a failed
// check leaves the label and, for journals, the piece number open to change.
void SaisieCodes::debuterModification(bool nouveau)
{
    m_enEdition = true;
    DebuterSaisie(m_ctx, kSaisieReference);
    for (QWidget* w : std::initializer_list<QWidget*>{Reference, Interro, OK, Ajouter, Quitter}) w->setEnabled(false);
    bool codeLibre = nouveau;
    // A fixed code skips the scan. For journal 1 codeLibre simply stays false, so its code is
    // locked and it cannot be deleted, used or not.
    if (!nouveau && !codeFixe(m_enregistrement)) {
        QApplication::setOverrideCursor(Qt::WaitCursor);
        // Starts at true so that a check failing before it has an answer counts as in use.
        bool enUsage = true;
        const Resultat r = utilise(m_enregistrement, enUsage);
        QApplication::restoreOverrideCursor();
        // A file that cannot be read is said: the item then keeps its code.
        if (r) AfficherErreur(this, m_ctx, *r);
        codeLibre = !enUsage;
    }
    NouvelleReference->setEnabled(codeLibre);
    Libelle->setEnabled(true);
    if (Piece) Piece->setEnabled(true);
    CmdSupprimer->setEnabled(codeLibre && !nouveau);
    Valider->setEnabled(true);
    Abandonner->setEnabled(true);
    OK->setDefault(false);
    Ajouter->setDefault(false);
    Valider->setDefault(true);
}

// The set-up runs at the first show alone. ajouter has to come after terminerModification, which
// would otherwise undo the edit state and empty the fields of the new record.
void SaisieCodes::showEvent(QShowEvent* e)
{
    QDialog::showEvent(e);
    if (m_activee) return;
    m_activee = true;
    terminerModification();
    if (m_ctx.CodeChoisi == kCodeChoisiCreation && peutCreerDepuisSelecteur()) ajouter();
}

void SaisieCodes::closeEvent(QCloseEvent* e)
{
    if (m_enEdition) e->ignore();
    else QDialog::closeEvent(e);
}

// Escape arrives here. During an edit it abandons the changes and leaves the dialog open and idle,
// and a second press closes it; in a creation for the selector, abandonner closes it at the first
// press.
void SaisieCodes::reject()
{
    if (m_enEdition) abandonner();
    else QDialog::reject();
}

void SaisieCodes::ouvrir()
{
    int16_t i = 0;
    std::string code, libelle;
    int16_t piece = 0;
    // A file that cannot be read is said as such, never as an unknown code.
    const bool lu = lireParNoyau(this, m_ctx, [&]() -> Resultat {
        // An unknown code leaves here without an error and with i at 0, before lire could use 0 as
        // an index. The test on i after the call tells this case from a failed read.
        if (Resultat r = index(s(Reference->text()), i); r || i == 0) return r;
        return lire(i, code, libelle, piece);
    });
    if (!lu) {
        Reference->setFocus();
        return;
    }
    if (i == 0) {
        AfficherMessage(this, m_ctx, m_genre.messageInconnu);
        Reference->setFocus();
        return;
    }
    m_enregistrement = i;
    NouvelleReference->setText(q(droiteSansBlancs(code)));
    Libelle->setText(q(droiteSansBlancs(libelle)));
    if (Piece) Piece->setText(QString::number(piece));
    debuterModification(false);
    Libelle->setFocus();
}

void SaisieCodes::ajouter()
{
    // The test is repeated here because the search also calls this, not just the button. A
    // creation for the selector passes even when peutAjouter says no: showEvent has then asked
    // peutCreerDepuisSelecteur instead.
    if (!peutAjouter() && m_ctx.CodeChoisi != kCodeChoisiCreation) return;
    // Read before the clear, which would lose it. For sectors, "12" typed in Reference becomes the
    // new code and the focus goes to the label; for the other kinds it is dropped.
    const QString tape = Reference->text();
    Reference->clear();
    m_enregistrement = nouvelEnregistrement();
    debuterModification(true);
    if (Piece) Piece->setText("0");
    if (reprendCodeTape() && !tape.isEmpty()) {
        NouvelleReference->setText(tape);
        Libelle->setFocus();
    } else {
        NouvelleReference->setFocus();
    }
}

void SaisieCodes::valider()
{
    Valider->setFocus();
    // enregistrer takes the number by reference and may change it. The copy keeps m_enregistrement
    // as it was, so a refused save can be corrected and tried again on the same record.
    int16_t enregistrement = m_enregistrement;
    Resultat r;
    // An exception must not escape from a Qt slot: it is logged and turned into an internal error,
    // shown like any refusal.
    try {
        r = enregistrer(enregistrement);
    } catch (const std::exception& ex) {
        journaliser(ex.what());
        r = Erreur{kMsgErreurInterne, {}, {}};
    }
    if (r) {
        AfficherErreur(this, m_ctx, *r);
        if (r->message == kMsgPieceNonNumerique && Piece) Piece->setFocus();
        else NouvelleReference->setFocus();
        return;
    }
    // Taken before terminerModification, which empties NouvelleReference.
    const std::string code = droiteSansBlancs(s(NouvelleReference->text()).substr(0, std::size_t(m_genre.longueurCode)));
    terminerModification();
    apresChangement();
    if (m_ctx.CodeChoisi == kCodeChoisiCreation) {
        m_ctx.CodeChoisi = Majuscules(code);
        accept();
    }
}

void SaisieCodes::abandonner()
{
    terminerModification();
    if (m_ctx.CodeChoisi == kCodeChoisiCreation) {
        m_ctx.CodeChoisi.clear();
        QDialog::reject();
    }
}

// A "no" or a failed deletion returns with the edit still open. Reference is cleared after
// terminerModification because its code is gone; with m_enEdition already false, that change also
// makes Ajouter the default button.
void SaisieCodes::supprimer()
{
    if (!DemanderOuiNonMessage(this, m_ctx, m_genre.questionSuppression, Libelle->text().trimmed())) return;
    const int16_t e = m_enregistrement;
    if (!appelerNoyau(this, m_ctx, [&] { return effacer(e); })) return;
    terminerModification();
    Reference->clear();
    apresChangement();
}

void SaisieCodes::interroger()
{
    Reference->setFocus();
    m_ctx.CommandeFeuille = s(Reference->text());
    int16_t touche = m_genre.touche;
    RechercherParTouche(m_ctx, touche, this);
    if (m_ctx.CodeChoisi.empty()) return;
    if (m_ctx.CodeChoisi == kCodeChoisiCreation) {
        // Cleared first: valider and abandonner would take a remaining kCodeChoisiCreation for a
        // request of the selector and close the dialog at the end of the edit.
        m_ctx.CodeChoisi.clear();
        ajouter();
        return;
    }
    Reference->setText(q(m_ctx.CodeChoisi));
    ouvrir();
}

// ---------------------------------------------------------------- journals

SaisieJournaux::SaisieJournaux(Contexte& ctx, QWidget* parent)
    : SaisieCodes(ctx, {"SaisieJournaux", "Saisie des journaux", "InterroJournal", "M&odifier", 2, true, false,
                        kToucheJournaux, kMsgJournalInconnu, 119},
                  parent)
{
}
// Journals are looked up and read in the context's table in memory, so neither step here reports a
// failure.
Resultat SaisieJournaux::index(const std::string& code, int16_t& e) const
{
    e = IndexJournal(m_ctx, code);
    return std::nullopt;
}
Resultat SaisieJournaux::lire(int16_t e, std::string& code, std::string& libelle, int16_t& piece) const
{
    code = m_ctx.TableJournaux[std::size_t(e)].Code;
    libelle = m_ctx.TableJournaux[std::size_t(e)].Libelle;
    piece = m_ctx.TableJournaux[std::size_t(e)].DernierePiece;
    return std::nullopt;
}
// The number after the last one: with 4 journals, 5. It is only computed, so an abandoned creation
// has nothing to undo.
int16_t SaisieJournaux::nouvelEnregistrement() const { return static_cast<int16_t>(m_ctx.NombreJournaux + 1); }
bool SaisieJournaux::peutAjouter() const { return PeutAjouterJournal(m_ctx); }
Resultat SaisieJournaux::utilise(int16_t e, bool& oui) const { return JournalUtilise(m_ctx, e, oui); }
Resultat SaisieJournaux::enregistrer(int16_t& e)
{
    return EnregistrerJournal(m_ctx, e, s(NouvelleReference->text()), s(Libelle->text()), s(Piece->text()));
}
Resultat SaisieJournaux::effacer(int16_t e) { return SupprimerJournal(m_ctx, e); }

// ---------------------------------------------------------------- sectors

SaisieSecteurs::SaisieSecteurs(Contexte& ctx, QWidget* parent)
    : SaisieCodes(ctx, {"SaisieSecteurs", "Saisie des secteurs", "InterroSecteur", "&Modifier", 2, false, true,
                        kToucheSecteurs, kMsgSecteurInconnuCode, 127},
                  parent)
{
}
Resultat SaisieSecteurs::index(const std::string& code, int16_t& e) const
{
    e = IndexSecteur(m_ctx, code);
    return std::nullopt;
}
Resultat SaisieSecteurs::lire(int16_t e, std::string& code, std::string& libelle, int16_t& piece) const
{
    code = m_ctx.TableSecteurs[std::size_t(e)].Code;
    libelle = m_ctx.TableSecteurs[std::size_t(e)].Libelle;
    piece = 0;
    return std::nullopt;
}
int16_t SaisieSecteurs::nouvelEnregistrement() const { return static_cast<int16_t>(m_ctx.NombreSecteurs + 1); }
bool SaisieSecteurs::peutAjouter() const { return PeutAjouterSecteur(m_ctx); }
// Sectors answer the selector with a rule of their own: PeutAjouterSecteur governs the Ajouter
// button and the "+" key, PeutCreerSecteur a creation asked for at opening.
bool SaisieSecteurs::peutCreerDepuisSelecteur() const { return PeutCreerSecteur(m_ctx); }
Resultat SaisieSecteurs::utilise(int16_t e, bool& oui) const { return SecteurUtilise(m_ctx, e, oui); }
Resultat SaisieSecteurs::enregistrer(int16_t& e)
{
    return EnregistrerSecteur(m_ctx, e, s(NouvelleReference->text()), s(Libelle->text()));
}
Resultat SaisieSecteurs::effacer(int16_t e) { return SupprimerSecteur(m_ctx, e); }
void SaisieSecteurs::apresChangement()
{
    if (HoteFenetres* principale = HotePrincipal()) principale->AfficherTitreFenetrePrincipale();
}

namespace {

// A printing window whose list of codes a change has made stale closes.
void fermerFenetre(const QString& nom)
{
    // Does nothing when there is no main window or when the named window is not open.
    if (HoteFenetres* principale = HotePrincipal())
        if (QWidget* f = principale->fenetreOuverte(nom)) f->close();
}

} // namespace

void SaisieJournaux::apresChangement() { fermerFenetre("ImpressionDesJournaux"); }
void SaisieComptesA::apresChangement() { fermerFenetre("ImpressionGrandLivreAnalyse"); }

// ---------------------------------------------------------------- analytic accounts

SaisieComptesA::SaisieComptesA(Contexte& ctx, QWidget* parent)
    : SaisieCodes(ctx, {"SaisieComptesA", "Saisie des comptes d'analyse", "InterroCompteA", "&Modifier", 3, false,
                        false, kToucheComptesA, kMsgCompteAInconnu, 120},
                  parent)
{
}
Resultat SaisieComptesA::index(const std::string& code, int16_t& e) const { return IndexCompteA(m_ctx, code, e); }
// Unlike the two kinds above, both texts come through calls that can fail. The first failure is
// returned and the label is then not read.
Resultat SaisieComptesA::lire(int16_t e, std::string& code, std::string& libelle, int16_t& piece) const
{
    piece = 0;
    if (Resultat r = ReferenceCompteA(m_ctx, e, code)) return r;
    return LibelleCompteA(m_ctx, e, libelle);
}
int16_t SaisieComptesA::nouvelEnregistrement() const { return static_cast<int16_t>(m_ctx.NombreComptesA + 1); }
Resultat SaisieComptesA::utilise(int16_t e, bool& oui) const { return CompteAUtilise(m_ctx, e, oui); }
Resultat SaisieComptesA::enregistrer(int16_t& e)
{
    return EnregistrerCompteA(m_ctx, e, s(NouvelleReference->text()), s(Libelle->text()));
}
Resultat SaisieComptesA::effacer(int16_t e) { return SupprimerCompteA(m_ctx, e); }
