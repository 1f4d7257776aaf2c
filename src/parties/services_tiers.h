// Plugs the third-party files into the dossier services: the rebuild of a
// code index found out of step when a commercial dossier opens, and the
// index rebuild of the repair command.
#pragma once

void EnregistrerServicesTiers();
