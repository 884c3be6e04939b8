#pragma once

#include <QWidget>

#include <functional>

namespace velk {

class SplitDivider;

// The window's Markdown pane right of the main area, behind a divider: present while the window's
// Markdown viewer has a file, at the width stored for every window under "markdownPaneWidth",
// drawn clamped to the main region without rewriting what is stored. What shows the file puts
// itself into content(). Closed while it holds the keyboard (its close button pressed with Space), it
// hands the keyboard to `returnKeyboard`, rather than to the next control of the window.
class MarkdownSplitPane : public QWidget {
    Q_OBJECT

public:
    static constexpr QLatin1StringView widthKey{"markdownPaneWidth"};

    explicit MarkdownSplitPane(std::function<void()> returnKeyboard = {}, QWidget* parent = nullptr);

    static double storedWidth();
    void setOpen(bool open);
    bool isOpen() const { return m_open; }
    // The width of the main region the pane shares.
    void setTotalWidth(double total);
    double shownPaneWidth() const;
    QWidget& content() const { return *m_content; }

private:
    void showPane();

    std::function<void()> m_returnKeyboard;
    bool m_open = false;
    double m_total = 0;
    SplitDivider* m_divider = nullptr;
    QWidget* m_content = nullptr;
};

} // namespace velk
