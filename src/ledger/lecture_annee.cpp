#include "ledger/lecture_annee.h"

#include "common/dates.h"
#include "ledger/exercice.h"
#include "storage/contexte.h"
#include "storage/registre.h"
#include "storage/vue_fichier.h"

#include <algorithm>
#include <cerrno>
#include <cstring>
#include <filesystem>

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

namespace {

// A whole file read by path in one system call into a buffer of its size; a
// missing file reads as empty.
Resultat lireSiPresent(const std::filesystem::path& chemin, std::string& octets)
{
    octets.clear();
    const int fd = ::open(chemin.c_str(), O_RDONLY | O_CLOEXEC);
    if (fd < 0) {
        if (errno == ENOENT) return std::nullopt;
        return Erreur{kMsgErreurFichier, {chemin.filename().string(), std::strerror(errno)}, std::strerror(errno)};
    }
    struct stat etat {};
    Resultat r;
    if (::fstat(fd, &etat) != 0) {
        r = Erreur{kMsgErreurFichier, {chemin.filename().string(), std::strerror(errno)}, std::strerror(errno)};
    } else {
        octets.resize(std::size_t(etat.st_size));
        std::size_t lus = 0;
        while (lus < octets.size()) {
            const ssize_t n = ::pread(fd, octets.data() + lus, octets.size() - lus, off_t(lus));
            if (n < 0 && errno == EINTR) continue;
            if (n <= 0) {
                r = Erreur{kMsgErreurFichier, {chemin.filename().string(), n < 0 ? std::strerror(errno) : "short read"},
                           n < 0 ? std::strerror(errno) : "short read"};
                break;
            }
            lus += std::size_t(n);
        }
    }
    ::close(fd);
    return r;
}

} // namespace

int16_t LectureAnnee::entier16(std::string_view octets, std::size_t rang)
{
    if (rang + 2 > octets.size()) return 0;
    const auto* p = reinterpret_cast<const unsigned char*>(octets.data()) + rang;
    return static_cast<int16_t>(static_cast<uint16_t>(p[0] | (p[1] << 8)));
}

void LectureAnnee::vider()
{
    // Cleared rather than replaced: an object read again keeps its buffers.
    m_exercice = 0;
    m_nombreEcritures = 0;
    m_ecritures.clear();
    m_lignes.clear();
    m_vueEcritures = {};
    m_vueLignes = {};
    m_gardes.clear();
    m_ordre.clear();
}

Resultat LectureAnnee::lire(const Contexte& ctx, Acces acces)
{
    vider();
    m_exercice = ctx.NumeroExercice;
    m_nombreEcritures = ctx.NombreEcritures;
    const int n = m_nombreEcritures;
    // Records 1 to `nombre` of file `f`, in place when asked and possible:
    // never while a group of writes holds changes the file does not have yet.
    const auto prendre = [&](int f, int64_t nombre, std::string& copie, std::string_view& vue) -> Resultat {
        if (acces == Acces::EnPlace && ctx.TransactionEnCours == nullptr)
            if (auto c = std::make_shared<VueFichier>();
                c->projeterDebut(ctx.fichier(f).chemin(), std::size_t(nombre) * ctx.fichier(f).longueur())) {
                vue = c->octets();
                m_gardes.push_back(std::move(c));
                return std::nullopt;
            }
        return ctx.fichier(f).lireBloc(1, nombre, copie);
    };
    std::string index;
    if (n > 0) {
        if (Resultat r = ctx.fichier(Fic_IndexEcritures).lireBloc(1, int64_t(n) * 2, index)) return r;
        if (Resultat r = prendre(Fic_Ecritures, n, m_ecritures, m_vueEcritures)) return r;
    }
    if (ctx.NombreLignesEcritures > 0)
        if (Resultat r = prendre(Fic_LignesEcritures, ctx.NombreLignesEcritures, m_lignes, m_vueLignes)) return r;
    ordonner(index, ctx.CleDebutExercice);
    return std::nullopt;
}

Resultat LectureAnnee::lireExercice(const Contexte& ctx, int exercice, Acces acces)
{
    if (exercice == ctx.NumeroExercice) return lire(ctx, acces);
    vider();
    m_exercice = exercice;
    std::string index;
    if (Resultat r = lireSiPresent(CheminFichierExercice(ctx, Fic_Ecritures, exercice), m_ecritures)) return r;
    if (Resultat r = lireSiPresent(CheminFichierExercice(ctx, Fic_LignesEcritures, exercice), m_lignes)) return r;
    if (Resultat r = lireSiPresent(CheminFichierExercice(ctx, Fic_IndexEcritures, exercice), index)) return r;
    m_ecritures.resize(m_ecritures.size() - m_ecritures.size() % kLongueurEcriture);
    m_lignes.resize(m_lignes.size() - m_lignes.size() % kLongueurLigne);
    m_nombreEcritures = int16_t(std::min<std::size_t>(m_ecritures.size() / kLongueurEcriture, INT16_MAX));
    int32_t cleDebut = 0;
    if (index.size() / 4 != std::size_t(m_nombreEcritures)) {
        // The index is rebuilt when that year is next loaded; meanwhile the
        // order is the one the rebuild would give.
        Enr_Exercice annee;
        std::string octets;
        if (Resultat r = lireSiPresent(CheminFichier(ctx, Fic_Exercices), octets)) return r;
        const std::size_t le = Disposition<Enr_Exercice>::taille;
        if (std::size_t(exercice) * le <= octets.size())
            annee = ::lire<Enr_Exercice>(std::string_view(octets).substr(std::size_t(exercice - 1) * le, le));
        cleDebut = CleDate(annee.DateDebut);
        index.clear();
    }
    ordonner(index, cleDebut);
    return std::nullopt;
}

void LectureAnnee::ordonner(const std::string& index, int32_t cleDebut)
{
    const int n = m_nombreEcritures;
    m_ordre.clear();
    m_ordre.reserve(std::size_t(std::max(n, 0)));
    if (!index.empty()) {
        for (int k = 1; k <= n; ++k) {
            const int16_t e = entier16(index, std::size_t(2 * k - 2) * 2);
            if (e < 1 || e > n) continue;   // a damaged record is passed over rather than read outside the file
            m_ordre.push_back(Entree{e, entier16(index, std::size_t(2 * e - 1) * 2)});
        }
        return;
    }
    for (int16_t e = 1; e <= n; ++e)
        m_ordre.push_back(Entree{e, int16_t(CleDate(ecriture(e).Date) - cleDebut)});
    std::stable_sort(m_ordre.begin(), m_ordre.end(),
                     [](const Entree& a, const Entree& b) { return a.decalage < b.decalage; });
}

Enr_Ecriture LectureAnnee::ecriture(int16_t e) const
{
    if (e < 1 || e > m_nombreEcritures) return Enr_Ecriture{};
    return ::lire<Enr_Ecriture>(ecritures().substr(std::size_t(e - 1) * kLongueurEcriture, kLongueurEcriture));
}

int16_t LectureAnnee::periode(int16_t e) const
{
    return e < 1 ? 0 : entier16(ecritures(), std::size_t(e - 1) * kLongueurEcriture + 8);
}

int16_t LectureAnnee::premiereLigne(int16_t e) const
{
    return e < 1 ? 0 : entier16(ecritures(), std::size_t(e - 1) * kLongueurEcriture + 63);
}

int16_t LectureAnnee::derniereLigne(int16_t e) const
{
    return e < 1 ? -1 : entier16(ecritures(), std::size_t(e - 1) * kLongueurEcriture + 65);
}

int16_t LectureAnnee::journal(int16_t e) const
{
    return e < 1 ? 0 : entier16(ecritures(), std::size_t(e - 1) * kLongueurEcriture + 16);
}

bool LectureAnnee::valide(int16_t e) const
{
    const std::size_t rang = std::size_t(e - 1) * kLongueurEcriture + 67;
    return e >= 1 && rang < ecritures().size() && ecritures()[rang] == '1';
}

Enr_LigneEcriture LectureAnnee::ligne(int32_t l) const
{
    if (l < 1 || l > nombreLignes()) return Enr_LigneEcriture{};
    return ::lire<Enr_LigneEcriture>(lignes().substr(std::size_t(l - 1) * kLongueurLigne, kLongueurLigne));
}

int16_t LectureAnnee::compteLigne(int32_t l) const
{
    if (l < 1 || l > nombreLignes()) return 0;
    return entier16(lignes(), std::size_t(l - 1) * kLongueurLigne + 2);
}

int16_t LectureAnnee::compteALigne(int32_t l) const
{
    if (l < 1 || l > nombreLignes()) return 0;
    return entier16(lignes(), std::size_t(l - 1) * kLongueurLigne + 4);
}

ExerciceTemporaire::~ExerciceTemporaire()
{
    // Reached with the year still switched only when the operation ends by
    // an exception, which the window reports as an internal error. No
    // exception leaves a destructor: one from the loading back has left no
    // year loaded (retablir), so nothing goes into the other year's files.
    if (!m_change) return;
    try {
        (void)retablir();
    } catch (...) {
    }
}

Resultat ExerciceTemporaire::charger(int16_t exercice)
{
    if (exercice == m_ctx.NumeroExercice) return std::nullopt;
    if (!m_change) m_ancien = m_ctx.NumeroExercice;
    m_change = true;
    m_ctx.NumeroExercice = exercice;
    // A loading that fails or throws half way leaves no year (ChargerExercice);
    // one refused by its checks leaves the current year's files: either way
    // retablir loads the current year back.
    return ChargerExercice(m_ctx);
}

Resultat ExerciceTemporaire::retablir()
{
    if (!m_change) return std::nullopt;
    m_change = false;
    m_ctx.NumeroExercice = m_ancien;
    // Half loaded, the year would take writes into the other year's files:
    // a failure or an exception leaves none loaded.
    Resultat r;
    try {
        r = ChargerExercice(m_ctx);
    } catch (...) {
        OublierExercice(m_ctx);
        throw;
    }
    if (r) OublierExercice(m_ctx);
    return r;
}
