// FrmMessage: the program's own message box. A fixed-size white dialog with
// a light orange strip on its left, the icon, a bold centred title, the
// message between two dark blue rules and one "&Fermer" button that both
// Enter and Escape press. A message too long for the screen scrolls between
// the rules, the button always in view.
#pragma once
#include <QDialog>

class QLabel;
class QPushButton;
class QScrollArea;

// The height that a box's contents may take on the screen of `boite` (its
// parent's until it shows): the screen's available height less its frame,
// the window manager's title bar as measured on its parent, else estimated.
[[nodiscard]] int HauteurDisponibleBoite(const QWidget* boite);

class FrmMessage : public QDialog {
    Q_OBJECT
public:
    explicit FrmMessage(QWidget* parent = nullptr);

    // The caption of LblTitre.
    void setTitre(const QString& titre);
    // The caption of LblMessage (wraps over several lines).
    void setMessage(const QString& message);
    // 16 error, 64 information, 48 warning; any other value: no icon.
    void setIcone(int icone);

    [[nodiscard]] QString titre() const;
    [[nodiscard]] QString message() const;
    [[nodiscard]] int icone() const { return m_icone; }

protected:
    void showEvent(QShowEvent* evenement) override;

private:
    void ajusterHauteurMessage();

    QLabel* m_picIconeMessage = nullptr;
    QLabel* m_lblTitre = nullptr;
    QLabel* m_lblMessage = nullptr;
    QScrollArea* m_defilement = nullptr;
    QPushButton* m_cmdOK = nullptr;
    int m_icone = 0;
};
