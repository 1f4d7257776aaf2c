#include "storage/controle_enregistrements.h"

#include "common/dates.h"
#include "storage/champ.h"
#include "storage/enr_dossier.h"
#include "storage/enr_ecriture.h"
#include "storage/enr_plan.h"

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <cstring>

namespace {

using Defaut = std::optional<std::string>;

std::string_view zone(std::string_view octets, std::size_t offset, std::size_t largeur)
{
    return octets.substr(offset, largeur);
}

bool toutNul(std::string_view t)
{
    return std::all_of(t.begin(), t.end(), [](char c) { return c == '\0'; });
}

// A code (journal, sector, analytic reference, synthesis, call code,
// lettering, piece): printable ASCII only, blanks included.
bool codeSain(std::string_view t)
{
    return std::all_of(t.begin(), t.end(), [](char c) { return c >= 0x20 && c <= 0x7E; });
}

bool dansBornes(int64_t v, int64_t min, int64_t max) { return v >= min && v <= max; }
bool sousBorne(int64_t v, int borne) { return borne < 0 || v <= borne; }

// Checks the text and code fields by their offsets; the first faulty one's name.
struct Zone {
    const char* nom;
    std::size_t offset;
    std::size_t largeur;
    bool code;
};
template <std::size_t N>
Defaut controlerZones(std::string_view octets, const Zone (&zones)[N])
{
    for (const Zone& z : zones) {
        const std::string_view t = zone(octets, z.offset, z.largeur);
        if (z.code ? !codeSain(t) : !TexteStockeSain(t)) return std::string(z.nom);
    }
    return std::nullopt;
}

template <class T>
bool tailleJuste(std::string_view octets)
{
    return octets.size() == Disposition<T>::taille;
}

// The rule of a stored text (see TexteStockeSain), a byte at a time.
bool texteSainOctets(std::string_view t, bool tabulations)
{
    bool nul = true, controle = false;
    unsigned char avant = 0;
    for (const char x : t) {
        const auto c = static_cast<unsigned char>(x);
        nul = nul && c == 0;
        controle = controle || (c < 0x20 && !(tabulations && c == '\t')) || c == 0x7F || (c == 0xFF && avant == 0xFF);
        avant = c;
    }
    return nul || !controle;
}

// Some byte of x below n (n at most 0x80).
constexpr uint64_t kUn = 0x0101010101010101ull;
constexpr uint64_t sous(uint64_t x, uint64_t n) { return (x - kUn * n) & ~x & 0x8080808080808080ull; }

// Eight bytes of a text: a control byte, 0x7F, or two 0xFF side by side
// (each byte of x & x >> 8 but the last pairs two neighbours).
constexpr uint64_t fautesDe(uint64_t x)
{
    return sous(x, 0x20) | sous(x ^ (kUn * 0x7F), 1) | sous(~(x & (x >> 8) & 0x00FFFFFFFFFFFFFFull), 1);
}

uint64_t mot(const char* p)
{
    uint64_t x;
    std::memcpy(&x, p, 8);
    return x;
}

} // namespace

// Eight bytes at a time: the openings check every text of every record of
// the ledger and sales files. A field shorter than eight bytes is padded
// with blanks; the last eight bytes of a longer one are taken whole, over
// the bytes already seen.
bool TexteStockeSain(std::string_view t, bool tabulations)
{
    if (tabulations) return texteSainOctets(t, true);
    const std::size_t n = t.size();
    if (n < 8) {
        char b[8];
        std::memset(b, ' ', 8);
        std::memcpy(b, t.data(), n);
        return fautesDe(mot(b)) == 0 || toutNul(t);
    }
    uint64_t ou = 0, faute = 0;
    for (std::size_t k = 0; k + 8 <= n; k += 8) {
        const uint64_t x = mot(t.data() + k);
        ou |= x;
        faute |= fautesDe(x);
        // The pair across this word and the next, when the next is a whole one.
        if (k + 16 <= n && static_cast<unsigned char>(t[k + 7]) == 0xFF && static_cast<unsigned char>(t[k + 8]) == 0xFF)
            faute |= 1;
    }
    if (n % 8 != 0) {
        const uint64_t x = mot(t.data() + n - 8);
        ou |= x;
        faute |= fautesDe(x);
    }
    return faute == 0 || ou == 0;
}

bool DateStockeeValide(std::string_view d)
{
    if (d.size() != 8 || d[2] != '/' || d[5] != '/') return false;
    for (const std::size_t k : {0u, 1u, 3u, 4u, 6u, 7u})
        if (d[k] < '0' || d[k] > '9') return false;
    const int jour = (d[0] - '0') * 10 + (d[1] - '0');
    const int mois = (d[3] - '0') * 10 + (d[4] - '0');
    const int annee = (d[6] - '0') * 10 + (d[7] - '0');
    return mois >= 1 && mois <= 12 && jour >= 1 && jour <= JoursDuMois(mois, annee);
}

bool DateStockeeOuVide(std::string_view d) { return d == kDateVide || DateStockeeValide(d); }

std::string DecrireDommage(const Dommage& d)
{
    if (d.enregistrement <= 0) return d.champ;
    return "enregistrement " + std::to_string(d.enregistrement) + ", champ " + d.champ;
}

Erreur ErreurDommage(const Dommage& d)
{
    Erreur e = ErreurHP2(kHp2FichierEndommage, {d.fichier, DecrireDommage(d)});
    e.detail = "fichier endommagé " + d.fichier + ": " + DecrireDommage(d);
    return e;
}

bool FichierPointePerdu(const FichierPointe& cible, int64_t valeur)
{
    return cible.nombre == 0 && valeur >= 1 && valeur <= cible.capacite;
}

Dommage DommageFichierPointe(const FichierPointe& cible, std::string_view fichier, int64_t enregistrement,
                             std::string_view champ, int64_t valeur)
{
    std::string etat = !cible.present     ? "fichier absent"
                       : cible.nombre == 0 ? "fichier vide"
                       : cible.nombre == 1 ? "1 enregistrement"
                                           : std::to_string(cible.nombre) + " enregistrements";
    std::string renvoi = ", alors que l'enregistrement " + std::to_string(enregistrement) + " de " +
                         std::string(fichier) + " y renvoie par son champ " + std::string(champ);
    if (valeur > 0) renvoi += " (enregistrement " + std::to_string(valeur) + ")";
    return {cible.nom, 0, etat + renvoi};
}

Defaut ControlerIdentite(std::string_view o)
{
    if (!tailleJuste<Enr_IdentiteDossier>(o)) return std::string("longueur");
    static const Zone zones[] = {{"Nom", 0, 30, false}, {"Adresse1", 30, 30, false},
                                 {"Adresse2", 60, 30, false}, {"Adresse3", 90, 30, false}};
    if (Defaut d = controlerZones(o, zones)) return d;
    const auto id = lire<Enr_IdentiteDossier>(o);
    if (!DateStockeeValide(zone(o, 120, 8))) return std::string("DateOuverture");
    if (!dansBornes(id.MaxSecteurs, 1, 9)) return std::string("MaxSecteurs");
    if (id.Devise > 1) return std::string("Devise");
    if (id.DossierCommercial < 0) return std::string("DossierCommercial");
    if (!dansBornes(id.DernierExercice, 0, kNombreExercices)) return std::string("DernierExercice");
    // The structure letter, Chr(66 + type), names the template files: B to Z.
    if (!dansBornes(id.TypeStructure, 0, 'Z' - 'B')) return std::string("TypeStructure");
    if (id.DerniereBanque < 0) return std::string("DerniereBanque");
    // A version that no release wrote; a newer one is told apart by the version check.
    if (id.VersionDonnees < 0) return std::string("VersionDonnees");
    return std::nullopt;
}

Defaut ControlerExercice(std::string_view o)
{
    if (!tailleJuste<Enr_Exercice>(o)) return std::string("longueur");
    if (!DateStockeeOuVide(zone(o, 0, 8))) return std::string("DateDebut");
    if (!DateStockeeOuVide(zone(o, 8, 8))) return std::string("DateFin");
    if (!DateStockeeOuVide(zone(o, 16, 8))) return std::string("DateValidation");
    if (o[24] != '0' && o[24] != '1') return std::string("Ouverture");
    if (o[25] != '0' && o[25] != '1') return std::string("Cloture");
    return std::nullopt;
}

Defaut ControlerCompteGeneral(std::string_view o)
{
    if (!tailleJuste<Enr_CompteGeneral>(o)) return std::string("longueur");
    const auto c = lire<Enr_CompteGeneral>(o);
    if (!dansBornes(c.Numero, 0, 99999999)) return std::string("Numero");
    static const Zone zones[] = {{"Libelle", 4, 30, false}, {"CodeLiasseDebit", 34, 3, true},
                                 {"CodeLiasseCredit", 37, 3, true}, {"CodeAppel", 40, 8, false}};
    if (Defaut d = controlerZones(o, zones)) return d;
    if (!dansBornes(c.Secteur, 0, 9)) return std::string("Secteur");
    if (c.Prepositionnement > 2) return std::string("Prepositionnement");
    return std::nullopt;
}

Defaut ControlerCompteAnalytique(std::string_view o)
{
    if (!tailleJuste<Enr_CompteAnalytique>(o)) return std::string("longueur");
    static const Zone zones[] = {{"Reference", 0, 3, true}, {"Libelle", 3, 30, false}};
    return controlerZones(o, zones);
}

Defaut ControlerJournal(std::string_view o)
{
    if (!tailleJuste<Enr_Journal>(o)) return std::string("longueur");
    static const Zone zones[] = {{"Code", 0, 2, true}, {"Libelle", 2, 30, false}};
    if (Defaut d = controlerZones(o, zones)) return d;
    if (!dansBornes(lire<Enr_Journal>(o).DernierePiece, 0, 9999)) return std::string("DernierePiece");
    return std::nullopt;
}

Defaut ControlerEcriture(std::string_view o, const BornesControle& b)
{
    if (!tailleJuste<Enr_Ecriture>(o)) return std::string("longueur");
    const auto e = lire<Enr_Ecriture>(o);
    if (!DateStockeeValide(zone(o, 0, 8))) return std::string("Date");
    if (!dansBornes(e.Periode, 0, 13)) return std::string("Periode");
    static const Zone zones[] = {{"Piece", 10, 6, false}, {"Libelle", 18, 45, false}};
    if (Defaut d = controlerZones(o, zones)) return d;
    if (e.Journal < 0 || !sousBorne(e.Journal, b.journaux)) return std::string("Journal");
    // Lines PremiereLigne to DerniereLigne of the line file; an entry without
    // lines ends one below its first (a deletion writes 0 and -1).
    if (e.DerniereLigne == e.PremiereLigne - 1) {
        if (e.PremiereLigne < 0 || (b.lignes >= 0 && e.PremiereLigne > b.lignes + 1))
            return std::string("PremiereLigne");
    } else {
        if (e.PremiereLigne < 1) return std::string("PremiereLigne");
        if (e.DerniereLigne < e.PremiereLigne || !sousBorne(e.DerniereLigne, b.lignes))
            return std::string("DerniereLigne");
        // Lines are posted into a journal: without one the entry would leave
        // its journal's list while its lines stay in the balances. Only an
        // entry without lines (a deleted one) may have lost it.
        if (e.Journal == 0) return std::string("Journal");
    }
    if (o[67] != '0' && o[67] != '1') return std::string("Valide");
    return std::nullopt;
}

Defaut ControlerLigneEcriture(std::string_view o, const BornesControle& b)
{
    if (!tailleJuste<Enr_LigneEcriture>(o)) return std::string("longueur");
    const auto l = lire<Enr_LigneEcriture>(o);
    if (l.Ecriture < 0) return std::string("Ecriture");
    if (l.CompteG < 0 || !sousBorne(l.CompteG, b.comptesG)) return std::string("CompteG");
    if (l.CompteA < 0 || !sousBorne(l.CompteA, b.comptesA)) return std::string("CompteA");
    if (!std::isfinite(l.Debit)) return std::string("Debit");
    if (!std::isfinite(l.Credit)) return std::string("Credit");
    // A blank line (left by a shortened or deleted entry) holds no entry, no
    // account and no amount. A line that holds any of them is posted: it
    // belongs to an entry and names its general account, or the balances
    // would count what no entry and no account shows. The analytic account
    // may stay 0 (none).
    if (l.Ecriture != 0 || l.CompteG != 0 || l.CompteA != 0 || l.Debit != 0.0 || l.Credit != 0.0) {
        if (l.Ecriture == 0) return std::string("Ecriture");
        if (l.CompteG == 0) return std::string("CompteG");
    }
    static const Zone zones[] = {{"Reference", 6, 8, false}, {"Lettrage", 30, 3, true}, {"Libelle", 37, 45, false}};
    if (Defaut d = controlerZones(o, zones)) return d;
    if (!dansBornes(l.Periode, 0, 13)) return std::string("Periode");
    if (l.Secteur < 0 || l.Secteur > 9 || !sousBorne(l.Secteur, b.maxSecteurs)) return std::string("Secteur");
    return std::nullopt;
}

std::vector<Dommage> ControlerContenuTout(std::string_view nom, std::string_view octets, std::size_t longueur,
                                          int64_t maximum, const ControleEnregistrement& controle, std::size_t limite)
{
    if (octets.size() % longueur != 0)
        return {Dommage{std::string(nom), 0,
                        "longueur de " + std::to_string(octets.size()) +
                            " octets, pas un nombre entier d'enregistrements"}};
    const auto nombre = static_cast<int64_t>(octets.size() / longueur);
    if (nombre > maximum)
        return {Dommage{std::string(nom), 0,
                        std::to_string(nombre) + " enregistrements, au-delà de " + std::to_string(maximum)}};
    std::vector<Dommage> dommages;
    for (int64_t n = 1; n <= nombre && dommages.size() < limite; ++n)
        if (Defaut d = controle(octets.substr(std::size_t(n - 1) * longueur, longueur)))
            dommages.push_back(Dommage{std::string(nom), n, *d});
    return dommages;
}

std::optional<Dommage> ControlerContenu(std::string_view nom, std::string_view octets, std::size_t longueur,
                                        int64_t maximum, const ControleEnregistrement& controle)
{
    std::vector<Dommage> d = ControlerContenuTout(nom, octets, longueur, maximum, controle, 1);
    if (d.empty()) return std::nullopt;
    return d.front();
}
