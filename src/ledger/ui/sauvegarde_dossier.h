// The backup and restore actions of the dossier dialog.
#pragma once
#include <functional>
#include <string>

class QProgressBar;
class QWidget;
struct Contexte;

// Packs the notes, builds the zip and copies it where the user chooses
// (save dialog in "Ru dorirur"); message 74 once copied.
void SauvegarderDossierUI(QWidget* parent, Contexte& ctx, const std::string& suffixe, QProgressBar* barre);

// Asks for a backup of dossier `suffixe` (open dialog in "Ru dorirur"),
// asks before replacing an existing dossier, restores it safely, checks its
// data version with `miseAJourOK`, then rebuilds its balances; message 73.
// True when the dossier folder was replaced.
[[nodiscard]] bool RestaurerDossierUI(QWidget* parent, Contexte& ctx, const std::string& suffixe, QProgressBar* barre,
                        const std::function<bool()>& miseAJourOK);
