#include "parties/notes_client.h"

#include "common/durabilite.h"

#include "common/texte.h"
#include "storage/catalogues.h"
#include "storage/contexte.h"
#include "storage/fichier_donnees.h"
#include "storage/journal_annulation.h"
#include "storage/registre.h"
#include "storage/textes_dossier.h"
#include "storage/transaction_fichiers.h"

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
    bool existe = false;
    if (Resultat r = LireTexteDossier(note.fichier, note.texte, existe)) return r;
    if (note.texte.empty()) existe = false;
    std::string proposee;
    if (Resultat r = TexteMessage(ctx, kHp2TexteNoteInitial, "", "", proposee)) return r;
    // The editor works with "\n" line ends, as LireTexteDossier gives them.
    for (std::size_t p = proposee.find("\r\n"); p != std::string::npos; p = proposee.find("\r\n", p))
        proposee.replace(p, 2, "\n");
    if (!existe) {
        std::string masque;
        bool masqueExiste = false;
        if (Resultat r = LireTexteDossier(CheminMasqueNotes(ctx), masque, masqueExiste)) return r;
        if (masqueExiste) proposee = masque;
        note.texte = proposee;
    }
    note.texteInitial = std::move(proposee);
    note.lue = true;
    return std::nullopt;
}

Resultat RelireMasqueNote(const Contexte& ctx, NoteClient& note, const std::string& texteAffiche, bool& relu)
{
    relu = false;
    if (!note.lue || texteAffiche != note.texteInitial) return std::nullopt;
    std::string masque;
    bool existe = false;
    if (Resultat r = LireTexteDossier(CheminMasqueNotes(ctx), masque, existe)) return r;
    if (!existe) return std::nullopt;
    note.texteInitial = masque;
    note.texte = masque;
    relu = true;
    return std::nullopt;
}

Resultat FermerNoteClient(const NoteClient& note, const std::string& texte)
{
    if (!note.lue) return std::nullopt;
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

Resultat DonnerNotesNouveau(Contexte& ctx, std::string_view code)
{
    // Outside a group, the notes would be the code's whatever became of the record.
    if (!ctx.TransactionEnCours)
        return Erreur{kMsgErreurInterne, {}, "notes du nouveau données hors d'un groupe d'écritures"};
    const fs::path nouveau = CheminNoteClient(ctx, kCodeNoteNouveau);
    const fs::path cible = CheminNoteClient(ctx, code);
    if (nouveau.empty() || cible.empty() || nouveau == cible) return std::nullopt;
    // A note whose status cannot be read is never taken for a missing one:
    // the new notes would be written over it.
    bool enAttente = false, prise = false;
    if (Resultat r = LirePresence(nouveau, enAttente)) return r;
    if (!enAttente) return std::nullopt;
    std::string ajout;
    if (Resultat r = lireFichierEntier(nouveau, ajout)) return r;
    if (ajout.empty()) return std::nullopt;
    if (Resultat r = LirePresence(cible, prise)) return r;
    // The code's notes already there (left by a creation that a stop undid,
    // or typed under a code that names the same file) come first.
    std::string notes;
    if (prise)
        if (Resultat r = lireFichierEntier(cible, notes)) return r;
    if (!notes.empty() && notes.back() != '\n') notes += "\r\n";
    notes += ajout;
    if (Resultat r = EcrireFichierEntier(ctx, cible, notes)) return r;
    return EcrireFichierEntier(ctx, nouveau, {});
}

void RetirerNoteNouveauVide(const Contexte& ctx)
{
    const fs::path nouveau = CheminNoteClient(ctx, kCodeNoteNouveau);
    // Left there, an empty "New" notes file reads as no notes: nothing is lost.
    if (!nouveau.empty()) (void)RetirerFichierVide(nouveau);
}
