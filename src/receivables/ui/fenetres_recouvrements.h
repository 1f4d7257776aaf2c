// Registers the receivables windows: the payment and deposit dialogs, the
// unpaid invoices with their picker, and the account statement.
#pragma once

void enregistrerFenetresRecouvrements();
