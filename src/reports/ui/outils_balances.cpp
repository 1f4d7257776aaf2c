/*
 * Provides helpers for balance headings, list rows and amount texts. The row formatter works on
 * the last row added, so callers run it straight after AjouterLigne.
 */
#include "reports/ui/outils_balances.h"

#include "common/texte.h"
#include "ledger/saisie_ecriture.h"
#include "platform/document_impression.h"
#include "platform/grille.h"
#include "platform/services_impression.h"
#include "storage/contexte.h"

#include <QMdiSubWindow>

#include <algorithm>

void ImprimerEnTeteBalance(const Contexte& ctx, DocumentImpression& document, const EnTeteBalance& entete)
{
    ImprimerEnTeteEtat(ctx, document, true);
    // The heading changes font and alignment; both are saved here and restored at the end, so the
    // text that follows prints as before.
    const PoliceDocument garde = document.Police();
    const Alignement alignement = document.AlignementCourant();
    const QString police = QString::fromStdString(ctx.PoliceImpression);
    document.DefinirPolice(PoliceDocument{police, 14, true});
    document.DefinirAlignement(Alignement::CentreHaut);
    document.TexteDansCadre(QString::fromStdString(entete.titre), 1, 3.5, 19, 0.7);
    document.DefinirPolice(PoliceDocument{police, 10, false});
    document.TexteDansCadre(QString::fromStdString(entete.periodes), 1, 4.1, 19, 0.5);
    if (!entete.comptes.empty()) document.TexteDansCadre(QString::fromStdString(entete.comptes), 1, 4.7, 19, 0.5);
    document.DefinirPolice(garde);
    document.DefinirAlignement(alignement);
}

// Red is the lowest byte: 255 gives pure red, 65280 pure green.
QColor CouleurRgb(int32_t v) { return QColor(v & 0xff, (v >> 8) & 0xff, (v >> 16) & 0xff); }

int LigneCommencantPar(const Grille& g, int colonne, QChar c)
{
    const int n = g.NombreLignes();
    const QString lettre = QString(c).toUpper();
    const int depart = std::max(g.LigneSelectionnee(), 0);
    for (int k = 1; k <= n; ++k) {
        // The search starts below the selected row and wraps round. With 5 rows and row 4 selected
        // it visits 5, 1, 2, 3, 4, so repeated calls step through the matches. An empty grid gives
        // -1.
        const int l = (depart + k - 1) % n + 1;
        if (g.Texte(colonne, l).toUpper().startsWith(lettre)) return l;
    }
    return -1;
}

void FormaterLigneRubrique(Grille& g)
{
    const int l = g.DerniereLigneAjoutee();
    if (l < 1) return;
    for (int c = 1; c <= g.NombreColonnes(); ++c) {
        if (g.ColonneMasquee(c)) continue;
        g.DefinirCouleurFond(c, l, QColor(116, 178, 255));
        g.DefinirGras(c, l, true);
        g.DefinirAlignement(c, l, Qt::AlignLeft);
    }
    g.DefinirHauteurLigne(l, 300);
}

QString TexteMontantQ(double montant)
{
    return QString::fromStdString(FormaterNombre(ArrondirCentimes(montant), "###,###,##0.00"));
}

QString TexteMontantDeReference(const Contexte& ctx, bool devise)
{
    // The amount is negative so that the minus sign counts in the width.
    return devise ? QString::fromStdString(TexteMontantDevise(ctx, -kMontantMaxEcriture, "###,###,##0.00"))
                  : TexteMontantQ(-kMontantMaxEcriture);
}
