#include "storage/attentes_exterieures.h"

#include "common/durabilite.h"
#include "storage/fichier_donnees.h"
#include "storage/octets_journal.h"
#include "storage/transaction_fichiers.h"

#include <algorithm>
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
    // Four bytes are there (kTeteAttentes): the read cannot fail.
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

bool PeutNommerToutFichier(const ListeAttentes& liste)
{
    return liste.etat == ListeAttentes::Etat::Endommagee &&
           (!liste.nomsComplets || liste.remplacements.size() != liste.lus.size());
}

Resultat RemettreEnEtatAttentes(const fs::path& fichier, const ListeAttentes& endommagee,
                                const std::vector<RemplacementExterieur>& ajouts, std::vector<Erreur>* avis)
{
    // The damaged list is set aside as a copy of the bytes read, and only
    // then replaced in one step: a refused write leaves it where the next
    // opening reads it, with every wait it keeps.
    const fs::path provisoire = fichier.string() + ".endommage~";
    if (Resultat r = ecrireFichierAtomique(provisoire, endommagee.octets)) return r;
    fs::path copie;
    if (const int e = mettreDeCote(provisoire, fichier, ".endommage", copie)) {
        std::error_code ec;
        fs::remove(provisoire, ec);   // a leftover is written over by the next set-aside
        return ErreurDisque(fichier, "mise de côté", e);
    }
    std::vector<RemplacementExterieur> liste = endommagee.remplacements;
    joindreAttentes(liste, ajouts);
    if (Resultat r = EcrireRemplacementsEnAttente(fichier, liste)) {
        // The list is still in place: its copy aside would only repeat it.
        std::error_code ec;
        fs::remove(copie, ec);
        return r;
    }
    // The files named by what could be read and not trusted: their wait is lost.
    std::vector<std::string> perdus;
    for (const RemplacementExterieur& r : endommagee.lus) {
        const bool garde = std::any_of(liste.begin(), liste.end(),
                                       [&](const RemplacementExterieur& l) { return l.chemin == r.chemin; });
        if (!garde && std::find(perdus.begin(), perdus.end(), r.chemin) == perdus.end()) perdus.push_back(r.chemin);
    }
    std::string noms;
    for (const std::string& p : perdus) noms += (noms.empty() ? "« " : ", « ") + p + " »";
    if (avis) {
        // "aucun" only when every record was read: of a list read in part,
        // the waits past what was read are lost unnamed, and said so.
        const int message = endommagee.nomsComplets ? kHp2AttentesMisesDeCote : kHp2AttentesMisesDeCoteEnPartie;
        Erreur e = ErreurHP2(message, {copie.filename().string(), noms.empty() ? "aucun" : noms});
        e.detail = "liste des remplacements en attente " + fichier.string() + " mise de côté : " + endommagee.dommage;
        avis->push_back(std::move(e));
    }
    return std::nullopt;
}

Resultat ReprendreRemplacementsExterieurs(const fs::path& journal, std::vector<Erreur>& avis, const fs::path& seul,
                                          RepriseAttentes reprise)
{
    const fs::path fichier = CheminListeAttentes(journal);
    // A list that cannot be read is said, never set aside nor written: what
    // it keeps may be read again once the disk answers. The repair stops on it.
    const auto illisible = [&](const Erreur& lecture) -> Erreur {
        if (!seul.empty()) {
            Erreur e = ErreurHP2(kHp2ExterieurAttentesIllisibles, {seul.string(), fichier.filename().string()});
            e.detail = lecture.detail;
            return e;
        }
        if (reprise != RepriseAttentes::Reparation) return lecture;
        Erreur e = ErreurHP2(kHp2AttentesIllisiblesReparation,
                             {fichier.filename().string(), lecture.mots.size() > 1 ? lecture.mots[1] : lecture.detail});
        e.detail = lecture.detail;
        return e;
    };
    ListeAttentes liste;
    if (Resultat r = LireListeAttentes(fichier, liste)) return illisible(*r);
    // The repair makes a damaged list again from what can be trusted of it.
    const bool reparer = seul.empty() && reprise != RepriseAttentes::Ouverture;
    if (reparer && liste.etat == ListeAttentes::Etat::Endommagee) {
        if (Resultat r = RemettreEnEtatAttentes(fichier, liste, {}, &avis)) return r;
        if (Resultat r = LireListeAttentes(fichier, liste)) return illisible(*r);
    }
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
    if (Resultat r = LireListeAttentes(fichier, liste)) {
        // Neither set aside nor written over: it may hold waits of its own.
        Erreur e = ErreurHP2(kHp2AttentesNonNotees,
                             {fichier.filename().string(), r->mots.size() > 1 ? r->mots[1] : r->detail});
        e.detail = r->detail + " ; en attente de cette liste :";
        for (const RemplacementExterieur& a : ajouts) e.detail += " " + a.chemin;
        return e;
    }
    if (liste.etat == ListeAttentes::Etat::Endommagee) return RemettreEnEtatAttentes(fichier, liste, ajouts, avis);
    joindreAttentes(liste.remplacements, ajouts);
    return EcrireRemplacementsEnAttente(fichier, liste.remplacements);
}

Resultat CesserAttentesIntrouvables(Contexte& ctx, std::vector<Erreur>& avis)
{
    return ReprendreRemplacementsExterieurs(CheminJournalAnnulation(ctx), avis, {},
                                            RepriseAttentes::CesserIntrouvables);
}
