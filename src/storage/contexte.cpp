/*
 * Sets the starting values of the shared context, clears the part of it tied to a fiscal year, and
 * derives from it the texts and tests that other code asks for. Reading failures travel through
 * the context too: a lenient lookup notes one there, and a watch object isolates those of its own
 * stretch of code, then puts back any earlier one. Watches nest, so they must end in the reverse
 * order of their start.
 */
#include "storage/contexte.h"

#include "common/dates.h"
#include "common/texte.h"
#include "storage/registre.h"

Contexte::Contexte()
{
    TableDevises[0].Symboles = "F  F  F  ";
    TableDevises[0].Taux = 1.0;
    TableDevises[0].Correspondance = "O";
    TableDevises[1].Symboles = "€  €  €  ";
    TableDevises[1].Taux = kTauxEuro;
    TableDevises[1].Correspondance = "O";
    for (auto& j : TableJournaux) j = Enr_Journal{"  ", "", 0};
    for (auto& s : TableSecteurs) s = Enr_Journal{"  ", "", 0};
}

char Contexte::LettreStructure() const
{
    // Type 2, for example, gives 68, the letter "D".
    return static_cast<char>(66 + DossierCourant.TypeStructure);
}

std::string Contexte::SymboleDevise() const
{
    // Any currency value other than 1 falls back to the franc row.
    const std::size_t ligne = DossierCourant.Devise == 1 ? 1 : 0;
    return droiteSansBlancs(debutUtf8(TableDevises[ligne].Symboles, 3));
}

VeilleLectures::VeilleLectures(const Contexte& ctx, Genre genre)
    : m_ctx(ctx), m_avant(std::move(ctx.EchecLecture)), m_dite(genre == Genre::Dite)
{
    // Moving from an optional leaves it engaged, so without this reset NoterEchecLecture would
    // keep the emptied error and drop the first new one.
    ctx.EchecLecture.reset();
    if (m_dite) ++ctx.VeillesDites;
}

VeilleLectures::~VeilleLectures()
{
    if (m_dite) --m_ctx.VeillesDites;
    // With no earlier failure, the one noted during this watch stays in the context, where an
    // enclosing watch or group of writes still finds it.
    if (m_avant) m_ctx.EchecLecture = std::move(m_avant);
}

bool ExerciceCharge(const Contexte& ctx)
{
    // The year's number alone proves nothing, since OublierExercice keeps it; the start date and
    // the dossier code that it blanks make this false.
    return ctx.NumeroExercice >= 1 && ctx.NumeroExercice <= kNombreExercices &&
           EstDateValide(ctx.ExerciceCourant.DateDebut) && CodeFichierValide(ctx.DossierCommercialCourant.Code);
}

void OublierExercice(Contexte& ctx)
{
    FermerFichiers(ctx);
    ctx.ExerciceCourant = Enr_Exercice{};
    ctx.CleDebutExercice = ctx.CleFinExercice = ctx.CleValidation = 0;
    ctx.SecteurCourant = 0;
    ctx.DossierCommercialCourant = Enr_DossierCommercial{};
    ctx.NumeroDossierCommercial = 0;
    ctx.ConfigAssociationCourante = Enr_ConfigAssociation{};
    for (auto& j : ctx.TableJournaux) j = Enr_Journal{"  ", "", 0};
    for (auto& s : ctx.TableSecteurs) s = Enr_Journal{"  ", "", 0};
    ctx.OrdreJournaux.fill(0);
    ctx.OrdreSecteurs.fill(0);
    ctx.OrdreComptesG.fill(0);
    for (int16_t* n : {&ctx.NombreComptesG, &ctx.NombreComptesA, &ctx.NombreJournaux, &ctx.NombreEcritures,
                       &ctx.NombreLignesEcritures, &ctx.NombreSecteurs, &ctx.NombreBudgets,
                       &ctx.NombreDocumentsSynthese, &ctx.NombreFournisseurs, &ctx.NombreDossiersCommerciaux,
                       &ctx.NombreArticles, &ctx.NombreClients, &ctx.NombreFactures, &ctx.NombreRecouvrements,
                       &ctx.NombreCommandes, &ctx.NombreAcomptes, &ctx.NombreMouvementsStock,
                       &ctx.NombreCotisations, &ctx.NombreRecusFiscaux, &ctx.NombreImmobilisations,
                       &ctx.NombreLibellesStandard, &ctx.NombreBanques, &ctx.NombreVersements})
        *n = 0;
    // These two counts are 32-bit, so they cannot join the int16_t pointer list above.
    ctx.NombreLignesFactures = ctx.NombreLignesCommandes = 0;
}

std::string TexteMontant(const Contexte& ctx, double montant, std::string_view format, std::string_view avecDevise)
{
    const std::string texte = FormaterNombre(montant, format);
    // Comparing formatted texts also empties a nonzero amount too small for the format to show.
    if (texte == FormaterNombre(0.0, format)) return {};
    if (avecDevise == "O") return texte + " " + ctx.SymboleDevise();
    return texte;
}

std::string TexteMontantDevise(const Contexte& ctx, double montant, std::string_view format)
{
    // Unlike TexteMontant, a zero amount is still written, with its symbol.
    return FormaterNombre(montant, format) + " " + ctx.SymboleDevise();
}

std::string FinPeriode(const Contexte& ctx, int periode) { return FinPeriode(ctx.ExerciceCourant.DateDebut, periode); }
std::string DebutPeriode(const Contexte& ctx, int periode) { return DebutPeriode(ctx.ExerciceCourant.DateDebut, periode); }
std::string LibellePeriode(const Contexte& ctx, int periode) { return LibellePeriode(ctx.ExerciceCourant.DateDebut, periode); }
