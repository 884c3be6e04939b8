/*
 * Shows the process's downloads as a column: a header with a "Clear" button, then a scrolling list
 * with one row per download. Each change the manager signals leads to showItems(), which builds
 * new rows only when the items or their order differ. The keyboard's place is kept as an item
 * rather than a row, so it outlives a rebuild; the event filter on the rows moves it. The popover
 * around the list limits its height through fitWithin() and is resized in turn when the rows
 * change.
 */
#include "BrowserDownloadsList.h"

#include "DownloadManager.h"
#include "DownloadRow.h"

#include <Velk/Shell/AccessibleRole.h>
#include <Velk/Shell/Palette.h>
#include <Velk/Shell/RingedToolButton.h>

#include <QApplication>
#include <QEvent>
#include <QFrame>
#include <QHBoxLayout>
#include <QKeyEvent>
#include <QLabel>
#include <QScrollArea>
#include <QToolButton>
#include <QVBoxLayout>

#include <algorithm>

using namespace Qt::StringLiterals;

namespace velk {

namespace {

// Sets both text roles so that one helper serves the label, which draws with WindowText, and the
// button, which draws with ButtonText.
void colourText(QWidget& widget, const DynamicColor& colour)
{
    QPalette palette = widget.palette();
    const QColor resolved = colour.resolve(appearanceOf(palette));
    palette.setColor(QPalette::WindowText, resolved);
    palette.setColor(QPalette::ButtonText, resolved);
    widget.setPalette(palette);
}

} // namespace

// Exactly as tall as its rows up to the limit, then it scrolls; a row that comes, goes or changes
// its height asks the popover around it to follow.
class DownloadsScrollArea : public QScrollArea {
public:
    using QScrollArea::QScrollArea;

    QSize sizeHint() const override
    {
        // With a limit of 200, rows 120 tall give a height of 120, and rows 500 tall give 200 and
        // a scroll bar.
        const int rows = widget() ? widget()->sizeHint().height() : 0;
        return {BrowserDownloadsList::listWidth, std::min(rows, limit)};
    }

    // A plain field: whoever changes it must call updateGeometry(), or the layout keeps the old
    // height.
    int limit = BrowserDownloadsList::maxListHeight;

protected:
    bool eventFilter(QObject* watched, QEvent* event) override
    {
        // QScrollArea filters the events of the widget it holds, so a layout request from the rows
        // arrives here; the layout around the area then asks for its size hint again.
        if (watched == widget() && event->type() == QEvent::LayoutRequest)
            updateGeometry();
        return QScrollArea::eventFilter(watched, event);
    }
};

BrowserDownloadsList::BrowserDownloadsList(DownloadManager& manager, QWidget* parent)
    : QWidget(parent)
    , m_manager(manager)
{
    setFixedWidth(listWidth);
    auto* column = new QVBoxLayout(this);
    column->setContentsMargins(0, 0, 0, 0);
    column->setSpacing(0);

    auto* header = new QHBoxLayout;
    header->setContentsMargins(12, 9, 12, 9);
    auto* title = new QLabel(u"Downloads"_s, this);
    QFont titleFont = title->font();
    titleFont.setPixelSize(12);
    titleFont.setWeight(QFont::DemiBold);
    title->setFont(titleFont);
    colourText(*title, Palette::textPrimary());
    header->addWidget(title);
    header->addStretch(1);
    m_clear = new RingedToolButton(this);
    m_clear->setAutoRaise(true);
    m_clear->setText(u"Clear"_s);
    QFont clearFont = m_clear->font();
    clearFont.setPixelSize(11);
    m_clear->setFont(clearFont);
    colourText(*m_clear, Palette::textSecondary());
    header->addWidget(m_clear);
    column->addLayout(header);

    auto* line = new QFrame(this);
    line->setFrameShape(QFrame::HLine);
    line->setFrameShadow(QFrame::Plain);
    line->setForegroundRole(QPalette::Mid);
    column->addWidget(line);

    auto* scroll = m_scroll = new DownloadsScrollArea(this);
    scroll->setFrameShape(QFrame::NoFrame);
    scroll->setWidgetResizable(true);
    scroll->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    scroll->setVerticalScrollBarPolicy(Qt::ScrollBarAsNeeded);
    scroll->viewport()->setAutoFillBackground(false);
    // The rows are the stops, not the area that holds them.
    scroll->setFocusPolicy(Qt::NoFocus);
    m_list = new QWidget(scroll);
    accessibleRole::set(*m_list, QAccessible::List);
    m_list->setAccessibleName(listName);
    m_list->setAutoFillBackground(false);
    m_listLayout = new QVBoxLayout(m_list);
    m_listLayout->setContentsMargins(0, 0, 0, 0);
    m_listLayout->setSpacing(0);
    // Comes after the layout is set on the list, as QScrollArea requires.
    scroll->setWidget(m_list);
    column->addWidget(scroll);

    connect(m_clear, &QToolButton::clicked, &manager, &DownloadManager::clearFinished);
    connect(&manager, &DownloadManager::changed, this, &BrowserDownloadsList::showItems);
    showItems();
}

void BrowserDownloadsList::fitWithin(int height)
{
    // The height of all but the rows. The scroll area's own hint is taken off, so the limit now in
    // force does not matter: a hint of 340 with 300 of rows leaves 40.
    const int chrome = sizeHint().height() - m_scroll->sizeHint().height();
    // At least one row stays in sight, whatever the screen.
    const int oneRow = m_rows.isEmpty() ? 0 : m_rows.first()->sizeHint().height();
    // The lower bound is itself capped at maxListHeight because std::clamp needs its bounds in
    // order. A height too small, even a negative one, gives that lower bound.
    const int limit = std::clamp(height - chrome, std::min(oneRow, maxListHeight), maxListHeight);
    // The popover calls this from its resize event and then adjusts its size; stopping at an
    // unchanged limit spares another layout round.
    if (limit == m_scroll->limit)
        return;
    m_scroll->limit = limit;
    m_scroll->updateGeometry();
}

void BrowserDownloadsList::showItems()
{
    // "Clear" pressed by keys takes rows away, and may hide itself: the keyboard stays in the list.
    const bool keyboardHere = isAncestorOf(QApplication::focusWidget());
    // Set before the early return below, since whether anything has finished can change while the
    // items stay the same.
    m_clear->setVisible(m_manager.hasFinishedDownloads());
    QList<DownloadItem*> shown;
    for (DownloadRow* row : std::as_const(m_rows))
        shown.append(row->item());
    const QList<DownloadItem*> items = m_manager.items();
    if (shown == items)
        return;
    // The click that changed the list may come from one of these rows.
    for (DownloadRow* row : std::as_const(m_rows)) {
        // Deletion waits for the event loop; hidden, the old rows take no space in the layout
        // beside the new ones until then.
        row->hide();
        row->deleteLater();
    }
    m_rows.clear();
    for (DownloadItem* item : items) {
        auto* row = new DownloadRow(m_manager, *item, m_list);
        row->installEventFilter(this);
        m_listLayout->addWidget(row);
        m_rows.append(row);
    }
    // Needs the new rows in place: it looks for the remembered item among them and falls back to
    // the first row when that item is gone.
    arrangeKeys();
    if (keyboardHere)
        focusRows();
    m_list->adjustSize();
    updateGeometry();
    // Before the popover is shown there is nothing to follow, as it sizes itself when placed; a
    // list that is its own window is left alone.
    if (QWidget* popup = window(); popup != this && popup->isVisible())
        popup->adjustSize();
}

void BrowserDownloadsList::focusRows()
{
    if (DownloadRow* row = currentRow())
        row->setFocus(Qt::OtherFocusReason);
}

DownloadRow* BrowserDownloadsList::currentRow() const
{
    for (DownloadRow* row : m_rows)
        if (row->item() == m_current)
            return row;
    return m_rows.isEmpty() ? nullptr : m_rows.first();
}

void BrowserDownloadsList::arrangeKeys()
{
    DownloadRow* current = currentRow();
    // Stores the fallback too, so the first row becomes the remembered one when the former item
    // has gone, and null when no rows are left.
    m_current = current ? current->item() : nullptr;
    for (DownloadRow* row : std::as_const(m_rows)) {
        // One row and its button are the only Tab stops among the rows. With the second of three
        // current, Tab visits that row and its button and then leaves; the arrow keys reach the
        // others.
        const Qt::FocusPolicy policy = row == current ? Qt::TabFocus : Qt::NoFocus;
        row->setFocusPolicy(policy);
        row->actionButton().setFocusPolicy(policy);
    }
}

bool BrowserDownloadsList::eventFilter(QObject* watched, QEvent* event)
{
    auto* row = qobject_cast<DownloadRow*>(watched);
    const qsizetype index = row ? m_rows.indexOf(row) : -1;
    // Rows already replaced but not yet deleted are no longer in m_rows, so their events pass
    // through untouched.
    if (index < 0)
        return QWidget::eventFilter(watched, event);
    if (event->type() == QEvent::FocusIn) {
        m_current = row->item();
        arrangeKeys();
        m_scroll->ensureWidgetVisible(row, 0, 0);
    } else if (event->type() == QEvent::KeyPress) {
        qsizetype to = -1;
        switch (static_cast<QKeyEvent*>(event)->key()) {
        case Qt::Key_Up:
            // The ends hold rather than wrap: of four rows, Up on index 0 stays at 0 and Down on
            // index 3 gives min(4, 3) = 3.
            to = std::max<qsizetype>(index - 1, 0);
            break;
        case Qt::Key_Down:
            to = std::min(index + 1, m_rows.size() - 1);
            break;
        case Qt::Key_Home:
            to = 0;
            break;
        case Qt::Key_End:
            to = m_rows.size() - 1;
            break;
        default:
            return QWidget::eventFilter(watched, event);
        }
        // The focus event this causes comes back through this filter, which moves the Tab stop and
        // scrolls the row into view.
        m_rows[to]->setFocus(Qt::OtherFocusReason);
        // Consumed, so the scroll area does not also scroll by the same key.
        return true;
    }
    return QWidget::eventFilter(watched, event);
}

} // namespace velk
