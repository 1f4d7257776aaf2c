// Small pieces shared by the editing windows: a validator that turns typed
// letters into capitals, the text boxes and buttons they build, and the
// amount boxes.
#pragma once
#include <QLineEdit>
#include <QPushButton>
#include <QValidator>

#include <string_view>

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

// Amount boxes. Every one shows its amount the same way: two decimals after
// the decimal comma ("0,00", "100,00"), with the thousands grouped when the
// window's format asks for it ("#,##0.00" gives "1 234,50").
[[nodiscard]] QString TexteMontantSaisi(double montant, std::string_view format = "0.00");
// The amount a box holds, thousands separators or not ("1 234,5", "12.30");
// false when its text is not an amount, one past 999 999 999,99 included.
[[nodiscard]] bool MontantSaisiLisible(const QString& texte);
[[nodiscard]] double ValeurMontantSaisi(const QString& texte);   // 0 when not an amount
// Makes `champ` an amount box: whatever is typed or pasted passes the amount
// key filter (a "." becomes the decimal comma; digits, signs and separators
// only, the thousands blanks too when `format` groups them), and leaving the
// box writes its amount again with `format` ("100" becomes "100,00"). A text
// that is not an amount ("", "-", "1000000000") is left as typed to the
// window's own rule (a message, or 0).
void PreparerChampMontant(QLineEdit* champ, std::string_view format = "0.00");
