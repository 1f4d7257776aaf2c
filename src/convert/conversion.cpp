#include "convert/conversion.h"

#include "common/dates.h"
#include "common/texte.h"
#include "storage/contexte.h"
#include "storage/dossier.h"
#include "storage/enr_ecriture.h"
#include "storage/enr_dossier.h"
#include "storage/enr_dossier_commercial.h"
#include "storage/registre.h"

#include <cerrno>
#include <cstring>
#include <fcntl.h>
#include <fstream>
#include <unistd.h>
#include <vector>

namespace fs = std::filesystem;

namespace {

std::function<void(const std::string&)> g_point;

// Carries a failure out of the nested steps: the run stops at the first one.
struct EchecConversion {
    Erreur erreur;
};

[[noreturn]] void echouer(const fs::path& chemin, int err)
{
    throw EchecConversion{Erreur{kMsgConversionEchouee, {chemin.filename().string(), std::strerror(err)}, {}}};
}

int64_t taille(const fs::path& chemin)
{
    std::error_code ec;
    const auto t = fs::file_size(chemin, ec);
    return ec ? -1 : static_cast<int64_t>(t);
}

std::string lireTout(const fs::path& chemin)
{
    std::ifstream f(chemin, std::ios::binary);
    if (!f) echouer(chemin, errno ? errno : EIO);
    std::string octets((std::istreambuf_iterator<char>(f)), std::istreambuf_iterator<char>());
    if (f.bad()) echouer(chemin, EIO);
    return octets;
}

void synchroniserDossier(const fs::path& dossier)
{
    const int fd = ::open(dossier.c_str(), O_RDONLY | O_DIRECTORY);
    if (fd >= 0) {
        ::fsync(fd);
        ::close(fd);
    }
}

// Writes `octets` under a temporary name beside `cible`, syncs it and renames
// it into place: the target is either its old content or the whole new one.
void ecrireParRenommage(const fs::path& cible, const std::string& octets)
{
    const fs::path temp = cible.parent_path() / (cible.filename().string() + ".tmp");
    const int fd = ::open(temp.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0644);
    if (fd < 0) echouer(cible, errno);
    std::size_t fait = 0;
    while (fait < octets.size()) {
        const ssize_t n = ::write(fd, octets.data() + fait, octets.size() - fait);
        if (n < 0) {
            if (errno == EINTR) continue;
            const int err = errno;
            ::close(fd);
            ::unlink(temp.c_str());
            echouer(cible, err);
        }
        fait += static_cast<std::size_t>(n);
    }
    if (::fsync(fd) != 0 || ::close(fd) != 0) {
        const int err = errno;
        ::unlink(temp.c_str());
        echouer(cible, err);
    }
    if (::rename(temp.c_str(), cible.c_str()) != 0) {
        const int err = errno;
        ::unlink(temp.c_str());
        echouer(cible, err);
    }
    synchroniserDossier(cible.parent_path());
    if (g_point) g_point(cible.filename().string());
}

void supprimer(const fs::path& chemin)
{
    if (::unlink(chemin.c_str()) != 0 && errno != ENOENT) echouer(chemin, errno);
    synchroniserDossier(chemin.parent_path());
}

using Transformation = std::function<void(std::size_t k, const char* ancien, char* nouveau)>;

// Copies each record of `ancien` into a record of `nouveau` through `t`, when
// the new file holds no record and the old one exists; then deletes the old.
// A missing old file leaves an empty new file, as the program expects.
void convertirFichier(const fs::path& dossier, const std::string& ancien, int lgA, const std::string& nouveau,
                      int lgN, const Transformation& t)
{
    const fs::path cheminA = dossier / ancien;
    const fs::path cheminN = dossier / nouveau;
    const int64_t tailleN = taille(cheminN);
    const bool ancienExiste = taille(cheminA) >= 0;
    if (tailleN >= lgN) {
        // Both files found: the conversion finished but the old file was not yet deleted.
        if (ancienExiste) supprimer(cheminA);
        return;
    }
    if (!ancienExiste) {
        if (tailleN < 0) ecrireParRenommage(cheminN, {});
        return;
    }
    const std::string octets = lireTout(cheminA);
    const std::size_t nombre = octets.size() / static_cast<std::size_t>(lgA);
    std::string sortie(nombre * static_cast<std::size_t>(lgN), '\0');
    for (std::size_t k = 0; k < nombre; ++k) t(k, octets.data() + k * lgA, sortie.data() + k * lgN);
    ecrireParRenommage(cheminN, sortie);
    supprimer(cheminA);
}

Transformation elargir(int lgA, int lgN, int position, char remplissage)
{
    return [=](std::size_t, const char* a, char* n) {
        const int avant = position - 1;
        std::memcpy(n, a, static_cast<std::size_t>(avant));
        std::memset(n + avant, remplissage, static_cast<std::size_t>(lgN - lgA));
        std::memcpy(n + avant + (lgN - lgA), a + avant, static_cast<std::size_t>(lgA - avant));
    };
}

void elargirFichier(const fs::path& d, const std::string& a, int lgA, const std::string& n, int lgN, int pos, char r)
{
    convertirFichier(d, a, lgA, n, lgN, elargir(lgA, lgN, pos, r));
}

// Copies old bytes [de, de+n) (1-based) to new position `a` (1-based).
void copier(const char* ancien, char* nouveau, int de, int a, int n)
{
    std::memcpy(nouveau + a - 1, ancien + de - 1, static_cast<std::size_t>(n));
}

void convertirEcritures(Contexte& ctx, int16_t version)
{
    const fs::path& d = ctx.CheminDossier;
    if (Resultat r = OuvrirFichier(ctx, Fic_Exercices)) throw EchecConversion{*r};
    const int32_t nombre = NombreEnregistrements(ctx, Fic_Exercices);
    std::vector<int> annees;
    for (int n = 1; n <= 99 && n <= nombre; ++n) {
        Enr_Exercice ex;
        if (ctx.fichier(Fic_Exercices).lire(n, ex) || !EstDateValide(ex.DateFin)) break;
        annees.push_back(n);
    }
    FermerFichier(ctx, Fic_Exercices);
    for (const int n : annees) {
        const std::string fin = std::to_string(n) + "." + ctx.SuffixeDossier;
        elargirFichier(d, "S-TVB1" + fin, 53, "ECR6-" + fin, 68, 49, ' ');
        // Lines get their entry's label in the same pass that widens them.
        std::string entetes;
        if (taille(d / ("S-TVB2" + fin)) >= 0 && taille(d / ("LGN61-" + fin)) < 80) entetes = lireTout(d / ("ECR6-" + fin));
        const std::size_t nbEntetes = entetes.size() / 68;
        convertirFichier(d, "S-TVB2" + fin, 35, "LGN61-" + fin, 80, [&](std::size_t, const char* a, char* nv) {
            std::memcpy(nv, a, 35);
            std::memset(nv + 35, ' ', 45);
            int16_t ecriture = 0;
            std::memcpy(&ecriture, a, 2);
            if (ecriture >= 1 && static_cast<std::size_t>(ecriture) <= nbEntetes)
                std::memcpy(nv + 35, entetes.data() + (ecriture - 1) * 68 + 18, 45);
        });
        if (version < 65) elargirFichier(d, "LGN61-" + fin, 80, "LGN70-" + fin, 82, 32, ' ');
    }
}

std::vector<std::string> codesCommerciaux(Contexte& ctx)
{
    std::vector<std::string> codes;
    if (Resultat r = OuvrirFichier(ctx, Fic_DossiersCommerciaux)) throw EchecConversion{*r};
    const int32_t nombre = NombreEnregistrements(ctx, Fic_DossiersCommerciaux);
    for (int k = 1; k <= nombre; ++k) {
        Enr_DossierCommercial dc;
        if (Resultat r = ctx.fichier(Fic_DossiersCommerciaux).lire(k, dc)) {
            FermerFichier(ctx, Fic_DossiersCommerciaux);
            throw EchecConversion{*r};
        }
        // A code that is not a safe file-name part names no file to create or delete.
        if (NomDeFichierSur(dc.Code)) codes.push_back(dc.Code);
    }
    FermerFichier(ctx, Fic_DossiersCommerciaux);
    return codes;
}

void convertirFichiersCommerciaux(const fs::path& d, const std::vector<std::string>& codes, int16_t version)
{
    if (version < 63) {
        for (const auto& c : codes) elargirFichier(d, "C995_CLI." + c, 390, "C202_CLI." + c, 426, 391, ' ');
        for (const auto& c : codes)
            convertirFichier(d, "C202_CLI." + c, 426, "C203_CLI." + c, 586, [](std::size_t, const char* a, char* n) {
                std::memcpy(n, a, 426);
                copier(a, n, 7, 427, 4);
                copier(a, n, 11, 431, 35);
                copier(a, n, 46, 466, 40);
                copier(a, n, 86, 506, 40);
                copier(a, n, 126, 546, 40);
                n[585] = '\0';
            });
        for (const auto& c : codes)
            for (const char* stem : {"FCT.", "CMD."})
                convertirFichier(d, std::string("C994_") + stem + c, 286, std::string("C203_") + stem + c, 446,
                                 [](std::size_t, const char* a, char* n) {
                                     std::memcpy(n, a, 286);
                                     copier(a, n, 9, 287, 4);
                                     copier(a, n, 13, 291, 35);
                                     copier(a, n, 48, 326, 40);
                                     copier(a, n, 88, 366, 40);
                                     copier(a, n, 128, 406, 40);
                                     n[445] = '\0';
                                 });
        for (const auto& c : codes) elargirFichier(d, "C203_CLI." + c, 586, "C204_CLI." + c, 611, 587, ' ');
        for (const auto& c : codes)
            convertirFichier(d, "C992_ART." + c, 81, "ARTIC_55." + c, 90, [](std::size_t, const char* a, char* n) {
                std::memcpy(n, a, 81);
                std::memset(n + 83, ' ', 7);
            });
        for (const auto& c : codes) {
            elargirFichier(d, "C983_LFT." + c, 93, "LGFCT_55." + c, 95, 94, '\0');
            elargirFichier(d, "C991_LCM." + c, 93, "LGCMD_55." + c, 95, 94, '\0');
        }
        for (const auto& c : codes)
            convertirFichier(d, "C204_CLI." + c, 611, "CLIEN_55." + c, 620, [](std::size_t, const char* a, char* n) {
                std::memcpy(n, a, 611);
                n[611] = 'N';
            });
    }
    if (version < 65) {
        for (const auto& c : codes) elargirFichier(d, "C983_REC." + c, 60, "RECOU_70." + c, 62, 61, '\0');
        for (const auto& c : codes) elargirFichier(d, "C991_ACP." + c, 60, "ACOMP_70." + c, 62, 61, '\0');
    }
}

}  // namespace

void DefinirPointInterruptionConversion(std::function<void(const std::string&)> point)
{
    g_point = std::move(point);
}

int16_t VersionDuFichierIdentite(const fs::path& chemin)
{
    std::ifstream f(chemin, std::ios::binary);
    char octets[141];
    if (!f || !f.read(octets, 141)) return 0;
    int16_t v = 0;
    std::memcpy(&v, octets + 139, 2);
    return v;
}

Resultat ElargirEnregistrements(const fs::path& dossier, const std::string& ancien, int lgAncien,
                                const std::string& nouveau, int lgNouveau, int position, char remplissage)
{
    try {
        elargirFichier(dossier, ancien, lgAncien, nouveau, lgNouveau, position, remplissage);
    } catch (const EchecConversion& e) {
        return e.erreur;
    }
    return std::nullopt;
}

IssueConversion ConvertirDossier(const fs::path& dossierProgramme, const std::string& suffixe, Resultat& erreur)
{
    erreur.reset();
    const fs::path dossier = dossierProgramme / ("S-TVB." + suffixe);
    std::error_code ec;
    if (!SuffixeValide(suffixe) || !fs::is_directory(dossier, ec)) return IssueConversion::SuffixeRefuse;
    Contexte ctx;
    ctx.DossierProgramme = dossierProgramme;
    ctx.SuffixeDossier = suffixe;
    ctx.CheminDossier = dossier;
    const int16_t version = VersionDuFichierIdentite(CheminFichier(ctx, Fic_IdentiteDossier));
    if (version >= kVersionDonneesProgramme) return IssueConversion::DejaAJour;
    // Without the catalogue the standard accounts would be read as 0: convert nothing.
    if (!fs::is_regular_file(dossierProgramme / "Messages.HP2", ec)) {
        erreur = Erreur{kMsgHp2Absent, {}, {}};
        return IssueConversion::Echec;
    }
    try {
        convertirEcritures(ctx, version);
        elargirFichier(dossier, "C204_BNQ." + suffixe, 219, "BANQUE_6." + suffixe, 234, 35, ' ');
        elargirFichier(dossier, "C201_LIB." + suffixe, 78, "LIB_STD6." + suffixe, 93, 31, ' ');
        const std::vector<std::string> codes = codesCommerciaux(ctx);
        convertirFichiersCommerciaux(dossier, codes, version);
        if (version < 65)
            for (const auto& c : codes) elargirFichier(dossier, "VERST_63." + c, 54, "VERST_70." + c, 56, 55, '\0');
        for (const auto& c : codes) elargirFichier(dossier, "C201_RFI." + c, 202, "RFISC_56." + c, 250, 203, ' ');
        // The stamp comes last, once every conversion is on disk.
        const fs::path identite = CheminFichier(ctx, Fic_IdentiteDossier);
        std::string enr = lireTout(identite);
        if (enr.size() < 141) enr.resize(141, '\0');
        const int16_t v = kVersionDonneesProgramme;
        std::memcpy(enr.data() + 139, &v, 2);
        ecrireParRenommage(identite, enr);
    } catch (const EchecConversion& e) {
        erreur = e.erreur;
        return IssueConversion::Echec;
    }
    return IssueConversion::Convertie;
}
