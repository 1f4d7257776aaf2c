/*
 * Composes printed strings, export names and preview captions from letterhead fields, the current
 * context or a title passed in. Fields are right-trimmed before use, since they may carry padding,
 * and the letterhead texts leave out a blank field together with its label. The context is only
 * read, so these functions can be called in any order once it is filled.
 */
#include "storage/textes_impression.h"

#include "storage/contexte.h"
#include "storage/dossier.h"
#include "common/texte.h"

#include <string_view>

namespace {

// Padding alone counts as blank, just like an empty string.
bool blanc(const std::string& s) { return droiteSansBlancs(s).empty(); }

}   // namespace

PapierEnTete PapierEnTeteCourant(const Contexte& ctx)
{
    return PapierEnTeteDe(ctx.DossierCommercialCourant, ctx.ConfigAssociationCourante);
}

std::string TexteAdresseEnTete(const PapierEnTete& p)
{
    std::string t;
    // The break belongs to the line before it, so a blank second line leaves no gap: "1 rue A",
    // "", "Paris" gives "1 rue A\nParis".
    if (!blanc(p.Adresse1)) t += droiteSansBlancs(p.Adresse1) + "\n";
    if (!blanc(p.Adresse2)) t += droiteSansBlancs(p.Adresse2) + "\n";
    if (!blanc(p.Adresse3)) t += droiteSansBlancs(p.Adresse3);
    return t;
}

std::string TexteContacts(const PapierEnTete& p)
{
    std::string t;
    if (!blanc(p.Telephone)) t += "Tél : " + droiteSansBlancs(p.Telephone);
    if (!blanc(p.Fax)) {
        // The separator goes in only after a phone number; a fax alone starts directly with its
        // label.
        if (!t.empty()) t += " - ";
        t += "Fax : " + droiteSansBlancs(p.Fax);
    }
    if (!blanc(p.Courriel) || !blanc(p.SiteInternet)) {
        t += "\n";
        if (!blanc(p.Courriel)) t += "E-mail : " + droiteSansBlancs(p.Courriel);
        if (!blanc(p.SiteInternet)) {
            if (!blanc(p.Courriel)) t += " - ";
            t += "Site : " + droiteSansBlancs(p.SiteInternet);
        }
    }
    if (!blanc(p.Commentaire)) {
        if (!t.empty()) t += "\n";
        t += droiteSansBlancs(p.Commentaire);
    }
    return t;
}

std::string TextePiedLegal(const PapierEnTete& p)
{
    // With SIRET 1 and RC 2 the result is " - SIRET : 1 - RC : 2 - "; with all four blank it is "
    // - " alone.
    std::string t = " - ";
    const std::pair<const char*, const std::string*> champs[] = {
        {"SIRET : ", &p.SIRET}, {"APE : ", &p.APE}, {"RC : ", &p.RC}, {"N° TVA : ", &p.NumeroTVA}};
    for (const auto& [libelle, valeur] : champs)
        if (!blanc(*valeur)) t += libelle + droiteSansBlancs(*valeur) + " - ";
    return t;
}

bool SecteurDansEtat(const Contexte& ctx, bool avecSecteur)
{
    // Sectors count from 1. The upper bound also protects TexteDossierEtat, which indexes
    // TableSecteurs with this number after no other check.
    return avecSecteur && ctx.SecteurCourant > 0 && ctx.SecteurCourant <= kMaxSecteurs;
}

std::string TexteDossierEtat(const Contexte& ctx, bool avecSecteur)
{
    std::string t = droiteSansBlancs(ctx.DossierCourant.Nom);
    if (SecteurDansEtat(ctx, avecSecteur))
        t += " * " + droiteSansBlancs(ctx.TableSecteurs[static_cast<std::size_t>(ctx.SecteurCourant)].Libelle);
    return t;
}

std::string TexteAdresseEtat(const Contexte& ctx)
{
    return TexteTroisLignes(ctx.DossierCourant.Adresse1, ctx.DossierCourant.Adresse2, ctx.DossierCourant.Adresse3);
}

std::string TexteDonneesEtat(const Contexte& ctx, int page)
{
    // Only a Cloture of "0" prints NON CLOS; every other value prints CLOS.
    return "Imprimé le : " + ctx.DateDuJour + "\nPage : " + std::to_string(page) + "\nExercice : "
           + std::to_string(ctx.NumeroExercice) + (ctx.ExerciceCourant.Cloture != "0" ? " CLOS" : " NON CLOS");
}

std::string TextePiedEtat(const Contexte& ctx)
{
    return "Document établi par ordinateur ***" + ctx.TitreApplication;
}

bool AdressesIdentiques(const AdressesDestinataire& a)
{
    // Padding keeps the field boundaries in the joined string: without it, name "AB" with line "C"
    // would equal name "A" with line "BC". A longer value is kept whole, not cut.
    auto fixe = [](const std::string& s, std::size_t largeur) {
        // The fields are compared as stored: fixed width, blank-padded.
        std::string t = droiteSansBlancs(s);
        std::size_t caracteres = 0;
        // Widths are in characters, not bytes: UTF-8 continuation bytes (10xxxxxx) are skipped, so
        // "é" counts once and gets the same padding as "e".
        for (unsigned char c : t)
            if ((c & 0xC0) != 0x80) ++caracteres;
        if (caracteres < largeur) t.append(largeur - caracteres, ' ');
        return t;
    };
    auto adresse = [&](const std::string& civ, const std::string& nom, const std::string& l1, const std::string& l2,
                       const std::string& l3) {
        return fixe(civ, 4) + fixe(nom, 35) + fixe(l1, 40) + fixe(l2, 40) + fixe(l3, 40);
    };
    return adresse(a.Civilite, a.Nom, a.Adresse1, a.Adresse2, a.Adresse3)
           == adresse(a.CiviliteLivraison, a.NomLivraison, a.Adresse1Livraison, a.Adresse2Livraison,
                      a.Adresse3Livraison);
}

std::string TexteTitreNom(const std::string& civilite, const std::string& nom)
{
    std::string t;
    if (!blanc(civilite)) t = droiteSansBlancs(civilite) + " ";
    return t + droiteSansBlancs(nom);
}

std::string TexteTroisLignes(const std::string& l1, const std::string& l2, const std::string& l3)
{
    return droiteSansBlancs(l1) + "\n" + droiteSansBlancs(l2) + "\n" + droiteSansBlancs(l3);
}

std::string NomPdfParDefaut(const std::string& titre)
{
    std::string nom = titre;
    // Runs before the prefix search, which needs the backslashes still in place.
    NettoyerNomFichier(nom);
    // A title that starts with one of the dossier's document subfolders and a
    // backslash ("Factures\Relevé de Compte ...") is proposed in that
    // subfolder. Past that prefix a backslash is a character of the title (a
    // typed code, a directory extract's name) and becomes "-" like the slash,
    // so that no title reaches another folder.
    std::string dossier;
    // At most one prefix is taken off: "Factures\A\B" ends as "Factures/A-B".
    for (const std::string_view sous : kSousDossiersDocuments) {
        const std::string prefixe = std::string(sous) + '\\';
        if (nom.starts_with(prefixe)) {
            dossier = std::string(sous) + '/';
            nom.erase(0, prefixe.size());
            break;
        }
    }
    std::string fichier;
    for (char c : nom) {
        if (c == '\\' || c == '/') fichier += '-';
        else if (static_cast<unsigned char>(c) >= 32) fichier += c;
    }
    // Tested after the prefix is gone, so "Factures\.." gives an empty name too, not a path that
    // climbs out of the subfolder. A title that is only a prefix also ends up empty.
    if (fichier == "." || fichier == "..") fichier.clear();
    return fichier.empty() ? std::string{} : dossier + fichier;
}

std::string TitreApercuListe(const std::string& titre)
{
    // "A/B, C" becomes "A-B C".
    std::string t;
    for (char c : titre) {
        if (c == '/') t += '-';
        else if (c != ',') t += c;
    }
    return t;
}
