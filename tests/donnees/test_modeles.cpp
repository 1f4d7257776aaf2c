// The templates installed for each structure letter: the charts, the default
// codes and the synthesis documents agree, so that a dossier made from them
// gives a balance sheet whose assets equal its liabilities.
#include "ledger/comptes.h"
#include "storage/contexte.h"
#include "ledger/exercice.h"
#include "ledger/index_ecritures.h"
#include "ledger/soldes.h"
#include "common/texte.h"
#include "storage/catalogues.h"
#include "storage/enr_libelle_standard.h"
#include "storage/enr_synthese.h"
#include "storage/registre.h"
#include "support/dossier_exemple.h"
#include "support/plan_lu.h"

#include <cmath>
#include <filesystem>
#include <map>
#include <set>

namespace fs = std::filesystem;

namespace {

// Cuts a template file into fixed-size records and decodes each one with lire. An empty file
// passes the size check and gives an empty list, so callers that need records check the count
// themselves.
template <class T>
std::vector<T> lireModele(const fs::path& chemin)
{
    const std::string octets = lireTexteBrut(chemin);
    const std::size_t taille = Disposition<T>::taille;
    // A remainder means the record layout and the file disagree. The check is not fatal: the loop
    // still reads the whole records and leaves out the incomplete tail.
    EXPECT_EQ(octets.size() % taille, 0u) << chemin;
    std::vector<T> liste;
    for (std::size_t p = 0; p + taille <= octets.size(); p += taille)
        liste.push_back(lire<T>(std::string_view(octets).substr(p, taille)));
    return liste;
}

// Postable accounts have eight digits: 51200000 is one, while a heading such as 512 is not and is
// skipped by the tests on codes.
bool estDetail(int32_t numero) { return numero >= 10000000; }

// The two vectors run in parallel: entetes[i] describes the document whose lines are in lignes[i].
struct Documents {
    std::vector<Enr_DocumentSynthese> entetes;
    std::vector<std::vector<Enr_LigneSynthese>> lignes;   // index 0: document 1
};

// CodDefSt: "prefix","debit","credit" a line.
std::vector<std::array<std::string, 3>> lireCodesDefaut(const fs::path& chemin)
{
    std::vector<std::array<std::string, 3>> triples;
    std::string texte = cp1252VersUtf8(lireTexteBrut(chemin));
    // Quotes go before the split, so a line "512","A","B" becomes 512,A,B. A comma is therefore
    // always a separator and cannot be part of a field.
    std::erase(texte, '"');
    std::erase(texte, '\r');
    for (std::size_t debut = 0; debut < texte.size();) {
        const std::size_t fin = texte.find('\n', debut);
        const std::string ligne = texte.substr(debut, fin - debut);
        triples.push_back({ChampTexte(ligne, 1, ","), ChampTexte(ligne, 2, ","), ChampTexte(ligne, 3, ",")});
        // Moving to the end of the text after a last line without line feed stops the loop. A
        // final line feed adds no empty triple either, which matters because an empty prefix would
        // match every account in a search by prefix.
        debut = fin == std::string::npos ? texte.size() : fin + 1;
    }
    return triples;
}

} // namespace

// The parameter is the structure letter. It is the last character of each template's file name, so
// the same tests run on each letter's own set of files.
class Modeles : public DossierTemporaire, public ::testing::WithParamInterface<char> {
protected:
    void SetUp() override
    {
        DossierTemporaire::SetUp();
        installerDonnees();
    }
    // Adds the letter to an unfinished name: "PCG_A.TV" with 'B' gives "PCG_A.TVB".
    fs::path modele(const std::string& racine) const { return m_programme / (racine + GetParam()); }
    Documents documents() const
    {
        Documents d;
        d.entetes = lireModele<Enr_DocumentSynthese>(modele("S-TVB_DS.TV"));
        // The number of headings decides how many line files are read: heading 1 goes with
        // S-TVBS01, heading 2 with S-TVBS02. A line file without a heading would not be looked at.
        for (std::size_t n = 1; n <= d.entetes.size(); ++n) {
            char nom[16];
            std::snprintf(nom, sizeof nom, "S-TVBS%02zu.TV", n);
            d.lignes.push_back(lireModele<Enr_LigneSynthese>(modele(nom)));
        }
        return d;
    }
    // The standard accounts of "Messages.HP2" as the chart gets them.
    std::vector<Enr_CompteGeneral> comptesStandards()
    {
        std::vector<Enr_CompteGeneral> comptes;
        // Texts 71 to 89 hold one account each, as four fields separated by tabs: number, label,
        // debit code, credit code. Fields not set here keep the record's defaults.
        for (int n = 71; n <= 89; ++n) {
            const std::string l = TexteMessage(ctx(), n, "", "");
            Enr_CompteGeneral c;
            c.Numero = static_cast<int32_t>(ValeurEntiere(ChampTexte(l, 1, "\t")));
            c.Libelle = ChampTexte(l, 2, "\t");
            c.CodeLiasseDebit = ChampTexte(l, 3, "\t");
            c.CodeLiasseCredit = ChampTexte(l, 4, "\t");
            comptes.push_back(c);
        }
        return comptes;
    }
};

// Fixes the order and signs of the three documents, on which the other tests rely when they index
// them as 0, 1 and 2.
TEST_P(Modeles, LesDocumentsSontBilanActifPassifEtCompteDeResultat)
{
    const Documents d = documents();
    // Fatal, because the lines below index three headings.
    ASSERT_EQ(d.entetes.size(), 3u);
    EXPECT_EQ(d.entetes[0].Actif, "1");
    EXPECT_EQ(d.entetes[0].Sens, "D");
    EXPECT_EQ(d.entetes[1].Actif, "0");
    EXPECT_EQ(d.entetes[1].Sens, "C");
    EXPECT_EQ(d.entetes[2].Sens, "C");
    // A code counted on two lines would be counted twice in the totals.
    std::set<std::string> vus;
    for (const auto& lignes : d.lignes)
        for (const Enr_LigneSynthese& l : lignes)
            for (const std::string& code : {l.Code1, l.Code2}) {
                // Blank codes and the subtotal marker may come back on many lines. Neither stands
                // for an amount of its own, so they stay out of the search for duplicates.
                if (droiteSansBlancs(code).empty() || code == kCodeSousTotal) continue;
                EXPECT_TRUE(vus.insert(code).second) << "code en double : " << code;
            }
    // Liability lines use their first code only. total() adds the second code on the asset side
    // alone, so an amount placed here would be missing from the liabilities.
    for (const Enr_LigneSynthese& l : d.lignes[1]) EXPECT_EQ(droiteSansBlancs(l.Code2), "") << l.Libelle;
}

// An account whose code is on no line would drop out of the documents and unbalance them. Both
// codes of an account are checked, since its balance may fall on either side.
TEST_P(Modeles, ChaqueCompteAboutitAUneLigneDeSynthese)
{
    const Documents d = documents();
    ASSERT_EQ(d.lignes.size(), 3u);
    std::set<std::string> bilan, resultat;
    // Asset lines bring two codes to the set, the lines of the other two documents one.
    for (const Enr_LigneSynthese& l : d.lignes[0]) bilan.insert({l.Code1, l.Code2});
    for (const Enr_LigneSynthese& l : d.lignes[1]) bilan.insert(l.Code1);
    for (const Enr_LigneSynthese& l : d.lignes[2]) resultat.insert(l.Code1);

    // The full reference chart is used, not the shorter starting one, so that accounts added later
    // are covered too. An account that is also a standard one is just checked twice.
    std::vector<Enr_CompteGeneral> comptes = lireModele<Enr_CompteGeneral>(modele("PCG_A.TV"));
    const auto standards = comptesStandards();
    comptes.insert(comptes.end(), standards.begin(), standards.end());
    for (const Enr_CompteGeneral& c : comptes) {
        if (!estDetail(c.Numero)) continue;
        SCOPED_TRACE(c.Numero);
        const char classe = std::to_string(c.Numero)[0];
        // Classes 6 and 7 and the accounts in 86 and 87 belong to the income statement, the others
        // to the balance sheet. For example 86400000 / 1000000 is 86, so it is looked up in
        // resultat, while 51200000 is looked up in bilan.
        const std::set<std::string>& attendus = (classe == '6' || classe == '7' || c.Numero / 1000000 == 86 ||
                                                 c.Numero / 1000000 == 87) ? resultat : bilan;
        EXPECT_TRUE(attendus.count(c.CodeLiasseDebit)) << c.Libelle << " débit " << c.CodeLiasseDebit;
        EXPECT_TRUE(attendus.count(c.CodeLiasseCredit)) << c.Libelle << " crédit " << c.CodeLiasseCredit;
    }
}

TEST_P(Modeles, LePlanDeDepartEstExtraitDuPlanDeReference)
{
    // Maps each number to its whole encoded record, so that comparing two strings compares every
    // stored field at once.
    std::map<int32_t, std::string> reference;
    for (const Enr_CompteGeneral& c : lireModele<Enr_CompteGeneral>(modele("PCG_A.TV")))
        EXPECT_TRUE(reference.emplace(c.Numero, ecrire(c)).second) << "numéro en double " << c.Numero;
    const auto depart = lireModele<Enr_CompteGeneral>(modele("S-TVB_G2.TV"));
    // Without a minimum size, an empty starting chart would pass the loop below.
    EXPECT_GT(depart.size(), 50u);
    // A number missing from the reference gives an empty string, which differs from any encoded
    // record, so this line catches absent accounts as well as altered ones.
    for (const Enr_CompteGeneral& c : depart) EXPECT_EQ(reference[c.Numero], ecrire(c)) << c.Numero;
    // The standard accounts that the reference chart holds carry the same codes.
    for (const Enr_CompteGeneral& s : comptesStandards()) {
        // The reference chart need not hold every standard account; only those found in both
        // places are compared.
        if (!reference.count(s.Numero)) continue;
        const auto c = lire<Enr_CompteGeneral>(std::string_view(reference[s.Numero]));
        EXPECT_EQ(c.CodeLiasseDebit, s.CodeLiasseDebit) << s.Numero;
        EXPECT_EQ(c.CodeLiasseCredit, s.CodeLiasseCredit) << s.Numero;
    }
    // The keyword file names the same accounts.
    const std::string texte = cp1252VersUtf8(lireTexteBrut(modele("PCG.TV")));
    // The line ends on both sides make this match a whole line, not a longer number or label.
    EXPECT_NE(texte.find("\r\n512 Banque\r\n"), std::string::npos);
}

// The default codes are found by prefix and must give exactly what the reference chart stores for
// each postable account.
TEST_P(Modeles, LesCodesParDefautDonnentCeuxDuPlan)
{
    const auto triples = lireCodesDefaut(modele("CodDefSt.TV"));
    ASSERT_FALSE(triples.empty());
    for (const Enr_CompteGeneral& c : lireModele<Enr_CompteGeneral>(modele("PCG_A.TV"))) {
        if (!estDetail(c.Numero)) continue;
        const std::string numero = std::to_string(c.Numero);
        // The first matching line wins, so a longer prefix has to come before a shorter one that
        // it extends. With 512 ahead of 51, account 51200000 gets the codes of 512; in the reverse
        // order it would get those of 51.
        const auto t = std::find_if(triples.begin(), triples.end(),
                                    [&](const auto& t) { return numero.starts_with(t[0]); });
        // Fatal, because the iterator is dereferenced just below.
        ASSERT_NE(t, triples.end()) << numero;
        EXPECT_EQ((*t)[1], c.CodeLiasseDebit) << numero << " préfixe " << (*t)[0];
        EXPECT_EQ((*t)[2], c.CodeLiasseCredit) << numero << " préfixe " << (*t)[0];
    }
}

TEST_P(Modeles, JournauxEtLibellesStandards)
{
    std::vector<std::string> codes;
    for (const Enr_Journal& j : lireModele<Enr_Journal>(modele("S-TVB_J2.TV"))) codes.push_back(j.Code);
    // The order counts as well as the codes, since the vectors are compared element by element.
    EXPECT_EQ(codes, (std::vector<std::string>{"HA", "BQ", "CA", "CE", "VT", "DC", "OD"}));

    // A new dossier holds the starting chart plus the standard accounts, so a standard label may
    // use an account from either.
    std::set<int32_t> plan;
    for (const Enr_CompteGeneral& c : lireModele<Enr_CompteGeneral>(modele("S-TVB_G2.TV"))) plan.insert(c.Numero);
    for (const Enr_CompteGeneral& c : comptesStandards()) plan.insert(c.Numero);
    const auto libelles = lireModele<Enr_LibelleStandard>(modele("LIB_STD6.TV"));
    EXPECT_GE(libelles.size(), 10u);
    for (const Enr_LibelleStandard& l : libelles) {
        EXPECT_FALSE(droiteSansBlancs(l.Libelle).empty());
        for (const std::string& compte : l.Comptes) {
            const std::string saisi = droiteSansBlancs(compte);
            // A blank slot is an unused one, as a label need not fill them all.
            if (saisi.empty()) continue;
            std::string numero = saisi;
            // 512 becomes 51200000, the form in which the chart stores it.
            numero.resize(8, '0');   // as the entry window reads a short number
            EXPECT_TRUE(plan.count(std::stoi(numero))) << l.Libelle << " : " << saisi;
        }
    }
}

INSTANTIATE_TEST_SUITE_P(Lettres, Modeles, ::testing::Values('B', 'C'));

// A dossier made from the templates of a letter, loaded as the program loads it.
class DossierModele : public Modeles {
protected:
    // Writes the dossier's files, then opens and loads them in order: identity, year number,
    // shared files, journals, sectors, account order, standard accounts, year. A failed ASSERT
    // only leaves this method, so the caller wraps it in ASSERT_NO_FATAL_FAILURE to stop the test
    // too.
    void creer()
    {
        preparerDossier(ctx(), "MOD");
        Enr_IdentiteDossier identite;
        identite.Nom = "DOSSIER MODELE";
        identite.DateOuverture = "01/01/24";
        identite.MaxSecteurs = 1;
        identite.Devise = 1;
        identite.DernierExercice = 1;
        // 'B' gives 0 and 'C' gives 1.
        identite.TypeStructure = static_cast<int16_t>(GetParam() - 'B');
        identite.VersionDonnees = kVersionDonneesProgramme;
        ecrireTexteBrut(ctx().CheminDossier / "S-TVB_NM.MOD", ecrire(identite));
        Enr_Exercice exercice;
        exercice.DateDebut = "01/01/24";
        exercice.DateFin = "31/12/24";
        std::string exercices = ecrire(exercice);
        // The file has kNombreExercices records whatever the number of years in use; the unused
        // ones are blank.
        for (int k = 2; k <= kNombreExercices; ++k) exercices += ecrire(Enr_Exercice{});
        ecrireTexteBrut(ctx().CheminDossier / "S-TVB_EX.MOD", exercices);
        fs::copy_file(modele("S-TVB_G2.TV"), ctx().CheminDossier / "S-TVB_G2.MOD");
        fs::copy_file(modele("S-TVB_J2.TV"), ctx().CheminDossier / "S-TVB_J2.MOD");
        // One sector record, in step with MaxSecteurs = 1 above.
        ecrireTexteBrut(ctx().CheminDossier / "S-TVB_SC.MOD", ecrire(Enr_Journal{"PR", "SECTEUR GENERAL", 0}));

        ASSERT_FALSE(OuvrirFichier(ctx(), Fic_IdentiteDossier));
        // Record 1 fills DossierCourant, which the later loadings find in the context.
        ASSERT_FALSE(ctx().fichier(Fic_IdentiteDossier).lire(1, ctx().DossierCourant));
        FermerFichier(ctx(), Fic_IdentiteDossier);
        ctx().NumeroExercice = 1;
        for (const int n : {Fic_ComptesGeneraux, Fic_ComptesAnalytiques, Fic_Journaux, Fic_Secteurs})
            ASSERT_FALSE(OuvrirFichier(ctx(), n));
        int16_t faire = 1;
        ASSERT_FALSE(ChargerJournaux(ctx(), faire));
        // Set again so that the second loading does not depend on what the first may have left in
        // the variable.
        faire = 1;
        ASSERT_FALSE(ChargerSecteurs(ctx(), faire));
        ASSERT_FALSE(ChargerOrdreComptesG(ctx()));
        ASSERT_FALSE(CreerComptesStandards(ctx()));
        // Year 1 is written with its end date, which a first loading asks: its files are made here.
        ASSERT_FALSE(ChargerExercice(ctx(), {}, false, ControleChargement::FichiersARecreer));
    }
    // Gives the account's position in the chart, not its number: 44571 is padded to 44571000, then
    // looked up. Position 0 means not found; the failure is recorded, but 0 is still returned.
    int16_t compte(int32_t racine)
    {
        std::string numero = std::to_string(racine);
        numero.resize(8, '0');
        const int16_t i = IndexCompteGLu(ctx(), std::stoi(numero));
        EXPECT_NE(i, 0) << racine;
        return i;
    }
    // Posts one entry from signed amounts: {512, 500} is a debit of 500 and {756, -500} a credit
    // of 500. The sum is not checked here, so each call must pass amounts that add up to zero.
    void passer(const std::string& date, const char* journal,
                std::vector<std::pair<int32_t, double>> mouvements)   // + debit, - credit
    {
        std::vector<Enr_LigneEcriture> lignes;
        for (const auto& [racine, montant] : mouvements)
            lignes.push_back(LigneExemple(compte(racine), montant > 0 ? montant : 0, montant < 0 ? -montant : 0));
        AjouterEcritureExemple(ctx(), date, IndexJournal(ctx(), journal), "", "Test", lignes);
    }
    // Returns the current year's amount of one code; credit balances come out negative.
    double montant(const std::string& code)
    {
        double actuel = 0, precedent = 0;
        EXPECT_FALSE(MontantLiasse(ctx(), code, 13, actuel, precedent, 0));
        return actuel;
    }
    // The document's total as its computation shows it: every coded line, times its sign.
    double total(const Documents& d, std::size_t n)
    {
        double somme = 0;
        for (const Enr_LigneSynthese& l : d.lignes[n]) {
            // Leaves out the whole line, second code included, so titles and subtotals do not add
            // to the sum.
            if (droiteSansBlancs(l.Code1).empty() || l.Code1 == kCodeSousTotal) continue;
            somme += montant(l.Code1);
            if (d.entetes[n].Actif == "1") somme += montant(l.Code2);
        }
        // Documents of sense C hold credit balances, which are negative, so their sum is reversed
        // to read as positive. Rounding to cents removes the residue of the additions before the
        // totals are compared.
        return ArrondirCentimes(somme * (d.entetes[n].Sens == "D" ? 1 : -1));
    }
};

// Posts a year that touches both sides of the balance sheet, then compares three totals computed
// independently from the documents' lines.
TEST_P(DossierModele, LActifEgaleLePassifEtLeResultatEstCeluiDuCompteDeResultat)
{
    ASSERT_NO_FATAL_FAILURE(creer());
    // The opening funds go to 102 for letter B and to 101 for C.
    passer("01/01/24", "OD", {{512, 10000}, {GetParam() == 'B' ? 102 : 101, -10000}});
    passer("15/01/24", "BQ", {{512, 500}, {756, -500}});
    passer("20/01/24", "BQ", {{512, 1200}, {754, -1200}});
    passer("02/02/24", "HA", {{6064, 300}, {401, -300}});
    passer("10/02/24", "BQ", {{401, 250}, {512, -250}});
    passer("01/03/24", "HA", {{2183, 2400}, {401, -2400}});
    passer("05/03/24", "CA", {{53, 200}, {512, -200}});
    passer("06/03/24", "CA", {{625, 130.55}, {53, -130.55}});
    // Only the 1000 excluding tax reaches the result; the 200 of VAT stays in the liabilities.
    passer("10/04/24", "VT", {{411, 1200}, {707, -1000}, {44571, -200}});
    passer("20/04/24", "BQ", {{512, 600}, {411, -600}});
    passer("30/04/24", "OD", {{4718, 75}, {512, -75}});
    passer("31/12/24", "OD", {{6811, 480}, {2818, -480}});
    // Both accounts belong to the income statement and cancel out, so the expected result is the
    // same for both letters.
    if (GetParam() == 'B') passer("31/12/24", "OD", {{864, 1000}, {875, -1000}});

    const Documents d = documents();
    const double actif = total(d, 0);
    const double passif = total(d, 1);
    const double resultat = total(d, 2);
    // 500 + 1200 + 1000 - 300 - 130.55 - 480
    EXPECT_DOUBLE_EQ(resultat, 1789.45);
    // Liabilities by hand: funds 10000, suppliers 300 - 250 + 2400 = 2450, VAT 200 and the result
    // 1789.45 make 14439.45.
    EXPECT_DOUBLE_EQ(actif, passif);
    // 512 11775, 53 69.45, 2183 2400 less 480, 411 600, 4718 75
    EXPECT_DOUBLE_EQ(actif, 14439.45);
    // PRS carries the result as a credit, hence the change of sign. It ties the balance sheet's
    // result to the income statement's.
    EXPECT_DOUBLE_EQ(ArrondirCentimes(-montant("PRS")), resultat);
}

// Tests of Modeles are not inherited by a derived fixture, so this suite needs its own list of
// letters.
INSTANTIATE_TEST_SUITE_P(Lettres, DossierModele, ::testing::Values('B', 'C'));
