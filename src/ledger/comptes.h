// The chart in use: lookups from what the user typed to a record number and
// back, the in-memory tables of journals and sectors with their loaders, and
// the standard accounts (fixed roles configured in "Messages.HP2", lines 71-89).
// Accounts, journals and sectors are referred to everywhere by record number.
#pragma once
#include "common/erreur.h"
#include "storage/enr_plan.h"

#include <cstdint>
#include <set>
#include <string>
#include <string_view>
#include <vector>

struct Contexte;

// A lookup that finds a record from a key or a typed text returns the failure
// of its read (naming the file), its answer in the last argument ("nothing"
// there on failure): "no such account" only ever comes from a chart that was
// read, and the compiler makes every caller handle the failure. The reads of
// a record already known come in two forms: the checked one, and one that
// answers "nothing" on a failed read and notes the failure in ctx
// (NoterEchecLecture), kept for the texts that a load or a report shows under
// a watch that says that failure (VeilleLectures, lireParNoyau).

// ---- general accounts (file 2, open while a year is loaded) ----
// Record i of file 2 (a zero record when i is 0 or out of the file).
[[nodiscard]] Enr_CompteGeneral LireCompteG(const Contexte& ctx, int16_t i);
[[nodiscard]] Resultat LireCompteG(const Contexte& ctx, int16_t i, Enr_CompteGeneral& compte);
// The chart records 1..NombreComptesG of file 2, read in one block.
[[nodiscard]] Resultat LirePlanComptable(const Contexte& ctx, std::vector<Enr_CompteGeneral>& comptes);
// The numbers of those records (free ones left out), read in one block: what
// a list of other accounts shows as already in the chart.
[[nodiscard]] Resultat NumerosDuPlan(const Contexte& ctx, std::set<int32_t>& numeros);
// Number of record i; 0 when i is 0.
[[nodiscard]] int32_t NumeroCompteG(const Contexte& ctx, int16_t i);
[[nodiscard]] Resultat NumeroCompteG(const Contexte& ctx, int16_t i, int32_t& numero);
// Record number in file 2 of an account number; 0 when absent, zero or negative.
[[nodiscard]] Resultat IndexCompteG(const Contexte& ctx, int32_t numero, int16_t& index);
// What the user typed in an account field: "401" finds 40100000, else the
// account whose search code is "401"; a text finds its search code.
[[nodiscard]] Resultat IndexCompteGSaisi(const Contexte& ctx, std::string_view saisie, int16_t& index);
// What an account box shows as the user types: the record that
// IndexCompteGSaisi finds (0 for none), that record and its
// NumeroLibelleCompteG text ("" for none), from one lookup.
struct CompteGSaisi {
    int16_t index = 0;
    Enr_CompteGeneral compte;
    std::string texte;
};
[[nodiscard]] Resultat LireCompteGSaisi(const Contexte& ctx, std::string_view saisie, CompteGSaisi& lu);
// The number without its trailing zeros (40100000 -> "401"); "" for 0.
[[nodiscard]] std::string NumeroCompteCourt(int32_t numero);
// "401-Fournisseurs" (short number for 8-digit accounts); "" for 0.
[[nodiscard]] std::string NumeroLibelleCompteG(const Contexte& ctx, int16_t i);
[[nodiscard]] Resultat NumeroLibelleCompteG(const Contexte& ctx, int16_t i, std::string& texte);
// Right-trimmed search code of record i; "" for 0.
[[nodiscard]] Resultat CodeAppelCompteG(const Contexte& ctx, int16_t i, std::string& code);
// First record whose right-trimmed search code equals the right-trimmed code (exact); 0 when none.
[[nodiscard]] Resultat IndexCodeAppel(const Contexte& ctx, std::string_view code, int16_t& index);
// Position (1 to NombreComptesG) of record i in OrdreComptesG; 0 when absent.
[[nodiscard]] int16_t RangCompteTrie(const Contexte& ctx, int16_t i);

// ---- analytic accounts (file 3) ----
// Reference of record i, untrimmed (3 characters); three blanks for 0.
[[nodiscard]] std::string ReferenceCompteA(const Contexte& ctx, int16_t i);
[[nodiscard]] Resultat ReferenceCompteA(const Contexte& ctx, int16_t i, std::string& reference);
[[nodiscard]] std::string LibelleCompteA(const Contexte& ctx, int16_t i);
[[nodiscard]] Resultat LibelleCompteA(const Contexte& ctx, int16_t i, std::string& libelle);
// The reference cut or padded to 3, compared exactly; 0 when none or empty.
[[nodiscard]] Resultat IndexCompteA(const Contexte& ctx, std::string_view reference, int16_t& index);
// What an analytic box shows as the user types: the record that IndexCompteA
// finds (0 for none) and its right-trimmed label ("" for none).
struct CompteASaisi {
    int16_t index = 0;
    std::string libelle;
};
[[nodiscard]] Resultat LireCompteASaisi(const Contexte& ctx, std::string_view reference, CompteASaisi& lu);

// ---- journals and sectors (tables in memory) ----
// Row of TableJournaux whose code equals `code` cut or padded to 2; 0 when none.
[[nodiscard]] int16_t IndexJournal(const Contexte& ctx, std::string_view code);
[[nodiscard]] int16_t IndexSecteur(const Contexte& ctx, std::string_view code);
// When `faire` is not 0: rebuild TableJournaux and OrdreJournaux from file 4
// (open), then set it to 0. More than 20 journals is refused.
[[nodiscard]] Resultat ChargerJournaux(Contexte& ctx, int16_t& faire);
// The same for TableSecteurs and OrdreSecteurs from file 20 (at most 9).
[[nodiscard]] Resultat ChargerSecteurs(Contexte& ctx, int16_t& faire);

// ---- standard accounts ----
// HP2 message number that configures a standard role.
[[nodiscard]] int MessageCompteStandard(int32_t role);
// The account number configured for a standard role (HP2 messages 71 to 89);
// 0 when the catalogue lacks its line. A catalogue that cannot be read is the
// failure.
[[nodiscard]] Resultat CompteStandard(const Contexte& ctx, int32_t role, int32_t& numero);
// The record in file 2 of a standard role's account; 0 when the role has no
// account or the chart lacks it.
[[nodiscard]] Resultat IndexCompteStandard(const Contexte& ctx, int32_t role, int16_t& index);
// Adds to the chart every standard account that it lacks, then rebuilds the
// account order when one was added, all in one group of writes. Lines
// without a number are skipped.
[[nodiscard]] Resultat CreerComptesStandards(Contexte& ctx);
// Writes one account into the chart (PlaceNouveauCompteG: the first free
// slot that no data file names, else appended) unless its number is already
// there (the chart and the files that can name a record read whole, their
// failure returned); `ajoute` becomes true only when it was written. A chart
// full at 1000 accounts is refused, and so is one that a file shows cut short.
[[nodiscard]] Resultat AjouterCompteG(Contexte& ctx, const Enr_CompteGeneral& compte, bool& ajoute);

// ---- small shell helpers ----
inline constexpr int32_t kCsidlDocuments = 5;
// The user's documents folder for kCsidlDocuments; "" for any other folder.
[[nodiscard]] std::string DossierSpecial(const Contexte& ctx, int32_t csidl);
// Text n (1 to 3) of the three TAB-separated texts of a customer's 75-character
// field Enr_Client.Autres; "" when either TAB is missing or n is another number.
[[nodiscard]] std::string LigneAdresse(int n, std::string_view autres);
template <class Client>
    requires requires(const Client& c) { std::string_view(c.Autres); }
[[nodiscard]] std::string LigneAdresse(int n, const Client& client)
{
    return LigneAdresse(n, std::string_view(client.Autres));
}
