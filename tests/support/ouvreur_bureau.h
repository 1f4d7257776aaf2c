// Window tests: the desktop that opens files and addresses, stood for by an
// object that notes what it is asked to open. Registered with
// QDesktopServices::setUrlHandler under the slot "ouvrir" it opens them;
// under "refuser", which is none of its slots, the desktop reports a failure,
// as when no program of the machine opens that kind of file or address.
#pragma once
#include <QList>
#include <QObject>
#include <QUrl>

class OuvreurBureau : public QObject {
    Q_OBJECT
public:
    QList<QUrl> urls;
public slots:
    void ouvrir(const QUrl& url) { urls << url; }
};
