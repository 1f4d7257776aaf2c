#include "ledger/comptabilisation.h"

#include "storage/contexte.h"
#include "common/cp1252.h"
#include "common/dates.h"
#include "common/texte.h"
#include "ledger/index_ecritures.h"
#include "ledger/soldes.h"
#include "storage/controle_enregistrements.h"
#include "storage/enr_plan.h"
#include "storage/journal_annulation.h"
#include "storage/registre.h"
#include "storage/transaction_fichiers.h"

#include <algorithm>
#include <cmath>
#include <iterator>
#include <string>

namespace {

std::string entier16(int32_t valeur)
{
    const auto v = static_cast<uint16_t>(static_cast<int16_t>(valeur));
    return std::string{static_cast<char>(v & 0xFF), static_cast<char>(v >> 8)};
}

// Record 2n - 1 (new entries only: last in the date order until the next sort)
// and record 2n (the date offset) of the date index.
Resultat ecrireIndexDate(Contexte& ctx, int32_t numero, bool nouvelle, std::string_view date)
{
    FichierDonnees& index = ctx.fichier(Fic_IndexEcritures);
    if (nouvelle)
        if (Resultat r = index.ecrireOctets(2 * int64_t{numero} - 1, entier16(numero))) return r;
    return index.ecrireOctets(2 * int64_t{numero}, entier16(CleDate(date) - ctx.CleDebutExercice));
}

Resultat ecrireLignes(Contexte& ctx, int32_t premiere, const std::vector<Enr_LigneEcriture>& lignes)
{
    if (lignes.empty()) return std::nullopt;
    std::string octets;
    octets.reserve(lignes.size() * Disposition<Enr_LigneEcriture>::taille);
    for (const Enr_LigneEcriture& l : lignes) octets += ecrire(l);
    return ctx.fichier(Fic_LignesEcritures).ecrireBloc(premiere, octets);
}

Resultat effacerLignes(Contexte& ctx, int32_t premiere, int32_t derniere)
{
    if (premiere < 1 || derniere < premiere) return std::nullopt;
    return ecrireLignes(ctx, premiere,
                        std::vector<Enr_LigneEcriture>(std::size_t(derniere - premiere + 1), Enr_LigneEcriture{}));
}

}  // namespace

void PoserPlageSansLignes(Enr_Ecriture& entete, int32_t derniere)
{
    const bool tient = derniere >= 0 && derniere < kMaxEnregistrementsExercice;
    entete.PremiereLigne = tient ? static_cast<int16_t>(derniere + 1) : int16_t{0};
    entete.DerniereLigne = tient ? static_cast<int16_t>(derniere) : int16_t{-1};
}

Resultat VerifierCapaciteExercice(const Contexte& ctx, int nouvellesEcritures, int nouvellesLignes)
{
    const auto refus = [&](int fichier) {
        return Erreur{kMsgCapaciteExercice,
                      {CheminFichier(ctx, fichier).filename().string(), std::to_string(kMaxEnregistrementsExercice)},
                      "capacité de l'exercice atteinte"};
    };
    if (int64_t{ctx.NombreEcritures} + nouvellesEcritures > kMaxEnregistrementsExercice) return refus(Fic_Ecritures);
    if (int64_t{ctx.NombreLignesEcritures} + nouvellesLignes > kMaxEnregistrementsExercice)
        return refus(Fic_LignesEcritures);
    return std::nullopt;
}

namespace {

// The lines of the entries that a posting writes.
using LignesAPasser = std::vector<const std::vector<Enr_LigneEcriture>*>;

// Whether each record of a chart (general or analytic accounts) holds an
// account. A free slot, which a deletion leaves (number 0, blank reference),
// holds none: the next account created there would find the lines' amounts
// as its own. The answer comes from the copy that ctx keeps of the chart
// (PlansEnMemoire) while the chart's file is the one it was read from,
// unchanged since through it: every write of the program reaches the chart
// through that file, so that the copy is what the disk holds. Otherwise the
// chart is read again, whole, and kept unless it holds changes of a group of
// writes still under way, which may be undone.
class PlanNomme {
public:
    PlanNomme(const Contexte& ctx, bool general)
        : m_general(general),
          m_fichier(general ? Fic_ComptesGeneraux : Fic_ComptesAnalytiques),
          m_nombre(general ? ctx.NombreComptesG : ctx.NombreComptesA),
          m_copie(ctx.PlansEnMemoire[general ? 0 : 1])
    {
    }
    // The record a line names, if the chart holds it.
    void noter(int16_t compte)
    {
        if (compte >= 1 && compte <= m_nombre) m_lu = true;
    }
    [[nodiscard]] Resultat lire(const Contexte& ctx)
    {
        if (!m_lu) return std::nullopt;
        const FichierDonnees& f = ctx.fichier(m_fichier);
        const bool aJour = m_copie.version != 0 && m_copie.version == f.version() &&
                           m_copie.tenus.size() == std::size_t(m_nombre) + 1;
        if (aJour) {
            // A roll-back waiting in the dossier refuses the posting as a read of the chart would.
            m_tenus = &m_copie.tenus;
            return ReprendreAnnulations(f.chemin());
        }
        std::string octets;
        if (Resultat r = f.lireBloc(1, m_nombre, octets)) return r;
        const std::size_t longueur = m_general ? Disposition<Enr_CompteGeneral>::taille
                                               : Disposition<Enr_CompteAnalytique>::taille;
        m_lus.assign(std::size_t(m_nombre) + 1, false);
        for (int k = 1; k <= m_nombre; ++k) {
            const char* enr = octets.data() + std::size_t(k - 1) * longueur;
            m_lus[std::size_t(k)] = m_general ? codec::lireEntier<int32_t>(reinterpret_cast<const uint8_t*>(enr)) != 0
                                              : !droiteSansBlancs(std::string_view(enr, 3)).empty();
        }
        m_tenus = &m_lus;
        if (f.changeDansLeGroupe()) return std::nullopt;
        m_copie.tenus = m_lus;
        m_copie.version = f.version();
        return std::nullopt;
    }
    // What keeps record `compte` (noted) from being an account: empty when it is one.
    [[nodiscard]] std::string manque(int16_t compte) const
    {
        if (compte == 0) return "aucun compte";
        if (compte < 0) return "enregistrement hors du plan";
        return (*m_tenus)[std::size_t(compte)] ? "" : "emplacement libre d'un compte supprimé";
    }
    [[nodiscard]] int fichier() const { return m_fichier; }
    [[nodiscard]] int nombre() const { return m_nombre; }

private:
    bool m_general;
    int m_fichier;
    int m_nombre;
    Contexte::ComptesDuPlan& m_copie;
    bool m_lu = false;
    std::vector<bool> m_lus;
    const std::vector<bool>* m_tenus = nullptr;
};

// A line that names a general or analytic account the chart does not hold is
// refused before anything is written. Past the chart's end (a chart cut
// short, or a supplier, bank or setting naming a record lost with it) the
// chart is named as damaged: the next account created there would find
// those amounts as its own. No account (record 0 for the general account,
// or a negative record), or the free slot of a deleted account, is the
// posting's own fault, said with the line's rank in its entry: the next
// opening would refuse the year whose line names it. Each chart is read
// once, for all the lines of all the entries.
Resultat verifierComptesLignes(const Contexte& ctx, const LignesAPasser& ecritures)
{
    PlanNomme plans[2] = {PlanNomme(ctx, true), PlanNomme(ctx, false)};
    for (const std::vector<Enr_LigneEcriture>* lignes : ecritures)
        for (const Enr_LigneEcriture& l : *lignes) {
            plans[0].noter(l.CompteG);
            plans[1].noter(l.CompteA);
        }
    for (PlanNomme& p : plans)
        if (Resultat r = p.lire(ctx)) return r;
    for (const std::vector<Enr_LigneEcriture>* lignes : ecritures)
        for (std::size_t k = 0; k < lignes->size(); ++k)
            for (const bool general : {true, false}) {
                const Enr_LigneEcriture& l = (*lignes)[k];
                const int16_t compte = general ? l.CompteG : l.CompteA;
                const PlanNomme& plan = plans[general ? 0 : 1];
                const std::string champ = general ? "CompteG" : "CompteA";
                if (!general && compte == 0) continue;   // no analytic account
                if (compte > plan.nombre())
                    return ErreurDommage(Dommage{
                        CheminFichier(ctx, plan.fichier()).filename().string(), 0,
                        std::to_string(plan.nombre()) +
                            " enregistrements, alors que l'écriture à passer y renvoie par son champ " + champ +
                            " (enregistrement " + std::to_string(compte) + ")"});
                if (const std::string manque = plan.manque(compte); !manque.empty())
                    return ErreurHP2(kHp2LigneSansCompte, {std::to_string(k + 1), "champ " + champ + ", enregistrement " +
                                                                                      std::to_string(compte) + " : " +
                                                                                      manque});
            }
    return std::nullopt;
}

// `soldesDifferes`, when given, takes the new lines instead of the balances:
// the caller adds them all at once.
// `comptesVerifies`: the caller checked the lines' accounts (a batch, all at once).
Resultat passer(Contexte& ctx, const EcritureAPasser& ecriture, TriIndex tri, EcriturePassee* resultat,
                std::vector<Enr_LigneEcriture>* soldesDifferes = nullptr, bool comptesVerifies = false)
{
    const bool nouvelle = ecriture.numero == 0 || ecriture.numero == ctx.NombreEcritures + 1;
    const int32_t numero = nouvelle ? ctx.NombreEcritures + 1 : ecriture.numero;
    if (!nouvelle && (numero < 1 || numero > ctx.NombreEcritures))
        return Erreur{kMsgErreurFichier, {"ECR", std::to_string(numero)}, "écriture hors du fichier"};

    // The old range is the one on disk, so that a stale buffer can never
    // blank another entry's lines.
    Enr_Ecriture ancienne;
    int32_t premiere = ctx.NombreLignesEcritures + 1;
    int32_t derniere = ctx.NombreLignesEcritures;
    if (!nouvelle) {
        if (Resultat r = ctx.fichier(Fic_Ecritures).lire(numero, ancienne)) return r;
        premiere = ancienne.PremiereLigne;
        derniere = ancienne.DerniereLigne;
    }
    const int32_t anciennes = (premiere >= 1 && derniere >= premiere) ? derniere - premiere + 1 : 0;
    const auto nombre = static_cast<int32_t>(ecriture.lignes.size());
    const bool ajout = nombre > anciennes;

    // Every check before the first write: a refused posting leaves the old
    // entry, its lines and the balances as they were.
    if (Resultat r = VerifierCapaciteExercice(ctx, nouvelle ? 1 : 0, ajout ? nombre : 0)) return r;
    if (!comptesVerifies)
        if (Resultat r = verifierComptesLignes(ctx, {&ecriture.lignes})) return r;

    if (anciennes > 0) {
        if (Resultat r = DecumulerLignes(ctx, premiere, derniere)) return r;
        if (Resultat r = effacerLignes(ctx, premiere, derniere)) return r;
    }

    std::vector<Enr_LigneEcriture> lignes = ecriture.lignes;
    for (Enr_LigneEcriture& l : lignes) {
        l.Ecriture = static_cast<int16_t>(numero);
        l.Periode = ecriture.entete.Periode;
    }
    const int32_t debut = ajout ? ctx.NombreLignesEcritures + 1 : premiere;
    if (Resultat r = ecrireLignes(ctx, debut, lignes)) return r;

    Enr_Ecriture entete = ecriture.entete;
    if (nombre == 0) {
        PoserPlageSansLignes(entete, debut - 1);
    } else {
        entete.PremiereLigne = static_cast<int16_t>(debut);
        entete.DerniereLigne = static_cast<int16_t>(debut + nombre - 1);
    }
    if (Resultat r = ctx.fichier(Fic_Ecritures).ecrire(numero, entete)) return r;

    // The new lines go into the balances as they were just written.
    if (soldesDifferes)
        soldesDifferes->insert(soldesDifferes->end(), std::make_move_iterator(lignes.begin()),
                               std::make_move_iterator(lignes.end()));
    else if (nombre > 0)
        if (Resultat r = AjouterLignesAuxSoldes(ctx, lignes, +1.0)) return r;

    if (Resultat r = ecrireIndexDate(ctx, numero, nouvelle, entete.Date)) return r;
    // The counts follow the files' lengths, as reopening them would give.
    int64_t ecritures = 0, lignesEcrites = 0;
    if (Resultat r = ctx.fichier(Fic_Ecritures).nombre(ecritures)) return r;
    if (Resultat r = ctx.fichier(Fic_LignesEcritures).nombre(lignesEcrites)) return r;
    ctx.NombreEcritures = static_cast<int16_t>(ecritures);
    ctx.NombreLignesEcritures = static_cast<int16_t>(lignesEcrites);

    if (ecriture.suivreCompteurPiece)
        if (Resultat r = MettreAJourCompteurPiece(ctx, entete.Journal, entete.Piece)) return r;

    int16_t aTrier = (nouvelle || CleDate(ancienne.Date) != CleDate(entete.Date)) ? 1 : 0;
    const bool indexATrier = aTrier != 0;
    if (tri == TriIndex::Immediat)
        if (Resultat r = IndexerEcritures(ctx, aTrier, 1)) return r;

    if (resultat)
        *resultat = EcriturePassee{numero, entete.PremiereLigne, entete.DerniereLigne, nouvelle, indexATrier};
    return std::nullopt;
}

}  // namespace

Resultat PasserEcriture(Contexte& ctx, const EcritureAPasser& ecriture, TriIndex tri, EcriturePassee* resultat)
{
    // Every write of the posting is held until the end, journaled, then made:
    // a crash leaves either the whole posting or nothing once the year is loaded again.
    GardeEcritures garde(ctx);
    if (Resultat r = passer(ctx, ecriture, tri, resultat)) return r;
    return garde.valider();
}

int16_t PeriodeExercice(const Contexte& ctx, std::string_view date)
{
    return static_cast<int16_t>(PeriodeDeDate(date, ctx.ExerciceCourant.DateDebut));
}

bool EstPieceGeneree(std::string_view piece, std::string_view codeJournal)
{
    const std::string cadre = ajusterTexte(piece, 6);
    if (cadre.empty() || kPrefixePiece.find(cadre[0]) == std::string_view::npos) return false;
    // A journal coded with one of these letters numbers its own pieces "D 13":
    // those follow the journal, they were not generated.
    if (!droiteSansBlancs(codeJournal).empty() && cadre.compare(0, 2, ajusterTexte(codeJournal, 2)) == 0)
        return false;
    return ValeurNombre(cadre.substr(cadre.size() - 5)) > 0;
}

int NumeroPieceJournal(std::string_view piece, std::string_view codeJournal)
{
    const std::string cadre = ajusterTexte(piece, 6);
    const std::string code = ajusterTexte(codeJournal, 2);
    if (droiteSansBlancs(code).empty() || cadre.size() < 6 || cadre.compare(0, 2, code) != 0) return 0;
    const double valeur = ValeurNombre(cadre.substr(cadre.size() - 4));
    return valeur > 0 ? static_cast<int>(std::lround(valeur)) : 0;
}

Resultat MettreAJourCompteurPiece(Contexte& ctx, int16_t journal, std::string_view piece)
{
    if (journal < 1 || journal > ctx.NombreJournaux || journal > kMaxJournaux) return std::nullopt;
    Enr_Journal& enr = ctx.TableJournaux[std::size_t(journal)];
    const int numeroPiece = NumeroPieceJournal(piece, enr.Code);
    if (numeroPiece <= enr.DernierePiece) return std::nullopt;
    // After 9999 the journal's numbering starts again at 1.
    enr.DernierePiece = static_cast<int16_t>(numeroPiece >= 9999 ? 0 : numeroPiece);
    if (Resultat r = OuvrirFichier(ctx, Fic_Journaux)) return r;
    if (Resultat r = ctx.fichier(Fic_Journaux).ecrire(journal, enr)) return r;
    return OuvrirFichier(ctx, Fic_Journaux);
}

std::string PieceProposee(const Contexte& ctx, int16_t journal)
{
    if (journal < 1 || journal > ctx.NombreJournaux || journal > kMaxJournaux) return "";
    const Enr_Journal& enr = ctx.TableJournaux[std::size_t(journal)];
    return ajusterTexte(enr.Code, 2) + std::to_string(enr.DernierePiece + 1);
}

Resultat PasserEcrituresGroupees(Contexte& ctx, const std::vector<EcritureAPasser>& ecritures, int16_t modeIndex)
{
    int lignes = 0;
    for (const EcritureAPasser& a : ecritures) lignes += int(a.lignes.size());
    if (Resultat r = VerifierCapaciteExercice(ctx, int(ecritures.size()), lignes)) return r;
    LignesAPasser toutes;
    for (const EcritureAPasser& a : ecritures) toutes.push_back(&a.lignes);
    if (Resultat r = verifierComptesLignes(ctx, toutes)) return r;
    // One journal for the whole batch: it lands whole or not at all.
    GardeEcritures garde(ctx);
    // A batch of new entries only adds lines, in the order they are written:
    // the balances take them in one pass, with the same sums.
    bool nouvelles = true;
    for (const EcritureAPasser& a : ecritures) nouvelles = nouvelles && a.numero == 0;
    std::vector<Enr_LigneEcriture> soldes;
    if (nouvelles) soldes.reserve(std::size_t(lignes));
    for (const EcritureAPasser& a : ecritures)
        if (Resultat r = passer(ctx, a, TriIndex::Differe, nullptr, nouvelles ? &soldes : nullptr, true)) return r;
    if (!soldes.empty())
        if (Resultat r = AjouterLignesAuxSoldes(ctx, soldes, +1.0)) return r;
    int16_t faire = 1;
    if (Resultat r = IndexerEcritures(ctx, faire, modeIndex)) return r;
    return garde.valider();
}
