// The modal plain-text editors of a dossier file (Frm_Texte, Masque_saisie):
// a multi-line box over an "&OK" button that is also the cancel button. The
// text is written back on every close; a file that exists but could not be
// read is never written back, and a failed write is reported.
#pragma once
#include <QDialog>

#include <filesystem>

class QPlainTextEdit;
class QPushButton;
struct Contexte;

class EditeurTexteDossier : public QDialog {
    Q_OBJECT
public:
    EditeurTexteDossier(Contexte& ctx, const QString& nomBoite, int largeurTwips, int hauteurTwips, QWidget* parent);

    [[nodiscard]] QPlainTextEdit* boite() const { return m_boite; }
    QPushButton* Cmd_OK = nullptr;
    // True once the file (or the default text) is in the box and may be saved.
    [[nodiscard]] bool enregistrable() const { return m_enregistrable; }

    void done(int resultat) override;

protected:
    // Loads the file into the box, or, when it does not exist, the text of
    // HP2 message `texteParDefaut` (none: an empty text). What could not be
    // read, the file or that message, leaves the box read-only and the file
    // as it is.
    void charger(const std::filesystem::path& chemin, int texteParDefaut = 0);

    Contexte& m_ctx;

private:
    QPlainTextEdit* m_boite = nullptr;
    std::filesystem::path m_chemin;
    bool m_enregistrable = false;
    bool m_ferme = false;
};
