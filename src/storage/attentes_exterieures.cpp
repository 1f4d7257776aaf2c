#include "storage/attentes_exterieures.h"

#include "common/durabilite.h"
#include "storage/contexte.h"
#include "storage/dossier.h"
#include "storage/fichier_donnees.h"
#include "storage/octets_journal.h"
#include "storage/transaction_fichiers.h"

#include <algorithm>
#include <optional>
#include <string>
#include <utility>

namespace fs = std::filesystem;

namespace {

using octets_journal::ajouter;
using octets_journal::Lecteur;

constexpr std::string_view kSignatureAttentes = "TVBEXTAT";
// Each rename followed by the checksum of its own bytes.
constexpr uint32_t kVersionAttentes = 2;
// Lists whose renames had no checksum of their own: read whole, or not at all.
constexpr uint32_t kVersionAttentesSansEmpreintes = 1;
// Signature, version, count.
constexpr std::size_t kTeteAttentes = 8 + 4 + 4;
// Tail: the checksum of everything before it.
constexpr std::size_t kQueueAttentes = 8;

// The renames of a list's bytes read as `version` lays them out, from past
// its version, whatever its signature and its whole checksum say: each record
// that could be read (`lus`) and whether it can be trusted (`surs`: its own
// checksum holds and it names a path the list may hold). True when the count
// was read with every record it announces, and nothing after them but the
// whole checksum, whole or cut: `lus` are then all the list names.
bool lireRenommages(std::string_view octets, uint32_t version, std::vector<RemplacementExterieur>& lus,
                    std::vector<bool>& surs)
{
    lus.clear();
    surs.clear();
    if (octets.size() < kTeteAttentes) return false;
    Lecteur l(octets.substr(kTeteAttentes - 4));
    uint32_t nombre = 0;
    if (!l.lire(nombre)) return false;
    for (uint32_t i = 0; i < nombre; ++i) {
        const std::size_t debut = l.position();
        RemplacementExterieur r;
        if (!DecoderRemplacementExterieur(l, r)) return false;
        bool sur = false;
        if (version >= kVersionAttentes) {
            const std::string_view propres = octets.substr(kTeteAttentes - 4 + debut, l.position() - debut);
            uint64_t somme = 0;
            const bool lue = l.lire(somme);
            sur = lue && somme == EmpreinteOctets(propres) && CheminExterieurJournalisable(r.chemin);
            lus.push_back(std::move(r));
            surs.push_back(sur);
            if (!lue) return false;
            continue;
        }
        lus.push_back(std::move(r));
        surs.push_back(false);
    }
    return l.reste() <= kQueueAttentes;
}

// `ajouts` joined to `liste`, each group once (the list written, the journal
// not yet spent: the same group found again at the next opening).
void joindreAttentes(std::vector<RemplacementExterieur>& liste, const std::vector<RemplacementExterieur>& ajouts)
{
    for (const RemplacementExterieur& e : ajouts) {
        const bool deja = std::any_of(liste.begin(), liste.end(), [&](const RemplacementExterieur& l) {
            return l.chemin == e.chemin && l.contenu == e.contenu && l.ancienneEmpreinte == e.ancienneEmpreinte;
        });
        if (!deja) liste.push_back(e);
    }
}

} // namespace

fs::path CheminListeAttentes(const fs::path& journal)
{
    return journal.parent_path() / ("S-TVB_RE" + journal.extension().string());
}

bool RetireDesLignes(const RemplacementExterieur& r)
{
    return r.lie && r.ancienneLongueur > 0 &&
           (r.ancienneLongueur != int64_t(r.contenu.size()) || r.ancienneEmpreinte != EmpreinteOctets(r.contenu));
}

Resultat LireListeAttentes(const fs::path& fichier, ListeAttentes& liste)
{
    liste = ListeAttentes{};
    bool present = false;
    if (const int e = lireContenu(fichier, liste.octets, present)) {
        liste.octets.clear();
        return ErreurDisque(fichier, "lecture", e);
    }
    if (!present) return std::nullopt;
    const std::string_view octets = liste.octets;
    const bool signe = octets.size() >= kTeteAttentes && octets.compare(0, kSignatureAttentes.size(), kSignatureAttentes) == 0;
    uint32_t version = 0;
    if (signe) (void)Lecteur(octets.substr(kSignatureAttentes.size(), 4)).lire(version);
    const bool connue = version == kVersionAttentes || version == kVersionAttentesSansEmpreintes;
    std::vector<bool> surs;
    // A version scribbled: the layout in which the records read whole.
    bool complete = lireRenommages(octets, connue ? version : kVersionAttentes, liste.lus, surs);
    if (!connue && !complete) {
        std::vector<RemplacementExterieur> lus;
        std::vector<bool> sansEmpreintes;
        if (lireRenommages(octets, kVersionAttentesSansEmpreintes, lus, sansEmpreintes)) {
            complete = true;
            liste.lus = std::move(lus);
            surs = std::move(sansEmpreintes);
        }
    }
    const std::string_view corps = octets.substr(0, octets.size() - std::min(octets.size(), kQueueAttentes));
    uint64_t somme = 0;
    const bool sommeJuste = octets.size() >= kQueueAttentes && Lecteur(octets.substr(corps.size())).lire(somme) &&
                            somme == EmpreinteOctets(corps);
    const bool chaqueRenommage = std::all_of(liste.lus.begin(), liste.lus.end(), [&](const RemplacementExterieur& r) {
        return CheminExterieurJournalisable(r.chemin);
    }) && (version == kVersionAttentesSansEmpreintes || std::all_of(surs.begin(), surs.end(), [](bool b) { return b; }));
    if (signe && connue && complete && sommeJuste && chaqueRenommage) {
        liste.etat = ListeAttentes::Etat::Entiere;
        liste.remplacements = std::move(liste.lus);
        liste.lus.clear();
        liste.octets.clear();
        return std::nullopt;
    }
    liste.etat = ListeAttentes::Etat::Endommagee;
    liste.nomsComplets = complete;
    for (std::size_t i = 0; i < liste.lus.size(); ++i)
        if (surs[i]) liste.remplacements.push_back(liste.lus[i]);
    liste.dommage = octets.empty() ? "fichier vide" : "fichier endommagé";
    return std::nullopt;
}

Resultat EcrireRemplacementsEnAttente(const fs::path& fichier, const std::vector<RemplacementExterieur>& remplacements)
{
    if (remplacements.empty()) {
        std::error_code ec;
        fs::remove(fichier, ec);
        if (ec) return ErreurDisque(fichier, "suppression", ec.value());
        if (SynchronisationJournal()) SynchroniserDossier(fichier.parent_path());
        return std::nullopt;
    }
    std::string octets(kSignatureAttentes);
    ajouter(octets, kVersionAttentes);
    ajouter(octets, static_cast<uint32_t>(remplacements.size()));
    for (const RemplacementExterieur& r : remplacements) {
        const std::size_t debut = octets.size();
        EncoderRemplacementExterieur(octets, r);
        ajouter(octets, EmpreinteOctets(std::string_view(octets).substr(debut)));
    }
    ajouter(octets, EmpreinteOctets(octets));
    return ecrireFichierAtomique(fichier, octets);
}

Resultat RemettreEnEtatAttentes(const fs::path& fichier, const ListeAttentes* lue,
                                const std::vector<RemplacementExterieur>& ajouts, std::vector<Erreur>* avis)
{
    fs::path copie;
    if (const int e = mettreDeCote(fichier, ".endommage", copie)) return ErreurDisque(fichier, "mise de côté", e);
    std::vector<RemplacementExterieur> liste = lue ? lue->remplacements : std::vector<RemplacementExterieur>{};
    joindreAttentes(liste, ajouts);
    if (Resultat r = EcrireRemplacementsEnAttente(fichier, liste)) {
        // The list takes its name back: its waits are not lost to the next opening.
        (void)renommer(copie, fichier);
        return r;
    }
    // The files named by what could be read and not trusted: their wait is lost.
    std::vector<std::string> perdus;
    if (lue)
        for (const RemplacementExterieur& r : lue->lus) {
            const bool garde = std::any_of(liste.begin(), liste.end(),
                                           [&](const RemplacementExterieur& l) { return l.chemin == r.chemin; });
            if (!garde && std::find(perdus.begin(), perdus.end(), r.chemin) == perdus.end()) perdus.push_back(r.chemin);
        }
    std::string noms;
    for (const std::string& p : perdus) noms += (noms.empty() ? "« " : ", « ") + p + " »";
    if (avis) {
        Erreur e = ErreurHP2(kHp2AttentesMisesDeCote, {copie.filename().string(), noms.empty() ? "aucun" : noms});
        e.detail = "liste des remplacements en attente " + fichier.string() + " mise de côté : " +
                   (lue ? lue->dommage : std::string("illisible"));
        avis->push_back(std::move(e));
    }
    return std::nullopt;
}

Resultat ReprendreRemplacementsExterieurs(const fs::path& journal, std::vector<Erreur>& avis, const fs::path& seul,
                                          RepriseAttentes reprise)
{
    const fs::path fichier = CheminListeAttentes(journal);
    ListeAttentes liste;
    Resultat lue = LireListeAttentes(fichier, liste);
    // The repair makes a damaged list again from what can be trusted of it.
    const bool reparer = seul.empty() && reprise != RepriseAttentes::Ouverture;
    if (reparer && (lue || liste.etat == ListeAttentes::Etat::Endommagee)) {
        if (Resultat r = RemettreEnEtatAttentes(fichier, lue ? nullptr : &liste, {}, &avis)) return r;
        lue = LireListeAttentes(fichier, liste);
    }
    if (lue) return lue;
    if (liste.etat == ListeAttentes::Etat::Absente) return std::nullopt;
    if (liste.etat == ListeAttentes::Etat::Endommagee) {
        // The import asks which files a damaged list may name; the opening says it.
        if (seul.empty() && !reparer) {
            Erreur e = ErreurHP2(kHp2AttentesEndommagees, {fichier.filename().string(), liste.dommage});
            e.detail = "liste des remplacements en attente " + fichier.string();
            avis.push_back(std::move(e));
        }
        return std::nullopt;
    }
    std::vector<RemplacementExterieur>& attentes = liste.remplacements;
    std::vector<RemplacementExterieur> restants;
    std::vector<std::pair<std::string, std::string>> enAttente;   // path, reason
    std::vector<std::string> introuvables;
    for (RemplacementExterieur& e : attentes) {
        if (!seul.empty() && e.chemin != seul.native()) {
            restants.push_back(std::move(e));
            continue;
        }
        // In the order the groups were made: a later rename of the same file waits for the earlier.
        const bool avant = std::any_of(restants.begin(), restants.end(),
                                       [&](const RemplacementExterieur& r) { return r.chemin == e.chemin; });
        std::string raison;
        const IssueRemplacement issue = avant ? IssueRemplacement::EnAttente : TerminerRemplacement(e, raison);
        if (issue == IssueRemplacement::Modifie) avis.push_back(ErreurHP2(kHp2ExterieurModifie, {e.chemin}));
        if (issue == IssueRemplacement::Fait || issue == IssueRemplacement::Modifie) continue;
        const bool perdu = issue == IssueRemplacement::Introuvable && !avant;
        if (perdu && reprise == RepriseAttentes::CesserIntrouvables) continue;
        if (perdu && reprise == RepriseAttentes::Reparation) introuvables.push_back(e.chemin);
        else if (!avant) enAttente.emplace_back(e.chemin, raison);
        restants.push_back(std::move(e));
    }
    // The files still waiting in one notice, whatever their number (the
    // user who answered the question has just been told of them).
    if (reprise != RepriseAttentes::CesserIntrouvables) {
        if (!seul.empty() || enAttente.size() == 1) {
            for (const auto& [chemin, raison] : enAttente)
                avis.push_back(ErreurHP2(kHp2ExterieurEnAttente, {chemin, raison}));
        } else if (!enAttente.empty()) {
            std::string noms;
            for (const auto& [chemin, raison] : enAttente) noms += "\r\n- « " + chemin + " » (" + raison + ")";
            avis.push_back(ErreurHP2(kHp2ExterieursEnAttente, {noms}));
        }
    }
    if (!introuvables.empty()) {
        std::string noms;
        for (const std::string& chemin : introuvables) noms += "\r\n- « " + chemin + " »";
        avis.push_back(ErreurHP2(kHp2ExterieursIntrouvables, {noms}));
    }
    if (restants.size() == attentes.size()) return std::nullopt;
    return EcrireRemplacementsEnAttente(fichier, restants);
}

Resultat AjouterAttentes(const fs::path& journal, const std::vector<RemplacementExterieur>& ajouts,
                         std::vector<Erreur>* avis)
{
    const fs::path fichier = CheminListeAttentes(journal);
    ListeAttentes liste;
    if (LireListeAttentes(fichier, liste)) return RemettreEnEtatAttentes(fichier, nullptr, ajouts, avis);
    if (liste.etat == ListeAttentes::Etat::Endommagee) return RemettreEnEtatAttentes(fichier, &liste, ajouts, avis);
    joindreAttentes(liste.remplacements, ajouts);
    return EcrireRemplacementsEnAttente(fichier, liste.remplacements);
}

namespace {

// What the imported file holds, as its length and checksum: its length taken
// once, its bytes read once, and only when a wait of that length asks.
class ContenuImporte {
public:
    explicit ContenuImporte(fs::path chemin) : m_chemin(std::move(chemin)) {}

    // Whether the file holds what the group of `r` read before taking rows out of it.
    Resultat tient(const RemplacementExterieur& r, bool& egal)
    {
        egal = false;
        if (!RetireDesLignes(r)) return std::nullopt;
        if (!m_longueur) {
            std::error_code ec;
            const auto octets = fs::file_size(m_chemin, ec);
            if (ec && ec != std::errc::no_such_file_or_directory) return ErreurDisque(m_chemin, "état", ec.value());
            m_longueur = ec ? -1 : int64_t(octets);
        }
        if (*m_longueur != r.ancienneLongueur) return std::nullopt;
        if (!m_empreinte) {
            std::string octets;
            if (Resultat e = lireFichierEntier(m_chemin, octets)) return e;
            // A file that changed in between is compared as it is now.
            m_longueur = int64_t(octets.size());
            m_empreinte = EmpreinteOctets(octets);
        }
        egal = *m_longueur == r.ancienneLongueur && *m_empreinte == r.ancienneEmpreinte;
        return std::nullopt;
    }

private:
    fs::path m_chemin;
    std::optional<int64_t> m_longueur;
    std::optional<uint64_t> m_empreinte;
};

// The first of `renommages` whose group read what the file holds.
Resultat chercher(ContenuImporte& contenu, const std::vector<RemplacementExterieur>& renommages,
                  const RemplacementExterieur*& trouve)
{
    trouve = nullptr;
    for (const RemplacementExterieur& r : renommages) {
        bool egal = false;
        if (Resultat e = contenu.tient(r, egal)) return e;
        if (egal) {
            trouve = &r;
            return std::nullopt;
        }
    }
    return std::nullopt;
}

// The dossier folders of the program folder other than that of ctx, with
// their suffix. A folder that cannot be listed has no wait to tell.
std::vector<std::pair<std::string, fs::path>> autresDossiers(const Contexte& ctx)
{
    std::vector<std::pair<std::string, fs::path>> dossiers;
    std::error_code ec;
    for (fs::directory_iterator it(ctx.DossierProgramme, ec), fin; !ec && it != fin; it.increment(ec)) {
        const std::string nom = it->path().filename().string();
        if (nom.size() != 9 || nom.compare(0, 6, "S-TVB.") != 0) continue;
        const std::string suffixe = nom.substr(6);
        std::error_code type;
        if (!SuffixeValide(suffixe) || suffixe == ctx.SuffixeDossier || !it->is_directory(type)) continue;
        dossiers.emplace_back(suffixe, it->path());
    }
    return dossiers;
}

// The rename of `attente`, whose group read what `fichier` holds, made on
// `fichier`: the rows already posted leave it, as they were to leave the file
// that import read.
Erreur terminerIci(const RemplacementExterieur& attente, const fs::path& fichier)
{
    RemplacementExterieur ici = attente;
    ici.chemin = fichier.native();
    std::string raison;
    switch (TerminerRemplacement(ici, raison)) {
    case IssueRemplacement::Fait: return ErreurHP2(kHp2ExterieurMisAJourIci, {fichier.string(), attente.chemin});
    case IssueRemplacement::Modifie: return ErreurHP2(kHp2ExterieurModifie, {fichier.string()});
    case IssueRemplacement::EnAttente:
    case IssueRemplacement::Introuvable: break;
    }
    return ErreurHP2(kHp2ExterieurEnAttente, {fichier.string(), raison});
}

// The waits of the dossier of ctx met by the import of `fichier`.
Resultat controlerDossier(Contexte& ctx, const fs::path& fichier, MomentImport moment, ContenuImporte& contenu)
{
    const fs::path journal = CheminJournalAnnulation(ctx);
    const fs::path chemin = CheminListeAttentes(journal);
    ListeAttentes liste;
    if (Resultat r = LireListeAttentes(chemin, liste)) return r;
    if (liste.etat == ListeAttentes::Etat::Absente) return std::nullopt;
    const RemplacementExterieur* trouve = nullptr;
    if (liste.etat == ListeAttentes::Etat::Endommagee) {
        bool nomme = !liste.nomsComplets || liste.octets.find(fichier.native()) != std::string::npos;
        if (!nomme) {
            if (Resultat e = chercher(contenu, liste.lus, trouve)) return e;
            nomme = trouve != nullptr;
        }
        if (nomme) return ErreurHP2(kHp2ExterieurAttentesEndommagees, {fichier.string(), chemin.filename().string()});
        return std::nullopt;
    }
    std::vector<Erreur> avis;
    if (Resultat r = ReprendreRemplacementsExterieurs(journal, avis, fichier)) return r;
    if (!avis.empty()) return avis.front();
    // What waits still, for other files.
    if (Resultat r = LireListeAttentes(chemin, liste)) return r;
    if (Resultat e = chercher(contenu, liste.remplacements, trouve)) return e;
    if (!trouve) return std::nullopt;
    if (moment == MomentImport::Inclusion) return ErreurHP2(kHp2ExterieurDejaPasse, {fichier.string(), trouve->chemin});
    return terminerIci(*trouve, fichier);
}

} // namespace

Resultat ControlerAttentesImport(Contexte& ctx, const fs::path& chemin, MomentImport moment)
{
    std::error_code ec;
    const fs::path fichier = fs::absolute(chemin, ec).lexically_normal();
    if (ec) return ErreurDisque(chemin, "chemin", ec.value());
    ContenuImporte contenu(fichier);
    if (Resultat r = controlerDossier(ctx, fichier, moment, contenu)) return r;
    // Another dossier's waits are its own to finish, or said at its opening
    // when they cannot be read: here only what they name is refused.
    for (const auto& [suffixe, dossier] : autresDossiers(ctx)) {
        ListeAttentes liste;
        if (LireListeAttentes(dossier / ("S-TVB_RE." + suffixe), liste)) continue;
        const RemplacementExterieur* trouve = nullptr;
        const bool entiere = liste.etat == ListeAttentes::Etat::Entiere;
        if (Resultat e = chercher(contenu, entiere ? liste.remplacements : liste.lus, trouve)) return e;
        if (trouve) return ErreurHP2(kHp2ExterieurAutreDossier, {fichier.string(), suffixe});
    }
    return std::nullopt;
}

Resultat CesserAttentesIntrouvables(Contexte& ctx, std::vector<Erreur>& avis)
{
    return ReprendreRemplacementsExterieurs(CheminJournalAnnulation(ctx), avis, {},
                                            RepriseAttentes::CesserIntrouvables);
}
