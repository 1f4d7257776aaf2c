// Plugs the dossier windows into the main window's table: the dossier dialog
// (start-up and change of dossier), the identity of the open dossier, the
// euro settings and the commercial dossier picker.
#pragma once

// Registers ChoixSuffixe, ModifComptabilite, Euros and ChoixDossierFct.
void enregistrerFenetresDossier();
