// Registers the purchase windows: the purchase settings and their check, the
// quick entry of purchase invoices and the supplier payments.
#pragma once

void enregistrerFenetresAchats();
