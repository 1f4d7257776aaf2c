#include "ledger/dossier_commercial.h"

#include "ledger/comptes.h"
#include "storage/contexte.h"
#include "common/cp1252.h"
#include "common/durabilite.h"
#include "common/texte.h"
#include "storage/catalogues.h"
#include "storage/controle_enregistrements.h"
#include "storage/controle_ventes.h"
#include "storage/dossier.h"
#include "storage/registre.h"
#include "storage/transaction_fichiers.h"

#include <algorithm>
#include <map>
#include <system_error>

namespace fs = std::filesystem;

namespace {

Reindexation& reindexation()
{
    static Reindexation r;
    return r;
}

std::string ajuste(std::string_view texte, std::size_t n)
{
    std::string s = debutUtf8(texte, n);
    s.append(n - std::min(n, longueurUtf8(s)), ' ');
    return s;
}

// The records of the chart that hold the accounts configured for `roles`, by
// role (0 when the chart has none). The chart is read once, whole: one that
// cannot be read is said, never taken for a chart without the standard
// accounts; and so is the catalogue that configures them.
Resultat comptesStandards(const Contexte& ctx, std::initializer_list<int32_t> roles, std::map<int32_t, int16_t>& index)
{
    index.clear();
    std::vector<Enr_CompteGeneral> plan;
    if (Resultat r = LirePlanComptable(ctx, plan)) return r;
    for (const int32_t role : roles) {
        int32_t numero = 0;
        if (Resultat r = CompteStandard(ctx, role, numero)) return r;
        int16_t& i = index[role];
        i = 0;
        for (std::size_t k = 0; numero > 0 && k < plan.size() && i == 0; ++k)
            if (plan[k].Numero == numero) i = static_cast<int16_t>(k + 1);
    }
    return std::nullopt;
}

int16_t journalOuPremier(const Contexte& ctx, const char* code)
{
    const int16_t j = IndexJournal(ctx, code);
    return j == 0 ? int16_t{1} : j;
}

Erreur codeRefuse(std::string_view code)
{
    return Erreur{kMsgAideCreerDossierCommercial, {}, "code de dossier commercial refusé: " + std::string(code)};
}

// The first TAB-separated field of an HP2 data line.
std::string champHp2(const Contexte& ctx, int numero)
{
    return ChampTexte(TexteMessage(ctx, numero, "", ""), 1, "");
}

void definirTypesParDefaut(Enr_DossierCommercial& dc)
{
    dc.TypeClientDefaut = ajuste("CLIENT " + dc.Code, 15);
    dc.TypeFactureDefaut = ajuste("FACTURE " + dc.Code, 22);
    dc.TypeCommandeDefaut = ajuste("COMMANDE " + dc.Code, 22);
}

// The length of a file, 0 when it is not there; a status that cannot be
// read is an error naming it, never an empty file.
Resultat tailleFichier(const fs::path& chemin, int64_t& taille)
{
    taille = 0;
    std::error_code ec;
    const auto octets = fs::file_size(chemin, ec);
    if (ec == std::errc::no_such_file_or_directory) return std::nullopt;
    if (ec) return ErreurDisque(chemin, "état", ec.value());
    taille = static_cast<int64_t>(octets);
    return std::nullopt;
}

// A file that holds bytes but not one whole record is no empty file: its
// defaults would be written over what is left of its record.
Resultat refuserEnregistrementCoupe(const fs::path& chemin, std::size_t longueur)
{
    int64_t taille = 0;
    if (Resultat r = tailleFichier(chemin, taille)) return r;
    if (taille == 0 || taille % int64_t(longueur) == 0) return std::nullopt;
    return ErreurDommage({chemin.filename().string(), 0,
                          "longueur de " + std::to_string(taille) + " octets, pas un nombre entier d'enregistrements"});
}

Resultat ouvrirEtFermer(Contexte& ctx, std::initializer_list<int> numeros)
{
    for (const int n : numeros) {
        if (Resultat r = OuvrirFichier(ctx, n)) return r;
        FermerFichier(ctx, n);
    }
    return std::nullopt;
}

// Rebuilds a code index (file 36 or 37) whose length does not match its file.
Resultat verifierIndex(Contexte& ctx, int fichier, int index, int octetsParFiche)
{
    if (Resultat r = ouvrirEtFermer(ctx, {fichier})) return r;
    const int64_t attendu = int64_t(NombreEnregistrements(ctx, fichier)) * octetsParFiche;
    int64_t taille = 0;
    if (Resultat r = tailleFichier(CheminFichier(ctx, index), taille)) return r;
    if (taille == attendu) return std::nullopt;
    if (reindexation()) return reindexation()(ctx, index);
    return std::nullopt;
}

// The association settings of commercial dossier 1, for another dossier
// opened for the first time; its defaults when dossier 1 has none yet.
Resultat configurationDuPremier(Contexte& ctx, Enr_ConfigAssociation& config)
{
    if (Resultat r = OuvrirFichier(ctx, Fic_DossiersCommerciaux)) return r;
    Enr_DossierCommercial premier;
    Resultat r = ctx.fichier(Fic_DossiersCommerciaux).lire(1, premier);
    FermerFichier(ctx, Fic_DossiersCommerciaux);
    if (r) return r;
    if (!SuffixeValide(premier.Code)) return ConfigAssociationParDefaut(ctx, ctx.DossierCommercialCourant, config);

    const Enr_DossierCommercial courant = ctx.DossierCommercialCourant;
    ctx.DossierCommercialCourant.Code = premier.Code;
    const fs::path chemin = CheminFichier(ctx, Fic_ConfigAssociation);
    ctx.DossierCommercialCourant = courant;
    // The first dossier's settings that cannot be read are said, not replaced by the defaults.
    int64_t taille = 0;
    if (Resultat r = tailleFichier(chemin, taille)) return r;
    if (taille < int64_t(Disposition<Enr_ConfigAssociation>::taille))
        return ConfigAssociationParDefaut(ctx, ctx.DossierCommercialCourant, config);
    std::string octets;
    if (Resultat r = lireFichierEntier(chemin, octets)) return r;
    config = lire<Enr_ConfigAssociation>(std::string_view(octets));
    return std::nullopt;
}

// What ctx holds of the commercial dossier open, put back when an opening or
// a creation fails: its writes went with their group, and the sales files
// must go on being named by the dossier that is open on the disk.
struct DossierCommercialOuvert {
    explicit DossierCommercialOuvert(Contexte& c)
        : ctx(c), dossier(c.DossierCommercialCourant), numero(c.NumeroDossierCommercial),
          config(c.ConfigAssociationCourante)
    {
    }
    void remettre() const
    {
        ctx.DossierCommercialCourant = dossier;
        ctx.NumeroDossierCommercial = numero;
        ctx.ConfigAssociationCourante = config;
    }
    Contexte& ctx;
    const Enr_DossierCommercial dossier;
    const int16_t numero;
    const Enr_ConfigAssociation config;
};

} // namespace

void DefinirReindexation(Reindexation r) { reindexation() = std::move(r); }

std::string NaturesReglement(const std::array<Enr_ModeReglement, 5>& modes)
{
    std::string natures = "AAAAA";
    for (std::size_t k = 0; k < modes.size(); ++k) {
        const std::string& libelle = modes[k].Libelle;
        if (TexteContientMots(libelle, "cheq")) natures[k] = 'C';
        if (TexteContientMots(libelle, "vire")) natures[k] = 'C';
        if (TexteContientMots(libelle, "espe")) natures[k] = 'E';
    }
    return natures;
}

Resultat DossierCommercialParDefaut(const Contexte& ctx, const std::string& code, Enr_DossierCommercial& dc)
{
    // The VAT codes and rates come from the catalogue: one that cannot be read writes nothing.
    const VeilleLectures veille(ctx);
    std::map<int32_t, int16_t> standards;
    if (Resultat r = comptesStandards(ctx, {4718, 44571, 445711, 445712, 5112, 53, 512, 411}, standards)) return r;
    const auto compteStandard = [&](int32_t role) { return standards.at(role); };
    dc = Enr_DossierCommercial{};
    const Enr_IdentiteDossier& id = ctx.DossierCourant;
    dc.Nom = ajuste(id.Nom, 40);
    dc.Adresse1 = ajuste(id.Adresse1, 40);
    dc.Adresse2 = ajuste(id.Adresse2, 40);
    dc.Adresse3 = ajuste(id.Adresse3, 40);
    dc.ExportPDF = "N";
    dc.ImprimerEntete = " ";
    const int16_t attente = compteStandard(4718);

    struct LigneTVA { int code; int taux; int32_t role; };
    const LigneTVA tva[5] = {{0, 0, 4718}, {105, 101, 44571}, {106, 102, 445711}, {107, 103, 445712}, {108, 104, 4718}};
    for (std::size_t k = 0; k < 5; ++k) {
        Enr_CodeTVA& t = dc.CodesTVA[k];
        t.Code = ajuste(k == 0 ? std::string("EXO  ") : champHp2(ctx, tva[k].code), 5);
        if (tva[k].taux != 0) {
            std::string taux = sansBlancs(champHp2(ctx, tva[k].taux));
            std::replace(taux.begin(), taux.end(), ',', '.');
            t.Taux = ValeurNombre(taux) / 100.0;
        }
        t.CompteG = tva[k].role == 4718 ? attente : compteStandard(tva[k].role);
    }

    struct Mode { const char* libelle; int32_t role; const char* journal; };
    const Mode modes[5] = {
        {"Chèque", 5112, "CE"}, {"Espèces", 53, "CA"}, {"Virement", 512, "BQ"},
        {"Carte Bleue ", 512, "BQ"}, {"------------", 4718, ""},
    };
    for (std::size_t k = 0; k < 5; ++k) {
        Enr_ModeReglement& m = dc.ModesReglement[k];
        m.Libelle = modes[k].libelle;
        m.Compte = modes[k].role == 4718 ? attente : compteStandard(modes[k].role);
        m.Secteur = 1;
        m.Journal = journalOuPremier(ctx, modes[k].journal);
    }
    dc.JournalVentes = journalOuPremier(ctx, "VT");
    dc.SecteurClients = 1;
    dc.CompteClients = compteStandard(411);
    dc.CouleurFond = Rgb(18, 92, 216);
    dc.CouleurTexte = Rgb(255, 255, 255);
    dc.Code = code;
    definirTypesParDefaut(dc);
    return veille.echec();
}

Resultat ConfigAssociationParDefaut(const Contexte& ctx, const Enr_DossierCommercial& dc, Enr_ConfigAssociation& c)
{
    std::map<int32_t, int16_t> standards;
    if (Resultat r = comptesStandards(ctx, {4718, 754, 756, 411}, standards)) return r;
    const auto compteStandard = [&](int32_t role) { return standards.at(role); };
    c = Enr_ConfigAssociation{};
    c.NomComplet = ajuste(dc.Nom, 70);
    c.TypesReglement = NaturesReglement(dc.ModesReglement);
    c.ObjetEnGras = "NNNNNN";
    c.LibellesTypes = {"Don manuel", "Cotisation", "<Don à définir>", "<Don à définir>",
                       "<Don à définir>", "<Don à définir>"};
    c.Journaux.fill(1);
    c.Journaux[3] = journalOuPremier(ctx, "DC");
    c.MontantsDefaut.fill(0.0);
    const int16_t attente = compteStandard(4718);
    const int16_t dons = compteStandard(754);
    c.Comptes.fill(attente);
    c.Comptes[1] = dons;
    c.Comptes[3] = compteStandard(756);
    for (const std::size_t k : {5u, 7u, 9u, 11u}) c.Comptes[k] = dons;
    c.Comptes[6] = compteStandard(411);
    c.Secteurs.fill(1);
    c.ReglementImmediat = "ONOOOO";
    c.BaseRecuFiscal = "OOOOOO";
    c.Analytiques.fill(0);
    c.ImprimerAttestation = "O";
    return std::nullopt;
}

Resultat CreerDossierCommercial(Contexte& ctx)
{
    const std::string code = ctx.DossierCommercialCourant.Code;
    if (!SuffixeValide(code)) return codeRefuse(code);
    if (ctx.NumeroDossierCommercial < 1) return codeRefuse(code);
    FichierDonnees& f = ctx.fichier(Fic_DossiersCommerciaux);
    if (ctx.NumeroDossierCommercial == 1) {
        if (Resultat r = DossierCommercialParDefaut(ctx, code, ctx.DossierCommercialCourant)) return r;
    } else {
        if (Resultat r = f.lire(1, ctx.DossierCommercialCourant)) return r;
        ctx.DossierCommercialCourant.Code = code;
        definirTypesParDefaut(ctx.DossierCommercialCourant);
    }
    if (Resultat r = f.ecrire(ctx.NumeroDossierCommercial, ctx.DossierCommercialCourant)) return r;
    int64_t n = 0;
    if (Resultat r = f.nombre(n)) return r;
    ctx.NombreDossiersCommerciaux = static_cast<int16_t>(n);
    return std::nullopt;
}

namespace {

Resultat ouvrirDossierCommercial(Contexte& ctx)
{
    if (!SuffixeValide(ctx.SuffixeDossier)) return Erreur{kMsgAideCreerDossier, {}, "dossier comptable non ouvert"};
    if (ctx.NumeroDossierCommercial < 1) ctx.NumeroDossierCommercial = 1;

    if (Resultat r = refuserEnregistrementCoupe(CheminFichier(ctx, Fic_DossiersCommerciaux),
                                                Disposition<Enr_DossierCommercial>::taille))
        return r;
    if (Resultat r = OuvrirFichier(ctx, Fic_DossiersCommerciaux)) return r;
    FichierDonnees& f31 = ctx.fichier(Fic_DossiersCommerciaux);
    Resultat r;
    if (ctx.NombreDossiersCommerciaux == 0) {
        ctx.DossierCommercialCourant.Code = ctx.SuffixeDossier;
        ctx.NumeroDossierCommercial = 1;
        r = CreerDossierCommercial(ctx);
    }
    Enr_DossierCommercial lu;
    if (!r) r = f31.lire(ctx.NumeroDossierCommercial, lu);
    FermerFichier(ctx, Fic_DossiersCommerciaux);
    if (r) return r;
    // The code names the sales files: never build a path from a damaged record.
    if (!SuffixeValide(lu.Code)) return codeRefuse(lu.Code);
    if ((r = refuserEnregistrementCoupe(CheminFichierCode(ctx, EntreeDuRegistre(Fic_ConfigAssociation).racine, lu.Code),
                                        Disposition<Enr_ConfigAssociation>::taille)))
        return r;
    ctx.DossierCommercialCourant = lu;

    if ((r = verifierIndex(ctx, Fic_Articles, Fic_CodesArticles, 8))) return r;
    if ((r = verifierIndex(ctx, Fic_Clients, Fic_CodesClients, 6))) return r;
    if ((r = ouvrirEtFermer(ctx, {Fic_Factures, Fic_LignesFactures, Fic_Recouvrements, Fic_Commandes,
                                  Fic_LignesCommandes, Fic_Acomptes, Fic_MouvementsStock})))
        return r;

    int64_t longueur = 0;
    if ((r = LireIdentite(ctx, longueur))) return r;
    ctx.DossierCourant.DossierCommercial = ctx.NumeroDossierCommercial;
    if ((r = EcrireIdentite(ctx))) return r;

    if ((r = OuvrirFichier(ctx, Fic_ConfigAssociation))) return r;
    // The defaults go only into a file read as empty.
    int64_t configurations = 0;
    if ((r = ctx.fichier(Fic_ConfigAssociation).nombre(configurations))) {
        FermerFichier(ctx, Fic_ConfigAssociation);
        return r;
    }
    if (configurations > 0) {
        r = ctx.fichier(Fic_ConfigAssociation).lire(1, ctx.ConfigAssociationCourante);
    } else {
        if (ctx.NumeroDossierCommercial == 1)
            r = ConfigAssociationParDefaut(ctx, ctx.DossierCommercialCourant, ctx.ConfigAssociationCourante);
        else
            r = configurationDuPremier(ctx, ctx.ConfigAssociationCourante);
        if (!r) r = ctx.fichier(Fic_ConfigAssociation).ecrire(1, ctx.ConfigAssociationCourante);
    }
    FermerFichier(ctx, Fic_ConfigAssociation);
    if (r) return r;
    return ouvrirEtFermer(ctx, {Fic_DonsCotisations, Fic_RecusFiscaux, Fic_Versements});
}

} // namespace

Resultat OuvrirDossierCommercial(Contexte& ctx)
{
    // Dossier 1's record made at its first opening, the identity naming the
    // dossier and its default settings: all written, or none.
    const DossierCommercialOuvert avant(ctx);
    Resultat r;
    {
        GardeEcritures garde(ctx);
        r = ouvrirDossierCommercial(ctx);
        if (!r) r = garde.valider();
    }
    if (r) avant.remettre();
    return r;
}

Resultat ListerDossiersCommerciaux(Contexte& ctx, std::vector<LigneDossierCommercial>& lignes)
{
    lignes.clear();
    if (Resultat r = OuvrirFichier(ctx, Fic_DossiersCommerciaux)) return r;
    constexpr std::size_t taille = Disposition<Enr_DossierCommercial>::taille;
    const int16_t n = ctx.NombreDossiersCommerciaux;
    std::string octets;
    const Resultat r = n > 0 ? ctx.fichier(Fic_DossiersCommerciaux).lireBloc(1, n, octets) : std::nullopt;
    FermerFichier(ctx, Fic_DossiersCommerciaux);
    if (r) return r;
    for (int16_t k = 1; k <= n; ++k) {
        const auto dc = lire<Enr_DossierCommercial>(std::string_view(octets).substr(std::size_t(k - 1) * taille, taille));
        lignes.push_back({droiteSansBlancs(dc.Code), droiteSansBlancs(dc.Nom), k});
    }
    std::stable_sort(lignes.begin(), lignes.end(),
                     [](const auto& a, const auto& b) { return a.code < b.code; });
    return std::nullopt;
}

Resultat AjouterDossierCommercial(Contexte& ctx, const std::string& code)
{
    if (!SuffixeValide(code)) return codeRefuse(code);
    // A code that file 31 holds is opened from the list, never made a second
    // time; a file 31 that cannot be read says so and makes nothing.
    std::vector<LigneDossierCommercial> lignes;
    if (Resultat r = ListerDossiersCommerciaux(ctx, lignes)) return r;
    for (const LigneDossierCommercial& l : lignes)
        if (l.code == code) return ErreurHP2(kHp2DossierCommercialExistant, {code});
    // Files left under that code are checked before its record is written.
    if (Resultat r = ControlerOuvertureDossierCommercial(ctx, code)) return r;
    // Its record, its settings and the identity naming it are one group: a
    // record left by a failure would be listed, and made again beside it.
    const DossierCommercialOuvert avant(ctx);
    Resultat r;
    {
        GardeEcritures garde(ctx);
        r = OuvrirFichier(ctx, Fic_DossiersCommerciaux);
        if (!r) {
            ctx.DossierCommercialCourant.Code = code;
            ctx.NumeroDossierCommercial = static_cast<int16_t>(ctx.NombreDossiersCommerciaux + 1);
            r = CreerDossierCommercial(ctx);
            FermerFichier(ctx, Fic_DossiersCommerciaux);
        }
        if (!r) r = OuvrirDossierCommercial(ctx);
        if (!r) r = garde.valider();
    }
    if (r) avant.remettre();
    return r;
}

Resultat ChoisirDossierCommercial(Contexte& ctx, int16_t numero)
{
    // A damaged dossier is refused before anything is written: the one open stays open.
    std::string code;
    if (Resultat r = CodeDossierCommercial(ctx, numero, code)) return r;
    if (!code.empty())
        if (Resultat r = ControlerOuvertureDossierCommercial(ctx, code)) return r;
    const int16_t ancien = ctx.NumeroDossierCommercial;
    ctx.NumeroDossierCommercial = numero;
    const Resultat r = OuvrirDossierCommercial(ctx);
    if (r) ctx.NumeroDossierCommercial = ancien;
    return r;
}
