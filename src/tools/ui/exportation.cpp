/*
 * Shows a fixed-size dialog listing five text exports, each with a file name, and writes the
 * selected one. The constructor fills the list, so that row 1 stands for type 0, and wires OK and
 * the double click to exporter. That method reads the selected row, runs Exporter through
 * appelerNoyau, then shows the path in a message and returns it.
 */
#include "tools/ui/exportation.h"

#include "ledger/ui/curseur_attente.h"
#include "platform/appel_noyau.h"
#include "platform/controles_saisie.h"
#include "platform/grille.h"
#include "platform/message_box.h"
#include "storage/contexte.h"
#include "tools/exportations.h"

#include <QHBoxLayout>
#include <QPushButton>
#include <QVBoxLayout>

namespace {
QString q(const std::string& s) { return QString::fromStdString(s); }
}

Exportation::Exportation(Contexte& ctx, QWidget* parent) : QDialog(parent), m_ctx(ctx)
{
    setObjectName(QStringLiteral("Exportation"));
    std::string code = ctx.DossierCommercialCourant.Code;
    // Brings the code to exactly three characters: "A" gains two spaces, a longer code is cut.
    code.resize(3, ' ');
    setWindowTitle(QStringLiteral("Exportations au format TXT - Dossier ") + q(code));
    setWindowFlags(windowFlags() & ~Qt::WindowContextHelpButtonHint & ~Qt::WindowMinMaxButtonsHint);

    auto* racine = new QVBoxLayout(this);
    Liste = new Grille(this);
    Liste->setObjectName(QStringLiteral("Liste"));
    Liste->setAccessibleName(QStringLiteral("Exportations"));
    Liste->DefinirNombreColonnes(2);
    Liste->DefinirEntete(QStringLiteral("Exportation\tFichier"));
    Liste->DefinirHauteurLignesParDefaut(350);
    Liste->DefinirHauteurLigne(0, 350);
    Liste->DefinirRechercheAuClavier(false);
    for (int t = 0; t <= 4; ++t) {
        const auto type = TypeExportation(t);
        Liste->AjouterLigne(q(LibelleExportation(type)) + '\t' + q(NomExportation(ctx, type)));
    }
    Liste->DefinirLargeurColonne(1, 3500);
    Liste->DefinirLargeurColonne(2, 4400);
    Liste->SelectionnerLigne(1);
    racine->addWidget(Liste, 1);

    auto* bas = new QHBoxLayout;
    OK = BoutonSaisie(this, "OK", QStringLiteral("&OK"));
    OK->setDefault(true);
    OK->setAutoDefault(true);
    Quitter = BoutonSaisie(this, "Quitter", QStringLiteral("&Fermer"));
    bas->addStretch();
    bas->addWidget(OK);
    bas->addWidget(Quitter);
    racine->addLayout(bas);

    connect(OK, &QPushButton::clicked, this, [this] { exporter(); });
    connect(Liste, &Grille::doubleClicLigne, this, [this](int l) {
        // Row 0 holds the headings, and a double click there must not export, since exporter works
        // on the selected row and not on l.
        if (l >= 1) exporter();
    });
    connect(Quitter, &QPushButton::clicked, this, &QDialog::reject);
    setFixedSize(PixelsDeTwips(8500), PixelsDeTwips(3900));
}

QString Exportation::exporter()
{
    const int ligne = Liste->LigneSelectionnee();
    // Rows count from 1 and types from 0, so row 5 runs type 4. With no row selected the method
    // leaves without a message.
    if (ligne < 1 || ligne > 5) return {};
    std::filesystem::path chemin;
    bool fait = false;
    {
        // The inner block ends the life of attente before the message box below opens.
        CurseurAttente attente;
        fait = appelerNoyau(this, m_ctx, [&] { return Exporter(m_ctx, TypeExportation(ligne - 1), chemin); });
    }
    if (!fait) return {};
    const QString texte = QString::fromStdString(chemin.string());
    AfficherBoiteMessage(this, QStringLiteral("Le fichier  « ") + texte + QStringLiteral(" » vient d'être créé"), 64,
                         QString());
    return texte;
}
