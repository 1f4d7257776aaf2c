#include "parties/import_tiers.h"

#include "common/cp1252.h"
#include "common/dates.h"
#include "common/texte.h"
#include "parties/clients.h"
#include "parties/listes_reference.h"
#include "storage/contexte.h"
#include "storage/enr_client.h"
#include "storage/fichier_donnees.h"
#include "storage/registre.h"

#include <algorithm>
#include <cstring>
#include <fstream>
#include <numeric>
#include <optional>
#include <system_error>
#include <unordered_set>

namespace {

// ---- reading ----

class LecteurImport {
public:
    explicit LecteurImport(std::string_view texte) : m_t(texte) {}

    TableImport lire()
    {
        TableImport table;
        std::size_t lignes = 1;
        for (const char* p = m_t.data(), *fin = p + m_t.size();
             (p = static_cast<const char*>(std::memchr(p, '\n', std::size_t(fin - p)))) != nullptr; ++p)
            ++lignes;
        table.lignes.reserve(lignes);
        while (m_i < m_t.size()) table.lignes.push_back(ligne());
        return table;
    }

private:
    static bool finDeLigne(char c) { return c == '\r' || c == '\n'; }
    static bool separateur(char c) { return c == '\t' || c == ';'; }
    // A character that ends a plain field: a separator or a line end.
    static bool arret(char c)
    {
        static constexpr auto table = [] {
            std::array<bool, 256> t{};
            t[uint8_t('\t')] = t[uint8_t(';')] = t[uint8_t('\r')] = t[uint8_t('\n')] = true;
            return t;
        }();
        return table[static_cast<uint8_t>(c)];
    }

    // Passes over one line end (CR LF, LF or CR) at m_i.
    void sauterFinDeLigne()
    {
        if (m_t[m_i] == '\r' && m_i + 1 < m_t.size() && m_t[m_i + 1] == '\n') ++m_i;
        ++m_i;
    }

    // The length of the run of quotes that starts at j.
    std::size_t guillemets(std::size_t j) const
    {
        std::size_t k = j;
        while (k < m_t.size() && m_t[k] == '"') ++k;
        return k - j;
    }

    // The closing quote of the field opened by the quote at `ouverture`: the
    // first run of quotes after it of odd length ends with it (the pairs
    // before are quotes of the value). Once a search has run to the end of
    // the text without finding one, every run after that point is known to
    // be even, so only the run that touches a later opening quote is looked
    // at: the reading stays linear whatever the quotes.
    std::optional<std::size_t> fermeture(std::size_t ouverture)
    {
        std::size_t j = ouverture + 1;
        if (ouverture >= m_sansFermetureDepuis) {
            const std::size_t n = guillemets(j);
            if (n % 2 == 1) return j + n - 1;
            return std::nullopt;
        }
        for (;;) {
            j = m_t.find('"', j);
            if (j == std::string_view::npos) {
                m_sansFermetureDepuis = ouverture;
                return std::nullopt;
            }
            const std::size_t n = guillemets(j);
            if (n % 2 == 1) return j + n - 1;
            j += n;
        }
    }

    std::vector<std::string> ligne()
    {
        std::vector<std::string> champs;
        // Most lines have as many fields as the one before.
        champs.reserve(m_champsPrecedents);
        std::string champ;
        const auto garder = [&] {
            if (champs.size() < static_cast<std::size_t>(kMaxColonnesImport)) champs.push_back(std::move(champ));
            champ.clear();
        };
        for (;;) {
            if (m_i < m_t.size() && m_t[m_i] == '"') {
                if (const std::optional<std::size_t> fin = fermeture(m_i)) {
                    for (std::size_t j = m_i + 1; j < *fin;) {
                        // A run of ordinary characters in one append.
                        std::size_t k = j;
                        while (k < *fin && m_t[k] != '"' && !finDeLigne(m_t[k])) ++k;
                        if (k > j) {
                            champ.append(m_t.substr(j, k - j));
                            j = k;
                            continue;
                        }
                        const char c = m_t[j];
                        if (c == '"') {   // a doubled quote
                            champ += '"';
                            j += 2;
                        } else if (finDeLigne(c)) {
                            champ += ' ';
                            j += (c == '\r' && j + 1 < *fin && m_t[j + 1] == '\n') ? 2 : 1;
                        } else {
                            champ += c;
                            ++j;
                        }
                    }
                    m_i = *fin + 1;
                } else {
                    // Never closed: the rest of the line as it stands.
                    const std::size_t eol = m_t.find_first_of("\r\n", m_i);
                    const std::size_t n = (eol == std::string_view::npos ? m_t.size() : eol) - m_i;
                    champ.append(m_t.substr(m_i, n));
                    m_i += n;
                }
            }
            // Plain text up to the next separator or line end; a quote here is
            // an ordinary character.
            std::size_t fin = m_i;
            while (fin < m_t.size() && !arret(m_t[fin])) ++fin;
            champ.append(m_t.substr(m_i, fin - m_i));
            m_i = fin;
            if (m_i < m_t.size() && separateur(m_t[m_i])) {
                ++m_i;
                garder();
                continue;
            }
            garder();
            if (m_i < m_t.size()) sauterFinDeLigne();
            m_champsPrecedents = champs.size();
            return champs;
        }
    }

    std::string_view m_t;
    std::size_t m_i = 0;
    std::size_t m_sansFermetureDepuis = std::string_view::npos;
    std::size_t m_champsPrecedents = 0;
};

// ---- mapping ----

// Capitals; plain ASCII texts (most of a file) without the detour through code points.
std::string majuscules(std::string_view s)
{
    for (char c : s)
        if (static_cast<unsigned char>(c) >= 0x80) return Majuscules(s);
    std::string r(s);
    for (char& c : r)
        if (c >= 'a' && c <= 'z') c = static_cast<char>(c - 'a' + 'A');
    return r;
}

bool correspond(const std::string& nom, const char* motif) { return TexteContientMots(nom, motif); }

bool correspondChamp(const std::string& nom, int champ)
{
    const ChampImport& c = ChampsImport()[static_cast<std::size_t>(champ - 1)];
    const bool un = std::any_of(c.motifs.begin(), c.motifs.end(), [&](const char* m) { return correspond(nom, m); });
    if (champ == 9) return un && !correspond(nom, "code post");
    return un;
}

bool estPrenom(const std::string& nom) { return correspond(nom, "prenom"); }

// ---- preview ----

// Field `position` of a line; a TAB inside a value (a quoted one) becomes a
// blank, since TAB separates the grid's cells and the record's free texts.
std::string champ(const std::vector<std::string>& ligne, int position)
{
    if (position < 1 || static_cast<std::size_t>(position) > ligne.size()) return {};
    std::string valeur = ligne[static_cast<std::size_t>(position - 1)];
    if (valeur.find('\t') != std::string::npos) std::replace(valeur.begin(), valeur.end(), '\t', ' ');
    return valeur;
}

std::string civilite(const std::string& valeur)
{
    const std::string c = majuscules(sansBlancs(valeur));
    if (c == "MONSIEUR") return "M.";
    if (c == "MADAME") return "MME";
    if (c == "MADEMOISELLE") return "MLLE";
    return debutUtf8(c, 4);
}

std::string joint(const std::string& premier, const std::string& second)
{
    if (sansBlancs(second).empty()) return premier;
    return premier + " " + droiteSansBlancs(second);
}

// A code made from the name and the town when the file gives none: three
// letters of the name, two characters of the postal code and town, and the
// initial of the first name when the name has one.
std::string codeFabrique(const std::string& nom, const std::string& ville)
{
    std::u32string n = versCodePoints(nom);
    std::u32string colle;
    for (char32_t c : n)
        if (c != U' ') colle += c;
    std::u32string code = colle.substr(0, 3) + versCodePoints(ville).substr(0, 2);
    if (n.size() > 3) {
        const std::size_t blanc = n.find(U' ', 3);
        if (blanc != std::u32string::npos && blanc + 1 < n.size()) code += n[blanc + 1];
    }
    return debutUtf8(gaucheSansBlancs(versUtf8(code)), 6);
}

// A first address line longer than 40 characters, with no second line, is
// split at its last blank among the characters 2 to 40.
void couperAdresse(std::string& ligne1, std::string& ligne2)
{
    if (!ligne2.empty() || ligne1.size() <= 40) return;
    const std::u32string a = versCodePoints(ligne1);
    if (a.size() <= 40) return;
    for (std::size_t p = 39; p >= 1; --p) {
        if (a[p] == U' ') {
            ligne2 = versUtf8(a.substr(p + 1));
            ligne1 = versUtf8(a.substr(0, p));
            return;
        }
    }
}

std::string dateQualite(const std::string& valeur)
{
    const std::optional<std::string> d = LireDate(valeur);
    return d ? *d : std::string();
}

std::string cleTri(const std::string& code) { return utf8VersCp1252(code); }

// ---- append ----

// The code as the index holds it: code page 1252, blank-padded or cut to 6 bytes.
std::string cleCode(std::string_view code)
{
    std::string octets = utf8VersCp1252(code);
    octets.resize(6, ' ');
    return octets;
}

// The six bytes of a code as one number: the set of codes taken compares numbers.
uint64_t cleNumerique(std::string_view cle)
{
    uint64_t n = 0;
    std::memcpy(&n, cle.data(), std::min<std::size_t>(cle.size(), 6));
    return n;
}

Enr_Client fiche(const Contexte& ctx, const LigneApercu& l)
{
    Enr_Client c;
    c.Code = droiteSansBlancs(l[0]);
    c.Civilite = l[1];
    c.Nom = l[2];
    c.Adresse1 = l[3];
    c.Adresse2 = l[4];
    c.Adresse3 = l[5];
    c.Categorie = 0;
    c.CompteG = ctx.DossierCommercialCourant.CompteClients;
    c.Secteur = ctx.DossierCommercialCourant.SecteurClients;
    c.Solde = 0.0;
    c.TypeClient = majuscules(l[10]);
    c.Telephones = TelephonesJoints(l[6], l[7], l[8]);
    c.Courriel = l[9];
    c.Autres = AutresJoints(l[15], l[16], l[17]);
    c.Qualite = majuscules(l[11]);
    c.QualiteDu = l[12];
    c.QualiteAu = l[13];
    CopierAdresseDansSeconde(c);
    c.AssujettiTVA = 0;
    c.HorsListes = "N";
    const std::optional<double> naissance = LireDateNaissance(l[14]);
    c.DateNaissance = naissance ? *naissance : 0.0;
    return c;
}

// The value as the record stores it, right-trimmed: what the list compares.
std::string valeurStockee(const std::string& valeur, std::size_t largeur)
{
    if (valeur.empty()) return {};
    return droiteSansBlancs(ajusterTexte(valeur, largeur));
}

void ajouterDistinct(std::vector<std::string>& liste, std::unordered_set<std::string>& vus, std::string valeur)
{
    if (valeur.empty() || !vus.insert(valeur).second) return;
    liste.push_back(std::move(valeur));
}

} // namespace

TableImport LireTexteImport(std::string_view octets)
{
    const std::string texte = texteImporteVersUtf8(octets);
    return LecteurImport(texte).lire();
}

Resultat LireFichierImport(const std::filesystem::path& chemin, TableImport& table)
{
    table = {};
    std::error_code ec;
    const std::uintmax_t taille = std::filesystem::file_size(chemin, ec);
    if (!ec && taille > kTailleMaxImport)
        return ErreurHP2(kHp2ImportTropVolumineux,
                         {chemin.filename().string(), std::to_string(kTailleMaxImport / (1024u * 1024u))});
    std::string octets;
    std::ifstream f(chemin, std::ios::binary);
    if (f && !ec) {
        octets.resize(static_cast<std::size_t>(taille));
        f.read(octets.data(), static_cast<std::streamsize>(octets.size()));
        octets.resize(static_cast<std::size_t>(f.gcount()));
    }
    if (!f && !f.eof()) {
        if (Resultat r = lireFichierEntier(chemin, octets)) return r;   // the usual report of the failure
    }
    table = LireTexteImport(octets);
    return std::nullopt;
}

std::vector<std::string> ColonnesEntete(const TableImport& table)
{
    std::vector<std::string> colonnes;
    if (table.lignes.empty()) return colonnes;
    for (const std::string& nom : table.lignes.front()) {
        std::string n = sansBlancs(nom);
        if (n.empty() || colonnes.size() >= static_cast<std::size_t>(kMaxColonnesImport)) break;
        colonnes.push_back(std::move(n));
    }
    return colonnes;
}

const std::array<ChampImport, kChampsImport>& ChampsImport()
{
    static const std::array<ChampImport, kChampsImport> champs = {{
        {"Code", {"code-tiers", "code-client"}},
        {"Civilité", {"civil"}},
        {"NOM (et Prénom)", {"nom"}},
        {"Prénom", {"prenom"}},
        {"Adresse (l1)", {"adresse"}},
        {"Adresse (l2)", {"adresse*2*"}},
        {"Code postal (et ville)", {"adresse*3*", "code post"}},
        {"Ville", {"ville"}},
        {"Téléphone", {"t?l*"}},
        {"Fax", {"fax"}},
        {"Portable", {"portable"}},
        {"E-mail", {"mel*", "*mail*"}},
        {"Type", {}},
        {"Libellé qualité", {}},
        {"Qualité du", {}},
        {"Qualité jusqu'au", {}},
        {"Date naissance", {"date*naiss"}},
        {"Autre(1)", {"autre*1"}},
        {"Autre(2)", {"autre*2"}},
        {"Autre(3)", {"autre*3"}},
    }};
    return champs;
}

void AssocierColonnes(const std::vector<std::string>& colonnes, CorrespondanceImport& correspondance)
{
    const int n = static_cast<int>(std::min<std::size_t>(colonnes.size(), kMaxColonnesImport));
    for (int& p : correspondance)
        if (p < 0 || p > n) p = 0;
    // A column that names a person without being a first name.
    std::vector<bool> nomSeul(static_cast<std::size_t>(n) + 1, false);
    for (int k = 1; k <= n; ++k) {
        const std::string& c = colonnes[static_cast<std::size_t>(k - 1)];
        nomSeul[static_cast<std::size_t>(k)] = correspond(c, "nom") && !estPrenom(c);
    }
    const auto autreNomSeul = [&](int k) {
        for (int j = 1; j <= n; ++j)
            if (j != k && nomSeul[static_cast<std::size_t>(j)]) return true;
        return false;
    };
    auto& pos = correspondance;
    for (int k = 1; k <= n; ++k) {
        const std::string& nom = colonnes[static_cast<std::size_t>(k - 1)];
        for (int champ = 1; champ <= kChampsImport; ++champ) {
            if (pos[static_cast<std::size_t>(champ - 1)] != 0 || !correspondChamp(nom, champ)) continue;
            if (champ == 3 && estPrenom(nom) && autreNomSeul(k)) continue;
            if ((champ == 3 && pos[3] == k) || (champ == 4 && pos[2] == k)) continue;
            if ((champ == 7 && pos[7] == k) || (champ == 8 && pos[6] == k)) continue;
            pos[static_cast<std::size_t>(champ - 1)] = k;
        }
    }
}

std::vector<LigneApercu> ConstruireApercu(const TableImport& table, const CorrespondanceImport& correspondance)
{
    std::vector<LigneApercu> apercu;
    if (table.lignes.size() <= 1) return apercu;
    apercu.reserve(table.lignes.size() - 1);
    CorrespondanceImport pos = correspondance;
    // One column feeds the name or the first name, the postal code or the town.
    if (pos[3] == pos[2]) pos[3] = 0;
    if (pos[7] == pos[6]) pos[7] = 0;
    const auto F = [&](const std::vector<std::string>& ligne, int k) {
        return champ(ligne, pos[static_cast<std::size_t>(k - 1)]);
    };
    const auto nom = [&](const std::vector<std::string>& ligne) { return majuscules(joint(F(ligne, 3), F(ligne, 4))); };
    const auto ville = [&](const std::vector<std::string>& ligne) {
        return gaucheSansBlancs(majuscules(joint(F(ligne, 7), F(ligne, 8))));
    };
    // The codes first, so that the rows are built once, in their final order.
    const std::size_t n = table.lignes.size() - 1;
    std::vector<std::string> codes(n), cles(n);
    for (std::size_t i = 0; i < n; ++i) {
        const std::vector<std::string>& ligne = table.lignes[i + 1];
        codes[i] = debutUtf8(majuscules(sansBlancs(F(ligne, 1))), 6);
        if (codes[i].empty()) codes[i] = codeFabrique(nom(ligne), ville(ligne));
        cles[i] = cleTri(codes[i]);
    }
    // Sorted by code page 1252 bytes (compared unsigned), rows of one code kept in file order.
    std::vector<std::size_t> ordre(n);
    std::iota(ordre.begin(), ordre.end(), std::size_t{0});
    std::stable_sort(ordre.begin(), ordre.end(), [&](std::size_t a, std::size_t b) { return cles[a] < cles[b]; });
    for (const std::size_t i : ordre) {
        const std::vector<std::string>& ligne = table.lignes[i + 1];
        LigneApercu& l = apercu.emplace_back();
        l[0] = std::move(codes[i]);
        l[1] = civilite(F(ligne, 2));
        l[2] = nom(ligne);
        l[3] = F(ligne, 5);
        l[4] = F(ligne, 6);
        l[5] = ville(ligne);
        for (int k = 9; k <= kChampsImport; ++k) l[static_cast<std::size_t>(k - 3)] = F(ligne, k);
        couperAdresse(l[3], l[4]);
        l[12] = dateQualite(l[12]);
        l[13] = dateQualite(l[13]);
    }
    return apercu;
}

Resultat ImporterTiers(Contexte& ctx, const std::vector<LigneApercu>& lignes, std::vector<bool>& selection,
                       BilanImport& bilan)
{
    bilan = {};
    selection.resize(lignes.size(), false);
    if (ctx.SaisieEnCours != 0) return Erreur{kMsgFicheSaisieEnCours, {}, {}};
    if (std::none_of(selection.begin(), selection.end(), [](bool b) { return b; }))
        return Erreur{kMsgAucuneLigneChoisie, {}, {}};

    // Every code taken, in the lists or not; the codes of this run join them
    // as the rows are written.
    std::vector<std::string> codes;
    if (Resultat r = CodesClients(ctx, true, codes)) return r;
    std::unordered_set<uint64_t> pris;
    pris.reserve(codes.size() + lignes.size());
    for (const std::string& c : codes) pris.insert(cleNumerique(cleCode(c)));

    if (Resultat r = OuvrirFichier(ctx, Fic_Clients)) return r;
    FichierDonnees& fichier = ctx.fichier(Fic_Clients);
    const int64_t premier = ctx.NombreClients + 1;
    // The records are encoded into a block that stays in the processor's
    // cache and written a block at a time; their codes go to the index in one
    // write once every record is on disk.
    constexpr std::size_t kLongueur = Disposition<Enr_Client>::taille;
    constexpr std::size_t kFichesParBloc = 256;
    std::string bloc(kFichesParBloc * kLongueur, '\0');
    std::size_t dansBloc = 0, surDisque = 0;
    Resultat r;
    const auto vider = [&] {
        if (dansBloc == 0 || r) return;
        r = fichier.ecrireBloc(premier + static_cast<int64_t>(surDisque),
                               std::string_view(bloc.data(), dansBloc * kLongueur));
        if (!r) surDisque += dansBloc;
        dansBloc = 0;
    };
    std::string index;
    index.reserve(static_cast<std::size_t>(std::count(selection.begin(), selection.end(), true)) * 6);
    std::vector<std::size_t> ecrites;
    std::vector<std::string> qualites, types;
    std::unordered_set<std::string> qualitesVues, typesVues;
    bool tronque = false;
    for (std::size_t i = 0; i < lignes.size() && !r; ++i) {
        if (!selection[i]) continue;
        const LigneApercu& l = lignes[i];
        const std::string code = droiteSansBlancs(l[0]);
        if (code.empty()) continue;   // nothing to make a code from: passed over
        const std::string cle = cleCode(code);
        const uint64_t numero = cleNumerique(cle);
        if (pris.count(numero)) {
            if (tronque) continue;
            const std::string nom = sansBlancs(l[2]).empty() ? code : droiteSansBlancs(l[2]);
            if (longueurUtf8(bilan.nomsRefuses) > 255) {
                bilan.nomsRefuses += "\n...";
                tronque = true;
            } else {
                bilan.nomsRefuses += (bilan.nomsRefuses.empty() ? "" : "\n") + nom;
            }
            continue;
        }
        if (premier - 1 + static_cast<int64_t>(ecrites.size()) >= kMaxClients) {
            bilan.plein = true;
            break;
        }
        const Enr_Client c = fiche(ctx, l);
        ecrire(c, reinterpret_cast<uint8_t*>(bloc.data() + dansBloc * kLongueur));
        if (++dansBloc == kFichesParBloc) vider();
        index += cle;
        pris.insert(numero);
        ecrites.push_back(i);
        ajouterDistinct(qualites, qualitesVues, valeurStockee(c.Qualite, 20));
        ajouterDistinct(types, typesVues, valeurStockee(c.TypeClient, 15));
    }
    vider();
    // Only the records that reached the disk count (a failed block stops the
    // run): their codes go to the index, their rows are deselected. An
    // interruption before the index is written is mended by its rebuild.
    ecrites.resize(surDisque);
    index.resize(surDisque * 6);
    ctx.NombreClients = static_cast<int16_t>(premier - 1 + static_cast<int64_t>(surDisque));
    FermerFichier(ctx, Fic_Clients);
    if (!index.empty()) {
        Resultat e = OuvrirFichier(ctx, Fic_CodesClients);
        if (!e) e = ctx.fichier(Fic_CodesClients).ecrireBloc(premier, index);
        FermerFichier(ctx, Fic_CodesClients);
        if (e && !r) r = e;
    }
    for (std::size_t i : ecrites) selection[i] = false;
    bilan.importes = static_cast<int>(ecrites.size());
    if (r) return r;
    if (Resultat e = AjouterElementsListe(ctx, Fic_Qualites, qualites)) return e;
    return AjouterElementsListe(ctx, Fic_TypesClients, types);
}
