// The file of customers, members and donors (file 33) and its code index
// (file 37, 6 bytes a record: the code of record n, blanks when that record
// is off the lists): the lookup of a code, the rebuild of the index, the code
// lists of the windows, and the save of a record window with the rules that
// every writer keeps (unique code, new records at the end, never deleted).
#pragma once
#include "common/erreur.h"
#include "storage/enr_client.h"

#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

struct Contexte;

inline constexpr int kMaxClients = 32767;
inline constexpr int kMsgDateIncorrecte = 35;
inline constexpr int kMsgFicheSaisieEnCours = 118;
inline constexpr int kMsgCodeClientIncorrect = 123;
inline constexpr int kMsgDateNaissanceIncorrecte = 128;
// HP2: the customer file is full (words: the file name, the limit).
inline constexpr int kHp2FichierClientsPlein = 740;

// The record number of the customer whose code is `code` padded or cut to 6
// characters, in the lists or not (exact, case-sensitive), into `numero`; 0
// when blank or absent. Reads the index in one block; a blank slot is
// compared through the record's own code. A file that cannot be read is an
// error naming it, `numero` then 0: "no customer has the code" only ever
// comes from files that were read, for a caller that took a failure for it
// would make a second customer, move a donation or open a new one's notes.
[[nodiscard]] Resultat TrouverClient(Contexte& ctx, std::string_view code, int16_t& numero);
// Rebuilds file 37 from file 33 (written whole, then put in place by a rename).
[[nodiscard]] Resultat ReindexerClients(Contexte& ctx);
// The codes, right-trimmed, sorted by their code page 1252 bytes; those off
// the lists only when `avecHorsListes`.
[[nodiscard]] Resultat CodesClients(Contexte& ctx, bool avecHorsListes, std::vector<std::string>& codes);
// Record n of file 33 (opened and closed around the read).
[[nodiscard]] Resultat LireClient(Contexte& ctx, int16_t numero, Enr_Client& client);
// Appends a new record (a writer that creates customers other than the
// record windows); refused before anything is written when the file is full.
[[nodiscard]] Resultat AjouterClient(Contexte& ctx, const Enr_Client& client, int16_t& numero);

// The second address (civility, name, three lines) equals the main one.
[[nodiscard]] bool SecondeAdresseEgale(const Enr_Client& c);
void CopierAdresseDansSeconde(Enr_Client& c);
// The telephone slot k (0 phone, 1 fax, 2 mobile), right-trimmed.
[[nodiscard]] std::string TelephoneClient(const Enr_Client& c, int k);
[[nodiscard]] std::string TelephonesJoints(std::string_view tel, std::string_view fax, std::string_view portable);
// The three free texts joined by TAB, cut at 75 characters.
[[nodiscard]] std::string AutresJoints(std::string_view a1, std::string_view a2, std::string_view a3);

// A birth date typed "j/m/aaaa" (or with a two-digit year) as days since
// 30/12/1899; nullopt when it is not a date. Blank gives 0.
[[nodiscard]] std::optional<double> LireDateNaissance(std::string_view saisie);
// "dd/mm/yyyy", or "" for 0.
[[nodiscard]] std::string TexteDateComplete(double serie);

// The two record windows.
enum class FenetreTiers { Clients, Donateurs };
// The field a failed check names (the window puts the focus there).
enum class ChampFiche { Aucun, DateDu, DateAu, DateNaissance, Code };

// What a record window hands over on saving: its fields in a record (texts as
// typed; the window's Code is CodeNouveauClient) and the typed dates.
struct SaisieFiche {
    Enr_Client fiche;
    std::string dateDu;
    std::string dateAu;
    std::string dateNaissance;   // member window only
};

// The save of a record window, in the order the user sees the checks: the
// quality dates (35; exchanged when reversed), the birth date (128), the
// code (123). Then the record is written at `numeroFiche` (a new one at the
// end of the file) and its index slot. On success `saisie` holds the dates as
// they were stored and `numeroFiche` the record written. Nothing is written
// when a check fails or the file is full.
[[nodiscard]] Resultat EnregistrerFiche(Contexte& ctx, FenetreTiers fenetre, SaisieFiche& saisie,
                                        int16_t& numeroFiche, ChampFiche& champ);
