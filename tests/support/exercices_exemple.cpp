/*
 * Prepares fiscal years and entries on the example dossier with the program's own loading and
 * balance functions, and compares the balance files with a rebuild. A year's record has to be in
 * the year file before ChargerExercice is called, and NumeroExercice set, since that is how the
 * year is chosen. An entry is first added as any other, then rewritten in the files with its
 * period.
 */
#include "support/exercices_exemple.h"

#include "common/texte.h"
#include "ledger/exercice.h"
#include "ledger/exercices.h"
#include "ledger/soldes.h"
#include "ledger/soldes_exercice.h"
#include "storage/registre.h"
#include "support/dossier_exemple.h"

#include <gtest/gtest.h>

#include <bit>
#include <cstring>

void CreerExerciceExemple(Contexte& ctx, int16_t n, const std::string& debut, const std::string& fin,
                          const std::string& ouverture)
{
    ASSERT_FALSE(OuvrirFichier(ctx, Fic_Exercices));
    Enr_Exercice e;
    e.DateDebut = debut;
    e.DateFin = fin;
    e.Ouverture = ouverture;
    ASSERT_FALSE(ctx.fichier(Fic_Exercices).ecrire(n, e));
    FermerFichier(ctx, Fic_Exercices);
    // Written with its end date, which the program writes only at a year's
    // first loading: a year without a file yet gets them as at that loading.
    ctx.NumeroExercice = n;
    ASSERT_FALSE(ChargerExercice(ctx, {}, false,
                                 FichiersExerciceTousAbsents(ctx, n) ? ControleChargement::FichiersARecreer
                                                                    : ControleChargement::Complet));
    // As every opening of a year without opening entries does.
    if (ouverture != "1") {
        ASSERT_FALSE(ReporterSoldesPrecedents(ctx));
    }
}

void ChargerExerciceExemple(Contexte& ctx, int16_t n)
{
    ctx.NumeroExercice = n;
    ASSERT_FALSE(ChargerExercice(ctx));
}

int16_t AjouterEcriturePeriode(Contexte& ctx, const std::string& date, int16_t periode, const std::string& piece,
                               std::vector<Enr_LigneEcriture> lignes)
{
    const int16_t numero = AjouterEcritureExemple(ctx, date, exemple::kOD, piece, "Ecriture", lignes, false);
    Enr_Ecriture e;
    EXPECT_FALSE(ctx.fichier(Fic_Ecritures).lire(numero, e));
    e.Periode = periode;
    EXPECT_FALSE(ctx.fichier(Fic_Ecritures).ecrire(numero, e));
    // The lines of an entry are numbered without a gap, both ends included: 5 to 7 is three lines
    // to rewrite.
    for (int l = e.PremiereLigne; l <= e.DerniereLigne; ++l) {
        Enr_LigneEcriture x;
        EXPECT_FALSE(ctx.fichier(Fic_LignesEcritures).lire(l, x));
        x.Periode = periode;
        EXPECT_FALSE(ctx.fichier(Fic_LignesEcritures).ecrire(l, x));
    }
    // Comes after the rewrite because it is given line numbers, not the lines: the period it can
    // find is the one in the file.
    EXPECT_FALSE(CumulerLignes(ctx, e.PremiereLigne, e.DerniereLigne));
    return numero;
}

Enr_LigneEcriture LigneReference(int16_t compteG, double debit, double credit, const std::string& reference,
                                 int16_t secteur, int16_t compteA)
{
    Enr_LigneEcriture l = LigneExemple(compteG, debit, credit, secteur, compteA);
    l.Reference = reference;
    return l;
}

namespace {

// Reads the whole file as a run of 8-byte doubles, rounded to the cent so that sums made in
// another order compare equal: 0.1 + 0.2 and 0.3 differ in their last bits but both give 0.30.
std::vector<double> valeurs(const Contexte& ctx, int fichier)
{
    const FichierDonnees& f = ctx.fichier(fichier);
    std::string octets;
    EXPECT_FALSE(f.lireBloc(1, NombreEnregistrementsDe(f), octets));
    std::vector<double> v(octets.size() / 8);
    for (std::size_t k = 0; k < v.size(); ++k) {
        uint64_t bits = 0;
        std::memcpy(&bits, octets.data() + 8 * k, 8);
        v[k] = ArrondirCentimes(std::bit_cast<double>(bits));
    }
    return v;
}

} // namespace

bool SoldesEgauxReconstruction(Contexte& ctx)
{
    // Both files are read before the rebuild, which works on these same files: afterwards the
    // earlier values could not be compared. The dossier is left with the rebuilt balances,
    // whatever the answer.
    const std::vector<double> g = valeurs(ctx, Fic_SoldesGeneraux);
    const std::vector<double> a = valeurs(ctx, Fic_SoldesAnalytiques);
    EXPECT_FALSE(ReconstruireSoldes(ctx));
    return g == valeurs(ctx, Fic_SoldesGeneraux) && a == valeurs(ctx, Fic_SoldesAnalytiques);
}
