#include "ledger/controle_exercice.h"

#include "common/durabilite.h"
#include "storage/contexte.h"
#include "storage/controle_dossier.h"
#include "storage/controle_ventes.h"
#include "storage/enr_dossier.h"
#include "storage/enr_ecriture.h"
#include "storage/enr_plan.h"
#include "ledger/controle_soldes.h"
#include "ledger/exercices.h"
#include "ledger/plan_coupe.h"
#include "ledger/utilisation.h"
#include "ledger/soldes.h"
#include "storage/registre.h"

#include <cmath>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <limits>
#include <optional>
#include <unordered_map>

namespace fs = std::filesystem;

namespace {

constexpr int64_t kMaxEnregistrements = std::numeric_limits<int16_t>::max();

// One file of records: its bytes once read, and how many whole records it holds.
struct Lu {
    std::string octets;
    int nombre = 0;
    bool endommage = false;
    FichierPointe cible;   // the file as the records that point into it see it
};

template <class T>
Resultat lireEtControler(const fs::path& chemin, int64_t maximum, const ControleEnregistrement& controle,
                         std::vector<Dommage>& dommages, Lu& lu)
{
    constexpr std::size_t longueur = Disposition<T>::taille;
    std::optional<Dommage> dommage;
    if (Resultat r = LireFichierAControler(chemin, longueur * std::size_t(maximum), lu.octets, dommage)) return r;
    lu.nombre = static_cast<int>(lu.octets.size() / longueur);
    bool present = false;
    if (Resultat r = LirePresence(chemin, present, true)) return r;
    lu.cible = {chemin.filename().string(), present, lu.nombre, maximum};
    if (dommage) {
        dommages.push_back(*dommage);
        lu.endommage = true;
        lu.nombre = 0;
        return std::nullopt;
    }
    std::vector<Dommage> trouves =
        ControlerContenuTout(chemin.filename().string(), lu.octets, longueur, maximum, controle);
    lu.endommage = !trouves.empty();
    for (Dommage& d : trouves) dommages.push_back(std::move(d));
    return std::nullopt;
}

template <class T>
T enregistrement(const Lu& lu, int n)
{
    constexpr std::size_t longueur = Disposition<T>::taille;
    return lire<T>(std::string_view(lu.octets).substr(std::size_t(n - 1) * longueur, longueur));
}

// The key of a chart record as the lookups compare it (the account number,
// the analytic reference, the journal or sector code), written as the user
// knows it; empty for a free slot (number 0, blank code), which a deletion
// leaves and which any number of records may be.
std::string cleNumero(std::string_view octets)
{
    const int32_t numero = codec::lireEntier<int32_t>(reinterpret_cast<const uint8_t*>(octets.data()));
    return numero == 0 ? std::string() : std::to_string(numero);
}
template <std::size_t N>
std::string cleCode(std::string_view octets)
{
    std::string_view code = octets.substr(0, N);
    while (!code.empty() && (code.back() == ' ' || code.back() == '\0')) code.remove_suffix(1);
    return std::string(code);
}

// A chart whose records are each sound may still hold one key twice (a
// record copied over another, a number set to another account's): the
// lookups find the first record only, the lists show the key twice, and
// what the lines post to the second record is out of reach. Each record that
// repeats an earlier record's key is named, with that record; the chart is
// then damaged, and nothing further is read from it.
void controlerDoublons(const fs::path& chemin, std::size_t longueur, const char* champ, const char* quoi,
                       std::string (*cle)(std::string_view), Lu& lu, std::vector<Dommage>& dommages)
{
    if (lu.endommage) return;
    std::unordered_map<std::string, int> premiers;
    std::size_t signales = 0;
    for (int k = 1; k <= lu.nombre && signales < 100; ++k) {
        std::string c = cle(std::string_view(lu.octets).substr(std::size_t(k - 1) * longueur, longueur));
        if (c.empty()) continue;
        const auto [premier, nouveau] = premiers.emplace(c, k);
        if (nouveau) continue;
        dommages.push_back({chemin.filename().string(), k,
                            std::string(champ) + " (" + quoi + " " + c + " est aussi celui de l'enregistrement " +
                                std::to_string(premier->second) + ")"});
        ++signales;
    }
    lu.endommage = signales > 0;
}

// The lines of each sound entry carry its number, every line that carries
// an entry's number lies within that entry's range, and every line that is
// not blank names a general account that exists (not a free slot). A line
// outside the range of the entry it carries shows in no entry while the
// balances count it: an entry whose range is empty still has lines, or
// lines were left behind.
void controlerLiens(const fs::path& fichierLignes, const Lu& plan, const Lu& ecritures, const Lu& lignes,
                    std::vector<Dommage>& dommages)
{
    const std::string nom = fichierLignes.filename().string();
    std::size_t signales = 0;
    std::vector<bool> nommee(std::size_t(lignes.nombre) + 1, false);
    for (int e = 1; e <= ecritures.nombre && signales < 100; ++e) {
        const auto ecr = enregistrement<Enr_Ecriture>(ecritures, e);
        for (int k = ecr.PremiereLigne; k <= ecr.DerniereLigne && k <= lignes.nombre; ++k) {
            if (k < 1 || enregistrement<Enr_LigneEcriture>(lignes, k).Ecriture == e) continue;
            dommages.push_back({nom, k, "Ecriture (la ligne n'appartient pas à l'écriture " + std::to_string(e) + ")"});
            nommee[std::size_t(k)] = true;
            ++signales;
            break;
        }
    }
    for (int k = 1; k <= lignes.nombre && signales < 100; ++k) {
        const auto l = enregistrement<Enr_LigneEcriture>(lignes, k);
        if (l.Ecriture == 0 && l.CompteG == 0) continue;   // a blank line
        if (l.Ecriture >= 1 && l.Ecriture <= ecritures.nombre && !nommee[std::size_t(k)]) {
            const auto ecr = enregistrement<Enr_Ecriture>(ecritures, l.Ecriture);
            if (k < ecr.PremiereLigne || k > ecr.DerniereLigne) {
                const std::string plage = ecr.DerniereLigne < ecr.PremiereLigne
                                              ? "qui n'a aucune ligne"
                                              : "dont les lignes vont de " + std::to_string(ecr.PremiereLigne) +
                                                    " à " + std::to_string(ecr.DerniereLigne);
                dommages.push_back(
                    {nom, k, "Ecriture (la ligne porte l'écriture " + std::to_string(l.Ecriture) + ", " + plage + ")"});
                ++signales;
            }
        }
        if (signales >= 100) break;
        const bool existe = l.CompteG >= 1 && l.CompteG <= plan.nombre &&
                            enregistrement<Enr_CompteGeneral>(plan, l.CompteG).Numero != 0;
        if (!existe) {
            dommages.push_back({nom, k, "CompteG (compte inexistant)"});
            ++signales;
        }
    }
}

// What the opening checks of the links: every line that is not blank
// belongs to an entry of the entry file, and no chart record that a line
// uses is a free slot (an account created into it would take over the
// line). Each chart record is named once.
void controlerLiensOuverture(const fs::path& fichierPlan, const fs::path& fichierEcritures,
                             const fs::path& fichierLignes, const Lu& plan, const Lu& ecritures, const Lu& lignes,
                             bool comptesLibres, std::vector<Dommage>& dommages)
{
    const std::string nomLignes = fichierLignes.filename().string();
    std::vector<bool> signale(std::size_t(plan.nombre) + 1, false);
    std::size_t signales = 0;
    for (int k = 1; k <= lignes.nombre && signales < 100; ++k) {
        const auto l = enregistrement<Enr_LigneEcriture>(lignes, k);
        if (l.Ecriture == 0 && l.CompteG == 0) continue;   // a blank line
        if (l.Ecriture > ecritures.nombre) {
            dommages.push_back({nomLignes, k,
                                "Ecriture (l'écriture " + std::to_string(l.Ecriture) + " n'existe pas dans " +
                                    fichierEcritures.filename().string() + ")"});
            ++signales;
            continue;
        }
        if (!comptesLibres || l.CompteG < 1 || l.CompteG > plan.nombre || signale[std::size_t(l.CompteG)]) continue;
        if (enregistrement<Enr_CompteGeneral>(plan, l.CompteG).Numero != 0) continue;
        signale[std::size_t(l.CompteG)] = true;
        dommages.push_back({fichierPlan.filename().string(), l.CompteG,
                            "Numero (emplacement libre portant la ligne " + std::to_string(k) + " du fichier " +
                                nomLignes + ")"});
        ++signales;
    }
}

// The bound that the record checks put on the record numbers into a file:
// its count, or, while it is missing or empty, what it may hold, as the
// numbers into it are weighed by controlerRenvois.
int borne(const Lu& cible) { return cible.nombre > 0 ? cible.nombre : int(cible.cible.capacite); }

// A record number into a file that is missing or empty: that file lost its
// records. It is named once, with the first record that needs one, and
// marked damaged so that nothing further is read from it.
void renvoi(Lu& cible, const fs::path& fichier, int64_t enregistrement, const char* champ, int64_t valeur,
            std::vector<Dommage>& dommages)
{
    if (cible.endommage || !FichierPointePerdu(cible.cible, valeur)) return;
    dommages.push_back(DommageFichierPointe(cible.cible, fichier.filename().string(), enregistrement, champ, valeur));
    cible.endommage = true;
}

// The entries' line ranges that run past the end of the line file: either
// that file lost lines, or the ranges are wrong. An entry whose own lines
// (they carry its number) reach the end of the file, and go on past it,
// shows the file was cut; so does a file missing or empty. Otherwise each
// such entry is named.
void controlerPlagesLignes(const fs::path& fichierEcritures, Lu& ecritures, Lu& lignes, std::vector<Dommage>& dommages)
{
    struct Hors {
        int ecriture;
        const char* champ;
        int valeur;
    };
    std::vector<Hors> hors;
    std::optional<Hors> coupe;
    for (int e = 1; e <= ecritures.nombre; ++e) {
        const auto ecr = enregistrement<Enr_Ecriture>(ecritures, e);
        // An entry without lines starts just after the lines that existed before it.
        const bool sansLignes = ecr.DerniereLigne == ecr.PremiereLigne - 1;
        const Hors h{e, sansLignes ? "PremiereLigne" : "DerniereLigne",
                     sansLignes ? ecr.PremiereLigne - 1 : ecr.DerniereLigne};
        if (h.valeur <= lignes.nombre) continue;
        hors.push_back(h);
        bool siennes = !sansLignes && ecr.PremiereLigne <= lignes.nombre + 1;
        for (int k = ecr.PremiereLigne; siennes && k <= lignes.nombre; ++k)
            siennes = enregistrement<Enr_LigneEcriture>(lignes, k).Ecriture == e;
        if (!coupe && (FichierPointePerdu(lignes.cible, h.valeur) || siennes)) coupe = h;
    }
    if (coupe) {
        dommages.push_back(DommageFichierPointe(lignes.cible, fichierEcritures.filename().string(), coupe->ecriture,
                                                coupe->champ, coupe->valeur));
        lignes.endommage = true;
        return;
    }
    for (std::size_t k = 0; k < hors.size() && k < 100; ++k)
        dommages.push_back({fichierEcritures.filename().string(), hors[k].ecriture, hors[k].champ});
    ecritures.endommage = ecritures.endommage || !hors.empty();
}

// Every record number of the year's sound lines and entries into a file
// that is missing or empty, and the entries' line ranges.
void controlerRenvois(const fs::path& fichierLignes, const fs::path& fichierEcritures, Lu& plan, Lu& analytiques,
                      Lu& journaux, Lu& ecritures, Lu& lignes, std::vector<Dommage>& dommages)
{
    if (!lignes.endommage)
        for (int k = 1; k <= lignes.nombre; ++k) {
            const auto l = enregistrement<Enr_LigneEcriture>(lignes, k);
            renvoi(plan, fichierLignes, k, "CompteG", l.CompteG, dommages);
            renvoi(analytiques, fichierLignes, k, "CompteA", l.CompteA, dommages);
            renvoi(ecritures, fichierLignes, k, "Ecriture", l.Ecriture, dommages);
        }
    if (ecritures.endommage) return;
    for (int e = 1; e <= ecritures.nombre; ++e)
        renvoi(journaux, fichierEcritures, e, "Journal", enregistrement<Enr_Ecriture>(ecritures, e).Journal, dommages);
    if (!lignes.endommage) controlerPlagesLignes(fichierEcritures, ecritures, lignes, dommages);
}

// Which slots of a balance file a search looks at.
enum class Slots { Tous, HorsPeriodeZero, PeriodeZero };

// Whether a sound balance file holds an amount other than zero in the slots
// looked at (period 0 is slots 1 and 2 of each block of 30). A missing file
// holds none; a damaged one (a slot that is no amount, a length of no whole
// number of slots) tells nothing: the check of the balances names it.
Resultat montantInscrit(const fs::path& chemin, Slots slots, bool& trouve)
{
    trouve = false;
    // A file whose status cannot be read may hold the amounts that show the
    // year's entries: the failure is said, never taken for a missing file.
    fs::file_status etat;
    if (const int e = lireEtat(chemin, etat, true)) return ErreurDisque(chemin, "état", e);
    if (!fs::is_regular_file(etat)) return std::nullopt;
    std::ifstream f(chemin, std::ios::binary);
    if (!f) return Erreur{kMsgErreurFichier, {chemin.filename().string(), "lecture"}, "ouverture de " + chemin.string()};
    constexpr std::size_t kOctetsSlot = 8;
    std::string bloc(std::size_t(1) << 16, '\0');
    int64_t rang = 0;
    bool inscrit = false;
    for (;;) {
        f.read(bloc.data(), std::streamsize(bloc.size()));
        // A read that fails is no end of the file.
        if (f.bad())
            return Erreur{kMsgErreurFichier, {chemin.filename().string(), "lecture"}, "lecture de " + chemin.string()};
        const auto lus = std::size_t(f.gcount());
        if (lus % kOctetsSlot != 0) return std::nullopt;
        for (std::size_t k = 0; k < lus / kOctetsSlot; ++k, ++rang) {
            double v = 0.0;
            std::memcpy(&v, bloc.data() + k * kOctetsSlot, kOctetsSlot);
            if (!std::isfinite(v) || std::fabs(v) > kSoldeMax) return std::nullopt;
            const bool periodeZero = rang % kSlotsParBloc < 2;
            if ((slots == Slots::HorsPeriodeZero && periodeZero) || (slots == Slots::PeriodeZero && !periodeZero))
                continue;
            inscrit = inscrit || v != 0.0;
        }
        if (!f) break;
    }
    trouve = inscrit;
    return std::nullopt;
}

// A year whose entry and line files hold nothing is a year that never had an
// entry, or one whose entries were lost. What the entries leave behind them
// tells: the year's date index, its balance files (but for the period 0 of a
// year that carries the previous year's balances forward, which no entry
// backs), and, when the year carries nothing itself, the next year's period
// 0, which then came from this year's lines. The journals' piece counters
// belong to the whole dossier and tell nothing of one year. `trace` names
// the file that shows entries; empty when none does.
Resultat traceDEcritures(Contexte& ctx, int16_t numero, std::string& trace)
{
    trace.clear();
    const fs::path index = CheminFichierExercice(ctx, Fic_IndexEcritures, numero);
    fs::file_status etat;
    if (const int e = lireEtat(index, etat, true)) return ErreurDisque(index, "état", e);
    std::error_code ec;
    const std::uintmax_t taille = fs::is_regular_file(etat) ? fs::file_size(index, ec) : 0;
    if (ec) return ErreurDisque(index, "état", ec.value());
    if (taille > 0) {
        trace = index.filename().string();
        return std::nullopt;
    }
    bool avecReport = false;
    if (Resultat r = ExerciceAvecReport(ctx, numero, avecReport)) return r;
    struct Recherche {
        fs::path chemin;
        Slots slots;
    };
    std::vector<Recherche> recherches = {
        {CheminFichierExercice(ctx, Fic_SoldesGeneraux, numero), avecReport ? Slots::HorsPeriodeZero : Slots::Tous},
        {CheminFichierExercice(ctx, Fic_SoldesAnalytiques, numero), Slots::Tous}};
    if (!avecReport && numero < kNombreExercices)
        recherches.push_back({CheminFichierExercice(ctx, Fic_SoldesGeneraux, numero + 1), Slots::PeriodeZero});
    for (const Recherche& r : recherches) {
        bool trouve = false;
        if (Resultat e = montantInscrit(r.chemin, r.slots, trouve)) return e;
        if (trouve) {
            trace = r.chemin.filename().string();
            return std::nullopt;
        }
    }
    return std::nullopt;
}

} // namespace

Resultat ControlerExerciceTout(Contexte& ctx, int16_t numero, PorteeControle portee,
                               std::vector<Dommage>& dommages)
{
    if (Resultat r = ControlerDossierTout(ctx, dommages)) return r;
    if (!dommages.empty()) return std::nullopt;   // nothing further can be trusted

    std::string octets;
    if (Resultat r = lireFichierEntier(CheminFichier(ctx, Fic_IdentiteDossier), octets)) return r;
    const auto identite = lire<Enr_IdentiteDossier>(std::string_view(octets));
    if (numero < 1 || numero > kNombreExercices) {
        dommages.push_back({CheminFichier(ctx, Fic_Exercices).filename().string(), numero, "numéro d'exercice"});
        return std::nullopt;
    }

    Lu plan, analytiques, journaux, secteurs, ecritures, lignes;
    const fs::path cheminPlan = CheminFichier(ctx, Fic_ComptesGeneraux);
    if (Resultat r = lireEtControler<Enr_CompteGeneral>(cheminPlan, kMaxComptesG, ControlerCompteGeneral, dommages, plan))
        return r;
    controlerDoublons(cheminPlan, Disposition<Enr_CompteGeneral>::taille, "Numero", "le compte", cleNumero, plan,
                      dommages);
    // A chart cut short, as its order shows with a file that names a record
    // it lost. One that still holds records is named first: the lines that
    // name its lost records are sound, and are bounded by what the chart
    // held. One missing or empty is named by the first line that needs a
    // record of it, or else by its order. An order that is only damaged is
    // the opening's to rebuild. The repair reads every file that can name a
    // record besides, whatever the order says: an order rebuilt over a cut
    // chart has lost its trace, not the files theirs.
    std::optional<Dommage> planCoupe;
    if (!plan.endommage)
        if (Resultat r = ControlerPlanSelonOrdre(ctx, plan.nombre, planCoupe)) return r;
    if (!plan.endommage && !planCoupe && plan.nombre > 0 && portee == PorteeControle::Complete) {
        std::vector<CompteGNomme> nommes;
        if (Resultat r = ComptesGNommes(ctx, nommes)) return r;
        planCoupe = PlanCoupeSelonFichiers(ctx, plan.nombre, nommes);
    }
    const bool comptesPerdus = planCoupe && plan.nombre > 0;
    if (comptesPerdus) {
        dommages.push_back(*planCoupe);
        plan.endommage = true;
    }
    const fs::path cheminAnalytiques = CheminFichier(ctx, Fic_ComptesAnalytiques);
    if (Resultat r = lireEtControler<Enr_CompteAnalytique>(cheminAnalytiques, kMaxEnregistrements,
                                                           ControlerCompteAnalytique, dommages, analytiques))
        return r;
    controlerDoublons(cheminAnalytiques, Disposition<Enr_CompteAnalytique>::taille, "Reference", "le compte analytique",
                      cleCode<3>, analytiques, dommages);
    const fs::path cheminJournaux = CheminFichier(ctx, Fic_Journaux);
    if (Resultat r = lireEtControler<Enr_Journal>(cheminJournaux, kMaxJournaux, ControlerJournal, dommages, journaux))
        return r;
    controlerDoublons(cheminJournaux, Disposition<Enr_Journal>::taille, "Code", "le journal", cleCode<2>, journaux,
                      dommages);
    const fs::path cheminSecteurs = CheminFichier(ctx, Fic_Secteurs);
    if (Resultat r = lireEtControler<Enr_Journal>(cheminSecteurs, kMaxSecteurs, ControlerJournal, dommages, secteurs))
        return r;
    controlerDoublons(cheminSecteurs, Disposition<Enr_Journal>::taille, "Code", "le secteur", cleCode<2>, secteurs,
                      dommages);

    // Each record on its own first, then its record numbers into files that
    // are missing or empty, and the entries' line ranges.
    const fs::path cheminLignes = CheminFichierExercice(ctx, Fic_LignesEcritures, numero);
    const fs::path cheminEcritures = CheminFichierExercice(ctx, Fic_Ecritures, numero);
    BornesControle bornes;
    bornes.comptesG = comptesPerdus ? kMaxComptesG : borne(plan);
    bornes.comptesA = borne(analytiques);
    bornes.journaux = borne(journaux);
    bornes.lignes = kMaxEnregistrements;
    bornes.maxSecteurs = identite.MaxSecteurs;
    if (Resultat r = lireEtControler<Enr_LigneEcriture>(
            cheminLignes, kMaxEnregistrements,
            [&bornes](std::string_view o) { return ControlerLigneEcriture(o, bornes); }, dommages, lignes))
        return r;
    if (Resultat r = lireEtControler<Enr_Ecriture>(
            cheminEcritures, kMaxEnregistrements,
            [&bornes](std::string_view o) { return ControlerEcriture(o, bornes); }, dommages, ecritures))
        return r;
    controlerRenvois(cheminLignes, cheminEcritures, plan, analytiques, journaux, ecritures, lignes, dommages);
    if (planCoupe && !plan.endommage) {
        dommages.push_back(*planCoupe);
        plan.endommage = true;
    }

    // What the opening reads besides the ledger: the files of the commercial
    // dossier it opens, the fixed assets and the year's budgets.
    if (portee != PorteeControle::Chargement)
        if (Resultat r = ControlerFichiersAnnexes(ctx, numero, dommages)) return r;

    if (plan.endommage || ecritures.endommage || lignes.endommage) return std::nullopt;
    if (ecritures.nombre == 0 && lignes.nombre == 0) {
        // Opened as it stands, such a year would get new empty files over the
        // loss, and its balances rebuilt from nothing.
        std::string trace;
        if (Resultat r = traceDEcritures(ctx, numero, trace)) return r;
        if (!trace.empty()) {
            const fs::path fichier = CheminFichierExercice(ctx, Fic_Ecritures, numero);
            bool present = false;
            if (Resultat r = LirePresence(fichier, present, true)) return r;
            dommages.push_back({fichier.filename().string(), 0,
                                std::string(present ? "fichier vide" : "fichier absent") + ", alors que " + trace +
                                    " montre des écritures de l'exercice"});
        }
        return std::nullopt;
    }
    // The repair names a line on a free slot itself: the opening names the slot.
    controlerLiensOuverture(CheminFichier(ctx, Fic_ComptesGeneraux), CheminFichierExercice(ctx, Fic_Ecritures, numero),
                            cheminLignes, plan, ecritures, lignes, portee != PorteeControle::Complete, dommages);
    if (portee == PorteeControle::Complete) controlerLiens(cheminLignes, plan, ecritures, lignes, dommages);
    return std::nullopt;
}

Resultat ControlerOuvertureExercice(Contexte& ctx, int16_t numero)
{
    std::vector<Dommage> dommages;
    if (Resultat r = ControlerExerciceTout(ctx, numero, PorteeControle::Enregistrements, dommages)) return r;
    if (!dommages.empty()) return ErreurDommage(dommages.front());
    return std::nullopt;
}
