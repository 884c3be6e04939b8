/*
 * Shows the tour as a row of pages in a horizontal pager, with dots, a primary button and Back
 * beneath. The model holds the current step: buttons and dots change it, and its signal brings the
 * view along through followModel and scrollTo. Drags and wheels go the other way, moving the pager
 * first and telling the model once a page has come to rest. Both ways end in rest, which hides the
 * other pages and starts the work of the page that arrived. Pages are built when first needed,
 * inside slots that layOutPages must have made before.
 */
#include "WelcomeTabView.h"

#include "LightFlickPaging.h"
#include "WelcomeAgentsStep.h"
#include "WelcomeBucketsStep.h"
#include "WelcomeChoices.h"
#include "WelcomeGlassButton.h"
#include "WelcomeIntroStep.h"
#include "WelcomeLayoutStep.h"
#include "WelcomeNavigation.h"
#include "WelcomeNotificationsStep.h"
#include "WelcomePageDots.h"
#include "WelcomeSignupStep.h"
#include "WelcomeStyle.h"
#include "WelcomeThemeStep.h"

#include <Velk/Shell/FocusRing.h>
#include <Velk/Shell/ReturnPress.h>
#include <Velk/Windows/WelcomeTabModel.h>
#include <Velk/Windows/WindowSessionModel.h>

#include <QAbstractButton>
#include <QMouseEvent>
#include <QPainter>
#include <QPainterPath>
#include <QPropertyAnimation>
#include <QScrollArea>
#include <QScrollBar>
#include <QApplication>
#include <QTimer>
#include <QVBoxLayout>

#include <algorithm>
#include <cmath>

using namespace Qt::StringLiterals;

namespace velk {

// "Back": dimmed text without chrome; on the first page it keeps its place but shows and takes nothing.
class BackButton : public QAbstractButton {
public:
    explicit BackButton(QWidget* parent)
        : QAbstractButton(parent)
    {
        setText(u"Back"_s);
        setFont(WelcomeStyle::font(12));
        setCursor(Qt::PointingHandCursor);
    }

    QSize sizeHint() const override { return fontMetrics().size(Qt::TextSingleLine, text()) + QSize(8, 4); }

protected:
    void paintEvent(QPaintEvent*) override
    {
        // Only the painting stops; the size hint is unchanged, so the controls do not shift when
        // Back comes and goes.
        if (!isEnabled())
            return;
        QPainter painter(this);
        const Appearance appearance = appearanceOf(palette());
        painter.setPen(WelcomeStyle::dimmedText(appearance));
        painter.drawText(rect(), Qt::AlignCenter, text());
        if (hasFocus()) {
            QPainterPath shape;
            shape.addRoundedRect(QRectF(rect()).adjusted(1, 1, -1, -1), 4, 4);
            paintFocusRing(painter, shape, appearance);
        }
    }
};

namespace {

constexpr int minimumPageHeight = 440;
constexpr int contentMaximumWidth = 520;
constexpr int pagePadding = 32;
constexpr int slideMilliseconds = 250;

QScrollArea* bareScrollArea(QWidget* parent)
{
    auto* area = new QScrollArea(parent);
    area->setFrameShape(QFrame::NoFrame);
    area->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    area->setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    // Not a stop of Tab of its own: it scrolls to the control the keyboard moves to, and arrow
    // keys on the pager would leave it between two pages.
    area->setFocusPolicy(Qt::NoFocus);
    // The main area's background shows through.
    area->viewport()->setAutoFillBackground(false);
    area->setAutoFillBackground(false);
    return area;
}

} // namespace

WelcomeTabView::WelcomeTabView(WindowSessionModel& window, WelcomeTabModel& model, QWidget* parent)
    : QWidget(parent)
    , m_window(window)
    , m_model(&model)
    , m_steps(WelcomeNavigation::shownSteps())
    , m_pager(bareScrollArea(this))
    , m_strip(new QWidget)
    , m_dots(new WelcomePageDots(this))
    , m_primary(new WelcomeGlassButton(WelcomeNavigation::primaryTitle(model.step()), true, true, this))
    , m_back(new BackButton(this))
    , m_slide(new QPropertyAnimation(m_pager->horizontalScrollBar(), "value", this))
    , m_wheelEnd(new QTimer(this))
{
    // Scrolls, by wheel or with the keyboard's moves, only when the window is shorter than the content, and shows no bar.
    auto* outer = m_outer = bareScrollArea(this);
    // The column fills a tall window, where the stretches at both ends centre the content; in a
    // short one it keeps its minimum height and scrolls.
    outer->setWidgetResizable(true);
    auto* column = new QWidget;
    column->setAutoFillBackground(false);
    auto* layout = new QVBoxLayout(column);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(0);
    layout->addStretch();
    layout->addSpacing(48);
    layout->addWidget(m_pager);
    layout->addSpacing(8);
    auto* controls = new QVBoxLayout;
    controls->setSpacing(18);
    controls->addWidget(m_dots, 0, Qt::AlignHCenter);
    controls->addWidget(m_primary, 0, Qt::AlignHCenter);
    controls->addWidget(m_back, 0, Qt::AlignHCenter);
    layout->addLayout(controls);
    layout->addSpacing(48);
    layout->addStretch();
    outer->setWidget(column);
    auto* own = new QVBoxLayout(this);
    own->setContentsMargins(0, 0, 0, 0);
    own->addWidget(outer);

    m_strip->setAutoFillBackground(false);
    // The pager takes ownership of the strip. It is not made resizable, because layOutPages sizes
    // the strip to several times the pager's width.
    m_pager->setWidget(m_strip);
    // Mouse and wheel events of a scroll area arrive at its viewport, so the filter sits there.
    m_pager->viewport()->installEventFilter(this);
    m_slide->setDuration(slideMilliseconds);
    m_slide->setEasingCurve(QEasingCurve::InOutQuad);
    connect(m_slide, &QPropertyAnimation::finished, this, &WelcomeTabView::settle);
    m_wheelEnd->setSingleShot(true);
    // Each horizontal wheel event restarts the timer, so the gesture counts as ended after 150 ms
    // of quiet.
    m_wheelEnd->setInterval(150);
    connect(m_wheelEnd, &QTimer::timeout, this, &WelcomeTabView::endGesture);
    // Runs during slides, drags and wheel moves alike, so a page is built as soon as its edge
    // comes into view.
    connect(m_pager->horizontalScrollBar(), &QScrollBar::valueChanged, this, &WelcomeTabView::buildVisiblePages);

    connect(m_dots, &WelcomePageDots::picked, this, &WelcomeTabView::jump);
    connect(m_primary, &QAbstractButton::clicked, this, [this] {
        if (m_model && WelcomeNavigation::finishes(m_model->step()))
            finish();
        else
            goForward();
    });
    // The tour holds the keyboard on Continue, so Return moves it on as a dialog's default button does.
    pressWithReturn(*m_primary);
    connect(m_back, &QAbstractButton::clicked, this, &WelcomeTabView::goBack);
    connect(&model, &WelcomeTabModel::stepChanged, this, &WelcomeTabView::followModel);
    // The signal covers the whole application; controls outside the scrolled column are none of
    // this view's concern.
    connect(qApp, &QApplication::focusChanged, this, [this](QWidget*, QWidget* now) {
        if (now && m_outer->widget()->isAncestorOf(now))
            showFocusedControlSoon();
    });
    showControls();
}

void WelcomeTabView::showFocusedControlSoon()
{
    // Put off to the event loop so that pending layout changes can take effect first. The focus is
    // asked for again, since it may have moved or its widget may be hidden by then.
    QTimer::singleShot(0, this, [this] {
        QWidget* focused = QApplication::focusWidget();
        if (focused && focused->isVisible() && m_outer->widget()->isAncestorOf(focused))
            m_outer->ensureWidgetVisible(focused, 0, 16);
    });
}

WelcomeTabView::~WelcomeTabView() = default;

void WelcomeTabView::goForward()
{
    if (m_model)
        WelcomeNavigation::goForward(*m_model);
}

void WelcomeTabView::goBack()
{
    if (m_model)
        WelcomeNavigation::goBack(*m_model);
}

void WelcomeTabView::jump(WelcomeStep step)
{
    if (m_model)
        m_model->setStep(step);
}

void WelcomeTabView::finish()
{
    m_window.closeWelcomeTab();
}

int WelcomeTabView::pageWidth() const
{
    return m_pager->viewport()->width();
}

void WelcomeTabView::layOutPages()
{
    // Never zero, so slots keep a valid size before the first real layout. At 400 px the content
    // gets 400 - 64 = 336 px; at 800 px it stops at 520.
    const int width = std::max(1, m_pager->width());
    // A narrow window shrinks the content, never the page.
    const int contentWidth = std::max(1, std::min(contentMaximumWidth, width - 2 * pagePadding));
    // The pager is as high as its tallest built page and at least 440 px. Pages not yet built do
    // not count, so the height can grow when one is added.
    int height = minimumPageHeight;
    for (QWidget* page : m_pages)
        if (page) {
            // Wrapped texts take as many lines as the content's width needs, never fewer.
            const int needed = page->hasHeightForWidth() ? page->heightForWidth(contentWidth) : page->sizeHint().height();
            page->setFixedSize(contentWidth, needed);
            height = std::max(height, needed);
        }
    m_pager->setFixedHeight(height);
    m_strip->resize(width * int(m_steps.size()), height);
    for (qsizetype index = 0; index < m_steps.size(); ++index) {
        // Slots and pages are indexed by the step's raw value, but placed by the position in
        // m_steps. The reference lets a missing slot be created in place; later layouts reuse it.
        QWidget*& slot = m_slots[size_t(rawValue(m_steps[index]))];
        if (!slot) {
            slot = new QWidget(m_strip);
            auto* centred = new QVBoxLayout(slot);
            centred->setContentsMargins(pagePadding, 0, pagePadding, 0);
            centred->setAlignment(Qt::AlignCenter);
            slot->show();
        }
        slot->setGeometry(int(index) * width, 0, width, height);
    }
}

void WelcomeTabView::buildVisiblePages()
{
    const int width = pageWidth();
    // Before the first layout there are no slots to build into, and without a width every page
    // would seem to lie at 0.
    if (width <= 0 || !m_model || !m_slots[0])
        return;
    const int value = m_pager->horizontalScrollBar()->value();
    bool built = false;
    for (qsizetype index = 0; index < m_steps.size(); ++index) {
        const WelcomeStep step = m_steps[index];
        const int left = int(index) * width;
        // With 600 px pages and the bar at 300, pages 0 and 1 overlap the view. At exactly 600
        // only page 1 does, since touching edges do not count.
        const bool inView = left < value + width && left + width > value;
        // The model's step is built even when the pager has not reached it yet.
        if ((inView || step == m_model->step()) && !page(step)) {
            m_pages[size_t(rawValue(step))] = buildPage(step);
            built = true;
        }
    }
    // A new page still lacks its fixed size and may be taller than the pager, so everything is
    // laid out again.
    if (built)
        layOutPages();
}

QWidget* WelcomeTabView::buildPage(WelcomeStep step)
{
    QWidget* slot = m_slots[size_t(rawValue(step))];
    QWidget* content = nullptr;
    switch (step) {
    case WelcomeStep::intro:
        content = new WelcomeIntroStep(m_window, slot);
        break;
    case WelcomeStep::notifications:
        content = new WelcomeNotificationsStep(m_window, *m_model, slot);
        break;
    case WelcomeStep::buckets:
        content = new WelcomeBucketsStep(m_window, slot);
        break;
    case WelcomeStep::layout:
        content = new WelcomeLayoutStep(m_window, slot);
        break;
    case WelcomeStep::theme:
        content = new WelcomeThemeStep(m_window, WelcomeChoices::storedNewTabTint(), slot);
        break;
    case WelcomeStep::signup:
        content = new WelcomeSignupStep(m_window, slot);
        break;
    case WelcomeStep::agents:
        content = new WelcomeAgentsStep(m_window, *m_model, slot);
        break;
    }
    slot->layout()->addWidget(content);
    // Lets eventFilter hear when the page's content asks for a new layout.
    content->installEventFilter(this);
    // A child added to a slot already on screen stays hidden until it is shown.
    content->show();
    return content;
}

void WelcomeTabView::followModel()
{
    showControls();
    showFocusedControlSoon();
    // When the step changed because a page came to rest, m_visibleStep already equals it, and no
    // second scroll starts.
    if (m_model && m_visibleStep != m_model->step())
        scrollTo(m_model->step(), true);
}

void WelcomeTabView::scrollTo(WelcomeStep step, bool animated)
{
    const int target = WelcomeNavigation::pageIndex(step) * pageWidth();
    // Stopping a slide midway does not emit finished, so settle does not run for the page it was
    // heading to.
    m_slide->stop();
    // Nobody sees a slide in a hidden view, so it goes straight to its end and rests there at
    // once.
    if (!animated || !isVisible()) {
        m_pager->horizontalScrollBar()->setValue(target);
        rest(step);
        return;
    }
    // rest had hidden the neighbours; without this the slide would cross empty space. The slide's
    // end calls settle, which hides them again.
    showAllPages();
    m_slide->setStartValue(m_pager->horizontalScrollBar()->value());
    m_slide->setEndValue(target);
    m_slide->start();
}

std::optional<WelcomeStep> WelcomeTabView::stepAt(int index) const
{
    if (index < 0 || index >= m_steps.size())
        return std::nullopt;
    return m_steps[index];
}

void WelcomeTabView::endGesture()
{
    const int width = pageWidth();
    if (width <= 0 || !m_model)
        return;
    // Paging is judged from the page last at rest, not from the one now nearest; the model's step
    // stands in while none has rested.
    const LightFlickPaging paging{WelcomeNavigation::pageIndex(m_visibleStep.value_or(m_model->step()))};
    const double offset = paging.restingOffset(width, double(m_strip->width()), m_pager->horizontalScrollBar()->value());
    // The offset becomes an index: 1200 / 600 gives page 2. The scroll then slides there, even
    // when that is the page the gesture began on.
    if (const std::optional<WelcomeStep> step = stepAt(int(std::lround(offset / width))))
        scrollTo(*step, true);
}

void WelcomeTabView::settle()
{
    const int width = pageWidth();
    if (width <= 0)
        return;
    // The slide ended on a multiple of the page width, so whole division gives the page: 1200 /
    // 600 = 2.
    if (const std::optional<WelcomeStep> step = stepAt(m_pager->horizontalScrollBar()->value() / width))
        rest(*step);
}

void WelcomeTabView::rest(WelcomeStep step)
{
    // Also true after showEvent cleared m_visibleStep, so showing the tour again counts as an
    // arrival.
    const bool arrived = m_visibleStep != step;
    m_visibleStep = step;
    // Only the page in view takes the keyboard: Tab never lands on a page beside it, which the
    // pager would then scroll half into view.
    // A page that goes while a control of it has the keyboard hands it to the button under the pages,
    // not to whatever control of the window comes next.
    QWidget* focused = window()->focusWidget();
    for (qsizetype index = 0; index < m_steps.size(); ++index)
        if (QWidget* slot = m_slots[size_t(rawValue(m_steps[index]))]) {
            // Must come before the slot is hidden, because hiding a widget that has the focus
            // makes Qt pass it on at once.
            if (m_steps[index] != step && focused && slot->isAncestorOf(focused))
                m_primary->setFocus(Qt::OtherFocusReason);
            slot->setVisible(m_steps[index] == step);
        }
    // Comes after m_visibleStep is stored: the model's signal leads back into followModel, which
    // then finds nothing to scroll.
    if (m_model && m_model->step() != step)
        m_model->setStep(step);
    // The page has to exist before its work is started below.
    buildVisiblePages();
    // A resize rests on the same page again and must not repeat that work.
    if (!arrived)
        return;
    // Pages with work of their own do it each time they come into view.
    if (auto* notifications = qobject_cast<WelcomeNotificationsStep*>(page(WelcomeStep::notifications));
        notifications && step == WelcomeStep::notifications)
        notifications->refreshNotificationStatus();
    if (auto* agents = qobject_cast<WelcomeAgentsStep*>(page(WelcomeStep::agents)); agents && step == WelcomeStep::agents)
        agents->scanForAgents();
}

void WelcomeTabView::showAllPages()
{
    // The pages beside the one in view show as they slide in.
    for (QWidget* slot : m_slots)
        if (slot)
            slot->show();
}

void WelcomeTabView::showControls()
{
    if (!m_model)
        return;
    const WelcomeStep step = m_model->step();
    m_dots->setCurrent(step);
    m_primary->setText(WelcomeNavigation::primaryTitle(step));
    m_primary->updateGeometry();
    const bool backShown = WelcomeNavigation::backShown(step);
    // Disabled while it has the keyboard, Back would let Qt hand it to the next control of the
    // window, a tab outside the tour: it goes to the button that moves the tour on.
    if (!backShown && m_back->hasFocus())
        m_primary->setFocus(Qt::OtherFocusReason);
    m_back->setEnabled(backShown);
    m_back->update();
}

bool WelcomeTabView::eventFilter(QObject* watched, QEvent* event)
{
    // A page's height is fixed for the content it had; when that content changes (the agents found
    // replacing "Scanning…") the page asks for a new layout and gets its height anew.
    if (event->type() == QEvent::LayoutRequest && watched != m_pager->viewport()) {
        // Queued so the sizes are not changed while the page is still handling its request. The
        // event is passed on, since the page's own layout needs it too.
        QMetaObject::invokeMethod(this, [this] { layOutPages(); }, Qt::QueuedConnection);
        return false;
    }
    if (watched != m_pager->viewport())
        return QWidget::eventFilter(watched, event);
    QScrollBar* bar = m_pager->horizontalScrollBar();
    switch (event->type()) {
    case QEvent::MouseButtonPress: {
        auto* press = static_cast<QMouseEvent*>(event);
        if (press->button() != Qt::LeftButton)
            break;
        // A press catches a running slide where it is, and the drag goes on from there.
        m_slide->stop();
        showAllPages();
        m_dragStartX = int(press->position().x());
        m_dragStartValue = bar->value();
        break;
    }
    case QEvent::MouseMove:
        // The content follows the pointer: pressed at x = 300 with the bar at 600, a move to x =
        // 250 gives 600 + 50 = 650. Without a recorded press, moves do nothing.
        if (m_dragStartX)
            bar->setValue(m_dragStartValue - (int(static_cast<QMouseEvent*>(event)->position().x()) - *m_dragStartX));
        break;
    case QEvent::MouseButtonRelease:
        if (m_dragStartX) {
            m_dragStartX.reset();
            // A wheel gesture still waiting for its end would otherwise settle the pager a second
            // time.
            m_wheelEnd->stop();
            endGesture();
        }
        break;
    case QEvent::Wheel: {
        auto* wheel = static_cast<QWheelEvent*>(event);
        // Touchpads give pixels, which are used as they are; a wheel notch of 120 angle units
        // becomes 60 px.
        const QPoint delta = wheel->pixelDelta().isNull() ? wheel->angleDelta() / 2 : wheel->pixelDelta();
        if (delta.x() == 0)
            return false; // vertical wheels scroll the page, not the pager
        m_slide->stop();
        showAllPages();
        bar->setValue(bar->value() - delta.x());
        m_wheelEnd->start();
        // Taken here, so the scroll area does not scroll by the same event again.
        return true;
    }
    default:
        break;
    }
    return QWidget::eventFilter(watched, event);
}

void WelcomeTabView::resizeEvent(QResizeEvent* event)
{
    QWidget::resizeEvent(event);
    // The pager gets its new width from the layouts, which may come after this event, so the width
    // is read in the next pass of the event loop.
    QTimer::singleShot(0, this, [this] {
        const int width = m_pager->width();
        // A change of height alone needs no new page layout.
        if (width == m_laidOutWidth || !m_model)
            return;
        m_laidOutWidth = width;
        // Comes before the scroll: the strip's new width sets how far the bar can go, and a target
        // beyond the old range would be cut short.
        layOutPages();
        showFocusedControlSoon();
        buildVisiblePages();
        // A resized window stays on its page without sliding.
        scrollTo(m_model->step(), false);
    });
}

void WelcomeTabView::takeKeyboard()
{
    // The window's own focus widget is known even while the window is inactive. A control of the
    // tour that has the keyboard keeps it.
    QWidget* focused = window()->focusWidget();
    if (!(focused && isAncestorOf(focused)))
        m_primary->setFocus(Qt::OtherFocusReason);
}

void WelcomeTabView::showEvent(QShowEvent* event)
{
    QWidget::showEvent(event);
    if (!m_model)
        return;
    // Slots and the strip's width must be there before the pager can be placed on a page.
    layOutPages();
    // Forgetting the last page makes the rest that follows an arrival, so notifications and agents
    // are checked afresh.
    m_visibleStep.reset();
    scrollTo(m_model->step(), false);
}

void WelcomeTabView::hideEvent(QHideEvent* event)
{
    QWidget::hideEvent(event);
    // Neither a slide nor a pending gesture may move the pager while hidden; the next show places
    // it by the model's step.
    m_slide->stop();
    m_wheelEnd->stop();
}

} // namespace velk
