#include "platform/controles_saisie.h"

#include "common/texte.h"

#include <algorithm>
#include <string>

namespace {

// The amount key filter over every character of the text, however it came
// (typed, pasted, or written by the window: a validator sees that too). Where
// the window groups its amounts by thousands, the blanks that group them stay.
class FiltreMontantSaisi : public QValidator {
public:
    FiltreMontantSaisi(bool groupes, QObject* parent) : QValidator(parent), m_groupes(groupes) {}
    State validate(QString& texte, int& position) const override
    {
        QString filtre;
        for (const char32_t c : texte.toUcs4()) {
            char32_t code = c;
            if (!m_groupes || (code != U' ' && code != 0x00A0 && code != 0x202F)) FiltrerMontant(code);
            if (code != 0) filtre += QString::fromUcs4(&code, 1);
        }
        if (filtre != texte) {
            position = std::min<int>(position, static_cast<int>(filtre.size()));
            texte = filtre;
        }
        return Acceptable;
    }

private:
    bool m_groupes;
};

// The text without the thousands separators that the formats put in.
std::string sansSeparateurs(const QString& texte)
{
    QString t = texte;
    t.remove(QChar(0x00A0));
    t.remove(QChar(0x202F));
    return t.toStdString();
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

bool MontantSaisiLisible(const QString& texte) { return EstNumerique(sansSeparateurs(texte)); }

double ValeurMontantSaisi(const QString& texte)
{
    const std::string t = sansSeparateurs(texte);
    return EstNumerique(t) ? LireMontant(t) : 0.0;
}

void PreparerChampMontant(QLineEdit* champ, std::string_view format)
{
    champ->setValidator(new FiltreMontantSaisi(format.find(',') != std::string_view::npos, champ));
    QObject::connect(champ, &QLineEdit::editingFinished, champ, [champ, format = std::string(format)] {
        if (!MontantSaisiLisible(champ->text())) return;
        const QString texte = TexteMontantSaisi(ValeurMontantSaisi(champ->text()), format);
        if (champ->text() != texte) champ->setText(texte);
    });
}
