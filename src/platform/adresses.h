// Opening of outside addresses from the catalogue: only web (http, https) and
// e-mail (mailto) addresses go to the desktop, never a program or a file.
#pragma once
#include <QString>
#include <QUrl>

#include <filesystem>

// The web address when `texte` is one (http or https with a host); empty otherwise.
[[nodiscard]] QUrl AdresseWebSure(const QString& texte);
// "mailto:" address with a subject when `adresse` is a plain e-mail address; empty otherwise.
[[nodiscard]] QUrl AdresseCourrielSure(const QString& adresse, const QString& sujet);
// Open them; false (and nothing shown) when refused or when the desktop fails.
bool OuvrirAdresseWeb(const QString& texte);
bool OuvrirCourriel(const QString& adresse, const QString& sujet);
// The installed help pages (an HTML file of the program folder), when there.
bool OuvrirFichierAide(const std::filesystem::path& chemin);
