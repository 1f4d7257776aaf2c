// Start of the Qt application: French locale and Qt's French words, then
// the main window.
#pragma once

class QApplication;

// Sets the French locale and loads Qt's French translations into `app`.
void configurerFrancais(QApplication& app);
// Windows of every subsystem register with the main window's table before it exists.
void enregistrerToutesLesFenetres();
int executerTarvo(int argc, char* argv[]);
