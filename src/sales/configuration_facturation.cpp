/*
 * Moves the billing settings between the two records held by the context and a structure of plain
 * texts, in three steps. LireConfiguration fills the boxes from the records, turning record
 * numbers into account numbers and codes. AppliquerConfiguration goes back the other way on copies
 * the caller hands it and stops at the first box it refuses. EnregistrerConfiguration writes the
 * accepted copies and the footer note as one group, then installs the copies in the context. The
 * box numbering has to stay the same in the reading loops, the checks and the tab functions.
 */
#include "sales/configuration_facturation.h"

#include "common/cp1252.h"
#include "common/texte.h"
#include "ledger/comptes.h"
#include "parties/listes_reference.h"
#include "storage/contexte.h"
#include "storage/fichier_donnees.h"
#include "storage/registre.h"
#include "storage/transaction_fichiers.h"

#include <cmath>

namespace {

std::string rt(const std::string& s) { return droiteSansBlancs(s); }

std::string compteCourt(const Contexte& ctx, int16_t i) { return NumeroCompteCourt(NumeroCompteG(ctx, i)); }
// Slot numbers come from stored records, so one outside the table gives an empty text instead of a
// read past its end. The parameter type fits only tables of kMaxSecteurs + 1 slots; journals go
// through codeJournal.
std::string codeTable(const std::array<Enr_Journal, kMaxSecteurs + 1>& t, int16_t i)
{
    return i >= 0 && std::size_t(i) < t.size() ? rt(t[std::size_t(i)].Code) : std::string();
}
std::string codeJournal(const Contexte& ctx, int16_t i)
{
    return i >= 0 && std::size_t(i) < ctx.TableJournaux.size() ? rt(ctx.TableJournaux[std::size_t(i)].Code) : std::string();
}

// Onglet of each account box (0-17), sector box (0-12) and journal box (0-6).
// Whatever its tab, a box that names no account, sector or journal is
// refused with the one message of its kind.
constexpr int kMsgCompteGInconnu = 10;
// Box 3 is a VAT row on tab 4, box 7 a payment mode on tab 3, box 12 a kind of donation or fee on
// tab 2, and boxes 10 and 17 share tab 5. A box added to or moved in `comptes` needs the same
// change here, or a refusal would open the wrong tab.
int ongletCompte(int n) { return n <= 4 ? 4 : n <= 9 ? 3 : (n == 10 || n == 17) ? 5 : 2; }
int ongletSecteur(int n) { return n <= 4 ? 3 : (n == 5 || n == 12) ? 5 : 2; }
int ongletJournal(int n) { return n <= 4 ? 3 : 5; }

} // namespace

Resultat LireConfiguration(Contexte& ctx, SaisieConfiguration& s)
{
    // The boxes are saved again as they are filled: none may come from a read that failed.
    VeilleLectures veille(ctx);
    const Enr_DossierCommercial& d = ctx.DossierCommercialCourant;
    const Enr_ConfigAssociation& a = ctx.ConfigAssociationCourante;
    // Starting from an empty structure matters for notePied, which is built by appending: a second
    // reading into the same structure would otherwise double the note.
    s = {};
    s.nom = rt(d.Nom);
    s.adresse1 = rt(d.Adresse1);
    s.adresse2 = rt(d.Adresse2);
    s.adresse3 = rt(d.Adresse3);
    s.rc = rt(d.RC);
    s.numeroTVA = rt(d.NumeroTVA);
    s.siret = rt(d.SIRET);
    s.ape = rt(d.APE);
    s.telephone = rt(d.Telephone);
    s.fax = rt(d.Fax);
    s.commentaire = rt(d.Commentaire);
    // Here a value other than "N" counts as yes, so a blank flag prints the heading. ExportPDF
    // below works the other way round: only "O" counts as yes.
    s.imprimerEntete = d.ImprimerEntete != "N";
    s.courriel = rt(a.Courriel);
    s.siteInternet = rt(a.SiteInternet);
    std::vector<std::string> note;
    if (Resultat r = LireListe(ctx, Fic_NotePiedDeFacture, note)) return r;
    while (!note.empty() && note.back().empty()) note.pop_back();
    // Breaks go between the lines and none follows the last, so two lines give one break, which is
    // the form the footer check of AppliquerConfiguration counts.
    for (std::size_t i = 0; i < note.size(); ++i) s.notePied += (i ? "\n" : "") + note[i];

    s.nomComplet = rt(a.NomComplet);
    // The object is one text made of six stretches of 90 characters, cut by code point because an
    // accented letter takes more than one byte in UTF-8. Stretch k starts at 90 * k, so the third
    // (k = 2) covers characters 180 to 269; a shorter text leaves the later boxes empty.
    const std::u32string objet = versCodePoints(a.ObjetSocial);
    for (std::size_t k = 0; k < 6; ++k) {
        if (objet.size() > 90 * k) s.objet[k] = rt(versUtf8(objet.substr(90 * k, 90)));
        // The flag strings may hold fewer than six letters; a missing position reads as not set.
        s.objetEnGras[k] = a.ObjetEnGras.size() > k && a.ObjetEnGras[k] == 'O';
        s.libellesTypes[k] = rt(a.LibellesTypes[k]);
        s.montants[k] = FormaterNombre(a.MontantsDefaut[k], "########0.00");
        s.analytiques[k] = rt(ReferenceCompteA(ctx, a.Analytiques[k]));
        s.reglementImmediat[k] = a.ReglementImmediat.size() > k && a.ReglementImmediat[k] == 'O';
        s.recuFiscal[k] = a.BaseRecuFiscal.size() > k && a.BaseRecuFiscal[k] == 'O';
        // The six kinds use the odd slots 1, 3, 5, 7, 9 and 11 of Comptes and Secteurs, and the
        // members use slot 6, which the step of two never touches. AppliquerConfiguration writes
        // back with the same indices.
        s.comptes[11 + k] = compteCourt(ctx, a.Comptes[2 * k + 1]);
        s.secteurs[6 + k] = codeTable(ctx.TableSecteurs, a.Secteurs[2 * k + 1]);
    }
    s.signataire = rt(a.Signataire);
    for (std::size_t i = 0; i < 5; ++i) {
        const Enr_ModeReglement& m = d.ModesReglement[i];
        s.libellesReglement[i] = rt(m.Libelle);
        s.comptes[5 + i] = compteCourt(ctx, m.Compte);
        s.secteurs[i] = codeTable(ctx.TableSecteurs, m.Secteur);
        s.journaux[i] = codeJournal(ctx, m.Journal);
        // A missing or unknown payment type becomes 'A', so the box holds one of its three letters
        // whatever the record contains.
        const char t = a.TypesReglement.size() > i ? a.TypesReglement[i] : 'A';
        s.typesReglement[i] = (t == 'C' || t == 'E') ? t : 'A';
        const Enr_CodeTVA& c = d.CodesTVA[i];
        s.codesTVA[i] = rt(c.Code);
        s.tauxTVA[i] = FormaterNombre(c.Taux, "#0.00");
        s.comptes[i] = compteCourt(ctx, c.CompteG);
    }
    s.comptes[10] = compteCourt(ctx, d.CompteClients);
    s.secteurs[5] = codeTable(ctx.TableSecteurs, d.SecteurClients);
    s.journaux[5] = codeJournal(ctx, d.JournalVentes);
    s.journaux[6] = codeJournal(ctx, a.Journaux[3]);
    s.comptes[17] = compteCourt(ctx, a.Comptes[6]);
    s.secteurs[12] = codeTable(ctx.TableSecteurs, a.Secteurs[6]);
    s.typeClient = rt(d.TypeClientDefaut);
    s.typeFactures = rt(d.TypeFactureDefaut);
    s.typeCommandes = rt(d.TypeCommandeDefaut);
    s.exportPDF = d.ExportPDF == "O";
    s.couleurFond = d.CouleurFond;
    s.couleurTexte = d.CouleurTexte;
    // The account look-ups above return texts and not errors, so a read that failed among them
    // only comes out here. The caller must not use `s` when this returns an error.
    return veille.echec();
}

std::optional<RefusConfiguration> AppliquerConfiguration(const Contexte& ctx, SaisieConfiguration& s,
                                                         Enr_DossierCommercial& d, Enr_ConfigAssociation& a)
{
    using C = ChampConfiguration;
    // 1. Five distinct VAT codes (two empty ones are equal too).
    for (int j = 1; j < 5; ++j)
        for (int i = 0; i < j; ++i)
            if (rt(s.codesTVA[std::size_t(i)]) == rt(s.codesTVA[std::size_t(j)])) return RefusConfiguration{4, 76, C::CodeTVA, j};
    // 2. Rates from 0 to 90.
    for (std::size_t i = 0; i < 5; ++i) {
        if (!EstNumerique(s.tauxTVA[i])) return RefusConfiguration{4, 200, C::TauxTVA, int(i)};
        // The rate is rounded to hundredths before the range is tested, so the value checked is
        // the value stored: 90.004 becomes 90.00 and passes, 90.006 becomes 90.01 and is refused.
        const double taux = ValeurArrondie(LireMontant(s.tauxTVA[i]), 0.01);
        if (taux < 0 || taux > 90) return RefusConfiguration{4, 75, C::TauxTVA, int(i)};
        d.CodesTVA[i].Code = ajusterTexte(s.codesTVA[i], 5);
        d.CodesTVA[i].Taux = taux;
    }
    // 3. Accounts.
    std::array<int16_t, 18> comptes{};
    for (std::size_t n = 0; n < 18; ++n) {
        // Two failures are told apart: a chart that could not be read travels in `lecture` with
        // message 0, while an account that does not exist comes back as record 0 and gets the
        // message of its kind.
        if (Resultat r = IndexCompteGSaisi(ctx, rt(s.comptes[n]), comptes[n]))
            return RefusConfiguration{ongletCompte(int(n)), 0, C::Compte, int(n), r};
        if (comptes[n] == 0) return RefusConfiguration{ongletCompte(int(n)), kMsgCompteGInconnu, C::Compte, int(n)};
    }
    for (std::size_t i = 0; i < 5; ++i) {
        d.CodesTVA[i].CompteG = comptes[i];
        d.ModesReglement[i].Compte = comptes[5 + i];
    }
    d.CompteClients = comptes[10];
    for (std::size_t k = 0; k < 6; ++k) a.Comptes[2 * k + 1] = comptes[11 + k];
    a.Comptes[6] = comptes[17];
    // 4. Sectors.
    std::array<int16_t, 13> secteurs{};
    for (std::size_t n = 0; n < 13; ++n) {
        secteurs[n] = IndexSecteur(ctx, rt(s.secteurs[n]));
        if (secteurs[n] == 0) return RefusConfiguration{ongletSecteur(int(n)), 12, C::Secteur, int(n)};
    }
    for (std::size_t i = 0; i < 5; ++i) d.ModesReglement[i].Secteur = secteurs[i];
    d.SecteurClients = secteurs[5];
    for (std::size_t k = 0; k < 6; ++k) a.Secteurs[2 * k + 1] = secteurs[6 + k];
    a.Secteurs[6] = secteurs[12];
    // 5. Journals.
    std::array<int16_t, 7> journaux{};
    for (std::size_t n = 0; n < 7; ++n) {
        journaux[n] = IndexJournal(ctx, rt(s.journaux[n]));
        if (journaux[n] == 0) return RefusConfiguration{ongletJournal(int(n)), 36, C::Journal, int(n)};
    }
    for (std::size_t i = 0; i < 5; ++i) {
        d.ModesReglement[i].Journal = journaux[i];
        d.ModesReglement[i].Libelle = ajusterTexte(s.libellesReglement[i], 12);
    }
    d.JournalVentes = journaux[5];
    a.Journaux[3] = journaux[6];
    // 6. Footer note: two lines at most (a final line break makes a third).
    {
        // Blanks and tabs at the end are dropped from a copy, so the note itself is saved as
        // typed. "a\nb" has one break and passes; "a\nb\n" has two and is refused.
        std::string note = s.notePied;
        while (!note.empty() && (note.back() == ' ' || note.back() == '\t')) note.pop_back();
        std::size_t sauts = 0;
        for (char c : note) sauts += c == '\n';
        if (sauts > 1) return RefusConfiguration{0, 60, C::NotePied, 0};
    }
    // 7. Default amounts.
    for (std::size_t k = 0; k < 6; ++k) {
        if (!EstNumerique(s.montants[k])) return RefusConfiguration{2, 13, C::Montant, int(k)};
        const double m = LireMontant(s.montants[k]);
        if (m > 999999999.99) return RefusConfiguration{2, 13, C::Montant, int(k)};
        a.MontantsDefaut[k] = m;
    }
    // 8. Analytic accounts (blank: none).
    for (std::size_t k = 0; k < 6; ++k) {
        const std::string ref = rt(s.analytiques[k]);
        int16_t i = 0;
        if (Resultat r = IndexCompteA(ctx, ref, i)) return RefusConfiguration{2, 0, C::CompteA, int(k), r};
        if (!ref.empty() && i == 0) return RefusConfiguration{2, 9, C::CompteA, int(k)};
        a.Analytiques[k] = i;
    }
    // 9. Identity, flags and document types.
    d.Nom = ajusterTexte(s.nom, 40);
    d.Adresse1 = ajusterTexte(s.adresse1, 40);
    d.Adresse2 = ajusterTexte(s.adresse2, 40);
    d.Adresse3 = ajusterTexte(s.adresse3, 40);
    d.RC = ajusterTexte(s.rc, 25);
    d.NumeroTVA = ajusterTexte(s.numeroTVA, 20);
    d.SIRET = ajusterTexte(s.siret, 19);
    d.APE = ajusterTexte(s.ape, 5);
    d.Telephone = ajusterTexte(s.telephone, 15);
    d.Fax = ajusterTexte(s.fax, 15);
    d.Commentaire = ajusterTexte(s.commentaire, 40);
    d.ExportPDF = s.exportPDF ? "O" : "N";
    d.ImprimerEntete = s.imprimerEntete ? "O" : "N";
    d.CouleurFond = s.couleurFond;
    d.CouleurTexte = s.couleurTexte;
    const std::string code = d.Code;
    // The defaults go into `s` as well as into the record, so the window can show them: an empty
    // customer type in dossier "A1" becomes "CLIENT A1".
    if (rt(s.typeClient).empty()) s.typeClient = "CLIENT " + code;
    if (rt(s.typeFactures).empty()) s.typeFactures = "FACTURE " + code;
    if (s.typeCommandes.empty()) s.typeCommandes = "COMMANDE " + code;
    d.TypeClientDefaut = ajusterTexte(s.typeClient, 15);
    d.TypeFactureDefaut = ajusterTexte(s.typeFactures, 22);
    d.TypeCommandeDefaut = ajusterTexte(s.typeCommandes, 22);
    // 12. Association settings.
    a.NomComplet = ajusterTexte(s.nomComplet, 70);
    a.Courriel = ajusterTexte(s.courriel, 45);
    a.SiteInternet = ajusterTexte(s.siteInternet, 45);
    a.Signataire = ajusterTexte(s.signataire, 48);
    // These four strings are built by appending, a 90-character stretch or one letter for each
    // kind, and must start empty. The padding keeps object line k at 90 * k, where
    // LireConfiguration looks for it, even when an earlier line is blank.
    a.ObjetSocial.clear();
    a.ObjetEnGras.clear();
    a.ReglementImmediat.clear();
    a.BaseRecuFiscal.clear();
    for (std::size_t k = 0; k < 6; ++k) {
        a.ObjetSocial += ajusterTexte(s.objet[k], 90);
        a.ObjetEnGras += s.objetEnGras[k] ? 'O' : 'N';
        a.LibellesTypes[k] = ajusterTexte(s.libellesTypes[k], 22);
        a.ReglementImmediat += s.reglementImmediat[k] ? 'O' : 'N';
        a.BaseRecuFiscal += s.recuFiscal[k] ? 'O' : 'N';
    }
    a.TypesReglement.clear();
    for (std::size_t i = 0; i < 5; ++i)
        a.TypesReglement += (s.typesReglement[i] == 'C' || s.typesReglement[i] == 'E') ? s.typesReglement[i] : 'A';
    return std::nullopt;
}

Resultat EnregistrerConfiguration(Contexte& ctx, const Enr_DossierCommercial& d, const Enr_ConfigAssociation& a,
                                  const std::string& notePied)
{
    // The note is turned into the bytes of its file before the first write. A CR already present
    // is dropped so that the CR LF added to each line does not double it. An empty note still
    // gives one empty line, because the loop runs once when `debut` and the size are both 0;
    // LireConfiguration removes such lines at the end when it reads them.
    std::string octets;
    std::size_t debut = 0;
    while (debut <= notePied.size()) {
        std::size_t fin = notePied.find('\n', debut);
        if (fin == std::string::npos) fin = notePied.size();
        std::string ligne = notePied.substr(debut, fin - debut);
        if (!ligne.empty() && ligne.back() == '\r') ligne.pop_back();
        octets += utf8VersCp1252(ligne) + "\r\n";
        debut = fin + 1;
    }
    // The commercial dossier, the footer note and the association settings
    // are one group of writes: a save stopped or refused half-way leaves the
    // settings as they were, on disk and in memory.
    GardeEcritures garde(ctx);
    if (Resultat r = OuvrirFichier(ctx, Fic_DossiersCommerciaux)) return r;
    Resultat r = ctx.fichier(Fic_DossiersCommerciaux).ecrire(ctx.NumeroDossierCommercial, d);
    FermerFichier(ctx, Fic_DossiersCommerciaux);
    if (r) return r;
    // The note is replaced as a whole through its path and not record by record, so the registry's
    // handle on it is closed first.
    FermerFichier(ctx, Fic_NotePiedDeFacture);
    if (Resultat e = EcrireFichierEntier(ctx, CheminFichier(ctx, Fic_NotePiedDeFacture), octets)) return e;
    if (Resultat e = OuvrirFichier(ctx, Fic_ConfigAssociation)) return e;
    r = ctx.fichier(Fic_ConfigAssociation).ecrire(1, a);
    FermerFichier(ctx, Fic_ConfigAssociation);
    if (!r) r = garde.valider();
    if (r) return r;
    // Reached only after valider() has succeeded; copying earlier would leave memory ahead of the
    // disk when a save fails.
    ctx.DossierCommercialCourant = d;
    ctx.ConfigAssociationCourante = a;
    return std::nullopt;
}
