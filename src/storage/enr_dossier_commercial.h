// The commercial dossier (file 31) and the association settings (file 50).
// Only the fields the registry needs are here until their full layouts land.
#pragma once
#include "storage/champ.h"

struct Enr_DossierCommercial {
    std::string Code = "   ";   // 3 characters, extension of the sales files (taken untrimmed)
};

struct Enr_ConfigAssociation {
};
