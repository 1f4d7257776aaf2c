/*
 * Rewrites the whole text of a field at each validation, through a character filter and an
 * optional final step, and then accepts it, so input is corrected and not refused.
 */
#include "platform/filtre_saisie.h"

FiltreSaisie::FiltreSaisie(FiltreCaractere filtre, QObject* parent, FiltreTexte final)
    : QValidator(parent), m_filtre(filtre), m_final(std::move(final))
{
}

QString FiltreSaisie::filtrer(const QString& texte) const
{
    QString resultat;
    // Whole code points, so a character outside the basic plane is not filtered as two surrogates.
    for (const char32_t c : texte.toUcs4()) {
        char32_t code = c;
        if (m_filtre) m_filtre(code);
        if (code != 0) resultat += QString::fromUcs4(&code, 1);
    }
    if (m_final) resultat = QString::fromStdString(m_final(resultat.toStdString()));
    return resultat;
}

QValidator::State FiltreSaisie::validate(QString& texte, int& position) const
{
    const QString filtre = filtrer(texte);
    if (filtre != texte) {
        // Keeps the cursor inside the shortened text: if "12a" becomes "12", position 3 becomes 2.
        position = std::min<int>(position, static_cast<int>(filtre.size()));
        texte = filtre;
    }
    return Acceptable;
}

void FiltreSaisie::fixup(QString& texte) const { texte = filtrer(texte); }
