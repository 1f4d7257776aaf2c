/*
 * Keeps customer records in step with a parallel index of their codes, where slot n belongs to
 * record n. Lookups and code lists load the index in one block and go back to the records only for
 * blank slots. Appends and window saves write the record first, then its slot, inside one write
 * guard, so both take effect together. These paths share the file handles and the customer count
 * held in the context, and each opens the customer file before relying on that count. The
 * remaining helpers convert between typed or displayed texts and the fixed layouts stored in a
 * record, such as joined telephones and birth dates.
 */
#include "parties/clients.h"

#include "common/cp1252.h"
#include "common/dates.h"
#include "common/texte.h"
#include "parties/notes_client.h"
#include "storage/contexte.h"
#include "storage/fichier_donnees.h"
#include "storage/registre.h"
#include "storage/transaction_fichiers.h"

#include <algorithm>
#include <cstdio>
#include <cstring>
#include <optional>

namespace {

constexpr std::size_t kLongueurCode = 6;
// Bytes per customer record. The private read handle and the index rebuild both step through the
// file by this length, so it has to match the stored layout.
constexpr int kLongueurClient = 620;

// The code as the index holds it: code page 1252, blank-padded or cut to 6 bytes.
std::string codeIndex(std::string_view code)
{
    // Converting before resizing matters: code page 1252 holds one byte a character, so the cut
    // falls between characters. "DUPOND1" becomes "DUPOND" and "AB" gets four blanks.
    std::string octets = utf8VersCp1252(code);
    octets.resize(kLongueurCode, ' ');
    return octets;
}

bool slotBlanc(const char* p)
{
    // A zero byte counts as blank too, so a slot filled with zeros is treated like one written as
    // blanks.
    for (std::size_t k = 0; k < kLongueurCode; ++k)
        if (p[k] != ' ' && p[k] != '\0') return false;
    return true;
}

// Only the exact value "O" hides the code. A record with any other value keeps its code in the
// index.
std::string slotDe(const Enr_Client& c)
{
    return c.HorsListes == "O" ? std::string(kLongueurCode, ' ') : codeIndex(c.Code);
}

// Reads the code stored in record n through a handle of its own, so that a
// file 33 the caller holds open is left alone.
Resultat codeEnregistre(const Contexte& ctx, int64_t n, FichierDonnees& propre, std::string& code)
{
    // Opened on the first call only. Callers pass the same handle through their whole loop, so
    // many blank slots cost one opening.
    if (!propre.estOuvert())
        if (Resultat r = propre.ouvrir(CheminFichier(ctx, Fic_Clients), kLongueurClient)) return r;
    if (Resultat r = propre.lireBloc(n, 1, code)) return r;
    // The code is the first field of the record, so its first six bytes are enough.
    code.resize(kLongueurCode);
    return std::nullopt;
}

// Loads the index slots of the existing customers into one string, six bytes each. An empty string
// with no error means there is no slot to look at.
Resultat lireIndex(Contexte& ctx, std::string& octets)
{
    // The count of the customer file as it is now; a file 33 that the caller
    // holds open stays open.
    const bool ouvert = ctx.fichier(Fic_Clients).estOuvert();
    // Opened even though no record is read here, because the count used below has to be current.
    if (Resultat r = OuvrirFichier(ctx, Fic_Clients)) return r;
    if (!ouvert) FermerFichier(ctx, Fic_Clients);
    if (Resultat r = OuvrirFichier(ctx, Fic_CodesClients)) return r;
    FichierDonnees& index = ctx.fichier(Fic_CodesClients);
    int64_t n = 0;
    Resultat r = index.nombre(n);
    // Slots beyond the customer count are ignored: with 12 slots and 10 customers, 10 are read.
    n = std::min<int64_t>(n, ctx.NombreClients);
    if (!r && n > 0) r = index.lireBloc(1, n, octets);
    if (n <= 0) octets.clear();
    FermerFichier(ctx, Fic_CodesClients);
    return r;
}

// Writes the slot with the same number as the record. The index is open only for this write, and
// is closed when the write fails too.
Resultat ecrireSlot(Contexte& ctx, int16_t numero, const Enr_Client& c)
{
    if (Resultat r = OuvrirFichier(ctx, Fic_CodesClients)) return r;
    Resultat r = ctx.fichier(Fic_CodesClients).ecrireOctets(numero, slotDe(c));
    FermerFichier(ctx, Fic_CodesClients);
    return r;
}

std::string ajuste(std::string_view texte, std::size_t n) { return ajusterTexte(texte, n); }

Erreur fichierPlein(const Contexte& ctx)
{
    return ErreurHP2(kHp2FichierClientsPlein,
                     {CheminFichier(ctx, Fic_Clients).filename().string(), std::to_string(kMaxClients)});
}

} // namespace

// Searches in two passes. The first compares the slots in memory and notes the blank ones; the
// second reads the records behind those, and runs only when the first finds nothing.
Resultat TrouverClient(Contexte& ctx, std::string_view code, int16_t& numero)
{
    numero = 0;
    // Without this exit a blank code would be padded to six blanks and could match a record whose
    // stored code is blank.
    if (droiteSansBlancs(code).empty()) return std::nullopt;
    const std::string cherche = codeIndex(code);
    std::string index;
    if (Resultat r = lireIndex(ctx, index)) return r;
    const int64_t n = static_cast<int64_t>(index.size() / kLongueurCode);
    // Codes are unique: the slots in the lists are compared first, in memory;
    // only when none holds the code are the records off the lists read.
    std::vector<int64_t> blancs;
    for (int64_t i = 0; i < n; ++i) {
        const char* slot = index.data() + i * kLongueurCode;
        if (slotBlanc(slot)) {
            blancs.push_back(i);
        } else if (std::memcmp(slot, cherche.data(), kLongueurCode) == 0) {
            // Slots are counted from 0 in memory and records from 1 in the file: the slot at byte
            // 12 is i = 2, hence record 3.
            numero = static_cast<int16_t>(i + 1);
            return std::nullopt;
        }
    }
    FichierDonnees propre;
    for (const int64_t i : blancs) {
        std::string stocke;
        // A failed read ends the search with an error. Going on to the next record could report
        // the code as absent when it was merely unreadable.
        if (Resultat r = codeEnregistre(ctx, i + 1, propre, stocke)) return r;
        if (stocke == cherche) {
            numero = static_cast<int16_t>(i + 1);
            return std::nullopt;
        }
    }
    return std::nullopt;
}

// Builds the index from the records alone, without consulting the old one, so it also works when
// the old one is out of step.
Resultat ReindexerClients(Contexte& ctx)
{
    if (Resultat r = OuvrirFichier(ctx, Fic_Clients)) return r;
    FichierDonnees& clients = ctx.fichier(Fic_Clients);
    const int64_t n = ctx.NombreClients;
    std::string fiches;
    // With no customers nothing is read, and an empty index is still written below.
    Resultat r = n > 0 ? clients.lireBloc(1, n, fiches) : Resultat{};
    FermerFichier(ctx, Fic_Clients);
    if (r) return r;
    std::string index;
    index.reserve(static_cast<std::size_t>(n) * kLongueurCode);
    for (int64_t i = 0; i < n; ++i) {
        // Record i starts at i times 620, so the third one (i = 2) starts at byte 1240.
        const char* p = fiches.data() + i * kLongueurClient;
        if (p[OffsetClient::HorsListes] == 'O') index.append(kLongueurCode, ' ');
        else index.append(p + OffsetClient::Code, kLongueurCode);
    }
    // The index is about to be replaced as a whole, so the shared handle on the old file is
    // released first.
    FermerFichier(ctx, Fic_CodesClients);
    return ecrireFichierAtomique(CheminFichier(ctx, Fic_CodesClients), index);
}

// Gathers the codes as code page 1252 bytes, trims and sorts them in that form, and converts to
// UTF-8 last. Converting earlier would change the bytes being compared.
Resultat CodesClients(Contexte& ctx, bool avecHorsListes, std::vector<std::string>& codes)
{
    codes.clear();
    std::string index;
    if (Resultat r = lireIndex(ctx, index)) return r;
    const int64_t n = static_cast<int64_t>(index.size() / kLongueurCode);
    std::vector<std::string> octets;
    FichierDonnees propre;
    for (int64_t i = 0; i < n; ++i) {
        const char* slot = index.data() + i * kLongueurCode;
        if (!slotBlanc(slot)) {
            octets.emplace_back(slot, kLongueurCode);
        } else if (avecHorsListes) {
            std::string stocke;
            if (Resultat r = codeEnregistre(ctx, i + 1, propre, stocke)) return r;
            octets.push_back(std::move(stocke));
        }
    }
    for (std::string& o : octets) o = droiteSansBlancs(o);
    // Plain byte order, as the code page 1252 codes compare.
    std::sort(octets.begin(), octets.end(), [](const std::string& a, const std::string& b) {
        // The cast to unsigned matters for accented letters: É is 0xC9, which a signed char holds
        // as a negative number and would place before "A".
        return std::lexicographical_compare(a.begin(), a.end(), b.begin(), b.end(),
                                            [](char x, char y) { return uint8_t(x) < uint8_t(y); });
    });
    codes.reserve(octets.size());
    for (const std::string& o : octets) codes.push_back(cp1252VersUtf8(o));
    return std::nullopt;
}

Resultat LireClient(Contexte& ctx, int16_t numero, Enr_Client& client)
{
    if (Resultat r = OuvrirFichier(ctx, Fic_Clients)) return r;
    Resultat r = ctx.fichier(Fic_Clients).lire(numero, client);
    FermerFichier(ctx, Fic_Clients);
    return r;
}

// Appends after the last record. The code is not looked up here, so the caller must already know
// that it is free.
Resultat AjouterClient(Contexte& ctx, const Enr_Client& client, int16_t& numero)
{
    if (Resultat r = OuvrirFichier(ctx, Fic_Clients)) return r;
    // The limit is the largest int16_t, so passing this test also guarantees that the count plus
    // one fits the cast below.
    if (ctx.NombreClients >= kMaxClients) {
        FermerFichier(ctx, Fic_Clients);
        return fichierPlein(ctx);
    }
    // The record and its code in the index land together (joined to the
    // caller's group when there is one).
    GardeEcritures garde(ctx);
    const auto n = static_cast<int16_t>(ctx.NombreClients + 1);
    Resultat r = ctx.fichier(Fic_Clients).ecrire(n, client);
    if (!r) ctx.NombreClients = n;
    FermerFichier(ctx, Fic_Clients);
    if (!r) r = ecrireSlot(ctx, n, client);
    // The writes count only once this succeeds. Each earlier failure skips it and leaves the guard
    // unvalidated.
    if (!r) r = garde.valider();
    if (!r) numero = n;
    return r;
}

// Trailing blanks are dropped from each field before the five are joined, so a padded stored text
// equals the same text unpadded. The comparison is made on the joined text, not field by field.
bool SecondeAdresseEgale(const Enr_Client& c)
{
    const auto d = [](const std::string& s) { return droiteSansBlancs(s); };
    return d(c.CiviliteLivraison) + d(c.NomLivraison) + d(c.Adresse1Livraison) + d(c.Adresse2Livraison)
               + d(c.Adresse3Livraison)
           == d(c.Civilite) + d(c.Nom) + d(c.Adresse1) + d(c.Adresse2) + d(c.Adresse3);
}

void CopierAdresseDansSeconde(Enr_Client& c)
{
    c.CiviliteLivraison = c.Civilite;
    c.NomLivraison = c.Nom;
    c.Adresse1Livraison = c.Adresse1;
    c.Adresse2Livraison = c.Adresse2;
    c.Adresse3Livraison = c.Adresse3;
}

std::string TelephoneClient(const Enr_Client& c, int k)
{
    // Padding to 54 characters, three slots of 18, keeps the substring below in range for k from 0
    // to 2 even when the stored text is short. Slot 1 covers characters 18 to 35.
    const std::string t = ajusterTexte(c.Telephones, 54);
    const std::u32string points = versCodePoints(t);
    return droiteSansBlancs(versUtf8(points.substr(static_cast<std::size_t>(k) * 18, 18)));
}

// Builds the layout that TelephoneClient cuts up again: each number takes exactly 18 characters,
// so an empty one still keeps the next in its place.
std::string TelephonesJoints(std::string_view tel, std::string_view fax, std::string_view portable)
{
    std::string s;
    s.reserve(54 + tel.size() + fax.size() + portable.size());
    for (const std::string_view t : {tel, fax, portable}) {
        // Widths are counted in characters, not bytes. A number of 14 characters gets 4 blanks,
        // and one of 20 loses its last 2.
        const std::size_t n = longueurUtf8(t);
        if (n > 18) {
            s += debutUtf8(t, 18);
        } else {
            s += t;
            s.append(18 - n, ' ');
        }
    }
    return s;
}

std::string AutresJoints(std::string_view a1, std::string_view a2, std::string_view a3)
{
    std::string s;
    s.reserve(a1.size() + a2.size() + a3.size() + 2);
    s.append(a1).append(1, '\t').append(a2).append(1, '\t').append(a3);
    // The cut applies to the joined text, so the later texts suffer first. With two texts of 40
    // characters, the second keeps 34 (40 + 1 + 34 = 75) and the third is lost.
    return longueurUtf8(s) > 75 ? debutUtf8(s, 75) : s;
}

namespace {

// The usual typed form "d/m/yyyy" (one or two digits for the day and the
// month) read without the cost of sscanf; anything else is left to it.
bool jjMmAaaa(std::string_view s, int& j, int& m, int& a)
{
    // Reads at most `max` digits from position i and moves i past them; false when there are fewer
    // than `min`. In "123/4/1990" the day stops at 12, and the "3" then fails the test for a
    // slash.
    const auto nombre = [&](std::size_t& i, std::size_t min, std::size_t max, int& valeur) {
        const std::size_t debut = i;
        valeur = 0;
        while (i < s.size() && i - debut < max && s[i] >= '0' && s[i] <= '9') valeur = valeur * 10 + (s[i++] - '0');
        return i - debut >= min;
    };
    std::size_t i = 0;
    if (!nombre(i, 1, 2, j) || i >= s.size() || s[i++] != '/') return false;
    if (!nombre(i, 1, 2, m) || i >= s.size() || s[i++] != '/') return false;
    // The whole text must be used up, so a fifth digit in the year or trailing text makes this
    // reader decline.
    return nombre(i, 4, 4, a) && i == s.size();
}

} // namespace

// Dates with a four-digit year are checked here against the calendar; other forms go to LireDate.
// A blank entry is a valid answer, distinct from the nullopt of a wrong one.
std::optional<double> LireDateNaissance(std::string_view saisie)
{
    const std::string s = sansBlancs(saisie);
    if (s.empty()) return 0.0;
    // Day, month and a year of four digits; a shorter year goes through the
    // program's usual reading (two-digit years from 80 are 19yy).
    int j = 0, m = 0, a = 0;
    char fin = 0;
    // The trailing %c catches leftovers: text after the year makes sscanf return 4 instead of 3.
    // The length after the last slash then separates "5/3/1985", handled here, from "5/3/85", left
    // to LireDate.
    if (jjMmAaaa(s, j, m, a)
        || (std::sscanf(s.c_str(), "%d/%d/%d%c", &j, &m, &a, &fin) == 3 && s.size() - s.rfind('/') - 1 == 4)) {
        if (a < 1800 || a > 9999 || m < 1 || m > 12 || j < 1) return std::nullopt;
        // A century year is a leap year only when divisible by 400: February has 28 days in 1900
        // and 29 in 2000.
        const int jours = (m == 2) ? ((a % 4 == 0 && (a % 100 != 0 || a % 400 == 0)) ? 29 : 28)
                                   : ((m == 4 || m == 6 || m == 9 || m == 11) ? 30 : 31);
        if (j > jours) return std::nullopt;
        return JourMoisAnVersSerie(j, m, a);
    }
    const std::optional<std::string> d = LireDate(s);
    if (!d) return std::nullopt;
    return DateCourteVersSerie(*d);
}

std::string TexteDateComplete(double serie)
{
    // Zero stands for "no date", matching what LireDateNaissance gives for a blank entry.
    if (serie == 0.0) return {};
    int j = 0, m = 0, a = 0;
    SerieVersJourMoisAn(serie, j, m, a);
    char texte[16];
    std::snprintf(texte, sizeof texte, "%02d/%02d/%04d", j, m, a);
    return texte;
}

namespace {

// Checks and rewrites one quality date; false when it is not a date.
bool normaliserDate(std::string& date)
{
    // A blank date is accepted and made truly empty, so that later tests with empty() recognise
    // it.
    if (sansBlancs(date).empty()) {
        date.clear();
        return true;
    }
    const std::optional<std::string> d = LireDate(date);
    if (!d) return false;
    date = *d;
    return true;
}

// Gives the texts their stored widths. It runs after the checks, which need the code unpadded to
// see that it is empty.
void ajusterChamps(Enr_Client& c)
{
    c.Code = ajuste(Majuscules(sansBlancs(c.Code)), 6);
    c.TypeClient = ajuste(c.TypeClient, 15);
    c.Qualite = ajuste(c.Qualite, 20);
    c.Autres = debutUtf8(c.Autres, 75);
    // Whatever is not exactly "O" is stored as "N", in agreement with the test in slotDe.
    c.HorsListes = c.HorsListes == "O" ? "O" : "N";
}

std::string codeDossier(const Contexte& ctx) { return droiteSansBlancs(ctx.DossierCommercialCourant.Code); }

} // namespace

// Runs in three stages: checks on the typed values, completion of the record from the stored one
// or from the current commercial file, then the guarded writes. `champ` names a field only when a
// check on that field fails.
Resultat EnregistrerFiche(Contexte& ctx, FenetreTiers fenetre, SaisieFiche& saisie, int16_t& numeroFiche,
                          ChampFiche& champ)
{
    champ = ChampFiche::Aucun;
    if (!normaliserDate(saisie.dateDu)) {
        champ = ChampFiche::DateDu;
        return Erreur{kMsgDateIncorrecte, {}, {}};
    }
    if (!normaliserDate(saisie.dateAu)) {
        champ = ChampFiche::DateAu;
        return Erreur{kMsgDateIncorrecte, {}, {}};
    }
    // The dates are exchanged only when both are given; a period with one open end stays as typed.
    // The comparison uses CleDate because day-first texts do not sort by time.
    if (!saisie.dateDu.empty() && !saisie.dateAu.empty() && CleDate(saisie.dateAu) < CleDate(saisie.dateDu))
        std::swap(saisie.dateDu, saisie.dateAu);
    double naissance = 0.0;
    if (fenetre == FenetreTiers::Donateurs) {
        const std::optional<double> d = LireDateNaissance(saisie.dateNaissance);
        if (!d) {
            champ = ChampFiche::DateNaissance;
            return Erreur{kMsgDateNaissanceIncorrecte, {}, {}};
        }
        naissance = *d;
        // The typed text is replaced by its full form, so a two-digit year comes back to the
        // window with four digits.
        saisie.dateNaissance = TexteDateComplete(naissance);
    }
    Enr_Client f = saisie.fiche;
    f.Code = Majuscules(sansBlancs(f.Code));
    int16_t existant = 0;
    // A read failure is returned before the test below, since `existant` is then 0 and would look
    // like a free code.
    if (Resultat r = TrouverClient(ctx, f.Code, existant)) return r;
    // Finding the code on the record being edited is no conflict. For a new record `numeroFiche`
    // matches no existing customer, so each match is refused.
    if (f.Code.empty() || (existant != 0 && existant != numeroFiche)) {
        champ = ChampFiche::Code;
        return Erreur{kMsgCodeClientIncorrect, {}, {}};
    }
    if (droiteSansBlancs(f.TypeClient).empty())
        f.TypeClient = fenetre == FenetreTiers::Clients ? ctx.DossierCommercialCourant.TypeClientDefaut
                                                        : "DONATEUR " + codeDossier(ctx);
    f.QualiteDu = saisie.dateDu;
    f.QualiteAu = saisie.dateAu;
    if (fenetre == FenetreTiers::Clients) {
        const auto blanc = [](const std::string& s) { return droiteSansBlancs(s).empty(); };
        // Copied only when all five fields are blank; a single filled one keeps the second address
        // as typed.
        if (blanc(f.CiviliteLivraison) && blanc(f.NomLivraison) && blanc(f.Adresse1Livraison)
            && blanc(f.Adresse2Livraison) && blanc(f.Adresse3Livraison))
            CopierAdresseDansSeconde(f);
    }
    ajusterChamps(f);

    if (Resultat r = OuvrirFichier(ctx, Fic_Clients)) return r;
    FichierDonnees& fichier = ctx.fichier(Fic_Clients);
    // Tested after the file is opened, so the count is current. A number outside 1 to that count
    // means a new record.
    const bool nouveau = numeroFiche < 1 || numeroFiche > ctx.NombreClients;
    int16_t numero = numeroFiche;
    if (nouveau) {
        if (ctx.NombreClients >= kMaxClients) {
            FermerFichier(ctx, Fic_Clients);
            return fichierPlein(ctx);
        }
        numero = static_cast<int16_t>(ctx.NombreClients + 1);
        // Accounting fields of a new record come from the current commercial file, or start at
        // zero or empty, whatever the window handed over.
        f.CompteG = ctx.DossierCommercialCourant.CompteClients;
        f.Secteur = ctx.DossierCommercialCourant.SecteurClients;
        f.Solde = 0.0;
        f.BanqueCheques.clear();
        if (fenetre == FenetreTiers::Clients) {
            f.DateNaissance = 0.0;
        } else {
            f.DateNaissance = naissance;
            CopierAdresseDansSeconde(f);
            f.Categorie = 0;
            f.CodePays.clear();
            f.NumeroTVA.clear();
            f.AssujettiTVA = 0;
        }
    } else {
        Enr_Client stocke;
        // The stored record supplies the fields that this save must not alter. Without it, editing
        // an address would overwrite the balance with the window's value.
        if (Resultat r = fichier.lire(numero, stocke)) {
            FermerFichier(ctx, Fic_Clients);
            return r;
        }
        // A code never changes once the record exists.
        f.Code = stocke.Code;
        f.CompteG = stocke.CompteG;
        f.Secteur = stocke.Secteur;
        f.Solde = stocke.Solde;
        f.BanqueCheques = stocke.BanqueCheques;
        if (fenetre == FenetreTiers::Clients) {
            // The customer window does not check a birth date, so the stored one is carried over.
            f.DateNaissance = stocke.DateNaissance;
        } else {
            f.DateNaissance = naissance;
            f.Categorie = stocke.Categorie;
            f.CodePays = stocke.CodePays;
            f.NumeroTVA = stocke.NumeroTVA;
            f.AssujettiTVA = stocke.AssujettiTVA;
            // Judged on the stored record, before the edit. If both addresses were equal there,
            // the second follows the new main address; if they differed, the separate one is kept.
            if (SecondeAdresseEgale(stocke)) {
                CopierAdresseDansSeconde(f);
            } else {
                f.CiviliteLivraison = stocke.CiviliteLivraison;
                f.NomLivraison = stocke.NomLivraison;
                f.Adresse1Livraison = stocke.Adresse1Livraison;
                f.Adresse2Livraison = stocke.Adresse2Livraison;
                f.Adresse3Livraison = stocke.Adresse3Livraison;
            }
        }
    }

    // The record, its code in the index and, for a new record, the notes
    // typed for it land together: a save stopped or refused half-way leaves
    // nothing, so that saving again makes the record once.
    GardeEcritures garde(ctx);
    Resultat r = fichier.ecrire(numero, f);
    FermerFichier(ctx, Fic_Clients);
    if (r) return r;
    // Raised before the index and the notes are written, so that the steps below already count the
    // new record.
    if (nouveau) ctx.NombreClients = numero;
    // Written for existing records as well: the code stays the same, but a change of HorsListes
    // blanks or restores the slot.
    if (Resultat e = ecrireSlot(ctx, numero, f)) return e;
    if (nouveau)
        if (Resultat e = DonnerNotesNouveau(ctx, f.Code)) return e;
    if (Resultat e = garde.valider()) return e;
    // Left until the group is validated, so a refused save does not touch the note.
    if (nouveau) RetirerNoteNouveauVide(ctx);
    // The caller's number and record change only now, so after a failure the window still holds
    // its original number and can save again.
    numeroFiche = numero;
    saisie.fiche = f;
    return std::nullopt;
}
