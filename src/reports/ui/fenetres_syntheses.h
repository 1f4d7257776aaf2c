// Registers the synthesis document windows with the main window: the
// definitions ("DocSynthese") and the computed documents ("ImpressSynthese").
#pragma once

void enregistrerFenetresSyntheses();
