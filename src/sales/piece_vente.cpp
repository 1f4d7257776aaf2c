/*
 * Finds room for a document's lines and reads a document back. AllouerLignesPiece works on numbers
 * alone and advances the caller's count, while LirePieceVente reads the header first because its
 * range tells which line records to fetch.
 */
#include "sales/piece_vente.h"

#include "storage/contexte.h"
#include "storage/registre.h"

PlageLignes AllouerLignesPiece(int32_t premiere, int32_t derniere, int32_t nombre, int32_t& nombreLignes)
{
    // An old range 5 to 7 holds 3 lines: saving 3 returns 5 and 4, while saving 4 in a file of 100
    // records returns 101 and 100 and raises the count to 104.
    if (derniere - premiere + 1 < nombre) {
        const PlageLignes nouvelle{nombreLignes + 1, nombreLignes};
        nombreLignes += nombre;
        return nouvelle;
    }
    return {premiere, premiere - 1};
}

Resultat LirePieceVente(Contexte& ctx, int fichierEntetes, int fichierLignes, int16_t numero,
                        Enr_PieceVente& entete, std::vector<Enr_LignePieceVente>& lignes)
{
    lignes.clear();
    // A file the caller holds open is read as it stands and left open.
    const auto ouvrir = [&](int fichier, bool& ouvert) -> Resultat {
        ouvert = ctx.fichier(fichier).estOuvert();
        return ouvert ? std::nullopt : OuvrirFichier(ctx, fichier);
    };
    bool ouvert = false;
    if (Resultat r = ouvrir(fichierEntetes, ouvert)) return r;
    Resultat r = ctx.fichier(fichierEntetes).lireExistant(numero, entete);
    if (!ouvert) FermerFichier(ctx, fichierEntetes);
    if (r) return r;
    if (entete.DerniereLigne < entete.PremiereLigne) return std::nullopt;
    if (Resultat o = ouvrir(fichierLignes, ouvert)) return o;
    FichierDonnees& fl = ctx.fichier(fichierLignes);
    // Widened to 64 bits before the subtraction so that extreme bounds cannot overflow.
    const int64_t n = int64_t(entete.DerniereLigne) - entete.PremiereLigne + 1;
    std::string octets;
    // A start below 1 becomes an error held in r rather than an immediate return, so the lines
    // file is still closed below.
    r = entete.PremiereLigne < 1 ? Resultat(Erreur{kMsgErreurFichier, {fl.chemin().filename().string(), "plage"}, {}})
                                 : fl.lireBloc(entete.PremiereLigne, n, octets);
    if (!ouvert) FermerFichier(ctx, fichierLignes);
    if (r) return r;
    const std::size_t t = Disposition<Enr_LignePieceVente>::taille;
    lignes.reserve(std::size_t(n));
    for (int64_t k = 0; k < n; ++k) lignes.push_back(lire<Enr_LignePieceVente>(std::string_view(octets).substr(std::size_t(k) * t, t)));
    return std::nullopt;
}
