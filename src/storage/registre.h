// The data-file registry: every data file has a fixed number, a name pattern
// in the dossier folder and a record length. Files are only opened by number.
#pragma once
#include "common/erreur.h"

#include <cstdint>
#include <filesystem>
#include <string>
#include <string_view>

struct Contexte;

enum NumeroFichier : int16_t {
    Fic_IdentiteDossier = 1,
    Fic_ComptesGeneraux = 2,
    Fic_ComptesAnalytiques = 3,
    Fic_Journaux = 4,
    Fic_Ecritures = 5,
    Fic_LignesEcritures = 6,
    Fic_Exercices = 7,
    Fic_SoldesGeneraux = 8,
    Fic_SoldesAnalytiques = 9,
    Fic_Parametres = 10,
    Fic_OrdreComptesG = 11,
    Fic_IndexEcritures = 14,
    Fic_MessagesHP1 = 15,
    Fic_Travail2 = 16,
    Fic_Travail = 17,
    Fic_SoldesGenerauxPrecedents = 18,
    Fic_Export = 19,
    Fic_Secteurs = 20,
    Fic_Verrou = 21,
    Fic_Budgets = 22,
    Fic_DocumentsSynthese = 24,
    Fic_LignesSynthese = 25,
    Fic_ConfigAchats = 26,
    Fic_Fournisseurs = 27,
    Fic_DossiersCommerciaux = 31,
    Fic_Articles = 32,
    Fic_Clients = 33,
    Fic_Factures = 34,
    Fic_LignesFactures = 35,
    Fic_CodesArticles = 36,
    Fic_CodesClients = 37,
    Fic_Recouvrements = 38,
    Fic_Texte = 39,
    Fic_Commandes = 40,
    Fic_LignesCommandes = 41,
    Fic_Acomptes = 42,
    Fic_MouvementsStock = 43,
    Fic_TypesClients = 44,
    Fic_TypesFactures = 45,
    Fic_TypesCommandes = 46,
    Fic_ConfigAssociation = 50,
    Fic_DonsCotisations = 51,
    Fic_RecusFiscaux = 52,
    Fic_Immobilisations = 53,
    Fic_LibellesStandards = 54,
    Fic_Qualites = 55,
    Fic_Banques = 56,
    Fic_EtablissementsFinanciers = 57,
    Fic_NotePiedDeFacture = 58,
    Fic_LibellesDons = 59,
    Fic_Versements = 60,
    Fic_FormatEtiquettes = 61,
};

enum class GenreFichier { Aucun, Aleatoire, TexteListe };

// The registry's row for a number: kind, record length used to open it
// (the registry's own length, which can differ from LongueurEnregistrement)
// and whether its name takes the year, the suffix or the commercial code.
struct EntreeRegistre {
    GenreFichier genre = GenreFichier::Aucun;
    int longueur = 0;
    const char* racine = "";
    bool annuel = false;
    bool codeCommercial = false;
};
[[nodiscard]] EntreeRegistre EntreeDuRegistre(int numero);

// Record length of file N as the callers use it; 0 for numbers it does not list.
[[nodiscard]] int16_t LongueurEnregistrement(int numero);

// HP2: a file of the commercial dossier or of the fiscal year asked for while
// none is loaded (word: the file's stem). Nothing was opened nor written.
inline constexpr int kHp2AucunExerciceCharge = 1156;

// A code that names a dossier's files, as their extension (the dossier
// suffix, a commercial dossier's code): three printable characters, none a
// blank, "/", "\\" or ".". A blank code (no commercial dossier loaded) or a
// damaged one names no file.
[[nodiscard]] bool CodeFichierValide(std::string_view code);
// The dossier file `racine` followed by `code` ("RELCOTIS." and the
// commercial code); empty when the code names no file (CodeFichierValide).
// Every name built from a code goes through here, so that no caller can
// create a file such as "CLIEN_55." followed by blanks.
[[nodiscard]] std::filesystem::path CheminFichierCode(const Contexte& ctx, std::string_view racine,
                                                      std::string_view code);
// The error of an empty path from CheminFichierCode or CheminFichier.
[[nodiscard]] Erreur ErreurAucunExerciceCharge(std::string_view racine);

// The path of file N in the current context: empty for numbers not opened by
// the registry, and for a name whose suffix or commercial code names no file.
[[nodiscard]] std::filesystem::path CheminFichier(const Contexte& ctx, int numero);
// The path of a yearly file for another year of the dossier.
[[nodiscard]] std::filesystem::path CheminFichierExercice(const Contexte& ctx, int numero, int exercice);
// The lines of synthesis document N (file 25, which the registry does not
// open): "S-TVBS" + N on two digits + "." + suffix, in the dossier folder.
[[nodiscard]] std::filesystem::path CheminLignesSynthese(const Contexte& ctx, int document);

// Opens file N of the open dossier and refreshes its record count from the
// file's status: a status that cannot be read is an error naming the file,
// and the count stays as it was. Numbers that the registry does not open are
// only closed, except the lock file, which the registry never touches. A file whose name has no valid code, or
// a yearly file while no year is chosen, is refused (kHp2AucunExerciceCharge)
// and left closed: it is never created.
[[nodiscard]] Resultat OuvrirFichier(Contexte& ctx, int numero);
// Closes a file number (never the lock file).
void FermerFichier(Contexte& ctx, int numero);
// File N opened and closed again, for its record count as the disk holds it
// now: a file that cannot be opened is that failure, and nothing is to be
// numbered on the count held before.
[[nodiscard]] Resultat RecompterFichier(Contexte& ctx, int numero);
// Closes every data file but the lock file.
void FermerFichiers(Contexte& ctx);

// The record count global of file N, or nullptr for files without one.
[[nodiscard]] int32_t NombreEnregistrements(const Contexte& ctx, int numero);
