// The checks made before a fiscal year is prepared and by the repair: the
// dossier's identity and fiscal years, its chart, analytic accounts,
// journals and sectors, and the year's entries and lines, each record
// against its ranges and the counts of the files it points into. They only
// read: a year whose files are damaged is refused before anything is
// written, and the repair names what it cannot rebuild.
#pragma once
#include "common/erreur.h"
#include "storage/controle_enregistrements.h"

#include <cstdint>
#include <vector>

struct Contexte;

// How far the check goes: the ranges of each record (opening), or also
// whether each line belongs to the entry whose range holds it, lies within
// the range of the entry it carries and names an account that exists (repair). `Chargement`: the opening's checks of the
// ledger files alone (the dossier, its chart, journals and sectors, the
// year's entries and lines), for a year that an operation loads for a
// moment: it reads none of the files the opening reads besides (the
// commercial dossier, the fixed assets, the budgets, the other lists).
enum class PorteeControle { Enregistrements, Complete, Chargement };

// Every damage found (at most a hundred a file), in file order.
// A year whose entry and line files are missing or empty while its date
// index or balances (or the next year's carried balances) show it had
// entries is damage: its entry file is named. So is a chart cut short, as
// its account order and a file that names a lost record show it
// (PlanCoupeSelonOrdre), or for the repair (Complete) a file alone
// (PlanCoupeSelonFichiers): the chart is named before the lines that name
// its lost records. So is a chart (of
// general or analytic accounts, journals or sectors) that holds one number
// or code twice: each record repeating an earlier one is named; free slots
// repeat freely. Besides the records, only file 7 is read through the
// context (opened and closed).
[[nodiscard]] Resultat ControlerExerciceTout(Contexte& ctx, int16_t numero, PorteeControle portee,
                                             std::vector<Dommage>& dommages);
// The first damage, as the error that stops the opening of year `numero`.
[[nodiscard]] Resultat ControlerOuvertureExercice(Contexte& ctx, int16_t numero);
