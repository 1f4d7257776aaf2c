#include "storage/fichiers_dossier.h"

#include "storage/dossier.h"
#include "storage/registre.h"

#include <algorithm>
#include <cctype>

namespace {

// Files counted in 16 bits hold at most this many records.
constexpr std::uintmax_t kMaxEnregistrements = 32767;

struct Racine {
    const char* racine;
    std::uintmax_t tailleMax;
};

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

// Stems of the older versions that the conversion reads (record lengths).
constexpr Racine kAnciennesAnnuelles[] = {{"S-TVB1", 53}, {"S-TVB2", 35}, {"LGN61-", 80}};
constexpr Racine kAnciennesDossier[] = {{"C204_BNQ.", 219}, {"C201_LIB.", 78}};
constexpr Racine kAnciennesCommerciales[] = {
    {"C995_CLI.", 390}, {"C202_CLI.", 426}, {"C203_CLI.", 586}, {"C204_CLI.", 611}, {"C994_FCT.", 286},
    {"C994_CMD.", 286}, {"C992_ART.", 81},  {"C983_LFT.", 0},   {"C991_LCM.", 0},   {"C983_REC.", 60},
    {"C991_ACP.", 60},  {"C201_DNM.", 234}, {"C202_DNM.", 236}, {"COTIS_55.", 300}, {"VERST_55.", 53},
    {"VERST_63.", 54},  {"C201_RFI.", 202},
};
// Texts of a commercial dossier kept under its code (letters, input masks).
constexpr const char* kTextesCommerciaux[] = {"Relances.", "RELCOTIS.", "MASQU_62.", "RF_TEXTE.", "AT_TEXTE."};

std::string majuscules(std::string_view s)
{
    std::string m(s);
    std::transform(m.begin(), m.end(), m.begin(), [](unsigned char c) { return char(std::toupper(c)); });
    return m;
}

std::uintmax_t taille(const Racine& r)
{
    return r.tailleMax == 0 ? kTailleMaxFichierDossier : r.tailleMax * kMaxEnregistrements;
}

// The year of a yearly name: "1" to "99", no leading zero.
bool anneeValide(std::string_view annee)
{
    if (annee.empty() || annee.size() > 2 || annee[0] == '0') return false;
    return std::all_of(annee.begin(), annee.end(), [](char c) { return c >= '0' && c <= '9'; });
}

// Working files of the program: the optimisation's and compaction's work
// files, the printed document shown by the viewers, the mark of balances to
// rebuild, the conversion's temporaries.
bool fichierDeTravail(const std::string& m, std::string_view suffixe)
{
    if (m == "PIECE_VENTE.VSP" || m == "SOLDES_A_RECALCULER" || m.ends_with(".$$$") || m.ends_with(".TMP") ||
        m.ends_with("~"))
        return true;
    for (const char* racine : {"LGN6", "ECR6"}) {
        const std::string r = racine;
        const std::string fin = "." + std::string(suffixe);
        if (m.starts_with(r) && m.ends_with(fin) && anneeValide(std::string_view(m).substr(r.size(), m.size() - r.size() - fin.size())))
            return true;
    }
    return false;
}

std::optional<FichierDossier> donnees(std::uintmax_t tailleMax)
{
    return FichierDossier{GenreFichierDossier::Donnees, tailleMax};
}

} // namespace

std::optional<FichierDossier> FichierDuDossier(std::string_view nom, std::string_view suffixe)
{
    const std::string m = majuscules(nom);
    if (m.size() > 4 && m.ends_with(".TXT")) return donnees(kTailleMaxTexteDossier);
    if (fichierDeTravail(m, suffixe)) return FichierDossier{GenreFichierDossier::Travail, 0};
    const std::size_t point = nom.rfind('.');
    if (point == std::string_view::npos) return std::nullopt;
    const std::string racine(nom.substr(0, point + 1));   // stem with its dot
    const std::string_view extension = nom.substr(point + 1);
    const bool duDossier = extension == suffixe;

    // Files of a commercial dossier: its code as extension (the first one's
    // code is the dossier suffix).
    if (SuffixeValide(extension)) {
        for (int n = 1; n <= 61; ++n) {
            const EntreeRegistre e = EntreeDuRegistre(n);
            if (e.genre != GenreFichier::Aucun && e.codeCommercial && racine == e.racine) return donnees(selonRegistre(n));
        }
        for (const Racine& r : kAnciennesCommerciales)
            if (racine == r.racine) return donnees(taille(r));
        for (const char* t : kTextesCommerciaux)
            if (racine == t) return donnees(kTailleMaxTexteDossier);
    }
    if (!duDossier) return std::nullopt;

    for (int n = 1; n <= 61; ++n) {
        const EntreeRegistre e = EntreeDuRegistre(n);
        if (e.genre == GenreFichier::Aucun || e.codeCommercial || n == Fic_MessagesHP1) continue;
        if (!e.annuel) {
            if (racine == e.racine) return donnees(selonRegistre(n));
            continue;
        }
        const std::string r = e.racine;
        if (racine.starts_with(r) && anneeValide(std::string_view(racine).substr(r.size(), racine.size() - r.size() - 1)))
            return donnees(selonRegistre(n));
    }
    for (const Racine& r : kAnciennesAnnuelles) {
        const std::string a = r.racine;
        if (racine.starts_with(a) && anneeValide(std::string_view(racine).substr(a.size(), racine.size() - a.size() - 1)))
            return donnees(taille(r));
    }
    for (const Racine& r : kAnciennesDossier)
        if (racine == r.racine) return donnees(taille(r));
    // The lines of synthesis document nn, the notes archive, the undo journal.
    if (racine.size() == 9 && racine.starts_with("S-TVBS") && std::isdigit((unsigned char)racine[6]) &&
        std::isdigit((unsigned char)racine[7]))
        return donnees(std::uintmax_t(LongueurEnregistrement(Fic_LignesSynthese)) * kMaxEnregistrements);
    if (racine == "NOTES_61." || racine == "S-TVB_AN.") return donnees(kTailleMaxFichierDossier);
    return std::nullopt;
}
