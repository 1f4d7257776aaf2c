#include "storage/controle_dossier.h"

#include "storage/contexte.h"
#include "storage/enr_dossier.h"
#include "storage/enr_dossier_commercial.h"
#include "storage/registre.h"

#include <algorithm>
#include <system_error>

namespace fs = std::filesystem;

namespace {

constexpr std::size_t kTailleIdentite = Disposition<Enr_IdentiteDossier>::taille;
constexpr std::size_t kTailleExercice = Disposition<Enr_Exercice>::taille;
constexpr std::size_t kTailleDossierCommercial = Disposition<Enr_DossierCommercial>::taille;
// Below this length the identity has no version: a dossier of an old release.
constexpr std::size_t kLongueurIdentiteVersion = 140;

bool codeCommercialValide(std::string_view code)
{
    return code.size() == 3 && std::all_of(code.begin(), code.end(), [](char c) {
               return c > 0x20 && c < 0x7F && c != '/' && c != '\\' && c != '.';
           });
}

// True when the dossier folder holds a regular file other than `sauf`.
bool autresFichiers(const fs::path& dossier, const fs::path& sauf)
{
    std::error_code ec;
    for (const fs::directory_entry& e : fs::directory_iterator(dossier, ec))
        if (e.path().filename() != sauf.filename()) return true;
    return false;
}

void controlerCommercial(const Contexte& ctx, const Enr_IdentiteDossier& id, std::vector<Dommage>& dommages)
{
    const fs::path chemin = CheminFichier(ctx, Fic_DossiersCommerciaux);
    std::string octets;
    std::optional<Dommage> dommage;
    if (LireFichierAControler(chemin, kTailleDossierCommercial * 32767, octets, dommage)) return;
    const std::string nom = chemin.filename().string();
    if (dommage) { dommages.push_back(*dommage); return; }
    if (octets.size() % kTailleDossierCommercial != 0) {
        dommages.push_back({nom, 0, "longueur de " + std::to_string(octets.size()) +
                                         " octets, pas un nombre entier d'enregistrements"});
        return;
    }
    const auto nombre = static_cast<int64_t>(octets.size() / kTailleDossierCommercial);
    // The identity names the commercial dossier opened last: a record of file
    // 31, or 1 while that file is still empty.
    if (id.DossierCommercial > std::max<int64_t>(nombre, 1)) {
        dommages.push_back({CheminFichier(ctx, Fic_IdentiteDossier).filename().string(), 1, "DossierCommercial"});
        return;
    }
    if (id.DossierCommercial < 1 || nombre == 0) return;
    const std::string_view enr =
        std::string_view(octets).substr(std::size_t(id.DossierCommercial - 1) * kTailleDossierCommercial,
                                        kTailleDossierCommercial);
    // The code becomes the extension of every sales file.
    if (!codeCommercialValide(enr.substr(539, 3))) dommages.push_back({nom, id.DossierCommercial, "Code"});
}

Resultat controlerExercices(const Contexte& ctx, std::vector<Dommage>& dommages)
{
    const fs::path chemin = CheminFichier(ctx, Fic_Exercices);
    std::string octets;
    std::optional<Dommage> dommage;
    if (Resultat r = LireFichierAControler(chemin, kTailleExercice * kNombreExercices, octets, dommage)) return r;
    if (dommage) {
        dommages.push_back(*dommage);
        return std::nullopt;
    }
    // The 99 slots are written together when the dossier is made; an empty
    // file is still to be made by the opening.
    if (!octets.empty() && octets.size() != kTailleExercice * kNombreExercices) {
        dommages.push_back({chemin.filename().string(), 0,
                            "longueur de " + std::to_string(octets.size()) + " octets au lieu de " +
                                std::to_string(kTailleExercice * kNombreExercices)});
        return std::nullopt;
    }
    for (Dommage& d : ControlerContenuTout(chemin.filename().string(), octets, kTailleExercice, kNombreExercices,
                                           ControlerExercice))
        dommages.push_back(std::move(d));
    return std::nullopt;
}

} // namespace

Resultat LireFichierAControler(const fs::path& chemin, std::size_t maximum, std::string& octets,
                               std::optional<Dommage>& dommage)
{
    octets.clear();
    dommage.reset();
    std::error_code ec;
    const fs::file_status etat = fs::symlink_status(chemin, ec);
    if (etat.type() == fs::file_type::not_found) return std::nullopt;
    const std::string nom = chemin.filename().string();
    if (ec || !fs::is_regular_file(chemin, ec)) {
        dommage = Dommage{nom, 0, "ce n'est pas un fichier"};
        return std::nullopt;
    }
    const auto taille = fs::file_size(chemin, ec);
    if (ec) return Erreur{kMsgErreurFichier, {nom, ec.message()}, "taille de " + chemin.string()};
    if (taille > maximum) {
        dommage = Dommage{nom, 0, "longueur de " + std::to_string(taille) + " octets, au-delà de " +
                                      std::to_string(maximum)};
        return std::nullopt;
    }
    return lireFichierEntier(chemin, octets);
}

Resultat ControlerDossierTout(const Contexte& ctx, std::vector<Dommage>& dommages)
{
    dommages.clear();
    const fs::path chemin = CheminFichier(ctx, Fic_IdentiteDossier);
    const std::string nom = chemin.filename().string();
    std::string octets;
    std::optional<Dommage> dommage;
    if (Resultat r = LireFichierAControler(chemin, kTailleIdentite, octets, dommage)) return r;
    if (dommage) {
        dommages.push_back(*dommage);
        return std::nullopt;
    }
    if (octets.empty()) {
        // A new dossier has nothing else yet; a dossier whose identity was
        // emptied keeps its data. A missing identity is made by the opening.
        std::error_code ec;
        if (fs::exists(chemin, ec) && autresFichiers(ctx.CheminDossier, chemin))
            dommages.push_back({nom, 0, "fichier vide"});
        return std::nullopt;
    }
    if (octets.size() < kLongueurIdentiteVersion) return std::nullopt;   // an old version, for the conversion
    octets.resize(kTailleIdentite, '\0');
    if (std::optional<std::string> champ = ControlerIdentite(octets)) {
        dommages.push_back({nom, 1, *champ});
        return std::nullopt;
    }
    const auto id = lire<Enr_IdentiteDossier>(std::string_view(octets));
    // The other files of an older or newer version are not in this layout.
    if (id.VersionDonnees != kVersionDonneesProgramme) return std::nullopt;
    if (Resultat r = controlerExercices(ctx, dommages)) return r;
    controlerCommercial(ctx, id, dommages);
    return std::nullopt;
}

Resultat ControlerOuvertureDossier(const Contexte& ctx)
{
    std::vector<Dommage> dommages;
    if (Resultat r = ControlerDossierTout(ctx, dommages)) return r;
    if (!dommages.empty()) return ErreurDommage(dommages.front());
    return std::nullopt;
}

Resultat ControlerFichierExercices(const Contexte& ctx)
{
    std::vector<Dommage> dommages;
    if (Resultat r = controlerExercices(ctx, dommages)) return r;
    if (!dommages.empty()) return ErreurDommage(dommages.front());
    return std::nullopt;
}
