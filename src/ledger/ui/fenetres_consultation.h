// Registers the two account consultation windows with the main window and
// the hand-over between windows.
#pragma once

void enregistrerFenetresConsultation();
