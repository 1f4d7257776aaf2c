#include "ledger/lettrage_compte.h"

#include "common/texte.h"
#include "ledger/exercice.h"
#include "ledger/lecture_annee.h"
#include "ledger/soldes.h"
#include "ledger/soldes_exercice.h"
#include "storage/contexte.h"
#include "storage/registre.h"
#include "storage/sauvegarde.h"
#include "storage/transaction_fichiers.h"

#include <bit>
#include <cmath>
#include <filesystem>
#include <map>
#include <memory>
#include <tuple>
#include <unordered_map>

namespace {

constexpr std::size_t kLongueurLigne = 82;
constexpr std::size_t kRangLettrage = 30;

double lireDouble(std::string_view octets, std::size_t rang)
{
    return std::bit_cast<double>(codec::lireEntier<uint64_t>(reinterpret_cast<const uint8_t*>(octets.data()) + rang * 8));
}

void ecrireDouble(std::string& octets, std::size_t rang, double valeur)
{
    codec::ecrireEntier(std::bit_cast<uint64_t>(valeur), reinterpret_cast<uint8_t*>(octets.data()) + rang * 8);
}

// The 3 bytes of a code as the lines file stores it (blank-padded, code page 1252).
std::string octetsCode(const std::string& code)
{
    Enr_LigneEcriture l;
    l.Lettrage = code;
    return ::ecrire(l).substr(kRangLettrage, 3);
}

// The lines and balance files of one fiscal year: the loaded year's open
// files, or another year's own files opened for the time of a command.
class FichiersAnnee {
public:
    [[nodiscard]] Resultat ouvrir(Contexte& ctx, int16_t annee)
    {
        if (annee == ctx.NumeroExercice) {
            m_lignes = &ctx.fichier(Fic_LignesEcritures);
            m_generaux = &ctx.fichier(Fic_SoldesGeneraux);
            m_analytiques = &ctx.fichier(Fic_SoldesAnalytiques);
            return std::nullopt;
        }
        // Written as the year's own loading would write them: only once its
        // files pass the checks of that loading, lest a lost lines file be
        // made again empty and lettered.
        if (Resultat r = ControlerChargementExercice(ctx, annee)) return r;
        const std::filesystem::path chemin = CheminFichierExercice(ctx, Fic_LignesEcritures, annee);
        if (Resultat r = m_propres[0].ouvrir(chemin, int(kLongueurLigne))) return r;
        if (Resultat r = m_propres[1].ouvrir(CheminFichierExercice(ctx, Fic_SoldesGeneraux, annee), 8)) return r;
        if (Resultat r = m_propres[2].ouvrir(CheminFichierExercice(ctx, Fic_SoldesAnalytiques, annee), 8)) return r;
        // Their writes land with the rest of the command, or not at all.
        for (FichierDonnees& f : m_propres) RattacherAuGroupe(ctx, f);
        m_lignes = &m_propres[0];
        m_generaux = &m_propres[1];
        m_analytiques = &m_propres[2];
        return std::nullopt;
    }
    FichierDonnees& lignes() { return *m_lignes; }
    FichierDonnees& soldes(int fichier) { return fichier == Fic_SoldesGeneraux ? *m_generaux : *m_analytiques; }

private:
    FichierDonnees m_propres[3];
    FichierDonnees* m_lignes = nullptr;
    FichierDonnees* m_generaux = nullptr;
    FichierDonnees* m_analytiques = nullptr;
};

// A line about to change: its bytes before and after.
struct Changement {
    int32_t record = 0;
    std::string avant;
    std::string apres;
};

// The lettered slots 29 and 30 of one account's block in one balance file.
using CleSlots = std::tuple<int, int16_t, int>;   // file, account, block

// One command of lettering: the files of the years it touches, and the
// lettered slots it has read, kept so that each is read once. Its writes
// are one group (GardeEcritures), joined to the caller's when there is one:
// the lines and balances of every year it touches land together at
// `valider`, or not at all.
class Session {
public:
    // With `lot`, each year's lines are read once whole and the changed lines
    // written in a few spans (the lines between them rewritten as they are).
    Session(Contexte& ctx, bool lot) : m_ctx(ctx), m_garde(ctx), m_lot(lot) {}

    [[nodiscard]] Resultat valider() { return m_garde.valider(); }

    [[nodiscard]] Resultat annee(int16_t y, FichiersAnnee*& f)
    {
        auto& place = m_annees[y];
        if (!place) {
            auto nouveaux = std::make_unique<FichiersAnnee>();
            if (Resultat r = nouveaux->ouvrir(m_ctx, y)) {
                m_annees.erase(y);
                return r;
            }
            place = std::move(nouveaux);
        }
        f = place.get();
        return std::nullopt;
    }

    // The raw bytes of line l of year y.
    [[nodiscard]] Resultat lireLigne(int16_t y, int32_t l, std::string& octets)
    {
        FichiersAnnee* f = nullptr;
        if (Resultat r = annee(y, f)) return r;
        if (!m_lot) return f->lignes().lireOctets(l, octets);
        std::string* tampon = nullptr;
        if (Resultat r = lignes(y, *f, tampon)) return r;
        const std::size_t debut = std::size_t(l - 1) * kLongueurLigne;
        if (l < 1 || debut + kLongueurLigne > tampon->size()) return f->lignes().lireOctets(l, octets);
        octets.assign(*tampon, debut, kLongueurLigne);
        return std::nullopt;
    }
    // A line's new bytes, seen by the reads that follow.
    void noterLigne(int16_t y, int32_t l, const std::string& octets)
    {
        auto it = m_tampons.find(y);
        const std::size_t debut = std::size_t(l - 1) * kLongueurLigne;
        if (it != m_tampons.end() && l >= 1 && debut + kLongueurLigne <= it->second.size())
            it->second.replace(debut, kLongueurLigne, octets);
    }

    // Writes the changed lines of year y and their lettered amounts as one unit.
    [[nodiscard]] Resultat enregistrer(int16_t y, const std::vector<Changement>& changements);

private:
    struct Ecriture {
        FichierDonnees* fichier;
        int64_t premier;
        std::string apres;
    };
    [[nodiscard]] Resultat slots(int16_t y, FichiersAnnee& f, const CleSlots& cle, std::string*& octets);
    [[nodiscard]] Resultat lignes(int16_t y, FichiersAnnee& f, std::string*& tampon)
    {
        auto [it, nouveau] = m_tampons.try_emplace(y);
        if (nouveau) {
            int64_t n = 0;
            Resultat r = f.lignes().nombre(n);
            if (!r) r = f.lignes().lireBloc(1, n, it->second);
            if (r) {
                m_tampons.erase(it);
                return r;
            }
        }
        tampon = &it->second;
        return std::nullopt;
    }
    Contexte& m_ctx;
    // Declared before the files: they close (handing their pending writes
    // over) before a group left unvalidated is thrown away.
    GardeEcritures m_garde;
    std::map<int16_t, std::unique_ptr<FichiersAnnee>> m_annees;
    std::map<std::pair<int16_t, CleSlots>, std::string> m_slots;
    std::map<int16_t, std::string> m_tampons;
    bool m_lot = false;
};

Resultat Session::slots(int16_t y, FichiersAnnee& f, const CleSlots& cle, std::string*& octets)
{
    auto [it, nouveau] = m_slots.try_emplace({y, cle});
    if (nouveau) {
        const auto& [fichier, compte, bloc] = cle;
        const int64_t adresse = AdresseSolde(m_ctx.DossierCourant.MaxSecteurs, compte, bloc, kSlotLettreDebit);
        if (Resultat r = f.soldes(fichier).lireBloc(adresse, 2, it->second)) {
            m_slots.erase(it);
            return r;
        }
    }
    octets = &it->second;
    return std::nullopt;
}

Resultat Session::enregistrer(int16_t y, const std::vector<Changement>& changements)
{
    if (changements.empty()) return std::nullopt;
    FichiersAnnee* f = nullptr;
    if (Resultat r = annee(y, f)) return r;
    const int s = m_ctx.DossierCourant.MaxSecteurs;

    // The net move of each lettered slot: a lettered line adds its debit to
    // slot 29 and its credit to slot 30 of its accounts, in block 0 and in its
    // sector's block, exactly as adding the line to the balances does.
    std::map<CleSlots, std::pair<double, double>> mouvements;
    for (const Changement& c : changements) {
        const Enr_LigneEcriture avant = ::lire<Enr_LigneEcriture>(c.avant);
        const Enr_LigneEcriture apres = ::lire<Enr_LigneEcriture>(c.apres);
        if (avant.Periode < 0 || avant.Periode > 13) continue;
        const double sens = (droiteSansBlancs(apres.Lettrage).empty() ? 0.0 : 1.0)
                            - (droiteSansBlancs(avant.Lettrage).empty() ? 0.0 : 1.0);
        if (sens == 0.0) continue;
        for (const int bloc : {0, int(avant.Secteur)}) {
            if (bloc < 0 || bloc > s) continue;
            for (const auto& [fichier, compte] : {std::pair{int(Fic_SoldesGeneraux), avant.CompteG},
                                                  std::pair{int(Fic_SoldesAnalytiques), avant.CompteA}}) {
                if (compte <= 0) continue;
                auto& m = mouvements[{fichier, compte, bloc}];
                m.first += sens * avant.Debit;
                m.second += sens * avant.Credit;
            }
        }
    }

    // Lines: the first bytes before and the last bytes after of each record,
    // written in spans of records close to each other.
    std::map<int32_t, std::pair<std::string, std::string>> parRecord;
    for (const Changement& c : changements) {
        auto [it, nouveau] = parRecord.try_emplace(c.record, c.avant, c.apres);
        if (!nouveau) it->second.second = c.apres;
    }
    std::vector<Ecriture> ecritures;
    std::string* tampon = nullptr;
    if (m_lot)
        if (Resultat r = lignes(y, *f, tampon)) return r;
    for (auto it = parRecord.begin(); it != parRecord.end();) {
        Ecriture e{&f->lignes(), it->first, {}};
        int32_t fin = it->first - 1;
        while (it != parRecord.end() && (it->first == fin + 1 || (tampon && it->first - fin <= 16))) {
            // An unchanged line between two changed ones.
            for (int32_t l = fin + 1; l < it->first; ++l)
                e.apres.append(*tampon, std::size_t(l - 1) * kLongueurLigne, kLongueurLigne);
            e.apres += it->second.second;
            fin = it->first;
            ++it;
        }
        ecritures.push_back(std::move(e));
    }
    const std::size_t nombreLignes = ecritures.size();
    for (const auto& [cle, m] : mouvements) {
        std::string* octets = nullptr;
        if (Resultat r = slots(y, *f, cle, octets)) return r;
        std::string apres = *octets;
        ecrireDouble(apres, 0, lireDouble(apres, 0) + m.first);
        ecrireDouble(apres, 1, lireDouble(apres, 1) + m.second);
        const auto& [fichier, compte, bloc] = cle;
        ecritures.push_back({&f->soldes(fichier), AdresseSolde(s, compte, bloc, kSlotLettreDebit), apres});
    }

    // Held in the group: a failure anywhere throws the whole command away.
    for (const Ecriture& e : ecritures)
        if (Resultat r = e.fichier->ecrireBloc(e.premier, e.apres)) return r;
    std::size_t k = nombreLignes;
    for (const auto& [cle, m] : mouvements) m_slots[{y, cle}] = ecritures[k++].apres;
    return std::nullopt;
}

// The effect of toggling rows on the window's state, kept so that it can be
// taken back when the writes fail.
struct Retour {
    double solde;
    std::string lettre;
    std::vector<std::pair<int32_t, int16_t>> compteurs;   // number, delta applied
};

void annuler(EtatLettrage& etat, const Retour& retour)
{
    etat.soldeLignesLettrees = retour.solde;
    etat.lettre = retour.lettre;
    for (auto it = retour.compteurs.rbegin(); it != retour.compteurs.rend(); ++it)
        etat.compteurs[std::size_t(it->first)] = int16_t(etat.compteurs[std::size_t(it->first)] - it->second);
}

void ajouterCompte(EtatLettrage& etat, Retour& retour, const std::string& code, int16_t delta)
{
    const int32_t n = NumeroLettrage(code);
    int16_t& compteur = etat.compteurs[std::size_t(n)];
    const int16_t avant = compteur;
    if (delta > 0 && compteur < INT16_MAX) ++compteur;
    if (delta < 0 && compteur > 0) --compteur;
    retour.compteurs.emplace_back(n, int16_t(compteur - avant));
}

bool estLigne(const RangConsultation& r) { return r.ligne != 0 && r.annee != 0; }

// The changes decided for a command, written together at its end.
struct Lot {
    Retour retour;
    std::map<int16_t, std::vector<Changement>> parAnnee;
    std::vector<std::pair<std::size_t, std::string>> anciensCodes;   // row, column 8 before
};

// Toggles the rows `indexes` in turn as the one-row toggle does, in memory:
// the window's state and column 8 follow at once, the files at the end of
// the command. The next code is proposed whenever the lettered balance comes
// back to zero, so that each balanced group takes a code of its own.
Resultat decider(Session& session, EtatLettrage& etat, std::vector<RangConsultation>& rangs,
                 const std::vector<std::size_t>& indexes, Lot& lot)
{
    for (const std::size_t i : indexes) {
        RangConsultation& rang = rangs[i];
        if (!estLigne(rang)) continue;
        Changement c{rang.ligne, {}, {}};
        if (Resultat r = session.lireLigne(rang.annee, rang.ligne, c.avant)) return r;
        const Enr_LigneEcriture ligne = ::lire<Enr_LigneEcriture>(c.avant);
        const double montant = ArrondirCentimes(ligne.Debit - ligne.Credit);
        const std::string ancien = droiteSansBlancs(ligne.Lettrage);
        std::string nouveau;
        if (ancien.empty()) {
            nouveau = droiteSansBlancs(etat.lettre);
            if (nouveau.empty()) continue;   // no code in use: the line stays as it is
            etat.soldeLignesLettrees = ArrondirCentimes(etat.soldeLignesLettrees + montant);
            ajouterCompte(etat, lot.retour, nouveau, +1);
        } else {
            ajouterCompte(etat, lot.retour, ancien, -1);
            etat.soldeLignesLettrees = ArrondirCentimes(etat.soldeLignesLettrees - montant);
        }
        c.apres = c.avant;
        c.apres.replace(kRangLettrage, 3, octetsCode(nouveau));
        session.noterLigne(rang.annee, rang.ligne, c.apres);
        lot.anciensCodes.emplace_back(i, rang.colonne(8));
        rang.colonne(8) = droiteSansBlancs(nouveau);
        lot.parAnnee[rang.annee].push_back(std::move(c));
        if (ArrondirCentimes(etat.soldeLignesLettrees) == 0.0)
            etat.lettre = ProchainLettrage(etat.compteurs);
    }
    return std::nullopt;
}

// Writes the lot, the lines and lettered slots of every year, as one group:
// on a failure nothing is kept, and the window's state and column 8 go back.
Resultat ecrire(Session& session, EtatLettrage& etat, std::vector<RangConsultation>& rangs, const Lot& lot,
                std::vector<std::size_t>& changes)
{
    Resultat echec;
    for (auto it = lot.parAnnee.begin(); it != lot.parAnnee.end() && !echec; ++it)
        echec = session.enregistrer(it->first, it->second);
    if (!echec) echec = session.valider();
    if (echec) {
        for (auto it = lot.anciensCodes.rbegin(); it != lot.anciensCodes.rend(); ++it)
            rangs[it->first].colonne(8) = it->second;
        annuler(etat, lot.retour);
        return echec;
    }
    for (const auto& [i, code] : lot.anciensCodes) changes.push_back(i);
    return std::nullopt;
}

Resultat basculer(Session& session, EtatLettrage& etat, std::vector<RangConsultation>& rangs,
                  const std::vector<std::size_t>& indexes, std::vector<std::size_t>& changes)
{
    Lot lot{Retour{etat.soldeLignesLettrees, etat.lettre, {}}, {}, {}};
    if (Resultat r = decider(session, etat, rangs, indexes, lot)) {
        for (auto it = lot.anciensCodes.rbegin(); it != lot.anciensCodes.rend(); ++it)
            rangs[it->first].colonne(8) = it->second;
        annuler(etat, lot.retour);
        return r;
    }
    return ecrire(session, etat, rangs, lot, changes);
}

// The greedy groups of the automatic lettering: from each start row in
// screen order, the following rows of the same sector and reference (and in
// the same lettered state) join until the running sum is within 0.005 of zero.
// A group is lettered row by row as the toggle does: when the account's
// lettered balance comes back to zero part way through it, the rest of the
// group takes the next proposed code. The whole command is written as one
// unit at its end.
Resultat parGroupes(Session& session, EtatLettrage& etat, std::vector<RangConsultation>& rangs, bool lettrer,
                    std::vector<std::size_t>& changes)
{
    const auto candidat = [&](const RangConsultation& r) { return estLigne(r) && r.colonne(8).empty() == lettrer; };
    // Rows bucketed by sector and reference, in screen order, so that a scan
    // only meets the rows that can join.
    std::unordered_map<std::string, std::vector<std::size_t>> seaux;
    std::vector<std::size_t> place(rangs.size(), 0);
    for (std::size_t i = 0; i < rangs.size(); ++i) {
        if (!estLigne(rangs[i])) continue;
        auto& seau = seaux[rangs[i].colonne(3) + '\x1f' + rangs[i].colonne(7)];
        place[i] = seau.size();
        seau.push_back(i);
    }
    Lot lot{Retour{etat.soldeLignesLettrees, etat.lettre, {}}, {}, {}};
    const auto abandonner = [&](Resultat r) {
        for (auto it = lot.anciensCodes.rbegin(); it != lot.anciensCodes.rend(); ++it)
            rangs[it->first].colonne(8) = it->second;
        annuler(etat, lot.retour);
        return r;
    };
    for (std::size_t i = 0; i < rangs.size(); ++i) {
        if (!candidat(rangs[i])) continue;
        const auto& seau = seaux[rangs[i].colonne(3) + '\x1f' + rangs[i].colonne(7)];
        std::vector<std::size_t> groupe{i};
        double somme = rangs[i].montant;
        for (std::size_t k = place[i] + 1; k < seau.size(); ++k) {
            const std::size_t j = seau[k];
            if (!candidat(rangs[j])) continue;
            groupe.push_back(j);
            somme += rangs[j].montant;
            if (std::fabs(somme) < 0.005) {
                // Row by row as the toggle: the next code is proposed whenever the
                // lettered balance is back to zero, and after each lettered group.
                if (Resultat r = decider(session, etat, rangs, groupe, lot)) return abandonner(r);
                if (lettrer) etat.lettre = ProchainLettrage(etat.compteurs);
                break;
            }
        }
    }
    return ecrire(session, etat, rangs, lot, changes);
}

} // namespace

Resultat BasculerLettrage(Contexte& ctx, EtatLettrage& etat, RangConsultation& rang, bool& fait)
{
    fait = false;
    if (ctx.SaisieEnCours != 0 || !estLigne(rang)) return std::nullopt;
    Session session(ctx, false);
    std::vector<RangConsultation> un{rang};
    std::vector<std::size_t> changes;
    Resultat r = basculer(session, etat, un, {0}, changes);
    rang = un.front();
    fait = !changes.empty();
    return r;
}

Resultat LettrerLignes(Contexte& ctx, int16_t annee, const std::vector<int32_t>& lignes, std::string_view code)
{
    if (lignes.empty()) return std::nullopt;
    Session session(ctx, false);
    std::vector<Changement> changements;
    const std::string octets = octetsCode(std::string(code));
    for (const int32_t n : lignes) {
        Changement c{n, {}, {}};
        if (Resultat r = session.lireLigne(annee, n, c.avant)) return r;
        c.apres = c.avant;
        c.apres.replace(kRangLettrage, 3, octets);
        session.noterLigne(annee, n, c.apres);
        changements.push_back(std::move(c));
    }
    if (Resultat r = session.enregistrer(annee, changements)) return r;
    return session.valider();
}

std::optional<CommandeLettrage> CommandeDeBalise(std::string_view balise)
{
    if (balise == "<L>") return CommandeLettrage::Lettrage;
    if (balise == "<D>") return CommandeLettrage::Delettrage;
    if (balise == "<TL>") return CommandeLettrage::ToutLettrer;
    if (balise == "<TDL>") return CommandeLettrage::ToutDelettrer;
    return std::nullopt;
}

Resultat LettrageAutomatique(Contexte& ctx, EtatLettrage& etat, std::vector<RangConsultation>& rangs,
                             CommandeLettrage commande, std::vector<std::size_t>& changes)
{
    changes.clear();
    if (ctx.SaisieEnCours != 0 || rangs.empty()) return std::nullopt;
    if (droiteSansBlancs(etat.lettre).empty()) etat.lettre = ProchainLettrage(etat.compteurs);
    Session session(ctx, true);
    switch (commande) {
    case CommandeLettrage::Lettrage: return parGroupes(session, etat, rangs, true, changes);
    case CommandeLettrage::Delettrage: return parGroupes(session, etat, rangs, false, changes);
    case CommandeLettrage::ToutLettrer:
    case CommandeLettrage::ToutDelettrer: {
        const bool lettrer = commande == CommandeLettrage::ToutLettrer;
        std::vector<std::size_t> indexes;
        for (std::size_t i = 0; i < rangs.size(); ++i)
            if (estLigne(rangs[i]) && rangs[i].colonne(8).empty() == lettrer) indexes.push_back(i);
        return basculer(session, etat, rangs, indexes, changes);
    }
    }
    return std::nullopt;
}
