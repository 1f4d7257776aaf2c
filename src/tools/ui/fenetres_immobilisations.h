// Registers the fixed-asset windows (the asset register and its list) and the
// text-export dialog.
#pragma once

void enregistrerFenetresImmobilisations();
