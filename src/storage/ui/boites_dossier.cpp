/*
 * Puts messages, errors and Yes/No questions on screen for the dossier windows, unless an
 * interception has been set. The intercepting function is then called in place of the box, and for
 * a question its return value becomes the answer. The catalogue variants read their text through
 * the context first, so a question whose text cannot be read ends in the error path and never
 * reaches the user. Ending the program follows the same pattern, with a hook tried before the real
 * exit.
 */
#include "storage/ui/boites_dossier.h"

#include "storage/contexte.h"
#include "common/erreur.h"
#include "platform/message_box.h"
#include "storage/catalogues.h"

#include <cstdlib>

namespace boites {

namespace {

// A function-local static is built on first use, so an interception can be set early without
// depending on the initialisation order of other files.
Interception& interception()
{
    static Interception i;
    return i;
}

QString titre(const Contexte& ctx) { return QString::fromStdString(ctx.TitreApplication); }

} // namespace

void definirInterception(Interception i) { interception() = std::move(i); }

QString texteHp2(Contexte& ctx, int numero, const QString& parametre)
{
    return TexteMessageQ(ctx, numero, parametre);
}

void message(QWidget* parent, Contexte& ctx, int numero)
{
    if (interception()) {
        interception()("message", numero, QString());
        return;
    }
    AfficherMessage(parent, ctx, numero);
}

void erreur(QWidget* parent, Contexte& ctx, const Erreur& e)
{
    if (interception()) {
        interception()("message", e.message, QString());
        return;
    }
    AfficherErreur(parent, ctx, e);
}

void texte(QWidget* parent, Contexte& ctx, int numero, const QString& parametre, QMessageBox::Icon icone)
{
    const QString t = texteHp2(ctx, numero, parametre);
    if (interception()) {
        // The icon is reduced to two cases: Critical gives "erreur" and 16, any other icon gives
        // "information" and 64.
        interception()(icone == QMessageBox::Critical ? "erreur" : "information", numero, t);
        return;
    }
    AfficherBoiteMessage(parent, t, icone == QMessageBox::Critical ? 16 : 64, titre(ctx));
}

bool question(QWidget* parent, Contexte& ctx, int numero, const QString& t, QMessageBox::Icon icone)
{
    if (interception()) return interception()("question", numero, t);
    return DemanderOuiNon(parent, ctx, t, icone, false);
}

bool questionMessage(QWidget* parent, Contexte& ctx, int numero, QMessageBox::Icon icone, const QString& parametre1,
                     const QString& parametre2)
{
    const std::string p1 = parametre1.toStdString();
    const std::string p2 = parametre2.toStdString();
    std::string texte;
    // A Resultat that tests true holds a failure.
    if (const Resultat r = TexteMessage(ctx, numero, p1, p2, texte)) {
        erreur(parent, ctx, *r);
        return false;
    }
    // A catalogue older than the program: the question shows its number and words.
    if (texte.empty()) texte = TexteMessageAbsent(numero, "Messages.HP2", {p1, p2});
    return question(parent, ctx, numero, QString::fromStdString(texte), icone);
}

} // namespace boites

void TerminerProgramme()
{
    // With the hook set, control comes back to the caller if the hook returns.
    if (Accroches.terminerImmediatement) {
        Accroches.terminerImmediatement();
        return;
    }
    // _Exit runs no destructors and no atexit handlers, so nothing gets a chance to write on the
    // way out.
    std::_Exit(1);
}
