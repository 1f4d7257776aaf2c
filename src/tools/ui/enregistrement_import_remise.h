// The windows of the entry import and of the cheque remittances.
#pragma once

void enregistrerFenetresImportRemise();
