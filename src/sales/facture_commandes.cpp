/*
 * Takes a typed number to a form ready for editing. NumeroFactureSaisi checks the number,
 * ChargerFacture fills the SaisieFacture from the stored piece, then one of the three Preparer
 * functions adapts it. These work on the header, number and lines already in the form, so they
 * must follow a load that succeeded. PreparerModification ties the form to its existing ledger
 * entry, while the other two cut that tie and give the form a new number.
 */
#include "sales/facture_commandes.h"

#include "common/dates.h"
#include "common/texte.h"
#include "ledger/comptes.h"
#include "ledger/recherche_ecriture.h"
#include "parties/clients.h"
#include "sales/piece_vente.h"
#include "storage/contexte.h"
#include "storage/registre.h"

#include <string>

Resultat NumeroFactureSaisi(const Contexte& ctx, std::string& texte, int16_t& numero, GenrePiece genre)
{
    numero = 0;
    if (ctx.SaisieEnCours != 0) return Erreur{kMsgFactureSaisieEnCours, {}, {}};
    if (!EstNumerique(texte)) return Erreur{kMsgFactureNumeroNonNumerique, {}, {}};
    const int64_t n = ValeurEntiere(texte);
    // Rewritten before the range check, so the field shows the plain whole number even when it is
    // refused as unknown.
    texte = std::to_string(n);
    const int16_t nombre = NombrePieces(ctx, genre);
    // Compared as 64 bits before the narrowing below: 65537 cut to 16 bits would pass for piece 1.
    if (n < 1 || n > nombre)
        return Erreur{genre == GenrePiece::Commande ? kMsgCommandeNumeroInconnu : kMsgFactureNumeroInconnu,
                      {std::to_string(nombre)}, {}};
    numero = int16_t(n);
    return std::nullopt;
}

Resultat ChargerFacture(Contexte& ctx, int16_t numero, SaisieFacture& s, GenrePiece genre)
{
    // The form is saved again as it is filled: no account of it may come from a read that failed.
    VeilleLectures veille(ctx);
    Enr_PieceVente e;
    std::vector<Enr_LignePieceVente> lignes;
    // The form is not touched until the piece and its customer have both been read, so an error up
    // to there leaves the previous content in place.
    if (Resultat r = LirePieceVente(ctx, FichierEntetes(genre), FichierLignes(genre), numero, e, lignes)) return r;
    Enr_Client client;
    if (e.Client > 0)
        if (Resultat r = LireClient(ctx, e.Client, client)) return r;
    // Starts from an empty form; the lines are appended at the end and would otherwise add to
    // those of the piece shown before.
    s = SaisieFacture{};
    s.genre = genre;
    s.numero = numero;
    // An order's total never reached the customer's balance.
    s.totalAvantModification = genre == GenrePiece::Commande ? 0.0 : e.TotalTTC;
    s.entete = e;
    AfficherClientFacture(ctx, s, client);
    // Set a second time so that the form keeps the header as stored, whatever showing the customer
    // changed in it. The fields below then replace the customer's present details with those the
    // piece was made with.
    s.entete = e;

    const auto d = [](const std::string& t) { return droiteSansBlancs(t); };
    s.codeClient = d(e.CodeClient);
    s.compteGClient = NumeroCompteCourt(NumeroCompteG(ctx, e.CompteG));
    // A number of 0 or beyond the table gives an empty text instead of an access outside it.
    s.secteur = e.Secteur > 0 && e.Secteur <= kMaxSecteurs ? d(ctx.TableSecteurs[std::size_t(e.Secteur)].Code) : "";
    s.journal = e.Journal > 0 && e.Journal <= kMaxJournaux ? d(ctx.TableJournaux[std::size_t(e.Journal)].Code) : "";
    s.typeClient = d(e.TypeClient);
    s.sousTVA = e.AssujettiTVA != 0;
    s.civilite = d(e.Civilite);
    s.nom = d(e.Nom);
    s.adresse1 = d(e.Adresse1);
    s.adresse2 = d(e.Adresse2);
    s.adresse3 = d(e.Adresse3);
    // A delivery address that repeats the billing one is shown as blank fields; one differing
    // field is enough to show all five.
    const bool memeAdresse = d(e.CiviliteLivraison) + d(e.NomLivraison) + d(e.Adresse1Livraison)
                                 + d(e.Adresse2Livraison) + d(e.Adresse3Livraison)
                             == d(e.Civilite) + d(e.Nom) + d(e.Adresse1) + d(e.Adresse2) + d(e.Adresse3);
    s.civiliteLivraison = memeAdresse ? "" : d(e.CiviliteLivraison);
    s.nomLivraison = memeAdresse ? "" : d(e.NomLivraison);
    s.adresse1Livraison = memeAdresse ? "" : d(e.Adresse1Livraison);
    s.adresse2Livraison = memeAdresse ? "" : d(e.Adresse2Livraison);
    s.adresse3Livraison = memeAdresse ? "" : d(e.Adresse3Livraison);
    s.categorie = std::clamp<int>(e.Categorie, 0, 3);
    s.codePays = d(e.CodePays);
    s.numeroTVA = d(e.NumeroTVA);
    s.typePiece = d(e.TypePiece);
    s.dateFacturation = d(e.Date);
    s.echeance = d(e.Echeance);
    s.modeReglement = d(e.ModeReglement);
    for (const Enr_LignePieceVente& l : lignes) s.lignes.push_back(LigneDeFacture(ctx, l));
    // Reports a read that failed while the form was being filled. The form is already changed by
    // then, so the caller must test the result before using it.
    return veille.echec();
}

Resultat PreparerModification(Contexte& ctx, SaisieFacture& s, bool& sansEcriture)
{
    sansEcriture = false;
    const int32_t cle = CleDate(s.entete.Date);
    // A date equal to the validation date is refused, whereas the first and last days of the year
    // are accepted. The test uses the stored header's date, not the text in the form.
    if (cle <= ctx.CleValidation || cle < ctx.CleDebutExercice || cle > ctx.CleFinExercice)
        return Erreur{kMsgFactureNonModifiable, {}, {}};
    EcritureTrouvee trouvee;
    if (Resultat r = ChercherEcritureGeneree(ctx, PieceFacture(s.numero), ctx.DossierCommercialCourant.Code, trouvee))
        return r;
    // Not an error: the function succeeds with the flag set, and the form's entry fields are left
    // as they were.
    if (trouvee.numero == 0) {
        sansEcriture = true;
        return std::nullopt;
    }
    if (trouvee.entete.Valide != "0") return Erreur{kMsgFactureNonModifiable, {}, {}};
    const Enr_Ecriture& e = trouvee.entete;
    // Both ends are included, and one lettered line is enough to refuse the whole invoice.
    for (int32_t n = e.PremiereLigne; n <= e.DerniereLigne; ++n) {
        Enr_LigneEcriture l;
        if (Resultat r = ctx.fichier(Fic_LignesEcritures).lire(n, l)) return r;
        if (!droiteSansBlancs(l.Lettrage).empty()) {
            std::string compte;
            if (Resultat r = NumeroLibelleCompteG(ctx, l.CompteG, compte)) return r;
            return ErreurHP2(kHp2FactureLettree, {compte, droiteSansBlancs(l.Lettrage)});
        }
    }
    // Set only after every check has passed, so a refusal never leaves the form tied to an entry.
    s.numeroEcriture = trouvee.numero;
    s.ecriture = trouvee.entete;
    return std::nullopt;
}

void PreparerDuplication(const Contexte& ctx, SaisieFacture& s)
{
    s.numero = int16_t(ctx.NombreFactures + 1);
    // First line one past the last is an empty range: with 40 lines stored, 41 to 40. The copy
    // therefore owns no stored line yet and cannot point at those of the original.
    s.entete.PremiereLigne = ctx.NombreLignesFactures + 1;
    s.entete.DerniereLigne = ctx.NombreLignesFactures;
    s.entete.Regle = 0.0;
    // The copy has no earlier total, payment or ledger entry, so nothing of the original may carry
    // over.
    s.totalAvantModification = 0.0;
    s.numeroEcriture = 0;
    s.ecriture = Enr_Ecriture{};
    s.modeReglement = droiteSansBlancs(ctx.DossierCommercialCourant.ModesReglement[0].Libelle);
}

void PreparerContrepassation(const Contexte& ctx, SaisieFacture& s)
{
    // The lines come first because the total is summed from their amount cells: one line of 2 at
    // 50.00 gives -100.00.
    ContrepasserLignes(s.lignes);
    s.entete.TotalTTC = CalculerTotalPiece(s.lignes);
    PreparerDuplication(ctx, s);
}
