// The rules of the general account editor: kinds of account by the number of
// digits, the number and search-code checks, the default synthesis codes of
// the structure's "CodDefSt.TV" file, the default side, and what saving or
// deleting an account writes (free slots first, an appended account extends
// the current year's balance file, the account order follows every number).
#pragma once
#include "common/erreur.h"
#include "storage/enr_plan.h"

#include <cstdint>
#include <filesystem>
#include <string>
#include <string_view>
#include <vector>

struct Contexte;
struct CompteGNomme;

// Catalogue messages of the account editor.
inline constexpr int kMsgCompteGInconnu = 10;
inline constexpr int kMsgSecteurInconnu = 12;
inline constexpr int kMsgNumeroCompteRefuse = 34;
inline constexpr int kMsgCodeAppelRefuse = 107;

enum class GenreCompte {
    Aucun,        // 0 or negative: a free slot
    Classe,       // 1 or 2 digits: number fixed, never deleted
    Totalisateur, // 3 to 5 digits
    Refuse,       // 6 or 7 digits: cannot be saved
    Detail,       // 8 digits
};
[[nodiscard]] GenreCompte GenreNumeroCompte(int32_t numero);
// Digits of the number written without leading zeros (0 for 0 or less).
[[nodiscard]] int ChiffresNumero(int32_t numero);

// The number as saved: without `totalisateur` the text is completed with
// zeros on the right to 8 digits ("401" -> "40100000"); a total account keeps
// its text. Leading zeros are dropped. Catalogue message 34 when the text is
// not numeric, not positive, of 6 or 7 digits, or held by another record than
// `enregistrement` (the record under edit; NombreComptesG + 1 for a new one).
[[nodiscard]] Resultat VerifierNumeroCompte(const Contexte& ctx, std::string_view texte, bool totalisateur,
                                            int16_t enregistrement, int32_t& numero);
// Catalogue message 107 when the search code is numeric or is held by another
// record; a blank code is always accepted.
[[nodiscard]] Resultat VerifierCodeAppel(const Contexte& ctx, std::string_view code, int16_t enregistrement);

// "CodDefSt.TV" followed by the dossier's structure letter, in the program folder.
[[nodiscard]] std::filesystem::path CheminCodesLiasseDefaut(const Contexte& ctx);
// The default synthesis codes of a number: the first triple (prefix, debit
// code, credit code) of the file whose prefix begins the number wins (an
// empty prefix matches any number). `trouve` false, codes untouched, when the
// file is missing (it is not created) or holds no match; a file that cannot
// be read is the failure, naming it.
[[nodiscard]] Resultat CodesLiasseDefaut(const Contexte& ctx, std::string_view numero, std::string& codeDebit,
                                         std::string& codeCredit, bool& trouve);
// Default side proposed for a number typed: '6' debit (0), '7' credit (1), else none (2).
[[nodiscard]] uint8_t PrepositionnementPropose(std::string_view numero);

// A new account can be keyed: the chart holds fewer than 1000 records or a
// free slot exists (a chart that cannot be read is the failure).
[[nodiscard]] Resultat PeutAjouterCompteG(const Contexte& ctx, bool& possible);
// First record (1..NombreComptesG) whose number is 0; 0 when none.
[[nodiscard]] Resultat PremierEmplacementLibreG(const Contexte& ctx, int16_t& place);

// The record that a new general account takes, as `nommes` (ComptesGNommes
// of the dossier) shows what the records still serve: the first free slot
// (number 0) that no file names, else the record after the chart. A free
// slot that a file names is passed over: the account would take over what
// named the account once there. A chart that a file shows cut short (a
// record past its end named: PlanCoupeSelonFichiers) gives no record, and
// is named; a full chart (1000 records, no free slot left) is message 192.
[[nodiscard]] Resultat PlaceNouveauCompteG(const Contexte& ctx, const std::vector<CompteGNomme>& nommes,
                                           int16_t& place);
// For an account appended after the chart (NombreComptesG + 1), which a
// chart cut short would give over its lost records: the chart named when a
// file shows it cut short, message 192 when it is full.
[[nodiscard]] Resultat VerifierAjoutCompteG(const Contexte& ctx, const std::vector<CompteGNomme>& nommes);

// Saves `compte` at `enregistrement`; for a new account (NombreComptesG + 1)
// the record is PlaceNouveauCompteG's, a free slot or appended: OrdreComptesG
// extended, the account's balance block of the current year zeroed, the count
// raised. A full chart (1000 records, no free slot) is refused with message
// 192, a chart cut short naming the chart. A number created or changed re-sorts the account order (file 11 and
// OrdreComptesG) in the same group of writes as the record, and sets
// `ordreChange`. `enregistrement` receives the record written.
[[nodiscard]] Resultat EnregistrerCompteG(Contexte& ctx, const Enr_CompteGeneral& compte, int16_t& enregistrement,
                                          bool& ordreChange);
// Frees record `enregistrement`: number 0 and blank search code; the label,
// codes, sector and side stay in the file. The account order is re-sorted in
// the same group of writes (the free slot goes first).
[[nodiscard]] Resultat SupprimerCompteG(Contexte& ctx, int16_t enregistrement);

// Writes zero records over the block of account `compte` (from 1) of balance
// file `fichier` (8 or 9, open): S + 1 blocks of 30 slots.
[[nodiscard]] Resultat ZeroterBlocSoldes(Contexte& ctx, int fichier, int32_t compte);
