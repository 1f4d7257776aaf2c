// Registration of the windows of customers, members and donors: the two
// record windows, the search and history window, the picker, the notes and
// the reference lists editor.
#pragma once

void enregistrerFenetresTiers();
