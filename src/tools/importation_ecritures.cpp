#include "tools/importation_ecritures.h"

#include "common/cp1252.h"
#include "common/dates.h"
#include "common/durabilite.h"
#include "common/texte.h"
#include "ledger/comptabilisation.h"
#include "ledger/comptes.h"
#include "ledger/lettrage.h"
#include "ledger/saisie_ecriture.h"
#include "storage/contexte.h"
#include "storage/controle_attentes_import.h"
#include "storage/fichier_donnees.h"
#include "storage/transaction_fichiers.h"

#include <algorithm>
#include <array>
#include <cmath>
#include <fstream>
#include <system_error>
#include <unordered_map>
#include <utility>

namespace fs = std::filesystem;
using namespace champ_import;

namespace {

LigneImport decouperLigne(std::string_view ligne)
{
    LigneImport champs;
    std::size_t n = 0;
    std::size_t debut = 0;
    while (n < kChampsLigneImport) {
        const std::size_t tab = ligne.find('\t', debut);
        champs[n++] = std::string(ligne.substr(debut, tab == std::string_view::npos ? std::string_view::npos
                                                                                      : tab - debut));
        if (tab == std::string_view::npos) break;
        debut = tab + 1;
    }
    return champs;
}

// The names a program writing this format may give each column on a title
// line, in capitals without accents, blanks or punctuation: the grid's own
// heads ("N°", "Compte G", "Ref. Ext.", "Sc") and their words written out.
const std::array<std::vector<std::string_view>, kChampsLigneImport> kTitresColonnes{{
    {"N", "NO", "NUM", "NUMERO"},
    {"DATE"},
    {"JOURNAL", "JAL", "JNL", "CODEJOURNAL"},
    {"PIECE", "NPIECE", "NUMEROPIECE"},
    {"COMPTEG", "COMPTE", "COMPTEGENERAL", "CPTEGENERAL"},
    {"LIBELLE"},
    {"REFEXT", "REF", "REFERENCE", "REFERENCEEXTERNE"},
    {"DEBIT"},
    {"CREDIT"},
    {"L", "LETTRE", "LETTRAGE"},
    {"CA", "CPTAN", "COMPTEA", "COMPTEANALYTIQUE", "ANALYTIQUE"},
    {"SC", "SECTEUR"},
}};

std::string motTitre(std::string_view champ)
{
    std::string mot;
    for (const char c : TexteSansAccents(Majuscules(champ)))
        if ((c >= 'A' && c <= 'Z') || (c >= '0' && c <= '9')) mot += c;
    return mot;
}

// A line of column titles: its date field names the date column and every
// field that holds something names the column it stands in, so that its
// amount fields hold no number. A row of entries whose date is mistyped
// never reads so, and stays in the file to be mended.
bool estLigneDeTitres(const LigneImport& champs)
{
    if (motTitre(champs[kDate]) != "DATE") return false;
    for (std::size_t i = 0; i < kChampsLigneImport; ++i) {
        if (sansBlancs(champs[i]).empty()) continue;
        const std::vector<std::string_view>& noms = kTitresColonnes[i];
        if (std::find(noms.begin(), noms.end(), motTitre(champs[i])) == noms.end()) return false;
    }
    return true;
}

std::string celluleSure(const std::string& texte)
{
    std::string s = texte;
    for (char& c : s)
        if (c == '\t' || c == '\r' || c == '\n') c = ' ';
    return s;
}

bool montantAccepte(std::string_view texte)
{
    return EstNumerique(texte) && std::fabs(LireMontant(texte)) <= kMontantMaxEcriture;
}

RefusImport refus(int ligne, int champ, std::vector<Erreur> messages)
{
    return RefusImport{std::move(messages), ligne, champ};
}

RefusImport refus(int ligne, int champ, std::initializer_list<int> numeros)
{
    std::vector<Erreur> messages;
    for (const int m : numeros) messages.push_back(Erreur{m, {}, {}});
    return refus(ligne, champ, std::move(messages));
}

// The account look-ups of one import, each text looked up once: a file of
// thousands of rows names a few hundred accounts at most.
class Recherches {
public:
    explicit Recherches(const Contexte& ctx) : m_ctx(ctx) {}

    // Each a chart that cannot be read as its failure, never as no account.
    Resultat compteG(std::string_view saisie, int16_t& compte)
    {
        return memoriser(m_comptesG, saisie, compte, [&] { return IndexCompteGSaisi(m_ctx, saisie, compte); });
    }
    Resultat compteA(std::string_view reference, int16_t& compte)
    {
        return memoriser(m_comptesA, reference, compte, [&] { return IndexCompteA(m_ctx, reference, compte); });
    }
    // The sector an account imposes (0 when none).
    Resultat secteurImpose(int16_t compte, int16_t& secteur)
    {
        const auto it = m_secteurs.find(compte);
        if (it != m_secteurs.end()) {
            secteur = it->second;
            return std::nullopt;
        }
        Enr_CompteGeneral c;
        if (Resultat r = LireCompteG(m_ctx, compte, c)) return r;
        secteur = c.Secteur;
        m_secteurs.emplace(compte, secteur);
        return std::nullopt;
    }

private:
    template <class F>
    static Resultat memoriser(std::unordered_map<std::string, int16_t>& table, std::string_view cle, int16_t& i,
                              F chercher)
    {
        const auto it = table.find(std::string(cle));
        if (it != table.end()) {
            i = it->second;
            return std::nullopt;
        }
        if (Resultat r = chercher()) return r;
        table.emplace(std::string(cle), i);
        return std::nullopt;
    }

    const Contexte& m_ctx;
    std::unordered_map<std::string, int16_t> m_comptesG, m_comptesA;
    std::unordered_map<int16_t, int16_t> m_secteurs;
};

// A line with nothing but blanks and TABs carries no data.
bool ligneVide(std::string_view ligne)
{
    return ligne.find_first_not_of(" \t") == std::string_view::npos;
}

// One row checked and turned into an entry line (entry and period set at
// posting, amounts rounded to the cent); `lu` is its debit minus its credit as read.
std::optional<RefusImport> verifierLigne(const Contexte& ctx, Recherches& recherches, LigneImport& l, int rang,
                                         Enr_LigneEcriture& ligne, double& lu)
{
    const std::optional<std::string> date = LireDate(l[kDate]);
    if (!date) return refus(rang, int(kDate), {kMsgDateInvalide});
    l[kDate] = *date;
    const int32_t cle = CleDate(*date);
    if (cle <= ctx.CleValidation || cle < ctx.CleDebutExercice || cle > ctx.CleFinExercice)
        return refus(rang, int(kDate), {kMsgDateRefusee, kMsgDateHorsExercice});

    const int16_t journal = IndexJournal(ctx, l[kJournal]);
    if (journal == 0) return refus(rang, int(kJournal), {kMsgJournalInconnu});
    if (EstPieceGeneree(l[kPiece], ctx.TableJournaux[std::size_t(journal)].Code))
        return refus(rang, int(kPiece), {kMsgPieceGeneree});

    ligne = Enr_LigneEcriture{};
    if (Resultat r = recherches.compteG(debutUtf8(l[kCompteG], 8), ligne.CompteG))
        return refus(rang, int(kCompteG), std::vector<Erreur>{*r});
    if (ligne.CompteG == 0) return refus(rang, int(kCompteG), {kMsgCompteGInconnu});
    if (!sansBlancs(l[kCompteA]).empty()) {
        if (Resultat r = recherches.compteA(l[kCompteA], ligne.CompteA))
            return refus(rang, int(kCompteA), std::vector<Erreur>{*r});
        if (ligne.CompteA == 0) return refus(rang, int(kCompteA), {kMsgCompteAInconnu});
    }
    // An account with an imposed sector takes it on every row, shown or not.
    int16_t impose = 0;
    if (Resultat r = recherches.secteurImpose(ligne.CompteG, impose))
        return refus(rang, int(kCompteG), std::vector<Erreur>{*r});
    if (impose > 0 && impose < int16_t(ctx.TableSecteurs.size()) &&
        !droiteSansBlancs(ctx.TableSecteurs[std::size_t(impose)].Code).empty())
        l[kSecteur] = droiteSansBlancs(ctx.TableSecteurs[std::size_t(impose)].Code);
    ligne.Secteur = IndexSecteur(ctx, l[kSecteur]);
    if (ligne.Secteur == 0) return refus(rang, int(kSecteur), {kMsgSecteurInconnu});
    if (!montantAccepte(l[kDebit])) return refus(rang, int(kDebit), {kMsgMontantInvalide});
    if (!montantAccepte(l[kCredit])) return refus(rang, int(kCredit), {kMsgMontantInvalide});

    // Lettering codes are upper case everywhere else: a lower-case one would
    // never match its other lines. A code that is not one is refused.
    l[kLettrage] = Majuscules(debutUtf8(l[kLettrage], 3));
    if (!sansBlancs(l[kLettrage]).empty() && NumeroLettrage(l[kLettrage]) == 0)
        return refus(rang, int(kLettrage), {Erreur{kMsgLettrageImportInvalide, {l[kLettrage]}, {}}});

    ligne.Libelle = ajusterTexte(l[kLibelle], 45);
    ligne.Reference = ajusterTexte(l[kReference], 8);
    ligne.Lettrage = ajusterTexte(l[kLettrage], 3);
    const double debit = LireMontant(l[kDebit]), credit = LireMontant(l[kCredit]);
    lu = debit - credit;
    ligne.Debit = ArrondirCentimes(debit);
    ligne.Credit = ArrondirCentimes(credit);
    return std::nullopt;
}

}  // namespace

fs::path CheminFeuilleSaisie(const Contexte& ctx)
{
    return ctx.CheminDossier / "S-TVB_IP.TXT";
}

FichierImport LireLignesImport(std::string_view octets)
{
    const std::string texte = texteImporteVersUtf8(octets);
    const std::string_view t(texte);
    FichierImport fichier;
    fichier.lignes.reserve(std::size_t(std::count(t.begin(), t.end(), '\n')) + 1);
    int numero = 0;
    bool avantPremiere = true;
    std::size_t debut = 0;
    while (debut < t.size()) {
        std::size_t fin = t.find_first_of("\r\n", debut);
        if (fin == std::string_view::npos) fin = t.size();
        const std::string_view ligne = t.substr(debut, fin - debut);
        ++numero;
        // CR LF is one line end; a lone CR or a lone LF is one too.
        debut = fin + ((fin + 1 < t.size() && t[fin] == '\r' && t[fin + 1] == '\n') ? 2 : 1);
        if (ligneVide(ligne)) continue;
        LigneImport champs = decouperLigne(ligne);
        // Only the first line that holds something may be the column titles
        // of the program that wrote the file: it is dropped, and leaves the
        // file at the next save.
        const bool premiere = std::exchange(avantPremiere, false);
        if (EstDateValide(champs[kDate]))
            fichier.lignes.push_back(std::move(champs));
        else if (!(premiere && estLigneDeTitres(champs)))
            fichier.nonChargees.push_back(LigneNonChargee{numero, std::string(ligne)});
    }
    return fichier;
}

std::string EcrireLignesImport(const std::vector<LigneImport>& lignes, const std::vector<LigneNonChargee>& nonChargees)
{
    std::string octets;
    for (const LigneNonChargee& l : nonChargees) {
        std::string texte = l.texte;
        for (char& c : texte)
            if (c == '\r' || c == '\n') c = ' ';
        octets += utf8VersCp1252(texte);
        octets += "\r\n";
    }
    for (const LigneImport& l : lignes) {
        for (std::size_t i = 0; i < kChampsLigneImport; ++i) {
            if (i > 0) octets += '\t';
            octets += utf8VersCp1252(celluleSure(l[i]));
        }
        octets += "\r\n";
    }
    return octets;
}

std::optional<Erreur> AvisLignesNonChargees(const std::vector<LigneNonChargee>& nonChargees)
{
    if (nonChargees.empty()) return std::nullopt;
    constexpr std::size_t kNumerosCites = 5;
    std::string numeros;
    for (std::size_t i = 0; i < nonChargees.size() && i < kNumerosCites; ++i) {
        if (i > 0) numeros += ", ";
        numeros += std::to_string(nonChargees[i].numero);
    }
    if (nonChargees.size() > kNumerosCites) numeros += "…";
    return Erreur{kMsgLignesNonChargees, {std::to_string(nonChargees.size()), numeros}, {}};
}

namespace {

// The renames that stopped imports left unmade and that the import of
// `chemin` meets: finished, or said. A file of the dossier folder too (the
// sheet, or a copy put there) may hold what a waiting import read.
Resultat controlerAttentes(Contexte& ctx, const fs::path& chemin, MomentImport moment)
{
    if (chemin.empty()) return std::nullopt;
    return ControlerAttentesImport(ctx, chemin, moment);
}

} // namespace

Resultat ChargerFeuilleSaisie(Contexte& ctx, const fs::path& chemin, FichierImport& fichier)
{
    fichier = FichierImport{};
    if (Resultat r = controlerAttentes(ctx, chemin, MomentImport::Chargement)) return r;
    // A sheet whose status cannot be read is never made anew over itself.
    bool present = false;
    if (Resultat r = LirePresence(chemin, present, true)) return r;
    if (!present) {
        std::ofstream cree(chemin, std::ios::binary);
        if (!cree) return Erreur{kMsgErreurFichier, {chemin.filename().string(), "création impossible"}, {}};
        return std::nullopt;
    }
    std::string octets;
    if (Resultat r = lireFichierEntier(chemin, octets)) return r;
    fichier = LireLignesImport(octets);
    return std::nullopt;
}

Resultat EnregistrerFeuilleSaisie(const fs::path& chemin, const std::vector<LigneImport>& lignes,
                                  const std::vector<LigneNonChargee>& nonChargees)
{
    if (Resultat r = ecrireFichierAtomique(chemin, EcrireLignesImport(lignes, nonChargees)))
        return Erreur{kMsgFeuilleNonEnregistree, {chemin.string()}, r->detail};
    return std::nullopt;
}

bool SoldeImportNul(double solde)
{
    return std::fabs(std::round(solde * 1e6)) < 1000.0;
}

std::optional<double> SoldeLignesImport(const std::vector<LigneImport>& lignes)
{
    double solde = 0.0;
    for (const LigneImport& l : lignes) {
        if (!EstNumerique(l[kDebit]) || !EstNumerique(l[kCredit])) return std::nullopt;
        solde += LireMontant(l[kDebit]) - LireMontant(l[kCredit]);
    }
    return solde;
}

bool FichierDuDossier(const Contexte& ctx, const fs::path& chemin)
{
    return !chemin.empty() && chemin.lexically_normal().parent_path() == ctx.CheminDossier.lexically_normal();
}

std::optional<RefusImport> InclureLignesImport(Contexte& ctx, std::vector<LigneImport>& lignes, int* passees,
                                               const SourceImport* source)
{
    if (passees) *passees = 0;
    if (ctx.SaisieEnCours != 0) return refus(-1, -1, {kMsgSaisieEnCours});
    if (lignes.empty()) return std::nullopt;
    // Rows of a file whose earlier import has not yet taken its rows out are
    // never posted, whatever path or dossier they are imported from.
    if (source)
        if (Resultat r = controlerAttentes(ctx, source->chemin, MomentImport::Inclusion))
            return refus(-1, -1, std::vector<Erreur>{*r});

    // Every row is checked and grouped before anything is written. The groups
    // are cut on the amounts as read, so that 100,001 against 100 never
    // passes for balanced; the lines written are rounded to the cent, and a
    // group must balance that way too.
    std::vector<EcritureAPasser> ecritures;
    EcritureAPasser courante;
    double solde = 0.0;
    double soldeArrondi = 0.0;
    int debutGroupe = 0;
    Recherches recherches(ctx);
    for (int i = 0; i < int(lignes.size()); ++i) {
        LigneImport& l = lignes[std::size_t(i)];
        Enr_LigneEcriture ligne;
        double lu = 0.0;
        if (auto r = verifierLigne(ctx, recherches, l, i, ligne, lu)) return r;
        if (i - debutGroupe + 1 > kMaxLignesEcritureImport)
            return refus(debutGroupe, int(kNumero), {kMsgGroupeTropLong});
        solde += lu;
        soldeArrondi += ligne.Debit - ligne.Credit;
        Enr_Ecriture& entete = courante.entete;
        if (droiteSansBlancs(entete.Libelle).empty()) entete.Libelle = ligne.Libelle;
        courante.lignes.push_back(std::move(ligne));
        if (SoldeImportNul(solde)) {
            if (!SoldeImportNul(soldeArrondi)) return refus(debutGroupe, int(kDebit), {kMsgEcartCentimes});
            // The closing row gives the entry its date, piece and journal.
            entete.Date = l[kDate];
            entete.Periode = PeriodeExercice(ctx, l[kDate]);
            entete.Piece = ajusterTexte(l[kPiece], 6);
            entete.Journal = IndexJournal(ctx, l[kJournal]);
            entete.Valide.assign(1, '0');
            courante.suivreCompteurPiece = true;
            ecritures.push_back(std::move(courante));
            courante = EcritureAPasser{};
            solde = 0.0;
            soldeArrondi = 0.0;
            debutGroupe = i + 1;
        }
    }
    if (!SoldeImportNul(solde)) return refus(-1, -1, {kMsgImportDesequilibre});

    // One batch: the year's room is checked for the whole grid, and a failure
    // midway leaves no entry of it, so the rows can never be posted twice.
    // The file that held the rows, the sheet or one chosen elsewhere, loses
    // them in the same group.
    Resultat r;
    {
        GardeEcritures garde(ctx);
        r = PasserEcrituresGroupees(ctx, ecritures, 1);
        if (!r && source && !source->chemin.empty()) {
            const std::string reste = EcrireLignesImport({}, source->nonChargees);
            r = FichierDuDossier(ctx, source->chemin) ? EcrireFichierEntier(ctx, source->chemin, reste)
                                                      : EcrireFichierExterieur(ctx, source->chemin, reste);
        }
        if (!r) r = garde.valider();
    }
    if (r) return refus(-1, -1, std::vector<Erreur>{*r});
    lignes.clear();
    if (passees) *passees = int(ecritures.size());
    return std::nullopt;
}
