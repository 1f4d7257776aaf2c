/*
 * Shows and edits the free-text note of one person in a modal dialog. setLeCodeClient has to run
 * before the dialog is shown: it loads m_note, and m_note.lue then decides whether the text can be
 * edited and the mask link used. The link, a label made clickable by eventFilter, opens the mask
 * builder, after which the note is worked out again from the text on screen. Closing goes through
 * done, which hands the text back once. MontrerNotesClient runs the whole sequence.
 */
#include "parties/ui/note_client.h"

#include "ledger/ui/feuille_popup_menus.h"
#include "common/texte.h"
#include "platform/appel_noyau.h"
#include "storage/contexte.h"
#include "storage/ui/masque_saisie.h"
#include "platform/grille.h"

#include <QEvent>
#include <QHBoxLayout>
#include <QKeyEvent>
#include <QLabel>
#include <QMouseEvent>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QVBoxLayout>

Note_Client::Note_Client(Contexte& ctx, QWidget* parent) : QDialog(parent), m_ctx(ctx)
{
    setObjectName(QStringLiteral("Note_Client"));
    setWindowTitle(QStringLiteral("Note"));
    setWindowFlags(Qt::Tool | Qt::WindowTitleHint | Qt::WindowCloseButtonHint);
    // Sizes are in twips, 1440 to the inch: at 96 dots per inch this would be 428 by 294 pixels.
    setFixedSize(PixelsDeTwips(6420), PixelsDeTwips(4410));
    auto* racine = new QVBoxLayout(this);
    Text_Note = new QPlainTextEdit(this);
    Text_Note->setObjectName(QStringLiteral("Text_Note"));
    Text_Note->setAccessibleName(QStringLiteral("Notes"));
    Text_Note->setLineWrapMode(QPlainTextEdit::NoWrap);
    Text_Note->setTabChangesFocus(true);
    QFont police(QStringLiteral("Courier New"));
    police.setPointSizeF(9.75);
    police.setStyleHint(QFont::Monospace);
    Text_Note->setFont(police);
    racine->addWidget(Text_Note, 1);
    auto* bas = new QHBoxLayout;
    Label_masque = new QLabel(QStringLiteral("Construire le masque de saisie"), this);
    Label_masque->setObjectName(QStringLiteral("Label_masque"));
    Label_masque->setAccessibleName(Label_masque->text());
    Label_masque->setStyleSheet(QStringLiteral("color: #000080; text-decoration: underline"));
    // A QLabel takes no focus by default; without this policy the key branch of eventFilter would
    // have nothing to react to.
    Label_masque->setFocusPolicy(Qt::StrongFocus);
    // The menu form may not be loaded yet, and instance() is then null: the standard hand stands
    // in for its cursor.
    if (Feuille_PopUpMenus* f = Feuille_PopUpMenus::instance()) Label_masque->setCursor(f->curseurMain());
    else Label_masque->setCursor(Qt::PointingHandCursor);
    Label_masque->installEventFilter(this);
    bas->addWidget(Label_masque);
    bas->addStretch();
    Cmd_OK = new QPushButton(QStringLiteral("&OK"), this);
    Cmd_OK->setObjectName(QStringLiteral("Cmd_OK"));
    bas->addWidget(Cmd_OK);
    racine->addLayout(bas);
    connect(Cmd_OK, &QPushButton::clicked, this, &QDialog::accept);
    Text_Note->installEventFilter(this);
}

void Note_Client::setLeCodeClient(const QString& code)
{
    const QString c = QString::fromStdString(droiteSansBlancs(code.toStdString()));
    // QLatin1String reads up to a terminating zero, so kCodeNoteNouveau has to stay a view of a
    // whole literal.
    if (c == QLatin1String(kCodeNoteNouveau.data()))
        setWindowTitle(QStringLiteral("Notes sur le nouveau membre, donateur ou client"));
    else
        setWindowTitle(QStringLiteral("Notes sur le membre, donateur ou client de code ") + c);
    // A failure is said, and m_note.lue stays false: the text shown is only
    // what was read whole (none when the note itself could not be), shown
    // only, and every close leaves its file as it is.
    (void)appelerNoyau(this, m_ctx, [&] { return OuvrirNoteClient(m_ctx, c.toStdString(), m_note); });
    Text_Note->setPlainText(QString::fromStdString(m_note.texte));
    // Runs after a failed read as well, since the result above is dropped: m_note.lue alone
    // decides what the user may do.
    Text_Note->setReadOnly(!m_note.lue);
    Label_masque->setEnabled(m_note.lue);
}

// The kernel gets the text now in the editor, not the text loaded at opening, so unsaved typing is
// taken into account. The editor is refilled only when relu comes back true, because setPlainText
// drops the undo history and moves the cursor.
void Note_Client::construireMasque()
{
    Masque_saisie masque(m_ctx, this);
    masque.exec();
    bool relu = false;
    if (appelerNoyau(this, m_ctx,
                     [&] { return RelireMasqueNote(m_ctx, m_note, Text_Note->toPlainText().toStdString(), relu); }) &&
        relu)
        Text_Note->setPlainText(QString::fromStdString(m_note.texte));
}

bool Note_Client::eventFilter(QObject* objet, QEvent* evenement)
{
    if (objet == Label_masque) {
        const bool clic = evenement->type() == QEvent::MouseButtonRelease
                          && static_cast<QMouseEvent*>(evenement)->button() == Qt::LeftButton;
        const bool touche = evenement->type() == QEvent::KeyPress
                            && (static_cast<QKeyEvent*>(evenement)->key() == Qt::Key_Space
                                || static_cast<QKeyEvent*>(evenement)->key() == Qt::Key_Return);
        // The key is consumed here; passed on, Return would reach QDialog, which would press its
        // default button and close the note.
        if (clic || touche) {
            construireMasque();
            return true;
        }
    }
    if (objet == Text_Note && evenement->type() == QEvent::KeyPress) {
        auto* k = static_cast<QKeyEvent*>(evenement);
        // The modifiers must be exactly Ctrl: Ctrl+Shift+A goes on to the editor.
        if (k->key() == Qt::Key_A && k->modifiers() == Qt::ControlModifier) {
            Text_Note->selectAll();
            return true;
        }
    }
    return QDialog::eventFilter(objet, evenement);
}

// QDialog sends accept, reject and the close box through done, which makes it the one place to
// save.
void Note_Client::done(int resultat)
{
    // OK, Esc and the close box all save (a note read whole).
    if (!m_enregistree) {
        // Set before the call, which may show a message: a second pass through done during that
        // time must not write again.
        m_enregistree = true;
        // A note that cannot be written is said; its file keeps what it held.
        (void)appelerNoyau(this, m_ctx, [&] { return FermerNoteClient(m_note, Text_Note->toPlainText().toStdString()); });
    }
    QDialog::done(resultat);
}

void MontrerNotesClient(Contexte& ctx, QWidget* parent, const QString& code)
{
    Note_Client note(ctx, parent);
    note.setLeCodeClient(code);
    note.exec();
}
