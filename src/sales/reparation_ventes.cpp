#include "sales/reparation_ventes.h"

#include "common/texte.h"
#include "ledger/comptes.h"
#include "storage/contexte.h"
#include "storage/enr_article.h"
#include "storage/enr_client.h"
#include "storage/enr_don_cotisation.h"
#include "storage/enr_piece_vente.h"
#include "storage/enr_reglement.h"
#include "storage/journal_annulation.h"
#include "storage/registre.h"

#include <algorithm>
#include <cerrno>
#include <cstring>
#include <fcntl.h>
#include <filesystem>
#include <unistd.h>
#include <vector>

namespace fs = std::filesystem;

namespace {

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

// The records of one data file, read whole, with their fields read and
// patched in place at their offsets.
struct Bloc {
    std::string octets;
    std::string lus;   // the bytes as read, to write back only the records that change
    std::size_t taille = 0;
    int64_t nombre = 0;

    template <class V> V lire(int64_t n, std::size_t offset) const
    {
        V v{};
        codec::lireValeur(v, reinterpret_cast<const uint8_t*>(octets.data()) + (n - 1) * taille + offset, sizeof(V));
        return v;
    }
    template <class V> void ecrire(int64_t n, std::size_t offset, V v)
    {
        codec::ecrireValeur(v, reinterpret_cast<uint8_t*>(octets.data()) + (n - 1) * taille + offset, sizeof(V));
    }
    char* enregistrement(int64_t n) { return octets.data() + (n - 1) * taille; }
    [[nodiscard]] const char* enregistrement(int64_t n) const { return octets.data() + (n - 1) * taille; }
};

// Opens file `numero` (its count refreshed) and reads it whole; the file stays open.
Resultat charger(Contexte& ctx, int numero, Bloc& bloc)
{
    if (Resultat r = OuvrirFichier(ctx, numero)) return r;
    FichierDonnees& f = ctx.fichier(numero);
    bloc.taille = static_cast<std::size_t>(f.longueur());
    bloc.nombre = f.nombre();
    bloc.octets.clear();
    if (bloc.nombre <= 0) return std::nullopt;
    if (Resultat r = f.lireBloc(1, bloc.nombre, bloc.octets)) return r;
    bloc.lus = bloc.octets;
    return std::nullopt;
}

// Writes back each run of records that differ from what was read: a sound
// file is left untouched and a repair rewrites only what it corrects.
Resultat enregistrer(Contexte& ctx, int numero, const Bloc& bloc)
{
    const auto change = [&](int64_t n) {
        const std::size_t debut = static_cast<std::size_t>(n - 1) * bloc.taille;
        return std::memcmp(bloc.octets.data() + debut, bloc.lus.data() + debut, bloc.taille) != 0;
    };
    for (int64_t n = 1; n <= bloc.nombre;) {
        if (!change(n)) {
            ++n;
            continue;
        }
        int64_t fin = n + 1;
        while (fin <= bloc.nombre && change(fin)) ++fin;
        const std::string_view run(bloc.octets.data() + static_cast<std::size_t>(n - 1) * bloc.taille,
                                   static_cast<std::size_t>(fin - n) * bloc.taille);
        if (Resultat r = ctx.fichier(numero).ecrireBloc(n, run)) return r;
        n = fin;
    }
    return std::nullopt;
}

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
// and bank accounts); read once. A chart that cannot be read has none.
std::vector<bool> comptesDeClasse5(const Contexte& ctx)
{
    std::vector<Enr_CompteGeneral> plan;
    if (!ctx.fichier(Fic_ComptesGeneraux).estOuvert() || LirePlanComptable(ctx, plan)) return {false};
    std::vector<bool> classe5(plan.size() + 1, false);
    for (std::size_t i = 0; i < plan.size(); ++i)
        classe5[i + 1] = plan[i].Numero > 0 && std::to_string(plan[i].Numero).front() == '5';
    return classe5;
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

// ---- compaction ----
struct Compaction {
    int entetes;
    int lignes;
    const char* travailEntetes;
    const char* travailLignes;
};
constexpr Compaction kFactures{Fic_Factures, Fic_LignesFactures, "C203-FCT.$$$", "LGFCT-55.$$$"};
constexpr Compaction kCommandes{Fic_Commandes, Fic_LignesCommandes, "C203-CMD.$$$", "LGCMD-55.$$$"};

fs::path temporaire(const fs::path& chemin) { return chemin.string() + ".tmp~"; }

Erreur erreurSysteme(const fs::path& chemin, const char* operation)
{
    const std::string texte = std::strerror(errno);
    return Erreur{kMsgErreurFichier, {chemin.filename().string(), texte},
                  std::string(operation) + " " + chemin.string() + ": " + texte};
}

// Writes a whole work file (flushed to disk as the undo journals are).
Resultat ecrireTravail(const fs::path& chemin, std::string_view octets)
{
    const int fd = ::open(chemin.c_str(), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, 0644);
    if (fd < 0) return erreurSysteme(chemin, "création");
    std::size_t ecrits = 0;
    while (ecrits < octets.size()) {
        const ssize_t r = ::write(fd, octets.data() + ecrits, octets.size() - ecrits);
        if (r < 0) {
            if (errno == EINTR) continue;
            Erreur e = erreurSysteme(chemin, "écriture");
            ::close(fd);
            return e;
        }
        ecrits += static_cast<std::size_t>(r);
    }
    if (SynchronisationJournal() && ::fsync(fd) != 0) {
        Erreur e = erreurSysteme(chemin, "synchronisation");
        ::close(fd);
        return e;
    }
    ::close(fd);
    return std::nullopt;
}

Resultat renommer(const fs::path& de, const fs::path& vers)
{
    if (Resultat r = AssurerJournauxTermines()) return r;   // no roll-back may reach the new file
    if (::rename(de.c_str(), vers.c_str()) != 0) return erreurSysteme(de, "renommage");
    return std::nullopt;
}

void synchroniserDossier(const fs::path& dossier)
{
    if (!SynchronisationJournal()) return;
    const int fd = ::open(dossier.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    if (fd >= 0) {
        ::fsync(fd);
        ::close(fd);
    }
}

// The headers work file is the commit point: once it has its name, both work
// files are whole and the switch is completed, here or by the next repair.
Resultat terminer(Contexte& ctx, const Compaction& c)
{
    const fs::path lignesTravail = ctx.CheminDossier / c.travailLignes;
    const fs::path entetesTravail = ctx.CheminDossier / c.travailEntetes;
    std::error_code ec;
    fs::remove(temporaire(entetesTravail), ec);
    if (!fs::exists(entetesTravail)) {
        fs::remove(lignesTravail, ec);
        return std::nullopt;
    }
    FermerFichier(ctx, c.entetes);
    FermerFichier(ctx, c.lignes);
    if (fs::exists(lignesTravail)) {
        if (Resultat r = renommer(lignesTravail, CheminFichier(ctx, c.lignes))) return r;
        SignalerEcritureFaite(4);
    }
    if (Resultat r = renommer(entetesTravail, CheminFichier(ctx, c.entetes))) return r;
    synchroniserDossier(ctx.CheminDossier);
    SignalerEcritureFaite(5);
    return std::nullopt;
}

Resultat compacter(Contexte& ctx, const Compaction& c)
{
    if (Resultat r = terminer(ctx, c)) return r;
    Bloc entetes, lignes;
    Resultat r = charger(ctx, c.entetes, entetes);
    if (!r) r = charger(ctx, c.lignes, lignes);
    FermerFichier(ctx, c.entetes);
    FermerFichier(ctx, c.lignes);
    if (r) return r;

    std::string nouvelles;
    nouvelles.reserve(lignes.octets.size());
    int32_t n = 0;
    for (int64_t i = 1; i <= entetes.nombre; ++i) {
        // The range as far as the line file goes.
        const int64_t premiere = std::max<int64_t>(entetes.lire<int32_t>(i, kPiecePremiere), 1);
        const int64_t derniere = std::min<int64_t>(entetes.lire<int32_t>(i, kPieceDerniere), lignes.nombre);
        entetes.ecrire<int32_t>(i, kPiecePremiere, n + 1);
        for (int64_t j = premiere; j <= derniere; ++j) {
            nouvelles.append(lignes.enregistrement(j), lignes.taille);
            ++n;
        }
        entetes.ecrire<int32_t>(i, kPieceDerniere, n);
    }

    const fs::path lignesTravail = ctx.CheminDossier / c.travailLignes;
    const fs::path entetesTravail = ctx.CheminDossier / c.travailEntetes;
    if (Resultat e = ecrireTravail(lignesTravail, nouvelles)) return e;
    SignalerEcritureFaite(1);
    if (Resultat e = ecrireTravail(temporaire(entetesTravail), entetes.octets)) return e;
    SignalerEcritureFaite(2);
    synchroniserDossier(ctx.CheminDossier);
    if (Resultat e = renommer(temporaire(entetesTravail), entetesTravail)) return e;
    synchroniserDossier(ctx.CheminDossier);
    SignalerEcritureFaite(3);
    if (Resultat e = terminer(ctx, c)) return e;
    // The line count of the new file.
    if (Resultat e = OuvrirFichier(ctx, c.lignes)) return e;
    FermerFichier(ctx, c.lignes);
    return std::nullopt;
}

} // namespace

Resultat TerminerCompactionsInterrompues(Contexte& ctx)
{
    if (Resultat r = terminer(ctx, kFactures)) return r;
    return terminer(ctx, kCommandes);
}

Resultat RecalculerReglements(Contexte& ctx)
{
    if (Resultat r = TerminerCompactionsInterrompues(ctx)) return r;
    Bloc dons, versements, factures, recouvrements, commandes, acomptes, clients;
    const auto fermer = [&] {
        for (const int f : {Fic_DonsCotisations, Fic_Versements, Fic_Factures, Fic_Recouvrements, Fic_Commandes,
                            Fic_Acomptes, Fic_Clients})
            FermerFichier(ctx, f);
    };
    for (const auto& [f, b] : {std::pair{Fic_DonsCotisations, &dons}, {Fic_Versements, &versements},
                               {Fic_Factures, &factures}, {Fic_Recouvrements, &recouvrements},
                               {Fic_Commandes, &commandes}, {Fic_Acomptes, &acomptes}, {Fic_Clients, &clients}})
        if (Resultat r = charger(ctx, f, *b)) {
            fermer();
            return r;
        }
    std::vector<double> regleFactures(static_cast<std::size_t>(factures.nombre) + 1, 0.0);
    std::vector<double> soldesClients(static_cast<std::size_t>(clients.nombre) + 1, 0.0);
    std::vector<double> regleCommandes(static_cast<std::size_t>(commandes.nombre) + 1, 0.0);
    std::vector<double> regleCotisations(static_cast<std::size_t>(dons.nombre) + 1, 0.0);
    const auto client = [&](int64_t c) -> double& { return soldesClients[place(c, clients.nombre)]; };
    const std::vector<bool> classe5 = comptesDeClasse5(ctx);
    const auto deClasse5 = [&](int64_t compte) { return classe5[place(compte, int64_t(classe5.size()) - 1)]; };

    // 1. Donations and fees: paid at once, or owed by the member.
    for (int64_t i = 1; i <= dons.nombre; ++i) {
        char& immediat = dons.enregistrement(i)[kDonImmediat];
        if (immediat != 'O' && deClasse5(dons.lire<int16_t>(i, kDonComptes + 2))) immediat = 'O';
        const double montant = dons.lire<double>(i, kDonMontant);
        if (immediat == 'O') regleCotisations[static_cast<std::size_t>(i)] = montant;
        else client(dons.lire<int16_t>(i, kDonClient)) += montant;
    }
    // 2. Later payments of donations and fees.
    for (int64_t i = 1; i <= versements.nombre; ++i) {
        const int64_t don = versements.lire<int16_t>(i, kVerDon);
        const int64_t c = versements.lire<int16_t>(i, kVerClient);
        slotsDuTiers(versements, i, kVerComptes, kVerMontants, [&](double m) {
            client(c) += m;
            regleCotisations[place(don, dons.nombre)] -= m;
        });
    }
    // 3. Invoices.
    for (int64_t i = 1; i <= factures.nombre; ++i)
        client(factures.lire<int16_t>(i, kPieceClient)) += factures.lire<double>(i, kPieceTotal);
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
    paiements(recouvrements, factures, regleFactures);
    paiements(acomptes, commandes, regleCommandes);
    // 6. Orders; the deposits of a transferred order count on its invoice too.
    for (int64_t i = 1; i <= commandes.nombre; ++i) {
        const double regle = ArrondirCentimes(regleCommandes[static_cast<std::size_t>(i)]);
        commandes.ecrire<double>(i, kPieceRegle, regle);
        if (const int64_t facture = factureDeCommande(commandes, i); facture != 0)
            regleFactures[place(facture, factures.nombre)] += regle;
    }
    // 7 to 9.
    for (int64_t i = 1; i <= factures.nombre; ++i)
        factures.ecrire<double>(i, kPieceRegle, ArrondirCentimes(regleFactures[static_cast<std::size_t>(i)]));
    for (int64_t i = 1; i <= clients.nombre; ++i)
        clients.ecrire<double>(i, OffsetClient::Solde, ArrondirCentimes(soldesClients[static_cast<std::size_t>(i)]));
    for (int64_t i = 1; i <= dons.nombre; ++i)
        dons.ecrire<double>(i, kDonRegle, ArrondirCentimes(regleCotisations[static_cast<std::size_t>(i)]));

    Resultat r = enregistrer(ctx, Fic_Commandes, commandes);
    if (!r) r = enregistrer(ctx, Fic_Factures, factures);
    if (!r) r = enregistrer(ctx, Fic_Clients, clients);
    if (!r) r = enregistrer(ctx, Fic_DonsCotisations, dons);
    fermer();
    return r;
}

Resultat RecalculerStocks(Contexte& ctx)
{
    if (Resultat r = TerminerCompactionsInterrompues(ctx)) return r;
    Bloc articles, factures, lignes, mouvements;
    const auto fermer = [&] {
        for (const int f : {Fic_Articles, Fic_Factures, Fic_LignesFactures, Fic_MouvementsStock}) FermerFichier(ctx, f);
    };
    for (const auto& [f, b] : {std::pair{Fic_Articles, &articles}, {Fic_Factures, &factures},
                               {Fic_LignesFactures, &lignes}, {Fic_MouvementsStock, &mouvements}})
        if (Resultat r = charger(ctx, f, *b)) {
            fermer();
            return r;
        }
    std::vector<double> stocks(static_cast<std::size_t>(articles.nombre) + 1, 0.0);
    for (int64_t i = 1; i <= factures.nombre; ++i) {
        const int64_t premiere = std::max<int64_t>(factures.lire<int32_t>(i, kPiecePremiere), 1);
        const int64_t derniere = std::min<int64_t>(factures.lire<int32_t>(i, kPieceDerniere), lignes.nombre);
        for (int64_t j = premiere; j <= derniere; ++j)
            if (const auto a = lignes.lire<int16_t>(j, kLigneArticle); a != 0)
                stocks[place(a, articles.nombre)] -= lignes.lire<double>(j, kLigneQuantite);
    }
    for (int64_t i = 1; i <= mouvements.nombre; ++i)
        stocks[place(mouvements.lire<int16_t>(i, kMvtArticle), articles.nombre)] +=
            mouvements.lire<double>(i, kMvtQuantite);
    for (int64_t i = 1; i <= articles.nombre; ++i)
        articles.ecrire<double>(i, kArticleStock, ArrondirCentimes(stocks[static_cast<std::size_t>(i)]));
    Resultat r = enregistrer(ctx, Fic_Articles, articles);
    fermer();
    return r;
}

Resultat CompacterLignesFactures(Contexte& ctx)
{
    if (Resultat r = TerminerCompactionsInterrompues(ctx)) return r;
    return compacter(ctx, kFactures);
}

Resultat CompacterLignesCommandes(Contexte& ctx)
{
    if (Resultat r = TerminerCompactionsInterrompues(ctx)) return r;
    return compacter(ctx, kCommandes);
}
