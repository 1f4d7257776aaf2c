#include "ledger/index_ecritures.h"

#include "ledger/plan_coupe.h"
#include "storage/contexte.h"
#include "common/dates.h"
#include "storage/enr_ecriture.h"
#include "storage/registre.h"
#include "storage/transaction_fichiers.h"

#include <algorithm>
#include <filesystem>
#include <limits>
#include <string>
#include <vector>

namespace {

constexpr std::size_t kLongueurEcriture = Disposition<Enr_Ecriture>::taille;

int16_t lireI16(const std::string& octets, std::size_t rang)
{
    return codec::lireEntier<int16_t>(reinterpret_cast<const uint8_t*>(octets.data()) + rang * 2);
}

void ecrireI16(std::string& octets, std::size_t rang, int16_t valeur)
{
    codec::ecrireEntier(valeur, reinterpret_cast<uint8_t*>(octets.data()) + rang * 2);
}

// The diminishing-gap exchange sort of the date index, on 1-based tables:
// the order of entries of equal dates is the one this sort leaves.
void trierParDecalage(std::vector<int16_t>& ordre, std::vector<int32_t>& decalage, int n)
{
    for (int ecart = n / 2; ecart > 0; ecart /= 2) {
        int limite = n - ecart;
        bool echange = true;
        while (echange) {
            echange = false;
            int dernier = 0;
            for (int i = 1; i <= limite; ++i) {
                if (decalage[std::size_t(i + ecart)] < decalage[std::size_t(i)]) {
                    std::swap(decalage[std::size_t(i + ecart)], decalage[std::size_t(i)]);
                    std::swap(ordre[std::size_t(i + ecart)], ordre[std::size_t(i)]);
                    dernier = i;
                    echange = true;
                }
            }
            limite = dernier - ecart;
        }
    }
}

// The key of an account in chart order: its number as text, so that a class
// or total account comes right before its sub-accounts, and free slots ("0")
// before every account.
std::string cleOrdreCompte(int32_t numero) { return std::to_string(numero); }

// Number of record i (1 to n) of the chart bytes read in one block.
int32_t numeroDansPlan(const std::string& comptes, int i)
{
    return codec::lireEntier<int32_t>(reinterpret_cast<const uint8_t*>(comptes.data()) +
                                      std::size_t(i - 1) * Disposition<Enr_CompteGeneral>::taille);
}

Erreur erreurDecalage(const Contexte& ctx, int ecriture)
{
    return Erreur{kMsgErreurFichier, {CheminFichier(ctx, Fic_IndexEcritures).filename().string(), "date"},
                  "date de l'écriture " + std::to_string(ecriture) + " hors de portée de l'index"};
}

} // namespace

Resultat IndexerEcritures(Contexte& ctx, int16_t& faire, int16_t mode)
{
    if (faire == 0) return std::nullopt;
    const int n = ctx.NombreEcritures;
    std::vector<int16_t> ordre(std::size_t(n) + 1, 0);
    std::vector<int32_t> decalage(std::size_t(n) + 1, 0);
    std::string index(std::size_t(n) * 4, '\0');

    if (mode == kModeReconstruire) {
        // Emptied in place rather than deleted, so that a journaled group of
        // writes can hold the rebuild with its other changes.
        if (Resultat r = OuvrirFichier(ctx, Fic_IndexEcritures)) return r;
        if (Resultat r = ctx.fichier(Fic_IndexEcritures).tronquer(0)) return r;
        std::string ecritures;
        if (n > 0)
            if (Resultat r = ctx.fichier(Fic_Ecritures).lireBloc(1, n, ecritures)) return r;
        for (int e = 1; e <= n; ++e) {
            // Only the date is needed: its 8 characters open the record (digits
            // and slashes, the same bytes in code page 1252 as in UTF-8).
            const std::string_view date = std::string_view(ecritures).substr(std::size_t(e - 1) * kLongueurEcriture, 8);
            const int32_t d = CleDate(date) - ctx.CleDebutExercice;
            if (d < std::numeric_limits<int16_t>::min() || d > std::numeric_limits<int16_t>::max())
                return erreurDecalage(ctx, e);
            ordre[std::size_t(e)] = static_cast<int16_t>(e);
            decalage[std::size_t(e)] = d;
            ecrireI16(index, std::size_t(2 * e - 2), static_cast<int16_t>(e));
            ecrireI16(index, std::size_t(2 * e - 1), static_cast<int16_t>(d));
        }
    } else {
        if (n > 0)
            if (Resultat r = ctx.fichier(Fic_IndexEcritures).lireBloc(1, int64_t(n) * 2, index)) return r;
        for (int k = 1; k <= n; ++k) {
            const int16_t e = lireI16(index, std::size_t(2 * k - 2));
            ordre[std::size_t(k)] = e;
            decalage[std::size_t(k)] = (e >= 1 && e <= n) ? lireI16(index, std::size_t(2 * e - 1)) : 0;
        }
    }

    trierParDecalage(ordre, decalage, n);
    for (int k = 1; k <= n; ++k) ecrireI16(index, std::size_t(2 * k - 2), ordre[std::size_t(k)]);
    if (n > 0)
        if (Resultat r = ctx.fichier(Fic_IndexEcritures).ecrireBloc(1, index)) return r;
    if (Resultat r = OuvrirFichier(ctx, Fic_IndexEcritures)) return r;
    faire = 0;
    return std::nullopt;
}

Resultat RemettreIndexEnOrdre(Contexte& ctx)
{
    const int n = ctx.NombreEcritures;
    if (n <= 0) return std::nullopt;
    std::string index;
    if (Resultat r = ctx.fichier(Fic_IndexEcritures).lireBloc(1, int64_t(n) * 2, index)) return r;
    std::vector<bool> vu(std::size_t(n) + 1, false);
    int32_t precedent = std::numeric_limits<int32_t>::min();
    bool enOrdre = true;
    for (int k = 1; k <= n; ++k) {
        const int16_t e = lireI16(index, std::size_t(2 * k - 2));
        if (e < 1 || e > n || vu[std::size_t(e)]) {
            // Not every entry once: only the entries themselves can give the order.
            int16_t faire = 1;
            return IndexerEcritures(ctx, faire, kModeReconstruire);
        }
        vu[std::size_t(e)] = true;
        const int32_t decalage = lireI16(index, std::size_t(2 * e - 1));
        if (decalage < precedent) enOrdre = false;
        precedent = decalage;
    }
    if (enOrdre) return std::nullopt;
    int16_t faire = 1;
    return IndexerEcritures(ctx, faire, kModeRetrier);
}

Resultat TrierComptes(Contexte& ctx, int16_t& faire, int16_t mode)
{
    if (faire == 0) return std::nullopt;
    const int n = ctx.NombreComptesG;
    if (n > kMaxComptesG)
        return Erreur{kMsgTableSaturee, {std::to_string(kMaxComptesG)},
                      std::to_string(n) + " comptes dans " + CheminFichier(ctx, Fic_ComptesGeneraux).string()};
    // The order written whole or not at all (joined to the caller's group
    // when there is one); left without it, the order in memory goes back too.
    GardeEcritures garde(ctx);
    std::string comptes;
    if (n > 0)
        if (Resultat r = ctx.fichier(Fic_ComptesGeneraux).lireBloc(1, n, comptes)) return r;
    const auto numero = [&](int i) { return i < 1 || i > n ? int32_t{0} : numeroDansPlan(comptes, i); };
    std::vector<std::string> cles(std::size_t(n) + 1);
    for (int k = 1; k <= n; ++k) {
        if (mode != kModeRetrier) ctx.OrdreComptesG[std::size_t(k)] = static_cast<int16_t>(k);
        cles[std::size_t(k)] = cleOrdreCompte(numero(ctx.OrdreComptesG[std::size_t(k)]));
    }
    // Bubble passes from the last row up: equal keys (free slots "0") keep their order.
    bool echange = true;
    while (echange) {
        echange = false;
        for (int k = n; k >= 2; --k) {
            if (cles[std::size_t(k)] < cles[std::size_t(k - 1)]) {
                std::swap(cles[std::size_t(k)], cles[std::size_t(k - 1)]);
                std::swap(ctx.OrdreComptesG[std::size_t(k)], ctx.OrdreComptesG[std::size_t(k - 1)]);
                echange = true;
            }
        }
    }

    // The order on disk may be, with the lines, the trace of accounts that the chart lost.
    if (Resultat r = RefuserPlanCoupe(ctx, n)) return r;
    std::string octets(std::size_t(n) * 2, '\0');
    for (int k = 1; k <= n; ++k) ecrireI16(octets, std::size_t(k - 1), ctx.OrdreComptesG[std::size_t(k)]);
    // Written over and cut to the chart's length (never removed first: in a
    // group of writes the order goes with the accounts, or stays as it was).
    if (Resultat r = OuvrirFichier(ctx, Fic_OrdreComptesG)) return r;
    FichierDonnees& ordre = ctx.fichier(Fic_OrdreComptesG);
    Resultat r = n > 0 ? ordre.ecrireBloc(1, octets) : std::nullopt;
    if (!r) r = ordre.tronquer(n);
    FermerFichier(ctx, Fic_OrdreComptesG);
    if (r) return r;
    if (Resultat v = garde.valider()) return v;
    faire = 0;
    return std::nullopt;
}

namespace {

// File 11 as the chart (n records, file 2 open) judges it. `dommage` says
// what makes it no order of the chart (a half record, more records than the
// chart, a record listed twice or past the chart's end, an account out of
// chart order); empty when it is sound, or only short of the accounts added
// since it was written (`court`). `octets`: its n records when sound.
// `presents`: the whole records it holds.
Resultat jugerOrdreComptesG(Contexte& ctx, int n, std::string& octets, std::string& dommage, bool& court,
                            int64_t& presents)
{
    octets.clear();
    dommage.clear();
    court = false;
    presents = 0;
    if (Resultat r = OuvrirFichier(ctx, Fic_OrdreComptesG)) return r;
    int64_t taille = 0;
    Resultat r = ctx.fichier(Fic_OrdreComptesG).taille(taille);
    presents = taille / 2;
    if (!r && taille % 2 == 0 && presents == n && n > 0) r = ctx.fichier(Fic_OrdreComptesG).lireBloc(1, n, octets);
    FermerFichier(ctx, Fic_OrdreComptesG);
    if (r) return r;
    if (taille % 2 != 0) {
        dommage = "longueur de " + std::to_string(taille) + " octets, pas un nombre entier d'enregistrements";
        return std::nullopt;
    }
    if (presents > n) {
        dommage = std::to_string(presents) + " enregistrements pour " + std::to_string(n) + " comptes";
        return std::nullopt;
    }
    if (presents < n) {
        court = true;
        return std::nullopt;
    }
    // Every chart record exactly once: anything else would leave accounts out
    // of every list and report, or show one twice.
    std::vector<bool> vu(std::size_t(n) + 1, false);
    for (int k = 1; k <= n; ++k) {
        const int16_t i = lireI16(octets, std::size_t(k - 1));
        if (i < 1 || i > n || vu[std::size_t(i)]) {
            dommage = "enregistrement " + std::to_string(k) + " : " + std::to_string(i);
            return std::nullopt;
        }
        vu[std::size_t(i)] = true;
    }
    // In chart order too: the reports walk it from one account to the next
    // (the closing from class 6 to the end of class 7), and an account out of
    // its place would be left out of them. Equal keys (free slots) may stand
    // in any order, as the sort leaves them.
    std::string comptes;
    if (n > 0)
        if (Resultat e = ctx.fichier(Fic_ComptesGeneraux).lireBloc(1, n, comptes)) return e;
    for (int k = 2; k <= n; ++k) {
        const int32_t avant = numeroDansPlan(comptes, lireI16(octets, std::size_t(k - 2)));
        const int32_t apres = numeroDansPlan(comptes, lireI16(octets, std::size_t(k - 1)));
        if (cleOrdreCompte(apres) < cleOrdreCompte(avant)) {
            dommage = "enregistrement " + std::to_string(k) + " : le compte " + std::to_string(apres) +
                      " placé après le compte " + std::to_string(avant);
            return std::nullopt;
        }
    }
    return std::nullopt;
}

// The order rebuilt from the chart in record order (one group of writes),
// then, when it was damaged, the notice that says so: when it counted more
// accounts than the chart holds (`listes` records), the notice that says
// accounts may have been lost, which no file names (else the chart would
// have been refused as cut): a rebuilt order never hides it.
Resultat reconstruireOrdre(Contexte& ctx, const std::string& dommage, int64_t listes)
{
    int16_t faire = 1;
    if (Resultat r = TrierComptes(ctx, faire, kModeReconstruire)) return r;
    if (!dommage.empty())
        ctx.AvisEnAttente.push_back(
            ErreurHP2(listes > ctx.NombreComptesG ? kHp2ComptesPeutEtrePerdus : kHp2OrdreComptesReconstruit,
                      {CheminFichier(ctx, Fic_OrdreComptesG).filename().string(), dommage}));
    return std::nullopt;
}

} // namespace

Resultat ChargerOrdreComptesG(Contexte& ctx)
{
    const int n = ctx.NombreComptesG;
    if (n > kMaxComptesG)
        return Erreur{kMsgTableSaturee, {std::to_string(kMaxComptesG)},
                      std::to_string(n) + " comptes dans " + CheminFichier(ctx, Fic_ComptesGeneraux).string()};
    // An order that shows the chart cut short is neither rebuilt nor read.
    if (Resultat r = RefuserPlanCoupe(ctx, n)) return r;
    std::string octets, dommage;
    bool court = false;
    int64_t listes = 0;
    if (Resultat r = jugerOrdreComptesG(ctx, n, octets, dommage, court, listes)) return r;
    // Short of the accounts added since it was written: rebuilt without a word.
    if (court || !dommage.empty()) return reconstruireOrdre(ctx, dommage, listes);
    ctx.OrdreComptesG.fill(0);
    for (int k = 1; k <= n; ++k) ctx.OrdreComptesG[std::size_t(k)] = lireI16(octets, std::size_t(k - 1));
    return std::nullopt;
}

Resultat ReconstruireOrdreComptesG(Contexte& ctx)
{
    const int n = std::min<int>(ctx.NombreComptesG, kMaxComptesG);
    std::string octets, dommage;
    bool court = false;
    int64_t listes = 0;
    if (Resultat r = jugerOrdreComptesG(ctx, n, octets, dommage, court, listes)) return r;
    return reconstruireOrdre(ctx, dommage, listes);
}
