/*
 * Sets a divider and an inset content widget side by side and fits the pane to the stored width,
 * the open flag and the main region's width. A change to any of these made through the pane ends
 * in showPane, which alone sets width and visibility.
 */
#include "MarkdownSplitPane.h"

#include "PaneWidths.h"
#include "SplitDivider.h"

#include <QApplication>
#include <QHBoxLayout>
#include <QSettings>

namespace velk {

MarkdownSplitPane::MarkdownSplitPane(std::function<void()> returnKeyboard, QWidget* parent)
    : QWidget(parent)
    , m_returnKeyboard(std::move(returnKeyboard))
{
    auto* layout = new QHBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(0);
    m_divider = new SplitDivider([] { return storedWidth(); }, [this] { return m_total; }, this);
    layout->addWidget(m_divider);
    auto* inset = new QWidget(this);
    auto* insetLayout = new QHBoxLayout(inset);
    const int margin = int(PaneWidths::paneInset);
    insetLayout->setContentsMargins(margin, margin, margin, margin);
    m_content = new QWidget(inset);
    insetLayout->addWidget(m_content);
    layout->addWidget(inset);
    connect(m_divider, &SplitDivider::widthDragged, this, [this](double width) {
        // Stored first, since showPane reads the width back from the settings.
        QSettings().setValue(widthKey, width);
        showPane();
    });
    showPane();
}

double MarkdownSplitPane::storedWidth()
{
    return QSettings().value(widthKey, PaneWidths::markdownDefault).toDouble();
}

void MarkdownSplitPane::setOpen(bool open)
{
    m_open = open;
    showPane();
}

void MarkdownSplitPane::setTotalWidth(double total)
{
    if (m_total == total)
        return;
    m_total = total;
    showPane();
}

double MarkdownSplitPane::shownPaneWidth() const
{
    return PaneWidths::shownPaneWidth(storedWidth(), m_total);
}

void MarkdownSplitPane::showPane()
{
    if (!m_open) {
        // Asked before hiding, because Qt takes the focus away from a widget that is hidden.
        const QWidget* focused = QApplication::focusWidget();
        const bool heldKeyboard = focused && isAncestorOf(focused);
        setVisible(false);
        if (heldKeyboard && m_returnKeyboard)
            m_returnKeyboard();
        return;
    }
    // With 520 stored and a total of 800, the pane gets 800 - 320 - 6 = 474, so the widget is 480
    // wide with its divider.
    setFixedWidth(int(PaneWidths::divider + shownPaneWidth()));
    setVisible(true);
}

} // namespace velk
