/*
 * Exercises lookups in a reference chart of accounts held in two files: fixed records for the
 * accounts, and a text whose lines pair a number with words. A class lookup needs only the
 * records, while a keyword lookup goes through the text to find numbers and then through the
 * records to find accounts. The tests cover absent files, ordinary lookups and failed reads.
 */
#include "ledger/plan_reference.h"

#include "ledger/comptes.h"
#include "support/dossier_exemple.h"
#include "support/panne_lecture.h"
#include "support/plan_lu.h"

#include <cerrno>
#include <functional>

using PlanReference = DossierExemple;

namespace {
using Comptes = std::vector<Enr_CompteGeneral>;

Enr_CompteGeneral compte(int32_t numero, const char* libelle)
{
    Enr_CompteGeneral c;
    c.Numero = numero;
    c.Libelle = libelle;
    return c;
}
} // namespace

TEST_F(PlanReference, FichiersAbsentsVidesEtNonCrees)
{
    EXPECT_TRUE(Lu<Comptes>([&](Comptes& c) { return LirePlanReference(ctx(), c); }).empty());
    EXPECT_TRUE(Lu<Comptes>([&](Comptes& c) { return ComptesReferenceMotCle(ctx(), "FOURNISSEURS", c); }).empty());
    // Checked after the lookups above, since it is they that must not create the files.
    EXPECT_FALSE(std::filesystem::exists(CheminPlanReference(ctx())));
    EXPECT_FALSE(std::filesystem::exists(CheminTextePlanReference(ctx())));
}

TEST_F(PlanReference, ClasseTrieeEtRechercheParMotCle)
{
    // The records are written out of numeric order, so the sorted results expected below cannot
    // come from file order.
    std::string octets;
    for (const Enr_CompteGeneral& c : {compte(40110000, "FOURNISSEURS ACHATS"), compte(4, "TIERS"),
                                       compte(401, "FOURNISSEURS"), compte(40100000, "FOURNISSEURS"),
                                       compte(41100000, "CLIENTS"), compte(51200000, "BANQUE")})
        octets += ecrire(c);
    ecrireTexteBrut(CheminPlanReference(ctx()), octets);
    ecrireTexteBrut(CheminTextePlanReference(ctx()),
                    "401 Fournisseurs\r\n 999 ligne sans numero\r\n411 Clients\r\n512 Banques\r\nsansblanc\r\n");

    std::vector<int32_t> numeros;
    for (const Enr_CompteGeneral& c : Lu<Comptes>([&](Comptes& l) { return ComptesReferenceClasse(ctx(), 4, l); }))
        numeros.push_back(c.Numero);
    // Class 4 is chosen by leading digit whatever the length of the number, so 4 and 401 are in
    // and 51200000 is out.
    EXPECT_EQ(numeros, (std::vector<int32_t>{4, 401, 40100000, 40110000, 41100000}));

    using Numeros = std::vector<std::string>;
    EXPECT_EQ(Lu<Numeros>([&](Numeros& n) { return NumerosMotCle(ctx(), "fournis", n); }), Numeros{"401"});
    numeros.clear();
    for (const Enr_CompteGeneral& c :
         Lu<Comptes>([&](Comptes& l) { return ComptesReferenceMotCle(ctx(), "fournis", l); }))
        numeros.push_back(c.Numero);
    // Its class and total accounts and its sub-accounts, not the clients.
    EXPECT_EQ(numeros, (std::vector<int32_t>{4, 401, 40100000, 40110000}));
    // A keyword of spaces selects nothing, not the whole chart.
    EXPECT_TRUE(Lu<Comptes>([&](Comptes& l) { return ComptesReferenceMotCle(ctx(), "   ", l); }).empty());
}

// A reference file that is there but cannot be read is said, naming it:
// never a reference chart without accounts, whose rows the picker would not
// offer, nor a keyword found nowhere.
TEST_F(PlanReference, UnFichierDeReferenceIllisibleEstDit)
{
    ecrireTexteBrut(CheminPlanReference(ctx()), ecrire(compte(40100000, "FOURNISSEURS")));
    ecrireTexteBrut(CheminTextePlanReference(ctx()), "401 Fournisseurs\r\n");
    struct Cas {
        std::filesystem::path fichier;
        std::function<Resultat()> lire;
    };
    // The lambdas below capture these two by reference, so they must outlive the table of cases.
    Comptes comptes;
    std::vector<std::string> numeros;
    const Cas cas[] = {
        {CheminPlanReference(ctx()), [&] { return ComptesReferenceClasse(ctx(), 4, comptes); }},
        {CheminTextePlanReference(ctx()), [&] { return NumerosMotCle(ctx(), "fournis", numeros); }},
        {CheminTextePlanReference(ctx()), [&] { return ComptesReferenceMotCle(ctx(), "fournis", comptes); }},
    };
    for (const Cas& c : cas) {
        const std::string nom = c.fichier.filename().string();
        SCOPED_TRACE(nom);
        // Declared outside the block so that the result survives it: the simulated failure ends
        // with the block, before the checks run.
        Resultat r;
        {
            const PanneLecture panne(EchouerSur(AppelLecture::Lecture, nom, EIO, 1, true));
            r = c.lire();
        }
        // A Resultat that holds a value is an error, so this demands a failure and also guards the
        // dereference that follows.
        ASSERT_TRUE(r) << "lu";
        // An error without words compares as an empty string and fails the test, where front() on
        // an empty list would be undefined.
        EXPECT_EQ(r->mots.empty() ? std::string() : r->mots.front(), nom);
    }
}
