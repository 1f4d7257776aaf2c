// Registration of the invoice window.
#pragma once

void enregistrerFenetresFactures();
