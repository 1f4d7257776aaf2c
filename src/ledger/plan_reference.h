// The reference chart of the dossier's structure type, in the program folder:
// "PCG_A.TV" + letter (records in the general account layout, any order) and
// "PCG.TV" + letter (a text file, "number words..." a line) searched by
// keyword. Both are only read; a missing file counts as empty and is not
// created, one that cannot be read is said. Also the picker's rules on the dossier's own chart: the account
// chosen from what a field holds, and the creation from a reference row.
#pragma once
#include "common/erreur.h"
#include "storage/enr_plan.h"

#include <cstdint>
#include <filesystem>
#include <string>
#include <string_view>
#include <vector>

struct Contexte;

[[nodiscard]] std::filesystem::path CheminPlanReference(const Contexte& ctx);
[[nodiscard]] std::filesystem::path CheminTextePlanReference(const Contexte& ctx);

// Every record of the reference account file, in file order (free records
// skipped); none when the file is missing. A file that cannot be read is the
// failure, naming it, never a reference chart without accounts.
[[nodiscard]] Resultat LirePlanReference(const Contexte& ctx, std::vector<Enr_CompteGeneral>& comptes);
// The sort key of the account lists: the whole number written "#######0",
// compared as text (the order of the account order file).
[[nodiscard]] std::string CleTriCompte(int32_t numero);
// The reference accounts of class `classe` (first digit), sorted on the key.
[[nodiscard]] Resultat ComptesReferenceClasse(const Contexte& ctx, int classe, std::vector<Enr_CompteGeneral>& comptes);
// The numbers of the lines of the text file whose words hold the keyword
// (TexteContientMots), in file order; empty when the keyword is blank or the
// file missing, the failure when it cannot be read.
[[nodiscard]] Resultat NumerosMotCle(const Contexte& ctx, std::string_view motCle, std::vector<std::string>& numeros);
// The reference accounts whose number begins a found number or extends it,
// sorted on the key; the class does not filter them.
[[nodiscard]] Resultat ComptesReferenceMotCle(const Contexte& ctx, std::string_view motCle,
                                              std::vector<Enr_CompteGeneral>& comptes);

// The account of the dossier that the picker selects for the text of the
// caller's field: the exact number, else IndexCompteGSaisi, else for a
// numeric text the first account in account order whose short number begins
// with the text, shortened one character at a time. 0 when none; a chart
// that cannot be read is the failure.
[[nodiscard]] Resultat CompteGPreselectionne(const Contexte& ctx, std::string_view texte, int16_t& index);
// The dossier's record of a number chosen in the picker, looked up by the
// whole number written "#######0" (so "401" from a detail row is never taken
// for the total account 401): exact number first. 0 when the dossier lacks
// it; a chart that cannot be read is said (never a missing account, which
// the picker would offer to create a second time).
[[nodiscard]] Resultat CompteGChoisi(const Contexte& ctx, int32_t numeroComplet, int16_t& enregistrement);

// Adds a reference account to the dossier (first free slot, else appended as
// a new account is) with a blank search code and no sector, then rebuilds the
// account order. A chart full at 1000 records is refused with message 192 and
// nothing is written. `enregistrement` receives the record.
[[nodiscard]] Resultat CreerCompteDepuisReference(Contexte& ctx, const Enr_CompteGeneral& reference,
                                                  int16_t& enregistrement);

// What the import transfers into the editor's number: a class or total row
// keeps its number (totalisateur); a detail row its short number completed
// with zeros to 8 digits.
struct NumeroImporte {
    std::string numero;
    bool totalisateur = false;
};
[[nodiscard]] NumeroImporte NumeroDepuisReference(int32_t numero);
