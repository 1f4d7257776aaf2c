#include "ledger/comptes_generaux.h"

#include "ledger/comptes.h"
#include "ledger/index_ecritures.h"
#include "ledger/plan_coupe.h"
#include "ledger/utilisation.h"
#include "storage/contexte.h"
#include "common/cp1252.h"
#include "ledger/soldes.h"
#include "common/texte.h"
#include "common/durabilite.h"
#include "storage/fichier_donnees.h"
#include "storage/registre.h"
#include "storage/transaction_fichiers.h"

#include <algorithm>
#include <cctype>
#include <vector>

namespace {

bool queChiffres(std::string_view s)
{
    return !s.empty() && std::all_of(s.begin(), s.end(), [](unsigned char c) { return std::isdigit(c) != 0; });
}

// The items of a file read with sequential input: separated by commas or line
// ends, blanks around an item dropped, surrounding quotes removed (a quoted
// item may hold commas).
std::vector<std::string> itemsSequentiels(const std::string& contenu)
{
    std::vector<std::string> items;
    std::size_t i = 0;
    const std::size_t n = contenu.size();
    while (i < n) {
        while (i < n && (contenu[i] == ' ' || contenu[i] == '\t')) ++i;
        std::string item;
        if (i < n && contenu[i] == '"') {
            const std::size_t fin = contenu.find('"', i + 1);
            item = contenu.substr(i + 1, (fin == std::string::npos ? n : fin) - i - 1);
            i = fin == std::string::npos ? n : fin + 1;
            while (i < n && contenu[i] != ',' && contenu[i] != '\n') ++i;
        } else {
            const std::size_t debut = i;
            while (i < n && contenu[i] != ',' && contenu[i] != '\n' && contenu[i] != '\r') ++i;
            item = droiteSansBlancs(std::string_view(contenu).substr(debut, i - debut));
            while (i < n && contenu[i] == '\r') ++i;
        }
        if (i < n) ++i;   // the separator
        items.push_back(std::move(item));
    }
    return items;
}


} // namespace

int ChiffresNumero(int32_t numero)
{
    return numero <= 0 ? 0 : static_cast<int>(std::to_string(numero).size());
}

GenreCompte GenreNumeroCompte(int32_t numero)
{
    const int chiffres = ChiffresNumero(numero);
    if (chiffres == 0) return GenreCompte::Aucun;
    if (chiffres <= 2) return GenreCompte::Classe;
    if (chiffres <= 5) return GenreCompte::Totalisateur;
    if (chiffres <= 7) return GenreCompte::Refuse;
    return GenreCompte::Detail;
}

Resultat VerifierNumeroCompte(const Contexte& ctx, std::string_view texte, bool totalisateur,
                              int16_t enregistrement, int32_t& numero)
{
    std::string s = sansBlancs(texte);
    if (!totalisateur) s = (s + "00000000").substr(0, 8);
    if (!queChiffres(s) || s.size() > 9) return Erreur{kMsgNumeroCompteRefuse, {}, {}};
    const int64_t valeur = std::stoll(s);
    if (valeur <= 0 || valeur > 99999999) return Erreur{kMsgNumeroCompteRefuse, {}, {}};
    const auto n = static_cast<int32_t>(valeur);
    if (GenreNumeroCompte(n) == GenreCompte::Refuse) return Erreur{kMsgNumeroCompteRefuse, {}, {}};
    int16_t autre = 0;
    if (Resultat r = IndexCompteG(ctx, n, autre)) return r;
    if (autre != 0 && autre != enregistrement) return Erreur{kMsgNumeroCompteRefuse, {}, {}};
    numero = n;
    return std::nullopt;
}

Resultat VerifierCodeAppel(const Contexte& ctx, std::string_view code, int16_t enregistrement)
{
    const std::string c = droiteSansBlancs(code);
    if (c.empty()) return std::nullopt;
    if (EstNumerique(c)) return Erreur{kMsgCodeAppelRefuse, {}, {}};
    int16_t autre = 0;
    if (Resultat r = IndexCodeAppel(ctx, c, autre)) return r;
    if (autre != 0 && autre != enregistrement) return Erreur{kMsgCodeAppelRefuse, {}, {}};
    return std::nullopt;
}

std::filesystem::path CheminCodesLiasseDefaut(const Contexte& ctx)
{
    return ctx.DossierProgramme / (std::string("CodDefSt.TV") + ctx.LettreStructure());
}

Resultat CodesLiasseDefaut(const Contexte& ctx, std::string_view numero, std::string& codeDebit,
                           std::string& codeCredit, bool& trouve)
{
    trouve = false;
    const std::filesystem::path chemin = CheminCodesLiasseDefaut(ctx);
    std::string contenu;
    bool present = false;
    if (const int err = lireContenu(chemin, contenu, present)) return ErreurDisque(chemin, "lecture", err);
    const std::vector<std::string> items = itemsSequentiels(contenu);
    for (std::size_t i = 0; i < items.size(); i += 3) {
        const std::string& prefixe = items[i];
        if (numero.substr(0, std::min(numero.size(), prefixe.size())) != prefixe) continue;
        if (prefixe.size() > numero.size()) continue;
        codeDebit = i + 1 < items.size() ? items[i + 1] : std::string();
        codeCredit = i + 2 < items.size() ? items[i + 2] : std::string();
        trouve = true;
        return std::nullopt;
    }
    return std::nullopt;
}

uint8_t PrepositionnementPropose(std::string_view numero)
{
    if (!numero.empty() && numero[0] == '6') return 0;
    if (!numero.empty() && numero[0] == '7') return 1;
    return 2;
}

Resultat PremierEmplacementLibreG(const Contexte& ctx, int16_t& place)
{
    place = 0;
    std::vector<Enr_CompteGeneral> plan;
    if (Resultat r = LirePlanComptable(ctx, plan)) return r;
    for (std::size_t i = 0; i < plan.size(); ++i)
        if (plan[i].Numero == 0) {
            place = static_cast<int16_t>(i + 1);
            break;
        }
    return std::nullopt;
}

Resultat PeutAjouterCompteG(const Contexte& ctx, bool& possible)
{
    possible = ctx.NombreComptesG < kMaxComptesG;
    if (possible) return std::nullopt;
    int16_t place = 0;
    if (Resultat r = PremierEmplacementLibreG(ctx, place)) return r;
    possible = place != 0;
    return std::nullopt;
}

Resultat ZeroterBlocSoldes(Contexte& ctx, int fichier, int32_t compte)
{
    const int s = std::clamp<int>(ctx.DossierCourant.MaxSecteurs, 1, kMaxSecteurs);
    const int64_t premier = AdresseSolde(s, compte, 0, 1);
    const std::size_t nombre = std::size_t(kSlotsParBloc) * std::size_t(s + 1);
    FichierDonnees& f = ctx.fichier(fichier);
    if (!f.estOuvert()) return std::nullopt;   // no year loaded: the year's loading extends it
    // Slots past the end of a short file would read as zeros but leave a hole
    // in the file; write the whole block, after zero-filling any gap.
    if (Resultat r = EtendreFichierSoldes(ctx, fichier, compte - 1)) return r;
    return f.ecrireBloc(premier, std::string(nombre * std::size_t(f.longueur()), '\0'));
}

namespace {

// A chart that the files show cut short gives no record to a new account.
Resultat refuserPlanCoupe(const Contexte& ctx, const std::vector<CompteGNomme>& nommes)
{
    if (std::optional<Dommage> coupe = PlanCoupeSelonFichiers(ctx, ctx.NombreComptesG, nommes))
        return ErreurDommage(*coupe);
    return std::nullopt;
}

Resultat refuserPlanComplet(const Contexte& ctx)
{
    if (ctx.NombreComptesG < kMaxComptesG) return std::nullopt;
    return Erreur{kMsgTableSaturee, {std::to_string(kMaxComptesG)}, "plan comptable complet"};
}

} // namespace

Resultat VerifierAjoutCompteG(const Contexte& ctx, const std::vector<CompteGNomme>& nommes)
{
    if (Resultat r = refuserPlanCoupe(ctx, nommes)) return r;
    return refuserPlanComplet(ctx);
}

Resultat PlaceNouveauCompteG(const Contexte& ctx, const std::vector<CompteGNomme>& nommes, int16_t& place)
{
    place = 0;
    // Said before any record is given: a free slot taken now would leave
    // the loss unsaid.
    if (Resultat r = refuserPlanCoupe(ctx, nommes)) return r;
    const int n = ctx.NombreComptesG;
    // A chart that cannot be read is an error, never a free slot (the
    // account would be written over another).
    constexpr std::size_t taille = Disposition<Enr_CompteGeneral>::taille;
    std::string octets;
    if (n > 0)
        if (Resultat r = ctx.fichier(Fic_ComptesGeneraux).lireBloc(1, n, octets)) return r;
    std::vector<bool> nomme(std::size_t(n) + 1, false);
    for (const CompteGNomme& c : nommes)
        if (c.compte <= n) nomme[std::size_t(c.compte)] = true;
    for (int i = 1; i <= n; ++i)
        if (!nomme[std::size_t(i)] &&
            lire<Enr_CompteGeneral>(std::string_view(octets).substr(std::size_t(i - 1) * taille, taille)).Numero == 0) {
            place = static_cast<int16_t>(i);
            return std::nullopt;
        }
    if (Resultat r = refuserPlanComplet(ctx)) return r;
    place = static_cast<int16_t>(n + 1);
    return std::nullopt;
}

namespace {

// The chart's order sorted again over the chart as it now stands (file 11
// rewritten within the group under way).
Resultat retrierOrdre(Contexte& ctx)
{
    int16_t faire = 1;
    return TrierComptes(ctx, faire, kModeRetrier);
}

} // namespace

Resultat EnregistrerCompteG(Contexte& ctx, const Enr_CompteGeneral& compte, int16_t& enregistrement,
                            bool& ordreChange)
{
    Enr_CompteGeneral e = compte;
    e.Libelle = ajusterTexte(e.Libelle, 30);
    e.CodeLiasseDebit = ajusterTexte(e.CodeLiasseDebit, 3);
    e.CodeLiasseCredit = ajusterTexte(e.CodeLiasseCredit, 3);
    e.CodeAppel = ajusterTexte(e.CodeAppel, 8);
    const bool nouveau = enregistrement > ctx.NombreComptesG || enregistrement <= 0;
    bool renumerote = nouveau;
    if (!nouveau) {
        // The number it had, read or said: never a failed read taken for a change.
        Enr_CompteGeneral ancien;
        if (Resultat r = ctx.fichier(Fic_ComptesGeneraux).lire(enregistrement, ancien)) return r;
        renumerote = ancien.Numero != e.Numero;
    }
    // The account, its block of the balances when appended and its place in
    // the chart's order are one group of writes (joined to the caller's when
    // there is one): no stop leaves the account out of the order the reports
    // walk.
    GardeEcritures garde(ctx);
    int16_t place = enregistrement;
    if (nouveau) {
        std::vector<CompteGNomme> nommes;
        if (Resultat r = ComptesGNommes(ctx, nommes)) return r;
        if (Resultat r = PlaceNouveauCompteG(ctx, nommes, place)) return r;
        if (place > ctx.NombreComptesG) {
            ctx.OrdreComptesG[std::size_t(place)] = place;
            if (Resultat r = ZeroterBlocSoldes(ctx, Fic_SoldesGeneraux, place)) return r;
        }
    }
    if (Resultat r = ctx.fichier(Fic_ComptesGeneraux).ecrire(place, e)) return r;
    if (Resultat r = OuvrirFichier(ctx, Fic_ComptesGeneraux)) return r;
    if (renumerote)
        if (Resultat r = retrierOrdre(ctx)) return r;
    if (Resultat r = garde.valider()) return r;
    enregistrement = place;
    if (renumerote) ordreChange = true;
    return std::nullopt;
}

Resultat SupprimerCompteG(Contexte& ctx, int16_t enregistrement)
{
    if (enregistrement <= 0 || enregistrement > ctx.NombreComptesG) return std::nullopt;
    // Read or said: a failed read written back would blank the label and codes kept.
    Enr_CompteGeneral e;
    if (Resultat r = ctx.fichier(Fic_ComptesGeneraux).lire(enregistrement, e)) return r;
    e.Numero = 0;
    e.CodeAppel = std::string(8, ' ');
    // The freed slot takes its place among the free slots, first in the
    // order, in the same group of writes.
    GardeEcritures garde(ctx);
    if (Resultat r = ctx.fichier(Fic_ComptesGeneraux).ecrire(enregistrement, e)) return r;
    if (Resultat r = OuvrirFichier(ctx, Fic_ComptesGeneraux)) return r;
    if (Resultat r = retrierOrdre(ctx)) return r;
    return garde.valider();
}
