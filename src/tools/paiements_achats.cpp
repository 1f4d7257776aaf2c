#include "tools/paiements_achats.h"

#include "common/cp1252.h"
#include "common/dates.h"
#include "common/texte.h"
#include "ledger/comptabilisation.h"
#include "ledger/comptes.h"
#include "ledger/exercice.h"
#include "ledger/lecture_annee.h"
#include "ledger/lettrage.h"
#include "ledger/lettrage_compte.h"
#include "ledger/soldes.h"
#include "storage/contexte.h"
#include "storage/registre.h"
#include "storage/transaction_fichiers.h"
#include "tools/achats.h"

#include <algorithm>
#include <cmath>
#include <memory>

namespace {

constexpr int kMsgDateIncorrecte = 35;
constexpr int kMsgDateHorsPeriode = 37;
constexpr int kMsgPieceReservee = 79;
constexpr int kMsgFournisseurAbsent = 135;
// No lettering code is left for the supplier account.
constexpr int kMsgPlusDeLettrage = 860;

// The open lines of `fournisseur` in the year read into `annee`.
void lignesOuvertes(const LectureAnnee& annee, const Enr_Fournisseur& fournisseur, int signe,
                    std::vector<LigneFournisseur>& lignes)
{
    const std::string code = droiteSansBlancs(fournisseur.Code);
    const int16_t compte = fournisseur.Comptes[0];
    if (compte == 0 || code.empty()) return;
    // A line whose stored reference (8 bytes at 6, cp1252) does not start with
    // the code cannot carry it: only the supplier's open lines are decoded.
    const std::string enOctets = utf8VersCp1252(code);
    const std::string_view octets = annee.octetsLignes();
    constexpr std::size_t kL = LectureAnnee::kLongueurLigne;
    struct Candidate {
        int32_t rang;   // of its entry in date order
        int16_t ecriture;
        int32_t ligne;
    };
    std::vector<Candidate> candidates;
    // Its sector (2 bytes at 35) and lettering (3 bytes at 30, blank when
    // every byte is a space or a zero) are read in place as well.
    const auto ouverte = [&](int32_t n) {
        const std::string_view brute = octets.substr(std::size_t(n - 1) * kL, kL);
        if (!brute.substr(6, 8).starts_with(enOctets)) return false;
        if (brute.substr(30, 3).find_first_not_of(std::string_view(" \0", 2)) != std::string_view::npos) return false;
        const auto secteur = int16_t(uint16_t(uint8_t(brute[35]) | (uint8_t(brute[36]) << 8)));
        return secteur == fournisseur.Secteurs[0];
    };
    const auto examiner = [&](int32_t rang, int16_t e) {
        const int16_t periode = annee.periode(e);
        if (periode == 0 || periode == 13) return;
        for (int32_t n = annee.premiereLigne(e); n <= annee.derniereLigne(e); ++n)
            if (annee.compteLigne(n) == compte && ouverte(n)) candidates.push_back(Candidate{rang, e, n});
    };
    // The entries are walked in their number order, so that both files are
    // read straight through, and what is found put back in date order; an
    // index that names an entry twice is walked as it stands.
    const std::vector<LectureAnnee::Entree>& ordre = annee.ordre();
    std::vector<int32_t> rangs;
    bool unique = true;
    for (std::size_t i = 0; i < ordre.size() && unique; ++i) {
        const std::size_t e = std::size_t(ordre[i].numero);
        if (e >= rangs.size()) rangs.resize(e + 1, -1);
        unique = rangs[e] < 0;
        rangs[e] = int32_t(i);
    }
    if (unique) {
        for (std::size_t e = 1; e < rangs.size(); ++e)
            if (rangs[e] >= 0) examiner(rangs[e], int16_t(e));
        std::stable_sort(candidates.begin(), candidates.end(),
                         [](const Candidate& a, const Candidate& b) { return a.rang < b.rang; });
    } else {
        for (std::size_t i = 0; i < ordre.size(); ++i) examiner(int32_t(i), ordre[i].numero);
    }

    std::optional<Enr_Ecriture> entete;
    int32_t rangEntete = -1;
    for (const Candidate& c : candidates) {
        const Enr_LigneEcriture l = annee.ligne(c.ligne);
        if (l.Secteur != fournisseur.Secteurs[0] || droiteSansBlancs(l.Reference) != code
            || !droiteSansBlancs(l.Lettrage).empty())
            continue;
        if (rangEntete != c.rang) {
            entete = annee.ecriture(c.ecriture);
            rangEntete = c.rang;
        }
        LigneFournisseur f;
        f.ligne = c.ligne * signe;
        f.date = entete->Date;
        f.libelle = droiteSansBlancs(l.Libelle);
        f.piece = droiteSansBlancs(entete->Piece);
        f.montant = ArrondirCentimes(l.Credit - l.Debit);
        lignes.push_back(std::move(f));
    }
}

} // namespace

Resultat LignesOuvertesFournisseur(const Contexte& ctx, int16_t exercice, const Enr_Fournisseur& fournisseur,
                                   int signe, std::vector<LigneFournisseur>& lignes)
{
    if (fournisseur.Comptes[0] == 0 || droiteSansBlancs(fournisseur.Code).empty()) return std::nullopt;
    LectureAnnee annee;
    if (Resultat r = annee.lireExercice(ctx, exercice, LectureAnnee::Acces::EnPlace)) return r;
    lignesOuvertes(annee, fournisseur, signe, lignes);
    return std::nullopt;
}

Resultat ChargerLignesFournisseur(const Contexte& ctx, const Enr_Fournisseur& fournisseur, bool exerciceAnterieur,
                                  LignesFournisseur& liste)
{
    liste = LignesFournisseur{};
    // The previous year is read from its own files: the loaded year never changes here.
    if (exerciceAnterieur && ctx.NumeroExercice > 1)
        if (Resultat r = LignesOuvertesFournisseur(ctx, int16_t(ctx.NumeroExercice - 1), fournisseur, -1, liste.lignes))
            return r;
    const int16_t compte = fournisseur.Comptes[0];
    auto compteurs = std::make_unique<CompteursLettrage>();
    compteurs->fill(0);
    if (compte != 0) {
        // The loaded year is read once, seen in place: its lines serve both
        // the list and the count of the account's lettering codes.
        LectureAnnee annee;
        if (Resultat r = annee.lire(ctx, LectureAnnee::Acces::EnPlace)) return r;
        lignesOuvertes(annee, fournisseur, 1, liste.lignes);
        if (Resultat r = CompterLettrages(ctx, *compteurs, compte, {{annee.exercice(), annee.octetsLignes()}})) return r;
    }
    liste.codeLettrage = ProchainLettrage(*compteurs);
    return std::nullopt;
}

double TotalPaiement(const LignesFournisseur& liste)
{
    double total = 0.0;
    for (const LigneFournisseur& l : liste.lignes)
        if (l.selectionne) total += l.montant;
    return ArrondirCentimes(total);
}

std::string PiecePaiementProposee(const Contexte& ctx, const Enr_ConfigAchats& config, const LignesFournisseur& liste,
                                  int mode)
{
    const LigneFournisseur* seule = nullptr;
    int nombre = 0;
    for (const LigneFournisseur& l : liste.lignes)
        if (l.selectionne) {
            seule = &l;
            ++nombre;
        }
    if (nombre == 0) return "";
    if (nombre == 1) return seule->piece;
    if (mode < 0 || mode > 4) return "";
    return PieceProposee(ctx, config.ModesReglement[std::size_t(mode)].Journal);
}

Resultat EnregistrerPaiementAchat(Contexte& ctx, const Enr_ConfigAchats& config, const SaisiePaiementAchat& saisie,
                                  const LignesFournisseur& liste, PaiementEnregistre& resultat, ChampPaiement* fautif)
{
    resultat = {};
    const auto refus = [&](ChampPaiement champ, Erreur e) -> Resultat {
        if (fautif) *fautif = champ;
        return e;
    };
    if (saisie.fournisseur <= 0) return refus(ChampPaiement::Fournisseur, Erreur{kMsgFournisseurAbsent, {}, {}});
    const std::optional<std::string> date = LireDate(saisie.date);
    if (!date) return refus(ChampPaiement::Date, Erreur{kMsgDateIncorrecte, {}, {}});
    const int32_t cle = CleDate(*date);
    if (cle <= ctx.CleValidation || cle < ctx.CleDebutExercice || cle > ctx.CleFinExercice)
        return refus(ChampPaiement::Date, Erreur{kMsgDateHorsPeriode, {}, {}});
    const std::string piece = ajusterTexte(saisie.piece, 6);
    if (EstPieceGeneree(piece)) return refus(ChampPaiement::Piece, Erreur{kMsgPieceReservee, {}, {}});
    const int16_t mode = std::clamp<int16_t>(saisie.mode, 0, 4);

    Enr_Fournisseur f;
    if (Resultat r = LireFournisseur(ctx, saisie.fournisseur, f)) return r;
    resultat.date = *date;

    std::vector<int32_t> courantes, anterieures;
    for (const LigneFournisseur& l : liste.lignes) {
        if (!l.selectionne || l.ligne == 0) continue;
        (l.ligne > 0 ? courantes : anterieures).push_back(std::abs(l.ligne));
    }
    // The total is taken to the cent first: selected lines that cancel out
    // are lettered together with no entry.
    const double total = TotalPaiement(liste);
    const bool aLettrer = !courantes.empty() || !anterieures.empty();
    if (aLettrer && NumeroLettrage(liste.codeLettrage) == 0) {
        int32_t compte = 0;
        if (Resultat r = NumeroCompteG(ctx, f.Comptes[0], compte)) return refus(ChampPaiement::Fournisseur, *r);
        return refus(ChampPaiement::Fournisseur, ErreurHP2(kMsgPlusDeLettrage, {NumeroCompteCourt(compte)}));
    }
    // Lines of the previous year are lettered in that year's own files: a
    // year its loading would refuse stops the payment before anything is
    // written.
    if (!anterieures.empty())
        if (Resultat r = ControlerChargementExercice(ctx, int16_t(ctx.NumeroExercice - 1))) return r;

    std::optional<EcritureAPasser> ecriture;
    if (std::fabs(total) > 0.005) {
        const Enr_ModeReglement& m = config.ModesReglement[std::size_t(mode)];
        EcritureAPasser e;
        e.entete.Date = *date;
        e.entete.Periode = PeriodeExercice(ctx, *date);
        e.entete.Piece = piece;
        e.entete.Libelle = debutUtf8("Règlement à " + droiteSansBlancs(f.Nom), 45);
        e.entete.Journal = m.Journal;
        e.entete.Valide = "0";
        e.suivreCompteurPiece = true;
        Enr_LigneEcriture fournisseur;
        fournisseur.Libelle = e.entete.Libelle;
        fournisseur.CompteA = 0;
        fournisseur.Lettrage = ajusterTexte(liste.codeLettrage, 3);
        fournisseur.CompteG = f.Comptes[0];
        fournisseur.Secteur = f.Secteurs[0];
        fournisseur.Reference = ajusterTexte(f.Code, 8);
        Enr_LigneEcriture reglement = fournisseur;
        reglement.Lettrage = "   ";
        reglement.CompteG = m.Compte;
        reglement.Secteur = m.Secteur;
        reglement.Reference = ajusterTexte(sansBlancs(saisie.refExterne).empty() ? saisie.code : saisie.refExterne, 8);
        if (total > 0) {
            fournisseur.Debit = total;
            reglement.Credit = total;
        } else {
            fournisseur.Credit = -total;
            reglement.Debit = -total;
        }
        e.lignes = {fournisseur, reglement};
        ecriture = std::move(e);
    }

    // The entry, the lettering of the lines of both years and the supplier's
    // payment mode are one group: a payment stopped or refused half-way
    // leaves nothing, so that paying again pays once.
    EcriturePassee passee;
    GardeEcritures garde(ctx);
    Resultat r;
    if (ecriture) r = PasserEcriture(ctx, *ecriture, TriIndex::Immediat, &passee);
    if (!r) r = LettrerLignes(ctx, ctx.NumeroExercice, courantes, liste.codeLettrage);
    if (!r && !anterieures.empty()) r = LettrerLignes(ctx, int16_t(ctx.NumeroExercice - 1), anterieures, liste.codeLettrage);
    if (!r) {
        // The supplier remembers the payment mode.
        f.ModeReglement = mode;
        r = OuvrirFichier(ctx, Fic_Fournisseurs);
        if (!r) r = ctx.fichier(Fic_Fournisseurs).ecrire(saisie.fournisseur, f);
        FermerFichier(ctx, Fic_Fournisseurs);
    }
    if (!r) r = garde.valider();
    if (r) return r;
    resultat.ecriture = ecriture.has_value();
    resultat.numero = passee.numero;
    resultat.lignesLettrees = int(courantes.size() + anterieures.size());
    return std::nullopt;
}
