// The printing windows of the journals and ledgers plugged into the main
// window, and their opening from the account consultations.
#pragma once
#include <QString>

class QWidget;
struct Contexte;

// Registers ImpressionDesJournaux, ImpressionGrandLivreGeneral and
// ImpressionGrandLivreAnalyse as child windows. The general ledger takes the
// properties "CompteIni", "CompteFin" and "DateDebut"; both ledgers "DateDebut".
void enregistrerFenetresLivres();

// Brings the general ledger forward with both limits on `compte` and the start
// date `dateDebut` (the account consultation's print menu).
QWidget* OuvrirGrandLivreGeneral(Contexte& ctx, const QString& compte, const QString& dateDebut);
// Brings the analytic ledger forward with `reference` alone selected and the
// start date `dateDebut` (the analytic consultation).
QWidget* OuvrirGrandLivreAnalyse(Contexte& ctx, const QString& reference, const QString& dateDebut);
