#include "storage/attentes_exterieures.h"

#include "common/durabilite.h"
#include "storage/contexte.h"
#include "storage/dossier.h"
#include "storage/fichier_donnees.h"
#include "storage/journal_annulation.h"
#include "storage/transaction_fichiers.h"

#include <optional>
#include <string>
#include <utility>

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
