#include "sales/reparation_ventes.h"

#include "common/durabilite.h"
#include "common/texte.h"
#include "ledger/comptes.h"
#include "storage/contexte.h"
#include "storage/controle_ventes.h"
#include "storage/enr_article.h"
#include "storage/enr_client.h"
#include "storage/enr_don_cotisation.h"
#include "storage/enr_piece_vente.h"
#include "storage/enr_reglement.h"
#include "storage/journal_annulation.h"
#include "storage/vue_fichier.h"
#include "storage/registre.h"

#include <algorithm>
#include <cerrno>
#include <cstring>
#include <fcntl.h>
#include <filesystem>
#include <functional>
#include <map>
#include <memory>
#include <sys/uio.h>
#include <unistd.h>
#include <vector>

namespace fs = std::filesystem;

namespace {

Erreur erreurSysteme(const fs::path& chemin, const char* operation)
{
    return ErreurDisque(chemin, operation, errno);
}

// The offset of a field in its record, from the record's layout.
template <class T, class M> constexpr std::size_t offsetChamp(M T::*membre)
{
    std::size_t offset = Disposition<T>::taille;
    const auto essai = [&](const auto& c) {
        if constexpr (std::is_same_v<std::remove_cvref_t<decltype(c.membre)>, M T::*>)
            if (c.membre == membre) offset = c.offset;
    };
    std::apply([&](const auto&... c) { (essai(c), ...); }, Disposition<T>::champs);
    return offset;
}

// One data file seen whole (mapped, not copied), and the patches that the
// repairs make to its records, applied as the records are written.
struct Bloc {
    VueFichier vue;
    std::size_t taille = 0;
    int64_t nombre = 0;
    // Each patch sets fields of record n in a copy of it.
    std::vector<std::function<void(int64_t n, char* enr)>> retouches;

    template <class V> V lire(int64_t n, std::size_t offset) const
    {
        V v{};
        codec::lireValeur(v, reinterpret_cast<const uint8_t*>(enregistrement(n)) + offset, sizeof(V));
        return v;
    }
    [[nodiscard]] const char* enregistrement(int64_t n) const { return vue.enregistrement(n); }
    // Records [premier, premier + combien) copied into `tampon`, patched.
    void copierRetouches(int64_t premier, int64_t combien, std::string& tampon) const
    {
        const std::string_view v = vue.enregistrements(premier, combien);
        tampon.assign(v.data(), v.size());
        for (int64_t k = 0; k < combien; ++k)
            for (const auto& r : retouches) r(premier + k, tampon.data() + static_cast<std::size_t>(k) * taille);
    }
};

template <class V> void poser(char* enr, std::size_t offset, V v)
{
    codec::ecrireValeur(v, reinterpret_cast<uint8_t*>(enr) + offset, sizeof(V));
}

// Records written a slice at a time: the slice stays in the processor's cache.
constexpr int64_t kOctetsTranche = 256 * 1024;
int64_t enregistrementsParTranche(std::size_t taille)
{
    return std::max<int64_t>(1, kOctetsTranche / static_cast<int64_t>(std::max<std::size_t>(taille, 1)));
}

// The files of one repair run: each seen once, on first need, and shared
// by the repairs that use it; the patched records of each are written back
// once at the end, unless a compaction has replaced the file. Every file
// opened is closed with the object.
class Lot {
public:
    explicit Lot(Contexte& ctx) : m_ctx(ctx) {}
    ~Lot()
    {
        for (const auto& [numero, f] : m_fichiers) FermerFichier(m_ctx, numero);
    }
    Lot(const Lot&) = delete;
    Lot& operator=(const Lot&) = delete;

    Contexte& ctx() { return m_ctx; }

    // File `numero` (its count refreshed), mapped the first time.
    Resultat charger(int numero, Bloc*& bloc)
    {
        const auto [it, nouveau] = m_fichiers.try_emplace(numero);
        bloc = &it->second.bloc;
        if (nouveau) {
            it->second.echec = bloc->vue.projeter(m_ctx, numero);
            bloc->taille = bloc->vue.longueur();
            bloc->nombre = bloc->vue.nombre();
        }
        return it->second.echec;
    }
    // The file now holds its records as patched (a compaction wrote them whole).
    void remplace(int numero)
    {
        if (const auto it = m_fichiers.find(numero); it != m_fichiers.end()) {
            it->second.remplace = true;
            it->second.bloc.retouches.clear();
        }
    }
    // Writes back each run of records that the patches change, file by file.
    Resultat enregistrer()
    {
        Resultat premier;
        std::string tampon;
        for (auto& [numero, f] : m_fichiers) {
            if (f.echec || f.remplace || f.bloc.retouches.empty()) continue;
            Resultat r = OuvrirFichier(m_ctx, numero);
            if (!r) r = ecrireModifies(m_ctx.fichier(numero), f.bloc, tampon);
            if (r && !premier) premier = std::move(r);
        }
        return premier;
    }

private:
    struct Fichier {
        Bloc bloc;
        Resultat echec;
        bool remplace = false;
    };

    static Resultat ecrireModifies(FichierDonnees& fichier, const Bloc& bloc, std::string& tampon)
    {
        const int64_t parTranche = enregistrementsParTranche(bloc.taille);
        for (int64_t debut = 1; debut <= bloc.nombre; debut += parTranche) {
            const int64_t combien = std::min(parTranche, bloc.nombre - debut + 1);
            bloc.copierRetouches(debut, combien, tampon);
            const auto change = [&](int64_t k) {
                const std::size_t o = static_cast<std::size_t>(k) * bloc.taille;
                return std::memcmp(tampon.data() + o, bloc.enregistrement(debut + k), bloc.taille) != 0;
            };
            for (int64_t k = 0; k < combien;) {
                if (!change(k)) {
                    ++k;
                    continue;
                }
                int64_t fin = k + 1;
                while (fin < combien && change(fin)) ++fin;
                const std::string_view run(tampon.data() + static_cast<std::size_t>(k) * bloc.taille,
                                           static_cast<std::size_t>(fin - k) * bloc.taille);
                if (Resultat r = fichier.ecrireBloc(debut + k, run)) return r;
                k = fin;
            }
        }
        return std::nullopt;
    }

    Contexte& m_ctx;
    std::map<int, Fichier> m_fichiers;
};

// Slot i of a working array sized to its file, slot 0 for a number that points nowhere.
std::size_t place(int64_t i, int64_t nombre) { return (i >= 1 && i <= nombre) ? static_cast<std::size_t>(i) : 0; }

// ---- paid amounts and balances ----
constexpr std::size_t kDonClient = offsetChamp(&Enr_DonCotisation::Client);
constexpr std::size_t kDonComptes = offsetChamp(&Enr_DonCotisation::Comptes);
constexpr std::size_t kDonMontant = offsetChamp(&Enr_DonCotisation::Montant);
constexpr std::size_t kDonImmediat = offsetChamp(&Enr_DonCotisation::ReglementImmediat);
constexpr std::size_t kDonRegle = offsetChamp(&Enr_DonCotisation::Regle);
constexpr std::size_t kVerDon = offsetChamp(&Enr_Versement::DonCotisation);
constexpr std::size_t kVerClient = offsetChamp(&Enr_Versement::Client);
constexpr std::size_t kVerComptes = offsetChamp(&Enr_Versement::Comptes);
constexpr std::size_t kVerMontants = offsetChamp(&Enr_Versement::Montants);
constexpr std::size_t kRecPiece = offsetChamp(&Enr_Recouvrement::NumeroPiece);
constexpr std::size_t kRecComptes = offsetChamp(&Enr_Recouvrement::Comptes);
constexpr std::size_t kRecMontants = offsetChamp(&Enr_Recouvrement::Montants);
constexpr std::size_t kPieceClient = offsetChamp(&Enr_PieceVente::Client);
constexpr std::size_t kPieceEcheance = offsetChamp(&Enr_PieceVente::Echeance);
constexpr std::size_t kPiecePremiere = offsetChamp(&Enr_PieceVente::PremiereLigne);
constexpr std::size_t kPieceDerniere = offsetChamp(&Enr_PieceVente::DerniereLigne);
constexpr std::size_t kPieceTotal = offsetChamp(&Enr_PieceVente::TotalTTC);
constexpr std::size_t kPieceRegle = offsetChamp(&Enr_PieceVente::Regle);
constexpr std::size_t kLigneArticle = offsetChamp(&Enr_LignePieceVente::Article);
constexpr std::size_t kLigneQuantite = offsetChamp(&Enr_LignePieceVente::Quantite);
constexpr std::size_t kArticleStock = offsetChamp(&Enr_Article::Stock);
constexpr std::size_t kMvtArticle = offsetChamp(&Enr_MouvementStock::Article);
constexpr std::size_t kMvtQuantite = offsetChamp(&Enr_MouvementStock::Quantite);
static_assert(kDonRegle == 269 && kPieceRegle == 241 && kArticleStock == 73 && kMvtQuantite == 50);

// The chart's records whose number, written in digits, begins with 5 (cash
// and bank accounts); read once. Without a year loaded there is no chart, and
// none; a chart that cannot be read is the failure, never a chart without
// them (a donation paid at once would be put on its member's balance).
Resultat comptesDeClasse5(const Contexte& ctx, std::vector<bool>& classe5)
{
    classe5 = {false};
    std::vector<Enr_CompteGeneral> plan;
    if (!ctx.fichier(Fic_ComptesGeneraux).estOuvert()) return std::nullopt;
    if (Resultat r = LirePlanComptable(ctx, plan)) return r;
    classe5.assign(plan.size() + 1, false);
    for (std::size_t i = 0; i < plan.size(); ++i)
        classe5[i + 1] = plan[i].Numero > 0 && std::to_string(plan[i].Numero).front() == '5';
    return std::nullopt;
}

// The slots of a payment on the settled account (slot 0's account):
// `ajouter(k, montant)` for each.
template <class F> void slotsDuTiers(const Bloc& b, int64_t n, std::size_t comptes, std::size_t montants, F ajouter)
{
    const auto c0 = b.lire<int16_t>(n, comptes);
    for (std::size_t k = 0; k < 3; ++k)
        if (b.lire<int16_t>(n, comptes + 2 * k) == c0) ajouter(b.lire<double>(n, montants + 8 * k));
}

// The invoice that an order transferred into an invoice names ("F" and the
// number in the last seven characters); 0 for none ("F0" or not "F").
int64_t factureDeCommande(const Bloc& commandes, int64_t n)
{
    const char* e = commandes.enregistrement(n) + kPieceEcheance;
    if (e[0] != 'F') return 0;
    return ValeurEntiere(std::string_view(e + 1, 7));
}

enum : unsigned {
    kEtapeReglements = 1,
    kEtapeStocks = 2,
    kEtapeLignesFactures = 4,
    kEtapeLignesCommandes = 8,
};

// ---- compaction ----
using Compaction = TravailCompaction;
constexpr const Compaction& kFactures = kCompactionFactures;
constexpr const Compaction& kCommandes = kCompactionCommandes;

fs::path temporaire(const fs::path& chemin) { return chemin.string() + ".tmp~"; }

// A work file written whole in one pass: its pieces are gathered and written
// a batch at a time (pieces of the mapped files go straight from there), and
// it is flushed to disk once, as the undo journals are, when closed.
class Travail {
public:
    explicit Travail(fs::path chemin) : m_chemin(std::move(chemin)) {}
    ~Travail()
    {
        if (m_fd >= 0) ::close(m_fd);
    }
    Travail(const Travail&) = delete;
    Travail& operator=(const Travail&) = delete;

    Resultat ouvrir()
    {
        m_fd = ::open(m_chemin.c_str(), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, 0644);
        if (m_fd < 0) return erreurSysteme(m_chemin, "création");
        return std::nullopt;
    }
    // `octets` stays valid until the next vider(); a piece that follows the
    // last one in memory joins it.
    Resultat ajouter(std::string_view octets)
    {
        if (octets.empty()) return std::nullopt;
        if (!m_morceaux.empty()) {
            iovec& dernier = m_morceaux.back();
            if (static_cast<const char*>(dernier.iov_base) + dernier.iov_len == octets.data()) {
                dernier.iov_len += octets.size();
                return std::nullopt;
            }
        }
        m_morceaux.push_back({const_cast<char*>(octets.data()), octets.size()});
        if (m_morceaux.size() >= kMorceauxParEcriture) return vider();
        return std::nullopt;
    }
    Resultat vider()
    {
        std::size_t i = 0;
        while (i < m_morceaux.size()) {
            const int n = static_cast<int>(std::min(m_morceaux.size() - i, kMorceauxParEcriture));
            const ssize_t r = ::writev(m_fd, m_morceaux.data() + i, n);
            if (r < 0) {
                if (errno == EINTR) continue;
                return erreurSysteme(m_chemin, "écriture");
            }
            // Past what was written, possibly inside a piece.
            auto reste = static_cast<std::size_t>(r);
            while (i < m_morceaux.size() && reste >= m_morceaux[i].iov_len) reste -= m_morceaux[i++].iov_len;
            if (reste > 0) {
                m_morceaux[i].iov_base = static_cast<char*>(m_morceaux[i].iov_base) + reste;
                m_morceaux[i].iov_len -= reste;
            }
        }
        m_morceaux.clear();
        return std::nullopt;
    }
    Resultat fermer()
    {
        if (Resultat r = vider()) return r;
        if (SynchronisationJournal() && ::fsync(m_fd) != 0) return erreurSysteme(m_chemin, "synchronisation");
        const int fd = m_fd;
        m_fd = -1;
        if (::close(fd) != 0) return erreurSysteme(m_chemin, "écriture");
        return std::nullopt;
    }

private:
    static constexpr std::size_t kMorceauxParEcriture = 1024;   // IOV_MAX
    fs::path m_chemin;
    int m_fd = -1;
    std::vector<iovec> m_morceaux;
};

Resultat renommer(const fs::path& de, const fs::path& vers)
{
    if (Resultat r = AssurerJournauxTermines(vers)) return r;   // no roll-back may reach the new file
    if (::rename(de.c_str(), vers.c_str()) != 0) return erreurSysteme(de, "renommage");
    return std::nullopt;
}

void synchroniserDossier(const fs::path& dossier)
{
    if (SynchronisationJournal()) SynchroniserDossier(dossier);
}

// The headers work file is the commit point: once it has its name, both work
// files are whole and the switch is completed, here or by the next repair.
Resultat terminer(Contexte& ctx, const Compaction& c)
{
    const fs::path lignesTravail = ctx.CheminDossier / c.travailLignes;
    const fs::path entetesTravail = ctx.CheminDossier / c.travailEntetes;
    std::error_code ec;
    fs::remove(temporaire(entetesTravail), ec);
    // A work file whose status cannot be read proves nothing either way:
    // nothing is switched on a guess, and the failure is said.
    bool entetes = false, lignes = false;
    if (Resultat r = LirePresence(entetesTravail, entetes, true)) return r;
    if (!entetes) {
        fs::remove(lignesTravail, ec);
        return std::nullopt;
    }
    if (Resultat r = LirePresence(lignesTravail, lignes, true)) return r;
    FermerFichier(ctx, c.entetes);
    FermerFichier(ctx, c.lignes);
    if (lignes) {
        if (Resultat r = renommer(lignesTravail, CheminFichier(ctx, c.lignes))) return r;
        SignalerEcritureFaite(4);
    }
    if (Resultat r = renommer(entetesTravail, CheminFichier(ctx, c.entetes))) return r;
    synchroniserDossier(ctx.CheminDossier);
    SignalerEcritureFaite(5);
    return std::nullopt;
}

// Rewrites the lines of the documents of `c` in document order and each
// header's range to match. When the lines are already in that order (nothing
// orphaned) the line file is kept and only the ranges that change are
// patched; otherwise both files go through work files and renames.
Resultat compacter(Lot& lot, const Compaction& c)
{
    Contexte& ctx = lot.ctx();
    Bloc* entetes = nullptr;
    Bloc* lignes = nullptr;
    if (Resultat r = lot.charger(c.entetes, entetes)) return r;
    if (Resultat r = lot.charger(c.lignes, lignes)) return r;

    // Each document's range as far as the line file goes, and its new range.
    const auto plage = [&](int64_t i) {
        return std::pair<int64_t, int64_t>{std::max<int64_t>(entetes->lire<int32_t>(i, kPiecePremiere), 1),
                                           std::min<int64_t>(entetes->lire<int32_t>(i, kPieceDerniere),
                                                             lignes->nombre)};
    };
    auto nouvelles = std::make_shared<std::vector<std::pair<int32_t, int32_t>>>(
        static_cast<std::size_t>(entetes->nombre) + 1);
    bool enPlace = true;   // the kept lines follow one another from the first: the line file stays
    int32_t n = 0;
    for (int64_t i = 1; i <= entetes->nombre; ++i) {
        const auto [debut, fin] = plage(i);
        const int32_t premiere = n + 1;
        if (debut <= fin) {
            if (debut != n + 1) enPlace = false;
            n += static_cast<int32_t>(fin - debut + 1);
        }
        (*nouvelles)[static_cast<std::size_t>(i)] = {premiere, n};
    }
    if (n != lignes->nombre) enPlace = false;
    entetes->retouches.push_back([nouvelles](int64_t i, char* enr) {
        poser<int32_t>(enr, kPiecePremiere, (*nouvelles)[static_cast<std::size_t>(i)].first);
        poser<int32_t>(enr, kPieceDerniere, (*nouvelles)[static_cast<std::size_t>(i)].second);
    });
    // Each header keeps meaning the same lines whether patched or not: in place is sound.
    if (enPlace) return std::nullopt;

    const fs::path lignesTravail = ctx.CheminDossier / c.travailLignes;
    const fs::path entetesTravail = ctx.CheminDossier / c.travailEntetes;
    const auto ecrireLignes = [&]() -> Resultat {
        Travail t(lignesTravail);
        if (Resultat r = t.ouvrir()) return r;
        for (int64_t i = 1; i <= entetes->nombre; ++i) {
            const auto [debut, fin] = plage(i);
            if (debut <= fin)
                if (Resultat r = t.ajouter(std::string_view(lignes->enregistrement(debut),
                                                            static_cast<std::size_t>(fin - debut + 1) * lignes->taille)))
                    return r;
        }
        return t.fermer();
    };
    const auto ecrireEntetes = [&]() -> Resultat {
        Travail t(temporaire(entetesTravail));
        if (Resultat r = t.ouvrir()) return r;
        std::string tampon;
        const int64_t parTranche = enregistrementsParTranche(entetes->taille);
        for (int64_t debut = 1; debut <= entetes->nombre; debut += parTranche) {
            entetes->copierRetouches(debut, std::min(parTranche, entetes->nombre - debut + 1), tampon);
            if (Resultat r = t.ajouter(tampon)) return r;
            if (Resultat r = t.vider()) return r;
        }
        return t.fermer();
    };
    Resultat e = ecrireLignes();
    if (!e) {
        SignalerEcritureFaite(1);
        e = ecrireEntetes();
    }
    if (!e) {
        SignalerEcritureFaite(2);
        synchroniserDossier(ctx.CheminDossier);
        e = renommer(temporaire(entetesTravail), entetesTravail);
    }
    if (e) {
        // Before the commit point the old files stay: the other patches of
        // the headers are written in place, without the new ranges.
        entetes->retouches.pop_back();
        std::error_code ec;
        fs::remove(temporaire(entetesTravail), ec);
        fs::remove(lignesTravail, ec);
        return e;
    }
    // Past it the headers as patched are the file's, now or once the next
    // repair finishes the switch.
    lot.remplace(c.entetes);
    lot.remplace(c.lignes);
    synchroniserDossier(ctx.CheminDossier);
    SignalerEcritureFaite(3);
    if (Resultat r = terminer(ctx, c)) return r;
    // The line count of the new file.
    return OuvrirFichier(ctx, c.lignes);
}

// A patch that sets a field of each record from `valeurs` (by record number),
// rounded to the cent.
std::function<void(int64_t, char*)> poserMontants(std::size_t offset, std::vector<double> valeurs)
{
    return [offset, v = std::make_shared<const std::vector<double>>(std::move(valeurs))](int64_t n, char* enr) {
        poser<double>(enr, offset, ArrondirCentimes((*v)[static_cast<std::size_t>(n)]));
    };
}

// Paid amounts and balances (see RecalculerReglements).
Resultat reglements(Lot& lot)
{
    Bloc *dons, *versements, *factures, *recouvrements, *commandes, *acomptes, *clients;
    for (const auto& [f, b] : {std::pair{Fic_DonsCotisations, &dons}, {Fic_Versements, &versements},
                               {Fic_Factures, &factures}, {Fic_Recouvrements, &recouvrements},
                               {Fic_Commandes, &commandes}, {Fic_Acomptes, &acomptes}, {Fic_Clients, &clients}})
        if (Resultat r = lot.charger(f, *b)) return r;
    std::vector<double> regleFactures(static_cast<std::size_t>(factures->nombre) + 1, 0.0);
    std::vector<double> soldesClients(static_cast<std::size_t>(clients->nombre) + 1, 0.0);
    std::vector<double> regleCommandes(static_cast<std::size_t>(commandes->nombre) + 1, 0.0);
    std::vector<double> regleCotisations(static_cast<std::size_t>(dons->nombre) + 1, 0.0);
    auto payesAussitot = std::make_shared<std::vector<bool>>(static_cast<std::size_t>(dons->nombre) + 1, false);
    const auto client = [&](int64_t c) -> double& { return soldesClients[place(c, clients->nombre)]; };
    std::vector<bool> classe5;
    if (Resultat r = comptesDeClasse5(lot.ctx(), classe5)) return r;
    const auto deClasse5 = [&](int64_t compte) { return classe5[place(compte, int64_t(classe5.size()) - 1)]; };

    // 1. Donations and fees: paid at once, or owed by the member.
    for (int64_t i = 1; i <= dons->nombre; ++i) {
        bool immediat = dons->enregistrement(i)[kDonImmediat] == 'O';
        if (!immediat && deClasse5(dons->lire<int16_t>(i, kDonComptes + 2)))
            immediat = (*payesAussitot)[static_cast<std::size_t>(i)] = true;
        const double montant = dons->lire<double>(i, kDonMontant);
        if (immediat) regleCotisations[static_cast<std::size_t>(i)] = montant;
        else client(dons->lire<int16_t>(i, kDonClient)) += montant;
    }
    // 2. Later payments of donations and fees.
    for (int64_t i = 1; i <= versements->nombre; ++i) {
        const int64_t don = versements->lire<int16_t>(i, kVerDon);
        const int64_t c = versements->lire<int16_t>(i, kVerClient);
        slotsDuTiers(*versements, i, kVerComptes, kVerMontants, [&](double m) {
            client(c) += m;
            regleCotisations[place(don, dons->nombre)] -= m;
        });
    }
    // 3. Invoices.
    for (int64_t i = 1; i <= factures->nombre; ++i)
        client(factures->lire<int16_t>(i, kPieceClient)) += factures->lire<double>(i, kPieceTotal);
    // 4 and 5. Payments of invoices, deposits of orders.
    const auto paiements = [&](const Bloc& paie, const Bloc& pieces, std::vector<double>& regle) {
        for (int64_t i = 1; i <= paie.nombre; ++i) {
            const std::size_t piece = place(paie.lire<int16_t>(i, kRecPiece), pieces.nombre);
            const int64_t c = piece != 0 ? pieces.lire<int16_t>(static_cast<int64_t>(piece), kPieceClient) : 0;
            slotsDuTiers(paie, i, kRecComptes, kRecMontants, [&](double m) {
                client(c) += m;
                regle[piece] -= m;
            });
        }
    };
    paiements(*recouvrements, *factures, regleFactures);
    paiements(*acomptes, *commandes, regleCommandes);
    // 6. Orders; the deposits of a transferred order count on its invoice too.
    for (int64_t i = 1; i <= commandes->nombre; ++i)
        if (const int64_t facture = factureDeCommande(*commandes, i); facture != 0)
            regleFactures[place(facture, factures->nombre)] +=
                ArrondirCentimes(regleCommandes[static_cast<std::size_t>(i)]);
    // 7 to 9, written with the records.
    commandes->retouches.push_back(poserMontants(kPieceRegle, std::move(regleCommandes)));
    factures->retouches.push_back(poserMontants(kPieceRegle, std::move(regleFactures)));
    clients->retouches.push_back(poserMontants(OffsetClient::Solde, std::move(soldesClients)));
    dons->retouches.push_back([payesAussitot](int64_t n, char* enr) {
        if ((*payesAussitot)[static_cast<std::size_t>(n)]) enr[kDonImmediat] = 'O';
    });
    dons->retouches.push_back(poserMontants(kDonRegle, std::move(regleCotisations)));
    return std::nullopt;
}

// Articles' stocks (see RecalculerStocks).
Resultat stocks(Lot& lot)
{
    Bloc *articles, *factures, *lignes, *mouvements;
    for (const auto& [f, b] : {std::pair{Fic_Articles, &articles}, {Fic_Factures, &factures},
                               {Fic_LignesFactures, &lignes}, {Fic_MouvementsStock, &mouvements}})
        if (Resultat r = lot.charger(f, *b)) return r;
    std::vector<double> stocks(static_cast<std::size_t>(articles->nombre) + 1, 0.0);
    for (int64_t i = 1; i <= factures->nombre; ++i) {
        const int64_t premiere = std::max<int64_t>(factures->lire<int32_t>(i, kPiecePremiere), 1);
        const int64_t derniere = std::min<int64_t>(factures->lire<int32_t>(i, kPieceDerniere), lignes->nombre);
        for (int64_t j = premiere; j <= derniere; ++j)
            if (const auto a = lignes->lire<int16_t>(j, kLigneArticle); a != 0)
                stocks[place(a, articles->nombre)] -= lignes->lire<double>(j, kLigneQuantite);
    }
    for (int64_t i = 1; i <= mouvements->nombre; ++i)
        stocks[place(mouvements->lire<int16_t>(i, kMvtArticle), articles->nombre)] +=
            mouvements->lire<double>(i, kMvtQuantite);
    articles->retouches.push_back(poserMontants(kArticleStock, std::move(stocks)));
    return std::nullopt;
}

// The repairs asked for, in their order, over files read once each. A repair
// that fails leaves the next ones to run; the first failure is returned.
Resultat reparer(Contexte& ctx, unsigned etapes)
{
    if (Resultat r = TerminerCompactionsInterrompues(ctx)) return r;
    Lot lot(ctx);
    Resultat premier;
    const auto noter = [&](Resultat r) {
        if (r && !premier) premier = std::move(r);
    };
    if (etapes & kEtapeReglements) noter(reglements(lot));
    if (etapes & kEtapeStocks) noter(stocks(lot));
    if (etapes & kEtapeLignesFactures) noter(compacter(lot, kFactures));
    if (etapes & kEtapeLignesCommandes) noter(compacter(lot, kCommandes));
    noter(lot.enregistrer());
    return premier;
}

} // namespace

Resultat TerminerCompactionsInterrompues(Contexte& ctx)
{
    if (Resultat r = terminer(ctx, kFactures)) return r;
    return terminer(ctx, kCommandes);
}

Resultat RecalculerReglements(Contexte& ctx) { return reparer(ctx, kEtapeReglements); }
Resultat RecalculerStocks(Contexte& ctx) { return reparer(ctx, kEtapeStocks); }
Resultat CompacterLignesFactures(Contexte& ctx) { return reparer(ctx, kEtapeLignesFactures); }
Resultat CompacterLignesCommandes(Contexte& ctx) { return reparer(ctx, kEtapeLignesCommandes); }

Resultat ReparerVentes(Contexte& ctx)
{
    return reparer(ctx, kEtapeReglements | kEtapeStocks | kEtapeLignesFactures | kEtapeLignesCommandes);
}
