#include "ledger/soldes_exercice.h"

#include "common/durabilite.h"
#include "storage/contexte.h"
#include "ledger/exercices.h"
#include "ledger/soldes.h"
#include "ledger/soldes_dossier.h"
#include "storage/fichier_donnees.h"
#include "storage/registre.h"
#include "storage/transaction_fichiers.h"

#include <bit>
#include <cstring>
#include <filesystem>

namespace fs = std::filesystem;

namespace {

static_assert(std::endian::native == std::endian::little, "balance slots are little-endian doubles");

// Slots 1 and 2 of a block, as the file holds them.
std::string octetsPeriodeZero(double debit, double credit)
{
    std::string o(16, '\0');
    std::memcpy(o.data(), &debit, 8);
    std::memcpy(o.data() + 8, &credit, 8);
    return o;
}

// The type of `chemin`, not_found only when it is not there; a status that
// cannot be read is an error, never a missing file.
Resultat etatFichier(const fs::path& chemin, fs::file_type& type)
{
    fs::file_status etat;
    const int e = lireEtat(chemin, etat, true);
    type = etat.type();
    if (e) return ErreurDisque(chemin, "état", e);
    return std::nullopt;
}

// The whole of a balance file of the dossier as the group of writes under
// way in ctx leaves it (its rebuild held there is read), or as the disk
// holds it outside a group.
Resultat lireSoldes(Contexte& ctx, const fs::path& chemin, std::string& octets)
{
    octets.clear();
    if (!ctx.TransactionEnCours) return lireFichierEntier(chemin, octets);
    FichierDonnees f;
    RattacherAuGroupe(ctx, f);
    if (Resultat r = f.ouvrir(chemin, 1)) return r;
    int64_t n = 0;
    if (Resultat r = f.nombre(n)) return r;
    return n > 0 ? f.lireBloc(1, n, octets) : std::nullopt;
}

// The general balances of the previous year, whole, as the carry-forward
// reads them; empty when there is nothing to carry from. Within a group of
// writes (a closing) their rebuild is part of the group.
Resultat soldesPrecedents(Contexte& ctx, std::string& octets)
{
    octets.clear();
    const int16_t annee = static_cast<int16_t>(ctx.NumeroExercice - 1);
    const fs::path chemin = CheminFichierExercice(ctx, Fic_SoldesGeneraux, annee);
    fs::file_type type = fs::file_type::none;
    if (Resultat r = etatFichier(chemin, type)) return r;
    const bool present = type == fs::file_type::regular;
    std::string lus;
    if (present)
        if (Resultat r = lireSoldes(ctx, chemin, lus)) return r;
    const std::size_t taille = lus.size();
    const TailleSoldes etat = taille % 8 != 0
                                  ? TailleSoldes::Relayee
                                  : EtatTailleSoldes(int64_t(taille / 8), ctx.DossierCourant.MaxSecteurs, ctx.NombreComptesG);
    if (etat != TailleSoldes::Exacte) {
        fs::file_type ecritures = fs::file_type::none, lignes = fs::file_type::none;
        if (Resultat r = etatFichier(CheminFichierExercice(ctx, Fic_Ecritures, annee), ecritures)) return r;
        if (Resultat r = etatFichier(CheminFichierExercice(ctx, Fic_LignesEcritures, annee), lignes)) return r;
        const bool avecLignes = ecritures != fs::file_type::not_found || lignes != fs::file_type::not_found;
        if (!avecLignes) {
            // Nothing left to derive the balances from: what is there is all
            // there is, as long as its slots stand where the chart puts them.
            if (etat == TailleSoldes::Courte) octets = std::move(lus);
            return std::nullopt;
        }
        if (Resultat r = RecalculerSoldesExerciceAPart(ctx, annee)) return r;
        if (etat != TailleSoldes::Courte)
            ctx.AvisEnAttente.push_back(AvisSoldesRecalcules(
                chemin, present, etat, int64_t(taille),
                TailleFichierSoldes(ctx.DossierCourant.MaxSecteurs, ctx.NombreComptesG) * 8));
        return lireSoldes(ctx, chemin, octets);
    }
    octets = std::move(lus);
    return std::nullopt;
}

} // namespace

Erreur AvisSoldesRecalcules(const fs::path& fichier, bool present, TailleSoldes etat, int64_t octets,
                            int64_t attendus)
{
    const std::string raison = !present                     ? std::string("fichier absent")
                               : etat == TailleSoldes::Vide ? std::string("fichier vide")
                                                            : "longueur de " + std::to_string(octets) + " octets, " +
                                                                  std::to_string(attendus) + " attendus";
    return ErreurHP2(kHp2SoldesRecalcules, {fichier.filename().string(), raison});
}

Resultat LireSoldesCompte(const Contexte& ctx, int16_t compte, int16_t bloc, std::vector<double>& slots)
{
    std::array<double, kSlotsParBloc> lus{};
    if (Resultat r = LireBlocSoldes(ctx, Fic_SoldesGeneraux, compte, bloc, lus)) return r;
    slots.assign(lus.begin(), lus.end());
    return std::nullopt;
}

Resultat EcrirePeriodeZero(Contexte& ctx, int compte, int bloc, double debit, double credit)
{
    return ctx.fichier(Fic_SoldesGeneraux).ecrireBloc(AdresseSolde(ctx.DossierCourant.MaxSecteurs, compte, bloc, 1),
                                                      octetsPeriodeZero(debit, credit));
}

void SommerPeriodes(const std::vector<double>& slots, int de, int a, double& debits, double& credits)
{
    debits = 0.0;
    credits = 0.0;
    for (int p = de; p <= a; ++p) {
        debits += slots[std::size_t(2 * p)];
        credits += slots[std::size_t(2 * p + 1)];
    }
}

Resultat ReporterSoldesPrecedents(Contexte& ctx)
{
    if (ctx.NumeroExercice <= 1) return std::nullopt;
    // A record past the end of the previous year's file counts as zero.
    std::string precedent;
    if (Resultat r = soldesPrecedents(ctx, precedent)) return r;
    const auto lireSlot = [&](int64_t record) {
        double v = 0.0;
        const std::size_t pos = std::size_t(record - 1) * 8;
        if (pos + 8 <= precedent.size()) std::memcpy(&v, precedent.data() + pos, 8);
        return v;
    };

    std::vector<Enr_CompteGeneral> plan;
    if (Resultat r = LirePlanComptable(ctx, plan)) return r;
    const int maxSecteurs = ctx.DossierCourant.MaxSecteurs;
    for (int i = 1; i <= int(plan.size()); ++i) {
        if (!EstCompteDetail(plan[std::size_t(i - 1)].Numero)) continue;
        for (int s = 0; s <= ctx.NombreSecteurs; ++s) {
            double d = 0.0, c = 0.0;
            for (int p = 0; p <= 13; ++p) {
                d += lireSlot(AdresseSolde(maxSecteurs, i, s, SlotDebit(p)));
                c += lireSlot(AdresseSolde(maxSecteurs, i, s, SlotCredit(p)));
            }
            const double b = c - d;
            if (Resultat r = EcrirePeriodeZero(ctx, i, s, b < 0 ? -b : 0.0, b >= 0 ? b : 0.0)) return r;
        }
    }
    return std::nullopt;
}

Resultat ReconstruireSoldes(Contexte& ctx)
{
    if (Resultat r = CumulerToutesLignes(ctx)) return r;
    bool avecReport = false;
    if (Resultat r = ExerciceAvecReport(ctx, ctx.NumeroExercice, avecReport)) return r;
    if (!avecReport) return std::nullopt;
    return ReporterSoldesPrecedents(ctx);
}
