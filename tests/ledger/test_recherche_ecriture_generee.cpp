/*
 * Posts five entries in the example dossier, then checks which entry number the search returns for
 * a piece and a commercial dossier code. A number of 0 means that nothing matched, which the
 * search does not report as an error.
 */
#include "ledger/recherche_ecriture.h"

#include "storage/contexte.h"
#include "support/dossier_exemple.h"

#include <gtest/gtest.h>

using namespace exemple;

class RechercheEcritureGeneree : public DossierExemple {};

// The piece must match whole, the label must carry the commercial dossier's
// code when one is given, and the first match in entry order wins.
TEST_F(RechercheEcritureGeneree, PieceEtCodeDuDossierCommercial)
{
    const std::vector<Enr_LigneEcriture> l{LigneExemple(kBanque, 10, 0), LigneExemple(kPrestations, 0, 10)};
    // R12 comes first and begins with R1, so a search by prefix would return 1 for R1 where 2 is
    // expected.
    AjouterEcritureExemple(ctx(), "10/02/05", kOD, "R12", "Saisie manuelle", l);   // 1
    AjouterEcritureExemple(ctx(), "10/02/05", kOD, "R1", "-XYZ- Recouvrement F3", l);  // 2
    AjouterEcritureExemple(ctx(), "10/02/05", kOD, "R1", "-ABC- Recouvrement F4", l);  // 3
    AjouterEcritureExemple(ctx(), "10/02/05", kOD, "R1", "-ABC- Recouvrement F5", l);  // 4
    AjouterEcritureExemple(ctx(), "10/02/05", kOD, "I7", "Dotation : Four", l);        // 5

    const struct {
        const char* piece;
        const char* code;
        int32_t attendu;
    } cas[] = {
        {"R1", "ABC", 3}, {"R1", "XYZ", 2}, {"R1", "", 2}, {"R12", "", 1},
        {"R12", "ABC", 0}, {"R", "", 0}, {"I7", "", 5}, {"R2", "ABC", 0},
    };
    for (const auto& c : cas) {
        // A fresh result for each case, so that an expected 0 cannot be confused with a number
        // left by the case before.
        EcritureTrouvee t;
        ASSERT_FALSE(ChercherEcritureGeneree(ctx(), c.piece, c.code, t));
        EXPECT_EQ(t.numero, c.attendu) << c.piece << " " << c.code;
        if (t.numero) {
            EXPECT_EQ(t.entete.Piece.substr(0, std::string(c.piece).size()), c.piece);
        }
    }
}
