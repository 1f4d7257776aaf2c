// Masque_saisie: the modal editor of the notes template "MASQU_62." and the
// code of the current commercial dossier, the text a new customer note
// starts from.
#pragma once
#include "storage/ui/editeur_texte.h"

class Masque_saisie : public EditeurTexteDossier {
    Q_OBJECT
public:
    explicit Masque_saisie(Contexte& ctx, QWidget* parent = nullptr);
    QPlainTextEdit* Text_masque = nullptr;
};
