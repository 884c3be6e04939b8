#pragma once

#include "BrowserTabPresenter.h"

#include <QPointer>
#include <QWidget>

#include <functional>

class QLabel;

namespace velk {

class BrowserAddressField;
class BrowserTabToolbar;
class PageHaltNotice;

// Everything of one browser surface: the page, or the start prompt (a globe over the large address
// field) while the session has no address, or why there can be no page, or what stopped the page,
// with the toolbar floating over the bottom edge. A pane
// borrows its controller's web view and hands it back when it goes; a tab shows its own page.
class BrowserTabView : public QWidget {
    Q_OBJECT

public:
    // `onClose` is a pane's close button; `onNewTab` a tab's new-tab button.
    BrowserTabView(BrowserSession& session, BrowserSurfaceContext context, bool isActive,
                   std::function<void()> onClose, std::function<void()> onNewTab, QWidget* parent = nullptr);
    ~BrowserTabView() override;

    BrowserTabPresenter& presenter() const { return *m_presenter; }
    BrowserTabToolbar& toolbar() const { return *m_toolbar; }
    BrowserAddressField& startPromptField() const { return *m_promptField; }
    QWidget& startPrompt() const { return *m_prompt; }
    // Why the surface holds no page, where the web engine may not start.
    QLabel& unavailableNotice() const { return *m_unavailable; }
    // What stopped the page, with Reload, in the page's place.
    PageHaltNotice& haltNotice() const { return *m_halted; }
    // Why the address typed last was refused, under the field it was typed in.
    QLabel& addressRefusalNotice() const { return *m_refusal; }
    // The page's view while one is shown.
    QWidget* pageView() const;
    void setThemeTint(std::optional<sync::TabTint> tint);
    // A tab coming to the front takes back the keyboard its address field had when it went, and an
    // empty tab offers its field for typing.
    void setActive(bool active);

protected:
    void resizeEvent(QResizeEvent* event) override;
    void changeEvent(QEvent* event) override;
    void hideEvent(QHideEvent* event) override;

private:
    void showState();
    void focusAddressField();
    void adoptPageView();
    void releasePageView();
    void layoutLayers();
    void showNoticeColours();
    bool holdsPage(const QWidget* widget) const;
    void namePage();
    void namePageView(QWidget& view) const;

    QPointer<BrowserSession> m_session;
    BrowserTabPresenter* m_presenter = nullptr;
    QWidget* m_prompt = nullptr;
    BrowserAddressField* m_promptField = nullptr;
    QLabel* m_unavailable = nullptr;
    QLabel* m_refusal = nullptr;
    PageHaltNotice* m_halted = nullptr;
    BrowserTabToolbar* m_toolbar = nullptr;
    QPointer<QWidget> m_pageView;
    // A tab's own view of its page; a pane's view belongs to its controller.
    bool m_ownsPageView = false;
    bool m_refocusWhenActive = false;
    // The keyboard was last in the page.
    bool m_pageHadFocus = false;
};

} // namespace velk
