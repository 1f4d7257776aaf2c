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

// The defaults of commercial dossier 1 of the open accounting dossier, with
// the code DossierCommercialCourant.Code (the chart and journals in memory
// give the accounts and journals; HP2 messages 101-108 the VAT rows).
[[nodiscard]] Enr_DossierCommercial DossierCommercialParDefaut(const Contexte& ctx, const std::string& code);
// The natures of the five payment modes: "C" cheque or transfer, "E" cash, "A" other.
[[nodiscard]] std::string NaturesReglement(const std::array<Enr_ModeReglement, 5>& modes);
// The association settings of commercial dossier 1 for the commercial record `dc`.
[[nodiscard]] Enr_ConfigAssociation ConfigAssociationParDefaut(const Contexte& ctx, const Enr_DossierCommercial& dc);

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
// The commercial dossiers of file 31, sorted by code.
[[nodiscard]] std::vector<LigneDossierCommercial> ListerDossiersCommerciaux(Contexte& ctx);
// Creates a new commercial dossier `code` after the last one and opens it;
// refused (message 640, nothing written) when files left under that code are damaged.
[[nodiscard]] Resultat AjouterDossierCommercial(Contexte& ctx, const std::string& code);
// Reads record `numero` of file 31 and opens it; its damaged sales or
// association files refuse it (message 640), the open dossier unchanged.
[[nodiscard]] Resultat ChoisirDossierCommercial(Contexte& ctx, int16_t numero);
