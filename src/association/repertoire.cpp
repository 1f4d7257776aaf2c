/*
 * Searches the customer file for a directory, turns the records found into display texts, export
 * rows and e-mail addresses, and keeps the label sheet format with the place of each label. The
 * searches read the records in blocks and fill a list of numbers with decoded records; those on
 * pieces or fees first gather customer numbers from other files, then pass over the customers.
 * Files are opened and closed within each operation, also on the failure paths. A Resultat that
 * tests true is a failure and std::nullopt is success, hence the "if (Resultat r = ...) return r"
 * pattern.
 */
#include "association/repertoire.h"

#include "common/dates.h"
#include "common/motif_mots.h"
#include "common/texte.h"
#include "ledger/comptes.h"
#include "parties/clients.h"
#include "parties/recherche_tiers.h"
#include "storage/catalogues.h"
#include "storage/contexte.h"
#include "storage/enr_don_cotisation.h"
#include "storage/enr_piece_vente.h"
#include "storage/export_texte.h"
#include "storage/fichier_donnees.h"
#include "storage/registre.h"

#include <algorithm>
#include <cmath>
#include <functional>
#include <set>

namespace fs = std::filesystem;

// ---- label sheet ----

Resultat LireFormatEtiquette(Contexte& ctx, Enr_FormatEtiquette& format)
{
    if (Resultat r = OuvrirFichier(ctx, Fic_FormatEtiquettes)) return r;
    const FichierDonnees& f = ctx.fichier(Fic_FormatEtiquettes);
    int64_t n = 0;
    // n stays 0 when the count fails, so both steps below also test r: the default format is for a
    // file known to be empty, not for one that could not be read.
    Resultat r = f.nombre(n);
    if (!r && n >= 1) r = f.lire(1, format);
    if (!r && n < 1) InitialiserFormatEtiquette(format);
    FermerFichier(ctx, Fic_FormatEtiquettes);
    return r;
}

// The format is always record 1, the one LireFormatEtiquette reads back. Nothing is checked here,
// so the caller runs VerifierFormatEtiquette first.
Resultat EcrireFormatEtiquette(Contexte& ctx, const Enr_FormatEtiquette& format)
{
    if (Resultat r = OuvrirFichier(ctx, Fic_FormatEtiquettes)) return r;
    Resultat r = ctx.fichier(Fic_FormatEtiquettes).ecrire(1, format);
    FermerFichier(ctx, Fic_FormatEtiquettes);
    return r;
}

// Returns the first refusal found: message number, index of the box at fault (-1 when the sheet as
// a whole is too large) and a text for the message. The indexes follow the box order of
// FormatEtiquetteDeSaisie, so the two must change together.
std::optional<RefusFormatEtiquette> VerifierFormatEtiquette(const Enr_FormatEtiquette& f)
{
    if (f.TaillePolice > 12 || f.TaillePolice < 8) return RefusFormatEtiquette{124, 8, {}};
    if (f.Largeur < 60) return RefusFormatEtiquette{125, 0, {}};
    if (f.Hauteur < 30) return RefusFormatEtiquette{126, 1, {}};
    // There is one gap fewer than there are labels. Three labels of 70 with gaps of 2 and a left
    // margin of 0 take 0 + 210 + 4 = 214, which passes the limit of 215; gaps of 3 give 216 and
    // are refused.
    const double largeur = f.MargeGauche + f.Largeur * f.ParLigne + f.EcartHorizontal * (f.ParLigne - 1);
    const double hauteur = f.MargeHaut + f.Hauteur * f.ParColonne + f.EcartVertical * (f.ParColonne - 1);
    if (largeur > 215 || hauteur > 302) return RefusFormatEtiquette{127, -1, {}};
    // With 3 labels across and 8 down the first label may be 1 to 24, and "24" goes into the
    // message. A count of 0 across or down gives 0 places, so no first label is accepted.
    const int parFeuille = int(f.ParLigne) * int(f.ParColonne);
    if (f.PremiereEtiquette <= 0 || f.PremiereEtiquette > parFeuille)
        return RefusFormatEtiquette{kDebutMessagesHP2 + 160, 9, std::to_string(parFeuille)};
    return std::nullopt;
}

// Fills the format from the ten boxes, stopping at the first one that is not numeric. The format
// is written as the boxes are read, so after a refusal it may hold a mix of old and new values and
// must not be saved.
std::optional<RefusFormatEtiquette> FormatEtiquetteDeSaisie(const std::array<std::string, 10>& boites,
                                                            Enr_FormatEtiquette& f)
{
    // Boxes 0 to 5 are the sizes and 6 to 9 the counts. This order is shared with
    // SaisieDeFormatEtiquette and with the box indexes of the refusals.
    double* tailles[6] = {&f.Largeur, &f.Hauteur, &f.MargeGauche, &f.MargeHaut, &f.EcartHorizontal, &f.EcartVertical};
    int16_t* comptes[4] = {&f.ParLigne, &f.ParColonne, &f.TaillePolice, &f.PremiereEtiquette};
    for (int k = 0; k < 10; ++k) {
        if (!EstNumerique(boites[std::size_t(k)])) return RefusFormatEtiquette{200, k, {}};
        const double v = LireMontant(sansBlancs(boites[std::size_t(k)]));
        // A minus sign on a size is dropped, while counts keep theirs and are left to the final
        // check. Counts are rounded, then held to the 16-bit range before the cast, so that 40000
        // becomes 32767 and does not wrap to a negative number.
        if (k < 6) *tailles[k] = std::abs(v);
        else *comptes[k - 6] = static_cast<int16_t>(std::clamp(ArrondiPair(v), -32768, 32767));
    }
    return VerifierFormatEtiquette(f);
}

// The inverse of FormatEtiquetteDeSaisie, in the same box order. Sizes are shown with one decimal,
// so a finer stored value comes back rounded once the boxes are read again.
std::array<std::string, 10> SaisieDeFormatEtiquette(const Enr_FormatEtiquette& f)
{
    return {FormaterNombre(f.Largeur, "##0.0"),         FormaterNombre(f.Hauteur, "##0.0"),
            FormaterNombre(f.MargeGauche, "##0.0"),     FormaterNombre(f.MargeHaut, "##0.0"),
            FormaterNombre(f.EcartHorizontal, "##0.0"), FormaterNombre(f.EcartVertical, "##0.0"),
            FormaterNombre(f.ParLigne, "#0"),           FormaterNombre(f.ParColonne, "#0"),
            FormaterNombre(f.TaillePolice, "#0"),       FormaterNombre(f.PremiereEtiquette, "#0")};
}

// Under the default rounding mode halves go to the even neighbour: 2.5 gives 2 and 3.5 gives 4.
int ArrondiPair(double valeur) { return static_cast<int>(std::nearbyint(valeur)); }

std::vector<PlaceEtiquette> PlacerEtiquettes(const Enr_FormatEtiquette& f, int nombre)
{
    std::vector<PlaceEtiquette> places;
    // The counts are raised to at least 1 and the first place is held within the sheet, so even an
    // unchecked format cannot cause a division by zero below or a place off the grid.
    const int parLigne = std::max<int>(1, f.ParLigne);
    const int parFeuille = std::max(1, parLigne * std::max<int>(1, f.ParColonne));
    int p = std::clamp<int>(f.PremiereEtiquette, 1, parFeuille);
    int page = 1;
    for (int i = 0; i < nombre; ++i) {
        // The sheet is full: the next label starts a new page (never one
        // after the last label of the run).
        if (p > parFeuille) {
            p = 1;
            ++page;
        }
        // Places run left to right, then down, counted from 1. With 3 across, place 23 is column 1
        // and row 7, both from 0; with no left margin or gap and a width of 70, its x is 4 + 70 =
        // 74. The 4 sets the text in from the label's edges.
        const int c = (p - 1) % parLigne, r = (p - 1) / parLigne;
        places.push_back({page, p, ArrondiPair(f.MargeGauche + 4 + c * (f.Largeur + f.EcartHorizontal)),
                          ArrondiPair(f.MargeHaut + 4 + r * (f.Hauteur + f.EcartVertical))});
        ++p;
    }
    return places;
}

// ---- searches ----

namespace {

constexpr std::size_t kLongueurClient = Disposition<Enr_Client>::taille;
constexpr int64_t kBloc = 256;

// Reads the customers block by block and hands each raw block to `traiter`.
Resultat parcourirClients(Contexte& ctx, const std::function<void(const char*, int64_t, int64_t)>& traiter)
{
    if (Resultat r = OuvrirFichier(ctx, Fic_Clients)) return r;
    const FichierDonnees& fichier = ctx.fichier(Fic_Clients);
    const int64_t total = ctx.NombreClients;
    std::string bloc;
    Resultat r;
    for (int64_t premier = 1; premier <= total && !r; premier += kBloc) {
        // The last block is cut to what remains: 600 customers are read as 256 from record 1, 256
        // from 257 and 88 from 513.
        const int64_t n = std::min(kBloc, total - premier + 1);
        if ((r = fichier.lireBloc(premier, n, bloc))) break;
        // The block's buffer is reused by the next read, so the callback must decode or copy what
        // it wants to keep before it returns.
        traiter(bloc.data(), n, premier);
    }
    FermerFichier(ctx, Fic_Clients);
    return r;
}

// The customers that `garder` retains, decoded, in record order.
Resultat retenir(Contexte& ctx, bool avecHorsListes, const std::function<bool(int64_t, const Enr_Client&)>& garder,
                 std::vector<FicheRepertoire>& fiches)
{
    fiches.clear();
    return parcourirClients(ctx, [&](const char* bloc, int64_t n, int64_t premier) {
        for (int64_t i = 0; i < n; ++i) {
            const char* f = bloc + std::size_t(i) * kLongueurClient;
            // The flag is tested on the raw bytes, before decoding, so records kept off the lists
            // cost no decoding and never reach garder.
            if (f[OffsetClient::HorsListes] == 'O' && !avecHorsListes) continue;
            Enr_Client c = lire<Enr_Client>(std::string_view(f, kLongueurClient));
            if (!garder(premier + i, c)) continue;
            fiches.push_back({static_cast<int16_t>(premier + i), std::move(c)});
        }
    });
}

// Bounds of a period typed as two dates (blank: open); reversed bounds swapped.
void bornes(std::string_view du, std::string_view au, int32_t& debut, int32_t& fin)
{
    // An open bound becomes the lowest or highest key, so comparisons need no special case. The
    // swap therefore matters when both dates are typed in reverse.
    debut = droiteSansBlancs(du).empty() ? 0 : CleDate(du);
    fin = droiteSansBlancs(au).empty() ? INT32_MAX : CleDate(au);
    if (debut > fin) std::swap(debut, fin);
}

} // namespace

Resultat RepertoireParExtrait(Contexte& ctx, std::string_view extrait, bool avecHorsListes,
                              std::vector<FicheRepertoire>& fiches)
{
    fiches.clear();
    const MotifMots motif(droiteSansBlancs(extrait));
    std::vector<LigneTiers> lignes;
    return parcourirClients(ctx, [&](const char* bloc, int64_t n, int64_t premier) {
        // Emptied for each block, because the offset below is taken from this block's first
        // record: customer 300 in the block starting at 257 is record 43 of the buffer.
        lignes.clear();
        FiltrerTiers(motif, bloc, n, premier, avecHorsListes, lignes);
        for (const LigneTiers& l : lignes) {
            const char* f = bloc + std::size_t(l.numero - premier) * kLongueurClient;
            fiches.push_back({l.numero, lire<Enr_Client>(std::string_view(f, kLongueurClient))});
        }
    });
}

Resultat RepertoireParQualite(Contexte& ctx, std::string_view qualite, std::string_view date, bool avecHorsListes,
                              std::vector<FicheRepertoire>& fiches)
{
    // The quality must match exactly once trailing blanks are removed. A blank one therefore finds
    // the customers who have none.
    const std::string q = droiteSansBlancs(qualite);
    const bool avecDate = !droiteSansBlancs(date).empty();
    const int32_t cle = avecDate ? CleDate(date) : 0;
    return retenir(ctx, avecHorsListes, [&](int64_t, const Enr_Client& c) {
        if (droiteSansBlancs(c.Qualite) != q) return false;
        if (!avecDate) return true;
        // Without a date the quality alone decides. With one, the customer's own period must
        // contain it, both ends included, and a blank start or end leaves that side open.
        const int32_t du = droiteSansBlancs(c.QualiteDu).empty() ? 0 : CleDate(c.QualiteDu);
        const int32_t au = droiteSansBlancs(c.QualiteAu).empty() ? 1791231 : CleDate(c.QualiteAu);
        return du <= cle && cle <= au;
    }, fiches);
}

Resultat RepertoireParType(Contexte& ctx, std::string_view type, bool avecHorsListes,
                           std::vector<FicheRepertoire>& fiches)
{
    const std::string t = droiteSansBlancs(type);
    return retenir(ctx, avecHorsListes,
                   [&](int64_t, const Enr_Client& c) { return droiteSansBlancs(c.TypeClient) == t; }, fiches);
}

Resultat RepertoireParArticle(Contexte& ctx, int16_t article, bool commandes, std::string_view du, std::string_view au,
                              bool avecHorsListes, std::vector<FicheRepertoire>& fiches)
{
    fiches.clear();
    int32_t debut = 0, fin = 0;
    bornes(du, au, debut, fin);
    // The customer count is taken first because it sizes the totals and bounds the customer
    // numbers accepted from the pieces.
    if (Resultat r = OuvrirFichier(ctx, Fic_Clients)) return r;
    const int nombreClients = ctx.NombreClients;
    FermerFichier(ctx, Fic_Clients);
    const int entetes = commandes ? Fic_Commandes : Fic_Factures;
    const int fichierLignes = commandes ? Fic_LignesCommandes : Fic_LignesFactures;
    if (Resultat r = OuvrirFichier(ctx, entetes)) return r;
    if (Resultat r = OuvrirFichier(ctx, fichierLignes)) {
        FermerFichier(ctx, entetes);
        return r;
    }
    // One running total per customer, indexed by record number; slot 0 is unused.
    std::vector<double> quantites(std::size_t(nombreClients) + 1, 0.0);
    const int64_t n = NombreEnregistrements(ctx, entetes);
    const FichierDonnees& lignes = ctx.fichier(fichierLignes);
    int64_t nombreLignes = 0;
    std::string tout, blocLignes;
    constexpr std::size_t tl = Disposition<Enr_LignePieceVente>::taille;
    Resultat r = lignes.nombre(nombreLignes);
    if (!r && n > 0) r = ctx.fichier(entetes).lireBloc(1, n, tout);
    for (int64_t i = 1; i <= n && !r; ++i) {
        constexpr std::size_t te = Disposition<Enr_PieceVente>::taille;
        const Enr_PieceVente p = lire<Enr_PieceVente>(std::string_view(tout.data() + std::size_t(i - 1) * te, te));
        // A piece whose customer is outside the file is skipped; its number would index past the
        // totals.
        if (p.Client < 1 || p.Client > nombreClients) continue;
        const int32_t cle = CleDate(p.Date);
        if (cle < debut || cle > fin) continue;
        // The line range stored in the piece is cut to the lines that exist. A piece with no
        // lines, or with a range wholly outside the file, ends up reversed and is skipped.
        const int64_t premiere = std::max<int64_t>(1, p.PremiereLigne);
        const int64_t derniere = std::min<int64_t>(p.DerniereLigne, nombreLignes);
        if (derniere < premiere) continue;
        if ((r = lignes.lireBloc(premiere, derniere - premiere + 1, blocLignes))) break;
        for (int64_t k = 0; k <= derniere - premiere; ++k) {
            const Enr_LignePieceVente l =
                lire<Enr_LignePieceVente>(std::string_view(blocLignes.data() + std::size_t(k) * tl, tl));
            if (l.Article == article) quantites[std::size_t(p.Client)] += l.Quantite;
        }
    }
    // Both files are closed before r is tested, so a read failure inside the loop leaves neither
    // open.
    FermerFichier(ctx, entetes);
    FermerFichier(ctx, fichierLignes);
    if (r) return r;
    return retenir(ctx, avecHorsListes,
                   [&](int64_t numero, const Enr_Client&) {
                       // The net quantity decides: 3 bought and 3 returned on a negative line
                       // total 0, and the customer is left out. The size test covers customers
                       // added after the count was taken, since the file was closed in between.
                       return numero < int64_t(quantites.size()) && quantites[std::size_t(numero)] > 0.0;
                   },
                   fiches);
}

Resultat RepertoireParCotisation(Contexte& ctx, std::string_view libelle, std::string_view du, std::string_view au,
                                 bool avecHorsListes, std::vector<FicheRepertoire>& fiches)
{
    fiches.clear();
    int32_t debut = 0, fin = 0;
    bornes(du, au, debut, fin);
    if (Resultat r = OuvrirFichier(ctx, Fic_DonsCotisations)) return r;
    const int64_t n = ctx.NombreCotisations;
    std::string tout;
    Resultat r = n > 0 ? ctx.fichier(Fic_DonsCotisations).lireBloc(1, n, tout) : Resultat{};
    FermerFichier(ctx, Fic_DonsCotisations);
    if (r) return r;
    constexpr std::size_t t = Disposition<Enr_DonCotisation>::taille;
    // In the order of the fees, each person once.
    std::vector<int16_t> ordre;
    std::set<int16_t> vus;
    for (int64_t i = 1; i <= n; ++i) {
        const Enr_DonCotisation d = lire<Enr_DonCotisation>(std::string_view(tout.data() + std::size_t(i - 1) * t, t));
        // A record without a period end is not matched, even when both dates are left open. For
        // the others it is the end of the period, not its start, that must fall between the
        // bounds.
        if (d.PeriodeFin == 0.0) continue;
        const int32_t cle = CleDate(SerieVersDateCourte(d.PeriodeFin));
        if (cle < debut || cle > fin || !TextesEgaux(d.Libelle, libelle)) continue;
        // The set drops repeats and the vector keeps the order of first appearance: fees of
        // customers 7, 3 and 7 give 7 then 3.
        if (vus.insert(d.Client).second) ordre.push_back(d.Client);
    }
    std::vector<FicheRepertoire> tous;
    if (Resultat r2 = retenir(ctx, avecHorsListes,
                              [&](int64_t numero, const Enr_Client&) { return vus.count(int16_t(numero)) > 0; }, tous))
        return r2;
    // retenir returns record order, so the records are put back in fee order here. Moving them out
    // is sound because each number occurs once in ordre. Customers kept off the lists are absent
    // from tous and simply drop out.
    for (const int16_t c : ordre)
        for (FicheRepertoire& f : tous)
            if (f.numero == c) fiches.push_back(std::move(f));
    return std::nullopt;
}

// ---- rows ----

IconeCivilite IconeDeCivilite(std::string_view civilite)
{
    // Decided on letters, whatever the case: "M." has an M and no E and gives Homme, "Mme" has
    // both and gives Femme, "Dr" has no M and gives no icon.
    const std::string c = Majuscules(civilite);
    if (c.find('M') == std::string::npos) return IconeCivilite::Aucune;
    return c.find('E') != std::string::npos ? IconeCivilite::Femme : IconeCivilite::Homme;
}

namespace {

// Appends `morceau` after a line break when the text so far is not blank.
void joindre(std::string& texte, const std::string& morceau)
{
    if (!droiteSansBlancs(texte).empty()) texte += "\r\n";
    texte += morceau;
}

// Null characters of older records read as blanks.
std::string net(std::string_view s)
{
    std::string t(s);
    std::replace(t.begin(), t.end(), '\0', ' ');
    return droiteSansBlancs(t);
}

} // namespace

TextesRepertoire TextesLigneRepertoire(const Enr_Client& c, bool correspondance, double aujourdhui)
{
    TextesRepertoire t;
    t.code = droiteSansBlancs(c.Code);
    // The flag switches title, name and address together to the delivery fields. Nothing falls
    // back to the main address when those are blank.
    const std::string& civilite = correspondance ? c.CiviliteLivraison : c.Civilite;
    const std::string& nom = correspondance ? c.NomLivraison : c.Nom;
    const std::string* lignes[3] = {correspondance ? &c.Adresse1Livraison : &c.Adresse1,
                                    correspondance ? &c.Adresse2Livraison : &c.Adresse2,
                                    correspondance ? &c.Adresse3Livraison : &c.Adresse3};
    t.icone = IconeDeCivilite(civilite);
    const std::string civ = droiteSansBlancs(civilite);
    t.nom = civ.empty() ? droiteSansBlancs(nom) : civ + " " + droiteSansBlancs(nom);
    t.adresse = droiteSansBlancs(*lignes[0]);
    // Blank lines are skipped, and joindre adds a break only after existing text, so an address
    // with just its third line filled shows no empty lines.
    for (int k = 1; k < 3; ++k)
        if (!droiteSansBlancs(*lignes[k]).empty()) joindre(t.adresse, droiteSansBlancs(*lignes[k]));
    static const char* const kTitres[3] = {"Tél. : ", "Fax : ", "Port. : "};
    for (int k = 0; k < 3; ++k) {
        const std::string tel = TelephoneClient(c, k);
        if (!tel.empty()) joindre(t.contacts, kTitres[k] + tel);
    }
    if (!droiteSansBlancs(c.Courriel).empty()) joindre(t.contacts, "E-mail : " + droiteSansBlancs(c.Courriel));
    if (c.DateNaissance != 0.0) joindre(t.autres, TexteDateNaissance(c.DateNaissance, aujourdhui));
    // The quality and its dates go through net, so null characters left in them count as blanks
    // and do not produce an empty "du" or "jusqu'au".
    std::string qualite = net(c.Qualite);
    if (!net(c.QualiteDu).empty()) qualite += " du " + net(c.QualiteDu);
    if (!net(c.QualiteAu).empty()) qualite += " jusqu'au " + net(c.QualiteAu);
    if (!droiteSansBlancs(qualite).empty()) joindre(t.autres, qualite);
    for (int k = 1; k <= 3; ++k) {
        const std::string ligne = LigneAdresse(k, c);
        if (!ligne.empty()) joindre(t.autres, ligne);
    }
    return t;
}

// ---- extract and e-mail ----

std::string LigneExtraitRepertoire(const Enr_Client& c)
{
    std::string l;
    // The TAB is written even for an empty text, so that each value stays in its column. Twenty
    // columns come before the three other texts.
    const auto champ = [&l](std::string_view texte) {
        l += droiteSansBlancs(texte);
        l += '\t';
    };
    for (const std::string* s : {&c.Code, &c.TypeClient, &c.Qualite, &c.QualiteDu, &c.QualiteAu, &c.Civilite, &c.Nom,
                                 &c.Adresse1, &c.Adresse2, &c.Adresse3, &c.CiviliteLivraison, &c.NomLivraison,
                                 &c.Adresse1Livraison, &c.Adresse2Livraison, &c.Adresse3Livraison})
        champ(net(*s));
    for (int k = 0; k < 3; ++k) champ(TelephoneClient(c, k));
    champ(c.Courriel);
    champ(TexteDateComplete(c.DateNaissance));
    // The three other texts are stored already separated by TAB.
    l += droiteSansBlancs(c.Autres);
    l += "\r\n";
    return l;
}

namespace {

// The customer records of these codes, in order; codes no longer found left out.
Resultat fichesDesCodes(Contexte& ctx, const std::vector<std::string>& codes, std::vector<Enr_Client>& clients)
{
    clients.clear();
    for (const std::string& code : codes) {
        int16_t n = 0;
        if (Resultat r = TrouverClient(ctx, code, n)) return r;
        // An unknown code is no failure, so the result can be shorter than the list of codes. A
        // code given twice yields its record twice.
        if (n <= 0) continue;
        Enr_Client c;
        if (Resultat r = LireClient(ctx, n, c)) return r;
        clients.push_back(std::move(c));
    }
    return std::nullopt;
}

} // namespace

Resultat ExporterRepertoire(Contexte& ctx, const std::vector<std::string>& codes, fs::path& chemin)
{
    std::vector<Enr_Client> clients;
    if (Resultat r = fichesDesCodes(ctx, codes, clients)) return r;
    std::string texte;
    // Message 48 opens the export, ahead of the customer rows; if it cannot be read, nothing is
    // written.
    if (Resultat r = TexteMessage(ctx, 48, "", "", texte)) return r;
    texte = droiteSansBlancs(texte);
    for (const Enr_Client& c : clients) texte += LigneExtraitRepertoire(c);
    return EcrireExportTexte(DossierExportsTexte(ctx), "Extrait repertoire", texte, chemin);
}

Resultat CourrielsRepertoire(Contexte& ctx, const std::vector<std::string>& codes, std::vector<std::string>& adresses)
{
    adresses.clear();
    std::vector<Enr_Client> clients;
    if (Resultat r = fichesDesCodes(ctx, codes, clients)) return r;
    for (const Enr_Client& c : clients) {
        // Customers without an address are passed over, and an address shared by two customers is
        // returned twice.
        const std::string a = droiteSansBlancs(c.Courriel);
        if (!a.empty()) adresses.push_back(a);
    }
    return std::nullopt;
}
