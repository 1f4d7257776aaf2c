/*
 * Shows the euro's settings from entry 1 of the currency table and, on OK, hands the three symbols
 * and the print option to DefinirSymbolesEuro. The constructor splits one stored string into three
 * boxes, each shown in the font of its use. The dialog changes nothing in the context before
 * accept, so Annuler has nothing to undo.
 */
#include "storage/ui/euros.h"

#include "storage/contexte.h"
#include "common/cp1252.h"
#include "common/texte.h"
#include "storage/dossier.h"
#include "platform/filtre_saisie.h"

#include <QCheckBox>
#include <QFormLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QVBoxLayout>

Euros::Euros(Contexte& ctx, QWidget* parent) : QDialog(parent), m_ctx(ctx)
{
    setWindowTitle("Configuration EURO");
    setObjectName("Euros");
    const Enr_Devise& euro = ctx.TableDevises[1];

    TauxEuro = new QLineEdit(QString::fromStdString(FormaterNombre(euro.Taux, "0.00000")), this);
    TauxEuro->setObjectName("TauxEuro");
    TauxEuro->setReadOnly(true);
    // Shown for information: accept does not pass the rate on.
    TauxEuro->setEnabled(false);
    TauxEuro->setAccessibleName("Taux de l'euro");

    const auto symbole = [&](const char* nom, int rang, const QString& police) {
        // The three symbols lie end to end in slots of 3 characters: rank 1 takes characters 3 to
        // 5. The cut is made on the QString, because a euro sign is one character there but three
        // bytes in UTF-8.
        const QString trois = QString::fromStdString(euro.Symboles).mid(rang * 3, 3);
        // Trailing blanks are stripped, otherwise a one-character symbol would fill the box to its
        // limit of 3 and block typing.
        auto* l = new QLineEdit(QString::fromStdString(droiteSansBlancs(trois.toStdString())), this);
        l->setObjectName(nom);
        l->setMaxLength(3);
        l->setValidator(new FiltreSaisie(FiltrerSymboleDevise, l));
        l->setFont(QFont(police));
        return l;
    };
    Police1 = symbole("Police1", 0, "MS Sans Serif");
    Police2 = symbole("Police2", 1, "Courier New");
    const QString police = QString::fromStdString(ctx.PoliceImpression);
    Police3 = symbole("Police3", 2, police);
    NomPolice = new QLabel(police, this);
    NomPolice->setObjectName("NomPolice");
    NomPolice->setFont(QFont(police));

    auto* ecran = new QGroupBox("A l'écran", this);
    auto* formeEcran = new QFormLayout(ecran);
    formeEcran->addRow("&MS Sans Serif", Police1);
    formeEcran->addRow("&Courier New", Police2);
    auto* impression = new QGroupBox("A l'impression", this);
    auto* formeImpression = new QFormLayout(impression);
    formeImpression->addRow(NomPolice, Police3);
    // The row's label is a ready-made widget, for which the form sets no buddy, so the accessible
    // name is given here.
    Police3->setAccessibleName("Symbole à l'impression");

    Correspondance = new QCheckBox("&Imprimer correspondance EUR <> F", this);
    Correspondance->setObjectName("Correspondance");
    // Anything but N counts as yes, a blank field included.
    Correspondance->setChecked(euro.Correspondance != "N");

    OK = new QPushButton("&OK", this);
    OK->setObjectName("OK");
    OK->setDefault(true);
    Quitter = new QPushButton("Annuler", this);
    Quitter->setObjectName("Quitter");
    connect(OK, &QPushButton::clicked, this, &Euros::accept);
    connect(Quitter, &QPushButton::clicked, this, &Euros::reject);

    auto* taux = new QFormLayout;
    taux->addRow("Taux de l'euro", TauxEuro);
    auto* boutons = new QHBoxLayout;
    boutons->addStretch();
    boutons->addWidget(OK);
    boutons->addWidget(Quitter);
    auto* principal = new QVBoxLayout(this);
    principal->addLayout(taux);
    principal->addWidget(ecran);
    principal->addWidget(impression);
    principal->addWidget(Correspondance);
    principal->addLayout(boutons);
}

void Euros::accept()
{
    DefinirSymbolesEuro(m_ctx, Police1->text().toStdString(), Police2->text().toStdString(),
                        Police3->text().toStdString(), Correspondance->isChecked());
    QDialog::accept();
}
