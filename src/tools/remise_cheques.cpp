#include "tools/remise_cheques.h"

#include "common/cp1252.h"
#include "common/dates.h"
#include "common/durabilite.h"
#include "common/texte.h"
#include "ledger/comptabilisation.h"
#include "ledger/comptes.h"
#include "ledger/exercice.h"
#include "ledger/lecture_annee.h"
#include "ledger/lettrage.h"
#include "ledger/lettrage_compte.h"
#include "ledger/saisie_ecriture.h"
#include "ledger/soldes.h"
#include "storage/contexte.h"
#include "storage/dossier.h"
#include "storage/enr_client.h"
#include "storage/enr_don_cotisation.h"
#include "storage/enr_dossier_commercial.h"
#include "storage/enr_piece_vente.h"
#include "storage/enr_reglement.h"
#include "storage/fichier_donnees.h"
#include "storage/registre.h"
#include "storage/transaction_fichiers.h"

#include <algorithm>
#include <cmath>
#include <memory>

namespace fs = std::filesystem;

namespace {

// The letters of the pieces of generated receipts: invoice payment, deposit,
// donation or fee, later payment of a fee.
constexpr std::string_view kPiecesRecues = "RADV";

// Val of a text: blanks ignored, the digits up to the first other character.
int valeurPiece(std::string_view texte)
{
    int n = 0;
    for (const char c : texte) {
        if (c == ' ') continue;
        if (c < '0' || c > '9') break;
        n = n * 10 + (c - '0');
        if (n > 99999) break;
    }
    return n;
}

struct Origine {
    char lettre = 0;
    int numero = 0;
    std::string codeDossier;   // 3 characters of the entry label from the second
};

std::optional<Origine> origineCheque(const Enr_Ecriture& e)
{
    const std::string piece = ajusterTexte(e.Piece, 6);
    if (piece.empty() || kPiecesRecues.find(piece[0]) == std::string_view::npos) return std::nullopt;
    const int numero = valeurPiece(std::string_view(piece).substr(1));
    if (numero <= 0) return std::nullopt;
    const std::string libelle = ajusterTexte(e.Libelle, 45);
    return Origine{piece[0], numero, libelle.substr(1, 3)};
}

// A record of one commercial dossier's file, opened by its path; `lu` false
// when the file or the record is not there. A file whose status or count
// cannot be read is an error naming it.
template <class T>
Resultat lireCommercial(const Contexte& ctx, int fichier, const std::string& code, int32_t n, T& enr, bool& lu)
{
    lu = false;
    const fs::path chemin = CheminFichierCode(ctx, EntreeDuRegistre(fichier).racine, code);
    if (n <= 0 || chemin.empty()) return std::nullopt;
    bool present = false;
    if (Resultat r = LirePresence(chemin, present, true)) return r;
    if (!present) return std::nullopt;
    FichierDonnees f;
    int64_t nombre = 0;
    if (Resultat r = f.ouvrir(chemin, EntreeDuRegistre(fichier).longueur)) return r;
    if (Resultat r = f.nombre(nombre)) return r;
    if (n > nombre) return std::nullopt;
    if (Resultat r = f.lire(n, enr)) return r;
    lu = true;
    return std::nullopt;
}

Resultat dossierCommercialExiste(const Contexte& ctx, const std::string& code, bool& existe)
{
    existe = false;
    const fs::path chemin = CheminFichier(ctx, Fic_DossiersCommerciaux);
    bool present = false;
    if (Resultat r = LirePresence(chemin, present, true)) return r;
    if (!present) return std::nullopt;
    FichierDonnees f;
    int64_t nombre = 0;
    if (Resultat r = f.ouvrir(chemin, EntreeDuRegistre(Fic_DossiersCommerciaux).longueur)) return r;
    if (Resultat r = f.nombre(nombre)) return r;
    for (int64_t i = 1; i <= nombre && !existe; ++i) {
        Enr_DossierCommercial d;
        if (Resultat r = f.lire(i, d)) return r;
        existe = ajusterTexte(d.Code, 3) == code;
    }
    return std::nullopt;
}

// The customer record a cheque came from (0 when unknown) and the texts of columns 3 and 4.
Resultat sourceCheque(const Contexte& ctx, const Origine& o, std::string& document, std::string& tire, int16_t& client)
{
    client = 0;
    bool lu = false;
    if (Resultat r = dossierCommercialExiste(ctx, o.codeDossier, lu); r || !lu) return r;
    switch (o.lettre) {
    case 'R':
    case 'A': {
        Enr_Recouvrement r;
        if (Resultat e = lireCommercial(ctx, o.lettre == 'R' ? Fic_Recouvrements : Fic_Acomptes, o.codeDossier,
                                        o.numero, r, lu);
            e || !lu)
            return e;
        document = std::string(o.lettre == 'R' ? "F" : "C") + std::to_string(r.NumeroPiece);
        Enr_PieceVente p;
        if (Resultat e = lireCommercial(ctx, o.lettre == 'R' ? Fic_Factures : Fic_Commandes, o.codeDossier,
                                        r.NumeroPiece, p, lu);
            e || !lu)
            return e;
        tire = droiteSansBlancs(p.Nom);
        client = p.Client;
        return std::nullopt;
    }
    case 'D': {
        Enr_DonCotisation d;
        if (Resultat e = lireCommercial(ctx, Fic_DonsCotisations, o.codeDossier, o.numero, d, lu); e || !lu) return e;
        tire = droiteSansBlancs(d.Nom);
        client = d.Client;
        return std::nullopt;
    }
    case 'V': {
        Enr_Versement v;
        if (Resultat e = lireCommercial(ctx, Fic_Versements, o.codeDossier, o.numero, v, lu); e || !lu) return e;
        document = "D" + std::to_string(v.DonCotisation);
        Enr_Client c;
        if (Resultat e = lireCommercial(ctx, Fic_Clients, o.codeDossier, v.Client, c, lu)) return e;
        if (lu) tire = droiteSansBlancs(c.Nom);
        client = v.Client;
        return std::nullopt;
    }
    default:
        return std::nullopt;
    }
}

std::string texteMontant(double montant)
{
    return FormaterNombre(montant, "###,###,##0.00");
}

Resultat ouvrirBanques(const Contexte& ctx, FichierDonnees& f)
{
    return f.ouvrir(CheminFichier(ctx, Fic_Banques), EntreeDuRegistre(Fic_Banques).longueur);
}

RefusRemise refus(ChampRemise champ, std::initializer_list<int> numeros)
{
    RefusRemise r;
    for (const int m : numeros) r.messages.push_back(Erreur{m, {}, {}});
    r.champ = champ;
    return r;
}

// The record of the bank of `compteG` (0 when none) and the count of the
// bank file (0 when it is not there), from a status that was read.
Resultat chercherBanque(const Contexte& ctx, int16_t compteG, int16_t& numero, int64_t& nombre)
{
    numero = 0;
    nombre = 0;
    bool present = false;
    if (Resultat r = LirePresence(CheminFichier(ctx, Fic_Banques), present, true)) return r;
    if (!present) return std::nullopt;
    FichierDonnees f;
    if (Resultat r = ouvrirBanques(ctx, f)) return r;
    if (Resultat r = f.nombre(nombre)) return r;
    for (int64_t i = 1; compteG != 0 && i <= nombre; ++i) {
        Enr_Banque b;
        if (Resultat r = f.lire(i, b)) return r;
        if (b.CompteG != compteG) continue;
        numero = int16_t(i);
        return std::nullopt;
    }
    return std::nullopt;
}

// The bank record: rewritten in place, or appended for a new bank account.
// Through the dossier's file table, so that it joins the group under way.
Resultat ecrireBanque(Contexte& ctx, int16_t numero, const Enr_Banque& saisie, int16_t compteG, int16_t journal,
                      const std::string& libelle)
{
    Enr_Banque b = saisie;
    b.CompteG = compteG;
    b.Journal = journal;
    b.Libelle = libelle;
    if (Resultat r = OuvrirFichier(ctx, Fic_Banques)) return r;
    Resultat r = ctx.fichier(Fic_Banques).ecrire(numero, b);
    FermerFichier(ctx, Fic_Banques);
    if (!r) r = OuvrirFichier(ctx, Fic_Banques);   // the count follows the record written
    FermerFichier(ctx, Fic_Banques);
    return r;
}

} // namespace

Resultat NumeroBanque(const Contexte& ctx, int16_t compteG, int16_t& numero)
{
    int64_t nombre = 0;
    return chercherBanque(ctx, compteG, numero, nombre);
}

Resultat LireBanque(const Contexte& ctx, int16_t numero, Enr_Banque& banque)
{
    FichierDonnees f;
    if (Resultat r = ouvrirBanques(ctx, f)) return r;
    return f.lire(numero, banque);
}

Resultat DerniereBanqueValide(const Contexte& ctx, int16_t& numero)
{
    int64_t nombre = 0;
    if (Resultat r = chercherBanque(ctx, 0, numero, nombre)) return r;
    const int16_t n = ctx.DossierCourant.DerniereBanque;
    numero = n > 0 && n <= nombre ? n : 0;
    return std::nullopt;
}

namespace {

// The cheques of a year already read.
Resultat chequesAnnee(const Contexte& ctx, const LectureAnnee& annee, int16_t compte, int16_t secteur, int signe,
                      std::vector<ChequeRemise>& cheques)
{
    // Room for every line of the account at once: the list of a full year
    // is not moved again and again as it grows.
    std::size_t lignesCompte = 0;
    for (int32_t n = 1; n <= annee.nombreLignes(); ++n)
        if (annee.compteLigne(n) == compte) ++lignesCompte;
    cheques.reserve(cheques.size() + lignesCompte);
    for (const LectureAnnee::Entree& entree : annee.ordre()) {
        const int16_t e = entree.numero;
        const int16_t periode = annee.periode(e);
        if (periode == 0 || periode == 13) continue;
        const Enr_Ecriture entete = annee.ecriture(e);
        for (int32_t n = annee.premiereLigne(e); n <= annee.derniereLigne(e); ++n) {
            if (annee.compteLigne(n) != compte) continue;
            const Enr_LigneEcriture l = annee.ligne(n);
            const double montant = ArrondirCentimes(l.Debit - l.Credit);
            if (l.Secteur != secteur || montant <= 0 || !sansBlancs(l.Lettrage).empty()) continue;
            ChequeRemise c;
            c.ligne = n * signe;
            c.montant = montant;
            if (const std::optional<Origine> o = origineCheque(entete)) {
                std::string numero = std::to_string(o->numero);
                c.colonnes[0] = std::string(1, o->lettre) + std::string(5 - std::min<std::size_t>(5, numero.size()), ' ') + numero;
                c.colonnes[1] = o->codeDossier;
                int16_t client = 0;
                if (Resultat r = sourceCheque(ctx, *o, c.colonnes[2], c.colonnes[3], client)) return r;
                Enr_Client cl;
                bool lu = false;
                if (client > 0)
                    if (Resultat r = lireCommercial(ctx, Fic_Clients, o->codeDossier, client, cl, lu)) return r;
                if (lu) c.colonnes[4] = droiteSansBlancs(cl.BanqueCheques);
            } else {
                c.colonnes[0] = droiteSansBlancs(entete.Piece);
                c.colonnes[2] = droiteSansBlancs(l.Reference);
            }
            c.colonnes[5] = texteMontant(montant);
            cheques.push_back(std::move(c));
        }
    }
    return std::nullopt;
}

Resultat lireAnnee(const Contexte& ctx, int16_t exercice, LectureAnnee& annee)
{
    return exercice == ctx.NumeroExercice ? annee.lire(ctx) : annee.lireExercice(ctx, exercice);
}

} // namespace

Resultat ChargerChequesExercice(const Contexte& ctx, int16_t exercice, int16_t compte, int16_t secteur, int signe,
                                std::vector<ChequeRemise>& cheques)
{
    LectureAnnee annee;
    if (Resultat r = lireAnnee(ctx, exercice, annee)) return r;
    return chequesAnnee(ctx, annee, compte, secteur, signe, cheques);
}

void RecompterSelection(ListeCheques& liste)
{
    double total = 0.0;
    int nombre = 0;
    for (const ChequeRemise& c : liste.cheques)
        if (c.selectionne && c.ligne != 0) {
            total += c.montant;
            ++nombre;
        }
    liste.total = ArrondirCentimes(total);
    liste.nombreSelectionnes = nombre;
}

Resultat ChargerListeCheques(const Contexte& ctx, int16_t compte, int16_t secteur, bool exerciceAnterieur,
                             ListeCheques& liste)
{
    liste = ListeCheques{};
    if (compte == 0 || secteur == 0) return std::nullopt;
    // The years read are kept from one list to the next with their buffers:
    // a list of a full year then maps no fresh memory for its files.
    struct Annees {
        LectureAnnee courante, anterieure;
        CompteursLettrage compteurs;
    };
    thread_local std::unique_ptr<Annees> tampons;
    if (!tampons) tampons = std::make_unique<Annees>();
    Annees& a = *tampons;
    // The previous year is read from its own files: the loaded year never changes here.
    const int16_t anterieur = exerciceAnterieur && ctx.NumeroExercice > 1 ? int16_t(ctx.NumeroExercice - 1) : 0;
    if (anterieur > 0) {
        if (Resultat r = lireAnnee(ctx, anterieur, a.anterieure)) return r;
        if (Resultat r = chequesAnnee(ctx, a.anterieure, compte, secteur, -1, liste.cheques)) return r;
    }
    if (Resultat r = lireAnnee(ctx, ctx.NumeroExercice, a.courante)) return r;
    if (Resultat r = chequesAnnee(ctx, a.courante, compte, secteur, 1, liste.cheques)) return r;
    RecompterSelection(liste);

    // The codes of the account in every year: the years just read are
    // counted from their bytes rather than read again.
    a.compteurs.fill(0);
    std::vector<std::pair<int, std::string_view>> lues{{ctx.NumeroExercice, a.courante.octetsLignes()}};
    if (anterieur > 0) lues.emplace_back(anterieur, a.anterieure.octetsLignes());
    if (Resultat r = CompterLettrages(ctx, a.compteurs, compte, lues)) return r;
    liste.codeLettrage = ProchainLettrage(a.compteurs);
    return std::nullopt;
}

std::optional<RefusRemise> PasserRemise(Contexte& ctx, const SaisieRemise& saisie, const ListeCheques& liste)
{
    if (std::fabs(liste.total) < 0.01) return std::nullopt;
    const std::optional<std::string> date = LireDate(saisie.date);
    if (!date) return refus(ChampRemise::Date, {kMsgDateInvalide});
    const int32_t cle = CleDate(*date);
    if (cle <= ctx.CleValidation || cle < ctx.CleDebutExercice || cle > ctx.CleFinExercice)
        return refus(ChampRemise::Date, {kMsgDateRefusee, kMsgDateHorsExercice});
    const int16_t journal = IndexJournal(ctx, saisie.journal);
    if (journal == 0) return refus(ChampRemise::Journal, {kMsgJournalInconnu});
    if (EstPieceGeneree(saisie.piece)) return refus(ChampRemise::Piece, {kMsgPieceGeneree});
    int16_t banque = 0, cheques = 0;
    if (Resultat r = IndexCompteGSaisi(ctx, debutUtf8(saisie.compteBanque, 8), banque))
        return RefusRemise{{*r}, ChampRemise::CompteBanque};
    if (banque == 0) return refus(ChampRemise::CompteBanque, {kMsgCompteGInconnu});
    const int16_t secteurBanque = IndexSecteur(ctx, saisie.secteurBanque);
    if (secteurBanque == 0) return refus(ChampRemise::SecteurBanque, {kMsgSecteurInconnu});
    if (Resultat r = IndexCompteGSaisi(ctx, debutUtf8(saisie.compteCheques, 8), cheques))
        return RefusRemise{{*r}, ChampRemise::CompteCheques};
    if (cheques == 0) return refus(ChampRemise::CompteCheques, {kMsgCompteGInconnu});
    const int16_t secteurCheques = IndexSecteur(ctx, saisie.secteurCheques);
    if (secteurCheques == 0) return refus(ChampRemise::SecteurCheques, {kMsgSecteurInconnu});
    if (liste.codeLettrage.empty() || NumeroLettrage(liste.codeLettrage) == 0)
        return RefusRemise{{ErreurHP2(931)}, ChampRemise::CompteCheques};

    auto echec = [](const Erreur& e) { return RefusRemise{{e}, ChampRemise::Date}; };
    // Cheques of the previous year are lettered in that year's own files: a
    // year its loading would refuse stops the remittance before anything is
    // written.
    const bool avecAnterieures = std::any_of(liste.cheques.begin(), liste.cheques.end(),
                                             [](const ChequeRemise& c) { return c.selectionne && c.ligne < 0; });
    if (avecAnterieures)
        if (Resultat r = ControlerChargementExercice(ctx, int16_t(ctx.NumeroExercice - 1))) return echec(*r);
    // The bank's record, found or the next one, from a bank file that was
    // read: one that cannot be read refuses the remittance before anything
    // is written, never a count of zero that would put it over record 1.
    int16_t numero = 0;
    int64_t banques = 0;
    if (Resultat r = chercherBanque(ctx, banque, numero, banques)) return echec(*r);
    if (numero == 0) numero = int16_t(banques + 1);
    EcritureAPasser e;
    e.entete.Date = *date;
    e.entete.Periode = PeriodeExercice(ctx, *date);
    e.entete.Journal = journal;
    e.entete.Piece = ajusterTexte(saisie.piece, 6);
    e.entete.Libelle = ajusterTexte(saisie.libelle, 45);
    e.entete.Valide = "0";
    e.suivreCompteurPiece = true;
    Enr_LigneEcriture debit;
    debit.CompteG = banque;
    debit.Secteur = secteurBanque;
    debit.Reference = "CHEQUES ";
    debit.Debit = liste.total;
    debit.Lettrage = "   ";
    debit.Libelle = e.entete.Libelle;
    Enr_LigneEcriture credit = debit;
    credit.CompteG = cheques;
    credit.Secteur = secteurCheques;
    credit.Reference = "REMISE C";
    credit.Debit = 0.0;
    credit.Credit = liste.total;
    credit.Lettrage = ajusterTexte(liste.codeLettrage, 3);
    e.lignes = {debit, credit};

    std::vector<int32_t> courantes, anterieures;
    for (const ChequeRemise& c : liste.cheques) {
        if (!c.selectionne || c.ligne == 0) continue;
        (c.ligne > 0 ? courantes : anterieures).push_back(std::abs(c.ligne));
    }
    // The entry, the bank record, the identity's last bank and the lettering
    // of the cheques of both years are one group: a remittance stopped or
    // refused half-way leaves nothing, so that doing it again makes it once.
    GardeEcritures garde(ctx);
    Resultat r = PasserEcriture(ctx, e, TriIndex::Immediat);
    if (!r) r = ecrireBanque(ctx, numero, saisie.banque, banque, journal, e.entete.Libelle);
    if (!r) {
        ctx.DossierCourant.DerniereBanque = numero;
        r = EcrireIdentite(ctx);
    }
    if (!r) r = LettrerLignes(ctx, ctx.NumeroExercice, courantes, liste.codeLettrage);
    if (!r && !anterieures.empty()) r = LettrerLignes(ctx, int16_t(ctx.NumeroExercice - 1), anterieures, liste.codeLettrage);
    // Refused, the guard puts the identity's last bank back with the files.
    if (!r) r = garde.valider();
    if (r) return echec(*r);
    return std::nullopt;
}

Resultat MemoriserBanqueTire(const Contexte& ctx, const ChequeRemise& cheque)
{
    if (cheque.ligne == 0) return std::nullopt;
    const int32_t n = std::abs(cheque.ligne);
    LectureAnnee annee;
    const int16_t exercice = cheque.ligne < 0 ? int16_t(ctx.NumeroExercice - 1) : ctx.NumeroExercice;
    if (Resultat r = cheque.ligne < 0 ? annee.lireExercice(ctx, exercice) : annee.lire(ctx)) return r;
    const int16_t e = annee.ligne(n).Ecriture;
    if (e <= 0) return std::nullopt;
    const std::optional<Origine> o = origineCheque(annee.ecriture(e));
    if (!o) return std::nullopt;
    std::string document, tire;
    int16_t client = 0;
    if (Resultat r = sourceCheque(ctx, *o, document, tire, client)) return r;
    if (client <= 0) return std::nullopt;
    const fs::path chemin = CheminFichierCode(ctx, EntreeDuRegistre(Fic_Clients).racine, o->codeDossier);
    if (chemin.empty()) return std::nullopt;
    FichierDonnees f;
    int64_t nombre = 0;
    if (Resultat r = f.ouvrir(chemin, EntreeDuRegistre(Fic_Clients).longueur)) return r;
    if (Resultat r = f.nombre(nombre)) return r;
    Enr_Client c;
    if (client > nombre) return std::nullopt;
    if (Resultat r = f.lire(client, c)) return r;
    c.BanqueCheques = ajusterTexte(cheque.colonnes[4], 25);
    return f.ecrire(client, c);
}
