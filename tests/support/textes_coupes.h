// What a window shows cut short: the titles and the cells in view of its
// lists that their columns cut, the combo boxes that cut their current text,
// and the text boxes too narrow for theirs. A cell that the list's own edge
// cuts (a scroll bar reaches it) and the blanks that pad a text do not count.
#pragma once
#include <QAbstractItemView>
#include <QComboBox>
#include <QHeaderView>
#include <QLineEdit>
#include <QStringList>
#include <QStyle>
#include <QStyleOptionComboBox>
#include <QStyleOptionFrame>
#include <QStyleOptionViewItem>
#include <QTableView>

inline QStringList TextesCoupes(const QTableView* table)
{
    QStringList coupes;
    const QAbstractItemModel* modele = table->model();
    if (!modele) return coupes;
    const QHeaderView* entete = table->horizontalHeader();
    const int marge = 2 * table->style()->pixelMetric(QStyle::PM_HeaderMargin, nullptr, entete);
    for (int c = 0; c < modele->columnCount(); ++c) {
        const int largeur = table->columnWidth(c);
        if (table->isColumnHidden(c) || largeur <= 0) continue;
        if (table->columnViewportPosition(c) + largeur > table->viewport()->width()) continue;
        if (!entete->isHidden()) {
            const QString titre = modele->headerData(c, Qt::Horizontal).toString();
            if (entete->fontMetrics().horizontalAdvance(titre) + marge > largeur) coupes << "titre « " + titre + " »";
        }
        for (int r = std::max(0, table->rowAt(0)); r < modele->rowCount(); ++r) {
            if (table->rowViewportPosition(r) >= table->viewport()->height()) break;
            if (table->isRowHidden(r) || table->columnSpan(r, c) > 1) continue;
            const QModelIndex index = modele->index(r, c);
            const QString texte = index.data().toString();
            if (texte.trimmed().isEmpty()) continue;
            QStyleOptionViewItem option;
            option.initFrom(table);
            option.font = table->font();
            option.decorationSize = table->iconSize().isValid() ? table->iconSize() : QSize(16, 16);
            int voulu = table->itemDelegateForIndex(index)->sizeHint(option, index).width();
            // Trailing blanks show nothing.
            const QFontMetrics mesure(index.data(Qt::FontRole).isValid() ? index.data(Qt::FontRole).value<QFont>()
                                                                         : table->font());
            int fin = static_cast<int>(texte.size());
            while (fin > 0 && texte.at(fin - 1) == QLatin1Char(' ')) --fin;
            voulu -= mesure.horizontalAdvance(texte) - mesure.horizontalAdvance(texte.left(fin));
            if (voulu > largeur) coupes << "cellule « " + texte.left(fin) + " »";
        }
    }
    return coupes;
}

// True when the combo box cuts its current text.
inline bool ComboCoupe(const QComboBox* combo)
{
    QStyleOptionComboBox option;
    option.initFrom(combo);
    option.editable = combo->isEditable();
    const QRect champ = combo->style()->subControlRect(QStyle::CC_ComboBox, &option, QStyle::SC_ComboBoxEditField, combo);
    return combo->fontMetrics().horizontalAdvance(combo->currentText().trimmed()) > champ.width();
}

// True when the line edit cannot show its whole text at once (it scrolls it):
// its text area as QLineEdit paints it, less its margins and the cursor.
inline bool ChampCoupe(const QLineEdit* champ)
{
    QStyleOptionFrame option;
    option.initFrom(champ);
    option.rect = champ->contentsRect();
    option.lineWidth = champ->hasFrame() ? champ->style()->pixelMetric(QStyle::PM_DefaultFrameWidth, &option, champ) : 0;
    option.midLineWidth = 0;
    option.state |= QStyle::State_Sunken;
    const QRect zone = champ->style()->subElementRect(QStyle::SE_LineEditContents, &option, champ) - champ->textMargins();
    const int margeInterne = 2;   // QLineEdit's own horizontal margin on each side
    QString texte = champ->displayText();
    while (texte.endsWith(QLatin1Char(' '))) texte.chop(1);
    return champ->fontMetrics().horizontalAdvance(texte) + 1 > zone.width() - 2 * margeInterne;
}

// Everything that `fenetre` shows cut short, named by control.
inline QStringList TextesCoupesFenetre(const QWidget* fenetre)
{
    QStringList coupes;
    for (const QTableView* vue : fenetre->findChildren<QTableView*>())
        if (vue->isVisible())
            for (const QString& coupe : TextesCoupes(vue)) coupes << vue->objectName() + " : " + coupe;
    for (const QComboBox* combo : fenetre->findChildren<QComboBox*>())
        if (combo->isVisible() && ComboCoupe(combo))
            coupes << combo->objectName() + " : « " + combo->currentText().trimmed() + " »";
    for (const QLineEdit* champ : fenetre->findChildren<QLineEdit*>())
        if (champ->isVisible() && !qobject_cast<const QComboBox*>(champ->parentWidget()) && ChampCoupe(champ))
            coupes << champ->objectName() + " : « " + champ->text().trimmed() + " »";
    return coupes;
}
