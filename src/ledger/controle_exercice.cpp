#include "ledger/controle_exercice.h"

#include "storage/contexte.h"
#include "storage/controle_dossier.h"
#include "storage/controle_ventes.h"
#include "storage/enr_dossier.h"
#include "storage/enr_ecriture.h"
#include "storage/enr_plan.h"
#include "storage/registre.h"

#include <filesystem>
#include <limits>

namespace fs = std::filesystem;

namespace {

constexpr int64_t kMaxEnregistrements = std::numeric_limits<int16_t>::max();

// One file of records: its bytes once read, and how many whole records it holds.
struct Lu {
    std::string octets;
    int nombre = 0;
    bool endommage = false;
};

template <class T>
Resultat lireEtControler(const fs::path& chemin, int64_t maximum, const ControleEnregistrement& controle,
                         std::vector<Dommage>& dommages, Lu& lu)
{
    constexpr std::size_t longueur = Disposition<T>::taille;
    std::optional<Dommage> dommage;
    if (Resultat r = LireFichierAControler(chemin, longueur * std::size_t(maximum), lu.octets, dommage)) return r;
    lu.nombre = static_cast<int>(lu.octets.size() / longueur);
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

// The lines of each sound entry carry its number, and every line that is
// not blank names a general account that exists (not a free slot).
void controlerLiens(const fs::path& fichierLignes, const Lu& plan, const Lu& ecritures, const Lu& lignes,
                    std::vector<Dommage>& dommages)
{
    const std::string nom = fichierLignes.filename().string();
    std::size_t signales = 0;
    for (int e = 1; e <= ecritures.nombre && signales < 100; ++e) {
        const auto ecr = enregistrement<Enr_Ecriture>(ecritures, e);
        for (int k = ecr.PremiereLigne; k <= ecr.DerniereLigne && k <= lignes.nombre; ++k) {
            if (k < 1 || enregistrement<Enr_LigneEcriture>(lignes, k).Ecriture == e) continue;
            dommages.push_back({nom, k, "Ecriture (la ligne n'appartient pas à l'écriture " + std::to_string(e) + ")"});
            ++signales;
            break;
        }
    }
    for (int k = 1; k <= lignes.nombre && signales < 100; ++k) {
        const auto l = enregistrement<Enr_LigneEcriture>(lignes, k);
        if (l.Ecriture == 0 && l.CompteG == 0) continue;   // a blank line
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

} // namespace

Resultat ControlerExerciceTout(const Contexte& ctx, int16_t numero, PorteeControle portee,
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
    if (Resultat r = lireEtControler<Enr_CompteGeneral>(CheminFichier(ctx, Fic_ComptesGeneraux), kMaxComptesG,
                                                        ControlerCompteGeneral, dommages, plan))
        return r;
    if (Resultat r = lireEtControler<Enr_CompteAnalytique>(CheminFichier(ctx, Fic_ComptesAnalytiques),
                                                           kMaxEnregistrements, ControlerCompteAnalytique,
                                                           dommages, analytiques))
        return r;
    if (Resultat r = lireEtControler<Enr_Journal>(CheminFichier(ctx, Fic_Journaux), kMaxJournaux, ControlerJournal,
                                                  dommages, journaux))
        return r;
    if (Resultat r = lireEtControler<Enr_Journal>(CheminFichier(ctx, Fic_Secteurs), kMaxSecteurs, ControlerJournal,
                                                  dommages, secteurs))
        return r;

    // The year's lines first: the entries point into them.
    const fs::path cheminLignes = CheminFichierExercice(ctx, Fic_LignesEcritures, numero);
    BornesControle bornes;
    bornes.comptesG = plan.nombre;
    bornes.comptesA = analytiques.nombre;
    bornes.journaux = journaux.nombre;
    bornes.maxSecteurs = identite.MaxSecteurs;
    if (Resultat r = lireEtControler<Enr_LigneEcriture>(
            cheminLignes, kMaxEnregistrements,
            [&bornes](std::string_view o) { return ControlerLigneEcriture(o, bornes); }, dommages, lignes))
        return r;
    bornes.lignes = lignes.nombre;
    if (Resultat r = lireEtControler<Enr_Ecriture>(
            CheminFichierExercice(ctx, Fic_Ecritures, numero), kMaxEnregistrements,
            [&bornes](std::string_view o) { return ControlerEcriture(o, bornes); }, dommages, ecritures))
        return r;

    // What the opening reads besides the ledger: the files of the commercial
    // dossier it opens, the fixed assets and the year's budgets.
    if (Resultat r = ControlerFichiersAnnexes(ctx, numero, dommages)) return r;

    if (plan.endommage || ecritures.endommage || lignes.endommage) return std::nullopt;
    // The repair names a line on a free slot itself: the opening names the slot.
    controlerLiensOuverture(CheminFichier(ctx, Fic_ComptesGeneraux), CheminFichierExercice(ctx, Fic_Ecritures, numero),
                            cheminLignes, plan, ecritures, lignes, portee == PorteeControle::Enregistrements, dommages);
    if (portee == PorteeControle::Complete) controlerLiens(cheminLignes, plan, ecritures, lignes, dommages);
    return std::nullopt;
}

Resultat ControlerOuvertureExercice(const Contexte& ctx, int16_t numero)
{
    std::vector<Dommage> dommages;
    if (Resultat r = ControlerExerciceTout(ctx, numero, PorteeControle::Enregistrements, dommages)) return r;
    if (!dommages.empty()) return ErreurDommage(dommages.front());
    return std::nullopt;
}
