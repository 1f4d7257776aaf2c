// Copyrights: the About window, a child window of the main window with the
// program's title, version and notices, and the maker's e-mail and web
// addresses as links. Enter, Escape, a click or the loss of activation close it.
#pragma once
#include <QWidget>

class QLabel;
class QMdiSubWindow;
class QVBoxLayout;
struct Contexte;

class Copyrights : public QWidget {
    Q_OBJECT
public:
    explicit Copyrights(Contexte& ctx, QWidget* parent = nullptr);

    // Adds `texte`, trimmed, as a centred line of `zone`.
    QLabel* PrintC(const QString& texte, QVBoxLayout* zone, double taille, const QColor& couleur, bool souligne = false);

    QWidget* Diapo = nullptr;
    QLabel* DiapoMail = nullptr;
    QLabel* DiapoSite = nullptr;

protected:
    void keyPressEvent(QKeyEvent* event) override;
    void mousePressEvent(QMouseEvent* event) override;
    void showEvent(QShowEvent* event) override;
    bool eventFilter(QObject* objet, QEvent* event) override;

private slots:
    void fenetreActivee(QMdiSubWindow* active);

private:
    void fermer();
    void ouvrirCourriel();
    void ouvrirSite();

    Contexte& m_ctx;
    QString m_adresseCourriel;
    QString m_adresseSite;
};
