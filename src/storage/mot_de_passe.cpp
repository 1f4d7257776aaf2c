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

void initialiserSodium()
{
    if (sodium_init() < 0) throw std::runtime_error("libsodium ne peut pas être initialisée");
}

} // namespace

bool EstHacheMotDePasse(std::string_view stocke)
{
    // A clear password has at most 10 characters; a hash is far longer.
    return stocke.size() > kLongueurMaxMotDePasse && stocke.substr(0, kPrefixeHache.size()) == kPrefixeHache;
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
    if (valeur.empty() || EstHacheMotDePasse(valeur)) return valeur;
    return HacherMotDePasse(valeur);
}

bool MotDePasseDefini(const Contexte& ctx) { return !ctx.MotDePasseLogiciel.empty(); }

bool VerifierMotDePasse(std::string_view stocke, std::string_view saisie)
{
    if (stocke.empty()) return saisie.empty();
    if (!EstHacheMotDePasse(stocke)) return Majuscules(sansBlancs(stocke)) == saisie;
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
