// Pieces shared by the purchase windows: a code field with its search button,
// text selected whenever a field gets the focus, the light yellow of the
// information labels, and the supplier codes and payment modes lists.
#pragma once
#include "common/erreur.h"

#include <QObject>
#include <QString>

#include <cstdint>
#include <functional>
#include <string>

class QComboBox;
class QLabel;
class QLineEdit;
class QToolButton;
class QWidget;
struct Contexte;
struct Enr_ConfigAchats;

// Selects a field's whole text when it gets the focus, and calls `aFocus`
// (may be empty) so the field's change handling runs again.
void SelectionnerAuFocus(QLineEdit* zone, std::function<void()> aFocus = {});

// A field of codes typed in capitals with its search button beside it: the
// button opens the picker of `touche` (mode `mode`) and puts the choice in the field.
struct ChampCode {
    QLineEdit* zone = nullptr;
    QToolButton* bouton = nullptr;
};
[[nodiscard]] ChampCode CreerChampCode(Contexte& ctx, QWidget* parent, const QString& nom, const QString& accessible,
                                       int16_t touche, int16_t mode, int longueur, int largeur);

// A label with the light yellow background of the information labels.
[[nodiscard]] QLabel* EtiquetteInfo(QWidget* parent, const char* nom, const QString& accessible);

// The five payment-mode labels of the settings (item index = row), item 0
// selected; the list left empty when the settings cannot be read.
[[nodiscard]] Resultat RemplirModesReglementAchats(Contexte& ctx, QComboBox* liste);
// The supplier-code box: editable, 8 characters typed in capitals.
[[nodiscard]] QComboBox* CreerListeCodesFournisseurs(QWidget* parent);
// The known supplier codes in record order (hourglass while the file is
// read); the list left empty when the file cannot be read.
[[nodiscard]] Resultat RemplirCodesFournisseurs(Contexte& ctx, QComboBox* liste);

[[nodiscard]] inline QString enQ(const std::string& s) { return QString::fromStdString(s); }
[[nodiscard]] inline std::string deQ(const QString& s) { return s.toStdString(); }
