/*
 * Shows the lines of one general account and letters them, one at a time or automatically. A
 * change in Numero runs choisirCompte, which resolves m_compte and shows the balances; rechercher
 * turns the state of the boxes into criteria and refills m_rangs and the grid, where row n is
 * m_rangs[n - 1]. The lettering commands work on m_rangs and m_etat, which keeps the current
 * letter, the lettered balance and the counters between calls, then redraw column 8 of the rows
 * they changed. The letter lives both in the Lettre box and in m_etat, and the commands carry it
 * across before and after their work.
 */
#include "ledger/ui/grand_livre_ecr.h"

#include "common/texte.h"
#include "ledger/comptes.h"
#include "ledger/ui/fenetres_plan.h"
#include "ledger/ui/feuille_popup_menus.h"
#include "ledger/ui/grille_consultation.h"
#include "platform/fenetres.h"
#include "platform/grille.h"
#include "platform/appel_noyau.h"
#include "platform/message_box.h"
#include "platform/outils_grille.h"
#include "platform/passage_fenetres.h"
#include "platform/recherche_par_touche.h"
#include "platform/taille_minimale.h"
#include "storage/contexte.h"
#include "storage/passage.h"
#include "storage/registre.h"

#include <QApplication>
#include <QCheckBox>
#include <QComboBox>
#include <QGridLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QMdiArea>
#include <QPushButton>
#include <QVBoxLayout>

#include <algorithm>

namespace {

QString q(const std::string& s) { return QString::fromStdString(s); }
std::string s(const QString& t) { return t.toStdString(); }

} // namespace

Grand_LivreEcr::Grand_LivreEcr(Contexte& ctx, QWidget* parent)
    : QWidget(parent), m_ctx(ctx), m_etat(std::make_unique<EtatLettrage>())
{
    setObjectName("Grand_LivreEcr");
    setWindowTitle("Consultation des comptes généraux - Lettrage - Rapprochement bancaire");
    if (auto* menus = Feuille_PopUpMenus::instance()) setWindowIcon(menus->icone("IconeGrandLivre"));
    construire();
    for (int p = 1; p <= NombrePeriodesExercice(m_ctx); ++p) ListeDesMois->addItem(q(LibellePeriode(m_ctx, p)));
    ListeDesMois->setCurrentIndex(0);
    EcrituresExerciceAnterieur->setEnabled(m_ctx.NumeroExercice > 1);
    for (QPushButton* b : {OK, Imprimer, Enlever, LettrageAutomatique}) b->setEnabled(false);
    // The starting state is lettered lines left out and no breakdown; repartitionChangee comes
    // back to it when the breakdown is unticked.
    SEL->setChecked(true);
    enregistrerGrilleListe(this, "Grand_LivreEcr", "ListeEcritures", [this] { vider(); });
    TaillerFenetreConsultation(this, 9300, 4300);
    largeurs();
}

Grand_LivreEcr::~Grand_LivreEcr()
{
    IndiquerStatut(m_ctx, 57, false);
    // Withdraws the grid registered in the constructor, as its callback holds this.
    retirerGrillesListe(this);
}

void Grand_LivreEcr::construire()
{
    Numero = MajusculesConsultation(new QLineEdit(this));
    Numero->setObjectName("Numero");
    Numero->setMaxLength(8);
    InterroCompteG = new QPushButton(this);
    InterroCompteG->setObjectName("InterroCompteG");
    InterroCompteG->setAccessibleName("Rechercher un compte général");
    if (auto* menus = Feuille_PopUpMenus::instance()) InterroCompteG->setIcon(menus->icone("Chercher"));
    else InterroCompteG->setText("...");
    ListeDesMois = new QComboBox(this);
    ListeDesMois->setObjectName("ListeDesMois");
    Check_RepartitionParCompte = new QCheckBox("Répartir par comptes analytiques", this);
    Check_RepartitionParCompte->setObjectName("Check_RepartitionParCompte");
    Lettre = MajusculesConsultation(new QLineEdit(this));
    Lettre->setObjectName("Lettre");
    Lettre->setMaxLength(3);
    Solde = new QLabel(this);
    Solde->setObjectName("Solde");
    SoldeLettrage = new QLabel(this);
    SoldeLettrage->setObjectName("SoldeLettrage");
    SEL = new QCheckBox("&Sans (toutes) les écritures lettrées", this);
    SEL->setObjectName("SEL");
    EcrituresExerciceAnterieur = new QCheckBox("Mouvements des e&xercices antérieurs", this);
    EcrituresExerciceAnterieur->setObjectName("EcrituresExerciceAnterieur");
    LettrageAutomatique = new QPushButton("&Auto", this);
    LettrageAutomatique->setObjectName("LettrageAutomatique");
    Enlever = new QPushButton("&Enlever écr. lettrées", this);
    Enlever->setObjectName("Enlever");
    OK = new QPushButton("&OK", this);
    OK->setObjectName("OK");
    Imprimer = new QPushButton("Imprimer", this);
    Imprimer->setObjectName("Imprimer");
    Quitter = new QPushButton("Fermer", this);
    Quitter->setObjectName("Quitter");
    ListeEcritures = new Grille(this);
    ListeEcritures->setObjectName("ListeEcritures");
    ListeEcritures->setAccessibleName("Lignes du compte");
    PreparerGrilleConsultation(*ListeEcritures, "CA", "Solde Db", {750, 900, 300, 750, 450});
    // Both callbacks run later: the first needs CadreCompte, which is created just below.
    SuivreConsultation(m_ctx, *this, *ListeEcritures, [this] { return CadreCompte->title(); }, [this] { activer(); });

    CadreCompte = new QGroupBox(this);
    CadreCompte->setObjectName("CadreCompte");
    auto* g = new QGridLayout(CadreCompte);
    auto* lNumero = new QLabel("&N° de compte", CadreCompte);
    lNumero->setBuddy(Numero);
    auto* lMois = new QLabel("A &partir de", CadreCompte);
    lMois->setBuddy(ListeDesMois);
    auto* lLettre = new QLabel("&Lettres", CadreCompte);
    lLettre->setBuddy(Lettre);
    g->addWidget(lNumero, 0, 0);
    g->addWidget(Numero, 0, 1);
    g->addWidget(InterroCompteG, 0, 2);
    g->addWidget(lMois, 0, 3);
    g->addWidget(ListeDesMois, 0, 4);
    g->addWidget(Check_RepartitionParCompte, 0, 5);
    g->addWidget(lLettre, 1, 0);
    g->addWidget(Lettre, 1, 1);
    g->addWidget(SEL, 1, 3, 1, 2);
    g->addWidget(EcrituresExerciceAnterieur, 1, 5);
    g->addWidget(Solde, 2, 0, 1, 3);
    g->addWidget(SoldeLettrage, 2, 3, 1, 3);
    g->setColumnStretch(5, 1);

    auto* Cadre4 = new QGridLayout;
    Cadre4->addWidget(OK, 0, 0);
    Cadre4->addWidget(Imprimer, 0, 1);
    Cadre4->addWidget(LettrageAutomatique, 1, 0);
    Cadre4->addWidget(Enlever, 1, 1);
    Cadre4->addWidget(Quitter, 2, 1);
    auto* haut = new QHBoxLayout;
    haut->addWidget(CadreCompte, 1);
    haut->addLayout(Cadre4);
    auto* principal = new QVBoxLayout(this);
    principal->addLayout(haut);
    principal->addWidget(ListeEcritures, 1);

    connect(Numero, &QLineEdit::textChanged, this, &Grand_LivreEcr::choisirCompte);
    connect(SEL, &QCheckBox::toggled, this, [this] { vider(); });
    // The toggled signal also fires when code changes the box, and choisirCompte and
    // repartitionChangee count on that to keep SEL and the month list in step.
    connect(EcrituresExerciceAnterieur, &QCheckBox::toggled, this, &Grand_LivreEcr::anterieursChange);
    connect(Check_RepartitionParCompte, &QCheckBox::toggled, this, &Grand_LivreEcr::repartitionChangee);
    connect(OK, &QPushButton::clicked, this, &Grand_LivreEcr::rechercher);
    connect(Quitter, &QPushButton::clicked, this, [this] { FermerFenetreConsultation(this); });
    connect(LettrageAutomatique, &QPushButton::clicked, this, &Grand_LivreEcr::lettrageAutomatique);
    connect(Enlever, &QPushButton::clicked, this, &Grand_LivreEcr::enlever);
    connect(Imprimer, &QPushButton::clicked, this, &Grand_LivreEcr::imprimer);
    connect(InterroCompteG, &QPushButton::clicked, this, [this] {
        Numero->setFocus();
        if (RechercherPourChamp(m_ctx, Numero, kToucheComptesG, kRechercheComptesDetail))
            focusNextChild();
    });
    // Keeps m_etat->lettre equal to the box for changes made by code as well as by typing:
    // clearing the box clears the letter in m_etat, and lettrageAutomatique relies on this for the
    // letter it proposes.
    connect(Lettre, &QLineEdit::textChanged, this, [this](const QString& t) { m_etat->lettre = s(t); });
    connect(ListeEcritures, &Grille::doubleClicLigne, this, &Grand_LivreEcr::basculer);
    connect(ListeEcritures, &Grille::toucheLigne, this, [this](int touche, int ligne) {
        if (touche == Qt::Key_Space) basculer(ligne);
    });
    connect(ListeEcritures, &Grille::clicLien, this, &Grand_LivreEcr::clicLien);
    connect(ListeEcritures, &Grille::boutonSouris, this, [this](Qt::MouseButton b, int ligne, int, QPoint p) {
        if (b == Qt::RightButton) menuLigne(ligne, p);
    });
}

// Drops the rows only: the letter, the lettered balance and the counters in m_etat stay.
void Grand_LivreEcr::vider()
{
    ListeEcritures->Vider();
    m_rangs.clear();
}

// Resolves the typed number and shows the account's balances without loading a line. It also
// clears the letter, so a caller that wants to keep it has to save it first, as activer does.
void Grand_LivreEcr::choisirCompte()
{
    for (QPushButton* b : {OK, Imprimer, Enlever, LettrageAutomatique}) b->setEnabled(false);
    Lettre->clear();
    Solde->clear();
    SoldeLettrage->clear();
    m_soldeDuCompte = 0.0;
    vider();
    // A chart that cannot be read is said, never taken for no account.
    m_compte = 0;
    std::string titre;
    int32_t numeroCompte = 0;
    const bool lu = appelerNoyau(this, m_ctx, [&]() -> Resultat {
        if (Resultat r = IndexCompteGSaisi(m_ctx, s(Numero->text()), m_compte)) return r;
        if (Resultat r = NumeroLibelleCompteG(m_ctx, m_compte, titre)) return r;
        return NumeroCompteG(m_ctx, m_compte, numeroCompte);
    });
    // The index may have been found before the title or the number failed; it is dropped, so that
    // the window does not work on an account it could not fully read.
    if (!lu) m_compte = 0;
    CadreCompte->setTitle(q(titre));
    // Unticked for each new account, then ticked again below where it applies. Each real change
    // runs anterieursChange, which clears the lettered balance, so that balance can only be shown
    // further down.
    EcrituresExerciceAnterieur->setChecked(false);
    if (m_compte == 0) return;
    // Earlier years only exist from the second year on.
    const std::string numero = std::to_string(numeroCompte);
    // The first digit decides: from the second year on, account 411000 starts with '4' and gets
    // the box ticked, while 607000 starts with '6' and does not. Ticking it also ticks SEL and
    // goes back to the first period, through anterieursChange.
    if (!Check_RepartitionParCompte->isChecked() && numero[0] < '6' && m_ctx.NumeroExercice > 1)
        EcrituresExerciceAnterieur->setChecked(true);
    OK->setEnabled(true);
    OK->setDefault(true);
    Imprimer->setEnabled(true);
    // The account is valid by now, so the buttons stay enabled even if its balance cannot be read;
    // only the balance labels stay blank.
    if (!appelerNoyau(this, m_ctx, [&] {
            return SoldePeriodes(m_ctx, Fic_SoldesGeneraux, m_compte, m_ctx.SecteurCourant, 0, 12, m_soldeDuCompte);
        }))
        return;
    Solde->setText(q("Solde au " + m_ctx.ExerciceCourant.DateFin + " : "
                     + TexteMontantDevise(m_ctx, m_soldeDuCompte, kFormatMontant)));
    SoldeLettrage->clear();
    // With earlier years included, the lettered balance stays blank here; rechercher shows one if
    // its result carries it.
    if (EcrituresExerciceAnterieur->isChecked()) return;
    if (appelerNoyau(this, m_ctx, [&] {
            return SoldeLettre(m_ctx, Fic_SoldesGeneraux, m_compte, m_ctx.SecteurCourant, m_etat->soldeLignesLettrees);
        }))
        afficherSoldeLettrage();
}

// Formats the figure held in m_etat and computes nothing.
void Grand_LivreEcr::afficherSoldeLettrage()
{
    SoldeLettrage->setText(
        q("Solde lettrage : " + TexteMontantDevise(m_ctx, m_etat->soldeLignesLettrees, kFormatMontant)));
}

// Including earlier years forces SEL on and the first period. Unticking leaves SEL as it is and
// frees the month list only if the breakdown does not hold it too.
void Grand_LivreEcr::anterieursChange(bool coche)
{
    vider();
    SoldeLettrage->clear();
    if (coche) {
        SEL->setChecked(true);
        ListeDesMois->setCurrentIndex(0);
    }
    ListeDesMois->setEnabled(!coche && !Check_RepartitionParCompte->isChecked());
}

// The breakdown excludes earlier years, the SEL filter, the removal of lettered rows and the
// choice of a month, so each is reset as well as disabled: rechercher reads the boxes even when
// they are disabled.
void Grand_LivreEcr::repartitionChangee(bool coche)
{
    vider();
    if (coche) {
        EcrituresExerciceAnterieur->setChecked(false);
        EcrituresExerciceAnterieur->setEnabled(false);
        SEL->setChecked(false);
        SEL->setEnabled(false);
        Enlever->setEnabled(false);
        ListeDesMois->setCurrentIndex(0);
        ListeDesMois->setEnabled(false);
        if (m_compte != 0) afficherSoldeLettrage();
    } else {
        // No need to test the earlier years box: it was unticked on the way in, and choisirCompte
        // does not tick it while the breakdown is on.
        ListeDesMois->setEnabled(true);
        EcrituresExerciceAnterieur->setEnabled(m_ctx.NumeroExercice > 1);
        SEL->setEnabled(true);
        SEL->setChecked(true);
        Enlever->setEnabled(true);
    }
}

// Gathers the criteria, builds the result aside and moves it in on success. When the build fails,
// the list stays empty and the labels keep their former text.
void Grand_LivreEcr::rechercher()
{
    if (m_compte == 0) return;
    OK->setFocus();
    CriteresConsultation c;
    c.compte = m_compte;
    c.periode = ListeDesMois->currentIndex() + 1;
    c.sansLettrees = SEL->isChecked();
    c.anterieurs = EcrituresExerciceAnterieur->isChecked();
    c.repartition = Check_RepartitionParCompte->isChecked();
    c.lettre = s(Lettre->text());
    Consultation res;
    QApplication::setOverrideCursor(Qt::WaitCursor);
    vider();
    // The counters passed here are those of m_etat, which lettrageAutomatique later uses to
    // propose a letter.
    const bool ok = appelerNoyau(
        this, m_ctx, [&] { return ConstruireConsultation(m_ctx, c, res, m_etat->compteurs); });
    QApplication::restoreOverrideCursor();
    if (!ok) return;
    m_soldeDuCompte = res.soldeDuCompte;
    m_rangs = std::move(res.rangs);
    RemplirGrilleConsultation(m_ctx, *ListeEcritures, m_rangs);
    largeurs();   // for the amounts it holds
    // The lettered balance may be absent from the result; the figure already in m_etat and on the
    // label is then kept.
    if (res.soldeLignesLettrees) {
        m_etat->soldeLignesLettrees = *res.soldeLignesLettrees;
        afficherSoldeLettrage();
    }
    // The comparison spares an unchanged box, where setText would still move the cursor and drop
    // the undo history. A different letter reaches m_etat through textChanged.
    if (Lettre->text() != q(res.lettre)) Lettre->setText(q(res.lettre));
    Imprimer->setEnabled(true);
    // Lettering needs loaded rows, so this button is enabled here and not in choisirCompte.
    LettrageAutomatique->setEnabled(true);
    Enlever->setEnabled(!Check_RepartitionParCompte->isChecked());
    ListeEcritures->setFocus();
}

// Copies the letter column from m_rangs to the grid. There is no range check: ligne must lie
// between 1 and the size of m_rangs.
void Grand_LivreEcr::afficherRang(int ligne)
{
    ListeEcritures->DefinirTexte(8, ligne, q(m_rangs[std::size_t(ligne - 1)].colonne(8)));
}

// Changes the lettering of one row, with the letter in the box. The call can succeed without
// changing anything, which fait tells; the display is then left alone. It may also change the
// letter in m_etat, hence the copy back into the box at the end.
void Grand_LivreEcr::basculer(int ligne)
{
    if (ligne < 1 || std::size_t(ligne) > m_rangs.size()) return;
    bool fait = false;
    m_etat->lettre = s(Lettre->text());
    const bool ok = appelerNoyau(this, m_ctx, [&] {
        return BasculerLettrage(m_ctx, *m_etat, m_rangs[std::size_t(ligne - 1)], fait);
    });
    if (!ok || !fait) return;
    afficherRang(ligne);
    afficherSoldeLettrage();
    if (Lettre->text() != q(m_etat->lettre)) Lettre->setText(q(m_etat->lettre));
}

void Grand_LivreEcr::lettrageAutomatique()
{
    if (SaisieEnCoursActive(m_ctx) || m_rangs.empty()) return;
    m_etat->lettre = s(Lettre->text());
    // A blank letter is replaced before the menu opens by the one the counters give. Only the box
    // is set: textChanged carries the letter into m_etat, where the lettering call reads it.
    if (droiteSansBlancs(m_etat->lettre).empty()) Lettre->setText(q(ProchainLettrage(m_etat->compteurs)));
    m_ctx.CommandeFeuille.clear();
    Feuille_PopUpMenus& menus = Feuille_PopUpMenus::charger(m_ctx);
    const QString balise = menus.afficher(menus.menu("Lettrage_auto"), QCursor::pos());
    const std::optional<CommandeLettrage> commande = CommandeDeBalise(s(balise));
    // Without a command nothing is lettered, but a letter proposed above stays in the box.
    if (commande) {
        QApplication::setOverrideCursor(Qt::WaitCursor);
        ListeEcritures->SuspendreAffichage();
        std::vector<std::size_t> changes;
        // The leading :: is required: inside the class the bare name means the button, which hides
        // the function.
        const Resultat r = ::LettrageAutomatique(m_ctx, *m_etat, m_rangs, *commande, changes);
        // The changed rows are redrawn even when r holds an error, so that rows lettered before
        // the failure show it. The entries of changes are indexes from 0: index 4 is grid row 5.
        for (const std::size_t i : changes) afficherRang(int(i) + 1);
        ListeEcritures->ReprendreAffichage();
        QApplication::restoreOverrideCursor();
        afficherSoldeLettrage();
        if (Lettre->text() != q(m_etat->lettre)) Lettre->setText(q(m_etat->lettre));
        // Said last, once drawing and the cursor are back to normal.
        if (r) AfficherErreur(this, m_ctx, *r);
    }
    m_ctx.CommandeFeuille.clear();
}

// Takes lettered rows off the list without touching the files. Each turn removes the same row from
// both sides, for example grid row 5 and m_rangs[4]; working from the end keeps the lower row
// numbers valid for the turns that follow.
void Grand_LivreEcr::enlever()
{
    ListeEcritures->SuspendreAffichage();
    for (int ligne = int(m_rangs.size()); ligne >= 1; --ligne)
        if (!m_rangs[std::size_t(ligne - 1)].colonne(8).empty()) {
            ListeEcritures->SupprimerLigne(ligne);
            m_rangs.erase(m_rangs.begin() + (ligne - 1));
        }
    ListeEcritures->ReprendreAffichage();
}

// Gives the line and its entry for a grid row. On false a read error has already been shown or
// there was nothing to open, so callers return without a message.
bool Grand_LivreEcr::lireLigne(int ligne, Enr_Ecriture& e, Enr_LigneEcriture& l)
{
    if (ligne < 1 || std::size_t(ligne) > m_rangs.size()) return false;
    const RangConsultation& r = m_rangs[std::size_t(ligne - 1)];
    // Lines of earlier years offer neither the entry nor its menu.
    if (r.ligne == 0 || r.annee != m_ctx.NumeroExercice) return false;
    // A read that fails is said, the file named: only a row without a line
    // of this year is passed over without a word.
    return appelerNoyau(this, m_ctx, [&]() -> Resultat {
        if (Resultat lu = m_ctx.fichier(Fic_LignesEcritures).lire(r.ligne, l)) return lu;
        return m_ctx.fichier(Fic_Ecritures).lire(l.Ecriture, e);
    });
}

void Grand_LivreEcr::clicLien(int colonne, int ligne)
{
    if (ligne < 1) return;
    if (colonne == 1) {
        Enr_Ecriture e;
        Enr_LigneEcriture l;
        if (!lireLigne(ligne, e, l)) return;
        // The entry is reached through its own link command, with the records just read; the
        // Modifier command is set only when both reads succeeded.
        m_ctx.CommandeFeuille = std::string(BaliseCommande::Modifier);
        // Whether a window opened or not, nothing more is shown here: a failure is said by it.
        (void)ExecuterLienEcriture(m_ctx, e, l, this);
    } else if (colonne == 5) {
        // Column 5 holds the analytic account's text: the activer of Grand_LivreAEcr puts it in
        // Reference and searches.
        m_ctx.CommandeFeuille = s(ListeEcritures->Texte(5, ligne));
        ouvrirFenetre(NomFenetre::Grand_LivreAEcr, DemandeFenetre{m_ctx, this});
    }
}

void Grand_LivreEcr::menuLigne(int ligne, QPoint position)
{
    Enr_Ecriture e;
    Enr_LigneEcriture l;
    if (!lireLigne(ligne, e, l)) return;
    Feuille_PopUpMenus& menus = Feuille_PopUpMenus::charger(m_ctx);
    if (!menus.PreparerMenuEcriture(this, e, l)) return;
    // The general account is already on display here, so the menu does not offer to consult it.
    if (QAction* a = menus.element("ConsulterCompteG_Ecriture")) a->setVisible(false);
    const QString balise = menus.afficher(menus.menu("Saisie_Des_Ecritures"), ListeEcritures->mapToGlobal(position));
    // Undoes the hidden item and the preparation of the shared menus, also when the menu was
    // closed without a choice.
    menus.ReinitialiserMenusContextuels();
    // Whether a window opened or not, nothing more is shown here: a failure is said by it.
    if (!balise.isEmpty()) (void)ExecuterMenuEcriture(m_ctx, e, l, this);
}

void Grand_LivreEcr::imprimer()
{
    m_ctx.CommandeFeuille.clear();
    Feuille_PopUpMenus& menus = Feuille_PopUpMenus::charger(m_ctx);
    const QString balise = menus.afficher(menus.menu("Impression_Compte"), QCursor::pos());
    m_ctx.CommandeFeuille.clear();
    if (balise == "<G>") {
        Numero->setFocus();
        // The printing window is opened on the account's number: a chart that cannot be read is said instead.
        int32_t lu = 0;
        // The number is read again from the index rather than taken from the box, whose text is
        // only what was typed. It goes to the printing window as both first and last account, so
        // the range holds this account alone.
        if (!appelerNoyau(this, m_ctx, [&] { return NumeroCompteG(m_ctx, m_compte, lu); })) return;
        const QString numero = QString::number(lu);
        if (HoteFenetres* hote = HotePrincipal())
            hote->amenerAuPremierPlan("ImpressionGrandLivreGeneral",
                                      {{"CompteIni", numero},
                                       {"CompteFin", numero},
                                       {"DateDebut", q(DebutPeriode(m_ctx, ListeDesMois->currentIndex() + 1))}});
    } else if (balise == "<E>" && OK->isEnabled()) {
        // Refreshes the list first, as a change of month leaves the old rows in place. The letter
        // for the title is read afterwards, because the search may change it.
        rechercher();
        QString titre = CadreCompte->title();
        // With SEL ticked the title says which lettered lines may still appear: letter AB adds «
        // AB » at its end.
        if (SEL->isChecked())
            titre += " - Sans les écritures lettrées sinon « " + q(droiteSansBlancs(s(Lettre->text()))) + " »";
        int touche = Qt::Key_K;
        ExporterListe(m_ctx, *ListeEcritures, touche, 11, titre, true, false);
    }
}

void Grand_LivreEcr::activer()
{
    if (!m_ctx.CommandeFeuille.empty()) {
        // Read before Numero changes, then used twice: setting Numero resolves the account through
        // choisirCompte, and its first digit sets the breakdown. 607000 ticks it and 411000
        // unticks it.
        const std::string compte = PrendreCommandeFeuille(m_ctx);
        Numero->setText(q(compte));
        Check_RepartitionParCompte->setChecked(!compte.empty() && (compte[0] == '6' || compte[0] == '7'));
        // The search comes after the breakdown box is set, because toggling that box empties the
        // list and changes the criteria.
        if (OK->isEnabled()) rechercher();
    } else if (m_rangs.empty() && !Numero->text().isEmpty()) {
        // choisirCompte clears the letter; without this copy, coming back to an emptied list would
        // lose the one typed. It must be back in the box before rechercher, which uses it as a
        // criterion.
        const QString lettre = Lettre->text();
        choisirCompte();
        Lettre->setText(lettre);
        if (OK->isEnabled()) rechercher();
    }
}

void Grand_LivreEcr::largeurs()
{
    // The same five widths as in construire, to be kept equal.
    LargeursConsultation(m_ctx, *ListeEcritures, {750, 900, 300, 750, 450}, 1100);
}

void Grand_LivreEcr::resizeEvent(QResizeEvent* e)
{
    QWidget::resizeEvent(e);
    // Matches the size given to TaillerFenetreConsultation in the constructor; the columns are
    // then fitted to the resulting width.
    ImposerTailleMinimale(this, 9300, 4300);
    largeurs();
}

void Grand_LivreEcr::showEvent(QShowEvent* e)
{
    QWidget::showEvent(e);
    // The columns are fitted again on showing, since the fit made in the constructor came before
    // the window had its shown size.
    largeurs();
}
