// Checks of the records of the sales and association files of a commercial
// dossier (customers, articles, invoices and orders with their lines,
// payments and deposits, stock movements, donations and fees and their later
// payments), of the fixed assets and of a year's budget lines. Each check
// reads the record's own bytes and names the first field out of its range:
// a text holding control bytes, an amount that is no finite amount or lies
// beyond what the program ever stores, a date that is no date, a byte code
// outside its list, a record number that points outside the file it names.
// Blank and free records as the program leaves them (customers off the
// lists, free budget slots, closed orders, never-written fields) are sound.
#pragma once
#include "common/erreur.h"
#include "storage/controle_enregistrements.h"
#include "storage/registre.h"

#include <cstdint>
#include <filesystem>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

struct Contexte;

// The largest amount one record carries: that of an entry line.
inline constexpr double kMontantMaxVentes = 999999999.99;
// The largest sum kept in a record (a customer's balance, an article's stock,
// what a document or a fee has been paid): every record of the files that
// feed it at the largest amount, the bound of a balance slot.
inline constexpr double kCumulMaxVentes = 99.0 * 32767.0 * 999999999.99;

// What the record numbers of these records may reach; a negative bound is
// not checked (a reader that does not follow that link).
struct BornesVentes {
    int comptesG = -1;             // records of file 2
    int comptesA = -1;             // records of file 3
    int journaux = -1;             // records of file 4
    int maxSecteurs = -1;          // sector blocks of the dossier (1-9)
    int clients = -1;              // file 33
    int articles = -1;             // file 32
    int factures = -1;             // file 34
    int commandes = -1;            // file 40
    int64_t lignesFactures = -1;   // file 35
    int64_t lignesCommandes = -1;  // file 41
    int cotisations = -1;          // file 51
    int recusFiscaux = -1;         // file 52
};

// The work files of the compaction of the invoice or order lines (the
// repair of the sales files). Once the headers' work file has its name the
// switch is committed: the next repair puts both work files in place of the
// files (the lines' one only when it is still there), and what they hold is
// then the documents' state.
struct TravailCompaction {
    int entetes;
    int lignes;
    const char* travailEntetes;
    const char* travailLignes;
};
inline constexpr TravailCompaction kCompactionFactures{Fic_Factures, Fic_LignesFactures, "C203-FCT.$$$", "LGFCT-55.$$$"};
inline constexpr TravailCompaction kCompactionCommandes{Fic_Commandes, Fic_LignesCommandes, "C203-CMD.$$$",
                                                        "LGCMD-55.$$$"};

// Invoices (files 34, 35, 38) or orders (files 40, 41, 42).
enum class FichierPieces { Factures, Commandes };

// Record checks: empty when the record is sound, else the faulty field.
[[nodiscard]] std::optional<std::string> ControlerClient(std::string_view octets, const BornesVentes& bornes);
[[nodiscard]] std::optional<std::string> ControlerArticle(std::string_view octets, const BornesVentes& bornes);
[[nodiscard]] std::optional<std::string> ControlerPieceVente(std::string_view octets, const BornesVentes& bornes,
                                                             FichierPieces pieces);
[[nodiscard]] std::optional<std::string> ControlerLignePieceVente(std::string_view octets, const BornesVentes& bornes);
// A payment of an invoice (file 38) or a deposit on an order (file 42).
[[nodiscard]] std::optional<std::string> ControlerRecouvrement(std::string_view octets, const BornesVentes& bornes,
                                                               FichierPieces pieces);
[[nodiscard]] std::optional<std::string> ControlerMouvementStock(std::string_view octets, const BornesVentes& bornes);
[[nodiscard]] std::optional<std::string> ControlerDonCotisation(std::string_view octets, const BornesVentes& bornes);
[[nodiscard]] std::optional<std::string> ControlerVersement(std::string_view octets, const BornesVentes& bornes);
[[nodiscard]] std::optional<std::string> ControlerImmobilisation(std::string_view octets, const BornesVentes& bornes);
[[nodiscard]] std::optional<std::string> ControlerBudget(std::string_view octets, const BornesVentes& bornes);

// The sales and association files of commercial dossier `code` (files 32 to
// 43, 51 and 60 named with that code), each against the counts of the files
// its records point into: every damage (at most a hundred a file), a length
// that is no whole number of records among them. Missing files are sound;
// the work files of a committed compaction stand for the files they replace.
// Reads only, a slice at a time.
[[nodiscard]] Resultat ControlerFichiersCommerciaux(const Contexte& ctx, const std::string& code,
                                                    std::vector<Dommage>& dommages);
// The fixed assets (file 53) and the budget lines of year `exercice` (file 22).
[[nodiscard]] Resultat ControlerImmobilisationsBudgets(const Contexte& ctx, int exercice,
                                                       std::vector<Dommage>& dommages);
// The code of commercial dossier `numero` as file 31 holds it, or the
// dossier's suffix while file 31 is empty (the opening then makes dossier 1
// with it); empty when no file can be named from it (the opening refuses
// such a record itself). A file that cannot be read is the failure.
[[nodiscard]] Resultat CodeDossierCommercial(const Contexte& ctx, int64_t numero, std::string& code);
// That of the commercial dossier that the preparation of a year opens: the
// one the identity names, 1 for none.
[[nodiscard]] Resultat CodeDossierCommercialAOuvrir(const Contexte& ctx, std::string& code);
// The dossier's files whose records have no check of their own, for their
// length: a whole number of records. Cut inside a record, such a file would
// be counted short (the synthesis documents, the standard labels, the banks,
// the suppliers) or taken for an empty one and filled over with its
// template or defaults (the purchase settings, the label format). The
// lines file of each synthesis document that the documents file holds too.
[[nodiscard]] Resultat ControlerLongueursDossier(const Contexte& ctx, std::vector<Dommage>& dommages);
// What the opening of year `exercice` reads besides the ledger: the files of
// the commercial dossier it opens (the tax receipts for their length), the
// fixed assets, the year's budgets, and the files of ControlerLongueursDossier.
[[nodiscard]] Resultat ControlerFichiersAnnexes(const Contexte& ctx, int exercice, std::vector<Dommage>& dommages);
// The files of commercial dossier `code`, the first damage as the error that
// stops its opening (message 640).
[[nodiscard]] Resultat ControlerOuvertureDossierCommercial(const Contexte& ctx, const std::string& code);

// The bounds of the open dossier, from the counts of the context.
[[nodiscard]] BornesVentes BornesVentesOuvertes(const Contexte& ctx);
// Message 640 naming record `numero` of `fichier` when `champ` names a faulty field.
[[nodiscard]] Resultat RefusEnregistrement(const std::filesystem::path& fichier, int64_t numero,
                                           const std::optional<std::string>& champ);
