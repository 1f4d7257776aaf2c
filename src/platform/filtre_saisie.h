// A validator that runs a key filter of the core over every character of a
// line edit's text, however it got there (typed or pasted): the filter turns
// a character into another or drops it (0). An optional final step sees the
// whole filtered text (to cut it, for example).
#pragma once
#include <QValidator>
#include <functional>
#include <string>

class FiltreSaisie : public QValidator {
public:
    using FiltreCaractere = void (*)(char32_t&);
    using FiltreTexte = std::function<std::string(const std::string&)>;
    FiltreSaisie(FiltreCaractere filtre, QObject* parent, FiltreTexte final = {});
    State validate(QString& texte, int& position) const override;
    void fixup(QString& texte) const override;
    // The filtered form of a text.
    [[nodiscard]] QString filtrer(const QString& texte) const;

private:
    FiltreCaractere m_filtre;
    FiltreTexte m_final;
};
