#include "storage/catalogues.h"

#include "storage/contexte.h"
#include "common/cp1252.h"
#include "common/dates.h"
#include "storage/registre.h"

#include <algorithm>
#include <cctype>
#include <sstream>

namespace {

// VB-style Replace: every occurrence, left to right, never rescanning what was put in.
void remplacerTout(std::string& s, const std::string& quoi, const std::string& par)
{
    for (std::size_t p = s.find(quoi); p != std::string::npos; p = s.find(quoi, p + par.size()))
        s.replace(p, quoi.size(), par);
}

// One line of a catalogue, CR LF or LF ended, as UTF-8.
bool lireLigne(std::istream& f, std::string& ligne)
{
    if (!std::getline(f, ligne)) return false;
    if (!ligne.empty() && ligne.back() == '\r') ligne.pop_back();
    return true;
}

// The numeric value of the start of a line, as Val reads it: 0 when it does
// not begin with a number.
int valeurDebut(const std::string& ligne)
{
    std::size_t p = 0;
    while (p < ligne.size() && (ligne[p] == ' ' || ligne[p] == '\t')) ++p;
    int valeur = 0;
    bool chiffre = false;
    for (; p < ligne.size() && std::isdigit(static_cast<unsigned char>(ligne[p])); ++p) {
        chiffre = true;
        if (valeur < 100000) valeur = valeur * 10 + (ligne[p] - '0');
    }
    return chiffre ? valeur : 0;
}

std::string motOuVide(const std::vector<std::string>& mots, std::size_t i)
{
    return i < mots.size() ? mots[i] : std::string();
}

// The bytes of a catalogue; `absent` when there is no such file.
Resultat lireCatalogue(const std::filesystem::path& chemin, std::string& octets, bool& absent)
{
    absent = false;
    if (Resultat r = lireFichierEntier(chemin, octets)) {
        // Told apart after the fact: only a name that leads to nothing is a missing catalogue.
        std::error_code ec;
        if (std::filesystem::status(chemin, ec).type() == std::filesystem::file_type::not_found) {
            absent = true;
            return std::nullopt;
        }
        return r;
    }
    return std::nullopt;
}

// The formatted line of HP2 message N into `texte`; nullopt there when the
// catalogue has no line for N, or is missing (then message 129 is signalled).
Resultat chercherHP2(const Contexte& ctx, int numero, const std::string& parametre1, const std::string& parametre2,
                     std::optional<std::string>& texte)
{
    texte.reset();
    std::string octets;
    bool absent = false;
    if (Resultat r = lireCatalogue(ctx.DossierProgramme / "Messages.HP2", octets, absent)) return r;
    if (absent) {
        if (ctx.SignalerMessage) ctx.SignalerMessage(129);
        return std::nullopt;
    }
    // The "=" ends the key, so the line of 55 never answers for 5.
    const std::string cle = std::to_string(numero) + "=";
    const std::string_view tout(octets);
    for (std::size_t debut = 0; debut < tout.size();) {
        const std::size_t fin = std::min(tout.find('\n', debut), tout.size());
        std::string_view ligne = tout.substr(debut, fin - debut);
        debut = fin + 1;
        if (!ligne.empty() && ligne.back() == '\r') ligne.remove_suffix(1);
        if (!ligne.starts_with(cle)) continue;
        std::string t = cp1252VersUtf8(ligne.substr(cle.size()));
        // In this order: a first parameter holding "<Parametre2>" gets it filled too.
        remplacerTout(t, "<App.Title>", ctx.TitreApplication);
        remplacerTout(t, "<vbCrLf>", "\r\n");
        remplacerTout(t, "<Parametre1>", parametre1);
        remplacerTout(t, "<Parametre2>", parametre2);
        texte = std::move(t);
        return std::nullopt;
    }
    return std::nullopt;
}

MessageAAfficher messageAbsent(const Contexte& ctx, int numero, const std::string& catalogue,
                               const std::vector<std::string>& mots)
{
    return {MessageAAfficher::Genre::BoiteMessage, kIconeErreur, ctx.TitreApplication,
            TexteMessageAbsent(numero, catalogue, mots)};
}

// What is shown in place of message N when its catalogue cannot be read:
// that failure, the file named, in the error box.
MessageAAfficher messageIllisible(const Contexte& ctx, int numero, const Erreur& echec,
                                  const std::vector<std::string>& mots)
{
    return {MessageAAfficher::Genre::BoiteMessage, kIconeErreur, ctx.TitreApplication,
            TexteCatalogueIllisible(numero, echec, mots)};
}

MessageAAfficher preparer(Contexte& ctx, int numero, const std::vector<std::string>* mots);

MessageAAfficher boiteHP2(Contexte& ctx, int numero, const std::vector<std::string>& mots)
{
    std::optional<std::string> texte;
    // A catalogue that cannot be read is said as such (a message of the other catalogue).
    if (const Resultat r = chercherHP2(ctx, numero, motOuVide(mots, 0), motOuVide(mots, 1), texte))
        return preparer(ctx, r->message, &r->mots);
    if (!texte) return messageAbsent(ctx, numero, "Messages.HP2", mots);
    if (texte->empty()) return {};
    return {MessageAAfficher::Genre::BoiteMessage, kIconeErreur, {}, *texte};
}

// The HP2 messages shown as 200-212, about the open files and fiscal year.
MessageAAfficher messageFichiers(Contexte& ctx, int numero)
{
    const Enr_Exercice& ex = ctx.ExerciceCourant;
    const auto nombre = [](auto n) { return std::vector<std::string>{std::to_string(n)}; };
    switch (numero) {
    case 200: return boiteHP2(ctx, 1, {});
    case 201: return boiteHP2(ctx, 2, {ex.DateDebut, ex.DateFin});
    case 202: return boiteHP2(ctx, 3, {});
    case 203: return boiteHP2(ctx, 4, nombre(ctx.NombreEcritures));
    case 204:
        return boiteHP2(ctx, 13, {ctx.CleValidation != 0 ? JourSuivant(ex.DateValidation) : ex.DateDebut, ex.DateFin});
    case 205: return boiteHP2(ctx, 5, nombre(ctx.NombreFactures));
    case 206: return boiteHP2(ctx, 6, nombre(ctx.NombreRecouvrements));
    case 207: return boiteHP2(ctx, 7, nombre(ctx.NombreCommandes));
    case 208: return boiteHP2(ctx, 8, nombre(ctx.NombreAcomptes));
    case 209: return boiteHP2(ctx, 9, nombre(ctx.NombreMouvementsStock));
    case 210: return boiteHP2(ctx, 10, nombre(ctx.NombreCotisations));
    case 211: return boiteHP2(ctx, 11, nombre(ctx.NombreRecusFiscaux));
    case 212: return boiteHP2(ctx, 12, nombre(ctx.NombreVersements));
    default: return {};
    }
}

// The message N of AfficherMessage; `mots`, for a core failure, fill the
// blanks of an HP1 text and go with a number that no catalogue holds.
MessageAAfficher preparer(Contexte& ctx, int numero, const std::vector<std::string>* mots)
{
    static const std::vector<std::string> aucun;
    const std::vector<std::string>& parametres = mots ? *mots : aucun;
    if (numero == 0 || numero == 1)
        return {MessageAAfficher::Genre::BoiteStandard, kIconeAvertissement, ctx.TitreApplication,
                "Aucune aide disponible à ce niveau"};
    if (numero >= 200 && numero <= 212) return messageFichiers(ctx, numero);
    if (numero >= kDebutMessagesHP2) return boiteHP2(ctx, numero - kDebutMessagesHP2, parametres);
    if (numero < 2 || numero > 199) return messageAbsent(ctx, numero, {}, parametres);

    // Opening it through the registry creates an empty catalogue when it is
    // missing. A catalogue that cannot be read is said as such, never taken
    // for one that lacks the block.
    if (!OuvrirFichier(ctx, Fic_MessagesHP1)) FermerFichier(ctx, Fic_MessagesHP1);
    std::optional<BlocMessage> bloc;
    if (const Resultat r = LireBlocHP1(ctx.DossierProgramme / "Messages.HP1", numero, ctx.TitreApplication, bloc))
        return messageIllisible(ctx, numero, *r, parametres);
    if (!bloc) return messageAbsent(ctx, numero, "Messages.HP1", parametres);
    if (bloc->texte.empty()) return {};
    MessageAAfficher m{MessageAAfficher::Genre::BoiteMessage, bloc->icone, bloc->titre, bloc->texte};
    if (mots) {
        for (std::string* s : {&m.titre, &m.texte}) {
            remplacerTout(*s, "<Parametre1>", motOuVide(*mots, 0));
            remplacerTout(*s, "<Parametre2>", motOuVide(*mots, 1));
        }
    }
    return m;
}

} // namespace

Resultat LireBlocHP1(const std::filesystem::path& fichier, int numero, const std::string& titreApplication,
                     std::optional<BlocMessage>& trouve)
{
    trouve.reset();
    std::string octets;
    bool absent = false;
    if (Resultat r = lireCatalogue(fichier, octets, absent)) return r;
    std::istringstream f(std::move(octets));
    const std::string entete = "'" + std::to_string(numero);
    std::string ligne;
    bool present = false;
    while (lireLigne(f, ligne))
        if (ligne == entete) { present = true; break; }
    if (!present) return std::nullopt;

    BlocMessage& bloc = trouve.emplace();
    if (lireLigne(f, ligne)) bloc.icone = valeurDebut(ligne);
    if (lireLigne(f, ligne)) bloc.titre = cp1252VersUtf8(ligne);
    bool premiere = true;
    while (lireLigne(f, ligne)) {
        if (!ligne.empty() && ligne.front() == '\'') break;
        if (!premiere) bloc.texte += "\r\n";
        bloc.texte += cp1252VersUtf8(ligne);
        premiere = false;
    }
    remplacerTout(bloc.titre, "<App.Title>", titreApplication);
    remplacerTout(bloc.texte, "<App.Title>", titreApplication);
    return std::nullopt;
}

std::optional<BlocMessage> LireBlocHP1(const std::filesystem::path& fichier, int numero,
                                       const std::string& titreApplication)
{
    std::optional<BlocMessage> bloc;
    if (LireBlocHP1(fichier, numero, titreApplication, bloc)) return std::nullopt;
    return bloc;
}

Resultat TexteMessage(const Contexte& ctx, int numero, const std::string& parametre1, const std::string& parametre2,
                      std::string& texte)
{
    std::optional<std::string> trouve;
    const Resultat r = chercherHP2(ctx, numero, parametre1, parametre2, trouve);
    texte = trouve.value_or(std::string());
    return r;
}

std::string TexteMessage(const Contexte& ctx, int numero, const std::string& parametre1,
                         const std::string& parametre2)
{
    std::string texte;
    if (const Resultat r = TexteMessage(ctx, numero, parametre1, parametre2, texte)) NoterEchecLecture(ctx, *r);
    return texte;
}

std::string TexteMessageOuNumero(const Contexte& ctx, int numero, const std::string& parametre1,
                                 const std::string& parametre2)
{
    std::optional<std::string> texte;
    if (const Resultat r = chercherHP2(ctx, numero, parametre1, parametre2, texte)) {
        NoterEchecLecture(ctx, *r);
        return TexteCatalogueIllisible(numero, *r, {parametre1, parametre2});
    }
    if (texte) return *std::move(texte);
    return TexteMessageAbsent(numero, "Messages.HP2", {parametre1, parametre2});
}

namespace {

// A text shown in place of a message, followed by the message's parameters
// (up to the last one that is not empty).
std::string avecParametres(std::string texte, const std::vector<std::string>& mots)
{
    std::size_t utiles = mots.size();
    while (utiles > 0 && mots[utiles - 1].empty()) --utiles;
    for (std::size_t i = 0; i < utiles; ++i) texte += (i == 0 ? "\r\nParamètres : " : " ; ") + mots[i];
    return texte;
}

} // namespace

std::string TexteCatalogueIllisible(int numero, const Erreur& echec, const std::vector<std::string>& mots)
{
    const std::string fichier = echec.mots.empty() ? std::string("?") : echec.mots[0];
    const std::string raison = echec.mots.size() > 1 ? echec.mots[1] : echec.detail;
    return avecParametres("Le catalogue « " + fichier + " » ne peut pas être lu (" + raison + ") : le message n° " +
                              std::to_string(numero) + " ne peut pas être montré.",
                          mots);
}

std::string TexteMessageAbsent(int numero, const std::string& catalogue, const std::vector<std::string>& mots)
{
    return avecParametres("Message n° " + std::to_string(numero) +
                              (catalogue.empty() ? " inconnu des catalogues."
                                                 : " absent du catalogue « " + catalogue + " »."),
                          mots);
}

MessageAAfficher PreparerMessage(Contexte& ctx, int numero)
{
    return preparer(ctx, numero, nullptr);
}

MessageAAfficher PreparerErreur(Contexte& ctx, const Erreur& erreur)
{
    return preparer(ctx, erreur.message, &erreur.mots);
}
