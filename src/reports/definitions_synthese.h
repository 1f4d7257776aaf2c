// The synthesis document definitions of a dossier: reading a document and its
// lines, saving them, and the eight-cell row of the definition grid that
// stands for one line while it is edited (style flags, indent, size, label,
// two codes), both ways.
#pragma once
#include "common/erreur.h"
#include "storage/enr_synthese.h"
#include "storage/registre.h"   // CheminLignesSynthese

#include <array>
#include <filesystem>
#include <string>
#include <vector>

struct Contexte;

// Document N (1 to 99) of file 24, opened and closed again.
[[nodiscard]] Resultat LireDocumentSynthese(Contexte& ctx, int document, Enr_DocumentSynthese& enr);
// The names of documents 1 to NombreDocumentsSynthese, right-trimmed (file 24
// opened and closed again; NombreDocumentsSynthese refreshed).
[[nodiscard]] Resultat NomsDocumentsSynthese(Contexte& ctx, std::vector<std::string>& noms);
// Every line of document N in order; a missing lines file is created empty.
[[nodiscard]] Resultat LireLignesSynthese(const Contexte& ctx, int document, std::vector<Enr_LigneSynthese>& lignes);
// Writes document N into file 24 and replaces its lines file by `lignes`,
// all or nothing: a failed save leaves the former document and lines whole.
[[nodiscard]] Resultat EnregistrerDocumentSynthese(Contexte& ctx, int document, const Enr_DocumentSynthese& enr,
                                                   const std::vector<Enr_LigneSynthese>& lignes);

// ---- the definition grid's rows ----
// Columns 1-8: "G", "S", "I" (or empty), indent, size, label (three blanks per
// indent level before it), first code, second code.
using RangeeDefinition = std::array<std::string, 8>;

// The row of a stored line (the size shown at least 8, the label indented).
[[nodiscard]] RangeeDefinition RangeeDeLigneSynthese(const Enr_LigneSynthese& ligne);
// The label cell: three blanks per indent level, then the label without its leading blanks.
[[nodiscard]] std::string LibelleIndente(int retrait, std::string_view libelle);
// The size a row is drawn with: its column 5, raised to 8.
[[nodiscard]] int TailleAffichee(const RangeeDefinition& rangee);
// The line a row stands for, as the save writes it: flags "1"/"0" from the
// first three cells, indent and size from cells 4 and 5 (an unreadable number
// leaves the field as it was in `precedente`), the label without its leading
// blanks cut to 50, the codes cut to 3; the second code blank unless the
// document is an ACTIF one.
[[nodiscard]] Enr_LigneSynthese LigneSyntheseDeRangee(const RangeeDefinition& rangee, bool actif,
                                                      const Enr_LigneSynthese& precedente = {});
// The label of a line validated in the editor: capitals for a subtotal ("$$$").
[[nodiscard]] std::string LibelleValide(std::string_view libelle, std::string_view code1);
