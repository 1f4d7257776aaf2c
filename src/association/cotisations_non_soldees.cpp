/*
 * Finds what remains due on donations and fees, and looks after the text of their reminder
 * letters. The listing reads the whole record file in one block and picks amounts out of the raw
 * bytes, decoding the texts only for records it lists. The letter functions share one path, built
 * from the commercial code of the current dossier; the default text has to be prepared before a
 * letter can count on finding one.
 */
#include "association/cotisations_non_soldees.h"

#include "common/cp1252.h"
#include "common/dates.h"
#include "common/durabilite.h"
#include "common/texte.h"
#include "storage/contexte.h"
#include "storage/enr_don_cotisation.h"
#include "storage/fichier_donnees.h"
#include "storage/registre.h"
#include "storage/textes_dossier.h"

#include <cmath>
#include <cstring>

namespace fs = std::filesystem;

Resultat ListerCotisationsNonSoldees(Contexte& ctx, double maintenant, std::vector<CotisationNonSoldee>& lignes,
                                     double& total)
{
    lignes.clear();
    total = 0.0;
    // Remembers whether the file was open on entry: one opened here is closed again, one the
    // caller had open stays open.
    const bool ouvert = ctx.fichier(Fic_DonsCotisations).estOuvert();
    if (Resultat r = OuvrirFichier(ctx, Fic_DonsCotisations)) return r;
    std::string octets;
    // Taken after the opening, which refreshes the count.
    const int64_t n = ctx.NombreCotisations;
    Resultat r = n > 0 ? ctx.fichier(Fic_DonsCotisations).lireBloc(1, n, octets) : std::nullopt;
    if (!ouvert) FermerFichier(ctx, Fic_DonsCotisations);
    if (r) return r;
    constexpr std::size_t t = Disposition<Enr_DonCotisation>::taille;
    // Only the amounts are read from every record, and only the fields shown
    // from those listed (offsets of the record's layout).
    constexpr std::size_t kCode = 2, kCivilite = 8, kNom = 12, kAdresse3 = 127, kMontant = 201, kLibelle = 214,
                          kEcheance = 260, kRegle = 269;
    // The amounts sit at odd offsets such as 201, so they are copied out rather than read through
    // a misaligned double pointer.
    const auto reel = [](const char* p) {
        double d;
        std::memcpy(&d, p, sizeof d);
        return d;
    };
    const auto texte = [](const char* p, std::size_t n) { return cp1252VersUtf8(droiteSansBlancs(std::string_view(p, n))); };
    for (int64_t k = 1; k <= n; ++k) {
        const char* p = octets.data() + std::size_t(k - 1) * t;
        const double reste = reel(p + kMontant) - reel(p + kRegle);
        total += reste;
        // A remainder of 0.004 is left out of the list yet has already entered the total; an
        // overpayment of 20 is listed as -20.
        if (std::abs(reste) < 0.01) continue;
        CotisationNonSoldee l;
        l.numero = static_cast<int16_t>(k);
        l.libelle = texte(p + kLibelle, 30);
        l.code = texte(p + kCode, 6);
        l.civilite = texte(p + kCivilite, 4);
        l.nom = texte(p + kNom, 35);
        l.ville = texte(p + kAdresse3, 40);
        l.reste = ArrondirCentimes(reste);
        // Positive once the due date has passed, negative while it is still ahead.
        l.jours = maintenant - reel(p + kEcheance);
        lignes.push_back(std::move(l));
    }
    total = ArrondirCentimes(total);
    return std::nullopt;
}

// Both limits are included, and an overpaid record, whose remainder is negative, never qualifies.
bool RelanceCotisationDue(double jours, double reste) { return jours >= 5.0 && reste >= 1.0; }

namespace {
constexpr const char* kRacineRelancesCotisations = "RELCOTIS.";
}

fs::path CheminTexteRelanceCotisations(const Contexte& ctx)
{
    return CheminFichierCode(ctx, kRacineRelancesCotisations, ctx.DossierCommercialCourant.Code);
}

Resultat PreparerTexteRelanceCotisations(const Contexte& ctx)
{
    const fs::path chemin = CheminTexteRelanceCotisations(ctx);
    if (chemin.empty()) return ErreurAucunExerciceCharge(kRacineRelancesCotisations);
    // Only a text missing or empty gets the default: one whose length cannot
    // be read is never written over.
    std::error_code ec;
    const auto taille = fs::file_size(chemin, ec);
    if (ec && ec != std::errc::no_such_file_or_directory) return ErreurDisque(chemin, "état", ec.value());
    if (!ec && taille > 0) return std::nullopt;
    const std::string texte = "Cher(e) ami(e),\r\n"
                              "Veuillez trouver ci-dessus la référence d'une pièce pour laquelle il ne nous semble "
                              "pas, sauf erreur ou omission, avoir reçu le règlement.\r\n"
                              "\r\n"
                              "Dans l'attente de votre paiement, nous vous prions d'agréer nos salutations "
                              "distinguées.\r\n";
    // The file holds Windows-1252 text with CR LF line ends, so the UTF-8 literal is converted
    // before it is written.
    return ecrireFichierAtomique(chemin, utf8VersCp1252(texte));
}

Resultat LireTexteRelanceCotisations(const Contexte& ctx, std::string& texte)
{
    return LireTexteCommercial(ctx, kRacineRelancesCotisations, texte);
}
