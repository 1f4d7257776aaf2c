#include "association/recus_fiscaux.h"

#include "association/fichier_temporaire.h"
#include "common/dates.h"
#include "common/texte.h"
#include "storage/contexte.h"
#include "storage/enr_client.h"
#include "storage/enr_don_cotisation.h"
#include "storage/enr_reglement.h"
#include "storage/fichier_donnees.h"
#include "storage/registre.h"
#include "storage/transaction_fichiers.h"

#include <algorithm>
#include <set>
#include <unordered_map>

namespace {

// Records 1..n of an open file, decoded.
template <Enregistrement T>
Resultat lireTous(const FichierDonnees& fichier, std::vector<T>& enregistrements)
{
    enregistrements.clear();
    const int64_t n = fichier.nombre();
    if (n <= 0) return std::nullopt;
    std::string octets;
    if (Resultat r = fichier.lireBloc(1, n, octets)) return r;
    constexpr std::size_t t = Disposition<T>::taille;
    enregistrements.reserve(std::size_t(n));
    for (std::size_t i = 0; i < std::size_t(n); ++i)
        enregistrements.push_back(lire<T>(std::string_view(octets).substr(i * t, t)));
    return std::nullopt;
}

bool dansPeriode(const PeriodeRecu& p, int32_t cle) { return p.cleDu <= cle && cle <= p.cleAu; }

int32_t cleVersement(const Enr_Versement& v) { return CleDate(SerieVersDateCourte(v.Date)); }

char typeDe(const std::string& type) { return type.empty() ? 'A' : type.front(); }

// Donation paid at once, of a non-zero amount, in the period.
bool donEligible(const Enr_DonCotisation& d, const PeriodeRecu& p)
{
    return d.ReglementImmediat == "O" && d.Montant != 0.0 && dansPeriode(p, CleDate(d.Date));
}

bool versementEligible(const Enr_Versement& v, const PeriodeRecu& p)
{
    return v.Montants[1] != 0.0 && dansPeriode(p, cleVersement(v));
}

const Enr_DonCotisation* donDe(const std::vector<Enr_DonCotisation>& dons, int16_t numero)
{
    return numero >= 1 && std::size_t(numero) <= dons.size() ? &dons[std::size_t(numero) - 1] : nullptr;
}

// The code (right-trimmed) and name of every customer record, decoded alone.
struct IdentiteClient {
    std::string code;
    std::string nom;
};
Resultat lireIdentitesClients(Contexte& ctx, std::vector<IdentiteClient>& identites)
{
    identites.clear();
    FichierTemporaire clients(ctx, Fic_Clients);
    if (Resultat r = clients.ouvrir()) return r;
    const int64_t n = clients->nombre();
    if (n <= 0) return std::nullopt;
    std::string octets;
    if (Resultat r = clients->lireBloc(1, n, octets)) return r;
    constexpr std::size_t t = Disposition<Enr_Client>::taille;
    identites.resize(std::size_t(n));
    const auto* p = reinterpret_cast<const uint8_t*>(octets.data());
    for (std::size_t i = 0; i < std::size_t(n); ++i) {
        codec::lireValeur(identites[i].code, p + i * t + 0, 6);
        codec::lireValeur(identites[i].nom, p + i * t + 10, 35);
        identites[i].code = droiteSansBlancs(identites[i].code);
        identites[i].nom = droiteSansBlancs(identites[i].nom);
    }
    return std::nullopt;
}

Erreur recusPlein(const Contexte& ctx)
{
    return Erreur{kMsgFichierPlein,
                  {CheminFichier(ctx, Fic_RecusFiscaux).filename().string(), std::to_string(kMaxRecusFiscaux)},
                  "fichier plein"};
}

} // namespace

Resultat LirePeriodeRecu(std::string_view du, std::string_view au, PeriodeRecu& periode, ChampRecu& champ)
{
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
    if (periode.cleAu < periode.cleDu) {
        std::swap(periode.du, periode.au);
        std::swap(periode.cleDu, periode.cleAu);
    }
    if (periode.du.substr(6) != periode.au.substr(6)) return Erreur{kMsgPeriodeRecuDeuxAnnees, {}, {}};
    return std::nullopt;
}

PeriodeRecu PeriodeRecuParDefaut(std::string_view dateDuJour)
{
    int annee = 0;
    if (dateDuJour.size() >= 8) annee = (dateDuJour[6] - '0') * 10 + (dateDuJour[7] - '0');
    annee = (annee + 99) % 100;
    PeriodeRecu p;
    p.du = DateCourteDe(1, 1, annee);
    p.au = DateCourteDe(31, 12, annee);
    p.cleDu = CleDate(p.du);
    p.cleAu = CleDate(p.au);
    return p;
}

Resultat ListerElementsRecu(Contexte& ctx, int16_t client, const PeriodeRecu& periode, int16_t numero,
                            std::vector<ElementRecu>& elements)
{
    elements.clear();
    const bool nouveau = numero == ctx.NombreRecusFiscaux + 1;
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
    for (std::size_t i = 0; i < dons.size(); ++i) {
        const Enr_DonCotisation& d = dons[i];
        if (d.Client != client || !donEligible(d, periode)) continue;
        if (d.RecuFiscal != numero && d.RecuFiscal != 0) continue;
        ElementRecu e;
        e.genre = 'D';
        e.numero = int16_t(i + 1);
        e.date = d.Date;
        e.libelle = droiteSansBlancs(d.Libelle);
        e.montant = d.Montant;
        e.typeReglement = typeDe(d.TypeReglement);
        e.base = d.BaseRecuFiscal == "O";
        e.marque = d.RecuFiscal == numero || (d.RecuFiscal == 0 && e.base && nouveau);
        e.marqueInitiale = e.marque;
        elements.push_back(std::move(e));
    }
    for (std::size_t j = 0; j < versements.size(); ++j) {
        const Enr_Versement& v = versements[j];
        if (v.Client != client || !versementEligible(v, periode)) continue;
        if (v.RecuFiscal != numero && v.RecuFiscal != 0) continue;
        const Enr_DonCotisation* d = donDe(dons, v.DonCotisation);
        ElementRecu e;
        e.genre = 'V';
        e.numero = int16_t(j + 1);
        e.date = SerieVersDateCourte(v.Date);
        e.libelle = d ? droiteSansBlancs(d->Libelle) : std::string();
        e.montant = v.Montants[1];
        e.typeReglement = typeDe(v.TypeReglement);
        e.base = d && d->BaseRecuFiscal == "O";
        e.marque = (v.RecuFiscal == numero && numero != 0) || (e.base && nouveau);
        e.marqueInitiale = e.marque;
        elements.push_back(std::move(e));
    }
    return std::nullopt;
}

double TotalElementsRecu(const std::vector<ElementRecu>& elements)
{
    double total = 0.0;
    for (const ElementRecu& e : elements)
        if (e.marque) total = ArrondirCentimes(total + e.montant);
    return total;
}

void MarquerTypeVersement(std::string& types, char typeReglement)
{
    if (types.size() < 3) types.resize(3, 'N');
    types[typeReglement == 'C' ? 1 : typeReglement == 'E' ? 2 : 0] = 'O';
}

Resultat LireRecu(Contexte& ctx, int16_t numero, Enr_RecuFiscal& recu)
{
    FichierTemporaire f(ctx, Fic_RecusFiscaux);
    if (Resultat r = f.ouvrir()) return r;
    return f->lire(numero, recu);
}

Resultat EnregistrerRecu(Contexte& ctx, SaisieRecu& s)
{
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
    // Every gift of this receipt is freed, then the marked rows are linked.
    for (int64_t k = 1; k <= dons->nombre(); ++k) {
        Enr_DonCotisation d;
        if (Resultat r = dons->lire(k, d)) return r;
        if (d.RecuFiscal != s.numero) continue;
        d.RecuFiscal = 0;
        if (Resultat r = dons->ecrire(k, d)) return r;
    }
    for (int64_t k = 1; k <= versements->nombre(); ++k) {
        Enr_Versement v;
        if (Resultat r = versements->lire(k, v)) return r;
        if (v.RecuFiscal != s.numero) continue;
        v.RecuFiscal = 0;
        if (Resultat r = versements->ecrire(k, v)) return r;
    }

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
            if (Resultat r = dons->lire(e.numero, d)) return r;
            d.RecuFiscal = e.marque ? s.numero : 0;
            if (e.marque) montant = ArrondirCentimes(montant + d.Montant);
            if (bascule) d.BaseRecuFiscal = base;
            if (Resultat r = dons->ecrire(e.numero, d)) return r;
        } else {
            Enr_Versement v;
            if (Resultat r = versements->lire(e.numero, v)) return r;
            v.RecuFiscal = e.marque ? s.numero : 0;
            if (e.marque) montant = ArrondirCentimes(montant + v.Montants[1]);
            if (bascule && v.DonCotisation >= 1 && v.DonCotisation <= dons->nombre()) {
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
    if (nouveau) ctx.NombreRecusFiscaux = s.numero;
    return garde.valider();
}

Resultat SupprimerDernierRecu(Contexte& ctx, int16_t numero)
{
    if (numero < 1 || numero != ctx.NombreRecusFiscaux) return Erreur{kMsgRecuPasLeDernier, {}, {}};
    {
        GardeEcritures garde(ctx);
        FichierTemporaire dons(ctx, Fic_DonsCotisations);
        FichierTemporaire versements(ctx, Fic_Versements);
        if (Resultat r = dons.ouvrir()) return r;
        if (Resultat r = versements.ouvrir()) return r;
        for (int64_t k = 1; k <= dons->nombre(); ++k) {
            Enr_DonCotisation d;
            if (Resultat r = dons->lire(k, d)) return r;
            if (d.RecuFiscal != numero) continue;
            d.RecuFiscal = 0;
            if (Resultat r = dons->ecrire(k, d)) return r;
        }
        for (int64_t k = 1; k <= versements->nombre(); ++k) {
            Enr_Versement v;
            if (Resultat r = versements->lire(k, v)) return r;
            if (v.RecuFiscal != numero) continue;
            v.RecuFiscal = 0;
            if (Resultat r = versements->ecrire(k, v)) return r;
        }
        if (Resultat r = garde.valider()) return r;
    }
    // The receipts before it replace the file in one rename: the file is
    // never missing nor half written, whatever stops the program.
    const bool ouvert = ctx.fichier(Fic_RecusFiscaux).estOuvert();
    std::string octets;
    {
        FichierTemporaire recus(ctx, Fic_RecusFiscaux);
        if (Resultat r = recus.ouvrir()) return r;
        if (numero > 1)
            if (Resultat r = recus->lireBloc(1, numero - 1, octets)) return r;
    }
    FermerFichier(ctx, Fic_RecusFiscaux);
    Resultat r = ecrireFichierAtomique(CheminFichier(ctx, Fic_RecusFiscaux), octets);
    if (Resultat o = OuvrirFichier(ctx, Fic_RecusFiscaux); o && !r) r = o;
    if (!ouvert) FermerFichier(ctx, Fic_RecusFiscaux);
    return r;
}

Resultat ListerSerieRecus(Contexte& ctx, const PeriodeRecu& periode, std::string_view signataire,
                          std::vector<LigneSerieRecus>& lignes)
{
    lignes.clear();
    std::vector<Enr_DonCotisation> dons;
    std::vector<Enr_Versement> versements;
    std::vector<Enr_RecuFiscal> recus;
    std::vector<IdentiteClient> clients;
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
    {
        FichierTemporaire f(ctx, Fic_RecusFiscaux);
        if (Resultat r = f.ouvrir()) return r;
        if (Resultat r = lireTous(*f, recus)) return r;
    }
    if (Resultat r = lireIdentitesClients(ctx, clients)) return r;

    std::vector<double> totaux(clients.size() + 1, 0.0);
    const auto ajouter = [&](int16_t client, double montant) {
        if (client >= 1 && std::size_t(client) <= clients.size())
            totaux[std::size_t(client)] = ArrondirCentimes(totaux[std::size_t(client)] + montant);
    };
    for (const Enr_DonCotisation& d : dons)
        if (donEligible(d, periode) && d.RecuFiscal == 0 && d.BaseRecuFiscal == "O") ajouter(d.Client, d.Montant);
    for (const Enr_Versement& v : versements) {
        if (!versementEligible(v, periode) || v.RecuFiscal != 0) continue;
        const Enr_DonCotisation* d = donDe(dons, v.DonCotisation);
        if (d && d->BaseRecuFiscal == "O") ajouter(d->Client, v.Montants[1]);
    }
    for (std::size_t j = 1; j < totaux.size(); ++j)
        if (totaux[j] > 0.0) lignes.push_back({clients[j - 1].code, clients[j - 1].nom, totaux[j], 0});
    for (std::size_t j = 0; j < recus.size(); ++j) {
        const Enr_RecuFiscal& r = recus[j];
        if (r.VersementDu != periode.du || r.VersementAu != periode.au) continue;
        if (!TextesEgaux(r.Signataire, signataire)) continue;
        lignes.push_back({droiteSansBlancs(r.CodeClient), droiteSansBlancs(r.Nom), r.Montant, int16_t(j + 1)});
    }
    std::stable_sort(lignes.begin(), lignes.end(),
                     [](const LigneSerieRecus& a, const LigneSerieRecus& b) { return a.code < b.code; });
    return std::nullopt;
}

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
    for (std::size_t k = 0; k < identites.size(); ++k)
        if (!identites[k].code.empty()) numeroDuCode.emplace(identites[k].code, int16_t(k + 1));

    Enr_RecuFiscal recu;
    recu.VersementDu = periode.du;
    recu.VersementAu = periode.au;
    recu.DateRecu = std::string(dateRecu);
    recu.Signataire = std::string(signataire);
    for (const LigneSerieRecus& ligne : choisies) {
        if (ligne.recu != 0) {
            g.aImprimer.push_back(ligne.recu);
            continue;
        }
        const auto trouve = numeroDuCode.find(droiteSansBlancs(ligne.code));
        if (trouve == numeroDuCode.end()) {
            g.codesIgnores.push_back(ligne.code);
            continue;
        }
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
        ctx.NombreRecusFiscaux = numero;
        g.aImprimer.push_back(numero);
        g.nouveaux.push_back(numero);
    }
    return garde.valider();
}

Resultat DetailsRecus(Contexte& ctx, const std::vector<int16_t>& numeros, std::map<int16_t, std::string>& details)
{
    details.clear();
    const std::set<int16_t> voulus(numeros.begin(), numeros.end());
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
        if (d.RecuFiscal == 0 || d.ReglementImmediat != "O" || !voulus.count(d.RecuFiscal)) continue;
        details[d.RecuFiscal] += "[" + d.Date + " * " + droiteSansBlancs(d.Libelle) + " * "
                                 + TexteMontant(ctx, d.Montant, "0.00", "O") + "]";
    }
    for (const Enr_Versement& v : versements) {
        if (v.RecuFiscal == 0 || !voulus.count(v.RecuFiscal)) continue;
        const Enr_DonCotisation* d = donDe(dons, v.DonCotisation);
        details[v.RecuFiscal] += "[" + SerieVersDateCourte(v.Date) + " * "
                                 + (d ? droiteSansBlancs(d->Libelle) : std::string()) + " * "
                                 + TexteMontant(ctx, v.Montants[1], "0.00", "O") + "]";
    }
    return std::nullopt;
}

std::string TexteTypesVersement(std::string_view types)
{
    const auto position = [&](std::size_t i) { return i < types.size() && types[i] == 'O'; };
    std::string texte;
    if (position(1)) texte += "Chèque (ou virement) *** ";
    if (position(2)) texte += "Numéraire *** ";
    if (position(0)) texte += "Autre";
    return texte;
}

std::string TextePeriodeRecu(const Enr_RecuFiscal& recu)
{
    const std::string du = droiteSansBlancs(recu.VersementDu);
    const std::string au = droiteSansBlancs(recu.VersementAu);
    return du != au ? "Du " + du + " au " + au : du;
}
