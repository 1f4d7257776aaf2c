/*
 * Appends records to the example dossier's files so that a test can build sales data in a few
 * calls. An article is one record; a document is written lines first, then its header, which holds
 * the numbers of its first and last line.
 */
#include "support/ventes_exemple.h"

#include "storage/contexte.h"
#include "storage/registre.h"

namespace {

template <Enregistrement T>
int32_t ajouter(Contexte& ctx, int numero, const T& enr)
{
    EXPECT_FALSE(OuvrirFichier(ctx, numero));
    FichierDonnees& f = ctx.fichier(numero);
    // Records are numbered from 1, so the new one takes the count plus one, which is why the file
    // must be open first.
    const int32_t n = static_cast<int32_t>(NombreEnregistrementsDe(f)) + 1;
    EXPECT_FALSE(f.ecrire(n, enr));
    // Reopening refreshes the record count of the context.
    EXPECT_FALSE(OuvrirFichier(ctx, numero));
    FermerFichier(ctx, numero);
    return n;
}

} // namespace

int16_t VentesExemple::ajouterArticle(const std::string& code, const std::string& designation, int16_t compteA)
{
    Enr_Article a;
    a.Code = code;
    a.Designation = designation;
    a.CompteA = compteA;
    return static_cast<int16_t>(ajouter(ctx(), Fic_Articles, a));
}

int16_t VentesExemple::ajouterPiece(SourceVentes source, const std::vector<Enr_LignePieceVente>& lignes,
                                    Enr_PieceVente entete)
{
    const bool factures = source == SourceVentes::Factures;
    const int fichierLignes = factures ? Fic_LignesFactures : Fic_LignesCommandes;
    EXPECT_FALSE(OuvrirFichier(ctx(), fichierLignes));
    entete.PremiereLigne = static_cast<int32_t>(NombreEnregistrementsDe(ctx().fichier(fichierLignes))) + 1;
    FermerFichier(ctx(), fichierLignes);
    // An empty range until a line is written: with 4 lines on file, PremiereLigne is 5 and
    // DerniereLigne 4, then 5 and 6 as two lines are added.
    entete.DerniereLigne = entete.PremiereLigne - 1;
    for (const Enr_LignePieceVente& l : lignes) entete.DerniereLigne = ajouter(ctx(), fichierLignes, l);
    if (entete.Date.empty()) entete.Date = "15/03/05";
    return static_cast<int16_t>(ajouter(ctx(), factures ? Fic_Factures : Fic_Commandes, entete));
}

Enr_LignePieceVente VentesExemple::ligne(int16_t article, double prixTTC, double quantite, double remise, double tva)
{
    Enr_LignePieceVente l;
    l.Article = article;
    l.PrixTTC = prixTTC;
    l.Quantite = quantite;
    l.Remise = remise;
    l.TauxTVA = tva;
    return l;
}
