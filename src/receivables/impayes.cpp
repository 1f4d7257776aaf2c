#include "receivables/impayes.h"

#include "common/cp1252.h"
#include "common/texte.h"
#include "receivables/reglement.h"
#include "storage/catalogues.h"
#include "storage/contexte.h"
#include "storage/registre.h"

#include <algorithm>
#include <cmath>
#include <cstring>
#include <fstream>

namespace {

// The number that two characters of a date read as; blanks count as 0.
int partieDate(std::string_view date, std::size_t pos)
{
    if (date.size() < pos + 2) return 0;
    return static_cast<int>(ValeurEntiere(date.substr(pos, 2)));
}

int anneeRetard(std::string_view date)
{
    int annee = partieDate(date, 6) + 1900;
    if (annee < 1980) annee += 100;
    return annee;
}

double lireDouble(const char* p)
{
    double v = 0.0;
    std::memcpy(&v, p, sizeof v);   // little-endian on every machine the program runs on
    return v;
}

constexpr std::size_t kOffsetTotalTTC = 233;
constexpr std::size_t kOffsetRegle = 241;
constexpr int64_t kBlocFactures = 2048;

} // namespace

std::optional<int> JoursDeRetard(std::string_view echeance, std::string_view aujourdhui)
{
    if (std::none_of(echeance.begin(), echeance.end(), [](char c) { return c >= '1' && c <= '9'; }))
        return std::nullopt;
    const double jours = (partieDate(aujourdhui, 0) - partieDate(echeance, 0))
                         + 30.5 * (partieDate(aujourdhui, 3) - partieDate(echeance, 3))
                         + 365.0 * (anneeRetard(aujourdhui) - anneeRetard(echeance));
    // Halves go to the even neighbour (the default rounding mode).
    return static_cast<int>(std::nearbyint(jours));
}

bool RelanceDue(double reste, std::optional<int> jours)
{
    return reste >= kResteMinimumRelance - kToleranceMontant && jours && *jours >= kJoursMinimumRelance;
}

Resultat LireFacture(Contexte& ctx, int16_t numero, Enr_PieceVente& facture)
{
    if (Resultat r = OuvrirFichier(ctx, Fic_Factures)) return r;
    Resultat r = ctx.fichier(Fic_Factures).lire(numero, facture);
    FermerFichier(ctx, Fic_Factures);
    return r;
}

Resultat ListerFacturesNonSoldees(Contexte& ctx, std::string_view aujourdhui, ListeImpayes& liste)
{
    liste = {};
    if (Resultat r = OuvrirFichier(ctx, Fic_Factures)) return r;
    const FichierDonnees& f = ctx.fichier(Fic_Factures);
    constexpr std::size_t t = Disposition<Enr_PieceVente>::taille;
    const int64_t nombre = ctx.NombreFactures;
    std::string bloc;
    double total = 0.0;
    for (int64_t debut = 1; debut <= nombre; debut += kBlocFactures) {
        const int64_t n = std::min(kBlocFactures, nombre - debut + 1);
        if (Resultat r = f.lireBloc(debut, n, bloc)) {
            FermerFichier(ctx, Fic_Factures);
            return r;
        }
        for (int64_t k = 0; k < n; ++k) {
            const char* p = bloc.data() + std::size_t(k) * t;
            const double reste = lireDouble(p + kOffsetTotalTTC) - lireDouble(p + kOffsetRegle);
            total += reste;
            if (!AuMoinsUnCentime(reste)) continue;
            const auto fac = lire<Enr_PieceVente>(std::string_view(p, t));
            LigneImpayee l;
            l.numero = static_cast<int16_t>(debut + k);
            l.typePiece = droiteSansBlancs(fac.TypePiece);
            l.codeClient = droiteSansBlancs(fac.CodeClient);
            l.civilite = droiteSansBlancs(fac.Civilite);
            l.nom = droiteSansBlancs(fac.Nom);
            l.ville = droiteSansBlancs(fac.Adresse3);
            l.reste = ArrondirCentimes(reste);
            l.jours = JoursDeRetard(fac.Echeance, aujourdhui);
            liste.lignes.push_back(std::move(l));
        }
    }
    FermerFichier(ctx, Fic_Factures);
    liste.total = ArrondirCentimes(total);
    // The customer code in code page 1252 byte order, as the grid sorts it.
    std::vector<std::pair<std::string, std::size_t>> cles;
    cles.reserve(liste.lignes.size());
    for (std::size_t i = 0; i < liste.lignes.size(); ++i) cles.emplace_back(utf8VersCp1252(liste.lignes[i].codeClient), i);
    std::stable_sort(cles.begin(), cles.end(), [](const auto& a, const auto& b) {
        return std::lexicographical_compare(a.first.begin(), a.first.end(), b.first.begin(), b.first.end(),
                                            [](char x, char y) { return static_cast<unsigned char>(x) < static_cast<unsigned char>(y); });
    });
    std::vector<LigneImpayee> triees;
    triees.reserve(cles.size());
    for (const auto& c : cles) triees.push_back(std::move(liste.lignes[c.second]));
    liste.lignes = std::move(triees);
    return std::nullopt;
}

std::vector<std::string> CellulesImpayee(const Contexte& ctx, const LigneImpayee& l)
{
    return {l.typePiece,
            FormaterNombre(l.numero, "####0"),
            l.codeClient,
            l.civilite,
            l.nom,
            l.ville,
            TexteMontantDevise(ctx, l.reste, "##,###,##0.00"),
            l.jours ? FormaterNombre(*l.jours, "####0") : std::string()};
}

std::optional<LettreRelance> PreparerLettreRelance(const Contexte& ctx, const Enr_PieceVente& facture, int16_t numero)
{
    const double reste = ArrondirCentimes(facture.TotalTTC - facture.Regle);
    const std::optional<int> jours = JoursDeRetard(facture.Echeance, ctx.DateDuJour);
    if (!RelanceDue(reste, jours)) return std::nullopt;
    const int devise = LigneDeviseDossier(ctx);
    LettreRelance l;
    l.date = "Date : " + ctx.DateDuJour;
    l.votreCode = "Votre code " + Minuscules(droiteSansBlancs(facture.TypeClient)) + " : "
                  + droiteSansBlancs(facture.CodeClient);
    l.objet = "Objet : " + droiteSansBlancs(facture.TypePiece) + "-" + FormaterNombre(numero, "####0");
    l.retard = "Échéance de règlement dépassée de " + std::to_string(*jours) + " jours";
    l.montant = "Montant restant à régler : " + FormaterNombre(reste, "#,###,##0.00") + " "
                + SymboleImpression(ctx, devise);
    if (const std::optional<double> autre = ContreValeur(ctx, reste))
        l.contreValeur = "Montant à régler (pour 1 euro = " + FormaterNombre(ctx.TableDevises[1].Taux, "0.00000")
                         + " F) : " + FormaterNombre(*autre, "##,###,##0.00") + " " + SymboleImpression(ctx, 1 - devise);
    return l;
}

std::filesystem::path CheminTexteRelances(const Contexte& ctx, std::string_view racine)
{
    return ctx.CheminDossier / (std::string(racine) + droiteSansBlancs(ctx.DossierCommercialCourant.Code));
}

Resultat PreparerTexteRelances(const Contexte& ctx, std::string_view racine)
{
    const std::filesystem::path chemin = CheminTexteRelances(ctx, racine);
    std::error_code ec;
    const bool existe = std::filesystem::exists(chemin, ec);
    if (existe && std::filesystem::file_size(chemin, ec) > 0 && !ec) return std::nullopt;
    std::string texte = TexteMessage(ctx, 14, "", "");
    return ecrireFichierAtomique(chemin, utf8VersCp1252(texte) + "\r\n");
}

std::string LireTexteRelances(const Contexte& ctx, std::string_view racine)
{
    std::string octets;
    if (lireFichierEntier(CheminTexteRelances(ctx, racine), octets)) return {};
    return texteImporteVersUtf8(octets);
}
