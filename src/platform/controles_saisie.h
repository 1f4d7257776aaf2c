// Small pieces shared by the editing windows: a validator that turns typed
// letters into capitals, and the text boxes and buttons they build.
#pragma once
#include <QLineEdit>
#include <QPushButton>
#include <QValidator>

// Typed or pasted letters become capitals.
class ValidateurMajuscules : public QValidator {
public:
    using QValidator::QValidator;
    State validate(QString& texte, int&) const override
    {
        texte = texte.toUpper();
        return Acceptable;
    }
};

// A named text box of at most `longueur` characters, in capitals when asked
// (the cursor stays where the user typed).
QLineEdit* ChampSaisie(QWidget* parent, const char* nom, int longueur, bool majuscules);
// A named button that is not a default button by itself.
QPushButton* BoutonSaisie(QWidget* parent, const char* nom, const QString& texte);
