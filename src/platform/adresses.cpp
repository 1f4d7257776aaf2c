/*
 * Turns stored text into http, https or mailto URLs and hands them to the desktop. The web and
 * mail openers first ask a builder for a URL; an empty one means refusal and the desktop is not
 * called, so false covers both a refusal and a desktop failure. The two variants taking a parent
 * turn that false into an error message naming the address as given.
 */
#include "platform/adresses.h"

#include "common/erreur.h"
#include "platform/message_box.h"

#include <QDesktopServices>
#include <QRegularExpression>
#include <QUrlQuery>

QUrl AdresseWebSure(const QString& texte)
{
    const QUrl url(texte.trimmed(), QUrl::StrictMode);
    const QString schema = url.scheme().toLower();
    // Text without a scheme, such as a bare host name, is refused here: nothing is added to
    // complete it.
    if (!url.isValid() || (schema != QLatin1String("http") && schema != QLatin1String("https")) || url.host().isEmpty())
        return {};
    return url;
}

QUrl AdresseCourrielSure(const QString& adresse, const QString& sujet)
{
    static const QRegularExpression courriel(QStringLiteral("^[A-Za-z0-9._%+-]+@[A-Za-z0-9.-]+\\.[A-Za-z]{2,}$"));
    // Trimmed before the match, since "$" would also accept a final newline.
    const QString a = adresse.trimmed();
    if (!courriel.match(a).hasMatch()) return {};
    QUrl url;
    url.setScheme(QStringLiteral("mailto"));
    url.setPath(a);
    // The address alone when there is no subject: nothing stored with a
    // customer ever adds parameters to the message.
    if (sujet.isEmpty()) return url;
    QUrlQuery requete;
    requete.addQueryItem(QStringLiteral("Subject"), sujet);
    url.setQuery(requete);
    return url;
}

QUrl AdresseCourrielListe(const QStringList& adresses)
{
    QByteArray liste;
    for (const QString& a : adresses) {
        if (a.trimmed().isEmpty()) continue;
        if (!liste.isEmpty()) liste += ',';
        // A comma inside an address becomes "%2C", so the only raw commas are the separators added
        // above.
        liste += QUrl::toPercentEncoding(a.trimmed(), QByteArrayLiteral("@"));
    }
    if (liste.isEmpty()) return {};
    // The list is already percent-encoded; fromEncoded keeps those escapes from being encoded a
    // second time.
    return QUrl::fromEncoded(QByteArrayLiteral("mailto:") + liste, QUrl::StrictMode);
}

bool OuvrirAdresseWeb(const QString& texte)
{
    const QUrl url = AdresseWebSure(texte);
    return !url.isEmpty() && QDesktopServices::openUrl(url);
}

void OuvrirAdresseWebOuDire(QWidget* parent, Contexte& ctx, const QString& adresse)
{
    if (!OuvrirAdresseWeb(adresse))
        AfficherErreur(parent, ctx, ErreurHP2(kHp2PageInternetNonAffichee, {adresse.toStdString()}));
}

bool OuvrirCourriel(const QString& adresse, const QString& sujet)
{
    const QUrl url = AdresseCourrielSure(adresse, sujet);
    return !url.isEmpty() && QDesktopServices::openUrl(url);
}

void OuvrirCourrielOuDire(QWidget* parent, Contexte& ctx, const QString& adresse, const QString& sujet)
{
    if (!OuvrirCourriel(adresse, sujet))
        AfficherErreur(parent, ctx, ErreurHP2(kHp2MessagerieNonOuverte, {adresse.toStdString()}));
}

bool OuvrirCourriels(const QStringList& adresses)
{
    const QUrl url = AdresseCourrielListe(adresses);
    return !url.isEmpty() && QDesktopServices::openUrl(url);
}

bool OuvrirFichierAide(const std::filesystem::path& chemin)
{
    std::error_code ec;
    const QString extension = QString::fromStdString(chemin.extension().string()).toLower();
    // With `ec`, a file that cannot be examined gives false instead of an exception.
    if (!std::filesystem::is_regular_file(chemin, ec) || (extension != ".html" && extension != ".htm")) return false;
    return QDesktopServices::openUrl(QUrl::fromLocalFile(QString::fromStdString(chemin.string())));
}
