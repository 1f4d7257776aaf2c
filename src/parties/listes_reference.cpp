/*
 * Supplies the fixed table of reference lists and moves a list between its CP1252 text file and
 * UTF-8 strings in memory. Both writers go through octetsListe and replace the whole file; adding
 * items first goes through LireListe, so a failed read writes nothing. The table's length and
 * capitals settings are only carried here: reading and writing do not apply them.
 */
#include "parties/listes_reference.h"

#include "common/cp1252.h"
#include "common/texte.h"
#include "storage/contexte.h"
#include "storage/fichier_donnees.h"
#include "storage/registre.h"
#include "storage/transaction_fichiers.h"

#include <algorithm>

namespace {

// The last item gets its CR LF too, so an empty list gives zero bytes.
std::string octetsListe(const std::vector<std::string>& elements)
{
    std::string octets;
    for (const std::string& e : elements) octets += utf8VersCp1252(e) + "\r\n";
    return octets;
}

} // namespace

const std::array<ListeReference, 6>& ListesReference()
{
    static const std::array<ListeReference, 6> listes = {{
        {"Types de donateurs, membres ou clients", Fic_TypesClients, 15, true},
        {"Qualités des donateurs, membres ou clients", Fic_Qualites, 20, true},
        {"Libellés des dons et cotisations", Fic_LibellesDons, 30, false},
        {"Liste des établissements financiers", Fic_EtablissementsFinanciers, 25, true},
        {"Types de factures", Fic_TypesFactures, 22, true},
        {"Types de commandes", Fic_TypesCommandes, 22, true},
    }};
    return listes;
}

Resultat LireListe(Contexte& ctx, int fichier, std::vector<std::string>& elements)
{
    elements.clear();
    if (Resultat r = OuvrirFichier(ctx, fichier)) return r;
    // The contents are read through the path below, so the file need not stay open.
    FermerFichier(ctx, fichier);
    std::string octets;
    if (Resultat r = lireFichierEntier(CheminFichier(ctx, fichier), octets)) return r;
    std::size_t debut = 0;
    // "A\r\n\r\nB" gives "A", "" and "B"; a final line end adds no extra empty item.
    while (debut < octets.size()) {
        std::size_t fin = octets.find('\n', debut);
        if (fin == std::string::npos) fin = octets.size();
        std::string ligne = octets.substr(debut, fin - debut);
        if (!ligne.empty() && ligne.back() == '\r') ligne.pop_back();
        elements.push_back(cp1252VersUtf8(ligne));
        debut = fin + 1;
    }
    return std::nullopt;
}

Resultat EcrireListe(Contexte& ctx, int fichier, const std::vector<std::string>& elements)
{
    std::vector<std::string> lignes;
    for (const std::string& e : elements) {
        std::string t = droiteSansBlancs(e);
        if (t.empty()) continue;
        // Counted in bytes: the "é" of "école" takes two, so n is 2 and the letter is capitalised
        // whole.
        const std::size_t n = debutUtf8(t, 1).size();
        t = Majuscules(t.substr(0, n)) + t.substr(n);
        lignes.push_back(std::move(t));
    }
    FermerFichier(ctx, fichier);
    return EcrireFichierEntier(ctx, CheminFichier(ctx, fichier), octetsListe(lignes));
}

Resultat AjouterElementsListe(Contexte& ctx, int fichier, const std::vector<std::string>& ajoutes)
{
    std::vector<std::string> elements;
    if (Resultat r = LireListe(ctx, fichier, elements)) return r;
    bool change = false;
    for (const std::string& a : ajoutes) {
        const std::string t = droiteSansBlancs(a);
        if (t.empty()) continue;
        // Case counts, trailing blanks do not. Items just appended are compared too, so a
        // duplicate within `ajoutes` goes in once.
        const bool present = std::any_of(elements.begin(), elements.end(),
                                         [&](const std::string& e) { return droiteSansBlancs(e) == t; });
        if (present) continue;
        elements.push_back(t);
        change = true;
    }
    if (!change) return std::nullopt;
    FermerFichier(ctx, fichier);
    // Unlike EcrireListe, this keeps the empty lines and the first letters as they are.
    return EcrireFichierEntier(ctx, CheminFichier(ctx, fichier), octetsListe(elements));
}
