// The shared pictures of the toolbar buttons and side-bar rows, by the names
// the windows use for them ("IconeSaisie", "IconeFacture"...), drawn from the
// style's standard icons.
#pragma once
#include <QIcon>
#include <QString>

[[nodiscard]] QIcon IconePartagee(const QString& nom);
