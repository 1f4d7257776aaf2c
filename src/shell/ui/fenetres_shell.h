// The shell's own windows in the table of windows: the tips (FrmAstuces),
// the about box (Copyrights) and the print font dialog.
#pragma once

void enregistrerFenetresShell();
