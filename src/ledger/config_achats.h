// The purchase configuration (file 26): its defaults are taken from the chart
// and the journals, so an empty file gets them when it is first opened.
#pragma once
#include "common/erreur.h"

struct Contexte;

// Writes the default purchase configuration into the open, empty file 26.
[[nodiscard]] Resultat CreerConfigurationAchats(Contexte& ctx);
// Opens file 26 through the registry, writing the defaults when it is empty.
[[nodiscard]] Resultat OuvrirConfigurationAchats(Contexte& ctx);
