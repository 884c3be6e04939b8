#pragma once

#include <Velk/Tabs/TabButtonContent.h>

#include <QPointer>
#include <QUuid>

namespace velk {

class BrowserSession;
class LoadingSpinner;
class WindowSessionModel;

// A standalone browser tab's part of its capsule: a spinner while the page loads, else the tab's
// symbol, favicon or a globe; the title as tooltip; and a menu that puts a terminal in its place.
class BrowserTabContent : public TabButtonContent {
public:
    BrowserTabContent(WindowSessionModel& window, BrowserSession& session);

    void attach(TabButton& button) override;
    bool isAlive() const override { return !m_session.isNull(); }
    ViewMode viewMode() const override { return ViewMode::browser(m_id); }
    QString title() const override;
    QString statusText() const override { return {}; }
    QString toolTip() const override { return title(); }
    std::optional<sync::TabTint> tint() const override;
    TintStyle tintStyle() const override { return TintStyle::border; }
    int glyphSide() const override;
    void paintGlyph(QPainter& painter, const QRectF& frame, Appearance appearance) const override;
    void close() override;
    void fillMenu(QMenu& menu, TabButton& button) override;
    TabCustomizePopover* makeCustomizePopover(QWidget* parent) override;

private:
    WindowSessionModel& m_window;
    QPointer<BrowserSession> m_session;
    QUuid m_id;
    LoadingSpinner* m_spinner = nullptr;
};

} // namespace velk
