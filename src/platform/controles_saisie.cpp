/*
 * Builds the named text boxes and buttons of the editing windows and turns a text box into an
 * amount box. An amount goes through two stages: a validator filters the characters as the text
 * changes, then the end of editing reads the text and writes it back formatted. Widgets belong to
 * the parent given, the validator to its box.
 */
#include "platform/controles_saisie.h"

#include "common/texte.h"
#include "platform/filtre_saisie.h"

#include <string>

namespace {

// The amount key filter, keeping the blanks that group the thousands in the
// windows whose format groups them.
void filtrerMontantGroupe(char32_t& code)
{
    if (code != U' ' && code != 0x00A0 && code != 0x202F) FiltrerMontant(code);
}

} // namespace

QLineEdit* ChampSaisie(QWidget* parent, const char* nom, int longueur, bool majuscules)
{
    auto* e = new QLineEdit(parent);
    e->setObjectName(nom);
    e->setMaxLength(longueur);
    if (majuscules)
        QObject::connect(e, &QLineEdit::textEdited, e, [e](const QString& t) {
            if (t != t.toUpper()) {
                // setText moves the cursor to the end, so its place is read first and put back
                // after. It emits textChanged but not textEdited, so this slot does not run again.
                const int pos = e->cursorPosition();
                e->setText(t.toUpper());
                e->setCursorPosition(pos);
            }
        });
    return e;
}

QPushButton* BoutonSaisie(QWidget* parent, const char* nom, const QString& texte)
{
    auto* b = new QPushButton(texte, parent);
    b->setObjectName(nom);
    b->setAutoDefault(false);
    return b;
}

QString TexteMontantSaisi(double montant, std::string_view format)
{
    return QString::fromStdString(FormaterNombre(montant, format));
}

bool MontantSaisiLisible(const QString& texte) { return EstNumerique(texte.toStdString()); }

double ValeurMontantSaisi(const QString& texte) { return LireMontant(texte.toStdString()); }

void PreparerChampMontant(QLineEdit* champ, std::string_view format)
{
    // Whatever puts the text there (typed, pasted, or the window itself): a validator sees it all.
    const bool groupes = format.find(',') != std::string_view::npos;
    champ->setValidator(new FiltreSaisie(groupes ? filtrerMontantGroupe : FiltrerMontant, champ));
    // The format is copied into the slot: the characters behind the view may be gone when editing
    // ends.
    QObject::connect(champ, &QLineEdit::editingFinished, champ, [champ, format = std::string(format)] {
        if (!MontantSaisiLisible(champ->text())) return;
        const QString texte = TexteMontantSaisi(ValeurMontantSaisi(champ->text()), format);
        if (champ->text() != texte) champ->setText(texte);
    });
}
