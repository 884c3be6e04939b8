#pragma once

#include "SidePaneCard.h"

#include <QPointer>

#include <functional>

namespace velk {

class DiagramController;
class DiagramErrorStrip;
class DiagramPanePresenter;
class GlassButton;
class MiddleElidedLabel;
class PageHaltNotice;
class ProgressSpinner;
class TerminalSession;

// A terminal's diagram pane: a header with the diagram's name, the reveal button (for a file) and
// the close button, over the controller's web view, with a waiting indicator while there is no view
// and the red error strip along the bottom while the diagram file cannot be read. The web view
// stays the controller's: the pane borrows it and hands it back when it goes. The drawing never takes
// the keyboard by itself: an agent redraws it while the user types elsewhere.
class DiagramPaneView : public SidePaneCard {
    Q_OBJECT

public:
    DiagramPaneView(TerminalSession& session, DiagramController& controller, std::function<void()> onClose,
                    QWidget* parent = nullptr);
    ~DiagramPaneView() override;

    DiagramPanePresenter& presenter() const { return *m_presenter; }
    MiddleElidedLabel& titleLabel() const { return *m_title; }
    GlassButton& revealButton() const { return *m_reveal; }
    GlassButton& closeButton() const { return *m_close; }
    DiagramErrorStrip& errorStrip() const { return *m_strip; }
    ProgressSpinner& spinner() const { return *m_spinner; }
    PageHaltNotice& stoppedNotice() const { return *m_stopped; }

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    void showState();
    void adoptWebView();
    void releaseWebView();
    void layoutContent();

    QPointer<DiagramController> m_controller;
    DiagramPanePresenter* m_presenter = nullptr;
    MiddleElidedLabel* m_title = nullptr;
    GlassButton* m_reveal = nullptr;
    GlassButton* m_close = nullptr;
    QWidget* m_content = nullptr;
    ProgressSpinner* m_spinner = nullptr;
    PageHaltNotice* m_stopped = nullptr;
    DiagramErrorStrip* m_strip = nullptr;
    QPointer<QWidget> m_webView;
};

} // namespace velk
