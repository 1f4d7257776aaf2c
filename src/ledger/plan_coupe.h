// The chart of general accounts (file 2) cut short. A chart never loses a
// record (a removed account leaves a free slot), so a record past its end
// that a data file still names shows accounts lost: rebuilding the account
// order over them, or giving their records to new accounts, would erase the
// trace and hand their lines, suppliers and banks to other accounts. The
// chart is named instead.
#pragma once
#include "common/erreur.h"
#include "storage/controle_enregistrements.h"

#include <cstdint>
#include <optional>
#include <string_view>
#include <vector>

struct Contexte;
struct CompteGNomme;

// The chart as its account order (file 11, `ordre`) bears witness to it. The
// order is derived from the chart: damaged, it is rebuilt from it, and alone
// it proves nothing against a chart that holds records. An order that lists
// records past the chart's end (more records than the chart holds, or a
// record past its end) shows a chart cut short only when a second witness
// agrees: the chart holding no record at all (missing or empty), or a data
// file naming one of those records (ComptesGNommes, every file that can name
// one, read only then). That is the damage (the chart named, with what the
// order and the file show); nothing otherwise: the order, damaged in itself,
// is rebuilt from the chart. `comptes`: the chart's records.
[[nodiscard]] Resultat PlanCoupeSelonOrdre(const Contexte& ctx, int64_t comptes, std::string_view ordre,
                                           std::optional<Dommage>& dommage);
// The same, the order read from its file.
[[nodiscard]] Resultat ControlerPlanSelonOrdre(const Contexte& ctx, int64_t comptes, std::optional<Dommage>& dommage);
// The same as the error that stops whatever would rewrite the order or the chart.
[[nodiscard]] Resultat RefuserPlanCoupe(const Contexte& ctx, int64_t comptes);

// The chart of `comptes` records cut short as the data files alone show it,
// whatever its order says: the first record past its end among `nommes`
// (ComptesGNommes, in the order met), named with the file. What the repair,
// which reads every file, and a new account, which would take such a record,
// look for. Nothing when no file names one.
[[nodiscard]] std::optional<Dommage> PlanCoupeSelonFichiers(const Contexte& ctx, int64_t comptes,
                                                            const std::vector<CompteGNomme>& nommes);
