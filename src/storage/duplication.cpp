#include "storage/duplication.h"

#include "storage/contexte.h"
#include "common/copie_fichier.h"
#include "common/durabilite.h"
#include "storage/controle_dossier.h"
#include "common/dates.h"
#include "common/texte.h"
#include "storage/enr_dossier.h"
#include "storage/enr_ecriture.h"
#include "storage/enr_synthese.h"
#include "storage/journal_annulation.h"
#include "storage/dossier.h"
#include "storage/notes.h"
#include "storage/registre.h"
#include "storage/sauvegarde.h"

#include <cstring>
#include <set>
#include <vector>

namespace fs = std::filesystem;

namespace {

const char* const kFichiersDossier[] = {
    "S-TVB_NM", "S-TVB_G2", "S-TVB_CA", "S-TVB_J2", "S-TVB_EX", "S-TVB_SC", "S-TVB_DS", "C983_DOS",
    "C201_IMM", "LIB_STD6", "BANQUE_6", "C204_BQC", "F_ETIQUT", "CFG_HA65", "FOURNI65",
};
// "Relances" is spelled as the reminder window writes it, so that a
// case-sensitive file system does not lose it.
const char* const kFichiersCommerciaux[] = {
    "ARTIC_55", "CLIEN_55", "C202_TQU", "C203_FCT", "LGFCT_55", "C983_CAR", "C983_CCL", "RECOU_70", "C203_CMD",
    "LGCMD_55", "ACOMP_70", "C992_MST", "C205_DOS", "C992_TCL", "C992_TFA", "C992_TCM", "Relances", "RELCOTIS",
    "C201_CDM", "COTIS_64", "RFISC_56", "TLIBE_55", "VERST_70", "MASQU_62", "RF_TEXTE", "AT_TEXTE",
};

// The stored doubles of one record kind that the euro conversion divides.
struct Montants {
    int numero;             // file number (its name in the registry)
    std::size_t longueur;   // record length
    std::vector<std::pair<std::size_t, int>> champs;   // offset, count of doubles
    bool premierSeulement = false;
};

const std::vector<Montants>& montantsCommerciaux()
{
    static const std::vector<Montants> m = {
        {Fic_Articles, 90, {{48, 1}}},
        {Fic_Clients, 620, {{193, 1}}},
        {Fic_Factures, 446, {{233, 2}}},
        {Fic_LignesFactures, 95, {{50, 1}}},
        {Fic_Recouvrements, 62, {{36, 3}}},
        {Fic_Commandes, 446, {{233, 2}}},
        {Fic_LignesCommandes, 95, {{50, 1}}},
        {Fic_Acomptes, 62, {{36, 3}}},
        {Fic_MouvementsStock, 66, {{58, 1}}},
        {Fic_ConfigAssociation, 1049, {{880, 6}}, true},
        {Fic_DonsCotisations, 278, {{201, 1}, {269, 1}}},
        {Fic_RecusFiscaux, 250, {{167, 1}}},
        {Fic_Versements, 56, {{28, 3}}},
    };
    return m;
}

Erreur erreurCopie(const fs::path& source, const fs::path& cible, const std::string& texte)
{
    Erreur e = ErreurHP2(kMsgCopieImpossible, {Majuscules(source.filename().string()), Majuscules(cible.filename().string())});
    e.detail = texte;
    return e;
}

// The names of the files that the copy holds: a file missing from the
// source (and only missing) has none.
using FichiersCopies = std::set<std::string>;

// A missing source gives no target; an empty one gives an empty target. A
// source that cannot be read is a failure naming it, never a missing file.
Resultat copier(const fs::path& source, const fs::path& cible, FichiersCopies& copies)
{
    // Made durable with the whole copy before it takes its name.
    const ResultatCopie copie = CopierFichierNoyau(source, cible, {}, SynchronisationCopie::Aucune);
    if (copie.echec == EchecCopie::SourceAbsente) return std::nullopt;
    if (copie.echec == EchecCopie::Lecture) return ErreurDisque(source, "lecture", copie.numeroErreur);
    if (!copie.reussi()) return erreurCopie(source, cible, copie.detail);
    copies.insert(cible.filename().string());
    return std::nullopt;
}

// The bytes of a file of the source that may be missing, none when it is
// not there; a failure to read its status or itself otherwise names it,
// never taken for a missing file. Read only: nothing of the source is made
// or grown.
Resultat lireSiPresent(const fs::path& chemin, std::string& octets)
{
    octets.clear();
    fs::file_status etat;
    if (const int e = lireEtat(chemin, etat, true)) return ErreurDisque(chemin, "état", e);
    if (etat.type() == fs::file_type::not_found) return std::nullopt;
    return lireFichierEntier(chemin, octets);
}

// Divides, in place, the doubles at the given offsets of every record of a file.
Resultat diviser(const fs::path& chemin, std::size_t longueur, const std::vector<std::pair<std::size_t, int>>& champs,
                 double diviseur, bool premierSeulement)
{
    FichierDonnees f;
    if (Resultat r = f.ouvrir(chemin, static_cast<int>(longueur))) return r;
    // A count that cannot be read would leave the amounts in francs in a copy said in euros.
    int64_t n = 0;
    if (Resultat r = f.nombre(n)) return r;
    if (premierSeulement) n = std::min<int64_t>(n, 1);
    if (n == 0) return std::nullopt;
    std::string octets;
    if (Resultat r = f.lireBloc(1, n, octets)) return r;
    for (int64_t k = 0; k < n; ++k)
        for (const auto& [offset, nombre] : champs)
            for (int i = 0; i < nombre; ++i) {
                char* p = octets.data() + std::size_t(k) * longueur + offset + std::size_t(i) * 8;
                double v;
                std::memcpy(&v, p, 8);
                v /= diviseur;
                std::memcpy(p, &v, 8);
            }
    return f.ecrireBloc(1, octets);
}

// What the copy is made of: the codes of the source's commercial dossiers
// (record order), the number of its fiscal years that have an end date (from
// 1, at most 99), both read once from the source, whose bytes the copy's own
// files are, and the files copied. The conversion and the balances of the
// copy go by them.
struct Contenu {
    std::vector<std::string> codes;
    int exercices = 0;
    FichiersCopies copies;
};

Resultat lireCodesCommerciaux(const fs::path& dossier, const std::string& suffixe, std::vector<std::string>& codes)
{
    codes.clear();
    std::string octets;
    if (Resultat r = lireSiPresent(dossier / ("C983_DOS." + suffixe), octets)) return r;
    for (std::size_t k = 0; (k + 1) * 542 <= octets.size(); ++k) {
        const std::string code = octets.substr(k * 542 + 539, 3);
        if (SuffixeValide(code)) codes.push_back(code);
    }
    return std::nullopt;
}

Resultat lireExercicesTermines(const fs::path& dossier, const std::string& suffixe, int& n)
{
    n = 0;
    std::string octets;
    if (Resultat r = lireSiPresent(dossier / ("S-TVB_EX." + suffixe), octets)) return r;
    constexpr std::size_t t = Disposition<Enr_Exercice>::taille;
    while (n < kNombreExercices && std::size_t(n + 1) * t <= octets.size()) {
        const auto e = lire<Enr_Exercice>(std::string_view(octets).substr(std::size_t(n) * t, t));
        if (e.DateFin == kDateVide || e.DateFin.find('\0') != std::string::npos) break;
        ++n;
    }
    return std::nullopt;
}

Resultat copierTout(const Contexte& ctx, const fs::path& cible, const std::string& nouveau, Contenu& contenu)
{
    const fs::path source = ctx.CheminDossier;
    const std::string& ancien = ctx.SuffixeDossier;
    FichiersCopies& copies = contenu.copies;
    for (const char* racine : kFichiersDossier)
        if (Resultat r = copier(source / (std::string(racine) + "." + ancien),
                                cible / (std::string(racine) + "." + nouveau), copies))
            return r;
    if (Resultat r = lireCodesCommerciaux(source, ancien, contenu.codes)) return r;
    for (const std::string& code : contenu.codes)
        for (const char* racine : kFichiersCommerciaux) {
            const std::string nom = std::string(racine) + "." + code;
            if (Resultat r = copier(source / nom, cible / nom, copies)) return r;
            if (std::string(racine) == "Relances" && !copies.contains(nom))
                if (Resultat r = copier(source / ("RELANCES." + code), cible / nom, copies)) return r;
        }
    if (Resultat r = RegrouperNotes(source, ancien)) return r;
    if (Resultat r = copier(CheminArchiveNotes(source, ancien), CheminArchiveNotes(cible, nouveau), copies)) return r;
    if (Resultat r = lireExercicesTermines(source, ancien, contenu.exercices)) return r;
    for (int n = 1; n <= contenu.exercices; ++n)
        for (const char* racine : {"ECR6-", "LGN70-", "S-BDG1"}) {
            const std::string nom = std::string(racine) + std::to_string(n) + ".";
            if (Resultat r = copier(source / (nom + ancien), cible / (nom + nouveau), copies)) return r;
        }
    // Every document's lines that exist: a documents file that no longer
    // counts some of them (cut) must not cost the copy their lines.
    for (int i = 1; i <= kMaxDocumentsSynthese; ++i) {
        char nom[24];   // room for any int, though i stays within 1..99
        std::snprintf(nom, sizeof nom, "S-TVBS%02d.", i);
        if (Resultat r = copier(source / (nom + ancien), cible / (nom + nouveau), copies)) return r;
    }
    return std::nullopt;
}

// Divides the listed amounts of the files that the copy holds; its currency
// flag is set only after.
Resultat convertir(const fs::path& cible, const std::string& nouveau, double diviseur, const Contenu& contenu)
{
    const auto diviserCopie = [&](const std::string& nom, std::size_t longueur,
                                  const std::vector<std::pair<std::size_t, int>>& champs, bool premierSeulement) -> Resultat {
        if (!contenu.copies.contains(nom)) return std::nullopt;
        return diviser(cible / nom, longueur, champs, diviseur, premierSeulement);
    };
    for (int n = 1; n <= contenu.exercices; ++n) {
        const std::string an = std::to_string(n) + "." + nouveau;
        if (Resultat r = diviserCopie("LGN70-" + an, 82, {{14, 1}, {22, 1}}, false)) return r;
        if (Resultat r = diviserCopie("S-BDG1" + an, 155, {{59, 12}}, false)) return r;
    }
    if (Resultat r = diviserCopie("C201_IMM." + nouveau, 887, {{56, 1}, {87, 100}}, false)) return r;
    for (const std::string& code : contenu.codes)
        for (const Montants& m : montantsCommerciaux()) {
            const std::string racine = EntreeDuRegistre(m.numero).racine;
            if (Resultat r = diviserCopie(racine + code, m.longueur, m.champs, m.premierSeulement)) return r;
        }
    return std::nullopt;
}

// A failure of the system met while the copy was made, as the user reads
// it: the copy not made, then the file and the reason. Other failures (a
// damaged source, notes that could not be packed) keep their own message.
Erreur copieNonFaite(const std::string& nouveau, Erreur cause)
{
    if (cause.message != kMsgErreurFichier || cause.mots.size() < 2) return cause;
    Erreur e = ErreurHP2(kHp2DuplicationNonFaite, {nouveau, cause.mots[0] + " : " + cause.mots[1]});
    e.detail = std::move(cause.detail);
    return e;
}

} // namespace

Resultat DupliquerDossier(Contexte& ctx, const std::string& nouveau, double diviseur,
                          const RecalculSoldes& reconstruire, const Progression& progression)
{
    const fs::path cible = ctx.DossierProgramme / ("S-TVB." + nouveau);
    if (!SuffixeValide(nouveau) || !SuffixeValide(ctx.SuffixeDossier) || nouveau == ctx.SuffixeDossier)
        return ErreurHP2(kMsgDossierExisteDeja, {nouveau});
    fs::file_status place;
    if (const int e = lireEtat(cible, place)) return copieNonFaite(nouveau, ErreurDisque(cible, "lecture", e));
    if (place.type() != fs::file_type::not_found) return ErreurHP2(kMsgDossierExisteDeja, {nouveau});

    // A group refused half way whose roll-back waits leaves its files half
    // written: they are copied once it is made, never before.
    if (Resultat r = ReprendreAnnulationsDuDossier(ctx.CheminDossier)) return r;
    // A copy of a dossier that cannot be read could not be opened either; the
    // years' files would not even be copied without the list of years.
    if (const std::optional<Dommage> illisible = DossierIllisible(ctx.CheminDossier, ctx.SuffixeDossier))
        return ErreurDommage(*illisible);

    const fs::path temporaire = ctx.DossierProgramme / ("S-TVB." + nouveau + ".duplication~");
    // A copy that a start kept under that name (none other was free) is never
    // deleted to make this one: the code stays taken until it is set aside.
    fs::file_status gardee;
    if (const int e = lireEtat(temporaire / kSigneCopieGardee, gardee))
        return copieNonFaite(nouveau, ErreurDisque(temporaire / kSigneCopieGardee, "état", e));
    if (gardee.type() != fs::file_type::not_found) return ErreurHP2(kMsgDossierExisteDeja, {nouveau});
    std::error_code ec;
    // What a stopped copy left there goes first; a folder that cannot be
    // emptied (or listed) is said as such, not as a code already taken.
    if (fs::remove_all(temporaire, ec); ec) return copieNonFaite(nouveau, ErreurDisque(temporaire, "suppression", ec.value()));
    if (!fs::create_directory(temporaire, ec))
        return ErreurHP2(kMsgDossierExisteDeja, {nouveau});
    const auto echec = [&](Erreur e) {
        std::error_code ignore;
        fs::remove_all(temporaire, ignore);
        return copieNonFaite(nouveau, std::move(e));
    };
    const auto avancer = [&](int p) { if (progression) progression(p); };

    FermerFichiers(ctx);
    Contenu contenu;
    if (Resultat r = copierTout(ctx, temporaire, nouveau, contenu)) return echec(*r);
    avancer(30);

    // The copy is worked on through its own context, so the current dossier
    // stays untouched until the copy is complete.
    Contexte copie;
    copie.DossierProgramme = ctx.DossierProgramme;
    copie.DossierDocuments = ctx.DossierDocuments;
    copie.TitreApplication = ctx.TitreApplication;
    copie.SuffixeDossier = nouveau;
    copie.CheminDossier = temporaire;
    if (Resultat r = OuvrirFichier(copie, Fic_IdentiteDossier)) return echec(*r);
    Enr_IdentiteDossier identite;
    if (Resultat r = copie.fichier(Fic_IdentiteDossier).lire(1, identite)) return echec(*r);
    FermerFichiers(copie);
    if (identite.Devise == 1) diviseur = 1.0;
    if (diviseur != 1.0)
        if (Resultat r = convertir(temporaire, nouveau, diviseur, contenu)) return echec(*r);
    avancer(50);

    copie.DossierCourant = identite;
    for (int n = 1; n <= contenu.exercices; ++n) {
        copie.NumeroExercice = static_cast<int16_t>(n);
        if (reconstruire)
            if (Resultat r = reconstruire(copie, n)) {
                FermerFichiers(copie);
                return echec(*r);
            }
        avancer(50 + 40 * n / std::max(contenu.exercices, 1));
    }
    FermerFichiers(copie);

    if (diviseur != 1.0) {
        identite.Devise = 1;
        Resultat r = OuvrirFichier(copie, Fic_IdentiteDossier);
        if (!r) r = copie.fichier(Fic_IdentiteDossier).ecrire(1, identite);
        FermerFichiers(copie);
        if (r) return echec(*r);
    }
    // Every file of the copy on the disk before it takes its name, and the
    // name on the disk before the copy is reported done.
    if (const int e = synchroniserSysteme(temporaire)) return echec(ErreurDisque(temporaire, "synchronisation", e));
    // A roll-back that still waited for a dossier gone from this code ends:
    // never played over the copy.
    TerminerAnnulationsDuDossier(cible, "dossier remplacé par une copie");
    if (const int e = renommer(temporaire, cible)) {
        Erreur erreur = ErreurHP2(kMsgDossierExisteDeja, {nouveau});
        erreur.detail = std::strerror(e);
        return echec(erreur);
    }
    // The copy in place is whole, but the disk has not confirmed its name:
    // it goes back to its working name and is removed before the duplication
    // is said failed. Should it keep its name, it is said made, with the failure.
    if (const int e = synchroniserDossierDisque(ctx.DossierProgramme)) {
        const Erreur cause = ErreurDisque(ctx.DossierProgramme, "synchronisation", e);
        if (renommer(cible, temporaire)) {
            Erreur avis = ErreurHP2(kHp2DuplicationNonConfirmee, {nouveau, cause.mots.at(0) + " : " + cause.mots.at(1)});
            avis.detail = cause.detail;
            return avis;
        }
        return echec(cause);
    }
    avancer(100);

    ctx.SuffixeDossier = nouveau;
    ctx.CheminDossier = cible;
    ctx.DossierCourant = identite;
    return std::nullopt;
}
