/*
 * Reads the two reference chart files of a structure type for the account picker, and links what
 * is picked to the dossier's own chart. The class and keyword searches both load the whole record
 * file through LirePlanReference, filter it and sort it on the CleTriCompte text key; the keyword
 * search first collects numbers from the text file. These lists are not cached, so a new search
 * reads the disk again, and they are emptied before any read, so a failure leaves them empty.
 * CreerCompteDepuisReference is the one function here that changes the dossier.
 */
#include "ledger/plan_reference.h"

#include "ledger/comptes.h"
#include "storage/contexte.h"
#include "common/cp1252.h"
#include "common/texte.h"
#include "ledger/comptes_generaux.h"
#include "storage/fichier_donnees.h"
#include "storage/registre.h"
#include "common/durabilite.h"

#include <algorithm>
#include <sstream>

std::filesystem::path CheminPlanReference(const Contexte& ctx)
{
    return ctx.DossierProgramme / (std::string("PCG_A.TV") + ctx.LettreStructure());
}

std::filesystem::path CheminTextePlanReference(const Contexte& ctx)
{
    return ctx.DossierProgramme / (std::string("PCG.TV") + ctx.LettreStructure());
}

Resultat LirePlanReference(const Contexte& ctx, std::vector<Enr_CompteGeneral>& comptes)
{
    comptes.clear();
    const std::filesystem::path chemin = CheminPlanReference(ctx);
    std::string octets;
    bool present = false;
    if (const int err = lireContenu(chemin, octets, present)) return ErreurDisque(chemin, "lecture", err);
    if (!present) return std::nullopt;   // missing: empty, not created
    const std::size_t longueur = std::size_t(LongueurEnregistrement(Fic_ComptesGeneraux));
    // Only whole records are decoded: with a length of 100, a file of 250 bytes gives two records
    // and the last 50 bytes are ignored. The test on longueur keeps a zero length from looping
    // forever.
    for (std::size_t i = 0; longueur > 0 && (i + 1) * longueur <= octets.size(); ++i) {
        Enr_CompteGeneral c = lire<Enr_CompteGeneral>(std::string_view(octets).substr(i * longueur, longueur));
        if (c.Numero > 0) comptes.push_back(std::move(c));
    }
    return std::nullopt;
}

// Text order puts an account just before its extensions: 401, 4011, 41, where numeric order would
// give 41, 401, 4011. Zero and negative numbers share the key "0".
std::string CleTriCompte(int32_t numero)
{
    return std::to_string(std::max(numero, 0));
}

namespace {

void trierSurCle(std::vector<Enr_CompteGeneral>& comptes)
{
    std::stable_sort(comptes.begin(), comptes.end(), [](const Enr_CompteGeneral& a, const Enr_CompteGeneral& b) {
        return CleTriCompte(a.Numero) < CleTriCompte(b.Numero);
    });
}

bool commencePar(std::string_view texte, std::string_view debut)
{
    return texte.substr(0, std::min(texte.size(), debut.size())) == debut && texte.size() >= debut.size();
}

} // namespace

Resultat ComptesReferenceClasse(const Contexte& ctx, int classe, std::vector<Enr_CompteGeneral>& comptes)
{
    comptes.clear();
    std::vector<Enr_CompteGeneral> reference;
    if (Resultat r = LirePlanReference(ctx, reference)) return r;
    const char chiffre = static_cast<char>('0' + classe);
    for (Enr_CompteGeneral& c : reference)
        if (CleTriCompte(c.Numero)[0] == chiffre) comptes.push_back(std::move(c));
    trierSurCle(comptes);
    return std::nullopt;
}

Resultat NumerosMotCle(const Contexte& ctx, std::string_view motCle, std::vector<std::string>& numeros)
{
    numeros.clear();
    if (droiteSansBlancs(motCle).empty()) return std::nullopt;
    const std::filesystem::path chemin = CheminTextePlanReference(ctx);
    std::string contenu;
    bool present = false;
    if (const int err = lireContenu(chemin, contenu, present)) return ErreurDisque(chemin, "lecture", err);
    std::istringstream f(contenu);
    std::string ligne;
    while (std::getline(f, ligne)) {
        if (!ligne.empty() && ligne.back() == '\r') ligne.pop_back();
        const std::string texte = texteImporteVersUtf8(ligne);
        if (!TexteContientMots(texte, motCle)) continue;
        const std::size_t blanc = texte.find(' ');
        // The number is what precedes the first blank, so a line without a blank, or starting with
        // one, has none to give. "4011 Fournisseurs" yields 4011.
        if (blanc == std::string::npos || blanc == 0) continue;
        numeros.push_back(droiteSansBlancs(std::string_view(texte).substr(0, blanc)));
    }
    return std::nullopt;
}

Resultat ComptesReferenceMotCle(const Contexte& ctx, std::string_view motCle, std::vector<Enr_CompteGeneral>& comptes)
{
    comptes.clear();
    std::vector<std::string> numeros;
    if (Resultat r = NumerosMotCle(ctx, motCle, numeros)) return r;
    if (numeros.empty()) return std::nullopt;
    std::vector<Enr_CompteGeneral> reference;
    if (Resultat r = LirePlanReference(ctx, reference)) return r;
    for (Enr_CompteGeneral& c : reference) {
        const std::string cle = CleTriCompte(c.Numero);
        const bool trouve = std::any_of(numeros.begin(), numeros.end(), [&](const std::string& n) {
            // The prefix test runs both ways: a found 401 keeps 40 above it as well as 4011 below
            // it, but not 402.
            return commencePar(n, cle) || commencePar(cle, n);
        });
        if (trouve) comptes.push_back(std::move(c));
    }
    trierSurCle(comptes);
    return std::nullopt;
}

Resultat CompteGPreselectionne(const Contexte& ctx, std::string_view texte, int16_t& index)
{
    index = 0;
    const std::string t = sansBlancs(texte);
    if (t.empty()) return std::nullopt;
    const bool numerique = std::all_of(t.begin(), t.end(), [](unsigned char c) { return c >= '0' && c <= '9'; });
    // Nine digits at most, 999999999, fit in int32_t. A longer number skips the exact lookup but
    // still goes through the later steps.
    if (numerique && t.size() <= 9) {
        if (Resultat r = IndexCompteG(ctx, static_cast<int32_t>(std::stoll(t)), index)) return r;
        if (index != 0) return std::nullopt;
    }
    if (Resultat r = IndexCompteGSaisi(ctx, t, index)) return r;
    if (index != 0 || !numerique) return std::nullopt;
    std::vector<Enr_CompteGeneral> plan;
    if (Resultat r = LirePlanComptable(ctx, plan)) return r;
    // The text 4019 is tried as 4019, 401, 40, then 4, so the longest prefix that some account has
    // wins, and among its accounts the first in OrdreComptesG. The index returned is the record
    // number, not the rank k.
    for (std::string debut = t; !debut.empty(); debut.pop_back())
        for (int k = 1; k <= ctx.NombreComptesG; ++k) {
            const int16_t i = ctx.OrdreComptesG[std::size_t(k)];
            const int32_t n = i >= 1 && std::size_t(i) <= plan.size() ? plan[std::size_t(i - 1)].Numero : 0;
            if (n > 0 && commencePar(NumeroCompteCourt(n), debut)) {
                index = i;
                return std::nullopt;
            }
        }
    return std::nullopt;
}

Resultat CompteGChoisi(const Contexte& ctx, int32_t numeroComplet, int16_t& enregistrement)
{
    return IndexCompteG(ctx, numeroComplet, enregistrement);
}

Resultat CreerCompteDepuisReference(Contexte& ctx, const Enr_CompteGeneral& reference, int16_t& enregistrement)
{
    Enr_CompteGeneral c = reference;
    c.CodeAppel.clear();
    c.Secteur = 0;
    if (c.Prepositionnement > 2) c.Prepositionnement = 2;
    int16_t place = static_cast<int16_t>(ctx.NombreComptesG + 1);
    bool ordreChange = false;
    // The account and its place in the order: one group of writes.
    if (Resultat r = EnregistrerCompteG(ctx, c, place, ordreChange)) return r;
    // The save may settle on another slot than the one proposed, so place is read only after it
    // succeeds; on failure the caller's value is untouched.
    enregistrement = place;
    return std::nullopt;
}

NumeroImporte NumeroDepuisReference(int32_t numero)
{
    // Eight zeros are appended before the cut, so the result has exactly 8 characters whatever the
    // length of the short number: 401 becomes 40100000.
    if (GenreNumeroCompte(numero) == GenreCompte::Detail)
        return {(NumeroCompteCourt(numero) + "00000000").substr(0, 8), false};
    return {CleTriCompte(numero), true};
}
