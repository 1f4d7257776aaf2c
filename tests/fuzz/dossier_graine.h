// A small sound dossier written record by record, for the fuzz target: its
// files are the seed corpus, and the dossier into which each input is put.
#pragma once
#include "storage/contexte.h"
#include "storage/registre.h"

#include <filesystem>
#include <string>
#include <vector>

// The files a fuzz input may stand for, by the input's first byte.
struct FichierGraine {
    int numero;        // registry number
    bool annuel;       // a file of fiscal year 1
};
inline const std::vector<FichierGraine> kFichiersGraines = {
    {Fic_IdentiteDossier, false}, {Fic_Exercices, false}, {Fic_ComptesGeneraux, false},
    {Fic_ComptesAnalytiques, false}, {Fic_Journaux, false}, {Fic_Secteurs, false},
    {Fic_Ecritures, true}, {Fic_LignesEcritures, true}, {Fic_OrdreComptesG, false},
    {Fic_IndexEcritures, true}, {Fic_SoldesGeneraux, true}, {Fic_SoldesAnalytiques, true},
    // The files of commercial dossier "FUZ" (the suffix: file 31 is still empty),
    // the fixed assets and the budgets of year 1.
    {Fic_Clients, false}, {Fic_Articles, false}, {Fic_Factures, false}, {Fic_LignesFactures, false},
    {Fic_Commandes, false}, {Fic_LignesCommandes, false}, {Fic_Recouvrements, false}, {Fic_Acomptes, false},
    {Fic_MouvementsStock, false}, {Fic_DonsCotisations, false}, {Fic_Versements, false},
    {Fic_Immobilisations, false}, {Fic_Budgets, true},
    // Two synthesis documents (their lines files are made empty as they are read).
    {Fic_DocumentsSynthese, false},
};

// Points ctx at dossier "FUZ" of `programme` (its commercial dossier "FUZ") and writes its files.
void CreerDossierGraine(Contexte& ctx, const std::filesystem::path& programme);
// The path of file `k` of kFichiersGraines in that dossier.
std::filesystem::path CheminGraine(const Contexte& ctx, std::size_t k);
