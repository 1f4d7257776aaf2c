// Registers the directory window of the association subsystem.
#pragma once

void enregistrerFenetresRepertoire();
