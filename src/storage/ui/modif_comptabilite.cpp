/*
 * Edits the identity of the open dossier, in full at creation, name and address only later. The
 * constructor fills the boxes from DossierCourant and enables or greys them by `creation`, which
 * is not kept: accept and reject read the mode back from the enabled state of DateOuverture and
 * Abandonner. accept gathers the boxes into a SaisieIdentite, leaves the checking to
 * EnregistrerIdentite and keeps the dialog open when that refuses.
 */
#include "storage/ui/modif_comptabilite.h"

#include "storage/contexte.h"
#include "common/texte.h"
#include "storage/dossier.h"
#include "storage/ui/boites_dossier.h"
#include "platform/filtre_saisie.h"

#include <QComboBox>
#include <QEvent>
#include <QFormLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QScreen>
#include <QTimer>
#include <QVBoxLayout>

namespace {

// Trailing blanks of a stored field would use up the box's maximum length and block typing.
QString texte(const std::string& s) { return QString::fromStdString(droiteSansBlancs(s)); }

// Each box selects its text when it gets the focus.
class SelectionAuFocus : public QObject {
public:
    using QObject::QObject;
    bool eventFilter(QObject* objet, QEvent* e) override
    {
        // The selection waits for the event loop: on a click the focus arrives before the mouse
        // press, which would place the cursor and undo a selection made at once. With the box as
        // the timer's context, nothing runs if it is destroyed first.
        if (e->type() == QEvent::FocusIn)
            if (auto* ligne = qobject_cast<QLineEdit*>(objet)) QTimer::singleShot(0, ligne, &QLineEdit::selectAll);
        // Not consumed, so the box still handles its own focus event.
        return false;
    }
};

} // namespace

ModifComptabilite::ModifComptabilite(Contexte& ctx, bool creation, QWidget* parent)
    : QDialog(parent), m_ctx(ctx)
{
    setWindowTitle("Dossier comptable");
    setObjectName("ModifComptabilite");
    const Enr_IdentiteDossier& id = ctx.DossierCourant;
    auto* selection = new SelectionAuFocus(this);
    const auto ligne = [&](const char* nom, const std::string& valeur, int longueur) {
        auto* l = new QLineEdit(texte(valeur), this);
        l->setObjectName(nom);
        l->setMaxLength(longueur);
        l->installEventFilter(selection);
        return l;
    };
    // Identifies the open dossier; accept does not collect it.
    CodeDossier = ligne("CodeDossier", ctx.SuffixeDossier, 3);
    CodeDossier->setReadOnly(true);
    Nom = ligne("Nom", id.Nom, 30);
    Nom->setValidator(new FiltreSaisie(MettreEnMajuscule, Nom));
    Adresse1 = ligne("Adresse1", id.Adresse1, 30);
    Adresse2 = ligne("Adresse2", id.Adresse2, 30);
    Adresse3 = ligne("Adresse3", id.Adresse3, 30);
    Adresse3->setValidator(new FiltreSaisie(MettreEnMajuscule, Adresse3));
    DateOuverture = ligne("DateOuverture", id.DateOuverture, 10);
    Secteur = ligne("Secteur", std::to_string(id.MaxSecteurs), 1);
    Secteur->setValidator(new FiltreSaisie(FiltrerChiffres, Secteur));

    Devise = new QComboBox(this);
    Devise->setObjectName("Devise");
    Devise->addItems({"FRANC", "EURO"});
    Devise->setCurrentIndex(id.Devise == 0 ? 0 : 1);
    ListeStructures = new QComboBox(this);
    ListeStructures->setObjectName("ListeStructures");
    std::vector<std::string> structures;
    // A list that cannot be read or written is said; the box then offers the
    // first type alone, and an existing dossier keeps its own type anyway.
    if (const Resultat r = LireListeStructures(ctx, structures)) boites::erreur(parent, ctx, *r);
    for (const std::string& s : structures) ListeStructures->addItem(QString::fromStdString(s));
    // The stored type is checked against the size of the list just read, which may be shorter than
    // when the type was chosen.
    ListeStructures->setCurrentIndex(TypeStructureValide(id.TypeStructure, structures.size()));

    auto* formulaire = new QFormLayout;
    formulaire->addRow("Code du dossier", CodeDossier);
    formulaire->addRow("&Nom", Nom);
    formulaire->addRow("&Adresse", Adresse1);
    formulaire->addRow("Adresse (suite)", Adresse2);
    formulaire->addRow("&Code postal et ville", Adresse3);
    formulaire->addRow("Date d'&ouverture", DateOuverture);
    formulaire->addRow("&Maximum de secteurs", Secteur);
    formulaire->addRow("&Devise", Devise);
    formulaire->addRow("&Type de structure", ListeStructures);
    CodeDossier->setAccessibleName("Code du dossier");
    Adresse2->setAccessibleName("Adresse (suite)");

    OK = new QPushButton("&OK", this);
    OK->setObjectName("OK");
    OK->setDefault(true);
    Abandonner = new QPushButton("A&bandonner", this);
    Abandonner->setObjectName("Abandonner");
    Abandonner->setEnabled(!creation);
    connect(OK, &QPushButton::clicked, this, &ModifComptabilite::accept);
    connect(Abandonner, &QPushButton::clicked, this, &ModifComptabilite::reject);

    // Chosen at creation only.
    for (QWidget* w : std::initializer_list<QWidget*>{Devise, DateOuverture, Secteur, ListeStructures})
        w->setEnabled(creation);

    auto* boutons = new QHBoxLayout;
    boutons->addStretch();
    boutons->addWidget(OK);
    boutons->addWidget(Abandonner);
    auto* principal = new QVBoxLayout(this);
    principal->addLayout(formulaire);
    principal->addLayout(boutons);
    setMinimumWidth(420);
}

void ModifComptabilite::accept()
{
    SaisieIdentite s;
    s.nom = Nom->text().toStdString();
    s.adresse1 = Adresse1->text().toStdString();
    s.adresse2 = Adresse2->text().toStdString();
    s.adresse3 = Adresse3->text().toStdString();
    s.dateOuverture = DateOuverture->text().toStdString();
    s.secteurs = Secteur->text().toStdString();
    s.devise = static_cast<uint8_t>(Devise->currentIndex() == 0 ? 0 : 1);
    // An empty list has index -1, which becomes type 0.
    s.typeStructure = static_cast<int16_t>(std::max(0, ListeStructures->currentIndex()));
    // The greyed date box stands for "not a creation", so its enabled state must not be changed
    // for another purpose.
    if (!DateOuverture->isEnabled()) {
        // An existing dossier keeps what was chosen at its creation.
        const Enr_IdentiteDossier& id = m_ctx.DossierCourant;
        // Taken from the record and not from the boxes, which can differ: a stored currency of 2
        // shows as EURO and would come back as 1.
        s.dateOuverture = id.DateOuverture;
        s.secteurs = std::to_string(id.MaxSecteurs);
        s.devise = id.Devise;
        s.typeStructure = id.TypeStructure;
    }
    // A refusal keeps the dialog and the typed text; two of the messages also tell which box to go
    // back to.
    if (const Resultat r = EnregistrerIdentite(m_ctx, s)) {
        boites::erreur(this, m_ctx, *r);
        if (r->message == kMsgNombreSecteurs) Secteur->setFocus();
        if (r->message == kMsgDateOuvertureInvalide) DateOuverture->setFocus();
        return;
    }
    // After saving, these two boxes show the dossier's own values, which need not be spelled as
    // they were typed.
    Secteur->setText(QString::number(m_ctx.DossierCourant.MaxSecteurs));
    DateOuverture->setText(QString::fromStdString(m_ctx.DossierCourant.DateOuverture));
    QDialog::accept();
}

// Escape and the window's close button arrive here too, so greying the button alone would not hold
// the dialog open.
void ModifComptabilite::reject()
{
    // A new dossier is not left without its identity.
    if (Abandonner->isEnabled()) QDialog::reject();
}
