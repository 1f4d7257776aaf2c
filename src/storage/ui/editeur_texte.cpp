/*
 * Edits one text file of a dossier in a fixed-size window. charger() must be called after
 * construction: it reads the file, or a default catalogue text when the file is missing, and
 * records whether the result may be saved. Closing the window goes through done(), which writes
 * the text back under that condition, so there is no separate save command.
 */
#include "storage/ui/editeur_texte.h"

#include "storage/catalogues.h"
#include "storage/contexte.h"
#include "storage/textes_dossier.h"
#include "platform/message_box.h"
#include "platform/taille_minimale.h"

#include <QPlainTextEdit>
#include <QPushButton>
#include <QVBoxLayout>

EditeurTexteDossier::EditeurTexteDossier(Contexte& ctx, const QString& nomBoite, int largeurTwips, int hauteurTwips,
                                         QWidget* parent)
    : QDialog(parent), m_ctx(ctx)
{
    setWindowFlags(windowFlags() & ~(Qt::WindowMinimizeButtonHint | Qt::WindowMaximizeButtonHint | Qt::WindowContextHelpButtonHint));
    setFixedSize(PixelsTwips(largeurTwips), PixelsTwips(hauteurTwips));
    m_boite = new QPlainTextEdit(this);
    m_boite->setObjectName(nomBoite);
    m_boite->setAccessibleName(QStringLiteral("Texte"));
    m_boite->setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOn);
    m_boite->setLineWrapMode(QPlainTextEdit::WidgetWidth);
    QFont fixe(QStringLiteral("Liberation Mono"));
    fixe.setStyleHint(QFont::Monospace);
    fixe.setPointSizeF(9.75);
    m_boite->setFont(fixe);
    Cmd_OK = new QPushButton(QStringLiteral("&OK"), this);
    Cmd_OK->setObjectName(QStringLiteral("Cmd_OK"));
    Cmd_OK->setAutoDefault(false);
    connect(Cmd_OK, &QPushButton::clicked, this, &QDialog::accept);
    auto* colonne = new QVBoxLayout(this);
    colonne->addWidget(m_boite, 1);
    colonne->addWidget(Cmd_OK, 0, Qt::AlignHCenter);
}

void EditeurTexteDossier::charger(const std::filesystem::path& chemin, int texteParDefaut)
{
    m_chemin = chemin;
    m_boite->clear();
    std::string texte;
    bool existe = false;
    // `existe` separates a missing file from an empty one: an empty file stays empty and does not
    // receive the default text. A texteParDefaut of 0 means no default, and a missing file then
    // opens as a blank page.
    Resultat r = LireTexteDossier(chemin, texte, existe);
    // A missing file starts from the default text: one that cannot be read
    // must not be saved as the user's text in the file's place.
    if (!r && !existe && texteParDefaut) r = TexteMessage(m_ctx, texteParDefaut, "", "", texte);
    // Reached for a file that cannot be read and also for a default text that cannot be obtained,
    // since both leave their failure in r.
    if (r) {
        // Unreadable: shown read-only and never written back.
        m_enregistrable = false;
        m_boite->setReadOnly(true);
        AfficherErreur(this, m_ctx, *r);
        return;
    }
    m_boite->setPlainText(QString::fromStdString(texte));
    // Set once the text is in the box, so that done() never writes a box that was not filled by a
    // successful load.
    m_enregistrable = true;
}

void EditeurTexteDossier::done(int resultat)
{
    // Every close writes the text back, whatever closes the window.
    if (!m_ferme && m_enregistrable && !m_chemin.empty()) {
        // Set before the write, so that another call to done(), for instance while an error box is
        // open, does not write a second time.
        m_ferme = true;
        if (Resultat r = EcrireTexteDossier(m_chemin, m_boite->toPlainText().toStdString()))
            AfficherErreur(this, m_ctx, *r);
    }
    QDialog::done(resultat);
}
