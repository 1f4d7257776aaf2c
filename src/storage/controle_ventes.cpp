/*
 * Checks the stored records of the sales, association, fixed asset and budget files against field
 * ranges and the record counts of the files they point into. The whole-file functions first count
 * records from file lengths into a BornesVentes, then list the files that hold none, then run each
 * record check over its file slice by slice. Damage is appended to the caller's vector, while a
 * returned Resultat reports a disk failure or, from the last wrappers, a refusal. EtatsLus keeps
 * the first status failure, which must be looked at before the counts are relied on. The record
 * checks read raw bytes at fixed offsets, so each one tests the record length before anything
 * else.
 */
#include "storage/controle_ventes.h"

#include "common/dates.h"
#include "common/durabilite.h"
#include "storage/champ.h"
#include "storage/contexte.h"
#include "storage/controle_dossier.h"
#include "storage/dossier.h"
#include "storage/enr_article.h"
#include "storage/enr_budget.h"
#include "storage/enr_client.h"
#include "storage/enr_don_cotisation.h"
#include "storage/enr_dossier.h"
#include "storage/enr_dossier_commercial.h"
#include "storage/enr_immobilisation.h"
#include "storage/enr_piece_vente.h"
#include "storage/enr_plan.h"
#include "storage/enr_recu_fiscal.h"
#include "storage/enr_reglement.h"
#include "storage/enr_synthese.h"
#include "storage/registre.h"

#include <algorithm>
#include <bit>
#include <cerrno>
#include <cmath>
#include <fcntl.h>
#include <functional>
#include <limits>
#include <sys/stat.h>
#include <unistd.h>

namespace fs = std::filesystem;

namespace {

using Defaut = std::optional<std::string>;

// Record numbers are mostly stored on 16 signed bits, so a file they point into can use at most
// 32767 records. The line files are the exception: documents store their line numbers on 32 bits.
constexpr int64_t kMax16 = std::numeric_limits<int16_t>::max();
constexpr int64_t kMax32 = std::numeric_limits<int32_t>::max();
// The dates kept as day numbers from 30/12/1899: 01/01/0100 to 31/12/9999.
constexpr double kSerieMin = -657434.0;
// Both ends are accepted. A NaN fails each comparison in serieOuZero, so it is refused without a
// separate test.
constexpr double kSerieMax = 2958465.0;
// Damage named in one file before the check moves on to the next.
constexpr std::size_t kDommagesParFichier = 100;

// This reader and the ones below do not check the offset against the length of `o`. The caller
// must have confirmed the record size first, as the record checks do with tailleJuste.
int16_t i16(std::string_view o, std::size_t offset)
{
    return codec::lireEntier<int16_t>(reinterpret_cast<const uint8_t*>(o.data()) + offset);
}
int32_t i32(std::string_view o, std::size_t offset)
{
    return codec::lireEntier<int32_t>(reinterpret_cast<const uint8_t*>(o.data()) + offset);
}
// The double is rebuilt from its 64 stored bits, so damaged bytes can give a NaN or an infinity.
// Pass the result through montant or serieOuZero before using it.
double f64(std::string_view o, std::size_t offset)
{
    return std::bit_cast<double>(codec::lireEntier<uint64_t>(reinterpret_cast<const uint8_t*>(o.data()) + offset));
}
// The cast matters where char is signed: byte 0xFF would otherwise read as -1 and get past an
// upper-bound test such as `> 3`.
uint8_t u8(std::string_view o, std::size_t offset) { return static_cast<uint8_t>(o[offset]); }

bool toutNul(std::string_view t)
{
    return std::all_of(t.begin(), t.end(), [](char c) { return c == '\0'; });
}

// A code or a one-letter flag: printable ASCII, blanks included; never written, all 0.
bool codeSain(std::string_view t)
{
    // The zeros must fill the whole field: "A" followed by a zero byte is refused. Bytes from 0x80
    // up fail too, on the lower bound where char is signed and on the upper one where it is not.
    return toutNul(t) || std::all_of(t.begin(), t.end(), [](char c) { return c >= 0x20 && c <= 0x7E; });
}

// A DateCourte or a blank date: "  /  /  ", eight blanks or never written.
bool dateOuVide(std::string_view d)
{
    // DateStockeeOuVide knows a calendar date and the blank form with slashes; the other two tests
    // add the eight-blank and the all-zero forms. A field mixing blanks and zero bytes matches
    // neither of those two.
    return DateStockeeOuVide(d) || d.find_first_not_of(' ') == std::string_view::npos || toutNul(d);
}

// A date kept as a day number, or 0 for none.
bool serieOuZero(double v) { return v == 0.0 || (v >= kSerieMin && v <= kSerieMax); }

// The limit applies to the absolute value, so negative amounts and quantities pass. NaN and
// infinities are refused whatever the maximum.
bool montant(double v, double maximum) { return std::isfinite(v) && std::fabs(v) <= maximum; }

// A record number of another file: 0 (none) when `zero`, else from 1, up to its count.
bool lien(int64_t v, int64_t borne, bool zero = true)
{
    // A negative `borne` lifts the upper limit only; a negative number is still refused. With
    // `borne` 12, number 12 passes and 13 does not. With `borne` 0, only 0 passes, and nothing
    // does when `zero` is false: that is how a reference into an empty file gets noticed.
    return v >= (zero ? 0 : 1) && (borne < 0 || v <= borne);
}
// The fixed range 0 to 9 holds even when maxSecteurs is negative and so unchecked. With
// maxSecteurs at 4, sector 5 is refused.
bool secteur(int64_t v, const BornesVentes& b) { return v >= 0 && v <= 9 && lien(v, b.maxSecteurs); }

enum class Genre { Texte, TexteTab, Code, Date };
// One field of a record: `offset` and `largeur` count bytes in the stored layout, and `nom` is the
// text returned as the faulty field. An entry that gives no genre is checked as plain text without
// TAB.
struct Zone {
    const char* nom;
    std::size_t offset;
    std::size_t largeur;
    Genre genre = Genre::Texte;
};
// Walks the table in order and returns the first faulty zone, so the order of the entries decides
// which field is named when several are bad. The record length must be checked beforehand: substr
// throws for an offset past the end and silently shortens a zone that runs over it.
template <std::size_t N>
Defaut controlerZones(std::string_view o, const Zone (&zones)[N])
{
    for (const Zone& z : zones) {
        const std::string_view t = o.substr(z.offset, z.largeur);
        bool sain = true;
        switch (z.genre) {
        case Genre::Texte: sain = TexteStockeSain(t); break;
        case Genre::TexteTab: sain = TexteStockeSain(t, true); break;
        case Genre::Code: sain = codeSain(t); break;
        case Genre::Date: sain = dateOuVide(t); break;
        }
        if (!sain) return std::string(z.nom);
    }
    return std::nullopt;
}

// `n` amounts of 8 bytes from `offset`, each within `maximum`.
Defaut montants(std::string_view o, std::size_t offset, int n, double maximum, const char* nom)
{
    for (int k = 0; k < n; ++k)
        if (!montant(f64(o, offset + 8 * std::size_t(k)), maximum)) return std::string(nom);
    return std::nullopt;
}
// `n` record numbers of 16 bits from `offset`, each a link within `borne`.
Defaut liens(std::string_view o, std::size_t offset, int n, int64_t borne, const char* nom)
{
    for (int k = 0; k < n; ++k)
        if (!lien(i16(o, offset + 2 * std::size_t(k)), borne)) return std::string(nom);
    return std::nullopt;
}
// The sectors share one name in the result, so the damage does not tell which of the `n` was
// wrong.
Defaut secteurs(std::string_view o, std::size_t offset, int n, const BornesVentes& b)
{
    for (int k = 0; k < n; ++k)
        if (!secteur(i16(o, offset + 2 * std::size_t(k)), b)) return std::string("Secteurs");
    return std::nullopt;
}

// Compares with the stored size given by Disposition, not with sizeof(T). The fixed offsets used
// after it rely on this test.
template <class T>
bool tailleJuste(std::string_view o)
{
    return o.size() == Disposition<T>::taille;
}

// The lines PremiereLigne to DerniereLigne of a document: within its line
// file, or an empty range (DerniereLigne one below PremiereLigne) at most
// just past its end.
Defaut plageLignes(int64_t premiere, int64_t derniere, int64_t lignes)
{
    // An empty range is recognised first, since the tests below would refuse it. With 50 lines in
    // the file, 1 to 0 and 51 to 50 pass, while 52 to 51 is refused on PremiereLigne. The values
    // are 64 bits wide, so subtracting 1 from the lowest 32-bit number does not overflow.
    if (derniere == premiere - 1) {
        if (premiere < 0 || (lignes >= 0 && premiere > lignes + 1)) return std::string("PremiereLigne");
        return std::nullopt;
    }
    if (premiere < 1) return std::string("PremiereLigne");
    // With 50 lines, 48 to 50 passes and 48 to 51 is refused on DerniereLigne. A range that runs
    // backwards by more than one is also put down to DerniereLigne.
    if (derniere < premiere || (lignes >= 0 && derniere > lignes)) return std::string("DerniereLigne");
    return std::nullopt;
}

// The due date of a document; an order closed by its transfer holds "F"
// and the invoice's number instead, "F0" once deleted.
bool echeanceSaine(std::string_view e, const BornesVentes& b, FichierPieces pieces)
{
    if (dateOuVide(e)) return true;
    // The "F" form is accepted in the orders file alone; an invoice carrying it is refused.
    if (pieces != FichierPieces::Commandes || e[0] != 'F') return false;
    const std::string_view reste = e.substr(1);
    // Trailing blanks are padding and are dropped, but a blank between or before the digits is
    // refused by the loop. "F123" padded to eight characters gives 123, which must not exceed the
    // invoice count; "F0" gives 0 and passes; "F" alone is refused here. At most seven digits can
    // follow the letter, so `n` cannot overflow.
    const std::size_t fin = reste.find_last_not_of(' ');
    if (fin == std::string_view::npos) return false;
    int64_t n = 0;
    for (std::size_t k = 0; k <= fin; ++k) {
        if (reste[k] < '0' || reste[k] > '9') return false;
        n = n * 10 + (reste[k] - '0');
    }
    return lien(n, b.factures);
}

// ---- whole files ----

struct Fichier {
    // A file to check: `longueur` is the size of one record in bytes and is used as a divisor, so
    // it must not be 0. `maximum` counts records, not bytes.
    fs::path chemin;
    std::size_t longueur;
    int64_t maximum;
};

// What a check reads of the files' statuses, keeping the first that cannot
// be read: a check that met one says it, never taking the file for missing.
struct EtatsLus {
    // Once set, it makes present return false and nombre return 0 without reading anything more.
    // Those answers then mean nothing, so a caller must test `echec` after its last count and
    // before drawing conclusions from them.
    Resultat echec;

    // Whether something bears the name (false once a status failed).
    bool present(const fs::path& chemin)
    {
        bool la = false;
        if (echec) return false;
        echec = LirePresence(chemin, la, true);
        return la;
    }
    // The record count of a file from its length (0 when missing or no file).
    int64_t nombre(const fs::path& chemin, std::size_t longueur)
    {
        if (echec) return 0;
        fs::file_status etat;
        if (const int e = lireEtat(chemin, etat, true)) {
            echec = ErreurDisque(chemin, "état", e);
            return 0;
        }
        if (!fs::is_regular_file(etat)) return 0;
        std::error_code ec;
        const auto taille = fs::file_size(chemin, ec);
        if (ec) echec = ErreurDisque(chemin, "état", ec.value());
        // The division drops a partial last record: 250 bytes in records of 100 count as 2. The
        // odd length itself is left for controlerFichier to report.
        return ec ? 0 : static_cast<int64_t>(taille / longueur);
    }
};
// Caps the count at what a 16-bit record number can reach, so 40000 records give a bound of 32767.
// The cap also makes the narrowing to int harmless.
int bornee(int64_t nombre) { return static_cast<int>(std::min(nombre, kMax16)); }

Erreur erreurLecture(const fs::path& chemin)
{
    return Erreur{kMsgErreurFichier, {chemin.filename().string(), "lecture"}, "lecture " + chemin.string()};
}

// Checks a file record by record, a slice at a time, without holding it
// whole: a missing file is sound; anything but a regular file, a length
// that is no whole number of records or above `maximum` of them is damage.
// Without `controle`, the length alone. A damaged record that `expliquer`
// accounts for (it named another file instead) is not named itself.
using Explication = std::function<bool(std::string_view octets, int64_t numero)>;
// An empty Resultat means that the file could be examined, not that it is sound: damage goes to
// `dommages`, which the caller must look at. Entries are added after those already there, so one
// vector can gather several files.
Resultat controlerFichier(const Fichier& f, const ControleEnregistrement& controle, std::vector<Dommage>& dommages,
                          const Explication& expliquer = {})
{
    const std::string nom = f.chemin.filename().string();
    // A status that cannot be read says nothing of the file: the failure is said.
    fs::file_status etat;
    if (const int e = lireEtat(f.chemin, etat)) return ErreurDisque(f.chemin, "état", e);
    // A missing file adds no damage here. Its loss shows only when a record of another file points
    // into it, which controlerAvecRenvois works out.
    if (etat.type() == fs::file_type::not_found) return std::nullopt;
    fs::file_status cible;
    if (const int e = lireEtat(f.chemin, cible, true)) return ErreurDisque(f.chemin, "état", e);
    if (!fs::is_regular_file(cible)) {
        dommages.push_back({nom, 0, "ce n'est pas un fichier"});
        return std::nullopt;
    }
    const int fd = ::open(f.chemin.c_str(), O_RDONLY | O_CLOEXEC);
    if (fd < 0) return erreurLecture(f.chemin);
    struct stat st {};
    // The length is asked of the open descriptor, so it belongs to the file about to be read even
    // if the path has come to name another one since the status was taken.
    if (::fstat(fd, &st) != 0) {
        ::close(fd);
        return erreurLecture(f.chemin);
    }
    const auto taille = static_cast<uint64_t>(st.st_size);
    Resultat r;
    // A wrong length or too many records is named as damage of the whole file and its records are
    // not read, because these branches exclude the record loop. With records of 100 bytes, a file
    // of 250 bytes stops here.
    if (taille % f.longueur != 0) {
        dommages.push_back({nom, 0, "longueur de " + std::to_string(taille) +
                                        " octets, pas un nombre entier d'enregistrements"});
    } else if (int64_t(taille / f.longueur) > f.maximum) {
        dommages.push_back({nom, 0, std::to_string(taille / f.longueur) + " enregistrements, au-delà de " +
                                        std::to_string(f.maximum)});
    } else if (controle) {
        const int64_t nombre = int64_t(taille / f.longueur);
        // A slice is as many whole records as fit in 256 KiB: 2621 for records of 100 bytes. The
        // minimum of 1 keeps the loop advancing if a record were longer than a slice.
        const int64_t parTranche = std::max<int64_t>(1, (256 * 1024) / int64_t(f.longueur));
        std::string tranche;
        std::size_t trouves = 0;
        for (int64_t premier = 1; premier <= nombre && trouves < kDommagesParFichier && !r; premier += parTranche) {
            // The last slice is cut to what remains. With 3000 records and slices of 2621, the
            // second starts at record 2622 and takes 379.
            const int64_t combien = std::min(parTranche, nombre - premier + 1);
            tranche.resize(std::size_t(combien) * f.longueur);
            std::size_t lus = 0;
            // pread may return fewer bytes than asked, so reading goes on until the slice is full.
            // A signal only causes a retry. An error or an early end, as when the file is cut
            // after fstat, leaves the slice short, and that is reported as a read failure rather
            // than as damage.
            while (lus < tranche.size()) {
                const ssize_t n = ::pread(fd, tranche.data() + lus, tranche.size() - lus,
                                          off_t((premier - 1) * int64_t(f.longueur)) + off_t(lus));
                if (n < 0 && errno == EINTR) continue;
                if (n <= 0) break;
                lus += std::size_t(n);
            }
            if (lus < tranche.size()) {
                r = erreurLecture(f.chemin);
                break;
            }
            // The view is taken again for each slice, after the resize and the read, since
            // resizing may move the buffer.
            const std::string_view v(tranche);
            for (int64_t k = 0; k < combien && trouves < kDommagesParFichier; ++k) {
                const std::string_view o = v.substr(std::size_t(k) * f.longueur, f.longueur);
                // `expliquer` is called only for a refused record, and only if one was given,
                // since calling an empty std::function throws. When it returns true, the record is
                // neither named nor counted towards the limit of damages for this file. It may
                // itself append to the same vector.
                if (Defaut d = controle(o); d && !(expliquer && expliquer(o, premier + k))) {
                    dommages.push_back({nom, premier + k, *d});
                    ++trouves;
                }
            }
        }
    }
    ::close(fd);
    return r;
}

// Takes the record length from the type's stored layout. The default limit suits files addressed
// by 16-bit numbers; the line files pass kMax32 instead.
template <class T>
Fichier fichier(const fs::path& chemin, int64_t maximum = kMax16)
{
    return {chemin, Disposition<T>::taille, maximum};
}

// A file that the records point into, missing or empty: the bound of the
// record numbers into it, and whether it was named already.
struct Perdu {
    FichierPointe cible;
    // Writes a given count into the one bound of BornesVentes that belongs to this file, so the
    // caller can widen or close it without knowing which field it is.
    std::function<void(BornesVentes&, int64_t)> borner;
    bool nomme = false;
};

// The files of `b`'s bounds that hold no record, with what each may hold.
// `cheminVentes` gives the path of a sales or association file by its number.
template <class Chemin>
std::vector<Perdu> fichiersPerdus(const Contexte& ctx, const BornesVentes& b, Chemin&& cheminVentes, EtatsLus& etats)
{
    std::vector<Perdu> perdus;
    using Borner = std::function<void(BornesVentes&, int64_t)>;
    const auto voir = [&](int numero, int64_t nombre, int64_t capacite, Borner borner) {
        // A file that holds records is passed over, and so is a negative bound, which means that
        // the count is not checked. Only a count of exactly 0 can make a lost file.
        if (nombre != 0) return;
        // The chart, analytic accounts and journals belong to the ledger, so their paths come
        // straight from the context, whatever naming `cheminVentes` applies to the other files.
        const bool livre = numero == Fic_ComptesGeneraux || numero == Fic_ComptesAnalytiques || numero == Fic_Journaux;
        const fs::path p = livre ? CheminFichier(ctx, numero) : cheminVentes(numero);
        perdus.push_back({{p.filename().string(), etats.present(p), 0, capacite}, std::move(borner)});
    };
    // The capacity given here becomes the widened bound. A record number above it is still refused
    // then, and stays damage of the record that carries it.
    voir(Fic_ComptesGeneraux, b.comptesG, kMaxComptesG, [](BornesVentes& x, int64_t v) { x.comptesG = int(v); });
    voir(Fic_ComptesAnalytiques, b.comptesA, kMax16, [](BornesVentes& x, int64_t v) { x.comptesA = int(v); });
    voir(Fic_Journaux, b.journaux, kMaxJournaux, [](BornesVentes& x, int64_t v) { x.journaux = int(v); });
    voir(Fic_Clients, b.clients, kMax16, [](BornesVentes& x, int64_t v) { x.clients = int(v); });
    voir(Fic_Articles, b.articles, kMax16, [](BornesVentes& x, int64_t v) { x.articles = int(v); });
    voir(Fic_Factures, b.factures, kMax16, [](BornesVentes& x, int64_t v) { x.factures = int(v); });
    voir(Fic_Commandes, b.commandes, kMax16, [](BornesVentes& x, int64_t v) { x.commandes = int(v); });
    voir(Fic_LignesFactures, b.lignesFactures, kMax32, [](BornesVentes& x, int64_t v) { x.lignesFactures = v; });
    voir(Fic_LignesCommandes, b.lignesCommandes, kMax32, [](BornesVentes& x, int64_t v) { x.lignesCommandes = v; });
    voir(Fic_DonsCotisations, b.cotisations, kMax16, [](BornesVentes& x, int64_t v) { x.cotisations = int(v); });
    voir(Fic_RecusFiscaux, b.recusFiscaux, kMax16, [](BornesVentes& x, int64_t v) { x.recusFiscaux = int(v); });
    return perdus;
}

using ControleVentes = std::function<Defaut(std::string_view, const BornesVentes&)>;

// Checks each file against the bounds `b`. A record refused only for a
// record number into a file that is missing or empty (sound once that
// file's bound is what it may hold) shows that file lost its records: the
// file is named, once, with the first record that needs it.
Resultat controlerAvecRenvois(const std::vector<std::pair<Fichier, ControleVentes>>& fichiers, const BornesVentes& b,
                              std::vector<Perdu>& perdus, std::vector<Dommage>& dommages)
{
    // The lost files are all widened together, because one record may point into several of them
    // and would still be refused if only one were.
    BornesVentes large = b;
    for (Perdu& p : perdus) {
        p.borner(large, p.cible.capacite);
        // Named already by the ledger's records that point into it.
        p.nomme = std::any_of(dommages.begin(), dommages.end(), [&p](const Dommage& d) {
            return d.fichier == p.cible.nom && d.enregistrement == 0;
        });
    }
    for (const auto& paire : fichiers) {
        const Fichier& f = paire.first;
        const ControleVentes& controle = paire.second;
        const std::string nom = f.chemin.filename().string();
        const Explication expliquer = [&](std::string_view o, int64_t numero) {
            // A record refused even with the wide bounds has a fault of its own, so it must be
            // named itself.
            if (perdus.empty() || controle(o, large)) return false;
            for (Perdu& p : perdus) {
                // Closes one lost file at a time, with the others left wide, to find which one the
                // record needs. Take an empty client file and an invoice for client 3: the strict
                // bound 0 refuses it, the wide one accepts it, and closing clients again returns
                // "Client". The client file is then named, with that invoice as the record that
                // needs it.
                BornesVentes juste = large;
                p.borner(juste, 0);
                const Defaut champ = controle(o, juste);
                if (!champ) continue;
                if (!p.nomme) dommages.push_back(DommageFichierPointe(p.cible, nom, numero, *champ));
                p.nomme = true;
                // The record is explained even when the lost file was named earlier, so later
                // records pointing into it add no further entries.
                return true;
            }
            return false;
        };
        // The strict bounds `b` are tried first; the wide ones serve only to explain a refusal. A
        // read failure ends the run, leaving the damages found so far in the vector.
        if (Resultat r = controlerFichier(
                f, [&controle, &b](std::string_view o) { return controle(o, b); }, dommages, expliquer))
            return r;
    }
    return std::nullopt;
}

// The ledger's side of the bounds: the chart, analytic accounts and journals
// as their files stand, the sector blocks of the identity.
BornesVentes bornesDuDossier(const Contexte& ctx, EtatsLus& etats)
{
    BornesVentes b;
    b.comptesG = bornee(etats.nombre(CheminFichier(ctx, Fic_ComptesGeneraux), Disposition<Enr_CompteGeneral>::taille));
    b.comptesA =
        bornee(etats.nombre(CheminFichier(ctx, Fic_ComptesAnalytiques), Disposition<Enr_CompteAnalytique>::taille));
    b.journaux = bornee(etats.nombre(CheminFichier(ctx, Fic_Journaux), Disposition<Enr_Journal>::taille));
    std::string octets;
    std::optional<Dommage> dommage;
    // The sector count is taken only from an identity file read without failure, without damage
    // and at its exact length. Otherwise maxSecteurs keeps its starting value, and secteur still
    // holds numbers to 0 to 9.
    if (!LireFichierAControler(CheminFichier(ctx, Fic_IdentiteDossier), Disposition<Enr_IdentiteDossier>::taille,
                               octets, dommage) &&
        !dommage && octets.size() == Disposition<Enr_IdentiteDossier>::taille)
        b.maxSecteurs = lire<Enr_IdentiteDossier>(std::string_view(octets)).MaxSecteurs;
    return b;
}

} // namespace

// The length comes first, then the text zones, then the numbers, and the first fault ends the
// check. Account and sector may be 0, meaning none.
Defaut ControlerClient(std::string_view o, const BornesVentes& b)
{
    if (!tailleJuste<Enr_Client>(o)) return std::string("longueur");
    // The table leaves out byte 165, bytes 189 to 200, byte 585 and the 8 bytes from 612: these
    // hold numbers, which the tests below read. A change to the stored layout has to be carried
    // into both the table and those offsets.
    static const Zone zones[] = {
        {"Code", 0, 6},                {"Civilite", 6, 4},            {"Nom", 10, 35},
        {"Adresse1", 45, 40},          {"Adresse2", 85, 40},          {"Adresse3", 125, 40},
        {"CodePays", 166, 3},          {"NumeroTVA", 169, 20},        {"TypeClient", 201, 15},
        {"Telephones", 216, 54},       {"Courriel", 270, 45},         {"Autres", 315, 75, Genre::TexteTab},
        {"Qualite", 390, 20},          {"QualiteDu", 410, 8, Genre::Date}, {"QualiteAu", 418, 8, Genre::Date},
        {"CiviliteLivraison", 426, 4}, {"NomLivraison", 430, 35},     {"Adresse1Livraison", 465, 40},
        {"Adresse2Livraison", 505, 40}, {"Adresse3Livraison", 545, 40}, {"BanqueCheques", 586, 25},
        {"HorsListes", 611, 1, Genre::Code},
    };
    if (Defaut d = controlerZones(o, zones)) return d;
    if (u8(o, 165) > 3) return std::string("Categorie");
    if (!lien(i16(o, 189), b.comptesG)) return std::string("CompteG");
    if (!secteur(i16(o, 191), b)) return std::string("Secteur");
    if (!montant(f64(o, 193), kCumulMaxVentes)) return std::string("Solde");
    if (u8(o, 585) > 1) return std::string("AssujettiTVA");
    if (!serieOuZero(f64(o, 612))) return std::string("DateNaissance");
    return std::nullopt;
}

Defaut ControlerArticle(std::string_view o, const BornesVentes& b)
{
    if (!tailleJuste<Enr_Article>(o)) return std::string("longueur");
    static const Zone zones[] = {{"Code", 0, 8}, {"Designation", 8, 40}, {"EnVente", 83, 1, Genre::Code},
                                 {"Reserve", 84, 6}};
    if (Defaut d = controlerZones(o, zones)) return d;
    if (!montant(f64(o, 48), kMontantMaxVentes)) return std::string("PrixTTC");
    if (u8(o, 56) > 4) return std::string("CodeTVA");
    // Four 16-bit account numbers at bytes 57, 59, 61 and 63, ending just before the weight at 65.
    // Each may be 0.
    if (Defaut d = liens(o, 57, 4, b.comptesG, "Comptes")) return d;
    if (!montant(f64(o, 65), kMontantMaxVentes)) return std::string("PoidsUnitaire");
    if (!montant(f64(o, 73), kCumulMaxVentes)) return std::string("Stock");
    if (!lien(i16(o, 81), b.comptesA)) return std::string("CompteA");
    return std::nullopt;
}

// `pieces` tells which file the record comes from. It selects the line file that bounds the line
// range, and whether the due date may hold the "F" form. Passing the wrong one would measure the
// range against the other file's count.
Defaut ControlerPieceVente(std::string_view o, const BornesVentes& b, FichierPieces pieces)
{
    if (!tailleJuste<Enr_PieceVente>(o)) return std::string("longueur");
    static const Zone zones[] = {
        {"CodeClient", 2, 6},          {"Civilite", 8, 4},            {"Nom", 12, 35},
        {"Adresse1", 47, 40},          {"Adresse2", 87, 40},          {"Adresse3", 127, 40},
        {"CodePays", 168, 3},          {"NumeroTVA", 171, 20},        {"Date", 197, 8, Genre::Date},
        {"ModeReglement", 213, 12},    {"TypeClient", 249, 15},       {"TypePiece", 264, 22},
        {"CiviliteLivraison", 286, 4}, {"NomLivraison", 290, 35},     {"Adresse1Livraison", 325, 40},
        {"Adresse2Livraison", 365, 40}, {"Adresse3Livraison", 405, 40},
    };
    // A document must name a client, so 0 is refused here, unlike the account, sector and journal
    // below. With an empty client file every document fails this test, which lets the loss be
    // traced to that file.
    if (!lien(i16(o, 0), b.clients, false)) return std::string("Client");
    if (Defaut d = controlerZones(o, zones)) return d;
    if (u8(o, 167) > 3) return std::string("Categorie");
    if (!lien(i16(o, 191), b.comptesG)) return std::string("CompteG");
    if (!secteur(i16(o, 193), b)) return std::string("Secteur");
    if (!lien(i16(o, 195), b.journaux)) return std::string("Journal");
    if (!echeanceSaine(o.substr(205, 8), b, pieces)) return std::string("Echeance");
    const int64_t lignes = pieces == FichierPieces::Factures ? b.lignesFactures : b.lignesCommandes;
    if (Defaut d = plageLignes(i32(o, 225), i32(o, 229), lignes)) return d;
    if (!montant(f64(o, 233), kMontantMaxVentes)) return std::string("TotalTTC");
    if (!montant(f64(o, 241), kCumulMaxVentes)) return std::string("Regle");
    if (u8(o, 445) > 1) return std::string("AssujettiTVA");
    return std::nullopt;
}

// Serves both line files, since nothing in a line depends on whether it belongs to an invoice or
// an order. The article number may be 0, so a line can stand without one.
Defaut ControlerLignePieceVente(std::string_view o, const BornesVentes& b)
{
    if (!tailleJuste<Enr_LignePieceVente>(o)) return std::string("longueur");
    static const Zone zones[] = {{"CodeArticle", 2, 8}, {"Designation", 10, 40}};
    if (!lien(i16(o, 0), b.articles)) return std::string("Article");
    if (Defaut d = controlerZones(o, zones)) return d;
    if (!montant(f64(o, 50), kMontantMaxVentes)) return std::string("PrixTTC");
    if (!montant(f64(o, 58), kMontantMaxVentes)) return std::string("Remise");
    if (!montant(f64(o, 66), kMontantMaxVentes)) return std::string("Quantite");
    if (!montant(f64(o, 74), kMontantMaxVentes)) return std::string("TauxTVA");
    if (u8(o, 82) > 4) return std::string("CodeTVA");
    if (!lien(i16(o, 83), b.comptesG)) return std::string("CompteG");
    if (!montant(f64(o, 85), kMontantMaxVentes)) return std::string("PoidsUnitaire");
    if (!lien(i16(o, 93), b.comptesA)) return std::string("CompteA");
    return std::nullopt;
}

Defaut ControlerRecouvrement(std::string_view o, const BornesVentes& b, FichierPieces pieces)
{
    if (!tailleJuste<Enr_Recouvrement>(o)) return std::string("longueur");
    static const Zone zones[] = {{"Date", 0, 8, Genre::Date}, {"ModeReglement", 10, 12}};
    if (Defaut d = controlerZones(o, zones)) return d;
    // Every payment settles a document of its file.
    const int64_t documents = pieces == FichierPieces::Factures ? b.factures : b.commandes;
    if (!lien(i16(o, 8), documents, false)) return std::string("NumeroPiece");
    if (!lien(i16(o, 22), b.journaux)) return std::string("Journal");
    // Three accounts from byte 24, three sectors from 30 and three amounts from 36 follow one
    // another without a gap. A slot left at 0 passes all three tests.
    if (Defaut d = liens(o, 24, 3, b.comptesG, "Comptes")) return d;
    if (Defaut d = secteurs(o, 30, 3, b)) return d;
    if (Defaut d = montants(o, 36, 3, kMontantMaxVentes, "Montants")) return d;
    if (!lien(i16(o, 60), b.comptesA)) return std::string("CompteA");
    return std::nullopt;
}

Defaut ControlerMouvementStock(std::string_view o, const BornesVentes& b)
{
    if (!tailleJuste<Enr_MouvementStock>(o)) return std::string("longueur");
    static const Zone zones[] = {{"Date", 2, 8, Genre::Date}, {"Libelle", 10, 40}};
    // A stored movement always names its article.
    if (!lien(i16(o, 0), b.articles, false)) return std::string("Article");
    if (Defaut d = controlerZones(o, zones)) return d;
    // Only the size is limited, so a negative quantity is accepted.
    if (!montant(f64(o, 50), kMontantMaxVentes)) return std::string("Quantite");
    if (!montant(f64(o, 58), kMontantMaxVentes)) return std::string("CoutUnitaire");
    return std::nullopt;
}

Defaut ControlerDonCotisation(std::string_view o, const BornesVentes& b)
{
    if (!tailleJuste<Enr_DonCotisation>(o)) return std::string("longueur");
    static const Zone zones[] = {
        {"CodeClient", 2, 6},          {"Civilite", 8, 4},         {"Nom", 12, 35},
        {"Adresse1", 47, 40},          {"Adresse2", 87, 40},       {"Adresse3", 127, 40},
        {"TypeClient", 167, 15},       {"Date", 182, 8, Genre::Date}, {"TypeReglement", 190, 1, Genre::Code},
        {"BaseRecuFiscal", 209, 1, Genre::Code}, {"Libelle", 214, 30}, {"ReglementImmediat", 268, 1, Genre::Code},
    };
    // Unlike a sales document, a donation or fee may have client number 0. The receipt number
    // further on may also be 0, for none.
    if (!lien(i16(o, 0), b.clients)) return std::string("Client");
    if (Defaut d = controlerZones(o, zones)) return d;
    if (!lien(i16(o, 191), b.journaux)) return std::string("Journal");
    if (Defaut d = liens(o, 193, 2, b.comptesG, "Comptes")) return d;
    if (Defaut d = secteurs(o, 197, 2, b)) return d;
    if (!montant(f64(o, 201), kMontantMaxVentes)) return std::string("Montant");
    if (!lien(i16(o, 210), b.recusFiscaux)) return std::string("RecuFiscal");
    if (!lien(i16(o, 212), b.comptesA)) return std::string("CompteA");
    if (!serieOuZero(f64(o, 244))) return std::string("PeriodeDebut");
    if (!serieOuZero(f64(o, 252))) return std::string("PeriodeFin");
    if (!serieOuZero(f64(o, 260))) return std::string("Echeance");
    if (!montant(f64(o, 269), kCumulMaxVentes)) return std::string("Regle");
    if (u8(o, 277) > 4) return std::string("ModeReglement");
    return std::nullopt;
}

Defaut ControlerVersement(std::string_view o, const BornesVentes& b)
{
    if (!tailleJuste<Enr_Versement>(o)) return std::string("longueur");
    // This date is a day number on 8 bytes, not the eight-character text that
    // ControlerRecouvrement checks, so it goes through serieOuZero.
    if (!serieOuZero(f64(o, 0))) return std::string("Date");
    // Every later payment settles a donation or fee of file 51.
    if (!lien(i16(o, 8), b.cotisations, false)) return std::string("DonCotisation");
    if (!lien(i16(o, 10), b.clients)) return std::string("Client");
    if (!codeSain(o.substr(12, 1))) return std::string("TypeReglement");
    if (u8(o, 13) > 4) return std::string("ModeReglement");
    if (!lien(i16(o, 14), b.journaux)) return std::string("Journal");
    if (Defaut d = liens(o, 16, 3, b.comptesG, "Comptes")) return d;
    if (Defaut d = secteurs(o, 22, 3, b)) return d;
    if (Defaut d = montants(o, 28, 3, kMontantMaxVentes, "Montants")) return d;
    if (!lien(i16(o, 52), b.recusFiscaux)) return std::string("RecuFiscal");
    if (!lien(i16(o, 54), b.comptesA)) return std::string("CompteA");
    return std::nullopt;
}

Defaut ControlerImmobilisation(std::string_view o, const BornesVentes& b)
{
    if (!tailleJuste<Enr_Immobilisation>(o)) return std::string("longueur");
    static const Zone zones[] = {{"CodeImmo", 0, 8}, {"Libelle", 8, 40}, {"MiseEnService", 48, 8, Genre::Date},
                                 {"DateCession", 67, 8, Genre::Date}};
    if (Defaut d = controlerZones(o, zones)) return d;
    if (!montant(f64(o, 56), kMontantMaxVentes)) return std::string("Valeur");
    // The sign is the only test: any duration from 0 to 32767 is accepted.
    if (i16(o, 64) < 0) return std::string("DureeMois");
    if (u8(o, 66) > 4) return std::string("Etat");
    if (!lien(i16(o, 75), b.journaux)) return std::string("Journal");
    if (Defaut d = liens(o, 77, 2, b.comptesG, "Comptes")) return d;
    if (Defaut d = secteurs(o, 81, 2, b)) return d;
    if (!lien(i16(o, 85), b.comptesA)) return std::string("CompteA");
    // One hundred amounts of 8 bytes, from byte 87 to byte 886. One bad value refuses the record,
    // under a name common to them all.
    return montants(o, 87, 100, kMontantMaxVentes, "Dotations");
}

Defaut ControlerBudget(std::string_view o, const BornesVentes& b)
{
    if (!tailleJuste<Enr_Budget>(o)) return std::string("longueur");
    // "G" general, "A" analytic, "S" synthesis code, blank a free slot.
    const char type = o[0];
    // A blank or zero type is accepted, but the slot still goes through the tests below, so a free
    // slot with damaged text or amounts is reported.
    if (type != 'G' && type != 'A' && type != 'S' && type != ' ' && type != '\0') return std::string("Type");
    static const Zone zones[] = {{"Sens", 1, 1, Genre::Code}, {"CodeSynthese", 4, 3, Genre::Code}, {"Libelle", 9, 50}};
    if (Defaut d = controlerZones(o, zones)) return d;
    const int16_t compte = i16(o, 2);
    // The type decides which file the number points into: the chart for 'G', the analytic accounts
    // for 'A'. For the others the bound is -1, so 5 passes whatever the counts are, while -1 is
    // still refused.
    if (!lien(compte, type == 'G' ? b.comptesG : type == 'A' ? b.comptesA : -1)) return std::string("Compte");
    if (!secteur(i16(o, 7), b)) return std::string("Secteur");
    return montants(o, 59, 12, kMontantMaxVentes, "Montants");
}

Resultat ControlerFichiersCommerciaux(const Contexte& ctx, const std::string& code, std::vector<Dommage>& dommages)
{
    EtatsLus etats;
    // The work files of a compaction under way stand for the files they replace.
    const auto chemin = [&](int numero) {
        // The lines work file is used only while the headers work file of the same pair exists;
        // alone, it is ignored. Headers store line numbers, so a headers file must be measured
        // against the lines that go with it. If only the headers work file is there, the lines are
        // read under their usual name.
        for (const TravailCompaction& c : {kCompactionFactures, kCompactionCommandes}) {
            const fs::path entetes = ctx.CheminDossier / c.travailEntetes;
            if (!etats.present(entetes)) continue;
            if (numero == c.entetes) return entetes;
            const fs::path lignes = ctx.CheminDossier / c.travailLignes;
            if (numero == c.lignes && etats.present(lignes)) return lignes;
        }
        return CheminFichierCode(ctx, EntreeDuRegistre(numero).racine, code);
    };
    BornesVentes b = bornesDuDossier(ctx, etats);
    b.clients = bornee(etats.nombre(chemin(Fic_Clients), Disposition<Enr_Client>::taille));
    b.articles = bornee(etats.nombre(chemin(Fic_Articles), Disposition<Enr_Article>::taille));
    b.factures = bornee(etats.nombre(chemin(Fic_Factures), Disposition<Enr_PieceVente>::taille));
    b.commandes = bornee(etats.nombre(chemin(Fic_Commandes), Disposition<Enr_PieceVente>::taille));
    // The line counts are kept whole, without bornee: documents point to lines with 32-bit
    // numbers, and a cap at 32767 would refuse the documents past that line.
    b.lignesFactures = etats.nombre(chemin(Fic_LignesFactures), Disposition<Enr_LignePieceVente>::taille);
    b.lignesCommandes = etats.nombre(chemin(Fic_LignesCommandes), Disposition<Enr_LignePieceVente>::taille);
    b.cotisations = bornee(etats.nombre(chemin(Fic_DonsCotisations), Disposition<Enr_DonCotisation>::taille));
    b.recusFiscaux = bornee(etats.nombre(chemin(Fic_RecusFiscaux), Disposition<Enr_RecuFiscal>::taille));

    using F = FichierPieces;
    // Fixes the genre so that a three-argument check fits ControleVentes. Both values are captured
    // by copy, because the function returned outlives this call.
    const auto pieces = [](auto controle, F genre) {
        return ControleVentes(
            [controle, genre](std::string_view o, const BornesVentes& x) { return controle(o, x, genre); });
    };
    // The order counts: it is the order in which damages are found, so it decides which record is
    // quoted for a lost file and which damage ControlerOuvertureDossierCommercial returns.
    const std::vector<std::pair<Fichier, ControleVentes>> fichiers = {
        {fichier<Enr_Client>(chemin(Fic_Clients)), ControlerClient},
        {fichier<Enr_Article>(chemin(Fic_Articles)), ControlerArticle},
        {fichier<Enr_LignePieceVente>(chemin(Fic_LignesFactures), kMax32), ControlerLignePieceVente},
        {fichier<Enr_PieceVente>(chemin(Fic_Factures)), pieces(ControlerPieceVente, F::Factures)},
        {fichier<Enr_LignePieceVente>(chemin(Fic_LignesCommandes), kMax32), ControlerLignePieceVente},
        {fichier<Enr_PieceVente>(chemin(Fic_Commandes)), pieces(ControlerPieceVente, F::Commandes)},
        {fichier<Enr_Recouvrement>(chemin(Fic_Recouvrements)), pieces(ControlerRecouvrement, F::Factures)},
        {fichier<Enr_Recouvrement>(chemin(Fic_Acomptes)), pieces(ControlerRecouvrement, F::Commandes)},
        {fichier<Enr_MouvementStock>(chemin(Fic_MouvementsStock)), ControlerMouvementStock},
        {fichier<Enr_DonCotisation>(chemin(Fic_DonsCotisations)), ControlerDonCotisation},
        {fichier<Enr_Versement>(chemin(Fic_Versements)), ControlerVersement},
    };
    std::vector<Perdu> perdus = fichiersPerdus(ctx, b, chemin, etats);
    // Tested after fichiersPerdus, which reads statuses too, and before any record is checked.
    // Otherwise a count left at 0 by a failed status would pass for an empty file and sound
    // records would be refused.
    if (etats.echec) return etats.echec;
    if (Resultat r = controlerAvecRenvois(fichiers, b, perdus, dommages)) return r;
    // The tax receipts have no record check of their own: their length.
    return controlerFichier(fichier<Enr_RecuFiscal>(chemin(Fic_RecusFiscaux)), nullptr, dommages);
}

Resultat ControlerImmobilisationsBudgets(const Contexte& ctx, int exercice, std::vector<Dommage>& dommages)
{
    EtatsLus etats;
    const BornesVentes b = bornesDuDossier(ctx, etats);
    // These two kinds of record point only into ledger files, so the counts from bornesDuDossier
    // are enough. The assets file is one for the dossier, while the budget file is chosen by
    // `exercice`.
    std::vector<Perdu> perdus =
        fichiersPerdus(ctx, b, [&ctx](int numero) { return CheminFichier(ctx, numero); }, etats);
    if (etats.echec) return etats.echec;
    return controlerAvecRenvois(
        {{fichier<Enr_Immobilisation>(CheminFichier(ctx, Fic_Immobilisations)), ControlerImmobilisation},
         {fichier<Enr_Budget>(CheminFichierExercice(ctx, Fic_Budgets, exercice)), ControlerBudget}},
        b, perdus, dommages);
}

// Gives the code that names the files of commercial dossier `numero`. An empty Resultat with an
// empty `code` means that no usable code was found, so the caller must test `code` as well.
Resultat CodeDossierCommercial(const Contexte& ctx, int64_t numero, std::string& code)
{
    code.clear();
    std::string octets;
    std::optional<Dommage> dommage;
    constexpr std::size_t taille = Disposition<Enr_DossierCommercial>::taille;
    if (Resultat r = LireFichierAControler(CheminFichier(ctx, Fic_DossiersCommerciaux), taille * std::size_t(kMax16),
                                           octets, dommage))
        return r;
    if (dommage) return std::nullopt;
    // With no records in the list, the dossier's own suffix serves as the code, whatever `numero`
    // is.
    if (octets.empty()) {
        if (SuffixeValide(ctx.SuffixeDossier)) code = ctx.SuffixeDossier;
        return std::nullopt;
    }
    // Numbers start at 1: number 3 reads the record that begins at twice `taille`. A number
    // outside the list leaves the code empty rather than failing.
    if (numero < 1 || numero > int64_t(octets.size() / taille)) return std::nullopt;
    const std::string lu =
        lire<Enr_DossierCommercial>(std::string_view(octets).substr(std::size_t(numero - 1) * taille, taille)).Code;
    // The code goes on to build file names, so a stored one that SuffixeValide refuses is dropped.
    if (SuffixeValide(lu)) code = lu;
    return std::nullopt;
}

Resultat CodeDossierCommercialAOuvrir(const Contexte& ctx, std::string& code)
{
    code.clear();
    std::string octets;
    std::optional<Dommage> dommage;
    constexpr std::size_t taille = Disposition<Enr_IdentiteDossier>::taille;
    if (Resultat r = LireFichierAControler(CheminFichier(ctx, Fic_IdentiteDossier), taille, octets, dommage)) return r;
    if (dommage || octets.size() != taille) return std::nullopt;
    // A stored number of 0 or less is taken as the first commercial dossier.
    return CodeDossierCommercial(
        ctx, std::max<int64_t>(1, lire<Enr_IdentiteDossier>(std::string_view(octets)).DossierCommercial), code);
}

Resultat ControlerLongueursDossier(const Contexte& ctx, std::vector<Dommage>& dommages)
{
    const auto registre = [&ctx](int numero) {
        return Fichier{CheminFichier(ctx, numero), std::size_t(EntreeDuRegistre(numero).longueur), kMax16};
    };
    // These files are checked by length alone: the null check makes controlerFichier skip the
    // record loop. The documents file must stay in this list, since the early return below counts
    // on its odd length being named here.
    for (const int numero : {Fic_DocumentsSynthese, Fic_LibellesStandards, Fic_Banques, Fic_Fournisseurs,
                             Fic_ConfigAchats, Fic_FormatEtiquettes})
        if (Resultat r = controlerFichier(registre(numero), nullptr, dommages)) return r;
    // The lines of each document that the documents file holds, once it is whole.
    const fs::path documents = CheminFichier(ctx, Fic_DocumentsSynthese);
    const std::size_t longueurDocument = std::size_t(EntreeDuRegistre(Fic_DocumentsSynthese).longueur);
    // A documents file whose status cannot be read leaves its documents' lines unchecked: said.
    EtatsLus etats;
    // A record length of 1 makes the count a number of bytes, which the remainder test below
    // needs. A missing documents file gives 0 and so no line files to check.
    const int64_t documentsLus = etats.nombre(documents, 1);
    if (etats.echec) return etats.echec;
    if (documentsLus % int64_t(longueurDocument) != 0) return std::nullopt;
    // The document count decides how many line files are looked at, so it is capped before the
    // loop builds a path for each one.
    const auto nombre = std::min<int64_t>(documentsLus / int64_t(longueurDocument), kMaxDocumentsSynthese);
    for (int n = 1; n <= int(nombre); ++n)
        if (Resultat r = controlerFichier(
                Fichier{CheminLignesSynthese(ctx, n), std::size_t(LongueurEnregistrement(Fic_LignesSynthese)), kMax16},
                nullptr, dommages))
            return r;
    return std::nullopt;
}

Resultat ControlerFichiersAnnexes(const Contexte& ctx, int exercice, std::vector<Dommage>& dommages)
{
    std::string code;
    if (Resultat r = CodeDossierCommercialAOuvrir(ctx, code)) return r;
    // Without a usable code the sales files cannot be named, so they are skipped and the other
    // checks still run. The same vector goes through all of them, which lets controlerAvecRenvois
    // see that a lost ledger file was already named.
    if (!code.empty())
        if (Resultat r = ControlerFichiersCommerciaux(ctx, code, dommages)) return r;
    if (Resultat r = ControlerImmobilisationsBudgets(ctx, exercice, dommages)) return r;
    return ControlerLongueursDossier(ctx, dommages);
}

// Runs the full check but returns only the first damage as the refusal. A disk failure takes
// precedence over any damage found before it.
Resultat ControlerOuvertureDossierCommercial(const Contexte& ctx, const std::string& code)
{
    std::vector<Dommage> dommages;
    if (Resultat r = ControlerFichiersCommerciaux(ctx, code, dommages)) return r;
    if (!dommages.empty()) return ErreurDommage(dommages.front());
    return std::nullopt;
}

// Takes the bounds from the counts held in the context instead of reading file lengths, for
// checking records while the dossier is open. It is only as current as those counts.
BornesVentes BornesVentesOuvertes(const Contexte& ctx)
{
    BornesVentes b;
    b.comptesG = ctx.NombreComptesG;
    b.comptesA = ctx.NombreComptesA;
    b.journaux = ctx.NombreJournaux;
    b.maxSecteurs = ctx.DossierCourant.MaxSecteurs;
    b.clients = ctx.NombreClients;
    b.articles = ctx.NombreArticles;
    b.factures = ctx.NombreFactures;
    b.commandes = ctx.NombreCommandes;
    b.lignesFactures = ctx.NombreLignesFactures;
    b.lignesCommandes = ctx.NombreLignesCommandes;
    b.cotisations = ctx.NombreCotisations;
    b.recusFiscaux = ctx.NombreRecusFiscaux;
    return b;
}

// Turns the answer of a record check into an error naming the file and record. An absent field
// passes through as success, so a check's result can be handed over directly.
Resultat RefusEnregistrement(const fs::path& fichier, int64_t numero, const std::optional<std::string>& champ)
{
    if (!champ) return std::nullopt;
    return ErreurDommage({fichier.filename().string(), numero, *champ});
}
