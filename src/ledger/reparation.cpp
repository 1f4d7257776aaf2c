#include "ledger/reparation.h"

#include "storage/contexte.h"
#include "common/durabilite.h"
#include "ledger/comptabilisation.h"
#include "ledger/controle_exercice.h"
#include "ledger/groupe_endommage.h"
#include "ledger/index_ecritures.h"
#include "ledger/soldes.h"
#include "ledger/soldes_exercice.h"
#include "storage/enr_ecriture.h"
#include "storage/enr_plan.h"
#include "storage/journal_annulation.h"
#include "storage/registre.h"
#include "storage/sauvegarde.h"
#include "storage/transaction_fichiers.h"

#include <algorithm>
#include <cerrno>
#include <cstring>
#include <fcntl.h>
#include <filesystem>
#include <limits>
#include <unistd.h>
#include <vector>

namespace fs = std::filesystem;

namespace {

constexpr std::size_t kLongueurEcriture = Disposition<Enr_Ecriture>::taille;
constexpr std::size_t kLongueurLigne = Disposition<Enr_LigneEcriture>::taille;

// The work files that an optimisation made by an earlier build of the program
// could leave: the new lines, then the new headers, whose presence means the
// switch may be completed.
fs::path travailLignes(const Contexte& ctx)
{
    return ctx.CheminDossier / ("LGN6" + std::to_string(ctx.NumeroExercice) + "." + ctx.SuffixeDossier);
}
fs::path travailEcritures(const Contexte& ctx)
{
    return ctx.CheminDossier / ("ECR6" + std::to_string(ctx.NumeroExercice) + "." + ctx.SuffixeDossier);
}
fs::path temporaire(const fs::path& chemin) { return chemin.string() + ".tmp~"; }

Erreur erreurSysteme(const fs::path& chemin, const char* operation)
{
    const std::string texte = std::strerror(errno);
    return Erreur{kMsgErreurFichier, {chemin.filename().string(), texte},
                  std::string(operation) + " " + chemin.string() + ": " + texte};
}

Resultat renommerTravail(const fs::path& de, const fs::path& vers)
{
    if (::rename(de.c_str(), vers.c_str()) != 0) return erreurSysteme(de, "renommage");
    return std::nullopt;
}

// Credit lines move after debit lines; lines of one side keep their order.
void debitsAvantCredits(std::vector<Enr_LigneEcriture>& lignes)
{
    bool echange = true;
    while (echange) {
        echange = false;
        for (std::size_t k = 1; k < lignes.size(); ++k) {
            const Enr_LigneEcriture& avant = lignes[k - 1];
            const Enr_LigneEcriture& apres = lignes[k];
            if (avant.Credit - avant.Debit > 0 && apres.Debit - apres.Credit > 0) {
                std::swap(lignes[k - 1], lignes[k]);
                echange = true;
            }
        }
    }
}

// A line that holds nothing: no entry, no account, no amount. Only such a
// line may be dropped; any other one counts in the balances.
bool ligneVide(const Enr_LigneEcriture& l)
{
    return l.Ecriture == 0 && l.CompteG == 0 && l.CompteA == 0 && l.Debit == 0.0 && l.Credit == 0.0;
}

Erreur tropDeLignes(const Contexte& ctx)
{
    return Erreur{kMsgErreurFichier, {CheminFichier(ctx, Fic_LignesEcritures).filename().string(), "32767"},
                  "plus de 32767 lignes après optimisation"};
}

// The new lines and headers of the year, compacted in entry order. The
// balances count every line of the file: each line that holds something is
// written once, so that they stay those of the new file. A range that runs
// outside the line file, or two ranges that share a line, would lose or
// double lines: the damage is said and nothing is written. A line that holds
// something and that no range holds (left behind by an entry that lost its
// range) shows in no entry, but the balances count it: it is kept, after the
// entries' lines, for the repair to name.
Resultat compacter(const Contexte& ctx, std::string& ecritures, std::string& nouvellesLignes)
{
    const int n = ctx.NombreEcritures;
    const int nombreLignes = ctx.NombreLignesEcritures;
    if (n > 0)
        if (Resultat r = ctx.fichier(Fic_Ecritures).lireBloc(1, n, ecritures)) return r;
    std::string lignes;
    if (nombreLignes > 0)
        if (Resultat r = ctx.fichier(Fic_LignesEcritures).lireBloc(1, nombreLignes, lignes)) return r;
    const auto ligne = [&](int numero) {
        return lire<Enr_LigneEcriture>(std::string_view(lignes).substr(std::size_t(numero - 1) * kLongueurLigne,
                                                                       kLongueurLigne));
    };
    const auto entete = [&](int j) {
        return lire<Enr_Ecriture>(std::string_view(ecritures).substr(std::size_t(j - 1) * kLongueurEcriture,
                                                                     kLongueurEcriture));
    };

    // The entry whose range holds each line, 0 for none.
    std::vector<int> plage(std::size_t(nombreLignes) + 1, 0);
    for (int j = 1; j <= n; ++j) {
        const Enr_Ecriture e = entete(j);
        const int premiere = e.PremiereLigne, derniere = e.DerniereLigne;
        if (derniere == premiere - 1) continue;   // no lines
        if (premiere < 1 || derniere < premiere || derniere > nombreLignes)
            return ErreurDommage({CheminFichier(ctx, Fic_Ecritures).filename().string(), j,
                                  premiere < 1 ? "PremiereLigne" : "DerniereLigne"});
        for (int k = premiere; k <= derniere; ++k) {
            if (plage[std::size_t(k)] != 0)
                return ErreurDommage({CheminFichier(ctx, Fic_LignesEcritures).filename().string(), k,
                                      "Ecriture (la ligne est dans les plages des écritures " +
                                          std::to_string(plage[std::size_t(k)]) + " et " + std::to_string(j) + ")"});
            plage[std::size_t(k)] = j;
        }
    }

    nouvellesLignes.clear();
    int32_t sortie = 0;
    for (int j = 1; j <= n; ++j) {
        auto* octets = reinterpret_cast<uint8_t*>(ecritures.data()) + std::size_t(j - 1) * kLongueurEcriture;
        Enr_Ecriture e = lire<Enr_Ecriture>(octets);
        std::vector<Enr_LigneEcriture> table;
        for (int k = e.PremiereLigne; k <= e.DerniereLigne; ++k) table.push_back(ligne(k));
        debitsAvantCredits(table);
        if (sortie + int32_t(table.size()) > std::numeric_limits<int16_t>::max()) return tropDeLignes(ctx);
        if (table.empty()) {
            // After 32767 lines, the first line of an empty range would not hold in 16 bits.
            PoserPlageSansLignes(e, sortie);
        } else {
            e.PremiereLigne = static_cast<int16_t>(sortie + 1);
            for (Enr_LigneEcriture& l : table) {
                l.Ecriture = static_cast<int16_t>(j);
                nouvellesLignes += ecrire(l);
                ++sortie;
            }
            e.DerniereLigne = static_cast<int16_t>(sortie);
        }
        ecrire(e, octets);
    }
    for (int k = 1; k <= nombreLignes; ++k)
        if (plage[std::size_t(k)] == 0 && !ligneVide(ligne(k)))
            nouvellesLignes.append(lignes, std::size_t(k - 1) * kLongueurLigne, kLongueurLigne);
    if (nouvellesLignes.size() / kLongueurLigne > std::size_t(std::numeric_limits<int16_t>::max()))
        return tropDeLignes(ctx);
    return std::nullopt;
}

Resultat reparationAnnexe(const std::function<Resultat(Contexte&)>& reparation, Contexte& ctx)
{
    return reparation ? reparation(ctx) : std::nullopt;
}

bool tableauDeBordDemande(const Contexte& ctx)
{
    return ctx.OptionsDemarrage.size() < 2 || ctx.OptionsDemarrage[1] != 'N';
}

} // namespace

void DefinirPointInterruption(std::function<void(int etape)> point)
{
    DefinirPointInterruptionEcritures(std::move(point));
}

ReparationsAnnexes& ReparationsEnregistrees()
{
    static ReparationsAnnexes reparations;
    return reparations;
}

Resultat OptimiserFichierEcritures(Contexte& ctx)
{
    if (Resultat r = TerminerOptimisationInterrompue(ctx)) return r;
    // The index, the headers and the lines change together or not at all.
    GardeEcritures garde(ctx);
    if (Resultat r = OuvrirFichier(ctx, Fic_Ecritures)) return r;
    int16_t faire = 1;
    if (Resultat r = IndexerEcritures(ctx, faire, kModeReconstruire)) return r;

    std::string ecritures, lignes;
    if (Resultat r = compacter(ctx, ecritures, lignes)) return r;
    if (!ecritures.empty())
        if (Resultat r = ctx.fichier(Fic_Ecritures).ecrireBloc(1, ecritures)) return r;
    FichierDonnees& fichierLignes = ctx.fichier(Fic_LignesEcritures);
    if (!lignes.empty())
        if (Resultat r = fichierLignes.ecrireBloc(1, lignes)) return r;
    if (Resultat r = fichierLignes.tronquer(int64_t(lignes.size() / kLongueurLigne))) return r;
    if (Resultat r = garde.valider()) return r;

    if (Resultat r = OuvrirFichier(ctx, Fic_Ecritures)) return r;
    return OuvrirFichier(ctx, Fic_LignesEcritures);
}

Resultat TerminerOptimisationInterrompue(Contexte& ctx)
{
    const fs::path lignesTravail = travailLignes(ctx);
    const fs::path ecrituresTravail = travailEcritures(ctx);
    std::error_code ec;
    fs::remove(temporaire(lignesTravail), ec);
    fs::remove(temporaire(ecrituresTravail), ec);
    // A work file whose status cannot be read proves nothing either way:
    // nothing is switched on a guess, and the failure is said.
    bool entetes = false, lignes = false;
    if (Resultat r = LirePresence(ecrituresTravail, entetes, true)) return r;
    if (!entetes) {
        // The switch had not begun: the year's files are the old ones, whole.
        fs::remove(lignesTravail, ec);
        return std::nullopt;
    }
    if (Resultat r = LirePresence(lignesTravail, lignes, true)) return r;
    FermerFichier(ctx, Fic_Ecritures);
    FermerFichier(ctx, Fic_LignesEcritures);
    if (lignes)
        if (Resultat r = renommerTravail(lignesTravail, CheminFichier(ctx, Fic_LignesEcritures))) return r;
    if (Resultat r = renommerTravail(ecrituresTravail, CheminFichier(ctx, Fic_Ecritures))) return r;
    SynchroniserDossier(ctx.CheminDossier);
    if (Resultat r = OuvrirFichier(ctx, Fic_Ecritures)) return r;
    return OuvrirFichier(ctx, Fic_LignesEcritures);
}

namespace {

// The journals' piece counters brought up to the pieces that the year's
// entries carry: the posting rule replayed over the entries in their order
// (a piece of the journal's numbering above the counter raises it, 9999
// going back to 0), from zero. A counter that the replay does not reach is
// kept: a counter never goes down (deleted entries, earlier years).
Resultat reconstruireCompteursPieces(Contexte& ctx)
{
    if (Resultat r = OuvrirFichier(ctx, Fic_Journaux)) return r;
    const int nombreJournaux = std::min<int>(ctx.NombreJournaux, kMaxJournaux);
    if (nombreJournaux < 1 || ctx.NombreEcritures < 1) return std::nullopt;
    std::vector<Enr_Journal> journaux(std::size_t(nombreJournaux) + 1);
    for (int j = 1; j <= nombreJournaux; ++j)
        if (Resultat r = ctx.fichier(Fic_Journaux).lire(j, journaux[std::size_t(j)])) return r;

    std::string octets;
    if (Resultat r = ctx.fichier(Fic_Ecritures).lireBloc(1, ctx.NombreEcritures, octets)) return r;
    std::vector<int> rejoue(std::size_t(nombreJournaux) + 1, 0);
    for (int32_t e = 0; e < ctx.NombreEcritures; ++e) {
        const Enr_Ecriture entete =
            lire<Enr_Ecriture>(std::string_view(octets).substr(std::size_t(e) * kLongueurEcriture, kLongueurEcriture));
        if (entete.Journal < 1 || entete.Journal > nombreJournaux) continue;
        const std::size_t j = std::size_t(entete.Journal);
        const int numero = NumeroPieceJournal(entete.Piece, journaux[j].Code);
        if (numero > rejoue[j]) rejoue[j] = numero >= 9999 ? 0 : numero;
    }

    GardeEcritures garde(ctx);
    for (int j = 1; j <= nombreJournaux; ++j) {
        Enr_Journal& journal = journaux[std::size_t(j)];
        if (rejoue[std::size_t(j)] <= journal.DernierePiece) continue;
        journal.DernierePiece = static_cast<int16_t>(rejoue[std::size_t(j)]);
        if (Resultat r = ctx.fichier(Fic_Journaux).ecrire(j, journal)) return r;
        // The table in memory follows when it holds that journal.
        Enr_Journal& table = ctx.TableJournaux[std::size_t(j)];
        if (table.Code == journal.Code) table.DernierePiece = journal.DernierePiece;
    }
    return garde.valider();
}

// An entry without lines: its last line one below its first, as the 16-bit
// fields hold them (a first line carried past 32767 reads -32768, and the
// last one 32767).
bool sansLignes(const Enr_Ecriture& e) { return static_cast<int16_t>(e.PremiereLigne - 1) == e.DerniereLigne; }

// The loaded year's file when it is open on `chemin`; otherwise `propre`,
// opened on it for the time of the repair (the file exists).
Resultat fichierAnnee(Contexte& ctx, int numero, const fs::path& chemin, std::size_t longueur, FichierDonnees& propre,
                      FichierDonnees*& fichier)
{
    FichierDonnees& charge = ctx.fichier(numero);
    if (charge.estOuvert() && charge.chemin() == chemin) {
        fichier = &charge;
        return std::nullopt;
    }
    if (Resultat r = propre.ouvrir(chemin, int(longueur))) return r;
    fichier = &propre;
    return std::nullopt;
}

// The entries of year NumeroExercice whose empty range starts outside the
// line file (past its end, or below 0, as a first line written past 32767
// left it). The range alone does not make such an entry one without lines:
// the lines that carry its number do.
// - None: the entry gets the empty range after the file's last line, or 0
//   to -1 when the file is full; it keeps all it holds.
// - One run of lines that no other entry's range holds: the entry gets that
//   run back as its range.
// - Lines that are not one run, or that another entry's range holds: the
//   damage goes to `laisses`, and the header and the lines stay as they are.
// The other entries keep their lines. The headers are rewritten as one group
// of writes; `reparees` tells whether any was.
Resultat reparerPlagesSansLignes(Contexte& ctx, bool& reparees, std::vector<Dommage>& laisses)
{
    reparees = false;
    const fs::path cheminEcritures = CheminFichierExercice(ctx, Fic_Ecritures, ctx.NumeroExercice);
    const fs::path cheminLignes = CheminFichierExercice(ctx, Fic_LignesEcritures, ctx.NumeroExercice);
    bool ecrituresPresentes = false, lignesPresentes = false;
    if (Resultat r = LirePresence(cheminEcritures, ecrituresPresentes, true)) return r;
    if (Resultat r = LirePresence(cheminLignes, lignesPresentes, true)) return r;
    if (!ecrituresPresentes) return std::nullopt;

    FichierDonnees propres[2];
    FichierDonnees* ecritures = nullptr;
    if (Resultat r = fichierAnnee(ctx, Fic_Ecritures, cheminEcritures, kLongueurEcriture, propres[0], ecritures))
        return r;
    int64_t nombreLignes = 0;
    std::string lignes;
    if (lignesPresentes) {
        FichierDonnees* fichierLignes = nullptr;
        if (Resultat r =
                fichierAnnee(ctx, Fic_LignesEcritures, cheminLignes, kLongueurLigne, propres[1], fichierLignes))
            return r;
        if (Resultat r = fichierLignes->nombre(nombreLignes)) return r;
        if (nombreLignes > 0)
            if (Resultat r = fichierLignes->lireBloc(1, nombreLignes, lignes)) return r;
    }
    int64_t nombre = 0;
    if (Resultat r = ecritures->nombre(nombre)) return r;
    std::string octets;
    if (nombre > 0)
        if (Resultat r = ecritures->lireBloc(1, nombre, octets)) return r;
    const auto entete = [&](int64_t n) {
        return lire<Enr_Ecriture>(std::string_view(octets).substr(std::size_t(n - 1) * kLongueurEcriture,
                                                                  kLongueurEcriture));
    };

    // The lines that carry each entry's number: the first, the last, how many.
    struct Porteuses {
        int64_t premiere = 0, derniere = 0, nombre = 0;
    };
    std::vector<Porteuses> porteuses(std::size_t(nombre) + 1);
    for (int64_t k = 1; k <= nombreLignes; ++k) {
        const auto ecriture = codec::lireEntier<int16_t>(reinterpret_cast<const uint8_t*>(lignes.data()) +
                                                         std::size_t(k - 1) * kLongueurLigne);
        if (ecriture < 1 || ecriture > nombre) continue;
        Porteuses& p = porteuses[std::size_t(ecriture)];
        if (p.nombre++ == 0) p.premiere = k;
        p.derniere = k;
    }
    // How many of lines 1 to k the ranges of the entries with lines hold.
    std::vector<int64_t> bords(std::size_t(nombreLignes) + 2, 0);
    for (int64_t n = 1; n <= nombre; ++n) {
        const Enr_Ecriture e = entete(n);
        if (sansLignes(e)) continue;
        const int64_t premiere = std::max<int64_t>(e.PremiereLigne, 1);
        const int64_t derniere = std::min<int64_t>(e.DerniereLigne, nombreLignes);
        if (premiere > derniere) continue;
        ++bords[std::size_t(premiere)];
        --bords[std::size_t(derniere + 1)];
    }
    std::vector<int64_t> tenues(std::size_t(nombreLignes) + 1, 0);
    for (int64_t k = 1, plages = 0; k <= nombreLignes; ++k) {
        plages += bords[std::size_t(k)];
        tenues[std::size_t(k)] = tenues[std::size_t(k - 1)] + (plages > 0 ? 1 : 0);
    }

    const std::string nomEcritures = cheminEcritures.filename().string();
    GardeEcritures garde(ctx);
    if (ecritures == &propres[0]) RattacherAuGroupe(ctx, propres[0]);
    for (int64_t n = 1; n <= nombre; ++n) {
        Enr_Ecriture e = entete(n);
        if (!sansLignes(e) || (e.PremiereLigne >= 0 && e.PremiereLigne <= nombreLignes + 1)) continue;
        const Porteuses& p = porteuses[std::size_t(n)];
        if (p.nombre == 0) {
            PoserPlageSansLignes(e, int32_t(std::min<int64_t>(nombreLignes, kMaxEnregistrementsExercice)));
        } else if (p.derniere - p.premiere + 1 != p.nombre) {
            laisses.push_back({nomEcritures, n,
                               "PremiereLigne (les " + std::to_string(p.nombre) +
                                   " lignes qui portent l'écriture ne se suivent pas, de la ligne " +
                                   std::to_string(p.premiere) + " à la ligne " + std::to_string(p.derniere) + ")"});
            continue;
        } else if (tenues[std::size_t(p.derniere)] != tenues[std::size_t(p.premiere - 1)]) {
            laisses.push_back({nomEcritures, n,
                               "PremiereLigne (les lignes " + std::to_string(p.premiere) + " à " +
                                   std::to_string(p.derniere) +
                                   " qui portent l'écriture sont dans la plage d'une autre écriture)"});
            continue;
        } else {
            e.PremiereLigne = static_cast<int16_t>(p.premiere);
            e.DerniereLigne = static_cast<int16_t>(p.derniere);
        }
        if (Resultat r = ecritures->ecrire(n, e)) return r;
        reparees = true;
    }
    return garde.valider();
}

} // namespace

Resultat ReparerFichiers(Contexte& ctx, SuiteCommande& suite, const QuestionsReparation& questions)
{
    suite = SuiteCommande{};
    if (ctx.SaisieEnCours != 0) return std::nullopt;
    suite.executee = true;
    EtatJournal etat = EtatJournal::Absent;
    Resultat journal = AnnulerEcrituresInterrompues(ctx, etat, false);
    // An import that only its outside file, not found, keeps from being
    // finished: the user may say that file gone for good.
    if (journal && journal->message == kDebutMessagesHP2 + kHp2ExterieurInvisible && journal->mots.size() >= 2 &&
        questions.defaireSansFichier && questions.defaireSansFichier(journal->mots[0], journal->mots[1])) {
        journal = TerminerRetourSansExterieur(ctx, journal->mots[0]);
        // Judged again when that could not be done: the file may be back.
        if (journal) journal = AnnulerEcrituresInterrompues(ctx, etat, false);
    }
    if (journal && etat == EtatJournal::Endommage) {
        // Undone whole where it cannot be kept whole, and said; or kept.
        IssueGroupeEndommage issue = IssueGroupeEndommage::Garde;
        if (Resultat r = ReparerGroupeEndommage(ctx, issue)) return r;
        if (issue == IssueGroupeEndommage::Defait) {
            journal = std::nullopt;
        } else {
            // Kept as the files are: the balances, which may hold what the
            // lines lost, are rebuilt from the lines before anything reads
            // them. The mark is on the disk before the journal that says the
            // damage is spent.
            MarquerSoldesARecalculer(ctx.CheminDossier, true);
            bool marque = false;
            if (Resultat r = SoldesARecalculer(ctx.CheminDossier, marque)) return r;
            if (marque) journal = AnnulerEcrituresInterrompues(ctx, etat, true);
        }
    }
    if (journal) return journal;
    // No year chosen yet in this session (the listing of the years refused,
    // by the damage repaired now): the year checked is the one the dossier
    // opens on, never a year 0 named as damage.
    if (ctx.NumeroExercice < 1 && ctx.DossierCourant.DernierExercice >= 1 &&
        ctx.DossierCourant.DernierExercice <= kNombreExercices)
        ctx.NumeroExercice = ctx.DossierCourant.DernierExercice;
    // A list of waits that cannot be read stops the repair, left as it is:
    // the repair is not said done while what it keeps is unknown.
    if (Resultat r = RemplacementsExterieursALaReparation(ctx)) return r;
    if (Resultat r = TerminerOptimisationInterrompue(ctx)) return r;
    if (Resultat r = ControlerExerciceTout(ctx, ctx.NumeroExercice, PorteeControle::Complete, suite.dommages))
        return r;
    const auto endommage = [&](std::initializer_list<std::filesystem::path> fichiers) {
        for (const Dommage& d : suite.dommages)
            for (const std::filesystem::path& f : fichiers)
                if (d.fichier == f.filename().string()) return true;
        return false;
    };
    const fs::path ecritures = CheminFichierExercice(ctx, Fic_Ecritures, ctx.NumeroExercice);
    const fs::path lignes = CheminFichierExercice(ctx, Fic_LignesEcritures, ctx.NumeroExercice);
    // Only the year's entries and lines may hold damage from here on: what
    // sizes the balances and names the files is sound, or nothing is written.
    for (const Dommage& d : suite.dommages)
        if (d.fichier != ecritures.filename().string() && d.fichier != lignes.filename().string())
            return std::nullopt;
    // An entry whose empty range left a sound line file gets back the lines
    // that carry its number, or an empty range within the file when none
    // does; the check then names what is left, and what could not be mended
    // is named for what was found.
    if (endommage({ecritures}) && !endommage({lignes})) {
        bool reparees = false;
        std::vector<Dommage> laisses;
        if (Resultat r = reparerPlagesSansLignes(ctx, reparees, laisses)) return r;
        if (reparees) {
            suite.dommages.clear();
            if (Resultat r = ControlerExerciceTout(ctx, ctx.NumeroExercice, PorteeControle::Complete, suite.dommages))
                return r;
        }
        for (Dommage& laisse : laisses) {
            const auto meme = std::find_if(suite.dommages.begin(), suite.dommages.end(), [&](const Dommage& d) {
                return d.fichier == laisse.fichier && d.enregistrement == laisse.enregistrement &&
                       d.champ == "PremiereLigne";
            });
            if (meme != suite.dommages.end()) *meme = std::move(laisse);
            else suite.dommages.push_back(std::move(laisse));
        }
    }

    // The chart's count sizes the account order, whether or not a year is
    // loaded; an order found damaged is said.
    if (Resultat r = OuvrirFichier(ctx, Fic_ComptesGeneraux)) return r;
    if (Resultat r = ReconstruireOrdreComptesG(ctx)) return r;
    int16_t faire = 1;
    // The date index and balances are the loaded year's; a year refused at
    // its opening is only checked.
    const bool charge = ctx.fichier(Fic_SoldesGeneraux).estOuvert() && ctx.fichier(Fic_SoldesAnalytiques).estOuvert();
    if (charge)
        // An interrupted operation may have left the year's files closed or their counts stale.
        for (const int n : {Fic_Ecritures, Fic_LignesEcritures})
            if (Resultat r = OuvrirFichier(ctx, n)) return r;
    if (charge && !endommage({ecritures})) {
        faire = 1;
        if (Resultat r = IndexerEcritures(ctx, faire, kModeReconstruire)) return r;
    }
    // After a crash inside a posting the balances lack or double lines: they
    // are rebuilt from the lines, when the lines can be trusted.
    if (charge && !endommage({ecritures, lignes}))
        if (Resultat r = ReconstruireSoldes(ctx)) return r;
    if (charge && !endommage({ecritures}))
        if (Resultat r = reconstruireCompteursPieces(ctx)) return r;

    // The sales and association files are those of the commercial dossier
    // loaded with the year: none after a refused opening, and none of their
    // names can be built then.
    if (!CodeFichierValide(ctx.DossierCommercialCourant.Code)) {
        suite.tableauDeBord = tableauDeBordDemande(ctx);
        return std::nullopt;
    }
    const ReparationsAnnexes& annexes = ReparationsEnregistrees();
    std::vector<const std::function<Resultat(Contexte&)>*> reparations{&annexes.ReindexerArticles,
                                                                       &annexes.ReindexerClients};
    if (annexes.ReparerVentes) reparations.push_back(&annexes.ReparerVentes);
    else
        reparations.insert(reparations.end(), {&annexes.RecalculerReglements, &annexes.RecalculerStocks,
                                               &annexes.CompacterLignesFactures, &annexes.CompacterLignesCommandes});
    reparations.push_back(&annexes.VerifierLiensDonateurs);
    for (const auto* reparation : reparations)
        if (Resultat r = reparationAnnexe(*reparation, ctx)) suite.echecs.push_back(std::move(*r));
    suite.tableauDeBord = tableauDeBordDemande(ctx);
    if (!suite.echecs.empty()) return suite.echecs.front();
    return std::nullopt;
}

Resultat OptimiserEcritures(Contexte& ctx, SuiteCommande& suite)
{
    suite = SuiteCommande{};
    if (ctx.SaisieEnCours != 0) return std::nullopt;
    suite.executee = true;
    if (Resultat r = OptimiserFichierEcritures(ctx)) return r;
    suite.tableauDeBord = tableauDeBordDemande(ctx);
    return std::nullopt;
}
