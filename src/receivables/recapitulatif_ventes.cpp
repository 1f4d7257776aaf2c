/*
 * Adds up sales lines per article, lays the sums out as rows grouped by analytic account, and
 * writes the same documents as tab-separated text. Both summaries open their files through
 * LectureFichiers, read the headers' line ranges, pass the lines through parcourirLignes into
 * SommesVentes, and end in terminer, which reads the articles and calls construire. The export
 * shares the line walk but decodes headers and lines whole. Records refer to one another by number
 * counted from 1, so lists loaded from a file must keep record order.
 */
#include "receivables/recapitulatif_ventes.h"

#include "common/cp1252.h"
#include "common/dates.h"
#include "common/texte.h"
#include "ledger/comptes.h"
#include "reports/budgets.h"
#include "receivables/recapitulatif_lecture.h"
#include "storage/catalogues.h"
#include "storage/contexte.h"
#include "storage/enr_client.h"
#include "storage/enr_plan.h"
#include "storage/export_texte.h"
#include "storage/registre.h"

#include <algorithm>
#include <charconv>
#include <cmath>
#include <cstring>
#include <unordered_map>

namespace {

// Sums of doubles that should cancel out (a sale and its credit note) keep a
// binary residue; anything this small is zero, far below a cent.
constexpr double kZero = 1e-7;
[[nodiscard]] bool nonNul(double x) { return std::fabs(x) > kZero; }

// A row's key is 3 bytes of account reference followed by the article code. With these 8 bytes a
// subtotal's key reaches 11, the length of kCleTotal.
const std::string kFinGroupe(8, '\xFF');     // after every article code of a group
const std::string kCleTotal(11, '\xFF');     // after every group

struct Fichiers {
    int entetes, lignes;
};
Fichiers fichiersDe(SourceVentes source)
{
    // Header file and line file are chosen together, since a header's line range has a meaning
    // only in its own line file.
    return source == SourceVentes::Factures ? Fichiers{Fic_Factures, Fic_LignesFactures}
                                            : Fichiers{Fic_Commandes, Fic_LignesCommandes};
}
int16_t nombrePieces(const Contexte& ctx, SourceVentes source)
{
    return source == SourceVentes::Factures ? ctx.NombreFactures : ctx.NombreCommandes;
}

// Only the named members of a record from its bytes, the others left at
// their defaults: the scans of the summaries need a few fields of many records.
template <class C, class T, class M>
bool estMembre(const C& champ, M T::*membre)
{
    // Pointers to members of different types cannot be compared, so the types are matched at
    // compile time and the comparison is compiled only where they agree.
    if constexpr (std::is_same_v<std::remove_cvref_t<decltype(champ.membre)>, M T::*>)
        return champ.membre == membre;
    else
        return false;
}
template <Enregistrement T, class... M>
T lireMembres(std::string_view octets, M T::*... membres)
{
    // Starts as zeros and receives at most one record's length: a short input reads as zero bytes
    // at its end, and a long one cannot overrun the buffer.
    std::array<uint8_t, Disposition<T>::taille> tampon{};
    std::memcpy(tampon.data(), octets.data(), std::min(octets.size(), tampon.size()));
    T enr{};
    auto lireSiNomme = [&](const auto& champ) {
        const bool nomme = (estMembre(champ, membres) || ...);
        if (nomme) codec::lireValeur(enr.*(champ.membre), tampon.data() + champ.offset, champ.largeur);
    };
    // Walks the whole layout and decodes a field only when its member was named, so offsets and
    // widths come from the layout and need no copy here.
    std::apply([&](const auto&... c) { (lireSiNomme(c), ...); }, Disposition<T>::champs);
    return enr;
}

// Records 1..n of an open file, decoded.
template <Enregistrement T>
Resultat lireTous(const FichierDonnees& fichier, int64_t premier, int64_t nombre, std::vector<T>& enregistrements)
{
    enregistrements.clear();
    // An empty range is a success with no records. A request for documents 10 to 20 in a file of 5
    // arrives here as 5 - 10 + 1 = -4.
    if (nombre <= 0) return std::nullopt;
    std::string octets;
    if (Resultat r = fichier.lireBloc(premier, nombre, octets)) return r;
    constexpr std::size_t t = Disposition<T>::taille;
    enregistrements.reserve(std::size_t(nombre));
    for (std::size_t i = 0; i < std::size_t(nombre); ++i)
        enregistrements.push_back(lire<T>(std::string_view(octets).substr(i * t, t)));
    return std::nullopt;
}

// The line ranges (and dates) of headers n.. of an open file, the rest of
// each header left undecoded.
Resultat lirePlagesLignes(const FichierDonnees& fichier, int64_t premier, int64_t nombre,
                          std::vector<Enr_PieceVente>& entetes)
{
    entetes.clear();
    if (nombre <= 0) return std::nullopt;
    std::string octets;
    if (Resultat r = fichier.lireBloc(premier, nombre, octets)) return r;
    using E = Enr_PieceVente;
    constexpr std::size_t t = Disposition<E>::taille;
    entetes.reserve(std::size_t(nombre));
    // Three members are filled and the rest stay at their defaults, so these headers serve the
    // summaries but not the export, which prints the other fields.
    for (std::size_t i = 0; i < std::size_t(nombre); ++i)
        entetes.push_back(lireMembres(std::string_view(octets).substr(i * t, t), &E::PremiereLigne,
                                      &E::DerniereLigne, &E::Date));
    return std::nullopt;
}

// Every line of each header in turn, in record order. A header's range is
// kept inside the line file (a damaged range past its end reads nothing
// more). Lines lying close together are read in one block.
// The sums need the numbers of a line only; the export needs it whole.
enum class Decodage { Montants, Complet };
Enr_LignePieceVente decoderLigne(std::string_view octets, Decodage decodage)
{
    using L = Enr_LignePieceVente;
    if (decodage == Decodage::Complet) return lire<L>(octets);
    // These are the five members that SommesVentes::ajouter and the two amount functions use. A
    // sum that needs another one must name it here, or it would work on a default value.
    return lireMembres(octets, &L::Article, &L::PrixTTC, &L::Remise, &L::Quantite, &L::TauxTVA);
}

template <class Action>
Resultat parcourirLignes(const FichierDonnees& fichier, const std::vector<Enr_PieceVente>& entetes, Decodage decodage,
                         Action&& action)
{
    // A first pass over the headers measures the lines wanted, then a second one reads them, from
    // one block or header by header.
    int64_t nombre = 0;
    if (Resultat r = fichier.nombre(nombre)) return r;
    int64_t bas = INT64_MAX, haut = 0, utiles = 0;
    for (const Enr_PieceVente& e : entetes) {
        // With 100 lines in the file, a range 95 to 120 is cut to 95 to 100, and a range 0 to 0
        // becomes 1 to 0, which is skipped as empty.
        const int64_t p = std::max<int64_t>(1, e.PremiereLigne), d = std::min<int64_t>(nombre, e.DerniereLigne);
        if (p > d) continue;
        bas = std::min(bas, p);
        haut = std::max(haut, d);
        utiles += d - p + 1;
    }
    // Leaves before bas, still at INT64_MAX, is used to compute a block.
    if (utiles == 0) return std::nullopt;
    constexpr std::size_t t = Disposition<Enr_LignePieceVente>::taille;
    std::string bloc;
    const bool enUnBloc = haut - bas + 1 <= 2 * utiles + 4096;
    if (enUnBloc)
        if (Resultat r = fichier.lireBloc(bas, haut - bas + 1, bloc)) return r;
    std::string octets;
    for (std::size_t i = 0; i < entetes.size(); ++i) {
        const Enr_PieceVente& e = entetes[i];
        // Must cut the range exactly as the first pass did: bas is the smallest p found there,
        // which keeps p - bas from going negative.
        const int64_t p = std::max<int64_t>(1, e.PremiereLigne), d = std::min<int64_t>(nombre, e.DerniereLigne);
        if (p > d) continue;
        std::string_view vue;
        if (enUnBloc) {
            vue = std::string_view(bloc).substr(std::size_t(p - bas) * t, std::size_t(d - p + 1) * t);
        } else {
            if (Resultat r = fichier.lireBloc(p, d - p + 1, octets)) return r;
            // The view points into octets, which the next header's read replaces; the action gets
            // a decoded line, not this view.
            vue = octets;
        }
        // The action gets the header's place in entetes, and all the lines of one header come in a
        // row. The export relies on this to build each header's columns once.
        for (std::size_t k = 0; k * t < vue.size(); ++k) action(i, decoderLigne(vue.substr(k * t, t), decodage));
    }
    return std::nullopt;
}

// The analytic accounts of the loaded year (file 3), read once; none while
// no year is loaded (the file is closed).
Resultat comptesAnalytiques(const Contexte& ctx, std::vector<Enr_CompteAnalytique>& comptes)
{
    comptes.clear();
    const FichierDonnees& f = ctx.fichier(Fic_ComptesAnalytiques);
    // A closed file is a success with an empty list: each article then gets a blank reference, and
    // all of them fall into one group.
    if (!f.estOuvert()) return std::nullopt;
    int64_t n = 0;
    if (Resultat r = f.nombre(n)) return r;
    return lireTous(f, 1, std::min<int64_t>(ctx.NombreComptesA, n), comptes);
}
std::string referenceA(const std::vector<Enr_CompteAnalytique>& comptes, int16_t i)
{
    // Accounts are numbered from 1. An unknown number gives three blanks rather than an empty
    // text, so the reference part of the sort key keeps its width.
    if (i < 1 || std::size_t(i) > comptes.size()) return "   ";
    return ajusterTexte(comptes[std::size_t(i) - 1].Reference, 3);
}
std::string libelleGroupe(const std::vector<Enr_CompteAnalytique>& comptes, const std::string& reference)
{
    const std::string r = droiteSansBlancs(reference);
    if (r.empty()) return "SOUS-TOTAUX";
    std::string libelle;
    // The first account with this reference gives the wording; when none has it, the wording after
    // the dash stays empty.
    for (const Enr_CompteAnalytique& c : comptes)
        if (ajusterTexte(c.Reference, 3) == reference) {
            libelle = droiteSansBlancs(c.Libelle);
            break;
        }
    return "SOUS-TOTAUX « " + r + " - " + libelle + " »";
}

// Rows are sorted on octets; ligne.cle carries the same key converted to UTF-8.
struct LigneTriee {
    std::string octets;   // the key in code page 1252
    LigneRecapitulatif ligne;
};

LigneRecapitulatif ligneSousTotal(const Contexte& ctx, const std::vector<Enr_CompteAnalytique>& comptesA,
                                  const std::string& groupe, double ht, double ttc, double totalHT)
{
    LigneRecapitulatif l;
    l.genre = GenreLigneRecapitulatif::SousTotal;
    const std::string reference = cp1252VersUtf8(groupe);
    l.libelle = libelleGroupe(comptesA, reference);
    // The group's share of the total, 250 out of 1000 being 0.25, is given only when the total
    // exceeds 1 in absolute value. This also avoids dividing by zero; otherwise the cell stays
    // empty.
    if (std::fabs(totalHT) - 1.0 > kZero) l.quantite = FormaterNombre(ht / totalHT, "##0.0%");
    l.ht = TexteMontantDevise(ctx, ht, "#,##0.00");
    l.ttc = TexteMontantDevise(ctx, ttc, "#,##0.00");
    l.cle = cp1252VersUtf8(groupe + kFinGroupe);
    return l;
}

Recapitulatif construire(const Contexte& ctx, const SommesVentes& sommes, const std::vector<Enr_Article>& articles,
                         const std::vector<Enr_CompteAnalytique>& comptesA)
{
    std::vector<LigneTriee> lignes;
    std::unordered_map<int16_t, std::string> references;
    // Starts at 1 because slot 0 holds the lines whose article number is out of range. They get no
    // row and enter no subtotal but do count in the totals, so the subtotals may add up to less
    // than the total. The bound keeps both arrays in range when their sizes differ.
    const std::size_t n = std::min(articles.size() + 1, sommes.quantite.size());
    for (std::size_t i = 1; i < n; ++i) {
        // An article without sales is left out, as is one whose quantity and net amount both
        // cancel out.
        if (!nonNul(sommes.quantite[i]) && !nonNul(sommes.ht[i])) continue;
        const Enr_Article& a = articles[i - 1];
        // Articles share accounts, so each account's reference is looked up and converted once.
        auto [it, nouveau] = references.try_emplace(a.CompteA);
        // Adjusted again after the conversion, because the grouping below cuts the key at 3 bytes
        // of code page 1252.
        if (nouveau) it->second = ajusterTexte(utf8VersCp1252(referenceA(comptesA, a.CompteA)), 3);
        LigneTriee t;
        t.ligne.code = droiteSansBlancs(a.Code);
        t.octets = it->second + utf8VersCp1252(t.ligne.code);
        t.ligne.cle = cp1252VersUtf8(t.octets);
        t.ligne.libelle = droiteSansBlancs(a.Designation);
        t.ligne.quantite = TexteMontant(ctx, sommes.quantite[i], "###,##0.00", "N");
        t.ligne.ht = TexteMontant(ctx, sommes.ht[i], "##,###,##0.00", "O");
        t.ligne.ttc = TexteMontant(ctx, sommes.ttc[i], "##,###,##0.00", "O");
        // The unrounded amounts are kept beside the formatted cells, and the subtotals are added
        // up from them.
        t.ligne.montantHT = sommes.ht[i];
        t.ligne.montantTTC = sommes.ttc[i];
        lignes.push_back(std::move(t));
    }
    LigneTriee total;
    total.octets = kCleTotal;
    total.ligne.genre = GenreLigneRecapitulatif::Total;
    total.ligne.cle = cp1252VersUtf8(kCleTotal);
    total.ligne.libelle = "TOTAUX";
    total.ligne.ht = TexteMontantDevise(ctx, sommes.totalHT, "#,##0.00");
    total.ligne.ttc = TexteMontantDevise(ctx, sommes.totalTTC, "#,##0.00");
    lignes.push_back(std::move(total));
    // std::string compares its chars as unsigned bytes: "ÿ" (255) sorts last.
    std::stable_sort(lignes.begin(), lignes.end(),
                     [](const LigneTriee& a, const LigneTriee& b) { return a.octets < b.octets; });

    // A group is a run of rows whose keys share their first 3 bytes; its
    // subtotal follows its last article. The total row closes the last group.
    Recapitulatif r;
    r.totalHT = sommes.totalHT;
    r.totalTTC = sommes.totalTTC;
    r.texteTotal = "Total hors taxes : " + TexteMontantDevise(ctx, sommes.totalHT, "##,###,##0.00");
    r.lignes.reserve(lignes.size() * 2);
    // The total row is always there, so front() exists even when no article was sold.
    std::string groupe = lignes.front().octets.substr(0, 3);
    double ht = 0.0, ttc = 0.0;
    for (LigneTriee& t : lignes) {
        const std::string debut = t.octets.substr(0, 3);
        // For keys starting A01, A01, B02 and then the total, the subtotal of A01 comes out before
        // the B02 row and that of B02 before the total. With no article, the total is the first
        // row and no subtotal is written.
        if (debut != groupe) {
            r.lignes.push_back(ligneSousTotal(ctx, comptesA, groupe, ht, ttc, sommes.totalHT));
            groupe = debut;
            ht = ttc = 0.0;
        }
        // The total row opens a last group that nothing closes, so what it adds here reaches no
        // subtotal.
        ht += t.ligne.montantHT;
        ttc += t.ligne.montantTTC;
        r.lignes.push_back(std::move(t.ligne));
    }
    return r;
}

// The article records and the analytic accounts, then the rows.
Resultat terminer(Contexte& ctx, const SommesVentes& sommes, LectureFichiers& fichiers, Recapitulatif& recapitulatif)
{
    std::vector<Enr_Article> articles;
    const FichierDonnees& f = ctx.fichier(Fic_Articles);
    int64_t n = 0;
    if (Resultat r = f.nombre(n)) return r;
    if (Resultat r = lireTous(f, 1, std::min<int64_t>(ctx.NombreArticles, n), articles)) return r;
    // The articles are in memory by now, so the files are released before the rows are built. The
    // analytic accounts are read only if their file is open already; the callers do not open it
    // through this object.
    fichiers.fermer();
    std::vector<Enr_CompteAnalytique> comptesA;
    if (Resultat r = comptesAnalytiques(ctx, comptesA)) return r;
    recapitulatif = construire(ctx, sommes, articles, comptesA);
    return std::nullopt;
}

// "#0.00"-like numbers of the exports, appended: the value rounded as
// FormaterNombre rounds it, at least one integer digit, exactly `decimales`
// decimals, no thousands separator. Written without the general formatter,
// which the exports would call hundreds of thousands of times.
void ajouterNombre(std::string& texte, double valeur, int decimales)
{
    static constexpr double kPuissances[] = {1.0, 10.0, 100.0, 1000.0, 10000.0};
    // Rounding first at six more decimals removes the binary residue: 1.005 times 100 is
    // 100.49999999999999, becomes 100.5 here, and the next line makes it 101, written "1,01". The
    // table covers 0 to 4 decimals.
    double a = std::round(std::fabs(valeur) * kPuissances[decimales] * 1e6) / 1e6;
    a = std::floor(a + 0.5);
    // Written as a negation so that NaN takes this way too. Such values would not convert to a
    // 64-bit integer, or not reliably, and go to the general formatter.
    if (!(a < 1e18)) {
        std::string format = "0.";
        format.append(std::size_t(decimales), '0');
        texte += FormaterNombre(valeur, format);
        return;
    }
    char chiffres[24];
    const std::size_t n = std::size_t(std::to_chars(chiffres, chiffres + sizeof chiffres, uint64_t(a)).ptr - chiffres);
    // Leading zeros up to one integer digit: 5 with 2 decimals is "0,05".
    const std::size_t d = std::size_t(decimales), zeros = n <= d ? d + 1 - n : 0;
    // For 5 with 2 decimals, two zeros and the digit make "005", cut below into "0" and "05".
    char tampon[48];
    std::memset(tampon, '0', zeros);
    std::memcpy(tampon + zeros, chiffres, n);
    const std::size_t total = zeros + n;
    // The sign depends on the rounded digits as well: -0.001 with 2 decimals is written "0,00".
    if (valeur < 0 && a != 0.0) texte += '-';
    texte.append(tampon, total - d);
    texte += ',';
    texte.append(tampon + total - d, d);
}

// A stored text right-trimmed, then its separator.
void ajouterTexte(std::string& texte, std::string_view champ, char separateur = '\t')
{
    while (!champ.empty() && (champ.back() == ' ' || champ.back() == '\0')) champ.remove_suffix(1);
    // The separator follows even an empty field, which keeps the later columns in place.
    texte.append(champ);
    texte += separateur;
}

std::string zone(uint8_t categorie)
{
    // An unknown category gives an empty text, and its column remains.
    switch (categorie) {
    case 0: return "France";
    case 1: return "CEE taxable";
    case 2: return "CEE";
    case 3: return "Hors CEE";
    default: return {};
    }
}

} // namespace

// The price includes tax and the discount is a percentage: 2 at 120 less 10 % make 216.
double MontantTTCLigneVente(const Enr_LignePieceVente& l) { return l.PrixTTC * l.Quantite * (1.0 - l.Remise / 100.0); }
// Takes the tax back out of the discounted amount: 216 at 20 % gives 180. Neither amount is
// rounded.
double MontantHTLigneVente(const Enr_LignePieceVente& l) { return MontantTTCLigneVente(l) / (1.0 + l.TauxTVA / 100.0); }

// One slot more than there are articles, so that an article's number is its index and slot 0 is
// free. A negative count leaves slot 0 alone. The other two arrays take their size from quantite,
// which must therefore be declared before them.
SommesVentes::SommesVentes(int nombreArticles)
    : quantite(std::size_t(std::max(0, nombreArticles)) + 1), ht(quantite.size()), ttc(quantite.size())
{
}

void SommesVentes::ajouter(const Enr_LignePieceVente& ligne)
{
    const double t = MontantTTCLigneVente(ligne);
    const double h = MontantHTLigneVente(ligne);
    // A line with an article number outside the list goes to slot 0, so its amounts are not lost
    // from the totals.
    const std::size_t i = ligne.Article >= 1 && std::size_t(ligne.Article) < quantite.size() ? std::size_t(ligne.Article) : 0;
    quantite[i] += ligne.Quantite;
    ht[i] += h;
    ttc[i] += t;
    totalHT += h;
    totalTTC += t;
}

std::optional<RefusPlage> VerifierPlagePieces(const Contexte& ctx, SourceVentes source, std::string_view premier,
                                              std::string_view dernier, PlagePieces& plage)
{
    const int nombre = nombrePieces(ctx, source);
    const int horsPlage = source == SourceVentes::Factures ? 205 : 207;
    int16_t valeurs[2] = {0, 0};
    const std::string_view textes[2] = {premier, dernier};
    for (int k = 0; k < 2; ++k) {
        // The second value of a refusal tells which text is at fault: false for the first, true
        // for the last.
        if (!EstNumerique(textes[k])) return RefusPlage{200, k == 1};
        const double v = ValeurNombre(textes[k]);
        // Tested before rounding. As the count is a whole number, rounding cannot leave the range
        // afterwards: 2.5 passes only if there are at least 3 documents, and becomes 3.
        if (v < 1 || v > nombre) return RefusPlage{horsPlage, k == 1};
        valeurs[k] = static_cast<int16_t>(std::lround(v));
    }
    // The two numbers may come in either order: 20 then 10 gives 10 to 20.
    plage = {std::min(valeurs[0], valeurs[1]), std::max(valeurs[0], valeurs[1])};
    return std::nullopt;
}

Resultat ConstruireRecapitulatif(const Contexte& ctx, const SommesVentes& sommes,
                                 const std::vector<Enr_Article>& articles, Recapitulatif& recapitulatif)
{
    // For sums that the caller has already gathered. The articles must be in record order from
    // number 1, since construire finds them by position.
    std::vector<Enr_CompteAnalytique> comptesA;
    if (Resultat r = comptesAnalytiques(ctx, comptesA)) return r;
    recapitulatif = construire(ctx, sommes, articles, comptesA);
    return std::nullopt;
}

Resultat RecapitulatifPieces(Contexte& ctx, SourceVentes source, PlagePieces plage, Recapitulatif& recapitulatif)
{
    const Fichiers f = fichiersDe(source);
    LectureFichiers fichiers(ctx);
    // If one file fails to open, the destructor of fichiers closes those opened before it.
    for (int numero : {int(Fic_Articles), f.entetes, f.lignes})
        if (Resultat r = fichiers.ouvrir(numero)) return r;
    // Sized after the opening, which refreshes the article count; an older count could send lines
    // of new articles to slot 0.
    SommesVentes sommes(ctx.NombreArticles);
    const int64_t premier = std::max<int64_t>(1, plage.premier);
    int64_t dernier = 0;
    if (Resultat r = ctx.fichier(f.entetes).nombre(dernier)) return r;
    // The range is held to the headers really in the file, whatever the caller asked for.
    dernier = std::min<int64_t>(plage.dernier, dernier);
    std::vector<Enr_PieceVente> entetes;
    if (Resultat r = lirePlagesLignes(ctx.fichier(f.entetes), premier, dernier - premier + 1, entetes)) return r;
    if (Resultat r = parcourirLignes(ctx.fichier(f.lignes), entetes, Decodage::Montants,
                                     [&](std::size_t, const Enr_LignePieceVente& l) { sommes.ajouter(l); }))
        return r;
    return terminer(ctx, sommes, fichiers, recapitulatif);
}

Resultat RecapitulatifFacturesDatees(Contexte& ctx, const std::string& dateDebut, const std::string& dateFin,
                                     Recapitulatif& recapitulatif)
{
    LectureFichiers fichiers(ctx);
    for (int numero : {int(Fic_Articles), int(Fic_Factures), int(Fic_LignesFactures)})
        if (Resultat r = fichiers.ouvrir(numero)) return r;
    SommesVentes sommes(ctx.NombreArticles);
    std::vector<Enr_PieceVente> entetes;
    const FichierDonnees& fe = ctx.fichier(Fic_Factures);
    int64_t nombreFactures = 0;
    if (Resultat r = fe.nombre(nombreFactures)) return r;
    if (Resultat r = lirePlagesLignes(fe, 1, std::min<int64_t>(ctx.NombreFactures, nombreFactures), entetes)) return r;
    const int32_t debut = CleDate(dateDebut), fin = CleDate(dateFin);
    // Both end dates are included. Filtering before the lines are read lets parcourirLignes
    // measure its block on the invoices kept.
    std::erase_if(entetes, [&](const Enr_PieceVente& e) {
        const int32_t cle = CleDate(e.Date);
        return cle < debut || cle > fin;
    });
    if (Resultat r = parcourirLignes(ctx.fichier(Fic_LignesFactures), entetes, Decodage::Montants,
                                     [&](std::size_t, const Enr_LignePieceVente& l) { sommes.ajouter(l); }))
        return r;
    return terminer(ctx, sommes, fichiers, recapitulatif);
}

int MoisDuJour(const Contexte& ctx)
{
    if (ctx.DateDuJour.size() < 5) return 0;
    // Compares the last five characters, month and year: "17/03/24" matches a period that ends on
    // "31/03/24". The result is 0 when today falls in no month of the year.
    const std::string_view jour = std::string_view(ctx.DateDuJour).substr(ctx.DateDuJour.size() - 5);
    for (int p = 1; p <= NombreMoisExercice(ctx); ++p) {
        const std::string fin = FinPeriode(ctx, p);
        if (fin.size() >= 5 && std::string_view(fin).substr(fin.size() - 5) == jour) return p;
    }
    return 0;
}

std::string TitrePlagePieces(SourceVentes source, PlagePieces plage)
{
    const std::string piece = source == SourceVentes::Factures ? "facture " : "commande ";
    return "de la " + piece + std::to_string(plage.premier) + " à la " + piece + std::to_string(plage.dernier);
}

std::string NomExportPieces(const Contexte& ctx, SourceVentes source)
{
    return (source == SourceVentes::Factures ? "Factures " : "Commandes ")
           + droiteSansBlancs(ctx.DossierCommercialCourant.Code);
}

Resultat TexteExportPieces(Contexte& ctx, SourceVentes source, PlagePieces plage, std::string& texte)
{
    const bool factures = source == SourceVentes::Factures;
    // The catalogue text comes first in the output and the lines are appended to it, so this call
    // must precede them.
    if (Resultat r = TexteMessage(ctx, factures ? 47 : 46, "", "", texte)) return r;
    const Fichiers f = fichiersDe(source);
    LectureFichiers fichiers(ctx);
    for (int numero : {f.entetes, f.lignes, int(Fic_Clients)})
        if (Resultat r = fichiers.ouvrir(numero)) return r;
    const int64_t premier = std::max<int64_t>(1, plage.premier);
    int64_t dernier = 0, nombreLignes = 0, nombreClients = 0;
    if (Resultat r = ctx.fichier(f.entetes).nombre(dernier)) return r;
    if (Resultat r = ctx.fichier(f.lignes).nombre(nombreLignes)) return r;
    if (Resultat r = ctx.fichier(Fic_Clients).nombre(nombreClients)) return r;
    dernier = std::min<int64_t>(plage.dernier, dernier);
    std::vector<Enr_PieceVente> entetes;
    if (Resultat r = lireTous(ctx.fichier(f.entetes), premier, dernier - premier + 1, entetes)) return r;

    std::vector<Enr_CompteGeneral> plan;
    // The chart of accounts is optional: while its file is closed the plan stays empty, and the
    // lines get account number 0.
    if (ctx.fichier(Fic_ComptesGeneraux).estOuvert())
        if (Resultat r = LirePlanComptable(ctx, plan)) return r;
    std::vector<Enr_CompteAnalytique> comptesA;
    if (Resultat r = comptesAnalytiques(ctx, comptesA)) return r;
    std::unordered_map<int16_t, std::string> courriels;
    const FichierDonnees& clients = ctx.fichier(Fic_Clients);

    // The header's fields, the same for every line of a document.
    std::string debut;
    const std::string* courriel = nullptr;
    // No header has this index, so the first line always builds the header's columns.
    std::size_t enCours = SIZE_MAX;
    int64_t lignes = 0;
    for (const Enr_PieceVente& e : entetes) lignes += std::max<int64_t>(0, int64_t(e.DerniereLigne) - e.PremiereLigne + 1);
    // An estimate that saves repeated growth. It is capped by the lines in the file, because a
    // damaged range could ask for a huge amount.
    texte.reserve(texte.size() + std::size_t(std::min<int64_t>(lignes, nombreLignes)) * 400);
    Resultat erreur;
    const Resultat r = parcourirLignes(ctx.fichier(f.lignes), entetes, Decodage::Complet,
                                       [&](std::size_t i, const Enr_LignePieceVente& l) {
        // The walk cannot be stopped from inside the action, so after a failed client read the
        // remaining lines are passed over and the error is returned at the end.
        if (erreur) return;
        if (i != enCours) {
            enCours = i;
            const Enr_PieceVente& e = entetes[i];
            // The document number is worked out from the position: with premier at 10, the header
            // at i = 2 is number 12.
            const std::string champs[] = {
                e.TypePiece, std::to_string(premier + int64_t(i)), e.TypeClient, e.CodeClient, e.Civilite, e.Nom,
                e.Adresse1, e.Adresse2, e.Adresse3, e.CiviliteLivraison, e.NomLivraison, e.Adresse1Livraison,
                e.Adresse2Livraison, e.Adresse3Livraison, zone(e.Categorie), e.CodePays, e.NumeroTVA, e.Date,
            };
            debut.clear();
            for (const std::string& c : champs) ajouterTexte(debut, c);
            // Invoices have one column more than orders here, the due date.
            if (factures) ajouterTexte(debut, e.Echeance);
            ajouterNombre(debut, e.TotalTTC, 2);
            debut += '\t';
            ajouterNombre(debut, e.Regle, 2);
            debut += '\t';
            // Each client is read once. A number outside the file keeps an empty address, also
            // remembered.
            auto [it, nouveau] = courriels.try_emplace(e.Client);
            if (nouveau && e.Client >= 1 && e.Client <= nombreClients) {
                Enr_Client client;
                if (Resultat rc = clients.lire(e.Client, client)) erreur = rc;
                it->second = droiteSansBlancs(client.Courriel);
            }
            // Adding entries to an unordered_map does not move its values, so this pointer holds
            // while other clients are added.
            courriel = &it->second;
        }
        const double ttc = MontantTTCLigneVente(l);
        const double diviseur = 1.0 + l.TauxTVA / 100.0;
        texte += debut;
        ajouterTexte(texte, l.CodeArticle);
        ajouterTexte(texte, l.Designation);
        // Percentages leave as fractions with 4 decimals, 20 becoming "0,2000". Unit price and
        // amount appear without tax, then the amount with it.
        for (const auto& [valeur, decimales] : {std::pair{l.PrixTTC / diviseur, 2}, {l.Remise / 100.0, 4},
                                               {l.Quantite, 2}, {ttc / diviseur, 2}, {l.TauxTVA / 100.0, 4},
                                               {ttc, 2}, {l.PoidsUnitaire * l.Quantite, 2}}) {
            ajouterNombre(texte, valeur, decimales);
            texte += '\t';
        }
        // The line stores a position in the chart counted from 1, not the account number itself.
        const int32_t compte =
            l.CompteG >= 1 && std::size_t(l.CompteG) <= plan.size() ? plan[std::size_t(l.CompteG) - 1].Numero : 0;
        ajouterTexte(texte, NumeroCompteCourt(compte));
        ajouterTexte(texte, referenceA(comptesA, l.CompteA));
        texte += *courriel;
        texte += "\r\n";
    });
    // A failed line read takes precedence over a failed client read.
    if (r) return r;
    return erreur;
}

Resultat ExporterPieces(Contexte& ctx, SourceVentes source, PlagePieces plage, std::filesystem::path& chemin)
{
    // The name carries the commercial dossier's code: it must stay in its folder.
    const std::string nom = NomExportPieces(ctx, source);
    // Set before the check, so that the refusal can name the file.
    chemin = DossierExportsTexte(ctx) / (nom + " [0].txt");
    if (!NomDeFichierSur(droiteSansBlancs(ctx.DossierCommercialCourant.Code)))
        return Erreur{kMsgErreurFichier, {chemin.string(), "nom de fichier refusé"}, {}};
    std::string texte;
    if (Resultat r = TexteExportPieces(ctx, source, plage, texte)) return r;
    return EcrireExportTexte(DossierExportsTexte(ctx), nom, texte, chemin);
}
