/*
 * Turns the texts of a keyed entry into a header and line records, or into the first refusal met,
 * which says where the focus goes. The checks run from date to journal, piece, rows and balance,
 * and each later step relies on the earlier ones having passed. The caller's entry is written only
 * after the last check, so a refusal leaves it untouched.
 */
#include "ledger/saisie_ecriture.h"

#include "ledger/comptes.h"
#include "storage/contexte.h"
#include "common/cp1252.h"
#include "common/dates.h"
#include "common/texte.h"


#include <cmath>

namespace {

RefusSaisie refus(ChampRefuse champ, std::initializer_list<int> messages, int ligne = -1, int colonne = 0)
{
    RefusSaisie r;
    for (const int m : messages) r.messages.push_back(Erreur{m, {}, {}});
    r.champ = champ;
    r.ligne = ligne;
    r.colonne = colonne;
    return r;
}

bool montantAccepte(std::string_view texte)
{
    // The numeric test comes first, so only numeric text is converted. The limit applies to the
    // absolute value and is itself accepted, so negative amounts pass too.
    return EstNumerique(texte) && std::fabs(LireMontant(texte)) <= kMontantMaxEcriture;
}

std::optional<RefusSaisie> verifierLigne(const Contexte& ctx, const LigneSaisie& saisie, int rang,
                                         Enr_LigneEcriture& ligne)
{
    ligne = Enr_LigneEcriture{};
    // A chart that cannot be read is said as such, never as an unknown account.
    if (Resultat r = IndexCompteGSaisi(ctx, saisie.compteG, ligne.CompteG)) return RefusSaisie{{*r}, ChampRefuse::Aucun};
    // A blank analytic account leaves CompteA at 0, which is legal; 0 means an unknown account
    // only when something was typed.
    const bool sansAnalytique = sansBlancs(saisie.compteA).empty();
    if (!sansAnalytique)
        if (Resultat r = IndexCompteA(ctx, saisie.compteA, ligne.CompteA)) return RefusSaisie{{*r}, ChampRefuse::Aucun};
    ligne.Secteur = IndexSecteur(ctx, saisie.secteur);
    // The refusals start after all the lookups, so a failed read of either chart is reported
    // before an unknown general account.
    if (ligne.CompteG == 0) return refus(ChampRefuse::Ligne, {kMsgCompteGInconnu}, rang, 1);
    if (!sansAnalytique && ligne.CompteA == 0) return refus(ChampRefuse::Ligne, {kMsgCompteAInconnu}, rang, 7);
    if (ligne.Secteur == 0) return refus(ChampRefuse::Ligne, {kMsgSecteurInconnu}, rang, 8);
    if (!montantAccepte(saisie.debit)) return refus(ChampRefuse::Ligne, {kMsgMontantInvalide}, rang, 4);
    if (!montantAccepte(saisie.credit)) return refus(ChampRefuse::Ligne, {kMsgMontantInvalide}, rang, 5);
    ligne.Libelle = saisie.libelle;
    ligne.Reference = saisie.reference;
    ligne.Lettrage = saisie.lettrage;
    ligne.Debit = LireMontant(saisie.debit);
    ligne.Credit = LireMontant(saisie.credit);
    return std::nullopt;
}

}  // namespace

std::optional<double> SoldeSaisie(const std::vector<LigneSaisie>& lignes)
{
    double solde = 0.0;
    for (const LigneSaisie& l : lignes) {
        // One non-numeric cell withholds the whole total. Otherwise rows of 100 debit and 60
        // credit give 40, with no account or limit checked.
        if (!EstNumerique(l.debit) || !EstNumerique(l.credit)) return std::nullopt;
        solde += LireMontant(l.debit) - LireMontant(l.credit);
    }
    return solde;
}

std::optional<RefusSaisie> VerifierSaisieEcriture(const Contexte& ctx, const SaisieEcriture& saisie,
                                                  EcritureAPasser& ecriture)
{
    const std::optional<std::string> date = LireDate(saisie.date);
    if (!date) return refus(ChampRefuse::Date, {kMsgDateInvalide});
    const int32_t cle = CleDate(*date);
    // The validation date itself is already closed, while the first and last days of the year are
    // accepted.
    if (cle <= ctx.CleValidation || cle < ctx.CleDebutExercice || cle > ctx.CleFinExercice)
        return refus(ChampRefuse::Date, {kMsgDateRefusee, kMsgDateHorsExercice});

    const int16_t journal = IndexJournal(ctx, saisie.journal);
    if (journal == 0) return refus(ChampRefuse::Journal, {kMsgJournalInconnu});
    // Index 0 was refused just above, so the journal table is read at a real entry.
    if (EstPieceGeneree(saisie.piece, ctx.TableJournaux[std::size_t(journal)].Code))
        return refus(ChampRefuse::Piece, {kMsgPieceGeneree});

    std::vector<Enr_LigneEcriture> lignes(saisie.lignes.size());
    for (std::size_t i = 0; i < saisie.lignes.size(); ++i)
        if (auto r = verifierLigne(ctx, saisie.lignes[i], static_cast<int>(i), lignes[i])) return r;

    double solde = 0.0;
    for (const Enr_LigneEcriture& l : lignes) solde += l.Debit - l.Credit;
    // Sums of doubles rarely cancel exactly: 0.10 + 0.20 - 0.30 leaves a tiny residue that must
    // pass, while a difference of one cent is refused.
    if (std::fabs(solde) >= 0.001) return refus(ChampRefuse::Equilibre, {kMsgEcritureDesequilibree});

    Enr_Ecriture& entete = ecriture.entete;
    entete.Date = *date;
    entete.Periode = PeriodeExercice(ctx, *date);
    entete.Journal = journal;
    entete.Piece = ajusterTexte(saisie.piece, 6);
    entete.Libelle = ajusterTexte(saisie.libelle, 45);
    // An entry under edit keeps the mark it was read with; only an empty one becomes '0'.
    if (entete.Valide.empty()) entete.Valide.assign(1, '0');
    ecriture.lignes = std::move(lignes);
    ecriture.suivreCompteurPiece = true;
    return std::nullopt;
}
