#include "convert/conversion.h"

#include "common/dates.h"
#include "common/texte.h"
#include "common/durabilite.h"
#include "ledger/comptes.h"
#include "ledger/plan_coupe.h"
#include "storage/contexte.h"
#include "storage/controle_dossier.h"
#include "storage/dossier.h"
#include "storage/enr_ecriture.h"
#include "storage/enr_achats.h"
#include "storage/enr_dossier.h"
#include "storage/enr_dossier_commercial.h"
#include "storage/fichiers_dossier.h"
#include "storage/journal_annulation.h"
#include "storage/registre.h"
#include "storage/champ.h"

#include <cerrno>
#include <cstring>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>
#include <algorithm>
#include <array>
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

[[noreturn]] void echouerLongueur(const fs::path& chemin, std::size_t octets, int longueur)
{
    throw EchecConversion{Erreur{kMsgConversionEchouee,
                                 {chemin.filename().string(),
                                  "longueur de " + std::to_string(octets) +
                                      " octets, pas un nombre entier d'enregistrements de " +
                                      std::to_string(longueur) + " octets"},
                                 {}}};
}

// The length of a file; -1 when nothing bears its name. A status that cannot
// be read stops the conversion, naming the file: taken for a missing file, it
// would leave a file unconverted in a dossier stamped as converted.
int64_t taille(const fs::path& chemin)
{
    std::error_code ec;
    const auto t = fs::file_size(chemin, ec);
    if (!ec) return static_cast<int64_t>(t);
    if (ec == std::errc::no_such_file_or_directory) return -1;
    echouer(chemin, ec.value());
}

std::string lireTout(const fs::path& chemin)
{
    const int fd = ::open(chemin.c_str(), O_RDONLY | O_CLOEXEC);
    if (fd < 0) echouer(chemin, errno);
    struct stat etat {};
    std::string octets(::fstat(fd, &etat) == 0 && etat.st_size > 0 ? static_cast<std::size_t>(etat.st_size) : 0, '\0');
    std::size_t lus = 0;
    for (;;) {
        if (lus == octets.size()) octets.resize(octets.size() + (1 << 16));
        const ssize_t r = ::read(fd, octets.data() + lus, octets.size() - lus);
        if (r < 0 && errno == EINTR) continue;
        if (r < 0) {
            const int err = errno;
            ::close(fd);
            echouer(chemin, err);
        }
        if (r == 0) break;
        lus += static_cast<std::size_t>(r);
    }
    ::close(fd);
    octets.resize(lus);
    return octets;
}

// Writes `octets` under a temporary name beside `cible`, syncs it and renames
// it into place: the target is either its old content or the whole new one.
void ecrireParRenommage(const fs::path& cible, const std::string& octets)
{
    const fs::path temp = CheminTemporaire(cible);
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
    SynchroniserDossier(cible.parent_path());
    if (g_point) g_point(cible.filename().string());
}

void supprimer(const fs::path& chemin)
{
    if (::unlink(chemin.c_str()) != 0 && errno != ENOENT) echouer(chemin, errno);
    SynchroniserDossier(chemin.parent_path());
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
    // A tail shorter than a record is a cut file, not an older layout: the
    // old file is kept as it is rather than converted without it and deleted.
    if (octets.size() % static_cast<std::size_t>(lgA) != 0)
        echouerLongueur(cheminA, octets.size(), lgA);
    const std::size_t nombre = octets.size() / static_cast<std::size_t>(lgA);
    std::string sortie(nombre * static_cast<std::size_t>(lgN), '\0');
    for (std::size_t k = 0; k < nombre; ++k) t(k, octets.data() + k * lgA, sortie.data() + k * lgN);
    ecrireParRenommage(cheminN, sortie);
    supprimer(cheminA);
}

// Rewrites `nom` in place (through a temporary and a rename) with `t` applied
// to every record, only when that changes a byte: a repeated run writes nothing.
void reecrireSurPlace(const fs::path& dossier, const std::string& nom, int lg,
                      const std::function<void(char* enr)>& t)
{
    const fs::path chemin = dossier / nom;
    if (taille(chemin) < lg) return;
    const std::string octets = lireTout(chemin);
    std::string sortie = octets;
    const std::size_t nombre = sortie.size() / static_cast<std::size_t>(lg);
    for (std::size_t k = 0; k < nombre; ++k) t(sortie.data() + k * lg);
    if (sortie != octets) ecrireParRenommage(chemin, sortie);
}

std::string sansBlancsADroite(std::string t)
{
    while (!t.empty() && (t.back() == ' ' || t.back() == '\0')) t.pop_back();
    return t;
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

// A kind of file by its stem and record length: an older version's, from
// the list of the dossier's files, or a current one, from the registry.
struct Modele {
    Modele(const FichierAncien& a) : racine(a.racine), longueur(a.longueur) {}
    Modele(NumeroFichier n) : racine(EntreeDuRegistre(n).racine), longueur(EntreeDuRegistre(n).longueur) {}
    // Its file with that extension ("1.ABC" for year 1 of dossier ABC).
    std::string nom(const std::string& extension) const { return racine + extension; }
    std::string racine;
    int longueur;
};

void convertirVers(const fs::path& d, const Modele& a, const Modele& n, const std::string& extension,
                   const Transformation& t)
{
    convertirFichier(d, a.nom(extension), a.longueur, n.nom(extension), n.longueur, t);
}

void elargirVers(const fs::path& d, const Modele& a, const Modele& n, const std::string& extension, int pos, char r)
{
    convertirVers(d, a, n, extension, elargir(a.longueur, n.longueur, pos, r));
}

void reecrireSurPlace(const fs::path& dossier, const Modele& m, const std::string& extension,
                      const std::function<void(char* enr)>& t)
{
    reecrireSurPlace(dossier, m.nom(extension), m.longueur, t);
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
    const int64_t nombre = std::max<int64_t>(0, taille(CheminFichier(ctx, Fic_Exercices))) /
                           static_cast<int64_t>(Disposition<Enr_Exercice>::taille);
    std::vector<int> annees;
    for (int n = 1; n <= 99 && n <= nombre; ++n) {
        Enr_Exercice ex;
        // A year that cannot be read stops the conversion: its files and the next years' would stay unconverted.
        if (Resultat r = ctx.fichier(Fic_Exercices).lire(n, ex)) throw EchecConversion{*r};
        if (!EstDateValide(ex.DateFin)) break;
        annees.push_back(n);
    }
    FermerFichier(ctx, Fic_Exercices);
    for (const int n : annees) {
        const std::string fin = std::to_string(n) + "." + ctx.SuffixeDossier;
        const Modele ecritures(Fic_Ecritures), lignes80(kAncienLignes80);
        elargirVers(d, kAncienEcritures53, ecritures, fin, 49, ' ');
        // Lines get their entry's label in the same pass that widens them.
        std::string entetes;
        if (taille(d / Modele(kAncienLignes35).nom(fin)) >= 0 && taille(d / lignes80.nom(fin)) < lignes80.longueur)
            entetes = lireTout(d / ecritures.nom(fin));
        const std::size_t lgEntete = static_cast<std::size_t>(ecritures.longueur);
        const std::size_t nbEntetes = entetes.size() / lgEntete;
        convertirVers(d, kAncienLignes35, lignes80, fin, [&](std::size_t, const char* a, char* nv) {
            std::memcpy(nv, a, 35);
            std::memset(nv + 35, ' ', 45);
            int16_t ecriture = 0;
            std::memcpy(&ecriture, a, 2);
            if (ecriture >= 1 && static_cast<std::size_t>(ecriture) <= nbEntetes)
                std::memcpy(nv + 35, entetes.data() + static_cast<std::size_t>(ecriture - 1) * lgEntete + 18, 45);
        });
        if (version < 65) elargirVers(d, lignes80, Fic_LignesEcritures, fin, 32, ' ');
    }
}

struct DossierCom {
    std::string code;
    std::array<std::string, 5> modes;   // payment-mode labels
    // Slot (0-4, as the records store it) of the first mode whose label
    // contains `mot`, or -1 when none does.
    int slot(std::string_view mot) const
    {
        for (int i = 0; i < 5; ++i)
            if (TexteContientMots(modes[static_cast<std::size_t>(i)], mot)) return i;
        return -1;
    }
};

std::vector<DossierCom> dossiersCommerciaux(Contexte& ctx)
{
    std::vector<DossierCom> codes;
    if (Resultat r = OuvrirFichier(ctx, Fic_DossiersCommerciaux)) throw EchecConversion{*r};
    const int64_t nombre = std::max<int64_t>(0, taille(CheminFichier(ctx, Fic_DossiersCommerciaux))) /
                           static_cast<int64_t>(Disposition<Enr_DossierCommercial>::taille);
    for (int k = 1; k <= nombre; ++k) {
        Enr_DossierCommercial dc;
        if (Resultat r = ctx.fichier(Fic_DossiersCommerciaux).lire(k, dc)) {
            FermerFichier(ctx, Fic_DossiersCommerciaux);
            throw EchecConversion{*r};
        }
        // A code that is not a safe file-name part names no file to create or delete.
        if (!NomDeFichierSur(dc.Code)) continue;
        DossierCom d{dc.Code, {}};
        for (std::size_t i = 0; i < 5; ++i) d.modes[i] = dc.ModesReglement[i].Libelle;
        codes.push_back(d);
    }
    FermerFichier(ctx, Fic_DossiersCommerciaux);
    return codes;
}

// Adds to the chart the standard accounts of the catalogue that it lacks.
void creerComptesStandards(Contexte& ctx)
{
    if (Resultat r = OuvrirFichier(ctx, Fic_ComptesGeneraux)) throw EchecConversion{*r};
    Resultat r = CreerComptesStandards(ctx);
    FermerFichier(ctx, Fic_ComptesGeneraux);
    if (r) throw EchecConversion{*r};
}

// Rewrites record 1 of a commercial dossier's association settings through
// `maj`. An empty file stays empty: the program writes its defaults there when
// the dossier is next opened, instead of finding a record of zeros. A record
// shorter than the current one (an older version) reads its missing bytes as zeros.
void mettreAJourConfig(const fs::path& d, const std::string& code,
                       const std::function<void(Enr_ConfigAssociation&)>& maj)
{
    const fs::path chemin = d / Modele(Fic_ConfigAssociation).nom(code);
    if (taille(chemin) <= 0) return;
    const std::string octets = lireTout(chemin);
    Enr_ConfigAssociation config = lire<Enr_ConfigAssociation>(octets);
    maj(config);
    std::string sortie = octets;
    const std::string enr = ecrire(config);
    if (sortie.size() < enr.size()) sortie.resize(enr.size(), '\0');
    sortie.replace(0, enr.size(), enr);
    if (sortie != octets) ecrireParRenommage(chemin, sortie);
}

void convertirFichiersCommerciaux(Contexte& ctx, const std::vector<DossierCom>& dcs, int16_t version)
{
    const fs::path& d = ctx.CheminDossier;
    std::vector<std::string> codes;
    for (const auto& dc : dcs) codes.push_back(dc.code);
    if (version < 63) {
        for (const auto& c : codes) elargirVers(d, kAncienClients390, kAncienClients426, c, 391, ' ');
        for (const auto& c : codes)
            convertirVers(d, kAncienClients426, kAncienClients586, c, [](std::size_t, const char* a, char* n) {
                std::memcpy(n, a, 426);
                copier(a, n, 7, 427, 4);
                copier(a, n, 11, 431, 35);
                copier(a, n, 46, 466, 40);
                copier(a, n, 86, 506, 40);
                copier(a, n, 126, 546, 40);
                n[585] = '\0';
            });
        for (const auto& c : codes)
            for (const auto& [ancien, courant] :
                 {std::pair{kAncienFactures, Fic_Factures}, std::pair{kAncienCommandes, Fic_Commandes}})
                convertirVers(d, ancien, courant, c, [](std::size_t, const char* a, char* n) {
                    std::memcpy(n, a, 286);
                    copier(a, n, 9, 287, 4);
                    copier(a, n, 13, 291, 35);
                    copier(a, n, 48, 326, 40);
                    copier(a, n, 88, 366, 40);
                    copier(a, n, 128, 406, 40);
                    n[445] = '\0';
                });
        for (const auto& c : codes) elargirVers(d, kAncienClients586, kAncienClients611, c, 587, ' ');
        // Other texts of the customers: three fields of 30 become one text with TABs.
        for (const auto& c : codes) {
            const fs::path chemin = d / Modele(kAncienClients611).nom(c);
            if (taille(chemin) < kAncienClients611.longueur) continue;
            if (lireTout(chemin).substr(315, 75).find('\t') != std::string::npos) continue;
            reecrireSurPlace(d, kAncienClients611, c, [](char* e) {
                const std::string ancien(e + 270, 120);
                std::string autres = sansBlancsADroite(ancien.substr(30, 30)) + '\t' +
                                     sansBlancsADroite(ancien.substr(60, 30)) + '\t' +
                                     sansBlancsADroite(ancien.substr(90, 30));
                autres.resize(75, ' ');
                std::memcpy(e + 270, ancien.data(), 30);
                std::memset(e + 300, ' ', 15);
                std::memcpy(e + 315, autres.data(), 75);
            });
        }
        for (const auto& c : codes)
            convertirVers(d, kAncienArticles, Fic_Articles, c, [](std::size_t, const char* a, char* n) {
                std::memcpy(n, a, 81);
                std::memset(n + 83, ' ', 7);
            });
        for (const auto& c : codes) {
            elargirVers(d, kAncienLignesFactures, Fic_LignesFactures, c, 94, '\0');
            elargirVers(d, kAncienLignesCommandes, Fic_LignesCommandes, c, 94, '\0');
        }
        for (const auto& c : codes)
            convertirVers(d, kAncienClients611, Fic_Clients, c, [](std::size_t, const char* a, char* n) {
                std::memcpy(n, a, 611);
                n[611] = 'N';
            });
    }
    if (version < 65) {
        for (const auto& c : codes) elargirVers(d, kAncienRecouvrements, Fic_Recouvrements, c, 61, '\0');
        for (const auto& c : codes) elargirVers(d, kAncienAcomptes, Fic_Acomptes, c, 61, '\0');
    }
}

// Below 63 the chart receives the standard accounts it lacks, and the
// association settings their kinds of donation with the accounts and
// journals; below 64 the settings lose their e-mail and web site. Run once
// every file is in its current layout: an account given a record that a file
// of an older layout names would take over what that file names.
void mettreAJourComptesEtReglages(Contexte& ctx, const std::vector<DossierCom>& dcs, int16_t version)
{
    const fs::path& d = ctx.CheminDossier;
    if (version < 63) {
        creerComptesStandards(ctx);
        // Account and journal look-ups of the settings upgrade need the chart and the journals.
        if (Resultat r = OuvrirFichier(ctx, Fic_ComptesGeneraux)) throw EchecConversion{*r};
        if (Resultat r = OuvrirFichier(ctx, Fic_Journaux)) throw EchecConversion{*r};
        int16_t faire = 1;
        if (Resultat r = ChargerJournaux(ctx, faire)) throw EchecConversion{*r};
        for (const auto& dc : dcs)
            mettreAJourConfig(d, dc.code, [&](Enr_ConfigAssociation& c) {
                // Its accounts come from the chart and the catalogue: a read that failed rewrites nothing.
                if (Resultat r = MettreAJourConfigAssociation(ctx, dc.modes, c)) throw EchecConversion{*r};
            });
        FermerFichier(ctx, Fic_Journaux);
        FermerFichier(ctx, Fic_ComptesGeneraux);
    }
    if (version < 64)
        for (const auto& dc : dcs)
            mettreAJourConfig(d, dc.code, [](Enr_ConfigAssociation& c) {
                c.Courriel = std::string(45, ' ');
                c.SiteInternet = std::string(45, ' ');
            });
}

// Kind of payment from the old byte code; a letter already set stays.
char natureDepuisCode(char octet)
{
    if (octet == 'C' || octet == 'E' || octet == 'A') return octet;
    return octet == 1 ? 'C' : octet == 2 ? 'E' : 'A';
}

void convertirFichiersAssociation(const fs::path& d, const std::vector<DossierCom>& dcs, int16_t version)
{
    if (version < 63) {
        for (const auto& dc : dcs) {
            const std::string& c = dc.code;
            elargirVers(d, kAncienDons234, kAncienDons236, c, 235, '\0');
            convertirVers(d, kAncienDons236, kAncienDons300, c, [](std::size_t, const char* a, char* n) {
                std::memcpy(n, a, 236);
                std::memcpy(n + 236, a + 182, 22);
                std::memset(n + 258, ' ', 8);
                n[290] = 'O';
                std::memcpy(n + 291, a + 223, 8);
            });
            const int cheque = dc.slot("cheque"), espece = dc.slot("espece");
            reecrireSurPlace(d, kAncienDons300, c, [&](char* e) {
                if (e[212] == 'C' || e[212] == 'E' || e[212] == 'A') return;
                if (e[212] == 1 && cheque >= 0) e[299] = static_cast<char>(cheque);
                if (e[212] == 2 && espece >= 0) e[299] = static_cast<char>(espece);
                e[212] = natureDepuisCode(e[212]);
            });
            reecrireSurPlace(d, kAncienVersements53, c, [](char* e) { e[12] = natureDepuisCode(e[12]); });
            elargirVers(d, kAncienVersements53, kAncienVersements54, c, 14, '\0');
            reecrireSurPlace(d, kAncienVersements54, c, [&](char* e) {
                if (e[12] == 'C' && cheque >= 0) e[13] = static_cast<char>(cheque);
                if (e[12] == 'E' && espece >= 0) e[13] = static_cast<char>(espece);
            });
        }
    }
    if (version < 64)
        for (const auto& dc : dcs)
            convertirVers(d, kAncienDons300, Fic_DonsCotisations, dc.code, [](std::size_t, const char* a, char* n) {
                std::memcpy(n, a, 182);
                std::memcpy(n + 182, a + 204, 96);
            });
}

}  // namespace

Resultat MettreAJourConfigAssociation(const Contexte& ctx, const std::array<std::string, 5>& libellesModes,
                                      Enr_ConfigAssociation& c)
{
    c.ReglementImmediat.resize(6, ' ');
    c.TypesReglement.resize(5, ' ');
    if (c.ReglementImmediat[0] != 'O' && c.ReglementImmediat[0] != 'N') {
        // Settings of a version without kinds of donation: the six kinds are set up.
        for (std::size_t k = 0; k < 6; ++k) {
            c.ReglementImmediat[k] = TexteContientMots(c.LibellesTypes[k], "don") ? 'O' : 'N';
            c.Journaux[k] = 1;
            c.Secteurs[2 * k] = 1;
        }
        int16_t cheques = 0, caisse = 0, clients = 0, attente = 0;
        for (const auto& [role, compte] : {std::pair{5112, &cheques}, {53, &caisse}, {411, &clients}, {4718, &attente}})
            if (Resultat r = IndexCompteStandard(ctx, role, *compte)) return r;
        c.Comptes[0] = cheques;
        c.Comptes[2] = caisse;
        c.Comptes[6] = clients;
        c.Comptes[4] = c.Comptes[8] = c.Comptes[10] = attente;
        const int16_t ce = IndexJournal(ctx, "CE"), ca = IndexJournal(ctx, "CA");
        c.Journaux[0] = ce ? ce : 1;
        c.Journaux[1] = ca ? ca : 1;
        c.TypesReglement = "AAAAA";
    }
    if (c.ImprimerAttestation != "O" && c.ImprimerAttestation != "N") c.ImprimerAttestation = "N";
    for (std::size_t i = 0; i < 5; ++i) {
        const std::string debut = TexteSansAccents(Majuscules(libellesModes[i])).substr(0, 2);
        c.TypesReglement[i] = debut == "CH" || debut == "VI" ? 'C' : debut == "ES" ? 'E' : 'A';
    }
    return std::nullopt;
}

void DefinirPointInterruptionConversion(std::function<void(const std::string&)> point)
{
    g_point = std::move(point);
}

Resultat VersionDuFichierIdentite(const fs::path& chemin, int16_t& version)
{
    version = 0;
    std::string octets;
    bool present = false;
    if (const int err = lireContenu(chemin, octets, present)) return ErreurDisque(chemin, "lecture", err);
    if (octets.size() >= 141) std::memcpy(&version, octets.data() + 139, 2);
    return std::nullopt;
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
    if (!SuffixeValide(suffixe)) return IssueConversion::SuffixeRefuse;
    const fs::path dossier = dossierProgramme / ("S-TVB." + suffixe);
    // A folder whose status cannot be read is no missing dossier: its
    // failure is said, naming it, and nothing is converted.
    fs::file_status etatDossier;
    if (const int e = lireEtat(dossier, etatDossier, true)) {
        erreur = ErreurHP2(kHp2DossierIllisibleConversion, {dossier.filename().string(), std::strerror(e)});
        erreur->detail = "état de " + dossier.string();
        return IssueConversion::Echec;
    }
    if (!fs::is_directory(etatDossier)) return IssueConversion::SuffixeRefuse;
    Contexte ctx;
    ctx.DossierProgramme = dossierProgramme;
    ctx.SuffixeDossier = suffixe;
    ctx.CheminDossier = dossier;
    const fs::path identite = CheminFichier(ctx, Fic_IdentiteDossier);
    int64_t longueurIdentite = -1;
    try {
        longueurIdentite = taille(identite);
    } catch (const EchecConversion& e) {
        erreur = e.erreur;
        return IssueConversion::Echec;
    }
    // Only the identity of a release is converted: the current record, or the
    // old one without the data version. A cut file is refused untouched.
    if (longueurIdentite != int64_t(Disposition<Enr_IdentiteDossier>::taille) &&
        longueurIdentite != int64_t(kLongueurIdentiteSansVersion)) {
        erreur = Erreur{kMsgConversionEchouee,
                        {identite.filename().string(),
                         longueurIdentite < 0 ? std::string("fichier absent")
                                              : "longueur de " + std::to_string(longueurIdentite) + " octets"},
                        {}};
        return IssueConversion::Echec;
    }
    // An identity that cannot be read is no dossier of version 0: every file
    // would be converted again, and settings written over.
    int16_t version = 0;
    if (Resultat r = VersionDuFichierIdentite(identite, version)) {
        erreur = r;
        return IssueConversion::Echec;
    }
    if (version >= kVersionDonneesProgramme) return IssueConversion::DejaAJour;
    // Without the catalogue the standard accounts would be read as 0: convert
    // nothing. One whose status cannot be read is not known to be missing.
    const fs::path catalogue = dossierProgramme / "Messages.HP2";
    fs::file_status etatCatalogue;
    if (const int e = lireEtat(catalogue, etatCatalogue, true)) {
        erreur = Erreur{kMsgConversionEchouee, {catalogue.filename().string(), std::strerror(e)},
                        "état de " + catalogue.string()};
        return IssueConversion::Echec;
    }
    if (!fs::is_regular_file(etatCatalogue)) {
        erreur = Erreur{kMsgHp2Absent, {}, {}};
        return IssueConversion::Echec;
    }
    // Without its list of years no year would be converted, and the dossier
    // stamped as converted would open as a new one over them.
    std::optional<Dommage> perdue;
    if (Resultat r = ListeExercicesPerdue(dossier, suffixe, perdue)) {
        erreur = r;
        return IssueConversion::Echec;
    }
    if (perdue) {
        erreur = Erreur{kMsgConversionEchouee, {perdue->fichier, DecrireDommage(*perdue)}, {}};
        return IssueConversion::Echec;
    }
    // A chart cut short, as its account order and a file that names a lost
    // record show it: the standard accounts would take the lost records, and
    // the order would be rewritten over them. An order that is only damaged
    // is rebuilt at the opening.
    const auto refuserPlanCoupe = [&] {
        const int64_t comptes = std::max<int64_t>(0, taille(CheminFichier(ctx, Fic_ComptesGeneraux))) /
                                LongueurEnregistrement(Fic_ComptesGeneraux);
        std::optional<Dommage> coupe;
        if (Resultat r = ControlerPlanSelonOrdre(ctx, comptes, coupe)) throw EchecConversion{*r};
        if (coupe) throw EchecConversion{Erreur{kMsgConversionEchouee, {coupe->fichier, DecrireDommage(*coupe)}, {}}};
    };
    try {
        convertirEcritures(ctx, version);
        // The lines are in their current files; the other files that can
        // name an account, once converted, are looked at again below.
        refuserPlanCoupe();
        elargirVers(dossier, kAncienBanques, Fic_Banques, suffixe, 35, ' ');
        elargirVers(dossier, kAncienLibelles, Fic_LibellesStandards, suffixe, 31, ' ');
        const std::vector<DossierCom> dcs = dossiersCommerciaux(ctx);
        convertirFichiersCommerciaux(ctx, dcs, version);
        convertirFichiersAssociation(dossier, dcs, version);
        if (version < 65)
            for (const auto& dc : dcs)
                elargirVers(dossier, kAncienVersements54, Fic_Versements, dc.code, 55, '\0');
        for (const auto& dc : dcs) elargirVers(dossier, kAncienRecus, Fic_RecusFiscaux, dc.code, 203, ' ');
        // Every file in its current layout: the banks, customers, documents,
        // payments and donations converted since can witness a lost record,
        // before any account is made.
        refuserPlanCoupe();
        mettreAJourComptesEtReglages(ctx, dcs, version);
        // The stamp comes last, once every conversion is on disk.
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
