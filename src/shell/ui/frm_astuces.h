// FrmAstuces: the tip of the day, a child window of the main window that
// shows the tips of "Astuces.TVB" one at a time, starting on a random one.
#pragma once
#include <QWidget>

#include <string>
#include <vector>

class QCheckBox;
class QLabel;
class QPushButton;
struct Contexte;

class FrmAstuces : public QWidget {
    Q_OBJECT
public:
    explicit FrmAstuces(Contexte& ctx, QWidget* parent = nullptr);
    ~FrmAstuces() override;

    [[nodiscard]] int position() const { return m_position; }
    [[nodiscard]] int nombre() const { return static_cast<int>(m_astuces.size()); }
    // Shows the tip at `position` (wrapping round).
    void afficher(int position);

    QLabel* lblTipText = nullptr;
    QLabel* NumAstuce = nullptr;
    QCheckBox* chkLoadTipsAtStartup = nullptr;
    QLabel* Lbl_ComplementsInternet = nullptr;
    QPushButton* CmdPreviewTips = nullptr;
    QPushButton* cmdNextTip = nullptr;
    QPushButton* cmdOK = nullptr;

protected:
    void keyPressEvent(QKeyEvent* event) override;
    void showEvent(QShowEvent* event) override;
    bool eventFilter(QObject* objet, QEvent* event) override;

private:
    void chargerAstuces();
    void fermer();

    Contexte& m_ctx;
    std::vector<std::string> m_astuces;
    int m_position = 0;
};
