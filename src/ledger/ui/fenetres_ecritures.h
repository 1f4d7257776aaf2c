// Registration of the entry windows with the main window's table: the entry
// window and the standard labels.
#pragma once

void enregistrerFenetresEcritures();
