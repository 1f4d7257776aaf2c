// Commercial dossiers of an accounting dossier: their records in file 31,
// the defaults of a new one, their association settings in file 50, and the
// opening that makes one current (its sales and association files named by
// its code).
#pragma once
#include "common/erreur.h"
#include "storage/enr_dossier_commercial.h"

#include <functional>
#include <string>
#include <vector>

struct Contexte;

inline constexpr int kMsgAideCreerDossierCommercial = 81;
inline constexpr int kHp2QuestionCreerDossierCommercial = 141;
// A new commercial dossier under a code that file 31 already holds (the code).
inline constexpr int kHp2DossierCommercialExistant = 1246;

// The defaults of commercial dossier 1 of the open accounting dossier, with
// the code `code`, into `dc` (the chart, read whole from its open file, and
// the journals in memory give the accounts and journals; HP2 messages
// 101-108 the VAT rows). A chart that cannot be read is the error naming it.
[[nodiscard]] Resultat DossierCommercialParDefaut(const Contexte& ctx, const std::string& code, Enr_DossierCommercial& dc);
// The natures of the five payment modes: "C" cheque or transfer, "E" cash, "A" other.
[[nodiscard]] std::string NaturesReglement(const std::array<Enr_ModeReglement, 5>& modes);
// The association settings of commercial dossier 1 for the commercial record
// `dc`, into `config`; the chart is read as above.
[[nodiscard]] Resultat ConfigAssociationParDefaut(const Contexte& ctx, const Enr_DossierCommercial& dc,
                                                  Enr_ConfigAssociation& config);

// Writes record NumeroDossierCommercial of the open file 31 from the
// defaults (dossier 1) or from a copy of dossier 1 (any other), with the code
// that the caller set in DossierCommercialCourant.Code. A code that is not
// three characters A-Z or 0-9 is refused before anything is written.
[[nodiscard]] Resultat CreerDossierCommercial(Contexte& ctx);
// Opens commercial dossier NumeroDossierCommercial (set by the caller):
// creates dossier 1 on first use, reads its record, creates its missing
// sales and association files, records its number in the identity record,
// and loads (or creates) its association settings. Its sales and
// association files are checked by the callers before they write anything
// (the year's checks, ChoisirDossierCommercial, AjouterDossierCommercial).
// Its writes are one group: on failure none stays, and the commercial
// dossier in memory is the one open before.
[[nodiscard]] Resultat OuvrirDossierCommercial(Contexte& ctx);

// Called by the opening when an article or customer code index does not
// match its file (file 36 or 37); the sales subsystem sets it to its rebuild.
using Reindexation = std::function<Resultat(Contexte&, int numeroIndex)>;
void DefinirReindexation(Reindexation reindexation);

// A row of the commercial dossier picker.
struct LigneDossierCommercial {
    std::string code;
    std::string nom;
    int16_t numero = 0;   // record of file 31
};
// The commercial dossiers of file 31, sorted by code. A file that cannot be
// read is the error naming it, `lignes` holding the records read before.
[[nodiscard]] Resultat ListerDossiersCommerciaux(Contexte& ctx, std::vector<LigneDossierCommercial>& lignes);
// Creates a new commercial dossier `code` after the last one and opens it,
// as one group of writes: its record, its settings and the identity naming
// it, all or none. Refused, nothing written, when file 31 already holds the
// code (kHp2DossierCommercialExistant) or cannot be read, and when files
// left under that code are damaged (message 640). On failure the commercial
// dossier open before stays open.
[[nodiscard]] Resultat AjouterDossierCommercial(Contexte& ctx, const std::string& code);
// Reads record `numero` of file 31 and opens it; its damaged sales or
// association files refuse it (message 640), and a failure of the disk stops
// it, the open dossier unchanged either way.
[[nodiscard]] Resultat ChoisirDossierCommercial(Contexte& ctx, int16_t numero);
