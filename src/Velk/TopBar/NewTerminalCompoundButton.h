#pragma once

#include <QWidget>

class QAbstractButton;
class QMenu;

namespace velk {

class WindowSessionModel;

// One glass capsule of two halves at the right of the top bar: "+" opens a new terminal in the
// window, the chevron opens the new-session menu (agents in recent repositories, a browser tab).
class NewTerminalCompoundButton : public QWidget {
    Q_OBJECT

public:
    static constexpr QLatin1StringView newTerminalToolTip{"New Terminal (Ctrl+Shift+T)"};
    static constexpr QStringView menuToolTip{u"New Claude / Codex…"};

    explicit NewTerminalCompoundButton(WindowSessionModel& window, QWidget* parent = nullptr);

    QAbstractButton& newTerminalButton() const { return *m_main; }
    QAbstractButton& menuButton() const { return *m_chevron; }
    QMenu& menu() const { return *m_menu; }

protected:
    void paintEvent(QPaintEvent* event) override;

private:
    WindowSessionModel& m_window;
    QAbstractButton* m_main = nullptr;
    QAbstractButton* m_chevron = nullptr;
    QMenu* m_menu = nullptr;
};

} // namespace velk
