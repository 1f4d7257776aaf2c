#include "ledger/exercices.h"

#include "ledger/controle_exercice.h"
#include "ledger/controle_soldes.h"
#include "storage/contexte.h"
#include "storage/controle_dossier.h"
#include "common/dates.h"
#include "common/durabilite.h"
#include "storage/registre.h"
#include "storage/transaction_fichiers.h"

#include <algorithm>
#include <filesystem>

namespace {

// The slot's date as the list shows it, "dd-mm-yy"; empty when not a date.
std::string dateListe(const std::string& date)
{
    if (!EstDateValide(date) || date.size() != 8) return {};
    std::string d = date;
    d[2] = '-';
    d[5] = '-';
    return d;
}

LigneExercice ligneDe(int16_t numero, const Enr_Exercice& ex)
{
    return LigneExercice{numero, dateListe(ex.DateDebut), dateListe(ex.DateFin)};
}

// Record `numero` of file 7 read through the context, so that a flag changed
// inside a group of writes counts, and file 7 stays open when a caller holds
// it open; never created. `present` false past its end or without the file.
Resultat lireParContexte(Contexte& ctx, int16_t numero, Enr_Exercice& annee, bool& present)
{
    present = false;
    FichierDonnees& f = ctx.fichier(Fic_Exercices);
    const bool ouvert = f.estOuvert();
    if (!ouvert) {
        // Only a file that is not there is missing: a status that cannot be
        // read is no answer, and a year read as absent would carry nothing.
        const std::filesystem::path chemin = CheminFichier(ctx, Fic_Exercices);
        std::filesystem::file_status etat;
        if (const int e = lireEtat(chemin, etat, true)) return ErreurDisque(chemin, "lecture", e);
        if (etat.type() == std::filesystem::file_type::not_found) return std::nullopt;
        if (Resultat r = OuvrirFichier(ctx, Fic_Exercices)) return r;
    }
    int64_t n = 0;
    Resultat r = f.nombre(n);
    if (!r && numero >= 1 && numero <= n) {
        r = f.lire(numero, annee);
        present = !r;
    }
    if (!ouvert) FermerFichier(ctx, Fic_Exercices);
    return r;
}

} // namespace

Resultat LireExercice(Contexte& ctx, int16_t numero, Enr_Exercice& exercice)
{
    if (Resultat r = OuvrirFichier(ctx, Fic_Exercices)) return r;
    Resultat r = ctx.fichier(Fic_Exercices).lire(numero, exercice);
    FermerFichier(ctx, Fic_Exercices);
    return r;
}

Resultat ExerciceAvecReport(Contexte& ctx, int16_t numero, bool& avecReport)
{
    avecReport = false;
    if (numero <= 1) return std::nullopt;
    // A slot past the end of the file, or a dossier without its file of
    // years, is no year: it carries nothing.
    Enr_Exercice annee;
    bool present = false;
    if (Resultat r = lireParContexte(ctx, numero, annee, present)) return r;
    avecReport = present && annee.Ouverture != "1";
    return std::nullopt;
}

std::vector<std::filesystem::path> FichiersDeLExercice(const Contexte& ctx, int16_t numero)
{
    std::vector<std::filesystem::path> fichiers;
    for (const int n : {Fic_Ecritures, Fic_LignesEcritures, Fic_IndexEcritures, Fic_SoldesGeneraux,
                        Fic_SoldesAnalytiques, Fic_Budgets})
        fichiers.push_back(CheminFichierExercice(ctx, n, numero));
    return fichiers;
}

bool FichiersExerciceTousAbsents(const Contexte& ctx, int16_t numero)
{
    const std::vector<std::filesystem::path> fichiers = FichiersDeLExercice(ctx, numero);
    return std::all_of(fichiers.begin(), fichiers.end(), [](const std::filesystem::path& f) {
        std::error_code ec;
        return !f.empty() && std::filesystem::symlink_status(f, ec).type() == std::filesystem::file_type::not_found;
    });
}

Resultat FichiersExerciceDisparus(Contexte& ctx, int16_t numero, std::vector<std::string>& absents)
{
    absents.clear();
    if (numero < 1 || numero > kNombreExercices || !FichiersExerciceTousAbsents(ctx, numero)) return std::nullopt;
    Enr_Exercice annee, suivante;
    bool present = false, suivantePresente = false;
    if (Resultat r = lireParContexte(ctx, numero, annee, present)) return r;
    if (!present) return std::nullopt;
    if (numero < kNombreExercices)
        if (Resultat r = lireParContexte(ctx, int16_t(numero + 1), suivante, suivantePresente)) return r;
    // The end date is asked at a year's first loading, before its files are
    // made: every year that ever had files has it, the year before a blank
    // slot (an older or converted dossier) too. The rest tells the same of a
    // year whose end date was lost.
    const bool enService = EstDateValide(annee.DateFin) || (suivantePresente && EstDateValide(suivante.DateDebut)) ||
                           EstDateValide(annee.DateValidation) || annee.Cloture == "1";
    if (enService)
        for (const std::filesystem::path& f : FichiersDeLExercice(ctx, numero)) absents.push_back(f.filename().string());
    return std::nullopt;
}

Resultat ControlerFichiersExercice(Contexte& ctx, int16_t numero)
{
    std::vector<std::string> absents;
    if (Resultat r = FichiersExerciceDisparus(ctx, numero, absents)) return r;
    if (absents.empty()) return std::nullopt;
    std::string liste;
    for (const std::string& nom : absents) liste += (liste.empty() ? "" : ", ") + nom;
    Erreur e = ErreurHP2(kHp2FichiersExerciceDisparus, {std::to_string(numero), liste});
    e.detail = "tous les fichiers de l'exercice " + std::to_string(numero) + " sont absents: " + liste;
    return e;
}

Resultat EcrireExercice(Contexte& ctx, int16_t numero, const Enr_Exercice& exercice)
{
    if (Resultat r = OuvrirFichier(ctx, Fic_Exercices)) return r;
    Resultat r = ctx.fichier(Fic_Exercices).ecrire(numero, exercice);
    FermerFichier(ctx, Fic_Exercices);
    return r;
}

Resultat ListerExercices(Contexte& ctx, ListeExercices& liste)
{
    liste = {};
    // Writes interrupted by a crash are undone before the files are checked.
    if (Resultat r = AnnulerEcrituresInterrompues(ctx)) return r;
    RemplacementsExterieursALOuverture(ctx);
    if (Resultat r = ControlerOuvertureDossier(ctx)) return r;
    if (Resultat r = OuvrirFichier(ctx, Fic_Exercices)) return r;
    FichierDonnees& f = ctx.fichier(Fic_Exercices);
    int16_t arret = kNombreExercices;
    Enr_Exercice ex;
    for (int16_t n = 1; n <= kNombreExercices; ++n) {
        if (Resultat r = f.lire(n, ex)) { FermerFichier(ctx, Fic_Exercices); return r; }
        liste.lignes.push_back(ligneDe(n, ex));
        if (ex.Cloture == "0") { arret = n; break; }
    }
    if (arret < kNombreExercices) {
        if (Resultat r = f.lire(arret + 1, ex)) { FermerFichier(ctx, Fic_Exercices); return r; }
        if (EstDateValide(ex.DateDebut)) liste.lignes.push_back(ligneDe(int16_t(arret + 1), ex));
    }
    FermerFichier(ctx, Fic_Exercices);

    liste.selection = liste.lignes.size() - 1;
    // 0 stands for "no year opened yet", true only while year 1 has no end
    // date (its first opening asks for one); any other value names a row. A
    // value that does not is damage: named, the usual row selected.
    const int dernier = ctx.DossierCourant.DernierExercice;
    const bool connu = dernier == 0 ? liste.lignes.front().fin.empty()
                                    : dernier >= 1 && std::size_t(dernier) <= liste.lignes.size();
    if (!connu)
        ctx.AvisEnAttente.push_back(ErreurHP2(kHp2DernierExerciceInconnu,
                                              {CheminFichier(ctx, Fic_IdentiteDossier).filename().string(),
                                               "enregistrement 1, champ DernierExercice : " + std::to_string(dernier)}));
    if (dernier == 0) ctx.DossierCourant.DernierExercice = arret;
    const int choisi = ctx.DossierCourant.DernierExercice;
    if (choisi >= 1 && std::size_t(choisi) <= liste.lignes.size()) liste.selection = std::size_t(choisi - 1);
    return std::nullopt;
}

Resultat MemoriserExerciceChoisi(Contexte& ctx, int16_t numero, bool recalculerSoldes, bool creerFichiersDisparus)
{
    ctx.NumeroExercice = numero;
    // The choice is written only into a dossier whose year can be prepared,
    // once writes interrupted by a crash are undone.
    if (Resultat r = AnnulerEcrituresInterrompues(ctx)) return r;
    if (Resultat r = ControlerOuvertureExercice(ctx, numero)) return r;
    if (!creerFichiersDisparus)
        if (Resultat r = ControlerFichiersExercice(ctx, numero)) return r;
    if (!recalculerSoldes)
        if (Resultat r = ControlerSoldesOuverture(ctx, numero)) return r;
    if (Resultat r = OuvrirFichier(ctx, Fic_IdentiteDossier)) return r;
    FichierDonnees& f = ctx.fichier(Fic_IdentiteDossier);
    Resultat r = f.lire(1, ctx.DossierCourant);
    if (!r) {
        ctx.DossierCourant.DernierExercice = numero;
        r = f.ecrire(1, ctx.DossierCourant);
    }
    FermerFichier(ctx, Fic_IdentiteDossier);
    return r;
}

std::vector<std::string> MoisFinExercice(const Contexte& ctx)
{
    std::vector<std::string> mois;
    for (int p = 1; p <= 12; ++p) mois.push_back(LibellePeriode(ctx, p));
    return mois;
}

std::size_t MoisFinExerciceParDefaut(const std::vector<std::string>& mois)
{
    std::size_t choix = 11;
    bool trouve = false;
    for (std::size_t i = 0; i < mois.size(); ++i)
        if (!mois[i].empty() && mois[i][0] == 'D') { choix = i; trouve = true; }
    if (!trouve && mois.size() < 12) choix = mois.empty() ? 0 : mois.size() - 1;
    return choix;
}

std::string DateFinExercice(const Contexte& ctx, std::size_t ligne)
{
    // The last day of the month from the calendar: a year that ends in February
    // of a leap year ends on the 29th, and the next one starts on 1 March.
    return FinPeriode(ctx, static_cast<int>(ligne) + 1);
}

bool FinExerciceOuiParDefaut(const std::string& dateFin) { return dateFin.substr(3, 2) == "12"; }

Resultat EnregistrerFinExercice(Contexte& ctx, const std::string& dateFin, bool& suivantCree)
{
    suivantCree = false;
    // The year's end and the next year's start are one group of writes (the
    // year in memory put back with them should it fail).
    GardeEcritures garde(ctx);
    ctx.ExerciceCourant.DateFin = dateFin;
    if (Resultat r = OuvrirFichier(ctx, Fic_Exercices)) return r;
    FichierDonnees& f = ctx.fichier(Fic_Exercices);
    Resultat r = f.ecrire(ctx.NumeroExercice, ctx.ExerciceCourant);
    // File 7 has 99 slots: the last year has no following slot to start.
    const bool suivant = ctx.NumeroExercice < kNombreExercices;
    if (!r && suivant) {
        Enr_Exercice e;
        r = f.lire(ctx.NumeroExercice + 1, e);
        if (!r) {
            e.DateDebut = JourSuivant(dateFin);
            r = f.ecrire(ctx.NumeroExercice + 1, e);
        }
    }
    FermerFichier(ctx, Fic_Exercices);
    if (!r) r = garde.valider();
    suivantCree = !r && suivant;
    return r;
}
