// The texts that the print services place on a page: the letterhead's
// address, contacts and legal footer, the report frame's lines, the addressee
// blocks and the default name of a PDF export. Pure text rules, no drawing.
#pragma once
#include <string>
#include <type_traits>

struct Contexte;

// What the letterhead reads of the commercial dossier and the association settings.
struct PapierEnTete {
    std::string ImprimerEntete;   // "N": no letterhead
    std::string Nom, Adresse1, Adresse2, Adresse3;
    std::string Telephone, Fax, Commentaire;
    std::string SIRET, APE, RC, NumeroTVA;
    std::string Courriel, SiteInternet;   // association settings
};

// Fills a PapierEnTete from the commercial dossier and association records by
// their field names; a field that a record type does not (yet) have stays empty.
template <class Dossier, class Association>
PapierEnTete PapierEnTeteDe(const Dossier& d, const Association& a)
{
    PapierEnTete p;
#define TARVO_COPIER(src, champ) \
    if constexpr (requires { src.champ; }) p.champ = src.champ;
    TARVO_COPIER(d, ImprimerEntete) TARVO_COPIER(d, Nom) TARVO_COPIER(d, Adresse1)
    TARVO_COPIER(d, Adresse2) TARVO_COPIER(d, Adresse3) TARVO_COPIER(d, Telephone)
    TARVO_COPIER(d, Fax) TARVO_COPIER(d, Commentaire) TARVO_COPIER(d, SIRET) TARVO_COPIER(d, APE)
    TARVO_COPIER(d, RC) TARVO_COPIER(d, NumeroTVA) TARVO_COPIER(a, Courriel) TARVO_COPIER(a, SiteInternet)
#undef TARVO_COPIER
    return p;
}
[[nodiscard]] PapierEnTete PapierEnTeteCourant(const Contexte& ctx);

// Letterhead address: each non-blank line followed by a line break except the third.
[[nodiscard]] std::string TexteAdresseEnTete(const PapierEnTete& p);
// Contacts: "Tél : ", " - Fax : ", then a line with "E-mail : " and " - Site : ", then the comment.
[[nodiscard]] std::string TexteContacts(const PapierEnTete& p);
// Legal footer: " - " then "SIRET : x - ", "APE : x - ", "RC : x - ", "N° TVA : x - " for the non-blank ones.
[[nodiscard]] std::string TextePiedLegal(const PapierEnTete& p);

// Report frame.
[[nodiscard]] std::string TexteDossierEtat(const Contexte& ctx, bool avecSecteur);
[[nodiscard]] std::string TexteAdresseEtat(const Contexte& ctx);   // three lines, blank ones kept
[[nodiscard]] std::string TexteDonneesEtat(const Contexte& ctx, int page);
[[nodiscard]] std::string TextePiedEtat(const Contexte& ctx);
// The frame's dossier line is 12 pt instead of 14 when the sector is added.
[[nodiscard]] bool SecteurDansEtat(const Contexte& ctx, bool avecSecteur);

// The main and second addresses of a customer or a sales document, raw
// fixed-width fields (title 4, name 35, lines 40).
struct AdressesDestinataire {
    std::string Civilite, Nom, Adresse1, Adresse2, Adresse3;
    std::string CiviliteLivraison, NomLivraison, Adresse1Livraison, Adresse2Livraison, Adresse3Livraison;
};
template <class Enr>
AdressesDestinataire AdressesDe(const Enr& e)
{
    AdressesDestinataire a;
#define TARVO_COPIER(champ) \
    if constexpr (requires { e.champ; }) a.champ = e.champ;
    TARVO_COPIER(Civilite) TARVO_COPIER(Nom) TARVO_COPIER(Adresse1) TARVO_COPIER(Adresse2)
    TARVO_COPIER(Adresse3) TARVO_COPIER(CiviliteLivraison) TARVO_COPIER(NomLivraison)
    TARVO_COPIER(Adresse1Livraison) TARVO_COPIER(Adresse2Livraison) TARVO_COPIER(Adresse3Livraison)
#undef TARVO_COPIER
    return a;
}
// The two addresses compared at their fixed widths (trailing blanks do not count).
[[nodiscard]] bool AdressesIdentiques(const AdressesDestinataire& a);
// Title (followed by a blank when not blank) and name, right-trimmed.
[[nodiscard]] std::string TexteTitreNom(const std::string& civilite, const std::string& nom);
[[nodiscard]] std::string TexteTroisLignes(const std::string& l1, const std::string& l2, const std::string& l3);

// Default name of a PDF export, relative to the dossier's documents folder:
// the title cleaned of / : * ? " < > |; a leading "Factures\", "Commandes\"
// or "Association\" names that subfolder ("Factures/..."), any other
// backslash becomes "-"; a file name "." or ".." gives "".
[[nodiscard]] std::string NomPdfParDefaut(const std::string& titre);
// Caption of the list preview: "/" -> "-", "," removed.
[[nodiscard]] std::string TitreApercuListe(const std::string& titre);
