#pragma once

#include "TabButtonContent.h"

#include <QPointer>
#include <QUuid>

#include <functional>

namespace velk {

class TerminalSession;
class WindowSessionModel;

// A terminal's part of its capsule: the status dot (or the tab's icon with a status badge), the
// pull-request and agent badges, and a menu that moves it to a new window, opens the pane browser,
// sets its monitoring, opens its pull request, or starts a new terminal or agent in its folder.
// Entering the capsule looks the pull request up again.
class TerminalTabContent : public TabButtonContent {
public:
    TerminalTabContent(WindowSessionModel& window, TerminalSession& session,
                       std::function<void(const QUuid&)> moveToNewWindow);

    void attach(TabButton& button) override;
    bool isAlive() const override { return !m_session.isNull(); }
    ViewMode viewMode() const override { return ViewMode::terminal(m_id); }
    QString title() const override;
    QString statusText() const override;
    QString toolTip() const override { return {}; }
    std::optional<sync::TabTint> tint() const override;
    TintStyle tintStyle() const override { return TintStyle::wash; }
    int glyphSide() const override;
    void paintGlyph(QPainter& painter, const QRectF& frame, Appearance appearance) const override;
    void close() override;
    void pointerEntered() override;
    void fillMenu(QMenu& menu, TabButton& button) override;
    TabCustomizePopover* makeCustomizePopover(QWidget* parent) override;

private:
    QList<QWidget*> badges() const;

    WindowSessionModel& m_window;
    QPointer<TerminalSession> m_session;
    QUuid m_id;
    std::function<void(const QUuid&)> m_moveToNewWindow;
};

} // namespace velk
