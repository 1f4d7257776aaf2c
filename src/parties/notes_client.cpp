#include "parties/notes_client.h"

#include "common/durabilite.h"

#include "common/texte.h"
#include "storage/catalogues.h"
#include "storage/contexte.h"
#include "storage/registre.h"
#include "storage/textes_dossier.h"

#include <system_error>

namespace fs = std::filesystem;

std::string NomNoteDeCode(std::string_view code)
{
    std::string nom = droiteSansBlancs(code);
    NettoyerNomFichier(nom);
    for (std::size_t i = 0; i < nom.size(); ++i) {
        const unsigned char c = static_cast<unsigned char>(nom[i]);
        if (c < 32 || c == 127 || c == '\\') nom[i] = '-';
    }
    // ".." would read as the parent folder to the archive and to the checks of names.
    for (std::size_t i = 0; i + 1 < nom.size(); ++i)
        if (nom[i] == '.' && nom[i + 1] == '.') nom[i] = nom[i + 1] = '-';
    // A final "." would stand beside the one of ".txt".
    if (!nom.empty() && nom.back() == '.') nom.back() = '-';
    return nom;
}

fs::path CheminNoteClient(const Contexte& ctx, std::string_view code)
{
    // Named after the commercial dossier: none without one loaded.
    const std::string& prefixe = ctx.DossierCommercialCourant.Code;
    if (!CodeFichierValide(prefixe) || ctx.CheminDossier.empty()) return {};
    return ctx.CheminDossier / (prefixe + " - " + NomNoteDeCode(code) + ".txt");
}

fs::path CheminMasqueNotes(const Contexte& ctx)
{
    return CheminFichierCode(ctx, "MASQU_62.", ctx.DossierCommercialCourant.Code);
}

Resultat OuvrirNoteClient(const Contexte& ctx, std::string_view code, NoteClient& note)
{
    note = NoteClient{};
    note.fichier = CheminNoteClient(ctx, code);
    note.texteInitial = TexteMessage(ctx, kHp2TexteNoteInitial, "", "");
    // The editor works with "\n" line ends, as LireTexteDossier gives them.
    for (std::size_t p = note.texteInitial.find("\r\n"); p != std::string::npos; p = note.texteInitial.find("\r\n", p))
        note.texteInitial.replace(p, 2, "\n");
    bool existe = false;
    if (Resultat r = LireTexteDossier(note.fichier, note.texte, existe)) return r;
    if (existe) return std::nullopt;
    std::string masque;
    if (Resultat r = LireTexteDossier(CheminMasqueNotes(ctx), masque, existe)) return r;
    if (existe) note.texteInitial = masque;
    note.texte = note.texteInitial;
    return std::nullopt;
}

bool RelireMasqueNote(const Contexte& ctx, NoteClient& note, const std::string& texteAffiche)
{
    if (texteAffiche != note.texteInitial) return false;
    std::string masque;
    bool existe = false;
    if (LireTexteDossier(CheminMasqueNotes(ctx), masque, existe) || !existe) return false;
    note.texteInitial = masque;
    note.texte = masque;
    return true;
}

Resultat FermerNoteClient(const NoteClient& note, const std::string& texte)
{
    if (note.fichier.empty()) return ErreurAucunExerciceCharge("MASQU_62.");
    if (!texte.empty() && texte != note.texteInitial) {
        std::string reste = texte;
        while (reste.size() > 1 && (reste.back() == '\n' || reste.back() == '\r')) reste.pop_back();
        if (!reste.empty() && reste != "\n" && reste != "\r") return EcrireTexteDossier(note.fichier, reste);
    }
    std::error_code ec;
    fs::remove(note.fichier, ec);
    return std::nullopt;
}

void SupprimerNoteNouveau(const Contexte& ctx)
{
    std::error_code ec;
    fs::remove(CheminNoteClient(ctx, kCodeNoteNouveau), ec);
}

Resultat DonnerNomNoteNouveau(const Contexte& ctx, std::string_view code)
{
    const fs::path nouveau = CheminNoteClient(ctx, kCodeNoteNouveau);
    const fs::path cible = CheminNoteClient(ctx, code);
    // A note whose status cannot be read is never taken for a missing one:
    // the rename would put the new note over it.
    bool aRenommer = false, prise = false;
    if (Resultat r = LirePresence(nouveau, aRenommer)) return r;
    if (Resultat r = LirePresence(cible, prise)) return r;
    if (!aRenommer || prise) return std::nullopt;
    std::error_code ec;
    fs::rename(nouveau, cible, ec);
    if (ec) return Erreur{kMsgErreurFichier, {cible.filename().string(), ec.message()}, ec.message()};
    return std::nullopt;
}
