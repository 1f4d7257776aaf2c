// Frm_Texte: the modal editor of a text file of the dossier (reminder letters,
// tax-receipt and attestation texts). The caller sets NomFichier and the
// caption, then shows it modal.
#pragma once
#include "storage/ui/editeur_texte.h"

class Frm_Texte : public EditeurTexteDossier {
    Q_OBJECT
public:
    explicit Frm_Texte(Contexte& ctx, QWidget* parent = nullptr);
    // The path of the file to edit; loaded at once.
    void setNomFichier(const std::filesystem::path& chemin);
    QPlainTextEdit* Text_texte = nullptr;
};
