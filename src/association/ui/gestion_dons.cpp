/*
 * Enters, modifies, duplicates and reverses donations and fees along with their donor's details.
 * The window is either in consultation, with the number and commands open, or in entry, with the
 * fields open; PasserEnConsultation and PasserEnSaisie make the change and hold or release the
 * program's edit state. A command loads m_don and m_client and fills the boxes, whose handlers
 * propose accounts, sectors and journal, and valider reads the boxes back over copies of both
 * records. Reads that fail are remembered, so that an empty donor is not saved over a real one.
 */
#include "association/ui/gestion_dons.h"

#include "association/dons.h"
#include "common/cp1252.h"
#include "common/dates.h"
#include "common/texte.h"
#include "ledger/comptes.h"
#include "ledger/index_ecritures.h"
#include "ledger/ui/feuille_popup_menus.h"
#include "parties/clients.h"
#include "parties/listes_reference.h"
#include "parties/notes_client.h"
#include "parties/ui/note_client.h"
#include "parties/ui/recherche_client.h"
#include "platform/appel_noyau.h"
#include "platform/clic_lien.h"
#include "platform/controles_saisie.h"
#include "platform/fenetre_fille.h"
#include "platform/fenetres.h"
#include "platform/message_box.h"
#include "platform/passage_fenetres.h"
#include "platform/recherche_par_touche.h"
#include "storage/contexte.h"
#include "storage/passage.h"
#include "storage/registre.h"

#include <QCheckBox>
#include <QCloseEvent>
#include <QComboBox>
#include <QGridLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QMdiSubWindow>
#include <QPushButton>
#include <QRegularExpression>
#include <QTimer>
#include <QToolButton>
#include <QVBoxLayout>

#include <cmath>

namespace {

QString q(const std::string& s) { return QString::fromStdString(s); }
QString qt(const std::string& s) { return QString::fromStdString(droiteSansBlancs(s)); }
std::string s(const QString& t) { return t.toStdString(); }

const QString kFondInfo = QStringLiteral("background-color: rgb(255, 233, 186)");
// Twelve characters with its decimal mark, the length given to the LeMontant box.
constexpr double kMontantMax = 999999999.99;

QComboBox* combo(QWidget* parent, const char* nom, int longueur, bool majuscules)
{
    auto* c = new QComboBox(parent);
    c->setObjectName(QString::fromLatin1(nom));
    c->setEditable(true);
    // Typed text does not enter the list by itself; valider adds it once the donation is saved.
    c->setInsertPolicy(QComboBox::NoInsert);
    c->lineEdit()->setMaxLength(longueur);
    if (majuscules) c->lineEdit()->setValidator(new ValidateurMajuscules(c));
    return c;
}

// A serial of 0 stands for no date and gives an empty box; valider makes the reverse conversion.
QString dateTexte(double serie) { return serie == 0.0 ? QString() : q(SerieVersDateCourte(serie)); }

int indexCombo(QComboBox* c, const QString& texte)
{
    // Blanks at both ends are ignored but case counts; -1 means the text is not in the list.
    for (int i = 0; i < c->count(); ++i)
        if (c->itemText(i).trimmed() == texte.trimmed()) return i;
    return -1;
}

} // namespace

GestionDons::GestionDons(Contexte& ctx, QWidget* parent) : QWidget(parent), m_ctx(ctx)
{
    setObjectName(QStringLiteral("GestionDons"));
    setWindowTitle(QStringLiteral("Gestion des dons et cotisations - Dossier ") + q(ctx.DossierCommercialCourant.Code));
    setWindowIcon(Feuille_PopUpMenus::charger(ctx).icone(QStringLiteral("IconeDonsManuels")));
    m_dateProposee = ctx.DateDuJour;
    m_echeanceProposee = ctx.DateDuJour;
    construire();
    // The box's handler writes the setting to file unless m_charge is off, and m_charge is set
    // only further down: showing the stored setting does not write it again.
    ImprimerAttestation->setChecked(ctx.ConfigAssociationCourante.ImprimerAttestation == "O");
    RemplirListes();
    // The edit state is taken only for the time of the construction: PasserEnConsultation gives it
    // back because m_enSaisie is set.
    DebuterSaisie(m_ctx, kSaisieDocument);
    m_enSaisie = true;
    PasserEnConsultation();
    m_charge = true;
    installEventFilter(this);
    // Done once construire has made the boxes, as a widget added later would not be watched. The
    // search goes down into the combo boxes, whose inner line edits eventFilter needs.
    for (QWidget* w : findChildren<QWidget*>()) w->installEventFilter(this);
    DefinirTailleFenetre(this, TailleFenetre{});
    DefinirBoutonAnnuler(this, Fermer);
}

GestionDons::~GestionDons()
{
    // A window destroyed in the middle of an entry must still give back the edit state, or the
    // other windows would go on refusing theirs.
    if (m_enSaisie) TerminerSaisie(m_ctx, kSaisieDocument);
}

// Builds the boxes first and connects their handlers last, so that filling a box here, such as the
// first payment mode added, does not set off a handler that uses boxes not yet made.
void GestionDons::construire()
{
    Feuille_PopUpMenus& f = Feuille_PopUpMenus::charger(m_ctx);
    const QIcon chercher = f.icone(QStringLiteral("Chercher"));
    auto* racine = new QVBoxLayout(this);
    const auto bouton = [&](const char* nom, const QString& aide) {
        auto* b = new QToolButton(this);
        b->setObjectName(QString::fromLatin1(nom));
        b->setIcon(chercher);
        b->setToolTip(aide);
        b->setAccessibleName(aide);
        return b;
    };
    const auto etiquette = [&](QGridLayout* g, const QString& texte, QWidget* champ, int ligne, int colonne,
                               int etendue = 1) {
        auto* l = new QLabel(texte, this);
        // The label's underlined letter moves the focus to its buddy. The accessible name is the
        // label without its ampersand, unless the field already has a name.
        l->setBuddy(champ);
        if (champ->accessibleName().isEmpty()) champ->setAccessibleName(QString(texte).remove(QLatin1Char('&')));
        g->addWidget(l, ligne, colonne);
        g->addWidget(champ, ligne, colonne + 1, 1, etendue);
    };

    // Top frame: the number and the commands of the consultation state.
    CadreHaut = new QGroupBox(this);
    CadreHaut->setObjectName(QStringLiteral("CadreHaut"));
    auto* haut = new QHBoxLayout(CadreHaut);
    NumeroDon = ChampSaisie(this, "NumeroDon", 5, false);
    // Keeps letters out of the box; whether the number exists is tested in lireNumero against the
    // count on file.
    NumeroDon->setValidator(new QIntValidator(0, 99999, NumeroDon));
    auto* lNum = new QLabel(QStringLiteral("N°"), this);
    lNum->setBuddy(NumeroDon);
    NumeroDon->setAccessibleName(QStringLiteral("N°"));
    Dupliquer = BoutonSaisie(this, "Dupliquer", QStringLiteral("Dupliquer"));
    Cmd_Modifier = BoutonSaisie(this, "Cmd_Modifier", QStringLiteral("&Modifier"));
    Cmd_Ajouter = BoutonSaisie(this, "Cmd_Ajouter", QStringLiteral("&Ajouter (+)"));
    Cmd_ContrePasser = BoutonSaisie(this, "Cmd_ContrePasser", QStringLiteral("&Contre-passer"));
    Fermer = BoutonSaisie(this, "Fermer", QStringLiteral("Fermer"));
    haut->addWidget(lNum);
    haut->addWidget(NumeroDon);
    haut->addStretch();
    for (QPushButton* b : {Dupliquer, Cmd_Modifier, Cmd_Ajouter, Cmd_ContrePasser, Fermer}) haut->addWidget(b);
    racine->addWidget(CadreHaut);

    // The donor.
    auto* g = new QGridLayout;
    int l = 0;
    CodeClient = combo(this, "CodeClient", 6, true);
    CodeClient->setToolTip(QStringLiteral("Code du membre ou du donateur - Pour en savoir plus, frappez la touche F1"));
    CodeClient->setStyleSheet(kFondInfo);
    InterroClient = bouton("InterroClient", QStringLiteral("Rechercher un membre ou un donateur"));
    Cmd_Notes = new QToolButton(this);
    Cmd_Notes->setObjectName(QStringLiteral("Cmd_Notes"));
    Cmd_Notes->setIcon(f.icone(QStringLiteral("IconeNote")));
    Cmd_Notes->setToolTip(QStringLiteral("Ajouter, modifier des notes sur le membre ou donateur"));
    Cmd_Notes->setAccessibleName(Cmd_Notes->toolTip());
    etiquette(g, QStringLiteral("Code"), CodeClient, l, 0);
    auto* codeBoutons = new QHBoxLayout;
    codeBoutons->addWidget(InterroClient);
    codeBoutons->addWidget(Cmd_Notes);
    Historique = new QLabel(QStringLiteral("Historique"), this);
    Historique->setObjectName(QStringLiteral("Historique"));
    Historique->setAccessibleName(QStringLiteral("Historique"));
    codeBoutons->addWidget(Historique);
    codeBoutons->addStretch();
    g->addLayout(codeBoutons, l, 2);
    LeTypeClient = combo(this, "LeTypeClient", 15, true);
    etiquette(g, QStringLiteral("Type"), LeTypeClient, l++, 3);
    Civilite = ChampSaisie(this, "Civilite", 4, true);
    etiquette(g, QStringLiteral("Civilité"), Civilite, l, 0);
    NomClient = ChampSaisie(this, "NomClient", 35, true);
    etiquette(g, QStringLiteral("&Nom"), NomClient, l++, 3);
    Adresse1 = ChampSaisie(this, "Adresse1", 40, false);
    etiquette(g, QStringLiteral("Adre&sse "), Adresse1, l, 0, 2);
    Adresse1->setAccessibleName(QStringLiteral("Adresse 1"));
    Adresse2 = ChampSaisie(this, "Adresse2", 40, false);
    etiquette(g, QStringLiteral("Adresse 2"), Adresse2, l++, 3);
    Adresse3 = ChampSaisie(this, "Adresse3", 40, true);
    etiquette(g, QStringLiteral("Adresse 3"), Adresse3, l, 0, 2);
    Qualite = combo(this, "Qualite", 20, true);
    etiquette(g, QStringLiteral("&Qualité"), Qualite, l++, 3);
    DateIni = ChampSaisie(this, "DateIni", 8, false);
    etiquette(g, QStringLiteral("&Du"), DateIni, l, 0);
    DateIni->setAccessibleName(QStringLiteral("Qualité du"));
    DateFin = ChampSaisie(this, "DateFin", 8, false);
    etiquette(g, QStringLiteral("&Au"), DateFin, l++, 3);
    DateFin->setAccessibleName(QStringLiteral("Qualité au"));
    const QString telephones[3] = {QStringLiteral("Téléph."), QStringLiteral("&Fax"), QStringLiteral("&Portable")};
    for (int i = 0; i < 3; ++i) {
        Telephone[std::size_t(i)] = ChampSaisie(this, ("Telephone" + std::to_string(i)).c_str(), 18, false);
        // Two fields to a line: index 0 goes to line l, column 0, index 1 to line l, column 3, and
        // index 2 to line l + 1, column 0.
        etiquette(g, telephones[i], Telephone[std::size_t(i)], l + i / 2, (i % 2) * 3);
    }
    l += 2;
    Autres[0] = ChampSaisie(this, "Autres0", 45, false);
    etiquette(g, QStringLiteral("&E-Mail"), Autres[0], l++, 3);
    for (int i = 1; i < 4; ++i) {
        Autres[std::size_t(i)] = ChampSaisie(this, ("Autres" + std::to_string(i)).c_str(), 35, false);
        // The same layout with indexes from 1: 1 and 2 share a line, 3 starts the next.
        etiquette(g, QStringLiteral("Autres"), Autres[std::size_t(i)], l + (i - 1) / 2, ((i - 1) % 2) * 3);
        Autres[std::size_t(i)]->setAccessibleName(QStringLiteral("Autres ") + QString::number(i));
    }
    l += 2;
    Txt_DateDeNaissance = ChampSaisie(this, "Txt_DateDeNaissance", 10, false);
    etiquette(g, QStringLiteral("Date de naissance (au format jj/mm/aaaa)"), Txt_DateDeNaissance, l++, 0);
    racine->addLayout(g);

    // The donation.
    auto* d = new QGridLayout;
    l = 0;
    DateDon = ChampSaisie(this, "DateDon", 8, false);
    etiquette(d, QStringLiteral("Date"), DateDon, l, 0);
    Libelle = combo(this, "Libelle", 30, false);
    etiquette(d, QStringLiteral("Libellé du versement"), Libelle, l++, 2, 3);
    Cotis_DateDebut = ChampSaisie(this, "Cotis_DateDebut", 8, false);
    etiquette(d, QStringLiteral("Pour la période du"), Cotis_DateDebut, l, 0);
    Cotis_DateFin = ChampSaisie(this, "Cotis_DateFin", 8, false);
    etiquette(d, QStringLiteral("au"), Cotis_DateFin, l, 2);
    Cotis_DateFin->setAccessibleName(QStringLiteral("Période au"));
    LeMontant = ChampSaisie(this, "LeMontant", 12, false);
    LeMontant->setAlignment(Qt::AlignRight);
    PreparerChampMontant(LeMontant);   // a typed point is the decimal comma
    etiquette(d, QStringLiteral("Mon&tant"), LeMontant, l++, 4);
    ModeRglt = new QComboBox(this);
    ModeRglt->setObjectName(QStringLiteral("ModeRglt"));
    // A mode's position in the box is the number stored in the donation, so a mode with a blank
    // label is added too and keeps its place.
    for (const Enr_ModeReglement& m : m_ctx.DossierCommercialCourant.ModesReglement) ModeRglt->addItem(qt(m.Libelle));
    etiquette(d, QStringLiteral("Mode de règlement"), ModeRglt, l, 0);
    TypeRglt = new QComboBox(this);
    TypeRglt->setObjectName(QStringLiteral("TypeRglt"));
    // The positions are used as numbers elsewhere: 0 is stored as "A", 1 as "C" and 2 as "E".
    TypeRglt->addItems({QStringLiteral("Autre"), QStringLiteral("CHQ / VIRT"), QStringLiteral("ESP")});
    etiquette(d, QStringLiteral("Type de règlement"), TypeRglt, l, 2);
    Check_ReglementImmediat = new QCheckBox(QStringLiteral("Règlement immédiat"), this);
    Check_ReglementImmediat->setObjectName(QStringLiteral("Check_ReglementImmediat"));
    Check_ReglementImmediat->setAccessibleName(Check_ReglementImmediat->text());
    d->addWidget(Check_ReglementImmediat, l++, 4);
    Echeance = ChampSaisie(this, "Echeance", 8, false);
    etiquette(d, QStringLiteral("Echéance"), Echeance, l, 0);
    LeJournal = ChampSaisie(this, "LeJournal", 2, true);
    etiquette(d, QStringLiteral("Journal"), LeJournal, l, 2);
    InterroJournal = bouton("InterroJournal", QStringLiteral("Rechercher un journal"));
    d->addWidget(InterroJournal, l++, 4, Qt::AlignLeft);
    const QString comptes[2] = {QStringLiteral("Compte crédité"), QStringLiteral("Compte débité")};
    // Index 0 is the credited side and index 1 the debited one, in the boxes as in the Comptes and
    // Secteurs arrays of the record.
    for (int i = 0; i < 2; ++i) {
        const auto k = std::size_t(i);
        LeCompteG[k] = ChampSaisie(this, ("LeCompteG" + std::to_string(i)).c_str(), 8, true);
        etiquette(d, comptes[i], LeCompteG[k], l, 0);
        InterroCompteG[k] = bouton(("InterroCompteG" + std::to_string(i)).c_str(), QStringLiteral("Rechercher un compte"));
        d->addWidget(InterroCompteG[k], l, 2, Qt::AlignLeft);
        LeSecteur[k] = ChampSaisie(this, ("LeSecteur" + std::to_string(i)).c_str(), 2, true);
        etiquette(d, QStringLiteral("Sct"), LeSecteur[k], l, 3);
        LeSecteur[k]->setAccessibleName(QStringLiteral("Secteur du ") + comptes[i].toLower());
        InterroSecteur[k] = bouton(("InterroSecteur" + std::to_string(i)).c_str(), QStringLiteral("Rechercher un secteur"));
        d->addWidget(InterroSecteur[k], l++, 5, Qt::AlignLeft);
    }
    LeCompteA = ChampSaisie(this, "LeCompteA", 3, true);
    etiquette(d, QStringLiteral("Compte d'analyse"), LeCompteA, l, 0);
    InterroCompteA = bouton("InterroCompteA", QStringLiteral("Rechercher un compte d'analyse"));
    d->addWidget(InterroCompteA, l, 2, Qt::AlignLeft);
    CocheRF = new QCheckBox(QStringLiteral("Base reçu fiscal"), this);
    CocheRF->setObjectName(QStringLiteral("CocheRF"));
    CocheRF->setAccessibleName(CocheRF->text());
    d->addWidget(CocheRF, l, 3);
    NumeroRF = ChampSaisie(this, "NumeroRF", 6, false);
    NumeroRF->setReadOnly(true);
    etiquette(d, QStringLiteral("N° de reçu fiscal"), NumeroRF, l++, 4);
    InfoComptable = new QLabel(this);
    InfoComptable->setObjectName(QStringLiteral("InfoComptable"));
    InfoComptable->setStyleSheet(kFondInfo);
    InfoComptable->setAccessibleName(QStringLiteral("Information comptable"));
    InfoComptable->setMinimumHeight(20);
    d->addWidget(InfoComptable, l++, 0, 1, 6);
    racine->addLayout(d);

    // Bottom frame.
    CadreBas = new QGroupBox(this);
    CadreBas->setObjectName(QStringLiteral("CadreBas"));
    auto* bas = new QHBoxLayout(CadreBas);
    ImprimerAttestation = new QCheckBox(QStringLiteral("Imprimer une attestation après validation"), this);
    ImprimerAttestation->setObjectName(QStringLiteral("ImprimerAttestation"));
    ImprimerAttestation->setAccessibleName(ImprimerAttestation->text());
    Valider = BoutonSaisie(this, "Valider", QStringLiteral("&Valider"));
    Abandonner = BoutonSaisie(this, "Abandonner", QStringLiteral("A&bandonner"));
    bas->addWidget(ImprimerAttestation);
    bas->addStretch();
    bas->addWidget(Valider);
    bas->addWidget(Abandonner);
    racine->addWidget(CadreBas);

    // Commands.
    connect(Cmd_Ajouter, &QPushButton::clicked, this, &GestionDons::ajouter);
    connect(Cmd_Modifier, &QPushButton::clicked, this, &GestionDons::modifier);
    connect(Dupliquer, &QPushButton::clicked, this, &GestionDons::dupliquer);
    connect(Cmd_ContrePasser, &QPushButton::clicked, this, &GestionDons::contrepasser);
    connect(Valider, &QPushButton::clicked, this, &GestionDons::valider);
    connect(Abandonner, &QPushButton::clicked, this, &GestionDons::abandonner);
    connect(Fermer, &QPushButton::clicked, this, [this] {
        if (auto* cadre = qobject_cast<QMdiSubWindow*>(parentWidget())) cadre->close();
        else close();
    });
    connect(NumeroDon, &QLineEdit::textChanged, this, [this](const QString& t) {
        // Enter modifies the donation whose number is typed, and starts a new one when the box is
        // empty.
        Cmd_Modifier->setDefault(!t.isEmpty());
        Cmd_Ajouter->setDefault(t.isEmpty());
    });
    connect(ImprimerAttestation, &QCheckBox::toggled, this, [this](bool coche) {
        // The box is also set by the program itself; m_charge off means there is nothing to write.
        if (!m_charge) return;
        const std::string avant = m_ctx.ConfigAssociationCourante.ImprimerAttestation;
        m_ctx.ConfigAssociationCourante.ImprimerAttestation = coche ? "O" : "N";
        if (appelerNoyau(this, m_ctx, [&]() -> Resultat {
                if (Resultat r = OuvrirFichier(m_ctx, Fic_ConfigAssociation)) return r;
                // The result is kept while the file is closed, so a failed write does not leave it
                // open.
                Resultat r = m_ctx.fichier(Fic_ConfigAssociation).ecrire(1, m_ctx.ConfigAssociationCourante);
                FermerFichier(m_ctx, Fic_ConfigAssociation);
                return r;
            }))
            return;
        // Not written: the settings and the box say again what the file holds.
        m_ctx.ConfigAssociationCourante.ImprimerAttestation = avant;
        // Without the blocker, putting the box back would run this handler again and write a
        // second time.
        const QSignalBlocker bloque(ImprimerAttestation);
        ImprimerAttestation->setChecked(!coche);
    });

    // Field handlers.
    connect(Libelle, &QComboBox::editTextChanged, this, [this] { m_libelleChange = true; });
    // A label picked from the list is applied at once; a typed one waits until the focus leaves
    // the box, as each letter changes the text.
    connect(Libelle, &QComboBox::activated, this, [this] {
        m_libelleChange = true;
        appliquerLibelle();
    });
    connect(ModeRglt, &QComboBox::currentIndexChanged, this, [this] { changerModeReglement(); });
    connect(Check_ReglementImmediat, &QCheckBox::clicked, this, [this] { cliquerReglementImmediat(); });
    for (int i = 0; i < 2; ++i) {
        connect(LeCompteG[std::size_t(i)], &QLineEdit::textChanged, this, [this, i] { changerCompte(i); });
        connect(LeSecteur[std::size_t(i)], &QLineEdit::textChanged, this, [this, i] { changerSecteur(i); });
        connect(InterroCompteG[std::size_t(i)], &QToolButton::clicked, this, [this, i] {
            RechercherPourChamp(m_ctx, LeCompteG[std::size_t(i)], kToucheComptesG, kRechercheComptesDetail);
        });
        connect(InterroSecteur[std::size_t(i)], &QToolButton::clicked, this, [this, i] {
            RechercherPourChamp(m_ctx, LeSecteur[std::size_t(i)], kToucheSecteurs, kRechercheAucune);
        });
    }
    connect(LeJournal, &QLineEdit::textChanged, this, [this] { changerJournal(); });
    connect(LeCompteA, &QLineEdit::textChanged, this, [this] { changerCompteA(); });
    connect(InterroJournal, &QToolButton::clicked, this,
            [this] { RechercherPourChamp(m_ctx, LeJournal, kToucheJournaux, kRechercheAucune); });
    connect(InterroCompteA, &QToolButton::clicked, this,
            [this] { RechercherPourChamp(m_ctx, LeCompteA, kToucheComptesA, kRechercheAucune); });
    connect(LeMontant, &QLineEdit::textEdited, this, [this](const QString& t) {
        const QString texte = t.trimmed();
        // A lone minus is let through, since it may begin a negative amount.
        if (texte.isEmpty() || texte == QStringLiteral("-")) return;
        // Text that is no number, or is beyond the limit either way, becomes zero and is selected,
        // so the next key replaces it. This listens to textEdited, which setText does not emit, so
        // the correction does not call itself.
        if (!EstNumerique(s(texte)) || std::abs(ValeurMontantSaisi(texte)) > kMontantMax) {
            LeMontant->setText(TexteMontantSaisi(0.0));
            LeMontant->selectAll();
        }
    });
    connect(LeMontant, &QLineEdit::editingFinished, this, [this] {
        const QString texte = LeMontant->text().trimmed();
        // The text is judged again when the box is left, since typing allows unfinished amounts.
        if (!MontantSaisiLisible(texte) || std::abs(ValeurMontantSaisi(texte)) > kMontantMax)
            LeMontant->setText(TexteMontantSaisi(0.0));
    });
    connect(CodeClient, &QComboBox::editTextChanged, this, [this] { changerCode(); });
    connect(InterroClient, &QToolButton::clicked, this, [this] {
        const QString code = ChoisirClient(m_ctx, this, false);
        if (code.isEmpty()) return;
        // Changing the text runs changerCode, which reads the donor and fills the boxes, before
        // the focus moves on.
        CodeClient->setEditText(code);
        focusNextChild();
    });
    connect(Cmd_Notes, &QToolButton::clicked, this, [this] {
        const QString code = CodeClient->currentText().trimmed();
        // A code whose lookup cannot be read is not taken for a new donor's:
        // what is typed would go to the notes of the next new donor.
        int16_t n = 0;
        if (!appelerNoyau(this, m_ctx, [&] { return TrouverClient(m_ctx, s(code), n); })) return;
        // A code without a donor yet files its notes under kCodeNoteNouveau, a single place for
        // new donors that ajouter empties before each new donation.
        MontrerNotesClient(m_ctx, this, n > 0 ? code : q(std::string(kCodeNoteNouveau)));
    });
}

void GestionDons::RemplirListes()
{
    std::vector<std::string> codes;
    if (appelerNoyau(this, m_ctx, [&] { return CodesClients(m_ctx, false, codes); }))
        for (const std::string& c : codes) CodeClient->addItem(q(c));
    // The order is fixed: valider reaches the types by 0, the qualities by 1 and the labels by 2.
    m_listes = {{{LeTypeClient, Fic_TypesClients, false, {}},
                 {Qualite, Fic_Qualites, false, {}},
                 {Libelle, Fic_LibellesDons, false, {}}}};
    std::vector<std::string> types;
    // Whether the read succeeded is kept for each list, as it decides in EnregistrerListes between
    // replacing the file and adding to it.
    m_listes[0].lue = appelerNoyau(this, m_ctx, [&] { return LireListe(m_ctx, Fic_TypesClients, types); });
    for (const std::string& t : types)
        if (!droiteSansBlancs(t).empty()) LeTypeClient->addItem(qt(t));
    // With no usable type on file two are offered: for a dossier ABC, "DONATEUR ABC" and "MEMBRE
    // ABC".
    if (LeTypeClient->count() == 0) {
        const std::string code = ajusterTexte(m_ctx.DossierCommercialCourant.Code, 3);
        LeTypeClient->addItems({q("DONATEUR " + code), q("MEMBRE " + code)});
    }
    std::vector<std::string> qualites;
    m_listes[1].lue = appelerNoyau(this, m_ctx, [&] { return LireListe(m_ctx, Fic_Qualites, qualites); });
    for (const std::string& t : qualites)
        if (!droiteSansBlancs(t).empty()) Qualite->addItem(qt(t));
    std::vector<std::string> libelles;
    m_listes[2].lue = appelerNoyau(this, m_ctx, [&] { return LibellesDons(m_ctx, libelles); });
    if (m_listes[2].lue)
        for (const std::string& t : libelles) Libelle->addItem(qt(t));
}

void GestionDons::ajouterALaListe(ListeProposee& liste, const QString& texte)
{
    liste.combo->addItem(texte);
    // Kept apart from the box as well, for the case where the file could not be read and must
    // receive these items alone.
    liste.ajoutes.push_back(s(texte));
}

void GestionDons::EnregistrerListes()
{
    // A list read whole is written back from its box, as the user left it;
    // one whose read failed only gets, added to the file read again, the
    // items its user typed: neither its defaults nor its empty box replace
    // what the file holds.
    for (ListeProposee& l : m_listes) {
        if (l.lue) {
            std::vector<std::string> elements;
            for (int i = 0; i < l.combo->count(); ++i) elements.push_back(s(l.combo->itemText(i)));
            // Written as the window closes: a list refused is said, and its
            // file keeps what it held.
            (void)appelerNoyau(this, m_ctx, [&] { return EcrireListe(m_ctx, l.fichier, elements); });
        } else if (!l.ajoutes.empty()) {
            (void)appelerNoyau(this, m_ctx, [&] { return AjouterElementsListe(m_ctx, l.fichier, l.ajoutes); });
        }
        // Emptied so that a further call does not add the same items twice.
        l.ajoutes.clear();
    }
}

// Empties and closes the fields, opens the number and the commands, and gives back the edit state
// if this window held it. It ends an entry, whether saved or given up, and also clears the boxes
// before a new one.
void GestionDons::PasserEnConsultation()
{
    NumeroDon->setEnabled(true);
    const bool charge = m_charge;
    m_charge = false;   // the attestation box is not touched by the emptying
    for (QLineEdit* z : findChildren<QLineEdit*>()) {
        // The inner line edit of a combo box has the combo as parent and is passed over here; the
        // editable combos are emptied through their own calls below.
        if (z == NumeroDon || z->parent() != this) continue;
        z->clear();
        z->setEnabled(false);
    }
    for (QComboBox* c : {CodeClient, LeTypeClient, Qualite, Libelle}) {
        c->setEditText(QString());
        c->setEnabled(false);
    }
    LeTypeClient->setEditText(q("DONATEUR " + droiteSansBlancs(m_ctx.DossierCommercialCourant.Code)));
    LeMontant->setText(TexteMontantSaisi(0.0));
    ModeRglt->setCurrentIndex(0);
    ModeRglt->setEnabled(false);
    TypeRglt->setEnabled(false);
    Check_ReglementImmediat->setChecked(false);
    Check_ReglementImmediat->setEnabled(false);
    CocheRF->setChecked(false);
    CocheRF->setEnabled(false);
    NumeroRF->clear();
    InfoComptable->clear();
    for (QToolButton* b : findChildren<QToolButton*>()) b->setEnabled(false);
    Historique->setEnabled(false);
    Valider->setEnabled(false);
    Abandonner->setEnabled(false);
    ImprimerAttestation->setEnabled(false);
    CadreBas->setEnabled(false);
    m_libelleChange = false;
    CadreHaut->setEnabled(true);
    Cmd_Modifier->setEnabled(true);
    // A fiscal year validated up to its last day takes no new entry: adding, reversing and
    // duplicating are closed, while Modifier stays open.
    const bool ouvert = m_ctx.ExerciceCourant.DateValidation != m_ctx.ExerciceCourant.DateFin;
    for (QPushButton* b : {Cmd_Ajouter, Cmd_ContrePasser, Dupliquer}) b->setEnabled(ouvert);
    Fermer->setEnabled(true);
    m_charge = charge;
    // The flag pairs each DebuterSaisie with one TerminerSaisie, so calling this twice in a row
    // gives the state back once.
    if (m_enSaisie) {
        TerminerSaisie(m_ctx, kSaisieDocument);
        m_enSaisie = false;
    }
}

// Opens the fields for the donation numbered m_numero. That number, m_etaitImmediat and the boxes
// must be set before the call, since they decide which fields stay closed.
void GestionDons::PasserEnSaisie()
{
    if (!m_enSaisie) {
        DebuterSaisie(m_ctx, kSaisieDocument);
        m_enSaisie = true;
    }
    CadreBas->setEnabled(true);
    ImprimerAttestation->setEnabled(true);
    Valider->setEnabled(true);
    Valider->setDefault(true);
    Abandonner->setEnabled(true);
    LeTypeClient->setEnabled(true);
    for (QLineEdit* z : {Civilite, NomClient, Adresse1, Adresse2, Adresse3, DateIni, DateFin, Txt_DateDeNaissance,
                         DateDon, LeMontant, Cotis_DateDebut, Cotis_DateFin, LeJournal, LeCompteA})
        z->setEnabled(true);
    for (QLineEdit* z : Telephone) z->setEnabled(true);
    for (QLineEdit* z : Autres) z->setEnabled(true);
    for (QComboBox* c : {Qualite, Libelle, ModeRglt, TypeRglt}) c->setEnabled(true);
    Cmd_Notes->setEnabled(true);
    // Free for a new donation, for which preparerNouveau sets m_etaitImmediat, and for one on file
    // as paid at once; a deferred donation does not get it back.
    Check_ReglementImmediat->setEnabled(m_etaitImmediat);
    Echeance->setEnabled(!Check_ReglementImmediat->isChecked());
    InterroJournal->setEnabled(true);
    InterroCompteA->setEnabled(true);
    {
        // The two accounts' rules: a chart that cannot be read is said once.
        VeilleLectures veille(m_ctx);
        for (std::size_t i = 0; i < 2; ++i) {
            // The box is enabled before changerCompte is called, which stops early on a disabled
            // one and would leave the sector's state unset.
            LeCompteG[i]->setEnabled(true);
            InterroCompteG[i]->setEnabled(true);
            changerCompte(int(i));
        }
        if (Resultat r = veille.echec()) AfficherErreur(this, m_ctx, *r);
    }
    CocheRF->setEnabled(true);
    // A new donation is the one numbered just past the count. Only there can the donor's code be
    // changed; a donation on file keeps its donor.
    const bool nouveau = m_numero == m_ctx.NombreCotisations + 1;
    if (nouveau) {
        CodeClient->setEnabled(true);
        InterroClient->setEnabled(true);
        CodeClient->setFocus();
    } else {
        LeTypeClient->setFocus();
    }
    if (!nouveau && !m_etaitImmediat) {
        // A donation whose payments cannot be looked for keeps its second
        // account and sector, as one that has payments.
        bool avecVersements = false;
        if (!appelerNoyau(this, m_ctx, [&] { return DonAVersements(m_ctx, m_numero, avecVersements); }))
            avecVersements = true;
        // Once payments exist, the debited account and sector of a deferred donation are frozen.
        // This comes after the loop above, which has just opened them.
        if (avecVersements) {
            LeCompteG[1]->setEnabled(false);
            InterroCompteG[1]->setEnabled(false);
            LeSecteur[1]->setEnabled(false);
            InterroSecteur[1]->setEnabled(false);
        }
    }
    NumeroDon->setEnabled(false);
    // The disabled Fermer button is also what closeEvent tests to refuse closing the window during
    // an entry.
    for (QPushButton* b : {Cmd_Modifier, Cmd_Ajouter, Cmd_ContrePasser, Dupliquer, Fermer}) b->setEnabled(false);
    CadreHaut->setEnabled(false);
    // Filling the boxes marks the label as changed; without this reset, just leaving the label box
    // would replace the accounts of a donation on file.
    m_libelleChange = false;
}

// Fills the boxes from a donor and nothing else: the caller keeps m_client in step, since valider
// starts from it.
void GestionDons::AfficherClient(const Enr_Client& c)
{
    LeTypeClient->setEditText(qt(c.TypeClient));
    Civilite->setText(qt(c.Civilite));
    NomClient->setText(qt(c.Nom));
    Adresse1->setText(qt(c.Adresse1));
    Adresse2->setText(qt(c.Adresse2));
    Adresse3->setText(qt(c.Adresse3));
    Qualite->setEditText(qt(c.Qualite));
    DateIni->setText(qt(c.QualiteDu));
    DateFin->setText(qt(c.QualiteAu));
    // The three numbers come out of one stored text, and valider joins them again.
    for (int k = 0; k < 3; ++k) Telephone[std::size_t(k)]->setText(q(TelephoneClient(c, k)));
    Autres[0]->setText(qt(c.Courriel));
    for (int k = 1; k <= 3; ++k) Autres[std::size_t(k)]->setText(q(LigneAdresse(k, c)));
    Txt_DateDeNaissance->setText(q(TexteDateComplete(c.DateNaissance)));
}

// Reads donation and donor and fills the boxes. False means that a read failed and was said, and
// that the caller must not go on to an entry.
bool GestionDons::ChargerDon(int16_t numero)
{
    Enr_DonCotisation d;
    if (!appelerNoyau(this, m_ctx, [&] { return LireDon(m_ctx, numero, d); })) return false;
    m_don = d;
    m_client = Enr_Client{};
    m_donateur = 0;
    // What was remembered about another code's failed lookup no longer applies to this donation.
    m_donateurNonLu.oublier();
    // A donor that could not be read is said and the donation is not taken up:
    // saved, the window's empty donor would be written over the record.
    if (d.Client > 0 && !appelerNoyau(this, m_ctx, [&] { return LireClient(m_ctx, d.Client, m_client); })) {
        m_client = Enr_Client{};
        return false;
    }
    m_donateur = d.Client;
    const bool charge = m_charge;
    // The boxes are saved again as they are filled: a chart that could not be read stops here.
    VeilleLectures veille(m_ctx);
    // The donor has just been read by number, so the lookup by code is kept from running.
    CodeClient->blockSignals(true);
    CodeClient->setEditText(qt(d.CodeClient));
    CodeClient->blockSignals(false);
    Libelle->setEditText(qt(d.Libelle));
    DateDon->setText(q(d.Date));
    LeMontant->setText(TexteMontantSaisi(d.Montant));
    // Silenced, as its handler would put the mode's usual type, journal and debited account in the
    // place of what the donation holds.
    ModeRglt->blockSignals(true);
    // The modes run from 0 to 4; a higher number on file is shown as mode 0.
    ModeRglt->setCurrentIndex(d.ModeReglement <= 4 ? d.ModeReglement : 0);
    ModeRglt->blockSignals(false);
    TypeRglt->setCurrentIndex(d.TypeReglement == "C" ? 1 : d.TypeReglement == "E" ? 2 : 0);
    Check_ReglementImmediat->setChecked(d.ReglementImmediat == "O");
    Echeance->setText(dateTexte(d.Echeance));
    // Journals and sectors are numbered from 1. A 0 or a number past the table gives an empty box
    // and no read outside the array.
    LeJournal->setText(d.Journal > 0 && d.Journal <= kMaxJournaux
                           ? qt(m_ctx.TableJournaux[std::size_t(d.Journal)].Code) : QString());
    LeCompteA->setText(qt(ReferenceCompteA(m_ctx, d.CompteA)));
    for (std::size_t i = 0; i < 2; ++i) {
        LeCompteG[i]->setText(q(NumeroCompteCourt(NumeroCompteG(m_ctx, d.Comptes[i]))));
        const int16_t sct = d.Secteurs[i];
        LeSecteur[i]->setText(sct > 0 && sct <= kMaxSecteurs ? qt(m_ctx.TableSecteurs[std::size_t(sct)].Code) : QString());
    }
    CocheRF->setChecked(d.BaseRecuFiscal == "O");
    NumeroRF->setText(d.RecuFiscal != 0 ? QString::number(d.RecuFiscal) : QString());
    Cotis_DateDebut->setText(dateTexte(d.PeriodeDebut));
    Cotis_DateFin->setText(dateTexte(d.PeriodeFin));
    AfficherClient(m_client);
    m_etaitImmediat = d.ReglementImmediat == "O";
    // The part of the amount that was on file as deferred before this entry: 50.00 for a deferred
    // donation of 50.00, 0 for one paid at once. The save receives it with the new values.
    m_ancienDiffere = m_etaitImmediat ? 0.0 : d.Montant;
    m_libelleChange = false;
    m_charge = charge;
    if (Resultat r = veille.echec()) {
        AfficherErreur(this, m_ctx, *r);
        return false;
    }
    return true;
}

// The message comes first, then the focus goes to the box at fault; a null pointer leaves it where
// it is.
void GestionDons::refuser(int message, QWidget* focus)
{
    AfficherMessage(this, m_ctx, message);
    if (focus) focus->setFocus();
}

bool GestionDons::lireNumero(int16_t& numero)
{
    const std::string texte = sansBlancs(s(NumeroDon->text()));
    if (!EstNumerique(texte)) {
        refuser(kMsgNumeroNonNumerique, NumeroDon);
        return false;
    }
    const int64_t n = ValeurEntiere(texte);
    // The number is put back in plain form, so "007" reads 7.
    NumeroDon->setText(QString::number(n));
    if (!compterDons()) {
        NumeroDon->setFocus();
        return false;
    }
    // The bound is tested before the narrowing to 16 bits, which would turn 99999 into -31073. The
    // count has just been taken again from the file.
    if (n < 1 || n > m_ctx.NombreCotisations) {
        refuser(kMsgNumeroDonHorsFichier, NumeroDon);
        return false;
    }
    numero = static_cast<int16_t>(n);
    return true;
}

// NombreCotisations as the file holds it now; a file that cannot be opened
// is said (false), and no number is taken from the count held before.
bool GestionDons::compterDons()
{
    return appelerNoyau(this, m_ctx, [&] { return RecompterFichier(m_ctx, Fic_DonsCotisations); });
}

// Modifier, Dupliquer and Contre-passer start alike: no other edit under way,
// a number on file, and that donation shown.
bool GestionDons::chargerDonSaisi(int16_t& numero)
{
    if (m_ctx.SaisieEnCours != 0) {
        refuser(kMsgAutreSaisieEnCours, NumeroDon);
        return false;
    }
    return lireNumero(numero) && ChargerDon(numero);
}

// Turns what is in the boxes into a new donation. With 41 on file it takes number 42, and
// m_ecriture at 0 is what valider later reads as new. The amount paid is reset, so a copy does not
// start with the payments of its model.
bool GestionDons::preparerNouveau()
{
    if (!compterDons()) {
        PasserEnConsultation();   // the boxes emptied: nothing is left half prepared
        NumeroDon->setFocus();
        return false;
    }
    m_numero = static_cast<int16_t>(m_ctx.NombreCotisations + 1);
    NumeroDon->setText(QString::number(m_numero));
    m_ecriture = 0;
    m_valide = "0";
    m_don.Regle = 0.0;
    m_ancienDiffere = 0.0;
    // Opens the payment box in PasserEnSaisie, which must therefore be called afterwards.
    m_etaitImmediat = true;
    return true;
}

void GestionDons::ajouter()
{
    // The window's own consultation state holds SaisieEnCours at 100 only
    // while it edits: any other holder refuses.
    if (m_ctx.SaisieEnCours != 0) {
        refuser(kMsgAutreSaisieEnCours, NumeroDon);
        return;
    }
    PasserEnConsultation();
    DateDon->setText(q(m_dateProposee));
    Echeance->setText(q(m_echeanceProposee));
    // Notes typed for an earlier new donor would otherwise go to this one.
    SupprimerNoteNouveau(m_ctx);
    // Both records start empty: valider copies them before laying the boxes over, so anything left
    // from the last donation shown would be saved with this one.
    m_don = Enr_DonCotisation{};
    m_client = Enr_Client{};
    m_donateur = 0;
    m_donateurNonLu.oublier();
    if (!preparerNouveau()) return;
    PasserEnSaisie();
    DateDon->setText(q(m_dateProposee));
    Echeance->setText(q(m_echeanceProposee));
    if (Libelle->count() > 0) Libelle->setCurrentIndex(0);
    LeMontant->setText(TexteMontantSaisi(0.0));
    const GenreDon premier = GenreDeDon(m_ctx.ConfigAssociationCourante, 1);
    // The label of the first configured kind is preferred; when the list lacks it, the first label
    // of the list stays.
    const int i = indexCombo(Libelle, q(premier.libelle));
    if (i >= 0) Libelle->setCurrentIndex(i);
    if (Libelle->count() > 0) {
        // Set by hand because selecting the label already shown emits no signal, and
        // appliquerLibelle does nothing without the flag.
        m_libelleChange = true;
        appliquerLibelle();
    }
    // Run after the label, whose proposals may have changed the mode or the payment box: these two
    // bring the journal, the debited account and the due date into line with them.
    changerModeReglement();
    cliquerReglementImmediat();
}

void GestionDons::modifier()
{
    int16_t n = 0;
    if (!chargerDonSaisi(n)) return;
    OuvertureDon o;
    if (!appelerNoyau(this, m_ctx, [&] { return PreparerModificationDon(m_ctx, n, m_don, o); })) return;
    // A refusal is a rule that forbids the change, apart from a failed read, which stopped above.
    // The message about a lettered line is shown with two words filled in.
    if (o.refus) {
        if (o.refus->message == kDebutMessagesHP2 + kHp2LigneDonLettree)
            AfficherBoiteMessage(this, TexteMessageQ(m_ctx, kHp2LigneDonLettree, q(o.refus->mots.at(0)), q(o.refus->mots.at(1))), 16, QString());
        else
            AfficherErreur(this, m_ctx, *o.refus);
        NumeroDon->setFocus();
        return;
    }
    if (o.ecriture == 0) return;   // its entry is gone: shown only
    // Set before PasserEnSaisie, which compares the number with the count to tell an existing
    // donation from a new one.
    m_numero = n;
    m_ecriture = o.ecriture;
    m_valide = o.entete.Valide;
    PasserEnSaisie();
}

// The donation loaded stays in the boxes as the model of the new one; its tax receipt number is
// cleared and its dates are replaced by those last used.
void GestionDons::dupliquer()
{
    int16_t n = 0;
    if (!chargerDonSaisi(n)) return;
    NumeroRF->clear();
    DateDon->setText(q(m_dateProposee));
    Echeance->setText(q(m_echeanceProposee));
    if (!preparerNouveau()) return;
    PasserEnSaisie();
}

void GestionDons::contrepasser()
{
    int16_t n = 0;
    if (!chargerDonSaisi(n)) return;
    NumeroRF->clear();
    // The reversal is a new donation of the opposite amount: 50.00 becomes -50.00, and the
    // original stays on file.
    LeMontant->setText(TexteMontantSaisi(-m_don.Montant));
    if (!preparerNouveau()) return;
    PasserEnSaisie();
    // PasserEnSaisie opens the code for any new number; it is closed again so that the reversal
    // stays with the donor of the original.
    CodeClient->setEnabled(false);
    InterroClient->setEnabled(false);
}

void GestionDons::abandonner()
{
    PasserEnConsultation();
    NumeroDon->setFocus();
}

// Checks the boxes in order, stopping at the first refusal with the focus on its box, then gathers
// donation and donor and saves them in a single call. Nothing is saved before that call, so a
// return ahead of it leaves the entry open as typed.
void GestionDons::valider()
{
    // Taking the focus makes the box being edited finish first: a label still pending is applied
    // and the amount is tidied before anything is read.
    Valider->setFocus();
    // Reads an optional date. True covers both a valid date, written back in its normal form, and
    // an empty one; false means that the refusal has been said.
    const auto dateSaisie = [&](QLineEdit* z, int message, std::string& date) {
        const QString t = z->text().trimmed();
        // "  /  /  " is an empty date.
        if (!t.contains(QRegularExpression(QStringLiteral("[0-9]")))) {
            date.clear();
            return true;
        }
        const std::optional<std::string> d = LireDate(s(t));
        if (!d) {
            refuser(message, z);
            return false;
        }
        date = *d;
        z->setText(q(date));
        return true;
    };
    std::string du, au;
    if (!dateSaisie(DateIni, 35, du) || !dateSaisie(DateFin, 35, au)) return;
    // Bounds typed the wrong way round are exchanged: from 31/12/24 to 01/01/24 becomes 01/01/24
    // to 31/12/24. The comparison is on the date keys, as the texts begin with the day.
    if (!du.empty() && !au.empty() && CleDate(au) < CleDate(du)) {
        std::swap(du, au);
        DateIni->setText(q(du));
        DateFin->setText(q(au));
    }
    const std::optional<double> naissance = LireDateNaissance(s(Txt_DateDeNaissance->text().trimmed()));
    if (!naissance) {
        refuser(kMsgDateNaissanceIncorrecte, Txt_DateDeNaissance);
        return;
    }
    Txt_DateDeNaissance->setText(q(TexteDateComplete(*naissance)));
    const std::optional<std::string> date = LireDate(s(DateDon->text().trimmed()));
    if (!date) {
        refuser(35, DateDon);
        return;
    }
    DateDon->setText(q(*date));
    const int32_t cle = CleDate(*date);
    // The day must come after the last validated one and lie within the fiscal year, both ends
    // included. With entries validated to 31/03, a donation of 31/03 is refused and one of 01/04
    // accepted.
    if (cle <= m_ctx.CleValidation || cle < m_ctx.CleDebutExercice || cle > m_ctx.CleFinExercice) {
        AfficherMessage(this, m_ctx, 202);
        refuser(37, DateDon);
        return;
    }
    std::string debut, fin;
    if (!dateSaisie(Cotis_DateDebut, 35, debut) || !dateSaisie(Cotis_DateFin, 35, fin)) return;
    std::string echeance;
    // A closed due date box is not read: the donation is paid at once and its due date is saved as
    // 0.
    if (Echeance->isEnabled() && !dateSaisie(Echeance, 35, echeance)) return;
    const std::string code = sansBlancs(s(CodeClient->currentText()));
    if (code.empty()) {
        refuser(kMsgCodeDonateurVide, CodeClient);
        return;
    }
    // A donor whose record could not be read is read again, and shown, before
    // anything is saved: the window's fields would be written over the
    // record, or make a new donor of the code without what its star lookup
    // should have given.
    if (const std::optional<CodeNonLu::Recherche> r = m_donateurNonLu.aRefaire(CodeClient->currentText())) {
        if (*r == CodeNonLu::Recherche::Etoile) chercherEtoile();
        else lireDonateur(code);
        // Stops even when the new read succeeds: the donor now shown can be looked at, and the
        // save has to be asked for again.
        CodeClient->setFocus();
        return;
    }
    // The donor of the code as the files give it now; a lookup that cannot
    // be read saves nothing.
    int16_t donateur = 0;
    if (!appelerNoyau(this, m_ctx, [&] { return TrouverClient(m_ctx, code, donateur); })) {
        CodeClient->setFocus();
        return;
    }
    // A blank type becomes the one PasserEnConsultation proposes.
    if (LeTypeClient->currentText().trimmed().isEmpty())
        LeTypeClient->setEditText(q("DONATEUR " + droiteSansBlancs(m_ctx.DossierCommercialCourant.Code)));
    // A chart that cannot be read is said as such, never as an unknown account.
    int16_t compteA = 0;
    std::array<int16_t, 2> comptes{};
    // The analysis account may be left blank and is then saved as 0; a typed one must exist.
    if (!LeCompteA->text().trimmed().isEmpty()) {
        if (!appelerNoyau(this, m_ctx, [&] { return IndexCompteA(m_ctx, s(LeCompteA->text()), compteA); })) {
            LeCompteA->setFocus();
            return;
        }
        if (compteA == 0) {
            refuser(9, LeCompteA);
            return;
        }
    }
    for (std::size_t i = 0; i < 2; ++i) {
        // Applied once more before saving, without a second message, so that a sector imposed by
        // the account is in its box when the sectors are checked below.
        changerCompte(int(i), true);
        if (!appelerNoyau(this, m_ctx, [&] { return IndexCompteGSaisi(m_ctx, s(LeCompteG[i]->text()), comptes[i]); })) {
            LeCompteG[i]->setFocus();
            return;
        }
        if (comptes[i] == 0) {
            refuser(10, LeCompteG[i]);
            return;
        }
    }
    // Both sectors and the journal are compulsory: 0 means that the text matches no entry, a blank
    // one included.
    for (std::size_t i = 0; i < 2; ++i)
        if (IndexSecteur(m_ctx, s(LeSecteur[i]->text())) == 0) {
            refuser(12, LeSecteur[i]);
            return;
        }
    if (IndexJournal(m_ctx, s(LeJournal->text())) == 0) {
        refuser(36, LeJournal);
        return;
    }

    SaisieDon saisie;
    saisie.numero = m_numero;
    saisie.ecriture = m_ecriture;
    saisie.valide = m_valide;
    // The state before the entry travels with the new values, since the boxes no longer show it.
    saisie.ancienDiffere = m_ancienDiffere;
    saisie.etaitImmediat = m_etaitImmediat;
    Enr_DonCotisation& d = saisie.don;
    // Starts from the record as read, so that fields without a box, such as the amount already
    // paid, are kept.
    d = m_don;
    d.CodeClient = code;
    d.Civilite = s(Civilite->text());
    d.Nom = s(NomClient->text());
    d.Adresse1 = s(Adresse1->text());
    d.Adresse2 = s(Adresse2->text());
    d.Adresse3 = s(Adresse3->text());
    d.TypeClient = s(LeTypeClient->currentText().trimmed());
    d.Date = *date;
    d.Journal = IndexJournal(m_ctx, s(LeJournal->text()));
    for (std::size_t i = 0; i < 2; ++i) {
        d.Comptes[i] = comptes[i];
        d.Secteurs[i] = IndexSecteur(m_ctx, s(LeSecteur[i]->text()));
    }
    d.CompteA = compteA;
    d.Montant = ValeurMontantSaisi(LeMontant->text());
    d.TypeReglement = TypeRglt->currentIndex() == 1 ? "C" : TypeRglt->currentIndex() == 2 ? "E" : "A";
    // A box with nothing selected gives -1, which would not fit the unsigned byte; it is saved as
    // mode 0.
    d.ModeReglement = static_cast<uint8_t>(ModeRglt->currentIndex() >= 0 && ModeRglt->currentIndex() <= 4
                                               ? ModeRglt->currentIndex() : 0);
    d.BaseRecuFiscal = CocheRF->isChecked() ? "O" : "N";
    d.Libelle = s(Libelle->currentText().trimmed());
    d.PeriodeDebut = debut.empty() ? 0.0 : DateCourteVersSerie(debut);
    d.PeriodeFin = fin.empty() ? 0.0 : DateCourteVersSerie(fin);
    d.ReglementImmediat = Check_ReglementImmediat->isChecked() ? "O" : "N";
    d.Echeance = echeance.empty() ? 0.0 : DateCourteVersSerie(echeance);
    // The number found a moment ago by the code, 0 when no donor has that code yet.
    d.Client = donateur;
    Enr_Client& c = saisie.client;
    // Copied from m_client for the same reason: what the window does not show must not be lost.
    c = m_client;
    c.Code = code;
    c.Civilite = d.Civilite;
    c.Nom = d.Nom;
    c.Adresse1 = d.Adresse1;
    c.Adresse2 = d.Adresse2;
    c.Adresse3 = d.Adresse3;
    c.TypeClient = d.TypeClient;
    c.Telephones = TelephonesJoints(s(Telephone[0]->text()), s(Telephone[1]->text()), s(Telephone[2]->text()));
    c.Courriel = s(Autres[0]->text());
    c.Autres = AutresJoints(s(Autres[1]->text()), s(Autres[2]->text()), s(Autres[3]->text()));
    c.Qualite = s(Qualite->currentText().trimmed());
    c.QualiteDu = du;
    c.QualiteAu = au;
    c.DateNaissance = *naissance;

    DonEnregistre fait;
    // On failure the window stays in entry with its boxes untouched, so the save can be tried
    // again.
    if (!appelerNoyau(this, m_ctx, [&] { return EnregistrerDon(m_ctx, saisie, fait); })) return;
    // The sort is not done here: desactiver does it when the window is left or closed.
    if (fait.indexATrier) m_indexAFaire = 1;
    ViderListesEcritures();
    ViderListesClients();
    if (fait.nouveauClient && indexCombo(CodeClient, q(code)) < 0) CodeClient->addItem(q(code));

    // No entry number yet means that the donation was new. Its dates are then proposed for the
    // next one, and the number box is emptied, which makes Ajouter the default button again.
    const bool nouveau = m_ecriture == 0;
    if (nouveau) {
        m_dateProposee = *date;
        if (fait.don.Echeance != 0.0) m_echeanceProposee = SerieVersDateCourte(fait.don.Echeance);
        NumeroDon->clear();
    }
    const int16_t numero = m_numero;
    // Something left to pay leads to the offer of entering a payment at once. The sign is ignored,
    // so a reversal not settled gets it too.
    if (std::abs(fait.don.Montant - fait.don.Regle) >= 0.01) {
        if (DemanderOuiNonMessage(this, m_ctx, kHp2ProposerVersement, QString::number(numero), {},
                                  QMessageBox::Question, false)) {
            m_ctx.NumeroAOuvrir = numero;
            m_ctx.CommandeFeuille = std::string(BaliseCommande::Ajouter);
            // This window still holds the edit state; the guard lasts as long as the block, and so
            // covers the whole opening of the payments window.
            SaisieSuspendue suspendue(m_ctx);
            ouvrirFenetre(NomFenetre::GestionVersementsCotisations, DemandeFenetre{m_ctx, this});
        }
    }
    if (ImprimerAttestation->isChecked())
        if (const ProcedureFenetre* p = ProcedureDe(QStringLiteral("ImprimerAttestation")))
            (*p)(m_ctx, this, ProprietesFenetre{{QStringLiteral("Numero"), int(numero)}});
    const QString type = LeTypeClient->currentText().trimmed();
    // A new type, quality or label joins its list only now that the donation is saved; the files
    // are written when the window closes.
    if (!type.isEmpty() && indexCombo(LeTypeClient, type) < 0) ajouterALaListe(m_listes[0], type);
    const QString qualite = Qualite->currentText().trimmed();
    if (!qualite.isEmpty() && indexCombo(Qualite, qualite) < 0) ajouterALaListe(m_listes[1], qualite);
    // Taken from the saved record and not from the box, so the list gets the label as it was
    // stored.
    const std::string libelle = droiteSansBlancs(fait.don.Libelle);
    bool connu = false;
    for (int i = 0; i < Libelle->count(); ++i) connu = connu || TextesEgaux(s(Libelle->itemText(i)), libelle);
    if (!libelle.empty() && !connu) ajouterALaListe(m_listes[2], q(libelle));
    PasserEnConsultation();
    NumeroDon->setFocus();
}

// Fills the boxes from the label, once for each change of it. The words of the label may choose
// the payment mode; then a configured kind gives its settings, or failing that the last donation
// with the same label.
void GestionDons::appliquerLibelle()
{
    if (!m_libelleChange) return;
    // The accounts it proposes are saved as they are shown: a chart that
    // cannot be read is said, and the account boxes keep what they held
    // rather than a proposal left blank.
    const QString compteA = LeCompteA->text(), compteG = LeCompteG[0]->text(), secteur = LeSecteur[0]->text();
    VeilleLectures veille(m_ctx);
    QString texte = Libelle->currentText().left(30);
    // Labels are held to 30 characters, the length of the box.
    if (texte != Libelle->currentText()) Libelle->setEditText(texte);
    const std::string libelle = s(texte);
    // Selects the first mode whose label holds the word, and leaves the mode alone when none does.
    const auto modeAvec = [&](const char* mot) {
        for (int k = 0; k < 5; ++k)
            if (TexteContientMots(m_ctx.DossierCommercialCourant.ModesReglement[std::size_t(k)].Libelle, mot)) {
                ModeRglt->setCurrentIndex(k);
                changerModeReglement();
                return;
            }
    };
    if (TexteContientMots(libelle, "espece")) modeAvec("espece");
    if (TexteContientMots(libelle, "cheque")) modeAvec("cheque");
    // The three tests follow each other without excluding one another: a label with both "cheque"
    // and "virement" ends on the transfer mode if there is one.
    if (TexteContientMots(libelle, "virement") || TexteContientMots(libelle, "par vir")) modeAvec("virement");
    const int genre = GenreDuLibelle(m_ctx.ConfigAssociationCourante, libelle);
    if (genre > 0) {
        const GenreDon g = GenreDeDon(m_ctx.ConfigAssociationCourante, genre);
        // A kind without a set amount leaves the amount already in the box.
        if (g.montant != 0.0) LeMontant->setText(TexteMontantSaisi(g.montant));
        if (Check_ReglementImmediat->isEnabled()) {
            Check_ReglementImmediat->setChecked(g.immediat);
            // Called by hand, since setChecked does not emit the clicked signal this method is
            // connected to. The test above leaves the payment box of a deferred donation as it is.
            cliquerReglementImmediat();
        }
        LeCompteA->setText(qt(ReferenceCompteA(m_ctx, g.analytique)));
        LeCompteG[0]->setText(q(NumeroCompteCourt(NumeroCompteG(m_ctx, g.compte))));
        LeSecteur[0]->setText(g.secteur > 0 && g.secteur <= kMaxSecteurs
                                  ? qt(m_ctx.TableSecteurs[std::size_t(g.secteur)].Code) : QString());
        CocheRF->setChecked(g.recuFiscal);
    } else {
        // The most recent donation with the same label lends its choices.
        for (int16_t k = static_cast<int16_t>(m_numero - 1); k >= 1; --k) {
            // A donation that cannot be read ends the walk, said below with
            // the other failed reads: no earlier one is taken for the latest.
            Enr_DonCotisation d;
            // Walks back from the number just below this donation, so the first match is the
            // latest one.
            if (Resultat r = LireDon(m_ctx, k, d)) {
                NoterEchecLecture(m_ctx, *r);
                break;
            }
            if (!TextesEgaux(d.Libelle, libelle)) continue;
            // A label holding "don" does not bring back the former amount. A fee of 30.00 found
            // under the same label proposes 30.00 again; a gift keeps what is in the box.
            if (!TexteContientMots(libelle, "don")) LeMontant->setText(TexteMontantSaisi(d.Montant));
            Cotis_DateDebut->setText(dateTexte(d.PeriodeDebut));
            Cotis_DateFin->setText(dateTexte(d.PeriodeFin));
            if (Check_ReglementImmediat->isEnabled()) {
                Check_ReglementImmediat->setChecked(d.ReglementImmediat == "O");
                cliquerReglementImmediat();
            }
            LeCompteA->setText(qt(ReferenceCompteA(m_ctx, d.CompteA)));
            LeCompteG[0]->setText(q(NumeroCompteCourt(NumeroCompteG(m_ctx, d.Comptes[0]))));
            LeSecteur[0]->setText(d.Secteurs[0] > 0 && d.Secteurs[0] <= kMaxSecteurs
                                      ? qt(m_ctx.TableSecteurs[std::size_t(d.Secteurs[0])].Code) : QString());
            CocheRF->setChecked(d.BaseRecuFiscal == "O");
            break;
        }
    }
    m_libelleChange = false;
    if (Resultat r = veille.echec()) {
        // Only the three boxes that depend on the chart go back to their former texts; the other
        // proposals stay.
        LeCompteA->setText(compteA);
        LeCompteG[0]->setText(compteG);
        LeSecteur[0]->setText(secteur);
        AfficherErreur(this, m_ctx, *r);
    }
}

// Proposes what belongs to a payment mode. The journal, the debited account and its sector follow
// the mode only when the payment is immediate; the type of payment follows it in both cases.
void GestionDons::changerModeReglement()
{
    const int k = ModeRglt->currentIndex();
    if (k < 0 || k > 4) return;
    const Enr_ModeReglement& m = m_ctx.DossierCommercialCourant.ModesReglement[std::size_t(k)];
    if (Check_ReglementImmediat->isChecked()) {
        LeJournal->setText(m.Journal > 0 && m.Journal <= kMaxJournaux
                               ? qt(m_ctx.TableJournaux[std::size_t(m.Journal)].Code) : QString());
        LeSecteur[1]->setText(m.Secteur > 0 && m.Secteur <= kMaxSecteurs
                                  ? qt(m_ctx.TableSecteurs[std::size_t(m.Secteur)].Code) : QString());
        // An account being typed is not replaced under the user's hands: with the focus in a box
        // that is not empty, only its rules are applied again.
        if (LeCompteG[1]->text().isEmpty() || !LeCompteG[1]->hasFocus())
            proposerCompte(1, m.Compte);
        else
            changerCompte(1);
    }
    const char nature = NatureModeReglement(m_ctx, k);
    // 'C' and 'E' have their own entries in the box; any other nature falls to the first one,
    // "Autre".
    TypeRglt->setCurrentIndex(nature == 'C' ? 1 : nature == 'E' ? 2 : 0);
}

// Applies the state of the payment box. Paid at once, the mode decides; deferred, the journal, the
// debited account and its sector come from the association's settings and a due date can be typed.
void GestionDons::cliquerReglementImmediat()
{
    Echeance->setEnabled(false);
    if (Check_ReglementImmediat->isChecked()) {
        changerModeReglement();
        return;
    }
    // The amount box is open only during an entry, so the due date does not open in consultation.
    Echeance->setEnabled(LeMontant->isEnabled());
    const Enr_ConfigAssociation& a = m_ctx.ConfigAssociationCourante;
    const int16_t j = a.Journaux[3];
    LeJournal->setText(j > 0 && j <= kMaxJournaux ? qt(m_ctx.TableJournaux[std::size_t(j)].Code) : QString());
    const int16_t sct = a.Secteurs[6];
    LeSecteur[1]->setText(sct > 0 && sct <= kMaxSecteurs ? qt(m_ctx.TableSecteurs[std::size_t(sct)].Code) : QString());
    // Comes after the sector: when the account has a sector of its own, changerCompte puts that
    // one in its place.
    proposerCompte(1, a.Comptes[6]);
}

void GestionDons::proposerCompte(int i, int16_t compte)
{
    // An account that cannot be read is said, and the box is emptied: it never
    // keeps the account proposed before, which the save would take.
    int32_t numero = 0;
    if (!lireAuChangement(this, m_ctx, [&] { return NumeroCompteG(m_ctx, compte, numero); })) numero = 0;
    // Changing the text runs changerCompte, which applies the rules of the account.
    LeCompteG[std::size_t(i)]->setText(q(NumeroCompteCourt(numero)));
}

// Runs at each change of an account box, again when the box gets the focus, and before the save.
// With silencieux the failure of a read is not reported from here.
void GestionDons::changerCompte(int i, bool silencieux)
{
    const auto k = std::size_t(i);
    // A chart that cannot be read is said: the box then imposes nothing, and the save looks it up again.
    CompteGSaisi lu;
    const auto lire = [&] { return LireCompteGSaisi(m_ctx, s(LeCompteG[k]->text()), lu); };
    if (!lireAuChangement(this, m_ctx, lire, !silencieux)) lu = CompteGSaisi{};
    const std::string& info = lu.texte;
    InfoComptable->setText(q(info));
    // A closed box only shows the account's description. A donation being loaded therefore keeps
    // the sector on file, and its payment box is not ticked.
    if (!LeCompteG[k]->isEnabled()) return;
    LeSecteur[k]->setEnabled(true);
    InterroSecteur[k]->setEnabled(true);
    if (lu.index > 0) {
        const Enr_CompteGeneral& compte = lu.compte;
        // An account tied to a sector imposes it and closes the sector box; with any other account
        // the box stays open, as set just above.
        if (compte.Secteur > 0 && compte.Secteur <= kMaxSecteurs) {
            LeSecteur[k]->setText(qt(m_ctx.TableSecteurs[std::size_t(compte.Secteur)].Code));
            LeSecteur[k]->setEnabled(false);
            InterroSecteur[k]->setEnabled(false);
        }
    }
    // A financial account debited means the donation is paid at once.
    if (i == 1 && !info.empty() && info[0] == '5' && !Check_ReglementImmediat->isChecked()) {
        // Ticking the box this way does not emit clicked, so cliquerReglementImmediat does not run
        // and the account just typed is not replaced by the mode's. The due date must then be
        // closed by hand.
        Check_ReglementImmediat->setChecked(true);
        Echeance->setEnabled(false);
    }
}

void GestionDons::changerSecteur(int i)
{
    // The line InfoComptable is shared by the accounts, sectors, journal and analysis account: it
    // describes the last one changed, and is blank when the code is unknown.
    const int16_t n = IndexSecteur(m_ctx, s(LeSecteur[std::size_t(i)]->text()));
    InfoComptable->setText(n > 0 && n <= kMaxSecteurs ? qt(m_ctx.TableSecteurs[std::size_t(n)].Libelle) : QString());
}

void GestionDons::changerJournal()
{
    const int16_t n = IndexJournal(m_ctx, s(LeJournal->text()));
    InfoComptable->setText(n > 0 && n <= kMaxJournaux ? qt(m_ctx.TableJournaux[std::size_t(n)].Libelle) : QString());
}

void GestionDons::changerCompteA()
{
    CompteASaisi lu;
    // A failed read and an unknown account must not leave the former account's label on the line;
    // a failure empties it.
    InfoComptable->setText(lireAuChangement(this, m_ctx, [&] { return LireCompteASaisi(m_ctx, s(LeCompteA->text()), lu); })
                               ? qt(lu.libelle)
                               : QString());
}

void GestionDons::changerCode()
{
    const QString texte = CodeClient->currentText().toUpper().left(6);
    if (texte != CodeClient->currentText()) {
        // Setting the corrected text emits the change again, and that second pass does the lookup;
        // hence the return. "dupont1" comes back as "DUPONT".
        CodeClient->setEditText(texte);
        return;
    }
    // In consultation the code is only shown: looking it up would replace the donor loaded with
    // the donation.
    if (!CodeClient->isEnabled()) return;
    lireDonateur(s(texte));
    // The history can be opened only for a donor on file, and the pointer shows it.
    Historique->setEnabled(m_donateur > 0);
    Historique->setCursor(m_donateur > 0 ? Qt::PointingHandCursor : Qt::ArrowCursor);
}

void GestionDons::lireDonateur(const std::string& code)
{
    // Forgotten before the read, so that a failed or fruitless lookup does not leave the former
    // donor attached to the new code.
    m_client = Enr_Client{};
    m_donateur = 0;
    const QString cle = CodeClient->currentText();
    m_donateurNonLu.suivre(cle);
    int16_t numero = 0;
    Enr_Client c;
    // Both reads go through one call, so a failure of either is said once and handled in one
    // place.
    if (!appelerNoyau(this, m_ctx, [&]() -> Resultat {
            if (Resultat r = TrouverClient(m_ctx, code, numero)) return r;
            return numero > 0 ? LireClient(m_ctx, numero, c) : Resultat{};
        })) {
        // Remembered for this code: valider will make the lookup again before it saves anything.
        m_donateurNonLu.noter(cle, CodeNonLu::Recherche::Code);
        return;
    }
    m_donateur = numero;
    // A donor of this dossier shown is what the star lookup would show too;
    // a code without one leaves that lookup to be made again.
    m_donateurNonLu.lever(cle, numero > 0 ? CodeNonLu::Recherche::Etoile : CodeNonLu::Recherche::Code);
    // An unknown code is not an error: the boxes keep their texts, and with m_donateur at 0 the
    // person is treated as new.
    if (numero <= 0) return;
    m_client = c;
    AfficherClient(c);
}

// Looks the code up in all the dossiers and takes over the details found. m_donateur is left
// alone: the details are borrowed, and the person does not become a donor of this dossier until
// the save.
void GestionDons::chercherEtoile()
{
    const QString cle = CodeClient->currentText();
    Enr_Client c;
    bool trouve = false;
    if (!appelerNoyau(this, m_ctx, [&] { return ChercherDonateurTousDossiers(m_ctx, s(cle), c, trouve); })) {
        m_donateurNonLu.noter(cle, CodeNonLu::Recherche::Etoile);
        return;
    }
    m_donateurNonLu.lever(cle, CodeNonLu::Recherche::Etoile);
    if (!trouve) return;
    m_client = c;
    AfficherClient(c);
}

// Takes up what another window left in the context: a number with an optional command, or else a
// donor's code for which a new donation is started. During an entry neither is taken, and both are
// dropped.
void GestionDons::activer()
{
    if (m_ctx.NumeroAOuvrir != 0 && NumeroDon->isEnabled()) {
        NumeroDon->setText(QString::number(m_ctx.NumeroAOuvrir));
        // Cleared before the click, as a message box closing can activate the window again and
        // would repeat the command.
        m_ctx.NumeroAOuvrir = 0;
        const std::string balise = m_ctx.CommandeFeuille;
        m_ctx.CommandeFeuille.clear();
        QPushButton* b = balise == BaliseCommande::Modifier       ? Cmd_Modifier
                         : balise == BaliseCommande::Contrepasser ? Cmd_ContrePasser
                         : balise == BaliseCommande::Dupliquer    ? Dupliquer
                                                                  : nullptr;
        // Any other tag leaves no button to press, and the number simply stays in its box.
        if (b && b->isEnabled()) b->click();
    } else if (!m_ctx.CommandeFeuille.empty() && Cmd_Ajouter->isEnabled()) {
        const std::string code = m_ctx.CommandeFeuille;
        m_ctx.CommandeFeuille.clear();
        ajouter();
        // Changing the code looks the donor up, so the boxes are filled by the time the focus
        // reaches the quality.
        CodeClient->setEditText(q(droiteSansBlancs(code)));
        Qualite->setFocus();
    }
    m_ctx.NumeroAOuvrir = 0;
    m_ctx.CommandeFeuille.clear();
    // Undoes the closing of the label box made when the history is opened; the date box being open
    // shows that an entry is under way.
    if (DateDon->isEnabled()) Libelle->setEnabled(true);
}

void GestionDons::desactiver()
{
    // A failure is said; the index is still due (m_indexAFaire kept), and the
    // next deactivation sorts it again.
    if (m_indexAFaire != 0)
        (void)appelerNoyau(this, m_ctx, [&] { return IndexerEcritures(m_ctx, m_indexAFaire, kModeRetrier); });
}

void GestionDons::changeEvent(QEvent* evenement)
{
    QWidget::changeEvent(evenement);
    // Once the frame is followed, its own signal reports activation, and answering both would do
    // the work twice.
    if (evenement->type() == QEvent::ActivationChange && !m_suitCadre) {
        if (isActiveWindow()) activer();
        else desactiver();
    }
}

void GestionDons::showEvent(QShowEvent* evenement)
{
    QWidget::showEvent(evenement);
    auto* cadre = qobject_cast<QMdiSubWindow*>(parentWidget());
    // A window shown again is already connected, and a second connection would run each activation
    // twice.
    if (!cadre || m_suitCadre) return;
    m_suitCadre = true;
    connect(cadre, &QMdiSubWindow::windowStateChanged, this, [this](Qt::WindowStates avant, Qt::WindowStates apres) {
        const bool etait = avant.testFlag(Qt::WindowActive);
        const bool est = apres.testFlag(Qt::WindowActive);
        // Only a change of the active state counts: maximising a frame that stays active does
        // nothing.
        if (est && !etait) activer();
        else if (etait && !est) desactiver();
    });
    // Queued, so that a number or code left by the caller is taken up after the window has been
    // shown.
    QTimer::singleShot(0, this, [this] { activer(); });
}

// Watches the window and its boxes: help and proposals when a box is entered, lookups when it is
// left, and the keys Escape, star and plus. Returning true keeps the event from the box.
bool GestionDons::eventFilter(QObject* objet, QEvent* evenement)
{
    if (evenement->type() == QEvent::FocusIn) {
        // Entering an empty period box proposes the first or last day of the fiscal year; a date
        // already there is left alone.
        if (objet == Cotis_DateDebut && Cotis_DateDebut->text().isEmpty()) Cotis_DateDebut->setText(qt(m_ctx.ExerciceCourant.DateDebut));
        if (objet == DateIni && DateIni->text().isEmpty()) DateIni->setText(qt(m_ctx.ExerciceCourant.DateDebut));
        if (objet == Cotis_DateFin && Cotis_DateFin->text().isEmpty()) Cotis_DateFin->setText(qt(m_ctx.ExerciceCourant.DateFin));
        if (objet == DateFin && DateFin->text().isEmpty()) DateFin->setText(qt(m_ctx.ExerciceCourant.DateFin));
        if (objet == CodeClient->lineEdit() || objet == CodeClient) {
            // Closed while the code is being typed, so that Enter does not save before the donor
            // is looked up; leaving the box opens it again.
            Valider->setEnabled(false);
            if (HoteFenetres* h = HotePrincipal()) h->ecrireIndication(TexteMessageQ(m_ctx, kHp2AideCodeDonateur));
        }
        if ((objet == LeTypeClient || objet == LeTypeClient->lineEdit()) && m_enSaisie) {
            Valider->setEnabled(true);
            Valider->setDefault(true);
        }
        for (std::size_t i = 0; i < 2; ++i)
            if (objet == LeCompteG[i]) changerCompte(int(i), true);
        // Delayed until the current event is over, as a mouse press that gave the focus would
        // otherwise undo the selection.
        if (auto* z = qobject_cast<QLineEdit*>(objet)) QTimer::singleShot(0, z, &QLineEdit::selectAll);
    } else if (evenement->type() == QEvent::FocusOut) {
        if ((objet == CodeClient || objet == CodeClient->lineEdit()) && m_enSaisie) {
            Valider->setEnabled(true);
            if (HoteFenetres* h = HotePrincipal()) h->ecrireIndication(QString());
        }
        // This is where a typed label is applied; one picked from the list has already cleared the
        // flag.
        if ((objet == Libelle || objet == Libelle->lineEdit()) && m_libelleChange) appliquerLibelle();
        // A known donor's identity is there: on to the label.
        if ((objet == CodeClient || objet == CodeClient->lineEdit()) && m_enSaisie && Libelle->isEnabled()
            && m_donateur > 0 && !Libelle->hasFocus())
            QTimer::singleShot(0, Libelle, [this] { Libelle->setFocus(); });
    } else if (evenement->type() == QEvent::MouseButtonPress && objet == Historique && Historique->isEnabled()) {
        // The donor's history of donations in the third-party search.
        GarderLeClicPourLeLien(Historique);
        // The search window receives the donor's code through the context.
        m_ctx.CommandeFeuille = s(CodeClient->currentText().trimmed());
        // Closed so that the focus leaving the code box does not jump to the label while the other
        // window comes forward; activer opens it again.
        Libelle->setEnabled(false);
        if (HoteFenetres* h = HotePrincipal())
            h->amenerAuPremierPlan(QStringLiteral("RechercheClient"), ProprietesFenetre{{QStringLiteral("TypeRecherche"), 2}});
        return true;
    } else if (evenement->type() == QEvent::ShortcutOverride && m_enSaisie
               && static_cast<QKeyEvent*>(evenement)->key() == Qt::Key_Escape) {
        // While editing, Escape gives the edit up ("A&bandonner" is then the cancel button).
        evenement->accept();
        // Accepting this event makes Qt deliver Escape as an ordinary key press, handled below,
        // and not as a shortcut.
        return true;
    } else if (evenement->type() == QEvent::KeyPress) {
        auto* k = static_cast<QKeyEvent*>(evenement);
        if (k->key() == Qt::Key_Escape && m_enSaisie) {
            if (Abandonner->isEnabled()) abandonner();
            return true;
        }
        if (objet == CodeClient->lineEdit() && k->text() == QStringLiteral("*")) {
            // The star is a command in the code box and is never typed into it; on an empty code
            // it does nothing.
            if (!CodeClient->currentText().trimmed().isEmpty()) chercherEtoile();
            return true;
        }
        // In the amount box the plus goes to the box like any other key. Elsewhere it starts a new
        // donation, and is swallowed when Ajouter is closed.
        if (objet == LeMontant && k->text() == QStringLiteral("+")) return false;
        if (k->text() == QStringLiteral("+") && objet != LeMontant) {
            if (Cmd_Ajouter->isEnabled()) ajouter();
            return true;
        }
    }
    return QWidget::eventFilter(objet, evenement);
}

void GestionDons::closeEvent(QCloseEvent* evenement)
{
    // Fermer is closed during an entry, so the window refuses to close until the donation is saved
    // or given up, even when its frame is closed directly.
    if (!Fermer->isEnabled()) {
        evenement->ignore();
        return;
    }
    EnregistrerListes();
    // An index sort still due is made now, since no later deactivation can be counted on.
    desactiver();
    if (HoteFenetres* h = HotePrincipal()) h->ecrireIndication(QString());
    evenement->accept();
}
