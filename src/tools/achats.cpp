/*
 * Records supplier invoices and keeps the two files they depend on, the one-record purchase
 * configuration and the supplier list. EnregistrerAchat checks the typed invoice, turns its four
 * lines and a counter-line into an entry, refreshes the supplier's record with this invoice's
 * accounts, and commits both together. The configuration goes from record to typed form through
 * SaisieDeConfigurationAchats and back through VerifierSaisieConfigurationAchats. Accounts,
 * sectors and journals are held as table indexes, with 0 for none. The functions that open a file
 * close it before they return, on errors too.
 */
#include "tools/achats.h"

#include "common/dates.h"
#include "common/texte.h"
#include "ledger/comptabilisation.h"
#include "ledger/comptes.h"
#include "ledger/config_achats.h"
#include "storage/catalogues.h"
#include "storage/contexte.h"
#include "storage/registre.h"
#include "storage/transaction_fichiers.h"

#include <algorithm>
#include <cmath>
#include <optional>

namespace {

// Catalogue messages of the purchase windows.
constexpr int kMsgCompteAInconnu = 9;
constexpr int kMsgCompteInconnu = 10;
constexpr int kMsgSecteurInconnu = 12;
constexpr int kMsgDateIncorrecte = 35;
constexpr int kMsgJournalInconnu = 36;
constexpr int kMsgDateHorsPeriode = 37;
constexpr int kMsgPieceReservee = 79;
constexpr int kMsgFournisseurManquant = 132;
constexpr int kMsgAucunMontant = 134;
constexpr int kTexteRacineFournisseurs = 111;
constexpr int kTexteCompteFournisseurs = 112;

std::string codeTable(const Enr_Journal& j) { return droiteSansBlancs(j.Code); }

std::string codeSecteur(const Contexte& ctx, int16_t i)
{
    // Index 0 and anything past the table give an empty code: with a table of 6 entries, 1 to 5
    // are looked up.
    return i >= 1 && i < int(ctx.TableSecteurs.size()) ? codeTable(ctx.TableSecteurs[std::size_t(i)]) : std::string{};
}
std::string codeJournal(const Contexte& ctx, int16_t i)
{
    return i >= 1 && i < int(ctx.TableJournaux.size()) ? codeTable(ctx.TableJournaux[std::size_t(i)]) : std::string{};
}

std::string ajuste(std::string_view texte, std::size_t largeur)
{
    // Cuts or pads to an exact width, so that fields can be laid end to end: for a width of 6, AB
    // gains four blanks and ABCDEFGH becomes ABCDEF.
    std::string s(texte.substr(0, std::min(texte.size(), largeur)));
    s.resize(largeur, ' ');
    return s;
}

// The amount of a line as the posting takes it: rounded to cents, 0 for a
// text that is not a number.
double montantLigne(std::string_view texte)
{
    if (!EstNumerique(texte)) return 0.0;
    return ArrondirCentimes(LireMontant(texte));
}

} // namespace

Resultat LireConfigurationAchats(Contexte& ctx, Enr_ConfigAchats& config)
{
    if (Resultat r = OuvrirConfigurationAchats(ctx)) return r;
    Resultat r = ctx.fichier(Fic_ConfigAchats).lire(1, config);
    FermerFichier(ctx, Fic_ConfigAchats);
    return r;
}

Resultat EcrireConfigurationAchats(Contexte& ctx, const Enr_ConfigAchats& config)
{
    if (Resultat r = OuvrirConfigurationAchats(ctx)) return r;
    Resultat r = ctx.fichier(Fic_ConfigAchats).ecrire(1, config);
    FermerFichier(ctx, Fic_ConfigAchats);
    return r;
}

// Lays the record out as typed fields. Accounts and sectors have 7 places: 0 for suppliers, 1 for
// VAT, 2 to 6 for the five payment modes. Journals have 6: 0 for purchases, 1 to 5 for the modes.
// Mode k = 3 is thus account 5 and journal 4.
SaisieConfigurationAchats SaisieDeConfigurationAchats(const Contexte& ctx, const Enr_ConfigAchats& c)
{
    SaisieConfigurationAchats s;
    const auto compte = [&](int16_t i) { return NumeroCompteCourt(NumeroCompteG(ctx, i)); };
    s.comptes[0] = compte(c.CompteFournisseurs);
    s.comptes[1] = compte(c.CompteTVA);
    s.secteurs[0] = codeSecteur(ctx, c.SecteurFournisseurs);
    s.secteurs[1] = codeSecteur(ctx, c.SecteurTVA);
    s.journaux[0] = codeJournal(ctx, c.JournalAchats);
    for (std::size_t k = 0; k < 5; ++k) {
        const Enr_ModeReglement& m = c.ModesReglement[k];
        s.comptes[k + 2] = compte(m.Compte);
        s.secteurs[k + 2] = codeSecteur(ctx, m.Secteur);
        s.journaux[k + 1] = codeJournal(ctx, m.Journal);
        s.libelles[k] = droiteSansBlancs(m.Libelle);
    }
    s.assujettiTVA = c.AssujettiTVA == "O";
    return s;
}

// Turns the typed codes into indexes and stops at the first that fails: accounts, then sectors,
// then journals. `fautif` may be null; otherwise it receives the zone and place of the refused
// field, numbered as in SaisieDeConfigurationAchats.
Resultat VerifierSaisieConfigurationAchats(const Contexte& ctx, const SaisieConfigurationAchats& saisie,
                                           Enr_ConfigAchats& config, ChampConfiguration* fautif)
{
    using Zone = ChampConfiguration::Zone;
    const auto refus = [&](Zone zone, int indice, Erreur e) -> Resultat {
        if (fautif) *fautif = ChampConfiguration{zone, indice};
        return e;
    };
    // Worked on as a copy and assigned back at the end, so a refusal leaves the caller's record as
    // it was, and fields not set below keep their values.
    Enr_ConfigAchats c = config;
    std::array<int16_t, 7> comptes{};
    for (int k = 0; k < 7; ++k) {
        if (Resultat r = IndexCompteGSaisi(ctx, saisie.comptes[std::size_t(k)], comptes[std::size_t(k)]))
            return refus(Zone::Compte, k, *r);
        if (comptes[std::size_t(k)] == 0) return refus(Zone::Compte, k, Erreur{kMsgCompteInconnu, {}, {}});
    }
    std::string racine;
    if (Resultat r = TexteMessage(ctx, kTexteRacineFournisseurs, "", "", racine)) return refus(Zone::Compte, 0, *r);
    int32_t fournisseurs = 0;
    if (Resultat r = NumeroCompteG(ctx, comptes[0], fournisseurs)) return refus(Zone::Compte, 0, *r);
    const std::string numero = std::to_string(fournisseurs);
    // The supplier account must begin with the root held in the message catalogue: were that root
    // 40, 40100 would pass and 51200 be refused.
    if (numero.compare(0, racine.size(), racine) != 0)
        return refus(Zone::Compte, 0, ErreurHP2(kTexteCompteFournisseurs));
    std::array<int16_t, 7> secteurs{};
    for (int k = 0; k < 7; ++k) {
        secteurs[std::size_t(k)] = IndexSecteur(ctx, saisie.secteurs[std::size_t(k)]);
        if (secteurs[std::size_t(k)] == 0) return refus(Zone::Secteur, k, Erreur{kMsgSecteurInconnu, {}, {}});
    }
    std::array<int16_t, 6> journaux{};
    for (int k = 0; k < 6; ++k) {
        journaux[std::size_t(k)] = IndexJournal(ctx, saisie.journaux[std::size_t(k)]);
        if (journaux[std::size_t(k)] == 0) return refus(Zone::Journal, k, Erreur{kMsgJournalInconnu, {}, {}});
    }
    c.CompteFournisseurs = comptes[0];
    c.CompteTVA = comptes[1];
    c.SecteurFournisseurs = secteurs[0];
    c.SecteurTVA = secteurs[1];
    c.JournalAchats = journaux[0];
    for (std::size_t k = 0; k < 5; ++k) {
        Enr_ModeReglement& m = c.ModesReglement[k];
        m.Compte = comptes[k + 2];
        m.Secteur = secteurs[k + 2];
        m.Journal = journaux[k + 1];
        m.Libelle = saisie.libelles[k];
    }
    c.AssujettiTVA = saisie.assujettiTVA ? "O" : "N";
    c.Configure = "O";
    config = c;
    return std::nullopt;
}

std::vector<std::string> LibellesModesReglementAchats(const Enr_ConfigAchats& config)
{
    std::vector<std::string> libelles;
    // Blank labels stay in the list, so that position k is the row of ModesReglement, the number
    // EnregistrerAchat takes as modeReglement.
    for (const Enr_ModeReglement& m : config.ModesReglement) libelles.push_back(droiteSansBlancs(m.Libelle));
    return libelles;
}

// ---- suppliers ----

namespace {

// Reads every supplier record, deleted ones included, so that element k is record k + 1. The file
// is opened before the count is used, because opening refreshes it.
Resultat lireFournisseurs(Contexte& ctx, std::vector<Enr_Fournisseur>& tous)
{
    if (Resultat r = OuvrirFichier(ctx, Fic_Fournisseurs)) return r;
    tous.assign(std::size_t(std::max<int16_t>(ctx.NombreFournisseurs, 0)), {});
    for (int16_t n = 1; n <= ctx.NombreFournisseurs; ++n)
        if (Resultat r = ctx.fichier(Fic_Fournisseurs).lire(n, tous[std::size_t(n - 1)])) {
            FermerFichier(ctx, Fic_Fournisseurs);
            return r;
        }
    FermerFichier(ctx, Fic_Fournisseurs);
    return std::nullopt;
}

} // namespace

Resultat CodesFournisseurs(Contexte& ctx, std::vector<std::string>& codes)
{
    codes.clear();
    std::vector<Enr_Fournisseur> tous;
    if (Resultat r = lireFournisseurs(ctx, tous)) return r;
    // Deleted suppliers have a blank code and are skipped, so a position in this list is not a
    // record number; NumeroFournisseur gives that.
    for (const Enr_Fournisseur& f : tous)
        if (!droiteSansBlancs(f.Code).empty()) codes.push_back(droiteSansBlancs(f.Code));
    return std::nullopt;
}

// Succeeds with `numero` at 0 when the code is blank or unknown; an error means that the file
// could not be read. The first record wins if a code appears twice.
Resultat NumeroFournisseur(Contexte& ctx, std::string_view code, int16_t& numero)
{
    numero = 0;
    const std::string cherche = droiteSansBlancs(code);
    // A blank code would match a deleted record.
    if (cherche.empty()) return std::nullopt;
    std::vector<Enr_Fournisseur> tous;
    if (Resultat r = lireFournisseurs(ctx, tous)) return r;
    for (std::size_t k = 0; k < tous.size(); ++k)
        if (droiteSansBlancs(tous[k].Code) == cherche) {
            numero = int16_t(k + 1);
            break;
        }
    return std::nullopt;
}

Resultat LireFournisseur(Contexte& ctx, int16_t numero, Enr_Fournisseur& fournisseur)
{
    if (Resultat r = OuvrirFichier(ctx, Fic_Fournisseurs)) return r;
    Resultat r = ctx.fichier(Fic_Fournisseurs).lire(numero, fournisseur);
    FermerFichier(ctx, Fic_Fournisseurs);
    return r;
}

// Only the code is blanked. The record keeps its place, so the numbers of other suppliers do not
// move, and EnregistrerAchat may reuse it for a new one.
Resultat SupprimerFournisseur(Contexte& ctx, int16_t numero)
{
    Enr_Fournisseur f;
    if (Resultat r = LireFournisseur(ctx, numero, f)) return r;
    f.Code = std::string(8, ' ');
    if (Resultat r = OuvrirFichier(ctx, Fic_Fournisseurs)) return r;
    Resultat r = ctx.fichier(Fic_Fournisseurs).ecrire(numero, f);
    FermerFichier(ctx, Fic_Fournisseurs);
    return r;
}

// ---- one invoice ----

double TotalFactureAchat(SaisieAchat& saisie)
{
    double total = 0.0;
    for (LigneAchat& l : saisie.lignes) {
        const double v = EstNumerique(l.montant) ? LireMontant(l.montant) : 0.0;
        // A text that is no number, or an amount of a million or more either way, is put back to
        // 0.00 in the form itself and left out of the total: 999999.99 counts, 1000000 does not.
        if (!EstNumerique(l.montant) || std::fabs(v) >= 1000000.0) {
            l.montant = FormaterNombre(0.0, "0.00");
            continue;
        }
        total += v;
    }
    return ArrondirCentimes(total);
}

Resultat EnregistrerAchat(Contexte& ctx, const Enr_ConfigAchats& config, const SaisieAchat& saisie,
                          AchatEnregistre& resultat, ChampAchat* fautif)
{
    using Zone = ChampAchat::Zone;
    // Emptied at once and filled only after the commit, so a failure on the way leaves no half
    // result. The checks and the building of the records come before the first write.
    resultat = {};
    const auto refus = [&](Zone zone, int ligne, int message) -> Resultat {
        if (fautif) *fautif = ChampAchat{zone, ligne};
        return Erreur{message, {}, {}};
    };
    const std::string code = droiteSansBlancs(saisie.code);
    if (code.empty()) return refus(Zone::Code, 0, kMsgFournisseurManquant);
    const std::optional<std::string> date = LireDate(saisie.date);
    if (!date) return refus(Zone::Date, 0, kMsgDateIncorrecte);
    const int32_t cle = CleDate(*date);
    // The last validated day is closed too: with validation up to 31 March, 1 April is the first
    // date accepted, if it lies in the financial year.
    if (cle < ctx.CleDebutExercice || cle > ctx.CleFinExercice || cle <= ctx.CleValidation)
        return refus(Zone::Date, 0, kMsgDateHorsPeriode);
    const std::string piece = ajuste(saisie.piece, 6);
    if (EstPieceGeneree(piece)) return refus(Zone::Piece, 0, kMsgPieceReservee);

    // Each line looked up once; a line with an amount must name what exists.
    struct Ligne { int16_t compteG = 0, compteA = 0, secteur = 0; double montant = 0.0; bool ecrite = false; };
    std::array<Ligne, 4> lignes{};
    for (int i = 0; i < 4; ++i) {
        const LigneAchat& s = saisie.lignes[std::size_t(i)];
        Ligne& l = lignes[std::size_t(i)];
        // Looked up even without an amount, because the supplier record below remembers the
        // accounts of all four lines.
        if (Resultat r = IndexCompteGSaisi(ctx, s.compte, l.compteG)) return r;
        if (Resultat r = IndexCompteA(ctx, s.compteA, l.compteA)) return r;
        l.secteur = IndexSecteur(ctx, s.secteur);
        l.montant = montantLigne(s.montant);
        // An amount that rounds to nothing is no line: it would post a lone
        // line of 0.00.
        l.ecrite = l.montant != 0.0;
        if (!l.ecrite) continue;
        if (l.compteG == 0) return refus(Zone::Compte, i, kMsgCompteInconnu);
        // The analytic account is optional: blank is accepted, but a text that finds nothing is
        // refused.
        if (!sansBlancs(s.compteA).empty() && l.compteA == 0) return refus(Zone::CompteA, i, kMsgCompteAInconnu);
        if (l.secteur == 0) return refus(Zone::Secteur, i, kMsgSecteurInconnu);
    }

    int16_t numero = 0;
    if (Resultat r = NumeroFournisseur(ctx, code, numero)) return r;
    Enr_Fournisseur f;
    if (numero > 0) {
        if (Resultat r = LireFournisseur(ctx, numero, f)) return r;
    } else {
        // A new supplier starts with the configured account and sector and no analytic account; a
        // known one keeps its own place 0.
        f.Comptes[0] = config.CompteFournisseurs;
        f.Secteurs[0] = config.SecteurFournisseurs;
        f.Analytiques[0] = 0;
    }

    const bool aEcrire = std::any_of(lignes.begin(), lignes.end(), [](const Ligne& l) { return l.ecrite; });
    double somme = 0.0;
    std::optional<EcritureAPasser> ecriture;
    if (aEcrire) {
        EcritureAPasser e;
        e.entete.Date = *date;
        e.entete.Periode = PeriodeExercice(ctx, *date);
        e.entete.Piece = piece;
        e.entete.Libelle = saisie.objet;
        e.entete.Journal = config.JournalAchats;
        e.entete.Valide = "0";
        e.suivreCompteurPiece = true;
        const auto ligneEcriture = [&](int16_t compteG, int16_t compteA, int16_t secteur, const std::string& libelle,
                                       double montant, const std::string& reference) {
            Enr_LigneEcriture l;
            l.CompteG = compteG;
            l.CompteA = compteA;
            l.Secteur = secteur;
            l.Libelle = libelle;
            l.Reference = reference;
            l.Lettrage = "   ";
            // Positive amounts go to debit, the others to credit with the sign reversed: -30
            // becomes a credit of 30.
            if (montant > 0) l.Debit = montant;
            else l.Credit = -montant;
            e.lignes.push_back(l);
        };
        for (int i = 0; i < 4; ++i) {
            const Ligne& l = lignes[std::size_t(i)];
            if (!l.ecrite) continue;
            ligneEcriture(l.compteG, l.compteA, l.secteur, saisie.lignes[std::size_t(i)].libelle, l.montant, code);
            // Rounded at each step so that binary remainders do not build up and lines that cancel
            // out give exactly 0.0 for the test below.
            somme = ArrondirCentimes(somme + l.montant);
        }
        // The counter-line carries the opposite of the sum: lines of 100 and 20 give a credit of
        // 120. Lines of 50 and -50 balance by themselves and need none.
        if (somme != 0.0) {
            if (saisie.reglementImmediat) {
                // Brought into the five rows before indexing: 7 becomes 4, -1 becomes 0.
                const int16_t row = std::clamp<int16_t>(saisie.modeReglement, 0, 4);
                const Enr_ModeReglement& m = config.ModesReglement[std::size_t(row)];
                const std::string ref = sansBlancs(saisie.refExterne).empty() ? code : saisie.refExterne;
                ligneEcriture(m.Compte, 0, m.Secteur, saisie.objet, -somme, ref);
            } else {
                ligneEcriture(f.Comptes[0], f.Analytiques[0], f.Secteurs[0], saisie.objet, -somme, code);
            }
        }
        ecriture = std::move(e);
    }

    // The supplier remembers this invoice's accounts and labels.
    f.Code = code;
    f.Nom = saisie.nom;
    // Five labels of exactly 45 characters lie end to end, 225 in all: the invoice's subject
    // first, then line i at 45 * (i + 1), so i = 2 starts at 135.
    f.Libelles = ajuste(saisie.objet, 45);
    for (int i = 0; i < 4; ++i) {
        const Ligne& l = lignes[std::size_t(i)];
        // Place 0 is the supplier's own account, so invoice line i goes to place i + 1.
        f.Comptes[std::size_t(i + 1)] = l.compteG;
        f.Analytiques[std::size_t(i + 1)] = l.compteA;
        f.Secteurs[std::size_t(i + 1)] = l.secteur;
        f.Libelles += ajuste(saisie.lignes[std::size_t(i)].libelle, 45);
    }
    f.ReglementImmediat = saisie.reglementImmediat ? "O" : "N";
    f.ModeReglement = saisie.modeReglement;

    // The entry and the supplier are one group of writes: a purchase stopped
    // or refused half-way leaves nothing, so that validating it again posts it
    // once.
    GardeEcritures garde(ctx);
    EcriturePassee passee;
    if (ecriture)
        if (Resultat r = PasserEcriture(ctx, *ecriture, TriIndex::Immediat, &passee)) return r;
    if (Resultat r = OuvrirFichier(ctx, Fic_Fournisseurs)) return r;
    if (numero == 0) {
        if (!saisie.reglementImmediat) f.ModeReglement = 0;
        // A new supplier takes the highest deleted record, or is added after the last: with 5
        // records of which 2 and 4 are blank it takes 4, with none blank it takes 6.
        for (int16_t n = ctx.NombreFournisseurs; n >= 1 && numero == 0; --n) {
            Enr_Fournisseur libre;
            if (Resultat r = ctx.fichier(Fic_Fournisseurs).lire(n, libre)) {
                FermerFichier(ctx, Fic_Fournisseurs);
                return r;
            }
            if (droiteSansBlancs(libre.Code).empty()) numero = n;
        }
        if (numero == 0) numero = int16_t(ctx.NombreFournisseurs + 1);
    }
    Resultat r = ctx.fichier(Fic_Fournisseurs).ecrire(numero, f);
    FermerFichier(ctx, Fic_Fournisseurs);
    // The commit runs only if the supplier was written; without it the entry is not kept either.
    if (!r) r = garde.valider();
    if (r) return r;
    resultat.ecriture = ecriture.has_value();
    resultat.numero = passee.numero;
    resultat.date = *date;
    resultat.fournisseur = numero;
    resultat.proposerPaiement = somme != 0.0 && !saisie.reglementImmediat;
    // With no amount the supplier is still saved, but the caller gets this message and
    // `resultat.ecriture` is false.
    if (!aEcrire) return Erreur{kMsgAucunMontant, {}, {}};
    return std::nullopt;
}
