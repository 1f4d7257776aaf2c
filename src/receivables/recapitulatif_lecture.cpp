/*
 * Records which files an operation opened itself, so that closing touches those alone.
 */
#include "receivables/recapitulatif_lecture.h"

#include "storage/contexte.h"
#include "storage/registre.h"

Resultat LectureFichiers::ouvrir(int numero)
{
    // Asked before opening; afterwards the answer would no longer tell who opened it.
    const bool ouvert = m_ctx.fichier(numero).estOuvert();
    if (Resultat r = OuvrirFichier(m_ctx, numero)) return r;
    if (!ouvert) m_ouverts.push_back(numero);
    return std::nullopt;
}

void LectureFichiers::fermer()
{
    for (const int numero : m_ouverts) FermerFichier(m_ctx, numero);
    m_ouverts.clear();
}
