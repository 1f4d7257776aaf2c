/*
 * Tax receipts are listed, saved, deleted, generated in series and described here. The link
 * between a gift and its receipt is held on the gift: RecuFiscal in a donation or payment record
 * is the receipt number, and 0 means the gift is free. ctx.NombreRecusFiscaux is the shared
 * counter, and a number one past it stands for a new receipt. ListerElementsRecu gives the rows
 * whose marks EnregistrerRecu turns into links; ListerSerieRecus gives the rows from which
 * GenererSerieRecus makes one receipt per chosen customer. The three operations that write hold a
 * GardeEcritures and end with valider(), so an early return on error never reaches validation.
 */
#include "association/recus_fiscaux.h"

#include "association/fichier_temporaire.h"
#include "common/dates.h"
#include "common/texte.h"
#include "storage/catalogues.h"
#include "storage/contexte.h"
#include "storage/enr_client.h"
#include "storage/enr_don_cotisation.h"
#include "storage/enr_reglement.h"
#include "storage/fichier_donnees.h"
#include "storage/registre.h"
#include "storage/textes_dossier.h"
#include "storage/transaction_fichiers.h"

#include <algorithm>
#include <bit>
#include <cstring>
#include <set>
#include <unordered_map>

namespace {

// Records 1..n of an open file, decoded.
template <Enregistrement T>
Resultat lireTous(const FichierDonnees& fichier, std::vector<T>& enregistrements)
{
    enregistrements.clear();
    int64_t n = 0;
    if (Resultat r = fichier.nombre(n)) return r;
    // An empty file is no error: the vector, cleared above, stays empty.
    if (n <= 0) return std::nullopt;
    std::string octets;
    if (Resultat r = fichier.lireBloc(1, n, octets)) return r;
    constexpr std::size_t t = Disposition<T>::taille;
    enregistrements.reserve(std::size_t(n));
    // Element i comes from record i + 1. The callers rely on this shift whenever they turn an
    // index into a record number or back.
    for (std::size_t i = 0; i < std::size_t(n); ++i)
        enregistrements.push_back(lire<T>(std::string_view(octets).substr(i * t, t)));
    return std::nullopt;
}

// Both bounds are included. The keys compare as plain integers because the year weighs more than
// the month and the month more than the day.
bool dansPeriode(const PeriodeRecu& p, int32_t cle) { return p.cleDu <= cle && cle <= p.cleAu; }

// CleDate of SerieVersDateCourte(serie), computed without the text: the
// short text keeps two digits of the year, its key puts them back in the
// century the pivot gives.
int32_t cleDateSerie(double serie)
{
    int j, m, a;
    SerieVersJourMoisAn(serie, j, m, a);
    // The double modulo keeps the result in 0 to 99 even for a negative year: -1 gives 99, and
    // 1999 gives 99 too.
    const int deuxChiffres = ((a % 100) + 100) % 100;
    // Years under the pivot get 100 more so that they sort after the others: if 5 is under
    // kAnneePivot it becomes 105, which is greater than 99.
    const int y = deuxChiffres >= kAnneePivot ? deuxChiffres : deuxChiffres + 100;
    // Day in the units, month in the hundreds, year from the ten thousands: 31 December with y =
    // 105 gives 1051231.
    return j % 100 + 100 * (m % 100) + 10000 * y;
}

// Payments hold their date as a serial number and donations as text; this brings a payment to the
// same key as CleDate, so that one period test serves both.
int32_t cleVersement(const Enr_Versement& v) { return cleDateSerie(v.Date); }

// A gift without a payment type counts as 'A', which MarquerTypeVersement files under its first
// position.
char typeDe(const std::string& type) { return type.empty() ? 'A' : type.front(); }

// Donation paid at once, of a non-zero amount, in the period.
bool donEligible(const Enr_DonCotisation& d, const PeriodeRecu& p)
{
    // A donation not paid at once is left out whatever its amount; its payments are judged one by
    // one by versementEligible.
    return d.ReglementImmediat == "O" && d.Montant != 0.0 && dansPeriode(p, CleDate(d.Date));
}

bool versementEligible(const Enr_Versement& v, const PeriodeRecu& p)
{
    // The second amount of the payment is the one that counts for receipts, here and in every
    // total of this code.
    return v.Montants[1] != 0.0 && dansPeriode(p, cleVersement(v));
}

// Finds a donation by its record number in a list filled by lireTous. The result is null for 0, a
// negative number or one past the end, so callers must test it; otherwise it points into the
// vector and holds only while that vector is not resized.
const Enr_DonCotisation* donDe(const std::vector<Enr_DonCotisation>& dons, int16_t numero)
{
    return numero >= 1 && std::size_t(numero) <= dons.size() ? &dons[std::size_t(numero) - 1] : nullptr;
}

// The code (right-trimmed) and name of every customer record, decoded alone.
struct IdentiteClient {
    std::string code;
    std::string nom;
};
// Fills one entry per customer record, entry i being record i + 1, without decoding the other
// fields.
Resultat lireIdentitesClients(Contexte& ctx, std::vector<IdentiteClient>& identites)
{
    identites.clear();
    // GenererSerieRecus calls this with the customers file already open; FichierTemporaire notices
    // that and leaves it open on return.
    FichierTemporaire clients(ctx, Fic_Clients);
    if (Resultat r = clients.ouvrir()) return r;
    int64_t n = 0;
    if (Resultat r = clients->nombre(n)) return r;
    if (n <= 0) return std::nullopt;
    std::string octets;
    if (Resultat r = clients->lireBloc(1, n, octets)) return r;
    constexpr std::size_t t = Disposition<Enr_Client>::taille;
    identites.resize(std::size_t(n));
    const auto* p = reinterpret_cast<const uint8_t*>(octets.data());
    for (std::size_t i = 0; i < std::size_t(n); ++i) {
        codec::lireValeur(identites[i].code, p + i * t + 0, 6);
        codec::lireValeur(identites[i].nom, p + i * t + 10, 35);
        // Trimmed so that the code equals the trimmed code of a chosen row when GenererSerieRecus
        // looks it up.
        identites[i].code = droiteSansBlancs(identites[i].code);
        identites[i].nom = droiteSansBlancs(identites[i].nom);
    }
    return std::nullopt;
}

// The offset of a field in the records of type T, from its layout.
template <class A, class B>
constexpr bool memeMembre(A a, B b)
{
    // Pointers to members of different types cannot be compared with ==, so the test on the types
    // has to come first, at compile time.
    if constexpr (std::is_same_v<A, B>) return a == b;
    else return false;
}
template <class T, class M>
consteval std::size_t offsetDe(M T::*membre)
{
    // The record size serves as the "not found" value, since no field can start there.
    std::size_t offset = Disposition<T>::taille;
    std::apply([&](const auto&... c) { ((offset = memeMembre(c.membre, membre) ? c.offset : offset), ...); },
               Disposition<T>::champs);
    // The function is consteval, so reaching this throw stops the compilation: a field missing
    // from the layout can never give a wrong offset at run time.
    if (offset == Disposition<T>::taille) throw "champ absent de la disposition";
    return offset;
}

// Reading fields straight from the bytes of a record, for the passes that
// look at a few fields of every record and keep few of them.
namespace brut {
// These offsets are taken from the layouts, so they follow a field that moves. The field widths
// passed to texte, egal and vue are written by hand at the calls and do not.
constexpr std::size_t DonClient = offsetDe(&Enr_DonCotisation::Client);
constexpr std::size_t DonDate = offsetDe(&Enr_DonCotisation::Date);
constexpr std::size_t DonMontant = offsetDe(&Enr_DonCotisation::Montant);
constexpr std::size_t DonBase = offsetDe(&Enr_DonCotisation::BaseRecuFiscal);
constexpr std::size_t DonRecu = offsetDe(&Enr_DonCotisation::RecuFiscal);
constexpr std::size_t DonImmediat = offsetDe(&Enr_DonCotisation::ReglementImmediat);
constexpr std::size_t VerDate = offsetDe(&Enr_Versement::Date);
constexpr std::size_t VerDon = offsetDe(&Enr_Versement::DonCotisation);
// Skips the first 8-byte amount to reach Montants[1], the one versementEligible tests.
constexpr std::size_t VerMontantBanque = offsetDe(&Enr_Versement::Montants) + 8;
constexpr std::size_t VerRecu = offsetDe(&Enr_Versement::RecuFiscal);
constexpr std::size_t ClientCode = offsetDe(&Enr_Client::Code);
constexpr std::size_t ClientNom = offsetDe(&Enr_Client::Nom);
constexpr std::size_t RecuCode = offsetDe(&Enr_RecuFiscal::CodeClient);
constexpr std::size_t RecuNom = offsetDe(&Enr_RecuFiscal::Nom);
constexpr std::size_t RecuMontant = offsetDe(&Enr_RecuFiscal::Montant);
constexpr std::size_t RecuDu = offsetDe(&Enr_RecuFiscal::VersementDu);
constexpr std::size_t RecuAu = offsetDe(&Enr_RecuFiscal::VersementAu);
constexpr std::size_t RecuSignataire = offsetDe(&Enr_RecuFiscal::Signataire);

int16_t entier(const uint8_t* p) { return codec::lireEntier<int16_t>(p); }
// The 64 bits are reinterpreted, not converted: a plain cast would turn the bit pattern into a
// huge integer value.
double reel(const uint8_t* p) { return std::bit_cast<double>(codec::lireEntier<uint64_t>(p)); }
// The view points into the block being read and must not outlive the call that received the
// record.
std::string_view vue(const uint8_t* p, std::size_t n) { return {reinterpret_cast<const char*>(p), n}; }
// The text of a field as its decoded member right-trimmed.
std::string texte(const uint8_t* p, std::size_t n)
{
    while (n > 0 && (p[n - 1] == ' ' || p[n - 1] == 0)) --n;
    // Trimming is done on the bytes, before conversion, because the width n counts cp1252 bytes
    // and an accented letter may take more than one byte in UTF-8.
    return cp1252VersUtf8(vue(p, n));
}
// The field holds exactly `attendu` (plain ASCII).
bool egal(const uint8_t* p, std::size_t n, std::string_view attendu)
{
    // The lengths must agree as well: a text shorter than the field never matches, even if the
    // rest of the field is blank.
    return attendu.size() == n && std::memcmp(p, attendu.data(), n) == 0;
}
// CleDate of an 8-byte date field; ASCII bytes are their own text.
int32_t cleDate(const uint8_t* p)
{
    // Bytes under 0x80 are the same in cp1252 and UTF-8, so the usual date is read in place
    // without building a string; a single higher byte sends the whole field through the
    // conversion.
    for (std::size_t k = 0; k < 8; ++k)
        if (p[k] >= 0x80) return CleDate(cp1252VersUtf8(vue(p, 8)));
    return CleDate(vue(p, 8));
}
} // namespace brut

// Calls traiter(number, bytes) for every record of an open file, read in
// blocks of about 256 KB.
template <class F>
Resultat parcourirBrut(const FichierDonnees& fichier, F&& traiter)
{
    int64_t n = 0;
    if (Resultat r = fichier.nombre(n)) return r;
    const int64_t longueur = fichier.longueur();
    if (n <= 0 || longueur <= 0) return std::nullopt;
    // Whole records only, and at least one: with records of 100 bytes a block holds 262144 / 100 =
    // 2621 of them, while a record longer than 256 KB is still read alone.
    const int64_t parBloc = std::max<int64_t>(1, (int64_t(256) << 10) / longueur);
    std::string bloc;
    for (int64_t premier = 1; premier <= n; premier += parBloc) {
        // The last block is cut to what remains: with n = 3000 and 2621 per block, the second
        // starts at 2622 and holds 3000 - 2622 + 1 = 379 records.
        const int64_t k = std::min(parBloc, n - premier + 1);
        if (Resultat r = fichier.lireBloc(premier, k, bloc)) return r;
        const auto* p = reinterpret_cast<const uint8_t*>(bloc.data());
        // The buffer is reused by the next block, so traiter must copy what it wants to keep. The
        // number it receives starts at 1.
        for (int64_t i = 0; i < k; ++i) traiter(premier + i, p + i * longueur);
    }
    return std::nullopt;
}

Erreur recusPlein(const Contexte& ctx)
{
    return Erreur{kMsgFichierPlein,
                  {CheminFichier(ctx, Fic_RecusFiscaux).filename().string(), std::to_string(kMaxRecusFiscaux)},
                  "fichier plein"};
}

// Sets free every donation and payment that receipt `numero` covers.
Resultat libererDonsEtVersements(FichierDonnees& dons, FichierDonnees& versements, int16_t numero)
{
    // Both files are read from end to end, since the receipt does not list its gifts, but only the
    // linked records are rewritten. The caller must hold the GardeEcritures, as a failure half-way
    // leaves part of the links cleared.
    int64_t nDons = 0, nVersements = 0;
    if (Resultat r = dons.nombre(nDons)) return r;
    if (Resultat r = versements.nombre(nVersements)) return r;
    for (int64_t k = 1; k <= nDons; ++k) {
        Enr_DonCotisation d;
        if (Resultat r = dons.lire(k, d)) return r;
        if (d.RecuFiscal != numero) continue;
        d.RecuFiscal = 0;
        if (Resultat r = dons.ecrire(k, d)) return r;
    }
    for (int64_t k = 1; k <= nVersements; ++k) {
        Enr_Versement v;
        if (Resultat r = versements.lire(k, v)) return r;
        if (v.RecuFiscal != numero) continue;
        v.RecuFiscal = 0;
        if (Resultat r = versements.ecrire(k, v)) return r;
    }
    return std::nullopt;
}

} // namespace

Resultat LirePeriodeRecu(std::string_view du, std::string_view au, PeriodeRecu& periode, ChampRecu& champ)
{
    // Tells the caller which field to point at when a date is refused; it stays Aucun when both
    // dates are readable.
    champ = ChampRecu::Aucun;
    const auto debut = LireDate(du);
    if (!debut) {
        champ = ChampRecu::Debut;
        return Erreur{kMsgDateRecuIncorrecte, {}, {}};
    }
    const auto fin = LireDate(au);
    if (!fin) {
        champ = ChampRecu::Fin;
        return Erreur{kMsgDateRecuIncorrecte, {}, {}};
    }
    periode.du = *debut;
    periode.au = *fin;
    periode.cleDu = CleDate(periode.du);
    periode.cleAu = CleDate(periode.au);
    // Dates typed in reverse order are accepted and exchanged. Texts and keys are swapped together
    // so that each text keeps its own key.
    if (periode.cleAu < periode.cleDu) {
        std::swap(periode.du, periode.au);
        std::swap(periode.cleDu, periode.cleAu);
    }
    // The short text has its two-digit year from position 6. A period across two years is refused
    // with champ left at Aucun, since neither date is wrong by itself.
    if (periode.du.substr(6) != periode.au.substr(6)) return Erreur{kMsgPeriodeRecuDeuxAnnees, {}, {}};
    return std::nullopt;
}

// Proposes the whole calendar year before the given day.
PeriodeRecu PeriodeRecuParDefaut(std::string_view dateDuJour)
{
    int annee = 0;
    if (dateDuJour.size() >= 8) annee = (dateDuJour[6] - '0') * 10 + (dateDuJour[7] - '0');
    // Adding 99 modulo 100 steps back one year without going negative: 24 gives 23 and 00 gives
    // 99.
    annee = (annee + 99) % 100;
    PeriodeRecu p;
    p.du = DateCourteDe(1, 1, annee);
    p.au = DateCourteDe(31, 12, annee);
    p.cleDu = CleDate(p.du);
    p.cleAu = CleDate(p.au);
    return p;
}

// Lists the gifts of one customer that receipt `numero` may cover: those of the period that are
// free or already on it. Donations come first, then payments, each in record order.
Resultat ListerElementsRecu(Contexte& ctx, int16_t client, const PeriodeRecu& periode, int16_t numero,
                            std::vector<ElementRecu>& elements)
{
    elements.clear();
    const bool nouveau = numero == ctx.NombreRecusFiscaux + 1;
    std::vector<Enr_DonCotisation> dons;
    std::vector<Enr_Versement> versements;
    {
        // The inner block ends the FichierTemporaire as soon as the records are in memory, so a
        // file opened here is closed before the next one is read.
        FichierTemporaire f(ctx, Fic_DonsCotisations);
        if (Resultat r = f.ouvrir()) return r;
        if (Resultat r = lireTous(*f, dons)) return r;
    }
    {
        FichierTemporaire f(ctx, Fic_Versements);
        if (Resultat r = f.ouvrir()) return r;
        if (Resultat r = lireTous(*f, versements)) return r;
    }
    for (std::size_t i = 0; i < dons.size(); ++i) {
        const Enr_DonCotisation& d = dons[i];
        if (d.Client != client || !donEligible(d, periode)) continue;
        // A gift on another receipt is not offered, which keeps it from being receipted twice.
        if (d.RecuFiscal != numero && d.RecuFiscal != 0) continue;
        ElementRecu e;
        e.genre = 'D';
        e.numero = int16_t(i + 1);
        e.date = d.Date;
        e.libelle = droiteSansBlancs(d.Libelle);
        e.montant = d.Montant;
        e.typeReglement = typeDe(d.TypeReglement);
        e.base = d.BaseRecuFiscal == "O";
        // A new receipt starts with its free gifts ticked when they count for receipts. On an
        // existing one only its own gifts are ticked: reopening receipt 5 of 8 shows a free
        // donation, but unticked.
        e.marque = d.RecuFiscal == numero || (d.RecuFiscal == 0 && e.base && nouveau);
        // Kept apart from the mark the user can change: EnregistrerRecu compares the two to find
        // the rows that were toggled.
        e.marqueInitiale = e.marque;
        elements.push_back(std::move(e));
    }
    for (std::size_t j = 0; j < versements.size(); ++j) {
        const Enr_Versement& v = versements[j];
        if (v.Client != client || !versementEligible(v, periode)) continue;
        if (v.RecuFiscal != numero && v.RecuFiscal != 0) continue;
        // A payment has its label and its right to a receipt from its donation. If that donation
        // cannot be found, the row has an empty label and is not ticked in advance.
        const Enr_DonCotisation* d = donDe(dons, v.DonCotisation);
        ElementRecu e;
        e.genre = 'V';
        e.numero = int16_t(j + 1);
        e.date = SerieVersDateCourte(v.Date);
        e.libelle = d ? droiteSansBlancs(d->Libelle) : std::string();
        e.montant = v.Montants[1];
        e.typeReglement = typeDe(v.TypeReglement);
        e.base = d && d->BaseRecuFiscal == "O";
        // No test for a free payment is needed in the second half: the filter above leaves only
        // free payments and those of this receipt. The test on 0 keeps a free payment from passing
        // for a linked one.
        e.marque = (v.RecuFiscal == numero && numero != 0) || (e.base && nouveau);
        e.marqueInitiale = e.marque;
        elements.push_back(std::move(e));
    }
    return std::nullopt;
}

double TotalElementsRecu(const std::vector<ElementRecu>& elements)
{
    double total = 0.0;
    // Rounding after each addition keeps binary remainders from building up, and it is how the
    // saved amount is summed too.
    for (const ElementRecu& e : elements)
        if (e.marque) total = ArrondirCentimes(total + e.montant);
    return total;
}

void MarquerTypeVersement(std::string& types, char typeReglement)
{
    if (types.size() < 3) types.resize(3, 'N');
    // Position 1 is for 'C', 2 for 'E' and 0 for any other letter: "NNN" with 'C' becomes "NON",
    // and a further 'A' makes it "OON". Marks already set are kept.
    types[typeReglement == 'C' ? 1 : typeReglement == 'E' ? 2 : 0] = 'O';
}

Resultat LireRecu(Contexte& ctx, int16_t numero, Enr_RecuFiscal& recu)
{
    FichierTemporaire f(ctx, Fic_RecusFiscaux);
    if (Resultat r = f.ouvrir()) return r;
    return f->lire(numero, recu);
}

// Saves a new or existing receipt: the donor's identity first, then the links of the gifts, then
// the receipt itself. s.recu is changed on the way, its amount and payment types being worked out
// again from the marked rows.
Resultat EnregistrerRecu(Contexte& ctx, SaisieRecu& s)
{
    // A number within the count rewrites that receipt. Beyond it, only the next number is
    // accepted, so the file keeps no gap, and a full file is reported before a wrong number.
    if (s.numero < 1 || s.numero > ctx.NombreRecusFiscaux) {
        if (ctx.NombreRecusFiscaux >= kMaxRecusFiscaux) return recusPlein(ctx);
        if (s.numero != ctx.NombreRecusFiscaux + 1) return Erreur{kMsgNumeroRecuHorsFichier, {}, {}};
    }
    const bool nouveau = s.numero == ctx.NombreRecusFiscaux + 1;
    Enr_RecuFiscal& recu = s.recu;
    GardeEcritures garde(ctx);

    // Corrections typed on the receipt go into the donor's record.
    if (recu.Client > 0) {
        FichierTemporaire clients(ctx, Fic_Clients);
        if (Resultat r = clients.ouvrir()) return r;
        Enr_Client c;
        // The record is read before being written back so that the fields a receipt does not carry
        // are preserved.
        if (Resultat r = clients->lire(recu.Client, c)) return r;
        c.Civilite = recu.Civilite;
        c.Nom = recu.Nom;
        c.Adresse1 = recu.Adresse1;
        c.Adresse2 = recu.Adresse2;
        c.Adresse3 = recu.Adresse3;
        if (Resultat r = clients->ecrire(recu.Client, c)) return r;
    }

    FichierTemporaire dons(ctx, Fic_DonsCotisations);
    FichierTemporaire versements(ctx, Fic_Versements);
    if (Resultat r = dons.ouvrir()) return r;
    if (Resultat r = versements.ouvrir()) return r;
    int64_t nDons = 0;
    if (Resultat r = dons->nombre(nDons)) return r;
    // Every gift of this receipt is freed, then the marked rows are linked.
    if (Resultat r = libererDonsEtVersements(*dons, *versements, s.numero)) return r;

    double montant = 0.0;
    recu.TypesVersement = "NNN";
    for (const ElementRecu& e : s.elements) {
        if (e.numero == 0) continue;
        // Only a row whose mark the user changed says anew whether its
        // donation counts for receipts.
        const bool bascule = e.marque != e.marqueInitiale;
        const std::string base = e.marque ? "O" : "N";
        if (e.marque) MarquerTypeVersement(recu.TypesVersement, e.typeReglement);
        if (e.genre == 'D') {
            Enr_DonCotisation d;
            // Read again for each row rather than kept in memory, because a payment row may
            // rewrite the donation it belongs to.
            if (Resultat r = dons->lire(e.numero, d)) return r;
            d.RecuFiscal = e.marque ? s.numero : 0;
            // The amount comes from the record just read, not from the one shown in the row.
            if (e.marque) montant = ArrondirCentimes(montant + d.Montant);
            if (bascule) d.BaseRecuFiscal = base;
            if (Resultat r = dons->ecrire(e.numero, d)) return r;
        } else {
            Enr_Versement v;
            if (Resultat r = versements->lire(e.numero, v)) return r;
            v.RecuFiscal = e.marque ? s.numero : 0;
            if (e.marque) montant = ArrondirCentimes(montant + v.Montants[1]);
            // BaseRecuFiscal exists once per donation, so toggling one payment changes it for the
            // donation as a whole; when several payments of one donation are toggled, the last row
            // decides. A payment whose donation number is outside the file changes no donation.
            if (bascule && v.DonCotisation >= 1 && v.DonCotisation <= nDons) {
                Enr_DonCotisation d;
                if (Resultat r = dons->lire(v.DonCotisation, d)) return r;
                d.BaseRecuFiscal = base;
                if (Resultat r = dons->ecrire(v.DonCotisation, d)) return r;
            }
            if (Resultat r = versements->ecrire(e.numero, v)) return r;
        }
    }
    recu.Montant = montant;

    FichierTemporaire recus(ctx, Fic_RecusFiscaux);
    if (Resultat r = recus.ouvrir()) return r;
    if (Resultat r = recus->ecrire(s.numero, recu)) return r;
    // The counter moves only once the record is written; until then this number still means a new
    // receipt.
    if (nouveau) ctx.NombreRecusFiscaux = s.numero;
    return garde.valider();
}

Resultat SupprimerDernierRecu(Contexte& ctx, int16_t numero)
{
    // Only the last receipt can go: removing one from the middle would leave a gap or renumber
    // receipts that gifts refer to. With no receipt at all, 0 is refused by the first test.
    if (numero < 1 || numero != ctx.NombreRecusFiscaux) return Erreur{kMsgRecuPasLeDernier, {}, {}};
    // The donations and payments it covered set free and the receipt cut off
    // the end of its file are one group of writes: stopped or refused
    // half-way, the receipt and its links stay whole.
    GardeEcritures garde(ctx);
    FichierTemporaire dons(ctx, Fic_DonsCotisations);
    FichierTemporaire versements(ctx, Fic_Versements);
    FichierTemporaire recus(ctx, Fic_RecusFiscaux);
    if (Resultat r = dons.ouvrir()) return r;
    if (Resultat r = versements.ouvrir()) return r;
    if (Resultat r = recus.ouvrir()) return r;
    if (Resultat r = libererDonsEtVersements(*dons, *versements, numero)) return r;
    // Keeps records 1 to numero - 1; deleting receipt 1 empties the file.
    if (Resultat r = recus->tronquer(numero - 1)) return r;
    ctx.NombreRecusFiscaux = int16_t(numero - 1);
    return garde.valider();
}

// Builds two sorts of rows: customers with free gifts in the period, whose receipt number is 0,
// and receipts already made for the same period and signatory, with their number.
// GenererSerieRecus tells them apart by that number.
Resultat ListerSerieRecus(Contexte& ctx, const PeriodeRecu& periode, std::string_view signataire,
                          std::vector<LigneSerieRecus>& lignes)
{
    lignes.clear();
    FichierTemporaire fd(ctx, Fic_DonsCotisations);
    FichierTemporaire fv(ctx, Fic_Versements);
    FichierTemporaire fr(ctx, Fic_RecusFiscaux);
    FichierTemporaire fc(ctx, Fic_Clients);
    for (FichierTemporaire* f : {&fd, &fv, &fr, &fc})
        if (Resultat r = f->ouvrir()) return r;

    // One total a customer record, indexed by its number.
    int64_t nClients = 0, nDons = 0;
    if (Resultat r = fc->nombre(nClients)) return r;
    if (Resultat r = fd->nombre(nDons)) return r;
    // One slot more than there are customers, so that the record number is the index; slot 0 is
    // not used.
    std::vector<double> totaux(std::size_t(std::max<int64_t>(nClients, 0)) + 1, 0.0);
    const auto ajouter = [&](int16_t client, double montant) {
        if (client >= 1 && client <= nClients)
            totaux[std::size_t(client)] = ArrondirCentimes(totaux[std::size_t(client)] + montant);
    };

    // Donations: only the few fields the rules read, straight from the
    // records; what payments need of their donation is kept by number.
    std::vector<int16_t> clientDuDon;
    std::vector<uint8_t> donCompte;   // BaseRecuFiscal "O"
    clientDuDon.reserve(std::size_t(std::max<int64_t>(nDons, 0)));
    donCompte.reserve(clientDuDon.capacity());
    if (Resultat r = parcourirBrut(*fd, [&](int64_t, const uint8_t* p) {
            const int16_t client = brut::entier(p + brut::DonClient);
            const bool compte = p[brut::DonBase] == 'O';
            // Stored before any of the tests below returns: payments look up their donation by
            // position, and a skipped record would shift all those after it.
            clientDuDon.push_back(client);
            donCompte.push_back(compte);
            if (!compte || brut::entier(p + brut::DonRecu) != 0) return;
            if (p[brut::DonImmediat] != 'O') return;
            const double montant = brut::reel(p + brut::DonMontant);
            if (montant == 0.0 || !dansPeriode(periode, brut::cleDate(p + brut::DonDate))) return;
            ajouter(client, montant);
        }))
        return r;

    if (Resultat r = parcourirBrut(*fv, [&](int64_t, const uint8_t* p) {
            const double montant = brut::reel(p + brut::VerMontantBanque);
            if (montant == 0.0 || brut::entier(p + brut::VerRecu) != 0) return;
            const int16_t don = brut::entier(p + brut::VerDon);
            // The range test must come first, as it protects the index into donCompte. The date is
            // converted last, only for payments that pass the cheaper tests.
            if (don < 1 || don > int64_t(clientDuDon.size()) || !donCompte[std::size_t(don - 1)]) return;
            if (!dansPeriode(periode, cleDateSerie(brut::reel(p + brut::VerDate)))) return;
            ajouter(clientDuDon[std::size_t(don - 1)], montant);
        }))
        return r;

    // Customers: code and name decoded only for those with something to receipt.
    if (Resultat r = parcourirBrut(*fc, [&](int64_t j, const uint8_t* p) {
            // A customer without gifts is left out, and so is one whose amounts add up to zero or
            // less.
            if (totaux[std::size_t(j)] <= 0.0) return;
            lignes.push_back({brut::texte(p + brut::ClientCode, 6), brut::texte(p + brut::ClientNom, 35),
                              totaux[std::size_t(j)], 0});
        }))
        return r;

    // Receipts of exactly that period and signatory.
    const std::string_view du = periode.du, au = periode.au;
    // The two dates must match as text: a receipt for part of the period, or for a longer one, is
    // not listed.
    if (Resultat r = parcourirBrut(*fr, [&](int64_t j, const uint8_t* p) {
            if (!brut::egal(p + brut::RecuDu, 8, du) || !brut::egal(p + brut::RecuAu, 8, au)) return;
            if (!TextesEgaux(cp1252VersUtf8(brut::vue(p + brut::RecuSignataire, 48)), signataire)) return;
            lignes.push_back({brut::texte(p + brut::RecuCode, 6), brut::texte(p + brut::RecuNom, 35),
                              brut::reel(p + brut::RecuMontant), int16_t(j)});
        }))
        return r;

    // Sorted by code, rows of one code in the order found: the keys are
    // sorted, then the rows moved once into place.
    std::vector<uint32_t> ordre(lignes.size());
    for (uint32_t k = 0; k < ordre.size(); ++k) ordre[k] = k;
    std::sort(ordre.begin(), ordre.end(), [&](uint32_t a, uint32_t b) {
        const int c = lignes[a].code.compare(lignes[b].code);
        // Falling back on the original position gives std::sort, which is not stable, a fixed
        // order: for one code, the row still to receipt comes before the receipts already made.
        return c != 0 ? c < 0 : a < b;
    });
    std::vector<LigneSerieRecus> triees;
    triees.reserve(lignes.size());
    for (const uint32_t k : ordre) triees.push_back(std::move(lignes[k]));
    lignes = std::move(triees);
    return std::nullopt;
}

// Makes the receipts of the chosen rows in one group of writes. The gifts are loaded once and
// updated both in memory and on file, so that each row sees what the earlier ones took.
Resultat GenererSerieRecus(Contexte& ctx, const PeriodeRecu& periode, std::string_view dateRecu,
                           std::string_view signataire, const std::vector<LigneSerieRecus>& choisies,
                           GenerationSerieRecus& g)
{
    g = {};
    GardeEcritures garde(ctx);
    FichierTemporaire fd(ctx, Fic_DonsCotisations);
    FichierTemporaire fv(ctx, Fic_Versements);
    FichierTemporaire fr(ctx, Fic_RecusFiscaux);
    FichierTemporaire fc(ctx, Fic_Clients);
    for (FichierTemporaire* f : {&fd, &fv, &fr, &fc})
        if (Resultat r = f->ouvrir()) return r;
    std::vector<Enr_DonCotisation> dons;
    std::vector<Enr_Versement> versements;
    if (Resultat r = lireTous(*fd, dons)) return r;
    if (Resultat r = lireTous(*fv, versements)) return r;
    std::vector<IdentiteClient> identites;
    if (Resultat r = lireIdentitesClients(ctx, identites)) return r;

    // One pass over each file: the free gifts of the period, by customer.
    std::unordered_map<int16_t, std::vector<std::size_t>> donsDe, versementsDe;
    for (std::size_t i = 0; i < dons.size(); ++i) {
        const Enr_DonCotisation& d = dons[i];
        // The index in the vector is stored, not the record number; the writes below add 1.
        if (donEligible(d, periode) && d.RecuFiscal == 0 && d.BaseRecuFiscal == "O") donsDe[d.Client].push_back(i);
    }
    for (std::size_t j = 0; j < versements.size(); ++j) {
        const Enr_Versement& v = versements[j];
        if (!versementEligible(v, periode) || v.RecuFiscal != 0) continue;
        const Enr_DonCotisation* d = donDe(dons, v.DonCotisation);
        if (d && d->BaseRecuFiscal == "O") versementsDe[v.Client].push_back(j);
    }
    // The first record of each code, as the code index finds it.
    std::unordered_map<std::string, int16_t> numeroDuCode;
    // emplace does nothing when the code is already there, so of two records with the same code
    // the lower number wins. Blank codes are left out and can never be matched.
    for (std::size_t k = 0; k < identites.size(); ++k)
        if (!identites[k].code.empty()) numeroDuCode.emplace(identites[k].code, int16_t(k + 1));

    // One record serves for all the receipts: period, date and signatory are set once here, while
    // every field that depends on the customer must be set again in the loop.
    Enr_RecuFiscal recu;
    recu.VersementDu = periode.du;
    recu.VersementAu = periode.au;
    recu.DateRecu = std::string(dateRecu);
    recu.Signataire = std::string(signataire);
    for (const LigneSerieRecus& ligne : choisies) {
        // The row is a receipt that already exists: it is only handed over for printing, with
        // nothing written.
        if (ligne.recu != 0) {
            g.aImprimer.push_back(ligne.recu);
            continue;
        }
        const auto trouve = numeroDuCode.find(droiteSansBlancs(ligne.code));
        if (trouve == numeroDuCode.end()) {
            g.codesIgnores.push_back(ligne.code);
            continue;
        }
        // Stopping here is not an error: the loop ends, the receipts already made are still
        // validated below, and the remaining rows are dropped, including existing receipts that
        // were only to be printed.
        if (ctx.NombreRecusFiscaux >= kMaxRecusFiscaux) {
            g.fichierPlein = true;
            break;
        }
        const int16_t client = trouve->second;
        const int16_t numero = int16_t(ctx.NombreRecusFiscaux + 1);
        Enr_Client c;
        if (Resultat r = fc->lire(client, c)) return r;
        recu.Client = client;
        recu.CodeClient = c.Code;
        recu.Civilite = c.Civilite;
        recu.Nom = c.Nom;
        recu.Adresse1 = c.Adresse1;
        recu.Adresse2 = c.Adresse2;
        recu.Adresse3 = c.Adresse3;
        recu.TypesVersement = "NNN";
        double montant = 0.0;
        if (auto it = donsDe.find(client); it != donsDe.end())
            for (const std::size_t i : it->second) {
                Enr_DonCotisation& d = dons[i];
                // d refers to the copy in memory, marked a few lines below, so a gift already
                // taken by an earlier row for the same customer is not counted again.
                if (d.RecuFiscal != 0) continue;
                montant = ArrondirCentimes(montant + d.Montant);
                d.RecuFiscal = numero;
                MarquerTypeVersement(recu.TypesVersement, typeDe(d.TypeReglement));
                if (Resultat r = fd->ecrire(int64_t(i + 1), d)) return r;
            }
        if (auto it = versementsDe.find(client); it != versementsDe.end())
            for (const std::size_t j : it->second) {
                Enr_Versement& v = versements[j];
                if (v.RecuFiscal != 0) continue;
                montant = ArrondirCentimes(montant + v.Montants[1]);
                v.RecuFiscal = numero;
                MarquerTypeVersement(recu.TypesVersement, typeDe(v.TypeReglement));
                if (Resultat r = fv->ecrire(int64_t(j + 1), v)) return r;
            }
        recu.Montant = montant;
        if (Resultat r = fr->ecrire(numero, recu)) return r;
        // Advanced inside the loop because the number of the next receipt and the test for a full
        // file both depend on it.
        ctx.NombreRecusFiscaux = numero;
        g.aImprimer.push_back(numero);
        g.nouveaux.push_back(numero);
    }
    return garde.valider();
}

Resultat DetailsRecus(Contexte& ctx, const std::vector<int16_t>& numeros, std::map<int16_t, std::string>& details)
{
    details.clear();
    // Repeated numbers collapse into one, so a receipt asked for twice gets its gifts listed once.
    const std::set<int16_t> voulus(numeros.begin(), numeros.end());
    // Each receipt asked for gets its entry in advance, so one that covers no gift still has its
    // heading.
    for (const int16_t n : voulus) details[n] = "Détail : ";
    std::vector<Enr_DonCotisation> dons;
    std::vector<Enr_Versement> versements;
    {
        FichierTemporaire f(ctx, Fic_DonsCotisations);
        if (Resultat r = f.ouvrir()) return r;
        if (Resultat r = lireTous(*f, dons)) return r;
    }
    {
        FichierTemporaire f(ctx, Fic_Versements);
        if (Resultat r = f.ouvrir()) return r;
        if (Resultat r = lireTous(*f, versements)) return r;
    }
    for (const Enr_DonCotisation& d : dons) {
        // A donation not paid at once is passed over, since it is its payments that are listed
        // below. Testing voulus first also keeps the += from creating entries for other receipts.
        if (d.RecuFiscal == 0 || d.ReglementImmediat != "O" || !voulus.count(d.RecuFiscal)) continue;
        details[d.RecuFiscal] += "[" + d.Date + " * " + droiteSansBlancs(d.Libelle) + " * "
                                 + TexteMontant(ctx, d.Montant, "0.00", "O") + "]";
    }
    for (const Enr_Versement& v : versements) {
        if (v.RecuFiscal == 0 || !voulus.count(v.RecuFiscal)) continue;
        const Enr_DonCotisation* d = donDe(dons, v.DonCotisation);
        // Same "[date * label * amount]" form as for donations; the label is empty when the
        // payment's donation cannot be found.
        details[v.RecuFiscal] += "[" + SerieVersDateCourte(v.Date) + " * "
                                 + (d ? droiteSansBlancs(d->Libelle) : std::string()) + " * "
                                 + TexteMontant(ctx, v.Montants[1], "0.00", "O") + "]";
    }
    return std::nullopt;
}

std::string TexteTypesVersement(std::string_view types)
{
    // A text shorter than three positions is accepted: what is absent counts as not set.
    const auto position = [&](std::size_t i) { return i < types.size() && types[i] == 'O'; };
    std::string texte;
    // The order printed is not the order stored: position 0, "Autre", comes last. "OON" thus gives
    // "Chèque (ou virement) *** Autre".
    if (position(1)) texte += "Chèque (ou virement) *** ";
    if (position(2)) texte += "Numéraire *** ";
    if (position(0)) texte += "Autre";
    return texte;
}

std::string TextePeriodeRecu(const Enr_RecuFiscal& recu)
{
    const std::string du = droiteSansBlancs(recu.VersementDu);
    const std::string au = droiteSansBlancs(recu.VersementAu);
    // A period of a single day is printed as that date alone, without "Du" and "au".
    return du != au ? "Du " + du + " au " + au : du;
}

Resultat LireTextesRecu(const Contexte& ctx, TextesRecu& textes)
{
    textes = TextesRecu{};
    const std::pair<int, std::string*> fixes[] = {
        {kHp2TexteRecuTitre, &textes.titre},
        {kHp2TexteRecuArticles, &textes.articles},
        {kHp2TexteRecuSomme, &textes.somme},
    };
    // The first text that cannot be read ends the function with its error, leaving the following
    // ones empty.
    for (const auto& [numero, texte] : fixes)
        if (Resultat r = TexteMessage(ctx, numero, "", "", *texte)) return r;
    return LireTexteCommercial(ctx, "RF_TEXTE.", textes.texteLibre);
}
