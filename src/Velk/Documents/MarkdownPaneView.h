#pragma once

#include "SidePaneCard.h"

#include <QPointer>

#include <functional>

class QLabel;
class QStackedWidget;
class QUrl;

namespace velk {

class GlassButton;
class MarkdownBlockList;
class MarkdownController;
class MarkdownPanePresenter;
class MiddleElidedLabel;

// The window's Markdown pane: a header with the file's title and the copy, reveal and close
// buttons over the rendered blocks, or over a centred message while the file is missing or
// unreadable. A thin binding of the window's controller through MarkdownPanePresenter; links go
// through markdownLinkAction, so a click never starts a program.
class MarkdownPaneView : public SidePaneCard {
    Q_OBJECT

public:
    MarkdownPaneView(MarkdownController& controller, std::function<void()> onClose, QWidget* parent = nullptr);

    MarkdownPanePresenter& presenter() const { return *m_presenter; }
    MiddleElidedLabel& titleLabel() const { return *m_title; }
    GlassButton& copyButton() const { return *m_copy; }
    GlassButton& revealButton() const { return *m_reveal; }
    GlassButton& closeButton() const { return *m_close; }
    QLabel& messageLabel() const { return *m_message; }
    MarkdownBlockList& blockList() const { return *m_blocks; }

private:
    void showState();
    void showBlocks();
    void activateLink(const QUrl& url) const;

    QPointer<MarkdownController> m_controller;
    MarkdownPanePresenter* m_presenter = nullptr;
    MiddleElidedLabel* m_title = nullptr;
    GlassButton* m_copy = nullptr;
    GlassButton* m_reveal = nullptr;
    GlassButton* m_close = nullptr;
    QStackedWidget* m_content = nullptr;
    QLabel* m_message = nullptr;
    MarkdownBlockList* m_blocks = nullptr;
};

} // namespace velk
