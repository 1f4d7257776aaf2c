#include "parties/notes_client.h"

#include "common/durabilite.h"

#include "common/texte.h"
#include "storage/catalogues.h"
#include "storage/contexte.h"
#include "storage/fichier_donnees.h"
#include "storage/journal_annulation.h"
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
    bool existe = false;
    if (Resultat r = LireTexteDossier(note.fichier, note.texte, existe)) return r;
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

NoteNouveauEnAttente::~NoteNouveauEnAttente()
{
    if (std::uncaught_exceptions() > m_exceptions) return;
    try {
        remettre();
    } catch (...) {
        // Memory exhausted while putting the notes back: they stay under the
        // code's name, whole.
    }
}

Resultat NoteNouveauEnAttente::attribuer(std::string_view code)
{
    remettre();
    m_nouveau = CheminNoteClient(m_ctx, kCodeNoteNouveau);
    m_cible = CheminNoteClient(m_ctx, code);
    if (m_nouveau.empty() || m_cible.empty() || m_nouveau == m_cible) return std::nullopt;
    // A note whose status cannot be read is never taken for a missing one:
    // the rename would put the new notes over it.
    bool enAttente = false, prise = false;
    if (Resultat r = LirePresence(m_nouveau, enAttente)) return r;
    if (!enAttente) return std::nullopt;
    if (Resultat r = LirePresence(m_cible, prise)) return r;
    if (!prise) {
        if (const int e = renommerSansRemplacer(m_nouveau, m_cible)) return ErreurDisque(m_cible, "renommage", e);
        m_etat = Etat::Renommee;
        // The new name holds before the record is written: lost in a power
        // cut after it, the notes would be "New" again beside their record.
        if (const int e = synchroniserDossierDisque(m_cible.parent_path())) {
            remettre();
            return ErreurDisque(m_cible.parent_path(), "synchronisation", e);
        }
        return std::nullopt;
    }
    std::string ajout, existant;
    if (Resultat r = lireFichierEntier(m_nouveau, ajout)) return r;
    if (Resultat r = lireFichierEntier(m_cible, existant)) return r;
    std::string notes = existant;
    if (!notes.empty() && notes.back() != '\n') notes += "\r\n";
    notes += ajout;
    if (Resultat r = ecrireFichierAtomique(m_cible, notes)) return r;
    m_ancien = std::move(existant);
    m_etat = Etat::Ajoutee;
    return std::nullopt;
}

void NoteNouveauEnAttente::confirmer()
{
    // Added to the code's notes, the "New" ones are a copy: should they stay
    // (a failed removal), the next new record deletes them.
    if (m_etat == Etat::Ajoutee) {
        std::error_code ec;
        fs::remove(m_nouveau, ec);
    }
    m_etat = Etat::Rien;
}

void NoteNouveauEnAttente::echec(const Erreur& e)
{
    if (OperationPeutEtreEnregistree(e)) confirmer();
}

void NoteNouveauEnAttente::remettre()
{
    // Failures here leave the notes under the code's name: whole, and the
    // code's once it is created.
    if (m_etat == Etat::Renommee) {
        if (renommerSansRemplacer(m_cible, m_nouveau) == 0) (void)synchroniserDossierDisque(m_cible.parent_path());
    } else if (m_etat == Etat::Ajoutee) {
        (void)ecrireFichierAtomique(m_cible, m_ancien);
    }
    m_etat = Etat::Rien;
}
