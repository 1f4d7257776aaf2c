// Start of the Qt application: French locale and Qt's French words, then
// the main window.
#pragma once

class QApplication;

// Sets the French locale and loads Qt's French translations into `app`.
void configurerFrancais(QApplication& app);
int executerTarvo(int argc, char* argv[]);
