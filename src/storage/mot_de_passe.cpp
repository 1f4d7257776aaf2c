#include "storage/mot_de_passe.h"

#include "storage/contexte.h"
#include "common/cp1252.h"
#include "common/texte.h"

#include <algorithm>
#include <sodium.h>
#include <stdexcept>

namespace {

constexpr std::string_view kPrefixeHache = "$argon2id$";

// The hash text of libsodium separates its parameters with commas, which the
// settings line may not hold: they are stored as ";" and put back to verify.
std::string versLigne(std::string hache)
{
    std::replace(hache.begin(), hache.end(), ',', ';');
    return hache;
}
std::string depuisLigne(std::string_view ligne)
{
    std::string hache(ligne);
    std::replace(hache.begin(), hache.end(), ';', ',');
    return hache;
}

// True when `stocke` begins as a hash does: its opening "$argon2id$", or a
// start of that opening, which is what a settings line cut inside a stored
// hash holds. Such a value is a hash, whole or damaged, never a clear password.
bool aLaFormeDUnHache(std::string_view stocke)
{
    return stocke.starts_with(kPrefixeHache) || (!stocke.empty() && kPrefixeHache.starts_with(stocke));
}

void initialiserSodium()
{
    if (sodium_init() < 0) throw std::runtime_error("libsodium ne peut pas être initialisée");
}

} // namespace

bool EstHacheMotDePasse(std::string_view stocke)
{
    // What crypto_pwhash_str writes, its commas stored as ";": the version,
    // the three costs, then a 16-byte salt and a 32-byte hash in base 64
    // without padding (22 and 43 characters).
    if (!stocke.starts_with(kPrefixeHache)) return false;
    std::string_view reste = stocke.substr(kPrefixeHache.size());
    const auto lire = [&](std::string_view attendu) {
        if (!reste.starts_with(attendu)) return false;
        reste.remove_prefix(attendu.size());
        return true;
    };
    const auto nombre = [&] {
        std::size_t n = 0;
        while (n < reste.size() && n < 10 && reste[n] >= '0' && reste[n] <= '9') ++n;
        if (n == 0) return false;
        reste.remove_prefix(n);
        return true;
    };
    const auto base64 = [&](std::size_t longueur) {
        if (reste.size() < longueur) return false;
        for (std::size_t i = 0; i < longueur; ++i) {
            const char c = reste[i];
            if (!(c >= 'A' && c <= 'Z') && !(c >= 'a' && c <= 'z') && !(c >= '0' && c <= '9') && c != '+' && c != '/')
                return false;
        }
        reste.remove_prefix(longueur);
        return true;
    };
    return lire("v=19$m=") && nombre() && lire(";t=") && nombre() && lire(";p=") && nombre() && lire("$") &&
           base64(22) && lire("$") && base64(43) && reste.empty();
}

bool EstMotDePasseStocke(std::string_view ligne7)
{
    if (ligne7.empty()) return true;
    if (aLaFormeDUnHache(ligne7)) return EstHacheMotDePasse(ligne7);
    const std::u32string points = versCodePoints(ligne7);
    if (points.size() > kLongueurMaxMotDePasse) return false;
    return std::none_of(points.begin(), points.end(),
                        [](char32_t c) { return c < 0x20 || (c >= 0x7F && c <= 0x9F); });
}

std::string HacherMotDePasse(std::string_view motDePasse)
{
    const std::string capitales = Majuscules(motDePasse);
    if (capitales.empty()) return {};
    initialiserSodium();
    char hache[crypto_pwhash_STRBYTES];
    if (crypto_pwhash_str(hache, capitales.data(), capitales.size(), crypto_pwhash_OPSLIMIT_INTERACTIVE,
                          crypto_pwhash_MEMLIMIT_INTERACTIVE) != 0)
        throw std::runtime_error("mémoire insuffisante pour le mot de passe");
    return versLigne(hache);
}

std::string NormaliserMotDePasseStocke(std::string_view ligne7)
{
    const std::string valeur = sansBlancs(ligne7);
    if (valeur.empty() || aLaFormeDUnHache(valeur)) return valeur;
    return HacherMotDePasse(valeur);
}

bool MotDePasseDefini(const Contexte& ctx) { return !ctx.MotDePasseLogiciel.empty(); }

bool VerifierMotDePasse(std::string_view stocke, std::string_view saisie)
{
    if (stocke.empty()) return saisie.empty();
    if (!aLaFormeDUnHache(stocke)) return Majuscules(sansBlancs(stocke)) == saisie;
    if (!EstHacheMotDePasse(stocke)) return false;   // a hash cut or altered: no password matches it
    initialiserSodium();
    const std::string hache = depuisLigne(stocke);
    return crypto_pwhash_str_verify(hache.c_str(), saisie.data(), saisie.size()) == 0;
}

bool VerifierMotDePasse(const Contexte& ctx, std::string_view saisie)
{
    return VerifierMotDePasse(ctx.MotDePasseLogiciel, saisie);
}

void DefinirMotDePasse(Contexte& ctx, std::string_view nouveau)
{
    ctx.MotDePasseLogiciel = HacherMotDePasse(sansBlancs(nouveau));
}

std::string MotDePasseMasque(std::string_view motDePasse)
{
    return std::string(longueurUtf8(motDePasse), '*');
}
