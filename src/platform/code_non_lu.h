// A code lookup whose read failed, kept with the code's text. A failure is
// never an answer: what the lookup should have given (a customer's address,
// an article's accounts) is not in the boxes, and saved they would make or
// write the record without it. The failure holds until that same lookup
// succeeds for that text, or until the code is changed; the focus,
// activation and selection events that come between (a box that closes and
// gives the focus back, the code left again, a row chosen) do not end it.
// The window's Valider makes the lookup again, and saves nothing on that click.
#pragma once

#include <QString>

#include <optional>

class CodeNonLu {
public:
    // The lookups of a typed code: the code's own, as it is left, and its
    // "*" lookup, which looks in the other commercial dossiers when the code
    // has no record in this one. A star lookup answers for the code's own too.
    enum class Recherche { Code, Etoile };

    // The lookup `recherche` of `code` failed. The code's own lookup failing
    // after the star lookup did leaves the star lookup to be made again.
    void noter(const QString& code, Recherche recherche);
    // The lookup `recherche` of `code` gave its answer: a failure of that
    // lookup for that text ends, or of the code's own under a star lookup.
    void lever(const QString& code, Recherche recherche);
    // The code now reads `code`: a failure kept for another text ends.
    void suivre(const QString& code);
    void oublier() { m_code.reset(); }
    // The lookup to make again before anything is saved under `code`.
    [[nodiscard]] std::optional<Recherche> aRefaire(const QString& code) const;

    // Its text, for a failure kept in a hidden cell of a grid's row (empty
    // when there is none), and back.
    [[nodiscard]] QString enTexte() const;
    [[nodiscard]] static CodeNonLu depuisTexte(const QString& texte);

private:
    std::optional<QString> m_code;
    Recherche m_recherche = Recherche::Code;
};
