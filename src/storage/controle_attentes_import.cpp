#include "storage/controle_attentes_import.h"

#include "common/durabilite.h"
#include "storage/attentes_exterieures.h"
#include "storage/contexte.h"
#include "storage/dossier.h"
#include "storage/fichier_donnees.h"
#include "storage/journal_annulation.h"
#include "storage/transaction_fichiers.h"

#include <algorithm>
#include <cerrno>
#include <optional>
#include <string>
#include <utility>
#include <vector>

namespace fs = std::filesystem;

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

// Whether one of `renommages` names `fichier` (its whole path), or its
// group read what the file holds.
Resultat nommeOuTient(ContenuImporte& contenu, const fs::path& fichier,
                      const std::vector<RemplacementExterieur>& renommages, bool& rencontre)
{
    rencontre = std::any_of(renommages.begin(), renommages.end(),
                            [&](const RemplacementExterieur& r) { return r.chemin == fichier.native(); });
    if (rencontre) return std::nullopt;
    const RemplacementExterieur* trouve = nullptr;
    if (Resultat e = chercher(contenu, renommages, trouve)) return e;
    rencontre = trouve != nullptr;
    return std::nullopt;
}

Erreur refus(int message, const fs::path& fichier, const std::string& mot, const std::string& detail)
{
    Erreur e = ErreurHP2(message, {fichier.string(), mot});
    e.detail = detail;
    return e;
}

// The dossier folders of the program folder other than that of ctx, with
// their suffix. A program folder that cannot be listed whole refuses the
// import of `fichier`: a dossier missed may wait for it.
Resultat autresDossiers(const Contexte& ctx, const fs::path& fichier,
                        std::vector<std::pair<std::string, fs::path>>& dossiers)
{
    dossiers.clear();
    std::error_code ec;
    for (fs::directory_iterator it(ctx.DossierProgramme, ec), fin; !ec && it != fin; it.increment(ec)) {
        const std::string nom = it->path().filename().string();
        if (nom.size() != 9 || nom.compare(0, 6, "S-TVB.") != 0) continue;
        const std::string suffixe = nom.substr(6);
        if (!SuffixeValide(suffixe) || suffixe == ctx.SuffixeDossier) continue;
        // A status that cannot be read keeps the folder: reading its list tells.
        std::error_code type;
        if (!it->is_directory(type) && !type) continue;
        dossiers.emplace_back(suffixe, it->path());
    }
    if (!ec) return std::nullopt;
    const Erreur disque = ErreurDisque(ctx.DossierProgramme, "liste", ec.value());
    return refus(kHp2ExterieurDossiersIllisibles, fichier, disque.mots.at(1), disque.detail);
}

// The outside renames that the undo journal of another dossier still holds:
// a group of its own interrupted there, which its next opening finishes (the
// group made) or undoes. Whether its rows are posted is not known till then.
// A journal that cannot be read, or that its dossier will refuse, is that
// failure: it may hold one.
Resultat lireExterieursJournal(const fs::path& journal, std::vector<RemplacementExterieur>& exterieurs)
{
    exterieurs.clear();
    // A spent journal tells so by its signature: the rest is not read.
    std::string octets;
    bool present = false;
    constexpr std::size_t kSignature = 8;
    if (const int e = lireDebutContenu(journal, kSignature, octets, present)) return ErreurDisque(journal, "lecture", e);
    JournalLu j;
    if (!present || LireJournalAnnulation(octets, j) == LectureJournal::Aucun) return std::nullopt;
    if (const int e = lireContenu(journal, octets, present)) return ErreurDisque(journal, "lecture", e);
    switch (LireJournalAnnulation(octets, j)) {
    case LectureJournal::Aucun:
    case LectureJournal::Dechire: return std::nullopt;   // no data write had started
    case LectureJournal::Refuse:
        return Erreur{kMsgErreurFichier, {journal.filename().string(), "journal illisible"},
                      "journal " + journal.string() + " : fichier ou chemin refusé"};
    case LectureJournal::Vivant: break;
    }
    exterieurs = std::move(j.exterieurs);
    return std::nullopt;
}

// The waits of another dossier (folder `dossier`, suffix `suffixe`) met by
// the import of `fichier`: its list, and its journal.
Resultat controlerAutreDossier(const fs::path& fichier, const std::string& suffixe, const fs::path& dossier,
                               ContenuImporte& contenu)
{
    const fs::path chemin = dossier / ("S-TVB_RE." + suffixe);
    ListeAttentes liste;
    if (Resultat r = LireListeAttentes(chemin, liste))
        return refus(kHp2ExterieurAttentesAutreIllisibles, fichier, suffixe, r->detail);
    const bool endommagee = liste.etat == ListeAttentes::Etat::Endommagee;
    const std::string detail = "liste des remplacements en attente " + chemin.string();
    if (PeutNommerToutFichier(liste)) return refus(kHp2ExterieurAttentesAutreEndommagees, fichier, suffixe, detail);
    bool rencontre = false;
    if (Resultat e = nommeOuTient(contenu, fichier, endommagee ? liste.lus : liste.remplacements, rencontre))
        return e;
    if (rencontre)
        return refus(endommagee ? kHp2ExterieurAttentesAutreEndommagees : kHp2ExterieurAutreDossier, fichier, suffixe,
                     detail);

    const fs::path journal = dossier / ("S-TVB_AN." + suffixe);
    std::vector<RemplacementExterieur> exterieurs;
    if (Resultat r = lireExterieursJournal(journal, exterieurs))
        return refus(kHp2ExterieurAttentesAutreIllisibles, fichier, suffixe, r->detail);
    if (Resultat e = nommeOuTient(contenu, fichier, exterieurs, rencontre)) return e;
    if (rencontre)
        return refus(kHp2ExterieurInterrompuAutreDossier, fichier, suffixe, "journal " + journal.string());
    return std::nullopt;
}

// The rename of `attente`, whose group read what `fichier` holds, made on
// `fichier`: the rows already posted leave it, as they were to leave the file
// that import read.
Erreur terminerIci(const RemplacementExterieur& attente, const fs::path& fichier)
{
    // A write outside any group: no roll-back waiting may reach it.
    if (Resultat r = AssurerJournauxTermines(fichier)) return *r;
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

// The list of waits of the dossier of ctx, as the import of `fichier` reads
// it: one that cannot be read refuses the file, naming it.
Resultat lireListe(const fs::path& chemin, const fs::path& fichier, ListeAttentes& liste)
{
    if (Resultat r = LireListeAttentes(chemin, liste))
        return refus(kHp2ExterieurAttentesIllisibles, fichier, chemin.filename().string(), r->detail);
    return std::nullopt;
}

// The waits of the dossier of ctx met by the import of `fichier`.
Resultat controlerDossier(Contexte& ctx, const fs::path& fichier, MomentImport moment, ContenuImporte& contenu)
{
    const fs::path journal = CheminJournalAnnulation(ctx);
    const fs::path chemin = CheminListeAttentes(journal);
    ListeAttentes liste;
    if (Resultat r = lireListe(chemin, fichier, liste)) return r;
    if (liste.etat == ListeAttentes::Etat::Absente) return std::nullopt;
    if (liste.etat == ListeAttentes::Etat::Endommagee) {
        bool nomme = PeutNommerToutFichier(liste);
        if (!nomme)
            if (Resultat e = nommeOuTient(contenu, fichier, liste.lus, nomme)) return e;
        if (nomme) return ErreurHP2(kHp2ExterieurAttentesEndommagees, {fichier.string(), chemin.filename().string()});
        return std::nullopt;
    }
    std::vector<Erreur> avis;
    if (Resultat r = ReprendreRemplacementsExterieurs(journal, avis, fichier)) return r;
    if (!avis.empty()) return avis.front();
    // What waits still, for other files.
    if (Resultat r = lireListe(chemin, fichier, liste)) return r;
    const RemplacementExterieur* trouve = nullptr;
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
    // Another dossier's waits are its own to finish: here only what they may
    // name is refused, and all when they cannot be read.
    std::vector<std::pair<std::string, fs::path>> dossiers;
    if (Resultat r = autresDossiers(ctx, fichier, dossiers)) return r;
    for (const auto& [suffixe, dossier] : dossiers)
        if (Resultat r = controlerAutreDossier(fichier, suffixe, dossier, contenu)) return r;
    return std::nullopt;
}
