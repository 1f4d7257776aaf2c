// Note_Client: the modal editor of the notes of one customer, member or
// donor. The caller sets the code ("New" for a record not yet created) and
// shows it modal; closing it saves the note, or deletes it when emptied. A
// note that could not be read is shown read-only and left as it is.
#pragma once
#include "parties/notes_client.h"

#include <QDialog>

class QLabel;
class QPlainTextEdit;
class QPushButton;
struct Contexte;

class Note_Client : public QDialog {
    Q_OBJECT
public:
    explicit Note_Client(Contexte& ctx, QWidget* parent = nullptr);
    void setLeCodeClient(const QString& code);

    QPlainTextEdit* Text_Note = nullptr;
    QPushButton* Cmd_OK = nullptr;
    QLabel* Label_masque = nullptr;

    void done(int resultat) override;

protected:
    bool eventFilter(QObject* objet, QEvent* evenement) override;

private:
    void construireMasque();

    Contexte& m_ctx;
    NoteClient m_note;
    bool m_enregistree = false;
};

// Shows the notes of `code` modal over `parent`.
void MontrerNotesClient(Contexte& ctx, QWidget* parent, const QString& code);
