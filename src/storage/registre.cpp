/*
 * Ties each file number to a record length, a name on disk, an open handle and a record count, the
 * last two held in Contexte. Opening goes from number to registry entry, to path, to handle, and
 * ends by storing the count found on disk. NombreEnregistrements reads only that stored count, so
 * it is as fresh as the last successful OuvrirFichier or RecompterFichier. Closing a file leaves
 * its count in place. The lock file is left out of both opening and closing.
 */
#include "storage/registre.h"

#include "storage/transaction_fichiers.h"

#include "storage/contexte.h"
#include "common/texte.h"
#include "storage/enr_achats.h"
#include "storage/enr_dossier.h"

#include <algorithm>
#include <cstdio>
#include <limits>

// Each entry gives the kind, the record length, the root of the name, whether the name carries the
// year, and whether its code is that of the commercial dossier. A number with no case gets a
// default entry. The lengths shape how existing files are cut into records, so changing one makes
// the records already on disk unreadable.
EntreeRegistre EntreeDuRegistre(int numero)
{
    using G = GenreFichier;
    switch (numero) {
    case 1: return {G::Aleatoire, 141, "S-TVB_NM.", false, false};
    case 2: return {G::Aleatoire, 51, "S-TVB_G2.", false, false};
    case 3: return {G::Aleatoire, 33, "S-TVB_CA.", false, false};
    case 4: return {G::Aleatoire, 34, "S-TVB_J2.", false, false};
    // Roots of yearly files end without a dot, because chemin() adds the year and the dot: "ECR6-"
    // with year 2 and code ABC gives "ECR6-2.ABC".
    case 5: return {G::Aleatoire, 68, "ECR6-", true, false};
    case 6: return {G::Aleatoire, 82, "LGN70-", true, false};
    case 7: return {G::Aleatoire, 26, "S-TVB_EX.", false, false};
    case 8: return {G::Aleatoire, 8, "S-TVBG", true, false};
    case 9: return {G::Aleatoire, 8, "S-TVBA", true, false};
    case 11: return {G::Aleatoire, 2, "S-TVBC.", false, false};
    case 14: return {G::Aleatoire, 2, "S-TVBE", true, false};
    case 15: return {G::TexteListe, 1, "Messages.HP1", false, false};
    case 20: return {G::Aleatoire, 34, "S-TVB_SC.", false, false};
    case 22: return {G::Aleatoire, 155, "S-BDG1", true, false};
    case 24: return {G::Aleatoire, 32, "S-TVB_DS.", false, false};
    case 26: return {G::Aleatoire, 102, "CFG_HA65.", false, false};
    case 27: return {G::Aleatoire, 306, "FOURNI65.", false, false};
    case 31: return {G::Aleatoire, 542, "C983_DOS.", false, false};
    // From here on the last flag is mostly true: the code then comes from DossierCommercialCourant
    // instead of SuffixeDossier.
    case 32: return {G::Aleatoire, 90, "ARTIC_55.", false, true};
    case 33: return {G::Aleatoire, 620, "CLIEN_55.", false, true};
    case 34: return {G::Aleatoire, 446, "C203_FCT.", false, true};
    case 35: return {G::Aleatoire, 95, "LGFCT_55.", false, true};
    case 36: return {G::Aleatoire, 8, "C983_CAR.", false, true};
    case 37: return {G::Aleatoire, 6, "C983_CCL.", false, true};
    case 38: return {G::Aleatoire, 62, "RECOU_70.", false, true};
    // Numbers 40, 41 and 42 have the same record lengths as 34, 35 and 38.
    case 40: return {G::Aleatoire, 446, "C203_CMD.", false, true};
    case 41: return {G::Aleatoire, 95, "LGCMD_55.", false, true};
    case 42: return {G::Aleatoire, 62, "ACOMP_70.", false, true};
    case 43: return {G::Aleatoire, 66, "C992_MST.", false, true};
    case 44: return {G::TexteListe, 1, "C992_TCL.", false, true};
    case 45: return {G::TexteListe, 1, "C992_TFA.", false, true};
    case 46: return {G::TexteListe, 1, "C992_TCM.", false, true};
    case 50: return {G::Aleatoire, 1049, "C201_CDM.", false, true};
    case 51: return {G::Aleatoire, 278, "COTIS_64.", false, true};
    case 52: return {G::Aleatoire, 250, "RFISC_56.", false, true};
    // 53, 54, 56, 57 and 61 keep the SuffixeDossier code although their neighbours use the
    // commercial one.
    case 53: return {G::Aleatoire, 887, "C201_IMM.", false, false};
    case 54: return {G::Aleatoire, 93, "LIB_STD6.", false, false};
    case 55: return {G::TexteListe, 1, "C202_TQU.", false, true};
    case 56: return {G::Aleatoire, 234, "BANQUE_6.", false, false};
    case 57: return {G::TexteListe, 1, "C204_BQC.", false, false};
    case 58: return {G::TexteListe, 1, "C205_DOS.", false, true};
    case 59: return {G::TexteListe, 1, "TLIBE_55.", false, true};
    case 60: return {G::Aleatoire, 56, "VERST_70.", false, true};
    case 61: return {G::Aleatoire, 86, "F_ETIQUT.", false, false};
    default: return {};
    }
}

// A second table of lengths, which agrees with EntreeDuRegistre wherever both know the number; a
// length changed in one must be changed in the other. It does not cover them all: 1, 8 and 31 have
// an entry there but give 0 here, while 25 has a length only here.
int16_t LongueurEnregistrement(int numero)
{
    switch (numero) {
    case 2: return 51;
    case 3: return 33;
    case 4: case 20: return 34;
    case 5: return 68;
    case 6: return 82;
    case 7: return 26;
    case 22: return 155;
    case 24: return 32;
    case 25: return 63;
    case 26: return 102;
    case 27: return 306;
    case 32: return 90;
    case 33: return 620;
    case 34: case 40: return 446;
    case 35: case 41: return 95;
    case 38: case 42: return 62;
    case 43: return 66;
    case 50: return 1049;
    case 51: return 278;
    case 52: return 250;
    case 53: return 887;
    case 54: return 93;
    case 56: return 234;
    case 60: return 56;
    case 61: return 86;
    default: return 0;
    }
}

bool CodeFichierValide(std::string_view code)
{
    // The code becomes the end of a file name, so separators and dots are barred to keep the path
    // inside the dossier folder: "AB1" passes, "A/B" and "..A" do not. Bytes above ASCII fail one
    // of the two bounds whether char is signed or not.
    return code.size() == 3 && std::all_of(code.begin(), code.end(), [](char c) {
               return c > 0x20 && c < 0x7F && c != '/' && c != '\\' && c != '.';
           });
}

std::filesystem::path CheminFichierCode(const Contexte& ctx, std::string_view racine, std::string_view code)
{
    // An empty path is the sign of refusal, which OuvrirFichier tests before touching the disk.
    // Without this test, a missing code would still build a name such as "ARTIC_55.".
    if (!CodeFichierValide(code) || ctx.CheminDossier.empty()) return {};
    return ctx.CheminDossier / (std::string(racine) + std::string(code));
}

Erreur ErreurAucunExerciceCharge(std::string_view racine)
{
    // The message shows the root without its end mark, "ARTIC_55." as "ARTIC_55" and "ECR6-" as
    // "ECR6"; the detail keeps it whole.
    std::string nom(racine);
    while (!nom.empty() && (nom.back() == '.' || nom.back() == '-')) nom.pop_back();
    Erreur e = ErreurHP2(kHp2AucunExerciceCharge, {nom});
    e.detail = "aucun exercice ni dossier commercial chargé pour " + std::string(racine);
    return e;
}

namespace {

// Common to CheminFichier and CheminFichierExercice, which differ only in the year they pass. That
// year has no effect on files that are not yearly.
std::filesystem::path chemin(const Contexte& ctx, int numero, int exercice)
{
    const EntreeRegistre e = EntreeDuRegistre(numero);
    if (e.genre == GenreFichier::Aucun) return {};
    // This root is already a full name in the program folder, so it is settled before any dossier
    // code is needed.
    if (numero == Fic_MessagesHP1) return ctx.DossierProgramme / e.racine;
    const std::string& code = e.codeCommercial ? ctx.DossierCommercialCourant.Code : ctx.SuffixeDossier;
    std::string racine = e.racine;
    // The year goes between root and code with no padding, so year 10 gives "ECR6-10.".
    if (e.annuel) racine += std::to_string(exercice) + ".";
    return CheminFichierCode(ctx, racine, code);
}

// The count global of a file: 16-bit for most, 32-bit for the two sales line files.
int16_t* compteur16(Contexte& ctx, int numero)
{
    switch (numero) {
    case 2: return &ctx.NombreComptesG;
    case 3: return &ctx.NombreComptesA;
    case 4: return &ctx.NombreJournaux;
    case 5: return &ctx.NombreEcritures;
    case 6: return &ctx.NombreLignesEcritures;
    case 20: return &ctx.NombreSecteurs;
    case 22: return &ctx.NombreBudgets;
    case 24: return &ctx.NombreDocumentsSynthese;
    case 27: return &ctx.NombreFournisseurs;
    case 31: return &ctx.NombreDossiersCommerciaux;
    case 32: return &ctx.NombreArticles;
    case 33: return &ctx.NombreClients;
    case 34: return &ctx.NombreFactures;
    case 38: return &ctx.NombreRecouvrements;
    case 40: return &ctx.NombreCommandes;
    case 42: return &ctx.NombreAcomptes;
    case 43: return &ctx.NombreMouvementsStock;
    case 51: return &ctx.NombreCotisations;
    case 52: return &ctx.NombreRecusFiscaux;
    case 53: return &ctx.NombreImmobilisations;
    case 54: return &ctx.NombreLibellesStandard;
    case 56: return &ctx.NombreBanques;
    case 60: return &ctx.NombreVersements;
    default: return nullptr;
    }
}

// No number is in both tables, so at most one of the two pointers is set for a given file.
int32_t* compteur32(Contexte& ctx, int numero)
{
    switch (numero) {
    case 35: return &ctx.NombreLignesFactures;
    case 41: return &ctx.NombreLignesCommandes;
    default: return nullptr;
    }
}

} // namespace

std::filesystem::path CheminFichier(const Contexte& ctx, int numero)
{
    return chemin(ctx, numero, ctx.NumeroExercice);
}

// Gives the path for another year without changing the one loaded in the context. The year is used
// as given; the range is tested only in OuvrirFichier, for the current year.
std::filesystem::path CheminFichierExercice(const Contexte& ctx, int numero, int exercice)
{
    return chemin(ctx, numero, exercice);
}

std::filesystem::path CheminLignesSynthese(const Contexte& ctx, int document)
{
    char numero[8];
    std::snprintf(numero, sizeof numero, "%02d", document);
    // Document 3 with suffix ABC gives "S-TVBS03.ABC". These files have no number in the registry,
    // so their paths are built here.
    return ctx.CheminDossier / ("S-TVBS" + std::string(numero) + "." + ctx.SuffixeDossier);
}

void FermerFichier(Contexte& ctx, int numero)
{
    // The bounds are tested before the handle is fetched, so any number may be passed, even one
    // the registry does not know.
    if (numero == Fic_Verrou || numero < 1 || numero > kMaxNumeroFichier) return;
    ctx.fichier(numero).fermer();
}

int32_t NombreEnregistrements(const Contexte& ctx, int numero)
{
    // The const is lifted only to share the tables that return writable addresses; nothing is
    // written through them here.
    auto& c = const_cast<Contexte&>(ctx);
    if (const int16_t* n = compteur16(c, numero)) return *n;
    if (const int32_t* n = compteur32(c, numero)) return *n;
    // 0 can mean an empty file, one not yet counted, or one that has no count.
    return 0;
}

// Safe to repeat on an open file, and the usual way to refresh its count. On any error the stored
// count keeps its former value, so callers must look at the result before relying on it.
Resultat OuvrirFichier(Contexte& ctx, int numero)
{
    // The lock file stays held for the life of the program: the registry never touches it.
    if (numero == Fic_Verrou) return std::nullopt;
    const EntreeRegistre e = EntreeDuRegistre(numero);
    if (e.genre == GenreFichier::Aucun) {
        // A number without a file is no error: its handle is closed and the call succeeds.
        FermerFichier(ctx, numero);
        return std::nullopt;
    }
    // Reopening a file still open on the same file only refreshes its count:
    // the postings do it after every append, and the descriptor is as good as
    // new. A file replaced under its name since (a rename) is opened afresh.
    FichierDonnees& f = ctx.fichier(numero);
    // Empty when no dossier folder is set or the code is not valid; the test below turns that into
    // an error.
    const std::filesystem::path chemin = CheminFichier(ctx, numero);
    // No file of a commercial dossier or year that is not loaded: refused
    // before anything could create it.
    if (chemin.empty() || (e.annuel && (ctx.NumeroExercice < 1 || ctx.NumeroExercice > kNombreExercices))) {
        // Closing first keeps the handle from staying on the file of a dossier or year that was
        // loaded earlier.
        FermerFichier(ctx, numero);
        return ErreurAucunExerciceCharge(e.racine);
    }
    int64_t nombre = 0;
    bool meme = false;
    // Only a random-access file with the expected record length can be kept open; text lists go
    // through a full reopening each time. When the file is the same, this call also supplies the
    // count.
    if (e.genre == GenreFichier::Aleatoire && f.longueur() == e.longueur)
        if (Resultat r = f.toujoursOuvertSur(chemin, meme, nombre)) return r;
    if (!meme) {
        // The old file is let go before the new one is opened, so a failed opening does not leave
        // the handle on the former file.
        FermerFichier(ctx, numero);
        if (Resultat r = f.ouvrir(chemin, e.longueur)) return r;
    }
    int16_t* n = compteur16(ctx, numero);
    int32_t* n32 = compteur32(ctx, numero);
    // The file is open and ready, and there is no count to store.
    if (!n && !n32) return std::nullopt;
    // The count comes from the status just read: one that cannot be read
    // leaves the count as it was and stops the caller.
    if (!meme)
        if (Resultat r = f.nombre(nombre)) return r;

    // Exactly one of the two pointers is set from here on.
    if (n) {
        // 32767 records are accepted; 32768 would turn into -32768 in the 16-bit count. The file
        // is closed, so that no caller goes on with a wrong number of records.
        if (nombre > std::numeric_limits<int16_t>::max()) {
            f.fermer();
            return Erreur{kMsgErreurFichier, {f.chemin().filename().string(), "32767"},
                          "plus de 32767 enregistrements dans " + f.chemin().string()};
        }
        *n = static_cast<int16_t>(nombre);
    } else {
        *n32 = static_cast<int32_t>(nombre);
    }
    return std::nullopt;
}

// Brings the count up to date and leaves the file closed, even if it was open before the call.
// When opening fails, the error is passed on and the count is not changed.
Resultat RecompterFichier(Contexte& ctx, int numero)
{
    if (Resultat r = OuvrirFichier(ctx, numero)) return r;
    FermerFichier(ctx, numero);
    return std::nullopt;
}

// Goes through every number from 1, with or without a registry entry, and passes over the lock
// alone. The counts in the context are not reset.
void FermerFichiers(Contexte& ctx)
{
    for (int n = 1; n <= kMaxNumeroFichier; ++n)
        if (n != Fic_Verrou) ctx.fichier(n).fermer();
    FermerJournalAnnulation(ctx);
    // A read failure noted while these files were open is forgotten with them, so it is not taken
    // for one of the files opened next.
    ctx.EchecLecture.reset();
}
