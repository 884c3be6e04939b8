#pragma once

#include <Velk/Documents/SidePaneCard.h>

#include <functional>

namespace velk {

class BrowserSession;
class BrowserTabView;
class DynamicColor;

// A terminal's browser pane: the browser surface in its pane form on the side-pane card, with the
// tint border of the terminal's tab.
class BrowserPaneView : public SidePaneCard {
    Q_OBJECT

public:
    BrowserPaneView(BrowserSession& pane, bool isActive, bool isFresh, std::function<void()> onClose,
                    const DynamicColor* tint, QWidget* parent = nullptr);

    BrowserTabView& tabView() const { return *m_tabView; }
    BrowserSession& pane() const { return m_pane; }

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    void placeCorners();

    BrowserSession& m_pane;
    BrowserTabView* m_tabView = nullptr;
    QList<QWidget*> m_corners;
};

} // namespace velk
