// Standard entry labels (file 54): reading them in record order for the entry
// window's label combo and the label window, and saving the list.
#pragma once
#include "common/erreur.h"
#include "storage/enr_libelle_standard.h"

#include <vector>

struct Contexte;

// Records 1 to NombreLibellesStandard of file 54, in record order (the file
// is opened and closed again; NombreLibellesStandard is refreshed).
[[nodiscard]] Resultat LireLibellesStandards(Contexte& ctx, std::vector<Enr_LibelleStandard>& libelles);
// Rewrites file 54 with the labels in the given order, each cut or padded to
// its fields, rows with a blank label skipped. The new file is written beside
// the old one and replaces it by an atomic rename, so an interrupted save
// leaves the previous labels in place. NombreLibellesStandard follows.
[[nodiscard]] Resultat EnregistrerLibellesStandards(Contexte& ctx, const std::vector<Enr_LibelleStandard>& libelles);
