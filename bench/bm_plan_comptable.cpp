// The chart's witness on a dossier at its limits: a new general account takes
// its record only once every data file that can name one has been read, and
// an opening whose account order lists a record past the chart reads them
// before it rebuilds the order. The dossier: three full years of lines and
// budgets, the banks and suppliers, and two commercial dossiers whose every
// file holds 32767 records (invoices and orders with their lines, customers,
// articles, payments, deposits, donations and fees, their later payments).
#include "bench/dossier_bench.h"

#include "common/dates.h"
#include "ledger/comptes_generaux.h"
#include "ledger/preparation_exercice.h"
#include "storage/enr_achats.h"
#include "storage/enr_article.h"
#include "storage/enr_banque.h"
#include "storage/enr_budget.h"
#include "storage/enr_client.h"
#include "storage/enr_don_cotisation.h"
#include "storage/enr_dossier_commercial.h"
#include "storage/enr_piece_vente.h"
#include "storage/enr_reglement.h"
#include "storage/fichier_donnees.h"
#include "storage/registre.h"

#include <benchmark/benchmark.h>

#include <fstream>
#include <stdexcept>
#include <string>

namespace fs = std::filesystem;

namespace {

constexpr int kNombre = 32767;
constexpr int kAnnees = 3;
// The records that the data files name: every account but the last record,
// which the chart keeps free for the account created.
constexpr int kComptesNommes = kComptesBench - 1;
const char* const kCodesCommerciaux[] = {"C01", "C02"};
// Untimed rounds before the measure, as many as a full run's earlier cases
// make up for.
constexpr int kToursAChaud = 5;

void exiger(const Resultat& r, const char* quoi)
{
    if (r) throw std::runtime_error(std::string(quoi) + " : " + std::to_string(r->message) + " " + r->detail);
}

void ecrireOctets(const fs::path& chemin, const std::string& octets)
{
    std::ofstream f(chemin, std::ios::binary | std::ios::trunc);
    f.write(octets.data(), static_cast<std::streamsize>(octets.size()));
    if (!f) throw std::runtime_error("écriture de " + chemin.string());
}

// `nombre` records made by `fabrique(i)`, i from 1.
template <class T, class F>
void ecrireRecords(const fs::path& chemin, int nombre, F fabrique)
{
    std::string octets;
    octets.reserve(std::size_t(nombre) * Disposition<T>::taille);
    for (int i = 1; i <= nombre; ++i) octets += ecrire(T(fabrique(i)));
    ecrireOctets(chemin, octets);
}

// A record of the chart that the files name, spread over all of them.
int16_t compte(int i) { return static_cast<int16_t>(1 + (i * 7) % kComptesNommes); }
int16_t secteur(int i) { return static_cast<int16_t>(1 + i % kSecteursBench); }
int16_t journal(int i) { return static_cast<int16_t>(1 + i % kJournauxBench); }

Enr_PieceVente piece(int i)
{
    Enr_PieceVente p;
    p.Client = static_cast<int16_t>(i);
    p.Nom = "CLIENT " + std::to_string(i);
    p.CompteG = compte(i);
    p.Secteur = secteur(i);
    p.Journal = journal(i);
    p.Date = "15/06/05";
    p.PremiereLigne = i;
    p.DerniereLigne = i;
    p.TotalTTC = 120.0;
    return p;
}

Enr_LignePieceVente lignePiece(int i)
{
    Enr_LignePieceVente l;
    l.Article = static_cast<int16_t>(i);
    l.Designation = "Article " + std::to_string(i);
    l.PrixTTC = 120.0;
    l.Quantite = 1.0;
    l.CompteG = compte(i + 1);
    return l;
}

void ecrireDossierCommercial(const Contexte& ctx, const std::string& code)
{
    const auto chemin = [&](const char* racine) { return CheminFichierCode(ctx, racine, code); };
    ecrireRecords<Enr_Article>(chemin("ARTIC_55."), kNombre, [](int i) {
        Enr_Article a;
        a.Code = "A" + std::to_string(i);
        a.Designation = "Article " + std::to_string(i);
        a.Comptes = {compte(i), compte(i + 1), compte(i + 2), compte(i + 3)};
        return a;
    });
    ecrireRecords<Enr_Client>(chemin("CLIEN_55."), kNombre, [](int i) {
        Enr_Client c;
        c.Code = std::to_string(i);
        c.Nom = "CLIENT " + std::to_string(i);
        c.CompteG = compte(i);
        c.Secteur = secteur(i);
        return c;
    });
    ecrireRecords<Enr_PieceVente>(chemin("C203_FCT."), kNombre, piece);
    ecrireRecords<Enr_PieceVente>(chemin("C203_CMD."), kNombre, piece);
    ecrireRecords<Enr_LignePieceVente>(chemin("LGFCT_55."), kNombre, lignePiece);
    ecrireRecords<Enr_LignePieceVente>(chemin("LGCMD_55."), kNombre, lignePiece);
    for (const char* racine : {"RECOU_70.", "ACOMP_70."})
        ecrireRecords<Enr_Recouvrement>(chemin(racine), kNombre, [](int i) {
            Enr_Recouvrement r;
            r.Date = "20/06/05";
            r.NumeroPiece = static_cast<int16_t>(i);
            r.Journal = journal(i);
            r.Comptes = {compte(i), compte(i + 1), compte(i + 2)};
            r.Secteurs = {1, 1, 1};
            r.Montants = {-120.0, 120.0, 0.0};
            return r;
        });
    ecrireRecords<Enr_DonCotisation>(chemin("COTIS_64."), kNombre, [](int i) {
        Enr_DonCotisation d;
        d.Client = static_cast<int16_t>(i);
        d.Date = "10/03/05";
        d.Journal = journal(i);
        d.Comptes = {compte(i), compte(i + 1)};
        d.Secteurs = {1, 1};
        d.Montant = 30.0;
        d.ReglementImmediat = "N";
        return d;
    });
    ecrireRecords<Enr_Versement>(chemin("VERST_70."), kNombre, [](int i) {
        Enr_Versement v;
        v.DonCotisation = static_cast<int16_t>(i);
        v.Client = static_cast<int16_t>(i);
        v.Journal = journal(i);
        v.Comptes = {compte(i), compte(i + 1), 0};
        v.Secteurs = {1, 1, 0};
        v.Montants = {-30.0, 30.0, 0.0};
        return v;
    });
}

// The generated dossier grown to the limits of what the witness reads.
// Nothing names the chart's last record, a free slot: the account created
// takes it, and the chart keeps its 1000 records.
std::unique_ptr<DossierBench> dossierAuxLimites()
{
    auto d = std::make_unique<DossierBench>();
    d->creer({0});
    std::vector<EcritureBench> ecritures = d->ecritures();
    for (EcritureBench& e : ecritures)
        for (Enr_LigneEcriture& l : e.lignes)
            if (l.CompteG > kComptesNommes) l.CompteG = kComptesNommes;
    d->remplir(ecritures);
    Contexte& ctx = d->ctx();
    FermerFichiers(ctx);
    const fs::path& dossier = d->dossier();

    // Years 2 and 3 hold the lines of year 1; each year budgets every account named.
    std::string exercices;
    for (int n = 1; n <= kNombreExercices; ++n) {
        const std::string an = "0" + std::to_string(4 + n);   // 2005 to 2007
        exercices += n <= kAnnees ? ecrire(Enr_Exercice{"01/01/" + an, "31/12/" + an, kDateVide, "1", "0"})
                                  : ecrire(Enr_Exercice{});
    }
    ecrireOctets(dossier / "S-TVB_EX.BEN", exercices);
    for (int n = 1; n <= kAnnees; ++n) {
        const std::string fin = std::to_string(n) + ".BEN";
        if (n > 1)
            for (const char* racine : {"ECR6-", "LGN70-"})
                fs::copy_file(dossier / (racine + std::string("1.BEN")), dossier / (racine + fin),
                              fs::copy_options::overwrite_existing);
        ecrireRecords<Enr_Budget>(dossier / ("S-BDG1" + fin), kComptesNommes, [](int i) {
            Enr_Budget b;
            b.Type = "G";
            b.Compte = static_cast<int16_t>(i);
            b.Secteur = secteur(i);
            b.Libelle = "Budget " + std::to_string(i);
            b.Montants.fill(100.0);
            return b;
        });
    }
    ecrireRecords<Enr_Banque>(dossier / "BANQUE_6.BEN", 20, [](int i) {
        Enr_Banque b;
        b.CompteG = compte(i);
        b.Journal = journal(i);
        b.Nom = "Banque " + std::to_string(i);
        return b;
    });
    ecrireRecords<Enr_Fournisseur>(dossier / "FOURNI65.BEN", kNombre, [](int i) {
        Enr_Fournisseur f;
        f.Code = "F" + std::to_string(i);
        f.Nom = "FOURNISSEUR " + std::to_string(i);
        f.Comptes = {compte(i), compte(i + 1), 0, 0, 0};
        f.Secteurs = {secteur(i), secteur(i), 0, 0, 0};
        return f;
    });
    ecrireRecords<Enr_DossierCommercial>(dossier / "C983_DOS.BEN", 2, [](int i) {
        Enr_DossierCommercial dc;
        dc.Nom = "VENTES " + std::to_string(i);
        dc.Code = kCodesCommerciaux[i - 1];
        dc.CompteClients = compte(i);
        dc.JournalVentes = journal(i);
        dc.SecteurClients = 1;
        for (std::size_t k = 0; k < dc.CodesTVA.size(); ++k) dc.CodesTVA[k].CompteG = compte(i + int(k));
        return dc;
    });
    for (const char* code : kCodesCommerciaux) ecrireDossierCommercial(ctx, code);
    d->charger();
    return d;
}

} // namespace

// One general account created through the editor's save into the chart's
// free slot, as the program saves it (its group of writes flushed): what
// the records of the chart still serve is read first, every data file of the
// dossier front to back. The account is freed again between the iterations.
// Target: under 50 ms.
static void BM_CreateAccountAtLimits(benchmark::State& state)
{
    const std::unique_ptr<DossierBench> d = dossierAuxLimites();
    Contexte& ctx = d->ctx();
    Enr_CompteGeneral nouveau;
    nouveau.Numero = 40800000;
    nouveau.Libelle = "Fournisseurs divers";
    const auto creer = [&] {
        int16_t enregistrement = static_cast<int16_t>(ctx.NombreComptesG + 1);
        bool ordreChange = false;
        exiger(EnregistrerCompteG(ctx, nouveau, enregistrement, ordreChange), "compte");
        return enregistrement;
    };
    const auto liberer = [&](int16_t enregistrement) {
        if (enregistrement != kComptesBench || ctx.NombreComptesG != kComptesBench)
            throw std::runtime_error("le compte n'a pas pris l'enregistrement libre");
        exiger(SupprimerCompteG(ctx, enregistrement), "suppression");
    };
    // A process's first creations run slower (caches cold): made untimed
    // first, so that the figure is the same alone as in the full run.
    for (int k = 0; k < kToursAChaud; ++k) liberer(creer());
    ReinitialiserMemoireMaximale();
    for (auto _ : state) {
        const int16_t enregistrement = creer();
        state.PauseTiming();
        liberer(enregistrement);
        state.ResumeTiming();
    }
    state.counters["pic_memoire_ko"] = static_cast<double>(MemoireMaximaleKo());
}
BENCHMARK(BM_CreateAccountAtLimits)->Unit(benchmark::kMillisecond);

// The opening of year 1 as the year dialog opens it (the choice checked and
// written, the checks of the preparation, the dossier's files made ready,
// the year loaded) with a chart cut to 999 records under an order that
// still lists 1000: the files are read once for a record that names the lost
// one, none does, and the order is rebuilt from the chart with its notice.
static void BM_OpenOrderPastChart(benchmark::State& state)
{
    const std::unique_ptr<DossierBench> d = dossierAuxLimites();
    Contexte& ctx = d->ctx();
    FermerFichiers(ctx);
    const fs::path plan = CheminFichier(ctx, Fic_ComptesGeneraux);
    const fs::path ordre = CheminFichier(ctx, Fic_OrdreComptesG);
    fs::resize_file(plan, std::size_t(kComptesNommes) * Disposition<Enr_CompteGeneral>::taille);
    std::string ordreAncien;
    for (int k = 1; k <= kComptesBench; ++k) ordreAncien += std::string{char(k & 0xFF), char(k >> 8)};
    const auto preparer = [&] {
        OublierExercice(ctx);
        ecrireOctets(ordre, ordreAncien);
        ctx.AvisEnAttente.clear();
    };
    const auto ouvrir = [&] { exiger(OuvrirExerciceChoisi(ctx, 1, false), "ouverture"); };
    const auto verifier = [&] {
        if (ctx.AvisEnAttente.empty() || ctx.NombreComptesG != kComptesNommes)
            throw std::runtime_error("l'ordre n'a pas été reconstruit");
    };
    for (int k = 0; k < kToursAChaud; ++k) {
        preparer();
        ouvrir();
        verifier();
    }
    ReinitialiserMemoireMaximale();
    for (auto _ : state) {
        state.PauseTiming();
        preparer();
        state.ResumeTiming();
        ouvrir();
        state.PauseTiming();
        verifier();
        state.ResumeTiming();
    }
    state.counters["pic_memoire_ko"] = static_cast<double>(MemoireMaximaleKo());
}
BENCHMARK(BM_OpenOrderPastChart)->Unit(benchmark::kMillisecond);
