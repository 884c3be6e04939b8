/*
 * Builds the sidebar and keeps its rows in step with the window's tabs. Changes in the window
 * start a zero-delay timer, and regroup() then asks the model for the groups, reuses or creates a
 * row for each tab, hands the rows to the sections and the tray, and drops those no longer wanted.
 * Since some tabs change group merely as time passes, a ticker repeats this while the sidebar is
 * visible and the model asks for it. Separately, the background gradient fades from one chrome
 * colour to the next, and painting reads the fade's current value.
 */
#include "SidebarView.h"

#include "BackgroundTray.h"
#include "EasedValue.h"
#include "LayoutSwitcher.h"
#include "OpacityFade.h"
#include "SidebarRow.h"
#include "SidebarRowPresenter.h"
#include "SidebarRowSlides.h"
#include "SidebarSection.h"
#include "SidebarYarrowPills.h"
#include "TrayHeader.h"

#include <Velk/Sessions/SessionStore.h>
#include <Velk/Sessions/TerminalSession.h>
#include <Velk/Shell/Palette.h>
#include <Velk/Tabs/TabContainerDropDelegate.h>
#include <Velk/TopBar/NewTerminalCompoundButton.h>
#include <Velk/TopBar/TriagePillButton.h>
#include <Velk/Windows/WindowSessionModel.h>
#include <Velk/Yarrow/Connection/YarrowPreference.h>
#include <Velk/Yarrow/Plan/ProductSwitcherButton.h>
#include <Velk/Yarrow/Plan/ProductSwitcherModel.h>

#include <QHBoxLayout>
#include <QLinearGradient>
#include <QPainter>
#include <QPainterPath>
#include <QScrollArea>
#include <QVBoxLayout>

using namespace Qt::StringLiterals;

namespace velk {

namespace {

constexpr qreal cornerRadius = 16;
constexpr std::chrono::milliseconds chromeFadeTime{400};
constexpr std::chrono::milliseconds listChangeTime{180};

// Blends each channel, alpha included, in a straight line: a red of 0.2 going to 0.6 is 0.3 at a
// progress of 0.25. Both colours are converted to RGB first so that the channels can be compared.
QColor mixed(const QColor& from, const QColor& to, qreal progress)
{
    const QColor a = from.toRgb();
    const QColor b = to.toRgb();
    auto mix = [progress](float x, float y) { return float(x + (y - x) * progress); };
    return QColor::fromRgbF(mix(a.redF(), b.redF()), mix(a.greenF(), b.greenF()), mix(a.blueF(), b.blueF()),
                            mix(a.alphaF(), b.alphaF()));
}

// A divider that takes its thickness and is never seen.
QWidget* invisibleDivider(QWidget* parent)
{
    auto* divider = new QWidget(parent);
    divider->setFixedHeight(1);
    return divider;
}

QHBoxLayout* paddedRow(QVBoxLayout* column, QMargins margins)
{
    auto* row = new QHBoxLayout;
    row->setContentsMargins(margins);
    row->setSpacing(6);
    column->addLayout(row);
    return row;
}

// The product switcher with its padding; the whole row goes while the switcher has nothing to offer.
QWidget* productSwitcherRow(YarrowPreference& preference, QWidget* parent)
{
    auto* row = new QWidget(parent);
    auto* layout = new QHBoxLayout(row);
    layout->setContentsMargins(10, 0, 10, 8);
    layout->setSpacing(6);
    layout->addWidget(new ProductSwitcherButton(preference, row));
    layout->addStretch(1);
    // The row is also the context object of the connections, so they end with it and the captured
    // pointer is not used after its deletion. The call further down sets the first state, as no
    // signal has come yet.
    const auto follow = [row, &preference] { row->setVisible(productSwitcher::shouldShow(preference)); };
    QObject::connect(&preference, &YarrowPreference::enabledChanged, row, follow);
    QObject::connect(&preference, &YarrowPreference::tokenSourceChanged, row, follow);
    QObject::connect(&preference, &YarrowPreference::cachedAppsChanged, row, follow);
    follow();
    return row;
}

} // namespace

// The order of the column is the order of the addWidget and addLayout calls, top to bottom; the
// scroll area has the only stretch, so it takes the height the rest leaves. The first regroup()
// comes last because it uses the sections, the slides, the tray and the timers set up before it.
SidebarView::SidebarView(WindowSessionModel& window, std::function<void(const QUuid&)> moveToNewWindow,
                         QWidget* parent)
    : QWidget(parent)
    , m_window(window)
    , m_moveToNewWindow(std::move(moveToNewWindow))
    , m_model(window, TerminalSession::now())
{
    auto* column = new QVBoxLayout(this);
    column->setContentsMargins(0, 0, 0, 0);
    column->setSpacing(0);
    QHBoxLayout* top = paddedRow(column, {10, 9, 10, 8});
    top->addStretch(1);
    top->addWidget(new TriagePillButton(window, this));
    top->addWidget(new NewTerminalCompoundButton(window, this));
    if (YarrowPreference::hasShared())
        column->addWidget(productSwitcherRow(YarrowPreference::shared(), this));
    QHBoxLayout* yarrow = paddedRow(column, {10, 0, 10, 8});
    m_yarrowPills = new SidebarYarrowPills(window, this);
    yarrow->addWidget(m_yarrowPills);
    yarrow->addStretch(1);
    column->addWidget(invisibleDivider(this));

    auto* list = new QWidget;
    new TabContainerDropDelegate(window, *list);
    auto* sections = new QVBoxLayout(list);
    sections->setContentsMargins(8, 10, 8, 10);
    sections->setSpacing(14);
    // Makes the drop callback for one pin. The inner lambda copies the pin, as it outlives this
    // call. Review, Active and Idle all pin to foreground, so a tab dropped on Idle is pinned out
    // of the background and not pinned as idle.
    auto pinTo = [this](SessionPin pin) {
        return [this, pin](const QStringList& ids) { return m_model.applyPinDrop(pin, ids); };
    };
    m_review = new SidebarSection(u"Review"_s, pinTo(SessionPin::foreground), list);
    m_active = new SidebarSection(u"Active"_s, pinTo(SessionPin::foreground), list);
    m_idle = new SidebarSection(u"Idle"_s, pinTo(SessionPin::foreground), list);
    for (SidebarSection* section : {m_review, m_active, m_idle})
        sections->addWidget(section);
    // Takes up the spare height, so a few rows stay together at the top instead of spreading out.
    sections->addStretch(1);
    m_scroll = new QScrollArea(this);
    m_scroll->setWidget(list);
    m_scroll->setWidgetResizable(true);
    m_scroll->setFrameShape(QFrame::NoFrame);
    // A click on a tab goes up to the first widget that takes focus by click: without this, the
    // scroll area, which took the keyboard from the terminal for good.
    m_scroll->setFocusPolicy(Qt::NoFocus);
    m_scroll->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    // Only the bar is gone: the list still scrolls with the wheel.
    m_scroll->setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    m_scroll->viewport()->setAutoFillBackground(false);
    list->setAutoFillBackground(false);
    m_slides = new SidebarRowSlides(*list);
    column->addWidget(m_scroll, 1);

    m_trayBox = new QWidget(this);
    auto* trayLayout = new QVBoxLayout(m_trayBox);
    trayLayout->setContentsMargins(8, 0, 8, 6);
    trayLayout->setSpacing(0);
    m_tray = new BackgroundTray(pinTo(SessionPin::background), m_trayBox);
    trayLayout->addWidget(m_tray);
    trayLayout->addWidget(invisibleDivider(m_trayBox));
    column->addWidget(m_trayBox);
    m_switcher = new LayoutSwitcher(window, this);
    auto* bottom = paddedRow(column, {10, 0, 10, 12});
    bottom->setSpacing(0);
    bottom->addWidget(m_switcher);
    bottom->addStretch(1);

    m_ticker.setInterval(tickInterval);
    m_ticker.setTimerType(Qt::PreciseTimer);
    connect(&m_ticker, &QTimer::timeout, this, &SidebarView::tick);
    m_pendingRegroup.setSingleShot(true);
    // A zero interval fires once the events already waiting are handled, so several signals from
    // one change lead to a single regroup.
    m_pendingRegroup.setInterval(0);
    connect(&m_pendingRegroup, &QTimer::timeout, this, &SidebarView::regroup);
    for (auto signal : {&WindowSessionModel::changed, &WindowSessionModel::tabsChanged,
                        &WindowSessionModel::welcomeModelChanged})
        connect(&window, signal, this, &SidebarView::scheduleRegroup);
    // A terminal that turned idle while the tick was off is active again at its first new output.
    connect(&window.store(), &SessionStore::screenChanged, this, [this] {
        // With the ticker running, the next tick picks the change up. While hidden nothing needs
        // to move, as showEvent() regroups anyway.
        if (!m_ticker.isActive() && isVisible())
            scheduleRegroup();
    });
    // The border takes the shown terminal's tint.
    connect(&window, &WindowSessionModel::viewModeChanged, this, qOverload<>(&QWidget::update));
    m_chromeFade = new EasedValue(*this, chromeFadeTime, 1);
    connect(&window, &WindowSessionModel::chromeColorChanged, this, &SidebarView::fadeChrome);
    // Gives the first fade a colour to start from.
    m_chromeTo = chromeTarget();
    regroup();
}

// The first colour is the top of the gradient and the second its bottom, as they should be now for
// the window's chrome colour and the current palette.
std::pair<QColor, QColor> SidebarView::chromeTarget() const
{
    const Appearance appearance = appearanceOf(palette());
    return {m_window.shadedChromeColor(0.12, Palette::chromeBackground().resolve(appearance), appearance),
            m_window.shadedChromeColor(0.2, Palette::chromeBackgroundAlt().resolve(appearance), appearance)};
}

std::pair<QColor, QColor> SidebarView::chromeGradient() const
{
    // A change of appearance alone is not faded.
    if (!m_chromeFade->isRunning())
        return chromeTarget();
    const qreal progress = m_chromeFade->value();
    return {mixed(m_chromeFrom.first, m_chromeTo.first, progress),
            mixed(m_chromeFrom.second, m_chromeTo.second, progress)};
}

// Starts a fade from what is on screen to the new target. If a colour changes again halfway
// through a fade, the mix shown at that moment becomes the new start, so the background doesn't
// jump.
void SidebarView::fadeChrome()
{
    // With no fade running, the start must be the stored target: chromeTarget() already gives the
    // new colours here, and the two would then be equal and nothing would fade.
    const std::pair<QColor, QColor> shown = m_chromeFade->isRunning() ? chromeGradient() : m_chromeTo;
    m_chromeTo = chromeTarget();
    if (shown == m_chromeTo)
        return;
    m_chromeFrom = shown;
    m_chromeFade->jumpTo(0);
    m_chromeFade->setTarget(1);
}

// Starting a timer that is already running restarts it, so repeated calls still give one regroup.
void SidebarView::scheduleRegroup()
{
    m_pendingRegroup.start();
}

void SidebarView::tick()
{
    // The clock goes first, because the grouping that follows depends on it.
    m_model.setNow(TerminalSession::now());
    regroup();
}

// Gives the tab's existing row, or makes one on first use. List and tray keep separate maps, so a
// terminal that changes sides gets a new row there, and its old one is dropped at the end of
// regroup().
SidebarRow* SidebarView::rowFor(const TabEntry& tab, bool inTray)
{
    QHash<QUuid, SidebarRow*>& rows = inTray ? m_trayRows : m_rows;
    // Looking up a missing key inserts a null pointer, and the reference lets the new row be
    // stored straight into that slot.
    SidebarRow*& row = rows[tab.id];
    if (!row) {
        row = new SidebarRow(m_window, m_model, tab, inTray, {m_moveToNewWindow});
        connect(row, &SidebarRow::dragFinished, this, &SidebarView::scheduleRegroup);
        // A tab new to the list eases in; the tray shows its own rows with its openness.
        if (!inTray)
            fadeOpacity(*row, *this, listChangeTime, true);
    }
    return row;
}

// The steps depend on their order: focus and old places are read before any row moves, rows are
// handed over before stale ones are deleted, and slides start once the new arrangement stands.
// Running it again without changes keeps the same rows.
void SidebarView::regroup()
{
    // A direct call, from a tick for example, does the work of a waiting one too.
    m_pendingRegroup.stop();
    // Without a tick every terminal stood still in its section; a change since then is measured
    // from now.
    if (!m_ticker.isActive())
        m_model.setNow(TerminalSession::now());
    // Rows kept alive for a drag can go once none is under way; the end of a drag schedules a
    // regroup, which gets here.
    if (!m_model.draggedSessionID()) {
        for (SidebarRow* row : std::as_const(m_retired))
            row->deleteLater();
        m_retired.clear();
    }
    // A row pinned to the tray or taken out of it is a new row there: the keyboard follows its tab.
    const auto [focusedTab, focusedRow] = rowWithKeyboard();
    const SidebarGroups groups = m_model.bucketedTabs();
    // Must be read before setRows() below, while the rows still stand in their old sections. A row
    // in the middle of a slide gives the point where it is drawn, so the next slide goes on from
    // there.
    const SidebarRowSlides::Places before = m_slides->placesOf(m_rows.values());
    QSet<QUuid> kept;
    auto rowsOf = [&](const QList<TabEntry>& tabs) {
        QList<SidebarRow*> rows;
        for (const TabEntry& tab : tabs) {
            // The welcome tab has a row only while the window has its welcome page.
            if (tab.kind == TabEntry::Kind::welcome && !m_window.welcomeModel())
                continue;
            // A browser tab without a session in the store gets no row; as it isn't added to
            // `kept` either, a row it had before is dropped below.
            if (tab.kind == TabEntry::Kind::browser && !m_window.store().browserSession(tab.id))
                continue;
            rows.append(rowFor(tab, false));
            kept.insert(tab.id);
        }
        return rows;
    };
    const QList<SidebarRow*> review = rowsOf(groups.review);
    const QList<SidebarRow*> active = rowsOf(groups.active);
    const QList<SidebarRow*> idle = rowsOf(groups.idle);
    m_review->setRows(review);
    m_active->setRows(active);
    m_idle->setRows(idle);

    QList<SidebarRow*> trayRows;
    QSet<QUuid> inTray;
    for (TerminalSession* session : groups.background) {
        trayRows.append(rowFor(TabEntry::terminal(session->id()), true));
        inTray.insert(session->id());
    }
    m_tray->setRows(trayRows);
    const bool trayShown = !trayRows.isEmpty();
    // The whole box goes, not just the tray, so its margins and divider leave no gap.
    m_trayBox->setVisible(trayShown);

    // Removes the rows whose tab is not in `wanted`. Each is hidden at once, since deleteLater()
    // leaves it in place until control returns to the event loop.
    auto dropStale = [this](QHash<QUuid, SidebarRow*>& rows, const QSet<QUuid>& wanted) {
        for (auto entry = rows.begin(); entry != rows.end();) {
            if (wanted.contains(entry.key())) {
                ++entry;
                continue;
            }
            SidebarRow* row = entry.value();
            row->hide();
            // The row a drag started from runs that drag: it goes once the drag is over.
            if (m_model.draggedSessionID() == entry.key())
                m_retired.append(row);
            else
                row->deleteLater();
            entry = rows.erase(entry);
        }
    };
    // Only now, after setRows(), have the sections let go of these rows; earlier, they would be
    // left holding pointers to rows about to be deleted.
    dropStale(m_rows, kept);
    dropStale(m_trayRows, inTray);
    // The tray is asked first, then the list. For a terminal just pinned to the background, its
    // list row had the focus and is gone by now, so this finds the new tray row, which differs
    // from `focusedRow`.
    SidebarRow* moved = m_trayRows.value(focusedTab, m_rows.value(focusedTab));
    if (focusedRow && moved != focusedRow) {
        // Visibility is judged relative to the sidebar, so this also works while the sidebar
        // itself is hidden. A tray row that doesn't show can't usefully hold the focus, so the
        // tray's header takes it.
        if (moved && moved->isVisibleTo(this))
            moved->setFocus(Qt::OtherFocusReason);
        else if (m_trayRows.contains(focusedTab))
            m_tray->header().setFocus(Qt::OtherFocusReason);
    }
    // Needed even when nothing moved, as it also ends the slides of rows that have left the list.
    // Rows new to the list have no earlier place and don't slide.
    m_slides->slideFrom(before, review + active + idle);
    updateTicker();
    update();
}

std::pair<QUuid, SidebarRow*> SidebarView::rowWithKeyboard() const
{
    // The window remembers its focus widget even while it isn't the active window, so the
    // keyboard's place survives a regroup in the background.
    const QWidget* focused = window()->focusWidget();
    if (!focused || !focused->isVisible())
        return {};
    for (const QHash<QUuid, SidebarRow*>* rows : {&m_rows, &m_trayRows}) {
        for (auto entry = rows->cbegin(); entry != rows->cend(); ++entry) {
            // A child counts too, so focus on a row's close button is treated as focus on the row.
            if (entry.value() == focused || entry.value()->isAncestorOf(focused))
                return {entry.key(), entry.value()};
        }
    }
    return {};
}

void SidebarView::showEvent(QShowEvent* event)
{
    QWidget::showEvent(event);
    // The groups may be out of date after a time hidden, so they are brought up to now at once;
    // this also starts the ticker if it is needed.
    tick();
}

void SidebarView::hideEvent(QHideEvent* event)
{
    m_ticker.stop();
    QWidget::hideEvent(event);
}

// Runs the ticker only while the sidebar is visible and time alone can change the groups. Called
// at the end of each regroup, since the new grouping decides whether that still holds.
void SidebarView::updateTicker()
{
    const bool needed = isVisible() && m_model.groupingMovesWithTime();
    // Starting a running timer again would put its next tick off, and frequent regroups could then
    // hold it back over and over.
    if (needed == m_ticker.isActive())
        return;
    if (needed)
        m_ticker.start();
    else
        m_ticker.stop();
}

void SidebarView::paintEvent(QPaintEvent*)
{
    // Keeps the stored target equal to what is drawn, including after a change of appearance, so
    // that the next fade starts from the colours on screen.
    if (!m_chromeFade->isRunning())
        m_chromeTo = chromeTarget();
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    const Appearance appearance = appearanceOf(palette());
    const QRectF bounds = QRectF(rect());
    QPainterPath shape;
    shape.addRoundedRect(bounds, cornerRadius, cornerRadius);
    QLinearGradient fill(bounds.topLeft(), bounds.bottomLeft());
    const auto [top, bottom] = chromeGradient();
    fill.setColorAt(0, top);
    fill.setColorAt(1, bottom);
    painter.fillPath(shape, fill);

    QPainterPath border;
    // A pen of width 1 covers half a unit on either side of its path. Moved in by 0.5, the line
    // fills the outermost unit, from 0 to 1 at the left edge, and isn't cut off by the widget's
    // bounds.
    border.addRoundedRect(bounds.adjusted(0.5, 0.5, -0.5, -0.5), cornerRadius, cornerRadius);
    QLinearGradient stroke(bounds.topLeft(), bounds.bottomLeft());
    for (const auto& [at, colour] : sidebarBorderStops(m_window.themeTint(), appearance))
        stroke.setColorAt(at, colour);
    painter.strokePath(border, QPen(QBrush(stroke), 1));
    // The terminal's tint is drawn over the border just painted, not in place of it, so the
    // gradient still shows through.
    if (const TerminalSession* shown = m_window.activeSession(); shown && shown->tintColorID())
        painter.strokePath(border, QPen(withOpacity(tabTintColor(*shown->tintColorID()).resolve(appearance), 0.35), 1));
}

} // namespace velk
