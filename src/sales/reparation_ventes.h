// The repair of the sales files, run by "&Réparation des fichiers": what
// the other records derive from the stored ones is recomputed (the paid
// amounts of donations, fees, orders and invoices, the customers' balances,
// the articles' stocks), and the line files of invoices and orders are
// rewritten without the lines that no document uses.
//
// A record number that points outside its file (a customer, document or
// article) counts nowhere; a document's line range is cut to its line file.
// The compaction writes the new lines and headers to work files beside the
// old ones and switches them by renames once both are whole: an interrupted
// switch is finished by the next repair, and an interruption before it
// leaves the old files in place. Lines already in document order stay where
// they are; only the headers' ranges that were off are set right.
//
// Each file is read once for all the repairs of one call, and each record a
// repair changes is written once: in place, or with its file's compaction.
#pragma once
#include "common/erreur.h"

struct Contexte;

// Recomputes `Regle` of every donation and fee (file 51), order (40) and
// invoice (34), and `Solde` of every customer (33), from the donations and
// fees, their later payments (60), the invoices, their payments (38) and the
// deposits of orders (42). A fee not marked as paid at once whose debited
// account is a class-5 account becomes paid at once.
[[nodiscard]] Resultat RecalculerReglements(Contexte& ctx);
// Rebuilds every article's stock: its movements minus the quantities of the
// lines of the invoices' ranges (orders never count).
[[nodiscard]] Resultat RecalculerStocks(Contexte& ctx);
// Rewrites the invoice (order) lines in document order, each document's
// lines in their old order, and each header's range to match.
[[nodiscard]] Resultat CompacterLignesFactures(Contexte& ctx);
[[nodiscard]] Resultat CompacterLignesCommandes(Contexte& ctx);
// The four repairs above in their order, each file read once and written
// once: what the repair command runs.
[[nodiscard]] Resultat ReparerVentes(Contexte& ctx);
// Completes a switch of work files that a compaction left half-done, or
// removes the work files of one that had not reached it.
[[nodiscard]] Resultat TerminerCompactionsInterrompues(Contexte& ctx);
