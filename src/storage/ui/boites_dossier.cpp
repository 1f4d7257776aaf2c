#include "storage/ui/boites_dossier.h"

#include "common/contexte.h"
#include "common/cp1252.h"
#include "common/erreur.h"
#include "shell/catalogues.h"

#include <QApplication>
#include <QFile>
#include <cstdlib>

namespace boites {

namespace {

Interception& interception()
{
    static Interception i;
    return i;
}

struct MessageHp1 {
    int icone = 0;
    QString titre;
    QString texte;
};

// A block of "Messages.HP1": "'N" alone on its line, the icon, the title,
// then the text lines up to the next line beginning with an apostrophe.
MessageHp1 lireHp1(const Contexte& ctx, int numero)
{
    MessageHp1 m;
    QFile f(QString::fromStdString((ctx.DossierProgramme / "Messages.HP1").string()));
    if (!f.open(QIODevice::ReadOnly)) return m;
    const QByteArray tete = "'" + QByteArray::number(numero);
    const auto ligne = [&f] {
        QByteArray l = f.readLine();
        while (l.endsWith('\n') || l.endsWith('\r')) l.chop(1);
        return l;
    };
    while (!f.atEnd()) {
        if (ligne() != tete) continue;
        m.icone = ligne().toInt();
        m.titre = QString::fromStdString(cp1252VersUtf8(ligne().toStdString()));
        QStringList lignes;
        while (!f.atEnd()) {
            const QByteArray l = ligne();
            if (l.startsWith('\'')) break;
            lignes << QString::fromStdString(cp1252VersUtf8(l.toStdString()));
        }
        m.texte = lignes.join("\r\n");
        const QString titre = QString::fromStdString(ctx.TitreApplication);
        m.titre.replace("<App.Title>", titre);
        m.texte.replace("<App.Title>", titre);
        break;
    }
    return m;
}

QString titre(const Contexte& ctx) { return QString::fromStdString(ctx.TitreApplication); }

} // namespace

void definirInterception(Interception i) { interception() = std::move(i); }

QString texteHp2(Contexte& ctx, int numero, const QString& parametre)
{
    return QString::fromStdString(TexteMessage(ctx, numero, parametre.toStdString(), ""));
}

void message(QWidget* parent, Contexte& ctx, int numero)
{
    const MessageHp1 m = lireHp1(ctx, numero);
    if (interception()) {
        interception()("message", numero, m.texte);
        return;
    }
    if (m.texte.isEmpty()) return;
    const QMessageBox::Icon icone = m.icone == 16   ? QMessageBox::Critical
                                    : m.icone == 48 ? QMessageBox::Warning
                                    : m.icone == 64 ? QMessageBox::Information
                                                    : QMessageBox::NoIcon;
    QMessageBox boite(icone, m.titre.isEmpty() ? titre(ctx) : m.titre, m.texte, QMessageBox::Ok, parent);
    boite.exec();
}

void erreur(QWidget* parent, Contexte& ctx, const Erreur& e)
{
    message(parent, ctx, e.message);
}

void texte(QWidget* parent, Contexte& ctx, int numero, const QString& parametre, QMessageBox::Icon icone)
{
    const QString t = texteHp2(ctx, numero, parametre);
    if (interception()) {
        interception()(icone == QMessageBox::Critical ? "erreur" : "information", numero, t);
        return;
    }
    QMessageBox boite(icone, titre(ctx), t, QMessageBox::Ok, parent);
    boite.exec();
}

bool question(QWidget* parent, Contexte& ctx, int numero, const QString& t, QMessageBox::Icon icone)
{
    if (interception()) return interception()("question", numero, t);
    QMessageBox boite(icone, titre(ctx), t, QMessageBox::Yes | QMessageBox::No, parent);
    boite.setDefaultButton(QMessageBox::No);
    return boite.exec() == QMessageBox::Yes;
}

} // namespace boites

void QuitterProgramme()
{
    if (AccrochesDossier::quitterApplication) {
        AccrochesDossier::quitterApplication();
        return;
    }
    QCoreApplication::exit(0);
    std::exit(0);
}

void TerminerProgramme()
{
    if (AccrochesDossier::terminerImmediatement) {
        AccrochesDossier::terminerImmediatement();
        return;
    }
    std::_Exit(1);
}
