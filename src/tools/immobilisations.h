// The fixed-asset register (file 53): the checks of an asset typed in the
// asset window, the default carried-in and yearly depreciation, the save that
// writes the record and its depreciation entry, and the schedule.
#pragma once
#include "common/erreur.h"
#include "storage/enr_immobilisation.h"

#include <array>
#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

struct Contexte;

// The asset whose code is `code` blank-padded or cut to 8 (case counts); 0 when none.
[[nodiscard]] Resultat NumeroImmobilisation(Contexte& ctx, std::string_view code, int16_t& numero);
[[nodiscard]] Resultat LireImmobilisation(Contexte& ctx, int16_t numero, Enr_Immobilisation& immo);
// The trimmed codes of every asset, in record order.
[[nodiscard]] Resultat CodesImmobilisations(Contexte& ctx, std::vector<std::string>& codes);

// The fields of the asset window. The checks rewrite dates and amounts as
// the window shows them again.
struct SaisieImmo {
    std::string code, libelle, miseEnService;
    std::string valeur = "0.00", duree = "60";
    int etat = 0;                    // 0 in service, 1 sold, 2 scrapped, 3 stolen, 4 other
    std::string dateCession;
    bool dateCessionModifiable = true;
    std::string report = "0.00", dotationExercice = "0.00";
    std::string journal;
    std::array<std::string, 2> comptes, secteurs;
    std::string compteA;
};
struct ChampImmo {
    enum class Zone { MiseEnService, Valeur, Duree, DateCession, Report, DotationExercice, Code, Journal,
                      Compte, Secteur, CompteA } zone = Zone::MiseEnService;
    int indice = 0;
    int onglet = 0;   // the tab that shows the field, -1 to stay on the current one
};

// The checks of dates, amounts and duration (35, 13, 200, 4, 6, 3, 5 in field
// order). On success they are copied into `immo` (amounts rounded to cents).
[[nodiscard]] Resultat VerifierSaisieImmo(const Contexte& ctx, SaisieImmo& saisie, Enr_Immobilisation& immo,
                                          ChampImmo* fautif = nullptr);

// The default carried-in depreciation: from the service date to the day
// before the current year, capped at the value, rounded to cents.
[[nodiscard]] double ReportParDefaut(const Contexte& ctx, const Enr_Immobilisation& immo);

// Whether the asset's depreciation entry may still change: not when the year
// is validated to its end, nor when its entry is validated, nor when one of
// its lines is lettered (`lignesLettrees` counts them, one message 51 each).
struct EtatEcritureImmo {
    bool bloquee = false;
    int lignesLettrees = 0;
    struct LigneLettree {
        int16_t compte = 0;       // record of the general account
        std::string lettrage;     // trimmed
    };
    std::vector<LigneLettree> lettrees;
};
[[nodiscard]] Resultat LireEtatEcritureImmo(const Contexte& ctx, int16_t numero, EtatEcritureImmo& etat);

// Saves asset `numero` (NombreImmobilisations + 1 for a new one): the checks,
// then the code (33), journal (36), accounts (10), sectors (12), analytic
// account (9); writes the record and its depreciation entry of the current
// year. `avertirCompte` is set when the accumulated-depreciation account lies
// outside its usual root (a warning, HP2 text 114).
[[nodiscard]] Resultat EnregistrerImmobilisation(Contexte& ctx, int16_t numero, SaisieImmo& saisie,
                                                 Enr_Immobilisation& immo, bool& avertirCompte,
                                                 ChampImmo* fautif = nullptr);

// One row of the schedule: the fiscal-year number, the depreciation before
// it, that year's, what is left. The carried-in row (`report`, year 0) shows
// "REPORT" in place of its cumulated amount.
struct LigneTableauAmortissement {
    bool report = false;
    int exercice = 0;
    double cumul = 0.0, dotation = 0.0, reste = 0.0;
};
// "REPORT" first, then every fiscal year with a non-zero amount.
[[nodiscard]] std::vector<LigneTableauAmortissement> TableauAmortissement(const Enr_Immobilisation& immo);
