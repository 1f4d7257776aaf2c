/*
 * Dialog that edits the purchase settings and insists on a first validation when they have never
 * been validated. The constructor builds the widgets, then loads the settings into them; valider
 * gathers the fields, has them checked and writes the record. The widget arrays share fixed ranks
 * on which the loops rely: accounts and sectors hold suppliers, recoverable VAT, then the five
 * payment modes, while journals hold purchases, then the modes. m_lue (settings read) and
 * m_configure (validated once) decide whether the window can save and whether it can be left
 * without saving.
 */
#include "tools/ui/configuration_achats.h"

#include "common/texte.h"
#include "ledger/comptes.h"
#include "platform/appel_noyau.h"
#include "platform/message_box.h"
#include "storage/catalogues.h"
#include "storage/contexte.h"
#include "storage/passage.h"
#include "tools/achats.h"
#include "tools/ui/champs_achats.h"

#include <QCheckBox>
#include <QCloseEvent>
#include <QGridLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QTimer>
#include <QToolButton>
#include <QVBoxLayout>

namespace {

constexpr int kMsgPremiereConfiguration = 136;
// Bare text number; valider adds kDebutMessagesHP2 to recognise the same text in an error.
constexpr int kTexteCompteFournisseurs = 112;

QString codeTable(const std::string& code) { return enQ(droiteSansBlancs(code)); }

} // namespace

ConfigurationAchats::ConfigurationAchats(Contexte& ctx, QWidget* parent) : QDialog(parent), m_ctx(ctx)
{
    setObjectName(QStringLiteral("ConfigurationAchats"));
    setWindowTitle(QStringLiteral("Configuration de la saisie rapide des achats"));
    // The widgets must exist before charger fills them, and their signals are already connected by
    // then, so the filling itself runs the change handlers.
    construire();
    charger();
}

// Creates the fields, lays them out, chains the tab order and connects the handlers last, so that
// nothing reacts while the window is being put together.
void ConfigurationAchats::construire()
{
    // Object names carry the rank in brackets: rang("Compte", 3) gives "Compte(3)".
    const auto rang = [](const char* base, int i) { return QStringLiteral("%1(%2)").arg(QString::fromLatin1(base)).arg(i); };
    // Indexed by account rank, so payment mode n stands at n + 1.
    const QString lignes[7] = {QStringLiteral("fournisseurs"), QStringLiteral("TVA récupérable"), QStringLiteral("mode 1"),
                               QStringLiteral("mode 2"), QStringLiteral("mode 3"), QStringLiteral("mode 4"),
                               QStringLiteral("mode 5")};
    for (int i = 0; i < 7; ++i) {
        const ChampCode c = CreerChampCode(m_ctx, this, rang("Compte", i), QStringLiteral("Compte ") + lignes[i],
                                           kToucheComptesG, kRechercheComptesDetail, 8, 110);
        Compte[std::size_t(i)] = c.zone;
        InterroCompte[std::size_t(i)] = c.bouton;
        const ChampCode s = CreerChampCode(m_ctx, this, rang("LeSecteur", i), QStringLiteral("Secteur ") + lignes[i],
                                           kToucheSecteurs, kRechercheAucune, 2, 50);
        LeSecteur[std::size_t(i)] = s.zone;
        InterroSecteur[std::size_t(i)] = s.bouton;
    }
    for (int i = 0; i < 6; ++i) {
        // Journals have no VAT row, hence the shift by one: journal 1 takes lignes[2], "mode 1".
        const ChampCode j = CreerChampCode(m_ctx, this, rang("LeJournal", i),
                                           QStringLiteral("Journal ") + (i == 0 ? QStringLiteral("des achats") : lignes[i + 1]),
                                           kToucheJournaux, kRechercheAucune, 2, 50);
        LeJournal[std::size_t(i)] = j.zone;
        InterroJournal[std::size_t(i)] = j.bouton;
    }
    for (int i = 0; i < 5; ++i) {
        auto* l = new QLineEdit(this);
        l->setObjectName(rang("LibelleReglt", i));
        l->setAccessibleName(QStringLiteral("Libellé ") + lignes[i + 2]);
        l->setMaxLength(12);
        l->setMinimumWidth(120);
        SelectionnerAuFocus(l);
        LibelleReglt[std::size_t(i)] = l;
    }
    Check_TVA = new QCheckBox(QStringLiteral("Assujettissement à la TVA"), this);
    Check_TVA->setObjectName(QStringLiteral("Check_TVA"));
    InfoComptable = EtiquetteInfo(this, "InfoComptable", QStringLiteral("Information comptable"));
    Valider = new QPushButton(QStringLiteral("&Valider"), this);
    Valider->setObjectName(QStringLiteral("Valider"));
    Abandonner = new QPushButton(QStringLiteral("A&bandonner"), this);
    Abandonner->setObjectName(QStringLiteral("Abandonner"));
    Valider->setAutoDefault(false);
    Abandonner->setAutoDefault(false);

    // The layout is made without a parent; the grid that receives it through addLayout takes it
    // over.
    const auto paire = [](const ChampCode& c) {
        auto* h = new QHBoxLayout;
        h->setSpacing(2);
        h->addWidget(c.zone);
        h->addWidget(c.bouton);
        return h;
    };
    const auto champ = [&](QLineEdit* z, QToolButton* b) { return paire(ChampCode{z, b}); };
    const auto etiquette = [this](const QString& texte, QWidget* buddy) {
        auto* l = new QLabel(texte, this);
        l->setBuddy(buddy);
        return l;
    };

    auto* racine = new QVBoxLayout(this);
    auto* haut = new QGridLayout;
    haut->addWidget(etiquette(QStringLiteral("Compte fournisseurs et secteur"), Compte[0]), 0, 0);
    haut->addLayout(champ(Compte[0], InterroCompte[0]), 0, 1);
    haut->addLayout(champ(LeSecteur[0], InterroSecteur[0]), 0, 2);
    haut->addWidget(etiquette(QStringLiteral("Compte TVA récupérable et secteur"), Compte[1]), 1, 0);
    haut->addLayout(champ(Compte[1], InterroCompte[1]), 1, 1);
    haut->addLayout(champ(LeSecteur[1], InterroSecteur[1]), 1, 2);
    haut->addWidget(etiquette(QStringLiteral("Journal des achats"), LeJournal[0]), 2, 0);
    haut->addLayout(champ(LeJournal[0], InterroJournal[0]), 2, 1);
    haut->setColumnStretch(3, 1);
    racine->addLayout(haut);

    auto* modes = new QGroupBox(QStringLiteral("Modes de règlement"), this);
    auto* grille = new QGridLayout(modes);
    grille->addWidget(new QLabel(QStringLiteral("Libellé"), modes), 0, 0);
    grille->addWidget(new QLabel(QStringLiteral("Compte"), modes), 0, 1);
    grille->addWidget(new QLabel(QStringLiteral("Sc."), modes), 0, 2);
    grille->addWidget(new QLabel(QStringLiteral("Jrnl"), modes), 0, 3);
    // One mode takes three different ranks: for the third mode (i = 2) they are label 2, account
    // and sector 4, journal 3.
    for (int i = 0; i < 5; ++i) {
        grille->addWidget(LibelleReglt[std::size_t(i)], i + 1, 0);
        grille->addLayout(champ(Compte[std::size_t(i + 2)], InterroCompte[std::size_t(i + 2)]), i + 1, 1);
        grille->addLayout(champ(LeSecteur[std::size_t(i + 2)], InterroSecteur[std::size_t(i + 2)]), i + 1, 2);
        grille->addLayout(champ(LeJournal[std::size_t(i + 1)], InterroJournal[std::size_t(i + 1)]), i + 1, 3);
    }
    auto* note = new QLabel(QStringLiteral("Par défaut, chaque fournisseur reprend le dernier mode de règlement choisi pour lui."), modes);
    note->setWordWrap(true);
    grille->addWidget(note, 6, 0, 1, 4);
    racine->addWidget(modes);
    racine->addWidget(Check_TVA);
    racine->addWidget(InfoComptable);
    auto* bas = new QHBoxLayout;
    bas->addStretch();
    bas->addWidget(Valider);
    bas->addWidget(Abandonner);
    racine->addLayout(bas);

    // Tab order: the first three rows, then each payment mode row.
    QWidget* ordre[] = {Compte[0], LeSecteur[0], Compte[1], LeSecteur[1], LeJournal[0]};
    QWidget* precedent = nullptr;
    // Links each field to the one before it; the first call only records its field. The order of
    // the calls is thus the tab order, and the search buttons, which refuse the focus, are left
    // out.
    const auto suivant = [&](QWidget* w) {
        if (precedent) setTabOrder(precedent, w);
        precedent = w;
    };
    for (QWidget* w : ordre) suivant(w);
    for (int i = 0; i < 5; ++i) {
        suivant(LibelleReglt[std::size_t(i)]);
        suivant(Compte[std::size_t(i + 2)]);
        suivant(LeSecteur[std::size_t(i + 2)]);
        suivant(LeJournal[std::size_t(i + 1)]);
    }
    suivant(Check_TVA);
    suivant(Valider);
    suivant(Abandonner);

    for (int i = 0; i < 7; ++i) {
        QLineEdit* c = Compte[std::size_t(i)];
        // Typing and regaining the focus both look the account up again; only the focus path
        // passes silencieux.
        connect(c, &QLineEdit::textChanged, this, [this, i] { compteChange(i); });
        SelectionnerAuFocus(c, [this, i] { compteChange(i, true); });
        QLineEdit* s = LeSecteur[std::size_t(i)];
        // Index 0 stands for a code not found and empties the label. Running on focus too, it
        // makes InfoComptable describe the field the user is in.
        const auto secteur = [this, s] {
            const int16_t k = IndexSecteur(m_ctx, deQ(s->text()));
            InfoComptable->setText(k ? codeTable(m_ctx.TableSecteurs[std::size_t(k)].Libelle) : QString());
        };
        connect(s, &QLineEdit::textChanged, this, secteur);
        SelectionnerAuFocus(s, secteur);
    }
    for (int i = 0; i < 6; ++i) {
        QLineEdit* j = LeJournal[std::size_t(i)];
        // The label is cleared first, so an unknown journal leaves no earlier text showing.
        const auto journal = [this, j] {
            InfoComptable->clear();
            const int16_t k = IndexJournal(m_ctx, deQ(j->text()));
            if (k) InfoComptable->setText(codeTable(m_ctx.TableJournaux[std::size_t(k)].Libelle));
        };
        connect(j, &QLineEdit::textChanged, this, journal);
        SelectionnerAuFocus(j, journal);
    }
    connect(Valider, &QPushButton::clicked, this, &ConfigurationAchats::valider);
    // Goes past the reject override, whose only test is whether this button is enabled; a disabled
    // button sends no click.
    connect(Abandonner, &QPushButton::clicked, this, [this] { QDialog::reject(); });
}

// Fills the window from the stored settings. m_lue is set only once the read has succeeded, and
// valider does nothing without it.
void ConfigurationAchats::charger()
{
    Enr_ConfigAchats config;
    SaisieConfigurationAchats s;
    if (!lireParNoyau(this, m_ctx, [&]() -> Resultat {
            if (Resultat r = LireConfigurationAchats(m_ctx, config)) return r;
            s = SaisieDeConfigurationAchats(m_ctx, config);
            return std::nullopt;
        })) {
        // Not "never configured": the settings on disk are unknown. Nothing
        // is validated over them, and the window can be left.
        Valider->setEnabled(false);
        return;
    }
    m_lue = true;
    m_configure = config.Configure == "O";
    {
        // The sectors that the accounts impose: a chart that cannot be read is said once.
        VeilleLectures veille(m_ctx);
        // The account goes first: its change runs compteChange, which may fill and lock the
        // sector. The sector text set next is the loaded one, and the lock stays.
        for (std::size_t i = 0; i < 7; ++i) {
            Compte[i]->setText(enQ(s.comptes[i]));
            LeSecteur[i]->setText(enQ(s.secteurs[i]));
        }
        if (Resultat r = veille.echec()) AfficherErreur(this, m_ctx, *r);
    }
    for (std::size_t i = 0; i < 6; ++i) LeJournal[i]->setText(enQ(s.journaux[i]));
    for (std::size_t i = 0; i < 5; ++i) LibelleReglt[i]->setText(enQ(s.libelles[i]));
    Check_TVA->setChecked(s.assujettiTVA);
    // The assignments above ran the handlers, which left the text of some field in the label.
    InfoComptable->clear();
}

// Shows the text of the account typed in row i and, when that account has a sector of its own,
// writes it into the row's sector field and locks it.
void ConfigurationAchats::compteChange(int i, bool silencieux)
{
    // A chart that cannot be read is said: the box then imposes nothing, and the save looks it up again.
    CompteGSaisi lu;
    const auto lire = [&] { return LireCompteGSaisi(m_ctx, deQ(Compte[std::size_t(i)]->text()), lu); };
    // After a failed read the result is emptied, so the code below takes the path of an unknown
    // account.
    if (!lireAuChangement(this, m_ctx, lire, !silencieux)) lu = CompteGSaisi{};
    InfoComptable->setText(enQ(lu.texte));
    QLineEdit* secteur = LeSecteur[std::size_t(i)];
    // Unlocked at each change, because the account typed before may have locked the field.
    secteur->setEnabled(true);
    InterroSecteur[std::size_t(i)]->setEnabled(true);
    // Without a known account the sector stays editable and keeps its text.
    if (lu.index == 0) return;
    const Enr_CompteGeneral& c = lu.compte;
    // Guards the table access as well: with 3 sectors, a value of 0 or 4 imposes nothing and the
    // user chooses.
    if (c.Secteur > 0 && c.Secteur <= m_ctx.NombreSecteurs) {
        // If this changes the text, the sector's own handler runs and the label then shows the
        // sector instead of the account.
        secteur->setText(codeTable(m_ctx.TableSecteurs[std::size_t(c.Secteur)].Code));
        secteur->setEnabled(false);
        InterroSecteur[std::size_t(i)]->setEnabled(false);
    }
}

// Collects the fields, checks them against a freshly read record, then writes it. A failure at any
// step returns with the window still open and the entries untouched.
void ConfigurationAchats::valider()
{
    if (!m_lue) return;
    SaisieConfigurationAchats s;
    for (std::size_t i = 0; i < 7; ++i) {
        s.comptes[i] = deQ(Compte[i]->text());
        s.secteurs[i] = deQ(LeSecteur[i]->text());
    }
    for (std::size_t i = 0; i < 6; ++i) s.journaux[i] = deQ(LeJournal[i]->text());
    for (std::size_t i = 0; i < 5; ++i) s.libelles[i] = deQ(LibelleReglt[i]->text());
    s.assujettiTVA = Check_TVA->isChecked();
    Enr_ConfigAchats config;
    // This record goes through the check and is the only thing handed to the write, so the entries
    // in s reach the disk by way of the check.
    if (!appelerNoyau(this, m_ctx, [&] { return LireConfigurationAchats(m_ctx, config); })) return;
    ChampConfiguration fautif;
    if (Resultat r = VerifierSaisieConfigurationAchats(m_ctx, s, config, &fautif)) {
        // The supplier account text is shown in a box of its own; other errors go through
        // AfficherErreur.
        if (r->message == kDebutMessagesHP2 + kTexteCompteFournisseurs)
            AfficherBoiteMessage(this, TexteMessageQ(m_ctx, kTexteCompteFournisseurs), 16, QString());
        else
            AfficherErreur(this, m_ctx, *r);
        // The check names the faulty field by kind and rank, the ranks being those of the widget
        // arrays; whatever is neither account nor sector is taken as a journal.
        QLineEdit* champ = fautif.zone == ChampConfiguration::Zone::Compte  ? Compte[std::size_t(fautif.indice)]
                           : fautif.zone == ChampConfiguration::Zone::Secteur ? LeSecteur[std::size_t(fautif.indice)]
                                                                             : LeJournal[std::size_t(fautif.indice)];
        champ->setFocus();
        return;
    }
    if (!appelerNoyau(this, m_ctx, [&] { return EcrireConfigurationAchats(m_ctx, config); })) return;
    // Set only after the write has succeeded, just before the dialog closes as accepted.
    m_configure = true;
    accept();
}

void ConfigurationAchats::showEvent(QShowEvent* evenement)
{
    QDialog::showEvent(evenement);
    // A dialog can be shown several times; what follows belongs to the first time only.
    if (!m_premiereActivation) return;
    m_premiereActivation = false;
    if (m_configure || !m_lue) return;
    // Never validated: the user is told, and can leave only by validating.
    Abandonner->setEnabled(false);
    // Delayed until the event loop runs again, so that the message does not hold up the showing of
    // the window.
    QTimer::singleShot(0, this, [this] { AfficherMessage(this, m_ctx, kMsgPremiereConfiguration); });
}

void ConfigurationAchats::closeEvent(QCloseEvent* evenement)
{
    // After a successful validation the button is still disabled; the result test lets that
    // closing through.
    if (!Abandonner->isEnabled() && result() != QDialog::Accepted) {
        evenement->ignore();
        return;
    }
    QDialog::closeEvent(evenement);
}

void ConfigurationAchats::reject()
{
    if (!Abandonner->isEnabled()) return;   // Escape, like the close box, waits for a validation
    QDialog::reject();
}

// Gives the caller Accepted only when validated settings exist, either found on disk or validated
// now in the dialog. An unreadable record counts as Rejected.
int VerifierConfigurationAchats(Contexte& ctx, QWidget* parent)
{
    Enr_ConfigAchats config;
    if (!appelerNoyau(parent, ctx, [&] { return LireConfigurationAchats(ctx, config); })) return QDialog::Rejected;
    if (config.Configure == "O") return QDialog::Accepted;
    ConfigurationAchats fenetre(ctx, parent);
    // The constructor has read the settings again; if that read failed, the dialog could not
    // validate, so it is not opened.
    return fenetre.lue() ? fenetre.exec() : int(QDialog::Rejected);
}
