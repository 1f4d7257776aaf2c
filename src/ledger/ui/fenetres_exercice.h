// Registers the fiscal-year windows with the main window's table: the choice
// of the year, the two validations, the closing and the opening entries.
#pragma once

void enregistrerFenetresExercice();
