/*
 * Decides which pop-up menu items are enabled and which window a chosen entry command opens. The
 * Decision functions work only on their arguments, while the Preparer and Execution functions
 * gather those arguments from the context and the accounts. Preparing a menu empties
 * CommandeFeuille, and execution later reads the chosen tag from it, then overwrites it with the
 * value meant for the target window. For entries, both stages rest on the same reading of the
 * piece and the same label test, so a change to either affects what is offered and what opens.
 */
#include "ledger/passage_menus.h"

#include "ledger/comptabilisation.h"
#include "ledger/comptes.h"
#include "storage/contexte.h"
#include "common/texte.h"
#include "storage/passage.h"

namespace {

std::string guillemets(std::string_view debut, std::string_view texte)
{
    return std::string(debut) + "« " + std::string(texte) + " »";
}

}   // namespace

// Splits a piece into letter and number: "F00012" and "F12" both give F and 12. The letter is
// returned even when the number is unusable, so callers must test numero before relying on it.
PieceEcriture AnalyserPiece(std::string_view piece)
{
    // The piece field holds 6 characters: the letter, then the record number
    // in the last five (blank-padded on the right when shorter).
    const std::string champ = ajusterTexte(piece, 6);
    PieceEcriture p;
    p.lettre = champ.empty() ? ' ' : champ[0];
    const std::string chiffres = sansBlancs(std::string_view(champ).substr(champ.size() >= 5 ? champ.size() - 5 : 0));
    if (chiffres.empty()) return p;
    int32_t valeur = 0;
    for (char c : chiffres) {
        if (c < '0' || c > '9') return p;   // not a number: 0
        valeur = valeur * 10 + (c - '0');   // at most five digits: no overflow in 32 bits
    }
    // Sales, association and asset records are numbered in 16 bits: a larger
    // number was typed by a user and does not point at a record.
    p.numero = valeur <= 32767 ? valeur : 0;
    return p;
}

// The piece of an entry that a sales, association or asset record generated,
// with the number of that record.
static bool pieceDUnEnregistrement(const Enr_Ecriture& ecriture, std::string_view codeJournal, PieceEcriture& piece)
{
    // Filled even when the answer is false; callers use it only after a true answer.
    piece = AnalyserPiece(ecriture.Piece);
    return piece.numero > 0 && EstPieceGeneree(ecriture.Piece, codeJournal);
}

static std::string codeJournal(const Contexte& ctx, int16_t journal)
{
    // Journals are numbered from 1 and index the table directly. The kMaxJournaux bound holds even
    // if the count in the context is larger; an invalid number gives an empty code.
    if (journal < 1 || journal > ctx.NombreJournaux || journal > kMaxJournaux) return {};
    return ctx.TableJournaux[std::size_t(journal)].Code;
}

// Both sides are brought to a fixed width before comparison, so a short code matches with its
// padding: code "AB" expects "-AB ", which the label "-AB" meets but "-ABC" does not.
bool LibelleDuDossierCommercial(std::string_view libelle, std::string_view codeDossierCommercial)
{
    const std::string attendu = "-" + ajusterTexte(codeDossierCommercial, 3);
    return ajusterTexte(libelle, 4) == attendu;
}

// Every item starts enabled and each rule only switches items off, so restrictions add up and no
// later rule can lift an earlier one.
EtatMenuEcriture DecisionMenuEcriture(const Enr_Ecriture& ecriture, const Enr_LigneEcriture& ligne,
                                      const EntreesMenuEcriture& entrees)
{
    EtatMenuEcriture etat;
    if (entrees.saisieEnCours) {
        etat.modifier = etat.dupliquer = etat.contrepasser = etat.supprimer = false;
    }
    // Any value other than "0" locks the entry against change and deletion, yet it can still be
    // duplicated or reversed.
    if (ecriture.Valide != "0") {
        etat.modifier = etat.supprimer = false;
    }
    PieceEcriture piece;
    if (pieceDUnEnregistrement(ecriture, entrees.codeJournal, piece)) {
        const char l = piece.lettre;
        // Modifier is left as the earlier rules set it, and no label test applies to this letter.
        if (l == 'I') {   // depreciation entry
            etat.dupliquer = etat.contrepasser = etat.supprimer = false;
        } else {          // sales or association record
            etat.supprimer = false;
            // F and D keep duplication and reversal when the label matches the current dossier; R,
            // A and V keep modification at most, and T loses all four commands.
            if (l == 'R' || l == 'A' || l == 'T' || l == 'V') etat.dupliquer = etat.contrepasser = false;
            if (l == 'T' || !LibelleDuDossierCommercial(ecriture.Libelle, entrees.codeDossierCommercial))
                etat.modifier = etat.dupliquer = etat.contrepasser = false;
        }
    }
    etat.legendeConsulterCompteG = guillemets("Consulter le compte ", entrees.numeroLibelleCompteG);
    etat.legendeSoldeCompteG = guillemets("Solde du compte ", entrees.numeroLibelleCompteG);
    // Account 0 means the line has no analytic account: its items are hidden and their captions
    // keep the defaults.
    if (ligne.CompteA != 0) {
        etat.legendeSoldeCompteA = guillemets("Solde du compte ", entrees.libelleCompteA);
        etat.legendeConsulterCompteA = guillemets("Consulter le compte ", entrees.libelleCompteA);
    } else {
        etat.analytiqueVisible = false;
    }
    return etat;
}

// The caption lookups can fail; etat is assigned only once both have succeeded, so on an error the
// caller's value is untouched, though CommandeFeuille is already empty.
Resultat PreparerMenuEcriture(Contexte& ctx, const Enr_Ecriture& ecriture, const Enr_LigneEcriture& ligne,
                              EtatMenuEcriture& etat)
{
    ctx.CommandeFeuille.clear();
    EntreesMenuEcriture entrees;
    entrees.codeDossierCommercial = ctx.DossierCommercialCourant.Code;
    entrees.saisieEnCours = SaisieEnCoursActive(ctx);
    if (Resultat r = NumeroLibelleCompteG(ctx, ligne.CompteG, entrees.numeroLibelleCompteG)) return r;
    if (Resultat r = LibelleCompteA(ctx, ligne.CompteA, entrees.libelleCompteA)) return r;
    entrees.codeJournal = codeJournal(ctx, ecriture.Journal);
    etat = DecisionMenuEcriture(ecriture, ligne, entrees);
    return std::nullopt;
}

// Returning the untouched o means that nothing opens; an unknown tag ends that way too.
OuvertureFenetre DecisionExecuterMenuEcriture(std::string_view commande, const Enr_Ecriture& ecriture,
                                              const Enr_LigneEcriture& ligne, const EntreesExecution& entrees)
{
    using namespace BaliseCommande;
    OuvertureFenetre o;
    if (commande == Modifier || commande == Dupliquer || commande == Contrepasser || commande == SupprimerEcriture) {
        PieceEcriture piece;
        // Here the number handed over is the entry's own, taken from the line; for a generated
        // piece it is the number of the source record.
        if (!pieceDUnEnregistrement(ecriture, entrees.codeJournal, piece)) {
            // An ordinary entry: the entry window acts on the tag itself.
            return {std::string(NomFenetre::SaisieEcritures), false, std::string(commande), ligne.Ecriture};
        }
        // Tested before the label, as in the menu decision. The asset reference takes the place of
        // the tag in CommandeFeuille, so the target window does not receive which command was
        // chosen.
        if (piece.lettre == 'I') {
            // The asset code is the line's 8-character reference, blanks kept.
            return {std::string(NomFenetre::GestionImmo), false, ajusterTexte(ligne.Reference, 8), piece.numero};
        }
        // The record number alone does not tell the dossier: piece F00012 labelled for another
        // dossier would otherwise open record 12 of the current one.
        if (!LibelleDuDossierCommercial(ecriture.Libelle, entrees.codeDossierCommercial)) return o;
        switch (piece.lettre) {
        case 'F': return {std::string(NomFenetre::GestionFactures), false, std::string(commande), piece.numero};
        case 'R': return {std::string(NomFenetre::GestionRecouvrements), true, std::string(commande), piece.numero};
        case 'A': return {std::string(NomFenetre::GestionAcomptes), true, std::string(commande), piece.numero};
        case 'D': return {std::string(NomFenetre::GestionDons), false, std::string(commande), piece.numero};
        case 'V':
            return {std::string(NomFenetre::GestionVersementsCotisations), true, std::string(commande), piece.numero};
        default: return o;   // "T": an order transfer is not opened from its entry
        }
    }
    // The account commands apply to ordinary and generated entries alike. They pass the account's
    // number or reference through CommandeFeuille, with 0 as the number to open.
    if (commande == ConsulterCompteGLigne)
        return {std::string(NomFenetre::Grand_LivreEcr), false, entrees.numeroCompteCourt, 0};
    if (commande == SoldeCompteGLigne)
        return {std::string(NomFenetre::SoldesComptesGeneraux), false, entrees.numeroCompteCourt, 0};
    if (commande == SoldeCompteALigne)
        return {std::string(NomFenetre::SoldesComptesAnalyses), false, entrees.referenceCompteA, 0};
    if (commande == ConsulterCompteALigne)
        return {std::string(NomFenetre::Grand_LivreAEcr), false, entrees.referenceCompteA, 0};
    return o;
}

Resultat ExecutionMenuEcriture(Contexte& ctx, const Enr_Ecriture& ecriture, const Enr_LigneEcriture& ligne,
                               OuvertureFenetre& o)
{
    o = OuvertureFenetre{};
    EntreesExecution entrees;
    entrees.codeDossierCommercial = ctx.DossierCommercialCourant.Code;
    int32_t numero = 0;
    std::string reference;
    Resultat r = NumeroCompteG(ctx, ligne.CompteG, numero);
    if (!r) r = ReferenceCompteA(ctx, ligne.CompteA, reference);
    // Both lookups run whatever the tag, and the second is skipped if the first fails. On an error
    // the hand-over values are emptied so that no window picks up a stale command.
    if (r) {
        ctx.CommandeFeuille.clear();
        ctx.NumeroAOuvrir = 0;
        return r;
    }
    entrees.numeroCompteCourt = NumeroCompteCourt(numero);
    entrees.referenceCompteA = droiteSansBlancs(reference);
    entrees.codeJournal = codeJournal(ctx, ecriture.Journal);
    o = DecisionExecuterMenuEcriture(ctx.CommandeFeuille, ecriture, ligne, entrees);
    // The tag is overwritten only after the decision, whose result holds its own copy of the text.
    // When nothing opens, this stores an empty command and 0.
    ctx.CommandeFeuille = o.commandeFeuille;
    ctx.NumeroAOuvrir = o.numeroAOuvrir;
    return std::nullopt;
}

EtatMenuClient DecisionMenuClient(bool saisieEnCours)
{
    const bool libre = !saisieEnCours;
    // The five editing items share one state: all enabled, or all disabled while an entry is in
    // progress.
    return {libre, libre, libre, libre, libre};
}

EtatMenuClient PreparerMenuClient(Contexte& ctx)
{
    ctx.CommandeFeuille.clear();
    return DecisionMenuClient(SaisieEnCoursActive(ctx));
}

EtatMenuPieceVente DecisionMenuPieceVente(bool saisieEnCours, bool estFacture)
{
    EtatMenuPieceVente etat;
    if (saisieEnCours) etat.modifier = etat.dupliquer = etat.contrepasser = etat.recouvrer = false;
    // Independent of the test above: a document that is not an invoice can still be modified and
    // recovered when no entry is in progress.
    if (!estFacture) etat.dupliquer = etat.contrepasser = false;
    return etat;
}

EtatMenuPieceVente PreparerMenuPieceVente(Contexte& ctx, bool estFacture)
{
    ctx.CommandeFeuille.clear();
    return DecisionMenuPieceVente(SaisieEnCoursActive(ctx), estFacture);
}
