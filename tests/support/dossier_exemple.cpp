/*
 * Builds a small accounting dossier as raw files, loads it into a context in the order the program
 * needs, and posts entries into the loaded year. Creation writes whole record files directly;
 * loading then opens them through the context, and the entry helpers rely on the counts and the
 * year's start date found there. A record's number is its position in the file, so the lists
 * written at creation and the constants of namespace exemple must change together. Two further
 * helpers fill the line file up to its 16-bit limit.
 */
#include "support/dossier_exemple.h"

#include "ledger/comptes.h"
#include "ledger/comptabilisation.h"
#include "common/cp1252.h"
#include "common/dates.h"
#include "ledger/exercice.h"
#include "ledger/exercices.h"
#include "ledger/index_ecritures.h"
#include "ledger/soldes.h"
#include "storage/enr_dossier.h"
#include "storage/enr_plan.h"
#include "storage/registre.h"
#include "storage/transaction_fichiers.h"

#include <fstream>

namespace {

// Binary mode keeps the record bytes and the "\r\n" endings exactly as built. Truncation replaces
// earlier content, and an empty string still creates the file, which the year 1 files rely on.
void ecrireEnregistrements(const std::filesystem::path& chemin, const std::string& octets)
{
    std::ofstream f(chemin, std::ios::binary | std::ios::trunc);
    f.write(octets.data(), static_cast<std::streamsize>(octets.size()));
}

Enr_CompteGeneral compte(int32_t numero, const std::string& libelle, const std::string& debit,
                         const std::string& credit, const std::string& appel = "")
{
    Enr_CompteGeneral c;
    c.Numero = numero;
    c.Libelle = libelle;
    c.CodeLiasseDebit = debit;
    c.CodeLiasseCredit = credit;
    c.CodeAppel = appel;
    return c;
}

// The root ends with a dot, so the suffix becomes the extension: "S-TVB_NM." with suffix "EXE"
// gives "S-TVB_NM.EXE".
std::filesystem::path chemin(const Contexte& ctx, const char* racine)
{
    return ctx.CheminDossier / (std::string(racine) + ctx.SuffixeDossier);
}

} // namespace

void EcrireCatalogueExemple(const std::filesystem::path& dossierProgramme)
{
    // Each line is number=account, label, debit code and credit code, separated by tabs. Accounts
    // 89000000 and 89100000 carry three blanks as codes, keeping the field width.
    const char* lignes[] = {
        "71=47180000\tCompte d'attente\tA47\tP47",
        "72=51120000\tChèques à encaisser\tA51\tP51",
        "73=51200000\tBanque\tA51\tP51",
        "74=53000000\tCaisse\tA53\tP53",
        "75=40100000\tFournisseurs\tA40\tP40",
        "76=41100000\tClients\tA41\tP41",
        "77=44571000\tTVA collectée\tA44\tP44",
        "78=44571100\tTVA collectée 20 %\tA44\tP44",
        "79=44571200\tTVA collectée 5,5 %\tA44\tP44",
        "80=44566000\tTVA déductible\tA44\tP44",
        "81=75400000\tDons\tP75\tP75",
        "82=75600000\tCotisations\tP75\tP75",
        "83=12000000\tRésultat de l'exercice (excédent)\tR12\tR12",
        "84=12900000\tRésultat de l'exercice (déficit)\tR12\tR12",
        "85=75880000\tProduits divers de gestion\tP75\tP75",
        "86=65880000\tCharges diverses de gestion\tC65\tC65",
        "87=89000000\tBilan d'ouverture\t   \t   ",
        "88=89100000\tBilan de clôture\t   \t   ",
        "89=68110000\tDotations aux amortissements\tC68\tC68",
    };
    std::string texte = "1=Message de test\r\n";
    // The literals are UTF-8 here but the catalogue is stored in code page 1252, so each line is
    // converted before its line ending is added.
    for (const char* l : lignes) texte += utf8VersCp1252(l) + "\r\n";
    ecrireEnregistrements(dossierProgramme / "Messages.HP2", texte);
}

void CreerDossierExemple(Contexte& ctx, const OptionsDossierExemple& options)
{
    EcrireCatalogueExemple(ctx.DossierProgramme);

    Enr_IdentiteDossier identite;
    identite.Nom = "ASSOCIATION EXEMPLE";
    identite.DateOuverture = options.dateDebut;
    identite.MaxSecteurs = options.maxSecteurs;
    identite.Devise = 1;
    identite.DernierExercice = 1;
    identite.VersionDonnees = kVersionDonneesProgramme;
    ecrireEnregistrements(chemin(ctx, "S-TVB_NM."), ecrire(identite));

    // The table holds kNombreExercices records: the first carries the dates from the options and
    // the loop, starting at 2, completes it with default records.
    std::string exercices;
    Enr_Exercice premier;
    premier.DateDebut = options.dateDebut;
    premier.DateFin = options.dateFin;
    exercices += ecrire(premier);
    for (int k = 2; k <= kNombreExercices; ++k) exercices += ecrire(Enr_Exercice{});
    ecrireEnregistrements(chemin(ctx, "S-TVB_EX."), exercices);
    // A year's end date is asked at its first loading, just before its files
    // are made: year 1 comes with them, as yet without an entry, lest its
    // openings take it for a year in use whose files were all lost.
    for (const int n : {Fic_Ecritures, Fic_LignesEcritures}) ecrireEnregistrements(CheminFichierExercice(ctx, n, 1), "");

    std::string plan;
    // The order fixes the record numbers: 12000000 is record 1 (kResultat) and the class account
    // 7, written last, is record 9 (kClasse7). Inserting an account in the middle would shift
    // every constant after it.
    for (const Enr_CompteGeneral& c : {
             compte(12000000, "Résultat de l'exercice", "R12", "R12"),
             compte(40100000, "Fournisseurs", "A40", "P40"),
             compte(41100000, "Clients", "A41", "P41", "CLIENTS"),
             compte(47180000, "Compte d'attente", "A47", "P47"),
             compte(51200000, "Banque", "A51", "P51", "BANQUE"),
             compte(53000000, "Caisse", "A53", "P53"),
             compte(60600000, "Achats non stockés", "C60", "C60"),
             compte(70600000, "Prestations de services", "P70", "P70"),
             compte(7, "Comptes de produits", "   ", "   "),
         })
        plan += ecrire(c);
    ecrireEnregistrements(chemin(ctx, "S-TVB_G2."), plan);

    std::string analytiques;
    // References take three characters, hence the trailing blank in "AB ".
    for (const auto& [ref, libelle] : {std::pair{"ANI", "Animation"}, {"FOR", "Formation"}, {"AB ", "Ateliers"}})
        analytiques += ecrire(Enr_CompteAnalytique{ref, libelle});
    ecrireEnregistrements(chemin(ctx, "S-TVB_CA."), analytiques);

    std::string journaux;
    // The rows follow the constants kHA = 1 to kVT = 5, not alphabetical order; entries store
    // these row numbers as their journal.
    for (const auto& [code, libelle] : {std::pair{"HA", "Achats"}, {"BQ", "Banque"}, {"CA", "Caisse"},
                                        {"OD", "Opérations diverses"}, {"VT", "Ventes"}})
        journaux += ecrire(Enr_Journal{code, libelle, 0});
    ecrireEnregistrements(chemin(ctx, "S-TVB_J2."), journaux);

    std::string secteurs;
    for (const auto& [code, libelle] : {std::pair{"PR", "Principal"}, {"SE", "Secondaire"}})
        secteurs += ecrire(Enr_Journal{code, libelle, 0});
    ecrireEnregistrements(chemin(ctx, "S-TVB_SC."), secteurs);
}

// Needs the files written by CreerDossierExemple and the folder and suffix already set in ctx. The
// assertions are fatal but only leave this function, so a caller goes on after a failure unless it
// checks for one.
void ChargerDossierExemple(Contexte& ctx, int16_t exercice)
{
    // As a start does: a group of writes that a stop interrupted is rolled
    // back before the chart and its order are read.
    ASSERT_FALSE(AnnulerEcrituresInterrompues(ctx));
    ASSERT_FALSE(OuvrirFichier(ctx, Fic_IdentiteDossier));
    ASSERT_FALSE(ctx.fichier(Fic_IdentiteDossier).lire(1, ctx.DossierCourant));
    FermerFichier(ctx, Fic_IdentiteDossier);
    // The year's number is set before ChargerExercice, which is not given it as an argument.
    ctx.NumeroExercice = exercice;
    for (const int n : {Fic_ComptesGeneraux, Fic_ComptesAnalytiques, Fic_Journaux, Fic_Secteurs})
        ASSERT_FALSE(OuvrirFichier(ctx, n));
    int16_t faire = 1;
    ASSERT_FALSE(ChargerJournaux(ctx, faire));
    // Set again so that loading the sectors does not depend on what the journals' loading left in
    // the variable.
    faire = 1;
    ASSERT_FALSE(ChargerSecteurs(ctx, faire));
    ASSERT_FALSE(ChargerOrdreComptesG(ctx));
    // A later year written by a test with its end date, which the program
    // writes only at a year's first loading, gets its files here as there.
    ASSERT_FALSE(ChargerExercice(ctx, {}, false,
                                 FichiersExerciceTousAbsents(ctx, exercice) ? ControleChargement::FichiersARecreer
                                                                    : ControleChargement::Complet));
    // The year's preparation ends by opening a commercial dossier: the first
    // one's code is the dossier suffix.
    if (!CodeFichierValide(ctx.DossierCommercialCourant.Code)) ctx.DossierCommercialCourant.Code = ctx.SuffixeDossier;
}

// Ecriture and Periode stay at their defaults here; AjouterEcritureExemple fills them in once the
// entry's number and date are known.
Enr_LigneEcriture LigneExemple(int16_t compteG, double debit, double credit, int16_t secteur, int16_t compteA,
                               const std::string& lettrage)
{
    Enr_LigneEcriture l;
    l.CompteG = compteG;
    l.CompteA = compteA;
    l.Reference = "";
    l.Debit = debit;
    l.Credit = credit;
    l.Lettrage = lettrage;
    l.Secteur = secteur;
    l.Libelle = "Ligne";
    return l;
}

// The lines are taken by value, so numbering them leaves the caller's vector unchanged. Checks use
// EXPECT because gtest's fatal ASSERT macros cannot be used in a function that returns a value; a
// failed write is reported and the number still returned.
int16_t AjouterEcritureExemple(Contexte& ctx, const std::string& date, int16_t journal, const std::string& piece,
                               const std::string& libelle, std::vector<Enr_LigneEcriture> lignes, bool cumuler)
{
    const int16_t numero = static_cast<int16_t>(ctx.NombreEcritures + 1);
    Enr_Ecriture e;
    e.Date = date;
    e.Periode = static_cast<int16_t>(PeriodeDeDate(date, ctx.ExerciceCourant.DateDebut));
    e.Piece = piece;
    e.Journal = journal;
    e.Libelle = libelle;
    // With 10 lines already stored and 3 new ones, the entry covers 11 to 13. Without lines it
    // gets 11 to 10: a last line below the first marks an empty entry.
    e.PremiereLigne = static_cast<int16_t>(ctx.NombreLignesEcritures + 1);
    e.DerniereLigne = static_cast<int16_t>(ctx.NombreLignesEcritures + lignes.size());
    std::string octets;
    for (Enr_LigneEcriture& l : lignes) {
        l.Ecriture = numero;
        l.Periode = e.Periode;
        octets += ecrire(l);
    }
    if (!octets.empty()) {
        EXPECT_FALSE(ctx.fichier(Fic_LignesEcritures).ecrireBloc(e.PremiereLigne, octets));
    }
    EXPECT_FALSE(ctx.fichier(Fic_Ecritures).ecrire(numero, e));
    // The index takes two 16-bit values per entry: its number, then its date key counted from the
    // start of the year. Entry 1 therefore fills records 1 and 2, entry 2 records 3 and 4, which
    // gives the position 2 * numero - 1.
    std::string index(4, '\0');
    codec::ecrireEntier(numero, reinterpret_cast<uint8_t*>(index.data()));
    codec::ecrireEntier(static_cast<int16_t>(CleDate(date) - ctx.CleDebutExercice),
                        reinterpret_cast<uint8_t*>(index.data()) + 2);
    EXPECT_FALSE(ctx.fichier(Fic_IndexEcritures).ecrireBloc(2 * numero - 1, index));
    // Opening again refreshes the counts in ctx. The next call derives its entry number and first
    // line from them, so without this it would write over the entry just added.
    EXPECT_FALSE(OuvrirFichier(ctx, Fic_Ecritures));
    EXPECT_FALSE(OuvrirFichier(ctx, Fic_LignesEcritures));
    // Passing cumuler as false leaves the balances without these lines, so they then differ from
    // what the entries add up to.
    if (cumuler && !lignes.empty()) {
        EXPECT_FALSE(CumulerLignes(ctx, e.PremiereLigne, e.DerniereLigne));
    }
    return numero;
}

// The folder must exist before the files are written, and the files before they are loaded. The
// options are read here, which is why a subclass sets them in its constructor.
void DossierExemple::SetUp()
{
    DossierTemporaire::SetUp();
    preparerDossier(ctx(), m_options.suffixe);
    CreerDossierExemple(ctx(), m_options);
    ChargerDossierExemple(ctx());
}

void RemplirLignesBlanches(Contexte& ctx)
{
    std::string blanches;
    const std::string blanche = ecrire(Enr_LigneEcriture{});
    // The counter is an int because the limit is 32767: a 16-bit counter could never exceed it and
    // the loop would not end.
    for (int n = ctx.NombreLignesEcritures + 1; n <= kMaxEnregistrementsExercice; ++n) blanches += blanche;
    ASSERT_FALSE(ctx.fichier(Fic_LignesEcritures).ecrireBloc(ctx.NombreLignesEcritures + 1, blanches));
    ASSERT_FALSE(OuvrirFichier(ctx, Fic_LignesEcritures));
    ASSERT_EQ(ctx.NombreLignesEcritures, kMaxEnregistrementsExercice);
}

void RemplirAvantUneEcritureSansLignes(Contexte& ctx)
{
    using namespace exemple;
    const int16_t pleine = AjouterEcritureExemple(ctx, "05/01/05", kOD, "", "Pleine", {});
    AjouterEcritureExemple(ctx, "06/01/05", kOD, "", "Sans lignes", {});
    EcritureAPasser e;
    e.numero = pleine;
    // The stored header is read back so that the posting changes entry 1 itself, with its date,
    // period and journal, instead of starting from a blank header.
    ASSERT_FALSE(ctx.fichier(Fic_Ecritures).lire(pleine, e.entete));
    // Half of 32767 rounds down to 16383. As many bank debits of 1 as cash credits of 1 make 32766
    // balanced lines, and the zero line added last reaches 32767 without upsetting the balance.
    const std::size_t moitie = kMaxEnregistrementsExercice / 2;
    e.lignes.assign(moitie, LigneExemple(kBanque, 1, 0));
    e.lignes.insert(e.lignes.end(), moitie, LigneExemple(kCaisse, 0, 1));
    e.lignes.push_back(LigneExemple(kBanque, 0, 0));
    ASSERT_FALSE(PasserEcriture(ctx, e, TriIndex::Immediat));
    ASSERT_EQ(ctx.NombreLignesEcritures, kMaxEnregistrementsExercice);
}
