// The unpaid-invoice list and the customer account statement on full sales
// files: 32767 invoices (a third unpaid), 32767 payments, 32767 orders with
// one deposit each, for 500 customers, generated from a fixed seed.
#include "receivables/impayes.h"
#include "receivables/releve_compte.h"
#include "storage/contexte.h"
#include "storage/enr_client.h"
#include "storage/enr_piece_vente.h"
#include "storage/enr_reglement.h"
#include "storage/registre.h"

#include <benchmark/benchmark.h>

#include <cstdlib>
#include <filesystem>
#include <random>
#include <stdexcept>
#include <string>

namespace fs = std::filesystem;

namespace {

// Document numbers are cast to int16_t in the payments, so this is the highest count that still
// fits.
constexpr int kDocuments = 32767;
constexpr int kClients = 500;

// Owns a temporary folder holding the five sales files: the constructor creates and fills it, the
// destructor deletes it. Each benchmark builds its own object before its loop, so generation is
// not timed.
class VentesBench {
public:
    VentesBench()
    {
        // mkdtemp replaces the six X in place with a unique suffix, so it needs a writable string
        // and not a constant.
        std::string modele = (fs::temp_directory_path() / "tarvo-ventes-XXXXXX").string();
        if (!::mkdtemp(modele.data())) throw std::runtime_error("mkdtemp");
        m_dossier = modele;
        m_ctx.CheminDossier = m_dossier;
        m_ctx.SuffixeDossier = "BEN";
        m_ctx.DossierCommercialCourant.Code = "BEN";
        m_ctx.DateDuJour = "15/06/05";
        generer();
    }
    ~VentesBench()
    {
        std::error_code ec;
        // The error_code form reports a failed removal without throwing, which a destructor must
        // not do.
        fs::remove_all(m_dossier, ec);
    }
    Contexte& ctx() { return m_ctx; }

private:
    // This member hides the free function of the same name, hence the :: in front of the calls
    // that encode a record. The || only attempts the write once the file has opened, and the last
    // open checks that the file is accepted with its new content.
    void ecrire(int fichier, const std::string& octets)
    {
        if (OuvrirFichier(m_ctx, fichier) || m_ctx.fichier(fichier).ecrireBloc(1, octets))
            throw std::runtime_error("écriture");
        FermerFichier(m_ctx, fichier);
        if (OuvrirFichier(m_ctx, fichier)) throw std::runtime_error("ouverture");
        FermerFichier(m_ctx, fichier);
    }
    void generer()
    {
        std::mt19937 alea(20261214);
        std::string clients;
        for (int c = 1; c <= kClients; ++c) {
            Enr_Client e;
            // 7919 and 90000 share no factor, so the 500 codes are all different, yet they do not
            // follow record order: customer 11 gets C97109 and customer 12 wraps round to C15028.
            // A list sorted by code therefore has real sorting to do.
            e.Code = "C" + std::to_string(10000 + (c * 7919) % 90000);
            e.Nom = "CLIENT " + std::to_string(c);
            e.CompteG = 3;
            e.Solde = 100.0;
            clients += ::ecrire(e);
        }
        ecrire(Fic_Clients, clients);
        std::string factures, commandes, paiements, acomptes;
        for (int n = 1; n <= kDocuments; ++n) {
            Enr_PieceVente p;
            p.Client = static_cast<int16_t>(1 + alea() % kClients);
            // Must stay the same formula as in the customer loop, or the documents would carry
            // codes that belong to no customer.
            p.CodeClient = "C" + std::to_string(10000 + (p.Client * 7919) % 90000);
            p.Nom = "CLIENT " + std::to_string(p.Client);
            p.Adresse3 = "75001 PARIS";
            p.CompteG = 3;
            p.Date = "15/03/05";
            p.Echeance = "15/04/05";
            p.TotalTTC = 10.0 + (alea() % 100000) / 100.0;
            // Every third invoice has nothing paid, which makes 10922 of them. The total is at
            // least 10.00, so what remains due on these is never zero.
            p.Regle = n % 3 == 0 ? 0.0 : p.TotalTTC;
            p.PremiereLigne = n;
            p.DerniereLigne = n;
            p.TypePiece = "Facture";
            factures += ::ecrire(p);
            // The same record is reused with only its type changed, so order n and invoice n share
            // customer, dates and amounts.
            p.TypePiece = "Commande";
            commandes += ::ecrire(p);
            Enr_Recouvrement r;
            r.Date = "20/03/05";
            r.NumeroPiece = static_cast<int16_t>(n);
            r.Comptes = {3, 5, 3};
            // Amounts pair with the accounts by position and add up to zero; the third account
            // gets nothing.
            r.Montants = {-p.TotalTTC, p.TotalTTC, 0.0};
            paiements += ::ecrire(r);
            acomptes += ::ecrire(r);
        }
        ecrire(Fic_Factures, factures);
        ecrire(Fic_Commandes, commandes);
        ecrire(Fic_Recouvrements, paiements);
        ecrire(Fic_Acomptes, acomptes);
    }

    fs::path m_dossier;
    Contexte m_ctx;
};

} // namespace

// The whole list: every invoice read, the unpaid third listed and sorted by code.
static void BM_UnpaidInvoices(benchmark::State& state)
{
    VentesBench b;
    for (auto _ : state) {
        ListeImpayes liste;
        if (ListerFacturesNonSoldees(b.ctx(), b.ctx().DateDuJour, liste)) throw std::runtime_error("liste");
        // Integer division gives 10922, the number of multiples of 3 that generer() left unpaid.
        // Change the two together.
        if (liste.lignes.size() != kDocuments / 3) throw std::runtime_error("lignes");
        benchmark::DoNotOptimize(liste);
    }
}
BENCHMARK(BM_UnpaidInvoices)->Unit(benchmark::kMillisecond);

// One customer's statement over every invoice, payment, order and deposit.
static void BM_AccountStatement(benchmark::State& state)
{
    VentesBench b;
    for (auto _ : state) {
        Releve r;
        if (ConstruireReleve(b.ctx(), 17, 0, r)) throw std::runtime_error("relevé");
        // Customer 17 is drawn for about 65 of the invoices, so a statement this short means the
        // data was not read as intended.
        if (r.lignes.size() < 4) throw std::runtime_error("lignes");
        benchmark::DoNotOptimize(r);
    }
}
BENCHMARK(BM_AccountStatement)->Unit(benchmark::kMillisecond);
