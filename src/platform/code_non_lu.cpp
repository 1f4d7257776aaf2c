/*
 * Holds at most one failed lookup, its text and its kind together; the kind means something only
 * while the text is set. Texts are compared exactly, so a different case or an added blank makes
 * another code. A newer failure for another text replaces the one held.
 */
#include "platform/code_non_lu.h"

namespace {

// The text of a kept failure: its lookup, then the code.
const QString kPrefixeCode = QStringLiteral("C:");
const QString kPrefixeEtoile = QStringLiteral("E:");

} // namespace

void CodeNonLu::noter(const QString& code, Recherche recherche)
{
    if (m_code == code && m_recherche == Recherche::Etoile) return;
    m_code = code;
    m_recherche = recherche;
}

void CodeNonLu::lever(const QString& code, Recherche recherche)
{
    if (m_code != code) return;
    if (recherche == Recherche::Etoile || m_recherche == Recherche::Code) m_code.reset();
}

void CodeNonLu::suivre(const QString& code)
{
    if (m_code && *m_code != code) m_code.reset();
}

std::optional<CodeNonLu::Recherche> CodeNonLu::aRefaire(const QString& code) const
{
    if (m_code != code) return std::nullopt;
    return m_recherche;
}

QString CodeNonLu::enTexte() const
{
    if (!m_code) return {};
    // The prefix keeps a failure on an empty code ("C:") apart from no failure at all ("").
    return (m_recherche == Recherche::Etoile ? kPrefixeEtoile : kPrefixeCode) + *m_code;
}

CodeNonLu CodeNonLu::depuisTexte(const QString& texte)
{
    CodeNonLu c;
    if (texte.startsWith(kPrefixeEtoile)) c.noter(texte.mid(kPrefixeEtoile.size()), Recherche::Etoile);
    else if (texte.startsWith(kPrefixeCode)) c.noter(texte.mid(kPrefixeCode.size()), Recherche::Code);
    return c;
}
