// A lettering write support that fails the n-th write of a command, and with `toutes`
// every write after it too (the putting back included): the failures of a
// disk that fills up or goes away in the middle of a command.
#pragma once
#include "ledger/lettrage_compte.h"

class SupportEnPanne : public SupportEcriture {
public:
    SupportEnPanne(int rang, bool toutes) : m_rang(rang), m_toutes(toutes) {}
    Resultat ecrire(FichierDonnees& f, int64_t premier, std::string_view octets) override
    {
        ++m_compte;
        if (m_compte == m_rang || (m_toutes && m_compte > m_rang)) return Erreur{kMsgErreurFichier, {"panne"}, {}};
        return SupportEcriture::ecrire(f, premier, octets);
    }

private:
    int m_rang;
    bool m_toutes;
    int m_compte = 0;
};
