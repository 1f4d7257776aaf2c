/*
 * Finds the ledger entry that belongs to an invoice and turns it into display rows, and checks a
 * piece number typed by the user. The search goes from the invoice date to a fiscal year, then to
 * the first matching entry of that year, then through its range of lines, resolving account
 * indexes on the way. A failed open or read is returned at once, so `vue` counts only when no
 * error comes back.
 */
#include "sales/voir_pieces.h"

#include "common/dates.h"
#include "common/texte.h"
#include "ledger/comptes.h"
#include "sales/facture.h"
#include "storage/contexte.h"
#include "storage/enr_ecriture.h"
#include "storage/fichier_donnees.h"
#include "storage/registre.h"

Resultat LireEcritureFactureVue(Contexte& ctx, int numero, const std::string& date, EcritureFactureVue& vue)
{
    vue = {};
    const int32_t cle = CleDate(date);
    FichierDonnees exercices;
    if (Resultat r = exercices.ouvrir(CheminFichier(ctx, Fic_Exercices), LongueurEnregistrement(Fic_Exercices))) return r;
    int annee = 0;
    Enr_Exercice ex;
    int64_t nombreExercices = 0;
    if (Resultat r = exercices.nombre(nombreExercices)) return r;
    // The record number of the year found becomes the year number in the file paths below. For
    // 15/03/05, a year ended 31/12/04 is skipped and 01/01/05 to 31/12/05 is kept; a date in a gap
    // between two years meets a later start, stops the loop and leaves `annee` at 0.
    for (int i = 1; i <= 99 && i <= nombreExercices; ++i) {
        Enr_Exercice e;
        if (Resultat r = exercices.lire(i, e)) return r;
        if (e.DateFin == "  /  /  " || CleDate(e.DateDebut) > cle) break;
        if (CleDate(e.DateFin) < cle) continue;
        annee = i;
        ex = e;
        break;
    }
    if (annee == 0) return std::nullopt;

    const std::string piece = PieceFacture(numero);
    const std::string debutLibelle = "-" + ctx.DossierCommercialCourant.Code.substr(0, 3);
    FichierDonnees ecritures;
    if (Resultat r = ecritures.ouvrir(CheminFichierExercice(ctx, Fic_Ecritures, annee), 68)) return r;
    int64_t nombreEcritures = 0;
    if (Resultat r = ecritures.nombre(nombreEcritures)) return r;
    for (int64_t n = 1; n <= nombreEcritures; ++n) {
        Enr_Ecriture e;
        if (Resultat r = ecritures.lire(n, e)) return r;
        // The file's piece is right-trimmed before the comparison, and the first entry that passes
        // both tests ends the scan.
        if (droiteSansBlancs(e.Piece) != piece || e.Libelle.compare(0, debutLibelle.size(), debutLibelle) != 0) continue;
        vue.trouvee = true;
        vue.exercice = annee;
        vue.etiquette = "Ecriture n° " + FormaterNombre(double(n), "#####") + " du " + e.Date + " de l'exercice "
                        + FormaterNombre(annee, "##") + " du " + ex.DateDebut + " au " + ex.DateFin;
        FichierDonnees lignes;
        if (Resultat r = lignes.ouvrir(CheminFichierExercice(ctx, Fic_LignesEcritures, annee), 82)) return r;
        for (int32_t j = e.PremiereLigne; j <= e.DerniereLigne; ++j) {
            Enr_LigneEcriture l;
            if (Resultat r = lignes.lire(j, l)) return r;
            LigneEcritureVue v;
            // An index outside the sector table leaves `secteur` empty.
            if (l.Secteur >= 0 && l.Secteur < int(ctx.TableSecteurs.size()))
                v.secteur = ctx.TableSecteurs[std::size_t(l.Secteur)].Code.substr(0, 2);
            Enr_CompteGeneral compte;
            if (Resultat r = LireCompteG(ctx, l.CompteG, compte)) return r;
            v.compteG = NumeroCompteCourt(compte.Numero);
            if (Resultat r = ReferenceCompteA(ctx, l.CompteA, v.compteA)) return r;
            v.compteA = droiteSansBlancs(v.compteA);
            // Index 0 leaves the label empty, while the account number above is still taken from
            // the record read.
            if (l.CompteG != 0) v.libelle = droiteSansBlancs(compte.Libelle);
            v.reference = droiteSansBlancs(l.Reference);
            v.debit = l.Debit;
            v.credit = l.Credit;
            vue.lignes.push_back(std::move(v));
        }
        break;
    }
    return std::nullopt;
}

int LireNumeroPiece(const std::string& texte, int dernier, bool facture, int& numero)
{
    if (!EstNumerique(texte)) return 200;
    const double v = ValeurNombre(texte);
    numero = static_cast<int>(v);
    // The range is tested on the value before its decimals are cut: with 40 as the last invoice,
    // "41" gives 205. With `dernier` at 0 no number passes.
    if (v < 1 || v > dernier) return facture ? 205 : 207;
    return 0;
}
