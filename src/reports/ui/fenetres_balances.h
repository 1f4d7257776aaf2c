// Registration of the balance windows with the main window's table: the
// trial balances BalanceG and BalanceA, the monthly balances
// SoldesComptesGeneraux and SoldesComptesAnalyses, and the dashboard LExercice.
#pragma once

void enregistrerFenetresBalances();
