/*
 * Reads and saves synthesis documents, and turns their lines into editable text cells and back. A
 * document is one record in a file shared by all of them plus a lines file of its own, so a save
 * writes both under one write guard. In the grid, a stored line becomes a row of cells, and the
 * save path rebuilds the line from that row, padding text to its fixed widths. Widths count UTF-8
 * characters, not bytes.
 */
#include "reports/definitions_synthese.h"

#include "common/texte.h"
#include "storage/contexte.h"
#include "storage/fichier_donnees.h"
#include "storage/registre.h"
#include "storage/transaction_fichiers.h"

#include <algorithm>


namespace {

constexpr std::size_t kLongueurLigne = Disposition<Enr_LigneSynthese>::taille;

// Width 3 on "été!" returns "été", which is three characters but five bytes; a text shorter than
// the width comes back whole.
std::string couper(std::string_view texte, std::size_t largeur)
{
    // Cut at a character boundary: continuation bytes of UTF-8 stay with their lead byte.
    std::size_t n = 0, octets = 0;
    while (octets < texte.size() && n < largeur) {
        ++octets;
        while (octets < texte.size() && (static_cast<unsigned char>(texte[octets]) & 0xC0) == 0x80) ++octets;
        ++n;
    }
    return std::string(texte.substr(0, octets));
}

// The result has exactly `largeur` characters. couper never returns more than that, so the
// unsigned subtraction that sizes the padding cannot wrap.
std::string completer(std::string_view texte, std::size_t largeur)
{
    std::string t = couper(texte, largeur);
    std::size_t n = 0;
    for (unsigned char c : t)
        if ((c & 0xC0) != 0x80) ++n;
    t.append(largeur - n, ' ');
    return t;
}

// On false `valeur` is left untouched, which lets a caller keep its former number.
bool lireEntier(std::string_view texte, int16_t& valeur)
{
    const std::string t = sansBlancs(texte);
    if (t.empty() || !EstNumerique(t)) return false;
    valeur = static_cast<int16_t>(ValeurEntiere(t));
    return true;
}

// A Resultat that holds something is an error and std::nullopt is success, hence the `if (Resultat
// r = ...) return r;` pattern used throughout.
Resultat documentValide(int document)
{
    if (document < 1 || document > kMaxDocumentsSynthese) return Erreur{kMsgErreurInterne, {}, "document hors limites"};
    return std::nullopt;
}

} // namespace

Resultat LireDocumentSynthese(Contexte& ctx, int document, Enr_DocumentSynthese& enr)
{
    if (Resultat r = documentValide(document)) return r;
    if (Resultat r = OuvrirFichier(ctx, Fic_DocumentsSynthese)) return r;
    // The result is kept instead of returned at once, so the file is closed after a failed read
    // too.
    Resultat r = ctx.fichier(Fic_DocumentsSynthese).lire(document, enr);
    FermerFichier(ctx, Fic_DocumentsSynthese);
    return r;
}

Resultat NomsDocumentsSynthese(Contexte& ctx, std::vector<std::string>& noms)
{
    noms.clear();
    if (Resultat r = OuvrirFichier(ctx, Fic_DocumentsSynthese)) return r;
    Resultat r;
    // The count is read after the file is opened, because opening refreshes it. The first failed
    // read ends the loop; the names read before it stay in `noms`.
    for (int i = 1; !r && i <= ctx.NombreDocumentsSynthese; ++i) {
        Enr_DocumentSynthese enr;
        r = ctx.fichier(Fic_DocumentsSynthese).lire(i, enr);
        if (!r) noms.push_back(droiteSansBlancs(enr.Nom));
    }
    FermerFichier(ctx, Fic_DocumentsSynthese);
    return r;
}

Resultat LireLignesSynthese(const Contexte& ctx, int document, std::vector<Enr_LigneSynthese>& lignes)
{
    lignes.clear();
    if (Resultat r = documentValide(document)) return r;
    FichierDonnees f;
    if (Resultat r = f.ouvrir(CheminLignesSynthese(ctx, document), LongueurEnregistrement(Fic_LignesSynthese)))
        return r;
    int64_t n = 0;
    if (Resultat r = f.nombre(n)) return r;
    std::string octets;
    // An empty file skips the block read and succeeds with no lines.
    if (n > 0)
        if (Resultat r = f.lireBloc(1, n, octets)) return r;
    // Records are contiguous, so record i starts at byte i * kLongueurLigne: the third one (i = 2)
    // at twice the record length.
    for (int64_t i = 0; i < n; ++i)
        lignes.push_back(lire<Enr_LigneSynthese>(std::string_view(octets).substr(std::size_t(i) * kLongueurLigne,
                                                                                  kLongueurLigne)));
    return std::nullopt;
}

Resultat EnregistrerDocumentSynthese(Contexte& ctx, int document, const Enr_DocumentSynthese& enr,
                                     const std::vector<Enr_LigneSynthese>& lignes)
{
    if (Resultat r = documentValide(document)) return r;
    std::string octets;
    octets.reserve(lignes.size() * kLongueurLigne);
    for (const Enr_LigneSynthese& l : lignes) octets += ecrire(l);
    // The lines and the document record are one group of writes: the record
    // never names lines that were not written, nor old lines a new name.
    GardeEcritures garde(ctx);
    // A return from here on, before garde.valider(), leaves the group of writes unvalidated.
    if (Resultat r = EcrireFichierEntier(ctx, CheminLignesSynthese(ctx, document), octets)) return r;
    if (Resultat r = OuvrirFichier(ctx, Fic_DocumentsSynthese)) return r;
    Enr_DocumentSynthese e = enr;
    e.Nom = completer(enr.Nom, 30);
    Resultat r = ctx.fichier(Fic_DocumentsSynthese).ecrire(document, e);
    FermerFichier(ctx, Fic_DocumentsSynthese);
    // The count follows the record written (as reopening the file would give).
    if (!r) ctx.NombreDocumentsSynthese = std::max<int16_t>(ctx.NombreDocumentsSynthese, int16_t(document));
    if (!r) r = garde.valider();
    return r;
}

std::string LibelleIndente(int retrait, std::string_view libelle)
{
    // Blanks already leading the label are dropped first, so they do not add to the indent: level
    // 2 gives six blanks, and a negative level gives none.
    return std::string(std::size_t(std::max(retrait, 0)) * 3, ' ') + gaucheSansBlancs(libelle);
}

RangeeDefinition RangeeDeLigneSynthese(const Enr_LigneSynthese& ligne)
{
    RangeeDefinition r;
    r[0] = ligne.Gras == "1" ? "G" : "";
    r[1] = ligne.Souligne == "1" ? "S" : "";
    r[2] = ligne.Italique == "1" ? "I" : "";
    r[3] = std::to_string(ligne.Retrait);
    // This is the stored size as it is; TailleAffichee applies the floor of 8.
    r[4] = std::to_string(ligne.Taille);
    r[5] = LibelleIndente(ligne.Retrait, droiteSansBlancs(ligne.Libelle));
    r[6] = droiteSansBlancs(ligne.Code1);
    r[7] = droiteSansBlancs(ligne.Code2);
    return r;
}

int TailleAffichee(const RangeeDefinition& rangee)
{
    return std::max<int>(8, static_cast<int>(ValeurEntiere(rangee[4])));
}

Enr_LigneSynthese LigneSyntheseDeRangee(const RangeeDefinition& rangee, bool actif, const Enr_LigneSynthese& precedente)
{
    // Starting from the previous line preserves the indent and size when their cells hold no
    // number.
    Enr_LigneSynthese l = precedente;
    l.Gras = rangee[0] == "G" ? "1" : "0";
    l.Souligne = rangee[1] == "S" ? "1" : "0";
    l.Italique = rangee[2] == "I" ? "1" : "0";
    int16_t v = 0;
    if (lireEntier(rangee[3], v)) l.Retrait = v;
    if (lireEntier(rangee[4], v)) l.Taille = v;
    // Strips the blanks that LibelleIndente put in the cell; otherwise they would be stored, and
    // would use up part of the 50 characters.
    l.Libelle = completer(gaucheSansBlancs(rangee[5]), 50);
    l.Code1 = completer(rangee[6], 3);
    l.Code2 = completer(actif ? std::string_view(rangee[7]) : std::string_view(), 3);
    return l;
}

std::string LibelleValide(std::string_view libelle, std::string_view code1)
{
    // Stored codes are padded with blanks, so the code is trimmed before the comparison.
    if (droiteSansBlancs(code1) == kCodeSousTotal) return Majuscules(libelle);
    return std::string(libelle);
}
