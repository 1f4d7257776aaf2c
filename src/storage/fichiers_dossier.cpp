#include "storage/fichiers_dossier.h"

#include "storage/contexte.h"
#include "storage/dossier.h"
#include "storage/enr_dossier.h"
#include "storage/registre.h"

#include <algorithm>
#include <cctype>
#include <iterator>
#include <optional>

namespace {

// Files counted in 16 bits hold at most this many records.
constexpr std::uintmax_t kMaxEnregistrements = 32767;
// The lines of synthesis documents "00" to "99" ("S-TVBS" and two digits).
constexpr std::uint64_t kFichiersLignesSynthese = 100;
// Texts of a commercial dossier kept under its code (letters, input masks).
constexpr const char* kTextesCommerciaux[] = {"Relances.", "RELCOTIS.", "MASQU_62.", "RF_TEXTE.", "AT_TEXTE."};
// Files of the dossier outside the registry: the notes archive, the undo
// journal, the renames of imported files that wait for their file.
constexpr const char* kAutresFichiersDossier[] = {"NOTES_61.", "S-TVB_AN.", "S-TVB_RE."};
// Every customer code of a commercial dossier may have its notes file, and
// so may a record not yet saved (" - New.txt").
constexpr std::uint64_t kNotesParDossierCommercial = kMaxEnregistrements + 1;

std::string majuscules(std::string_view s)
{
    std::string m(s);
    std::transform(m.begin(), m.end(), m.begin(), [](unsigned char c) { return char(std::toupper(c)); });
    return m;
}

std::uintmax_t selonRegistre(int numero)
{
    const EntreeRegistre e = EntreeDuRegistre(numero);
    if (e.genre == GenreFichier::TexteListe) return kTailleMaxTexteDossier;
    switch (numero) {
    case Fic_IdentiteDossier: return std::uintmax_t(e.longueur);              // record 1 only
    case Fic_Exercices: return std::uintmax_t(e.longueur) * kNombreExercices;  // 99 slots
    case Fic_IndexEcritures: return 2 * std::uintmax_t(e.longueur) * kMaxEnregistrements;   // 2 records an entry
    case Fic_SoldesGeneraux:
    case Fic_SoldesAnalytiques: return std::uintmax_t(e.longueur) * kMaxEnregistrements * 30 * 10;
    case Fic_LignesFactures:
    case Fic_LignesCommandes: return kTailleMaxFichierDossier;   // counted in 32 bits
    default: return std::uintmax_t(e.longueur) * kMaxEnregistrements;
    }
}

// The registry's numbers that name a file of the dossier folder.
bool dansLeDossier(int numero)
{
    return EntreeDuRegistre(numero).genre != GenreFichier::Aucun && numero != Fic_MessagesHP1;
}

std::uintmax_t taille(const FichierAncien& a)
{
    return a.compte32 ? kTailleMaxFichierDossier : std::uintmax_t(a.longueur) * kMaxEnregistrements;
}

// The year of a yearly name: "1" to "99", no leading zero.
bool anneeValide(std::string_view annee)
{
    if (annee.empty() || annee.size() > 2 || annee[0] == '0') return false;
    return std::all_of(annee.begin(), annee.end(), [](char c) { return c >= '0' && c <= '9'; });
}

// `racine` (a stem with its final dot) is `debut`, a year and a dot.
bool estAnnuel(std::string_view racine, std::string_view debut)
{
    return racine.size() > debut.size() && racine.starts_with(debut) &&
           anneeValide(racine.substr(debut.size(), racine.size() - debut.size() - 1));
}

// Working files of the program, in capitals: the optimisation's and
// compaction's work files, the printed document shown by the viewers, the
// mark of balances to rebuild, the temporaries of every rewrite and copy
// (the notes archive being packed and the notes being unpacked among them:
// "NOTES_61.<suffix>." and anything ending "~"), and the backup's own zip,
// built in the folder and replaced at the next one.
bool fichierDeTravail(const std::string& m, std::string_view suffixe)
{
    if (m == "PIECE_VENTE.VSP" || m == "SOLDES_A_RECALCULER" || m.ends_with(".$$$") || m.ends_with(".TMP") ||
        m.ends_with("~") || m == "S-TVB." + std::string(suffixe) + ".ZIP")
        return true;
    const std::string fin = "." + std::string(suffixe);
    if (!m.ends_with(fin)) return false;
    const std::string_view racine = std::string_view(m).substr(0, m.size() - fin.size() + 1);
    return estAnnuel(racine, "LGN6") || estAnnuel(racine, "ECR6");
}

std::optional<FichierDossier> donnees(std::uintmax_t tailleMax)
{
    return FichierDossier{GenreFichierDossier::Donnees, tailleMax};
}

// A file named by a commercial code: the registry's, an older version's, or a text.
std::optional<FichierDossier> fichierCommercial(const std::string& racine)
{
    for (int n = 1; n <= kMaxNumeroFichier; ++n) {
        const EntreeRegistre e = EntreeDuRegistre(n);
        if (dansLeDossier(n) && e.codeCommercial && racine == e.racine) return donnees(selonRegistre(n));
    }
    for (const FichierAncien& a : kFichiersAnciens)
        if (a.portee == PorteeFichier::Commercial && racine == a.racine) return donnees(taille(a));
    for (const char* t : kTextesCommerciaux)
        if (racine == t) return donnees(kTailleMaxTexteDossier);
    return std::nullopt;
}

// A file named by the dossier suffix, yearly or not.
std::optional<FichierDossier> fichierDuSuffixe(const std::string& racine)
{
    for (int n = 1; n <= kMaxNumeroFichier; ++n) {
        const EntreeRegistre e = EntreeDuRegistre(n);
        if (!dansLeDossier(n) || e.codeCommercial) continue;
        if (e.annuel ? estAnnuel(racine, e.racine) : racine == e.racine) return donnees(selonRegistre(n));
    }
    for (const FichierAncien& a : kFichiersAnciens) {
        if (a.portee == PorteeFichier::Commercial) continue;
        if (a.portee == PorteeFichier::Exercice ? estAnnuel(racine, a.racine) : racine == a.racine)
            return donnees(taille(a));
    }
    if (racine.size() == 9 && racine.starts_with("S-TVBS") && std::isdigit((unsigned char)racine[6]) &&
        std::isdigit((unsigned char)racine[7]))
        return donnees(std::uintmax_t(LongueurEnregistrement(Fic_LignesSynthese)) * kMaxEnregistrements);
    for (const char* autre : kAutresFichiersDossier)
        if (racine == autre) return donnees(kTailleMaxFichierDossier);
    return std::nullopt;
}

} // namespace

FichierDossier FichierDuDossier(std::string_view nom, std::string_view suffixe)
{
    const std::string m = majuscules(nom);
    // The balance files as the backup has always left them out: every name so begun.
    if (m.starts_with("S-TVBG") || m.starts_with("S-TVBA")) return {GenreFichierDossier::Soldes, 0};
    if (fichierDeTravail(m, suffixe)) return {GenreFichierDossier::Travail, 0};
    if (m.size() > 4 && m.ends_with(".TXT")) return *donnees(kTailleMaxTexteDossier);
    const FichierDossier etranger{GenreFichierDossier::Etranger, kTailleMaxFichierDossier};
    const std::size_t point = nom.rfind('.');
    if (point == std::string_view::npos) return etranger;
    const std::string racine(nom.substr(0, point + 1));   // stem with its dot
    const std::string_view extension = nom.substr(point + 1);
    // The first commercial dossier's code is the dossier suffix.
    if (SuffixeValide(extension))
        if (const std::optional<FichierDossier> f = fichierCommercial(racine)) return *f;
    if (extension == suffixe)
        if (const std::optional<FichierDossier> f = fichierDuSuffixe(racine)) return *f;
    return etranger;
}

bool EstFichierAnnuel(std::string_view nom, std::string_view suffixe)
{
    const std::size_t point = nom.rfind('.');
    if (point == std::string_view::npos || nom.substr(point + 1) != suffixe) return false;
    const std::string racine(nom.substr(0, point + 1));
    for (int n = 1; n <= kMaxNumeroFichier; ++n) {
        const EntreeRegistre e = EntreeDuRegistre(n);
        if (dansLeDossier(n) && e.annuel && estAnnuel(racine, e.racine)) return true;
    }
    return std::any_of(std::begin(kFichiersAnciens), std::end(kFichiersAnciens), [&](const FichierAncien& a) {
        return a.portee == PorteeFichier::Exercice && estAnnuel(racine, a.racine);
    });
}

std::uint64_t DossiersCommerciauxSelonTaille(std::uintmax_t octets)
{
    const std::uintmax_t longueur = std::uintmax_t(EntreeDuRegistre(Fic_DossiersCommerciaux).longueur);
    return std::max<std::uint64_t>(1, (octets + longueur - 1) / longueur);
}

std::uint64_t MaxFichiersDossier(std::uint64_t dossiersCommerciaux)
{
    std::uint64_t parDossier = kFichiersLignesSynthese + std::size(kAutresFichiersDossier);
    std::uint64_t parExercice = 0;
    std::uint64_t parCommercial = std::size(kTextesCommerciaux) + kNotesParDossierCommercial;
    const auto compter = [&](PorteeFichier p) {
        (p == PorteeFichier::Commercial ? parCommercial : p == PorteeFichier::Exercice ? parExercice : parDossier) += 1;
    };
    for (int n = 1; n <= kMaxNumeroFichier; ++n) {
        const EntreeRegistre e = EntreeDuRegistre(n);
        if (dansLeDossier(n))
            compter(e.codeCommercial ? PorteeFichier::Commercial : e.annuel ? PorteeFichier::Exercice : PorteeFichier::Dossier);
    }
    for (const FichierAncien& a : kFichiersAnciens) compter(a.portee);
    return parDossier + parExercice * kNombreExercices + parCommercial * dossiersCommerciaux;
}

std::filesystem::path CheminTemporaire(const std::filesystem::path& cible)
{
    return cible.parent_path() / (cible.filename().string() + ".tmp");
}
