// Opening of outside addresses from the catalogue: only web (http, https) and
// e-mail (mailto) addresses go to the desktop, never a program or a file.
#pragma once
#include <QString>
#include <QStringList>
#include <QUrl>

#include <filesystem>

// The web address when `texte` is one (http or https with a host); empty otherwise.
[[nodiscard]] QUrl AdresseWebSure(const QString& texte);
// "mailto:" address with a subject when `adresse` is a plain e-mail address; empty otherwise.
[[nodiscard]] QUrl AdresseCourrielSure(const QString& adresse, const QString& sujet);
// One "mailto:" address for several recipients: each stored address is
// percent-encoded whole (a "?", "&", "#", "%", "," or ";" in it stays part of
// that address and adds no header, attachment or recipient), the addresses
// joined by ",". Empty when the list is.
[[nodiscard]] QUrl AdresseCourrielListe(const QStringList& adresses);
// Open them; false (and nothing shown) when refused or when the desktop fails.
bool OuvrirAdresseWeb(const QString& texte);
bool OuvrirCourriel(const QString& adresse, const QString& sujet);
bool OuvrirCourriels(const QStringList& adresses);
// The installed help pages (an HTML file of the program folder), when there.
bool OuvrirFichierAide(const std::filesystem::path& chemin);

// HP2: a web page that no program of the computer could show (word: its address).
inline constexpr int kHp2PageInternetNonAffichee = 1219;
class QWidget;
struct Contexte;
// Opens the web address; when nothing can, says so over `parent`, naming it:
// silence would leave the user waiting for a page that does not come.
void OuvrirAdresseWebOuDire(QWidget* parent, Contexte& ctx, const QString& adresse);
// HP2: the mail program could not be opened (word: to whom: the address, or "3 destinataires").
inline constexpr int kHp2MessagerieNonOuverte = 980;
// A new e-mail to `adresse` in the mail program; when none can open it, says
// so over `parent`, naming the address.
void OuvrirCourrielOuDire(QWidget* parent, Contexte& ctx, const QString& adresse, const QString& sujet);
