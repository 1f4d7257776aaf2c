// The data files that a summary reads, opened for the time of one operation:
// each file that was not open before is closed again at the end, so a file
// that another window keeps open stays open for it.
#pragma once
#include "common/erreur.h"

#include <vector>

struct Contexte;

class LectureFichiers {
public:
    explicit LectureFichiers(Contexte& ctx) : m_ctx(ctx) {}
    LectureFichiers(const LectureFichiers&) = delete;
    LectureFichiers& operator=(const LectureFichiers&) = delete;
    ~LectureFichiers() { fermer(); }

    // Opens file N (refreshing its record count).
    [[nodiscard]] Resultat ouvrir(int numero);
    // Closes the files that this object opened.
    void fermer();

private:
    Contexte& m_ctx;
    std::vector<int> m_ouverts;
};
