// A data file opened through the registry for the time of one operation.
#pragma once
#include "storage/contexte.h"
#include "storage/fichier_donnees.h"
#include "storage/registre.h"

// Opens file `n` through the registry for the time of the object, so that a
// file left open by the caller stays open and one opened here is closed.
class FichierTemporaire {
public:
    FichierTemporaire(Contexte& ctx, int n) : m_ctx(ctx), m_n(n), m_ouvert(ctx.fichier(n).estOuvert()) {}
    ~FichierTemporaire()
    {
        if (!m_ouvert) FermerFichier(m_ctx, m_n);
    }
    FichierTemporaire(const FichierTemporaire&) = delete;
    FichierTemporaire& operator=(const FichierTemporaire&) = delete;
    [[nodiscard]] Resultat ouvrir() { return OuvrirFichier(m_ctx, m_n); }
    FichierDonnees& operator*() { return m_ctx.fichier(m_n); }
    FichierDonnees* operator->() { return &m_ctx.fichier(m_n); }

private:
    Contexte& m_ctx;
    int m_n;
    bool m_ouvert;
};
