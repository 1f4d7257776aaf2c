/*
 * Builds a small accounting dossier on disk, with records filled in memory, encoded by ecrire and
 * written file by file. CreerDossierGraine first sets the names and folder in the context, from
 * which the paths are made, then writes the accounting files and ends with ecrireVentes for sales,
 * members, assets and budgets. CheminGraine gives the path of one of these files and needs the
 * same context. Records refer to one another by position, counted from 1, so adding, removing or
 * moving one means adjusting the links, account order and balances that depend on it.
 */
#include "dossier_graine.h"

#include "common/dates.h"
#include "storage/enr_article.h"
#include "storage/enr_budget.h"
#include "storage/enr_client.h"
#include "storage/enr_don_cotisation.h"
#include "storage/enr_dossier.h"
#include "storage/enr_ecriture.h"
#include "storage/enr_immobilisation.h"
#include "storage/enr_piece_vente.h"
#include "storage/enr_plan.h"
#include "storage/enr_reglement.h"
#include "storage/enr_synthese.h"
#include "storage/registre.h"

#include <fstream>

namespace fs = std::filesystem;

namespace {

// Replaces the whole file. Binary mode and an explicit length keep zero bytes and line feeds
// exactly as encoded.
void ecrireFichier(const fs::path& chemin, const std::string& octets)
{
    std::ofstream f(chemin, std::ios::binary | std::ios::trunc);
    f.write(octets.data(), static_cast<std::streamsize>(octets.size()));
}

// Encodes 16-bit integers low byte first, whatever the machine: 214 becomes D6 00 and -1 becomes
// FF FF.
std::string i16s(std::initializer_list<int16_t> valeurs)
{
    std::string octets;
    for (const int16_t v : valeurs) {
        octets += static_cast<char>(v & 0xFF);
        octets += static_cast<char>((v >> 8) & 0xFF);
    }
    return octets;
}

// Builds a line of period 3 and sector 1. The balances written by CreerDossierGraine count on both
// values, so changing either here means moving the amounts there.
Enr_LigneEcriture ligne(int16_t ecriture, int16_t compte, double debit, double credit)
{
    Enr_LigneEcriture l;
    l.Ecriture = ecriture;
    l.CompteG = compte;
    l.Debit = debit;
    l.Credit = credit;
    l.Lettrage = "   ";
    l.Periode = 3;
    l.Secteur = 1;
    l.Libelle = "Ligne";
    return l;
}

// A few sound records in every sales and association file, the fixed
// assets and the budgets: their links point into one another and into the
// chart (accounts 1-4), the journals (1-2) and the sectors (1-2).
void ecrireVentes(const Contexte& ctx)
{
    Enr_Client client;
    client.Code = "C1";
    client.Nom = "DURAND";
    client.Autres = "a\tb\tc";
    client.CompteG = 1;
    client.Secteur = 1;
    client.Solde = 40.0;
    // The member is client 2; the donation and its payment below refer to it by that position.
    Enr_Client membre = client;
    membre.Code = "M2";
    membre.HorsListes = "O";
    membre.QualiteDu = "01/01/05";
    membre.DateNaissance = JourMoisAnVersSerie(3, 4, 1970);
    ecrireFichier(CheminFichier(ctx, Fic_Clients), ecrire(client) + ecrire(membre));

    Enr_Article article;
    article.Code = "ART1";
    article.PrixTTC = 20.0;
    article.CodeTVA = 1;
    // Account 2 is 70600000 in the chart.
    article.Comptes = {2, 2, 2, 2};
    article.Stock = 3.0;
    article.CompteA = 1;
    Enr_Article horsVente = article;
    horsVente.Code = "ART2";
    horsVente.EnVente = "N";
    ecrireFichier(CheminFichier(ctx, Fic_Articles), ecrire(article) + ecrire(horsVente));

    // From here on this variable hides the function ligne() within this method.
    Enr_LignePieceVente ligne;
    ligne.Article = 1;
    ligne.CodeArticle = "ART1";
    ligne.PrixTTC = 20.0;
    ligne.Quantite = 2.0;
    ligne.TauxTVA = 20.0;
    ligne.CodeTVA = 1;
    ligne.CompteG = 2;
    Enr_LignePieceVente libre = ligne;
    // Position 0 links the line to no article, though it keeps a copied code and price.
    libre.Article = 0;
    libre.Quantite = -1.0;
    ecrireFichier(CheminFichier(ctx, Fic_LignesFactures), ecrire(ligne) + ecrire(libre) + ecrire(ligne));
    ecrireFichier(CheminFichier(ctx, Fic_LignesCommandes), ecrire(ligne));

    Enr_PieceVente piece;
    piece.Client = 1;
    piece.CodeClient = "C1";
    piece.CompteG = 1;
    piece.Secteur = 1;
    piece.Journal = 1;
    piece.Date = "15/03/05";
    piece.Echeance = "15/04/05";
    piece.PremiereLigne = 1;
    piece.DerniereLigne = 2;
    piece.TotalTTC = 20.0;
    piece.Regle = 10.0;
    Enr_PieceVente vide = piece;
    // A first line after the last one makes an empty range: 3 - 4 + 1 = 0 lines.
    vide.PremiereLigne = 4;
    vide.DerniereLigne = 3;
    vide.TotalTTC = 0.0;
    ecrireFichier(CheminFichier(ctx, Fic_Factures), ecrire(piece) + ecrire(vide));
    // The invoices are already encoded, so the variable can be reused. The order file has a single
    // line, hence the shorter range.
    piece.DerniereLigne = 1;
    Enr_PieceVente transferee = piece;
    // This order holds a short text where the others hold a due date, and its range 1 to 0 is
    // empty.
    transferee.Echeance = "F1";
    transferee.DerniereLigne = 0;
    ecrireFichier(CheminFichier(ctx, Fic_Commandes), ecrire(piece) + ecrire(transferee));

    Enr_Recouvrement r;
    r.Date = "20/03/05";
    r.NumeroPiece = 1;
    r.Journal = 1;
    // The three slots go together by index. The third has no account and no amount, and the
    // amounts add up to zero.
    r.Comptes = {1, 1, 0};
    r.Secteurs = {1, 1, 1};
    r.Montants = {-10.0, 10.0, 0.0};
    ecrireFichier(CheminFichier(ctx, Fic_Recouvrements), ecrire(r));
    ecrireFichier(CheminFichier(ctx, Fic_Acomptes), ecrire(r));

    Enr_MouvementStock m;
    m.Article = 1;
    m.Date = "10/03/05";
    m.Quantite = 5.0;
    m.CoutUnitaire = 2.0;
    ecrireFichier(CheminFichier(ctx, Fic_MouvementsStock), ecrire(m));

    Enr_DonCotisation don;
    don.Client = 2;
    don.CodeClient = "M2";
    don.Date = "01/03/05";
    don.Journal = 2;
    don.Comptes = {2, 1};
    don.Secteurs = {1, 2};
    don.Montant = 30.0;
    // This due date is a serial number, while the record's own Date is text; the payment below
    // stores its Date as a serial number too.
    don.Echeance = JourMoisAnVersSerie(1, 3, 2005);
    don.ReglementImmediat = "N";
    // Matches the payment of 10 written next, which leaves 20 of the 30 due.
    don.Regle = 10.0;
    don.ModeReglement = 1;
    ecrireFichier(CheminFichier(ctx, Fic_DonsCotisations), ecrire(don));
    Enr_Versement v;
    v.Date = JourMoisAnVersSerie(20, 3, 2005);
    v.DonCotisation = 1;
    v.Client = 2;
    v.Journal = 2;
    v.Comptes = {1, 1, 0};
    v.Secteurs = {1, 1, 1};
    v.Montants = {-10.0, 10.0, 0.0};
    ecrireFichier(CheminFichier(ctx, Fic_Versements), ecrire(v));

    Enr_Immobilisation immo;
    immo.CodeImmo = "ORDI";
    immo.MiseEnService = "01/02/05";
    immo.Valeur = 1200.0;
    immo.DureeMois = 36;
    immo.Journal = 2;
    immo.Comptes = {2, 1};
    immo.Secteurs = {1, 1};
    // Eleven months of 36, from February to December: 1200 x 11 / 36 = 366.67.
    immo.Dotations[1] = 366.67;
    ecrireFichier(CheminFichier(ctx, Fic_Immobilisations), ecrire(immo));

    Enr_Budget budget;
    budget.Type = "G";
    budget.Compte = 2;
    budget.Secteur = 1;
    budget.Montants.fill(100.0);
    Enr_Budget libreBudget = budget;
    // A blank type and account 0 mark this record as unused, but its copied amounts of 100 remain.
    libreBudget.Type = " ";
    libreBudget.Compte = 0;
    ecrireFichier(CheminFichierExercice(ctx, Fic_Budgets, 1), ecrire(budget) + ecrire(libreBudget));

    Enr_DocumentSynthese bilan;
    bilan.Nom = "BILAN";
    bilan.Actif = "1";
    Enr_DocumentSynthese resultat;
    resultat.Nom = "RESULTAT";
    resultat.Sens = "C";
    ecrireFichier(CheminFichier(ctx, Fic_DocumentsSynthese), ecrire(bilan) + ecrire(resultat));
}

} // namespace

// The modulo accepts any k, provided the table is not empty. Yearly files are taken from year 1,
// the one year that the seed writes.
fs::path CheminGraine(const Contexte& ctx, std::size_t k)
{
    const FichierGraine& f = kFichiersGraines[k % kFichiersGraines.size()];
    return f.annuel ? CheminFichierExercice(ctx, f.numero, 1) : CheminFichier(ctx, f.numero);
}

void CreerDossierGraine(Contexte& ctx, const fs::path& programme)
{
    ctx.DossierProgramme = programme;
    ctx.SuffixeDossier = "FUZ";
    ctx.CheminDossier = programme / "S-TVB.FUZ";
    ctx.DossierCommercialCourant.Code = "FUZ";
    // Opening a file for writing does not create its folder, so this comes before the first
    // ecrireFichier.
    fs::create_directories(ctx.CheminDossier);

    Enr_IdentiteDossier id;
    id.Nom = "GRAINE";
    id.DateOuverture = "01/01/05";
    // Goes with the two sector records below and sets the number of balance blocks per account to
    // three.
    id.MaxSecteurs = 2;
    id.Devise = 1;
    id.DossierCommercial = 1;
    id.DernierExercice = 1;
    id.VersionDonnees = kVersionDonneesProgramme;
    ecrireFichier(CheminFichier(ctx, Fic_IdentiteDossier), ecrire(id));

    std::string exercices;
    Enr_Exercice premier;
    premier.DateDebut = "01/01/05";
    premier.DateFin = "31/12/05";
    premier.Ouverture = "1";
    exercices += ecrire(premier);
    // Blank records fill the file up to kNombreExercices, year k being record k.
    for (int k = 2; k <= kNombreExercices; ++k) exercices += ecrire(Enr_Exercice{});
    ecrireFichier(CheminFichier(ctx, Fic_Exercices), exercices);

    std::string plan;
    // Positions 1 to 4 in the chart. The account order and the size of the balances below both
    // depend on this list.
    for (const int32_t numero : {51200000, 70600000, 7, 0}) {
        Enr_CompteGeneral c;
        c.Numero = numero;
        c.Libelle = "Compte";
        c.CodeLiasseDebit = "A51";
        c.CodeLiasseCredit = "P51";
        plan += ecrire(c);
    }
    ecrireFichier(CheminFichier(ctx, Fic_ComptesGeneraux), plan);
    ecrireFichier(CheminFichier(ctx, Fic_ComptesAnalytiques), ecrire(Enr_CompteAnalytique{"ANI", "Animation"}));
    ecrireFichier(CheminFichier(ctx, Fic_Journaux),
                  ecrire(Enr_Journal{"BQ", "Banque", 3}) + ecrire(Enr_Journal{"OD", "Divers", 0}));
    ecrireFichier(CheminFichier(ctx, Fic_Secteurs),
                  ecrire(Enr_Journal{"PR", "Principal", 0}) + ecrire(Enr_Journal{"SE", "Second", 0}));

    Enr_Ecriture e1;
    e1.Date = "15/03/05";
    e1.Periode = 3;
    e1.Piece = "BQ0001";
    e1.Journal = 1;
    e1.Libelle = "Cotisation";
    e1.PremiereLigne = 1;
    e1.DerniereLigne = 2;
    Enr_Ecriture e2 = e1;
    e2.Date = "02/03/05";
    e2.Piece = "      ";
    e2.Libelle = "*** ECRITURE SUPPRIMEE ***";
    // The range 0 to -1 is empty, so this entry owns no line.
    e2.PremiereLigne = 0;
    e2.DerniereLigne = -1;
    ecrireFichier(CheminFichierExercice(ctx, Fic_Ecritures, 1), ecrire(e1) + ecrire(e2));
    ecrireFichier(CheminFichierExercice(ctx, Fic_LignesEcritures, 1),
                  ecrire(ligne(1, 1, 120.0, 0.0)) + ecrire(ligne(1, 2, 0.0, 120.0)) + ecrire(Enr_LigneEcriture{}));

    // The chart in text order of its numbers ("0", "51200000", "7", "70600000").
    ecrireFichier(CheminFichier(ctx, Fic_OrdreComptesG), i16s({4, 1, 3, 2}));
    // Entry 2 (02/03) before entry 1 (15/03); offsets 214 and 201 from 01/01.
    ecrireFichier(CheminFichierExercice(ctx, Fic_IndexEcritures, 1), i16s({2, 214, 1, 201}));
    // The balances of the two lines: period 3 of block 0 and of sector 1.
    const int blocs = id.MaxSecteurs + 1;
    // Four accounts, three blocks each, 30 values a block: 360 values in all.
    std::vector<double> generaux(std::size_t(4 * 30 * blocs), 0.0);
    // Each amount goes in twice, in block 0 and in the block of its sector. Sector 2 has no entry,
    // so block 2 stays at zero.
    for (const int bloc : {0, 1}) {
        generaux[std::size_t((0 * blocs + bloc) * 30 + 6)] = 120.0;   // account 1, debit of period 3
        // For block 1 the index is (1 x 3 + 1) x 30 + 7 = 127; the debit of account 1 in the same
        // block is at 36.
        generaux[std::size_t((1 * blocs + bloc) * 30 + 7)] = 120.0;   // account 2, credit of period 3
    }
    ecrireFichier(CheminFichierExercice(ctx, Fic_SoldesGeneraux, 1),
                  std::string(reinterpret_cast<const char*>(generaux.data()), generaux.size() * sizeof(double)));
    // One analytic account of three blocks: 30 x 3 x 8 = 720 zero bytes, which read as balances of
    // 0.0.
    ecrireFichier(CheminFichierExercice(ctx, Fic_SoldesAnalytiques, 1), std::string(std::size_t(30 * blocs * 8), '\0'));
    ecrireVentes(ctx);
}
