// Registers the windows of the association subsystem (donations and fees,
// their later payments, the unpaid list and its picker) and its repair.
#pragma once

void enregistrerFenetresAssociation();
