/*
 * Reads the customer file as one block, decodes it record by record, adds each balance to the
 * total and turns those of a cent or more into text rows. The result is emptied first, and a
 * failed read returns before anything is put in it, so a caller never sees a half-filled list.
 */
#include "receivables/solde_clients.h"

#include "common/cp1252.h"
#include "common/texte.h"
#include "receivables/recapitulatif_lecture.h"
#include "storage/contexte.h"
#include "storage/enr_client.h"
#include "storage/registre.h"

#include <algorithm>
#include <cmath>

Resultat CalculerSoldesClients(Contexte& ctx, SoldesClients& soldes)
{
    soldes = {};
    LectureFichiers fichiers(ctx);
    if (Resultat r = fichiers.ouvrir(Fic_Clients)) return r;
    const FichierDonnees& f = ctx.fichier(Fic_Clients);
    int64_t nombre = 0;
    if (Resultat r = f.nombre(nombre)) return r;
    // The smaller of the context's count and the file's own: with 120 in the context and 118
    // records in the file, 118 are read, and the loop below stays within the bytes received.
    nombre = std::min<int64_t>(ctx.NombreClients, nombre);
    std::string octets;
    if (nombre > 0)
        if (Resultat r = f.lireBloc(1, nombre, octets)) return r;
    fichiers.fermer();

    constexpr std::size_t t = Disposition<Enr_Client>::taille;
    std::vector<std::pair<std::string, LigneSoldeClient>> lignes;
    for (std::size_t i = 0; i < std::size_t(nombre); ++i) {
        const Enr_Client c = lire<Enr_Client>(std::string_view(octets).substr(i * t, t));
        soldes.total += c.Solde;
        // 0.01 as stored may be a hair below a cent.
        if (std::fabs(c.Solde) < 0.01 - 1e-9) continue;
        LigneSoldeClient l{droiteSansBlancs(c.TypeClient), droiteSansBlancs(c.Code), droiteSansBlancs(c.Civilite),
                           droiteSansBlancs(c.Nom), droiteSansBlancs(c.Adresse3),
                           TexteMontantDevise(ctx, c.Solde, "#,###,##0.00")};
        // std::move is only a cast here; the row is moved once the key has been made from its
        // code.
        lignes.emplace_back(utf8VersCp1252(l.code), std::move(l));
    }
    // The grid's order: codes by their code page 1252 bytes, equal codes in record order.
    std::stable_sort(lignes.begin(), lignes.end(), [](const auto& a, const auto& b) { return a.first < b.first; });
    for (auto& [cle, l] : lignes) soldes.lignes.push_back(std::move(l));
    soldes.texteTotal = "Solde global des comptes des usagers : " + TexteMontantDevise(ctx, soldes.total, "#,###,##0.00");
    return std::nullopt;
}
