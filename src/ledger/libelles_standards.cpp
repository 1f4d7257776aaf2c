/*
 * Loads the standard labels from their file into memory and rewrites that file from a list,
 * leaving it closed on success.
 */
#include "ledger/libelles_standards.h"

#include "storage/contexte.h"
#include "common/texte.h"
#include "storage/fichier_donnees.h"
#include "storage/registre.h"

Resultat LireLibellesStandards(Contexte& ctx, std::vector<Enr_LibelleStandard>& libelles)
{
    libelles.clear();
    if (Resultat r = OuvrirFichier(ctx, Fic_LibellesStandards)) return r;
    std::string octets;
    Resultat r = ctx.fichier(Fic_LibellesStandards).lireBloc(1, ctx.NombreLibellesStandard, octets);
    // Closed before the read result is tested, so a failed read does not leave the file open.
    FermerFichier(ctx, Fic_LibellesStandards);
    if (r) return r;
    constexpr std::size_t kTaille = Disposition<Enr_LibelleStandard>::taille;
    // Bytes short of a whole record at the end are ignored.
    for (std::size_t debut = 0; debut + kTaille <= octets.size(); debut += kTaille)
        libelles.push_back(lire<Enr_LibelleStandard>(std::string_view(octets).substr(debut, kTaille)));
    return std::nullopt;
}

Resultat EnregistrerLibellesStandards(Contexte& ctx, const std::vector<Enr_LibelleStandard>& libelles)
{
    std::string octets;
    for (const Enr_LibelleStandard& l : libelles)
        if (!droiteSansBlancs(l.Libelle).empty()) octets += ecrire(l);
    // The open handle would keep the replaced file: close it across the rename.
    FermerFichier(ctx, Fic_LibellesStandards);
    if (Resultat r = ecrireFichierAtomique(CheminFichier(ctx, Fic_LibellesStandards), octets)) return r;
    // Opening the new file refreshes NombreLibellesStandard, which would otherwise still hold the
    // old count; the handle is not kept.
    if (Resultat r = OuvrirFichier(ctx, Fic_LibellesStandards)) return r;
    FermerFichier(ctx, Fic_LibellesStandards);
    return std::nullopt;
}
