// Registration of the import window of customers, members and donors.
#pragma once

void enregistrerFenetresImportTiers();
