#include "ledger/soldes.h"

#include "ledger/comptes.h"
#include "storage/contexte.h"
#include "common/texte.h"
#include "storage/enr_plan.h"
#include "storage/registre.h"

#include <algorithm>
#include <map>
#include <vector>

namespace {

constexpr std::size_t kLongueurLigne = Disposition<Enr_LigneEcriture>::taille;
constexpr std::size_t kLongueurSolde = 8;
// Lines read per system call when a long range is added up.
constexpr int32_t kLignesParLecture = 4096;

int maxSecteurs(const Contexte& ctx) { return ctx.DossierCourant.MaxSecteurs; }

double lireDouble(const std::string& octets, std::size_t rang)
{
    return std::bit_cast<double>(
        codec::lireEntier<uint64_t>(reinterpret_cast<const uint8_t*>(octets.data()) + rang * kLongueurSolde));
}

void ecrireDouble(std::string& octets, std::size_t rang, double valeur)
{
    codec::ecrireEntier(std::bit_cast<uint64_t>(valeur), reinterpret_cast<uint8_t*>(octets.data()) + rang * kLongueurSolde);
}

// What the balances need of a line, read straight from its record: no text
// is decoded, so adding up a whole year costs no allocation per line.
struct LigneSolde {
    int16_t CompteG = 0;
    int16_t CompteA = 0;
    int16_t Periode = 0;
    int16_t Secteur = 0;
    double Debit = 0.0;
    double Credit = 0.0;
    bool lettree = false;
};

LigneSolde ligneSolde(const Enr_LigneEcriture& l)
{
    return LigneSolde{l.CompteG, l.CompteA, l.Periode, l.Secteur, l.Debit, l.Credit,
                      !droiteSansBlancs(l.Lettrage).empty()};
}

// The same from the 82 bytes of the record (offsets of Enr_LigneEcriture).
LigneSolde ligneSolde(const char* octets)
{
    const auto* p = reinterpret_cast<const uint8_t*>(octets);
    LigneSolde l;
    l.CompteG = codec::lireEntier<int16_t>(p + 2);
    l.CompteA = codec::lireEntier<int16_t>(p + 4);
    l.Debit = std::bit_cast<double>(codec::lireEntier<uint64_t>(p + 14));
    l.Credit = std::bit_cast<double>(codec::lireEntier<uint64_t>(p + 22));
    l.lettree = octets[30] != ' ' || octets[31] != ' ' || octets[32] != ' ';
    l.Periode = codec::lireEntier<int16_t>(p + 33);
    l.Secteur = codec::lireEntier<int16_t>(p + 35);
    return l;
}

// Buffers of the year's rebuild, kept from one rebuild to the next so that
// their pages are not mapped and faulted in afresh each time.
struct TamponsSoldes {
    std::string lignes;
    std::vector<LigneSolde> soldes;
    std::string generaux;
    std::string analytiques;
};
TamponsSoldes& tampons()
{
    thread_local TamponsSoldes t;
    return t;
}

// The blocks that a batch of lines touches in one balance file: for each
// account, the span from the first to the last block its lines touch (block
// 0 and their sectors), read once and written back once; or, `parBloc`, each
// block touched on its own (a few lines whose file is in memory: fewer bytes
// to copy). The additions are made on the span's bytes in the order of the
// lines, as slot-by-slot updates would make them; the slots in between are
// written back as they were read.
class LotSoldes {
public:
    LotSoldes(FichierDonnees& fichier, int s, bool parBloc = false) : m_fichier(fichier), m_s(s), m_parBloc(parBloc) {}

    void retenir(int16_t compte, int bloc)
    {
        if (compte <= 0 || bloc < 0 || bloc > m_s) return;
        auto [it, nouveau] = m_comptes.try_emplace(cle(compte, bloc), Plage{compte, bloc, bloc, {}});
        if (!nouveau) {
            it->second.premier = std::min(it->second.premier, bloc);
            it->second.dernier = std::max(it->second.dernier, bloc);
        }
    }

    [[nodiscard]] Resultat charger()
    {
        for (auto& [cle, plage] : m_comptes) {
            const int64_t n = int64_t(plage.dernier - plage.premier + 1) * kSlotsParBloc;
            if (Resultat r = m_fichier.lireBloc(AdresseSolde(m_s, plage.compte, plage.premier, 1), n, plage.octets))
                return r;
        }
        return std::nullopt;
    }

    void ajouter(int16_t compte, int bloc, int slot, double montant)
    {
        auto it = m_comptes.find(cle(compte, bloc));
        if (it == m_comptes.end() || bloc < it->second.premier || bloc > it->second.dernier) return;
        const std::size_t rang = std::size_t((bloc - it->second.premier) * kSlotsParBloc + slot - 1);
        ecrireDouble(it->second.octets, rang, lireDouble(it->second.octets, rang) + montant);
    }

    [[nodiscard]] Resultat enregistrer()
    {
        for (const auto& [cle, plage] : m_comptes)
            if (Resultat r = m_fichier.ecrireBloc(AdresseSolde(m_s, plage.compte, plage.premier, 1), plage.octets))
                return r;
        return std::nullopt;
    }

private:
    struct Plage {
        int16_t compte;
        int premier;
        int dernier;
        std::string octets;
    };
    [[nodiscard]] int32_t cle(int16_t compte, int bloc) const { return int32_t(compte) * 256 + (m_parBloc ? bloc : 0); }

    FichierDonnees& m_fichier;
    int m_s;
    bool m_parBloc;
    std::map<int32_t, Plage> m_comptes;
};

// A whole balance file rebuilt in memory: the blocks of its accounts start
// at zero, and are written back in one pass. Lines of accounts past the
// chart's blocks add to what the file holds there, as slot updates would.
class SoldesComplets {
public:
    SoldesComplets(FichierDonnees& fichier, int s, int32_t nombreComptes, std::string& octets)
        : m_fichier(fichier), m_s(s), m_zeros(TailleFichierSoldes(s, nombreComptes)), m_octets(octets)
    {
        m_fin = m_zeros;
        m_octets.assign(std::size_t(m_zeros) * kLongueurSolde, '\0');
    }

    void retenir(int16_t compte, int /*bloc*/)
    {
        if (compte > 0) m_fin = std::max(m_fin, AdresseSolde(m_s, compte + 1, 0, 0));
    }

    [[nodiscard]] Resultat charger()
    {
        if (m_fin <= m_zeros) return std::nullopt;
        std::string octets;
        if (Resultat r = m_fichier.lireBloc(m_zeros + 1, m_fin - m_zeros, octets)) return r;
        m_octets += octets;
        return std::nullopt;
    }

    void ajouter(int16_t compte, int bloc, int slot, double montant)
    {
        const std::size_t rang = std::size_t(AdresseSolde(m_s, compte, bloc, slot) - 1);
        ecrireDouble(m_octets, rang, lireDouble(m_octets, rang) + montant);
    }

    [[nodiscard]] Resultat enregistrer()
    {
        if (m_octets.empty()) return std::nullopt;
        return m_fichier.ecrireBloc(1, m_octets);
    }

private:
    FichierDonnees& m_fichier;
    int m_s;
    int64_t m_zeros;
    int64_t m_fin = 0;
    std::string& m_octets;
};

// One line into one block of both files.
template <class Lot>
void mettreAJour(Lot& generaux, Lot& analytiques, int s, const LigneSolde& ligne, int bloc, double sens)
{
    // A sector beyond the dossier's blocks would land in the next account's slots.
    if (bloc < 0 || bloc > s) return;
    const auto ajouter = [&](int slot, double montant) {
        if (ligne.CompteG > 0) generaux.ajouter(ligne.CompteG, bloc, slot, sens * montant);
        if (ligne.CompteA > 0) analytiques.ajouter(ligne.CompteA, bloc, slot, sens * montant);
    };
    if (ligne.Debit != 0.0) ajouter(SlotDebit(ligne.Periode), ligne.Debit);
    if (ligne.Credit != 0.0) ajouter(SlotCredit(ligne.Periode), ligne.Credit);
    if (ligne.lettree) {
        ajouter(kSlotLettreDebit, ligne.Debit);
        ajouter(kSlotLettreCredit, ligne.Credit);
    }
}

bool periodeValide(const LigneSolde& ligne) { return ligne.Periode >= 0 && ligne.Periode <= 13; }

// Adds `lignes` (each to block 0 and to its sector's block when `bloc` < 0,
// else to `bloc` only) with the sign `sens`.
template <class Lot>
Resultat appliquer(Lot& generaux, Lot& analytiques, int s, const std::vector<LigneSolde>& lignes, int bloc,
                   double sens)
{
    for (const LigneSolde& l : lignes) {
        if (!periodeValide(l)) continue;
        for (const int b : {bloc >= 0 ? bloc : 0, bloc >= 0 ? bloc : int(l.Secteur)}) {
            generaux.retenir(l.CompteG, b);
            analytiques.retenir(l.CompteA, b);
        }
    }
    if (Resultat r = generaux.charger()) return r;
    if (Resultat r = analytiques.charger()) return r;
    for (const LigneSolde& l : lignes) {
        if (!periodeValide(l)) continue;   // a slot outside its block would touch another one
        if (bloc >= 0) {
            mettreAJour(generaux, analytiques, s, l, bloc, sens);
        } else {
            mettreAJour(generaux, analytiques, s, l, 0, sens);
            mettreAJour(generaux, analytiques, s, l, l.Secteur, sens);
        }
    }
    if (Resultat r = generaux.enregistrer()) return r;
    return analytiques.enregistrer();
}

Resultat appliquer(Contexte& ctx, const std::vector<LigneSolde>& lignes, int bloc, double sens)
{
    const int s = maxSecteurs(ctx);
    FichierDonnees& fg = ctx.fichier(Fic_SoldesGeneraux);
    FichierDonnees& fa = ctx.fichier(Fic_SoldesAnalytiques);
    LotSoldes generaux(fg, s, fg.imageGardee());
    LotSoldes analytiques(fa, s, fa.imageGardee());
    return appliquer(generaux, analytiques, s, lignes, bloc, sens);
}

Resultat lireLignes(const Contexte& ctx, int32_t debut, int32_t n, std::string& octets,
                    std::vector<LigneSolde>& lignes)
{
    if (Resultat r = ctx.fichier(Fic_LignesEcritures).lireBloc(debut, n, octets)) return r;
    lignes.resize(std::size_t(n));
    for (int32_t k = 0; k < n; ++k) lignes[std::size_t(k)] = ligneSolde(octets.data() + std::size_t(k) * kLongueurLigne);
    return std::nullopt;
}

Resultat cumuler(Contexte& ctx, int32_t a, int32_t b, double sens)
{
    a = std::max<int32_t>(a, 1);
    std::string octets;
    std::vector<LigneSolde> lignes;
    for (int32_t debut = a; debut <= b; debut += kLignesParLecture) {
        if (Resultat r = lireLignes(ctx, debut, std::min<int32_t>(kLignesParLecture, b - debut + 1), octets, lignes))
            return r;
        if (Resultat r = appliquer(ctx, lignes, -1, sens)) return r;
    }
    return std::nullopt;
}

// Writes zero records from `premier` to `dernier` of a balance file, in large blocks.
Resultat ecrireZeros(FichierDonnees& f, int64_t premier, int64_t dernier)
{
    constexpr int64_t kParEcriture = 65536;
    const std::string zeros(std::size_t(kParEcriture) * kLongueurSolde, '\0');
    for (int64_t debut = premier; debut <= dernier; debut += kParEcriture) {
        const int64_t n = std::min(kParEcriture, dernier - debut + 1);
        if (Resultat r = f.ecrireBloc(debut, std::string_view(zeros).substr(0, std::size_t(n) * kLongueurSolde)))
            return r;
    }
    return std::nullopt;
}

// Debit minus credit of periods p1 to p2 of one account's block, added to `montant`.
Resultat ajouterPeriodes(const Contexte& ctx, int fichier, int16_t compte, int16_t bloc, int p1, int p2,
                         double& montant)
{
    std::array<double, kSlotsParBloc> slots{};
    if (Resultat r = LireBlocSoldes(ctx, fichier, compte, bloc, slots)) return r;
    for (int p = std::max(p1, 0); p <= std::min(p2, 13); ++p)
        montant += slots[std::size_t(SlotDebit(p) - 1)] - slots[std::size_t(SlotCredit(p) - 1)];
    return std::nullopt;
}

// The common walk of MontantLiasse and MontantLiassePeriode; `precedent` null for the second.
Resultat montantCode(const Contexte& ctx, std::string_view code, int p1, int p2, double& montant,
                     double* precedent, int16_t bloc)
{
    montant = 0.0;
    if (precedent) *precedent = 0.0;
    if (droiteSansBlancs(code).empty()) return std::nullopt;
    std::vector<Enr_CompteGeneral> plan;
    if (Resultat r = LirePlanComptable(ctx, plan)) return r;

    bool resultatsAjoutes = false;
    bool standardsLus = false;
    int32_t compteResultat = 0, compteResultatDeficit = 0;
    for (std::size_t rang = 0; rang < plan.size(); ++rang) {
        const Enr_CompteGeneral& c = plan[rang];
        if (!EstCompteDetail(c.Numero)) continue;
        if (c.CodeLiasseDebit != code && c.CodeLiasseCredit != code) continue;
        double courant = 0.0, anterieur = 0.0;
        if (!standardsLus) {
            if (Resultat r = CompteStandard(ctx, 12, compteResultat)) return r;
            if (Resultat r = CompteStandard(ctx, 129, compteResultatDeficit)) return r;
            standardsLus = true;
        }
        if (!resultatsAjoutes && (c.Numero == compteResultat || c.Numero == compteResultatDeficit)) {
            // The year's result (classes 6 and 7, in chart order) goes to the first result account met.
            resultatsAjoutes = true;
            for (int k = 1; k <= std::min<int>(ctx.NombreComptesG, kMaxComptesG); ++k) {
                const int16_t j = ctx.OrdreComptesG[std::size_t(k)];
                if (j < 1 || std::size_t(j) > plan.size()) continue;
                const std::string texte = std::to_string(plan[std::size_t(j - 1)].Numero);
                if (texte <= "6") continue;
                if (texte > "79999999") break;
                if (Resultat r = ajouterPeriodes(ctx, Fic_SoldesGeneraux, j, bloc, p1, p2, courant)) return r;
                if (precedent)
                    if (Resultat r = ajouterPeriodes(ctx, Fic_SoldesGenerauxPrecedents, j, bloc, p1, p2, anterieur))
                        return r;
            }
        }
        const int16_t i = static_cast<int16_t>(rang + 1);
        if (Resultat r = ajouterPeriodes(ctx, Fic_SoldesGeneraux, i, bloc, p1, p2, courant)) return r;
        if (precedent)
            if (Resultat r = ajouterPeriodes(ctx, Fic_SoldesGenerauxPrecedents, i, bloc, p1, p2, anterieur)) return r;
        if (code != c.CodeLiasseDebit) {
            if (courant > 0) courant = 0.0;
            if (anterieur > 0) anterieur = 0.0;
        }
        if (code != c.CodeLiasseCredit) {
            if (courant < 0) courant = 0.0;
            if (anterieur < 0) anterieur = 0.0;
        }
        montant += courant;
        if (precedent) *precedent += anterieur;
    }
    return std::nullopt;
}

} // namespace

Resultat LireBlocSoldes(const Contexte& ctx, int fichier, int16_t compte, int16_t bloc,
                        std::array<double, kSlotsParBloc>& slots)
{
    slots.fill(0.0);
    const FichierDonnees& f = ctx.fichier(fichier);
    if (!f.estOuvert() || compte < 1) return std::nullopt;
    std::string octets;
    if (Resultat r = f.lireBloc(AdresseSolde(maxSecteurs(ctx), compte, bloc, 1), kSlotsParBloc, octets)) return r;
    for (std::size_t k = 0; k < slots.size(); ++k) slots[k] = lireDouble(octets, k);
    return std::nullopt;
}

Resultat MettreAJourSoldes(Contexte& ctx, const Enr_LigneEcriture& ligne, int16_t bloc, double sens)
{
    return appliquer(ctx, {ligneSolde(ligne)}, bloc, sens);
}

Resultat AjouterLignesAuxSoldes(Contexte& ctx, const std::vector<Enr_LigneEcriture>& lignes, double sens)
{
    std::vector<LigneSolde> v;
    v.reserve(lignes.size());
    for (const Enr_LigneEcriture& l : lignes) v.push_back(ligneSolde(l));
    return appliquer(ctx, v, -1, sens);
}

Resultat CumulerLignes(Contexte& ctx, int32_t a, int32_t b) { return cumuler(ctx, a, b, +1.0); }

Resultat DecumulerLignes(Contexte& ctx, int32_t a, int32_t b) { return cumuler(ctx, a, b, -1.0); }

Resultat EtendreFichierSoldes(Contexte& ctx, int fichier, int32_t nombreComptes)
{
    FichierDonnees& f = ctx.fichier(fichier);
    const int64_t voulu = TailleFichierSoldes(maxSecteurs(ctx), nombreComptes);
    int64_t present = 0;
    if (Resultat r = f.nombre(present)) return r;
    if (present >= voulu) return std::nullopt;
    return ecrireZeros(f, present + 1, voulu);
}

Resultat CumulerToutesLignes(Contexte& ctx)
{
    const int s = maxSecteurs(ctx);
    TamponsSoldes& t = tampons();
    t.soldes.clear();
    if (ctx.NombreLignesEcritures > 0)
        if (Resultat r = lireLignes(ctx, 1, ctx.NombreLignesEcritures, t.lignes, t.soldes)) return r;
    SoldesComplets generaux(ctx.fichier(Fic_SoldesGeneraux), s, ctx.NombreComptesG, t.generaux);
    SoldesComplets analytiques(ctx.fichier(Fic_SoldesAnalytiques), s, ctx.NombreComptesA, t.analytiques);
    return appliquer(generaux, analytiques, s, t.soldes, -1, +1.0);
}

Resultat MontantLiasse(const Contexte& ctx, std::string_view code, int16_t p, double& montant,
                       double& montantPrecedent, int16_t bloc)
{
    return montantCode(ctx, code, 0, p, montant, &montantPrecedent, bloc);
}

Resultat MontantLiassePeriode(const Contexte& ctx, std::string_view code, int16_t p1, int16_t p2, double& montant,
                              int16_t bloc)
{
    return montantCode(ctx, code, p1, p2, montant, nullptr, bloc);
}
