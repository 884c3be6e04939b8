/*
 * Lays out the bar's controls once, in the constructor, and afterwards only shows, hides or
 * recolours them as the window and the shared Yarrow preference change. Controls whose stores are
 * absent are never made and their pointers stay null. The background is kept as a pair of colours
 * and a progress value: fadeFill() sets the pair when the chrome colour changes, and paintEvent()
 * mixes them while the fade runs.
 */
#include "TopBarView.h"

#include "NewTerminalCompoundButton.h"
#include "TriagePillButton.h"

#include <Velk/Shell/Palette.h>
#include <Velk/Sidebar/EasedValue.h>
#include <Velk/Sidebar/LayoutSwitcher.h>
#include <Velk/Tabs/TabStrip.h>
#include <Velk/Windows/WindowSessionModel.h>
#include <Velk/Yarrow/Changes/ChangesPillButton.h>
#include <Velk/Yarrow/Connection/YarrowPreference.h>
#include <Velk/Yarrow/Notifications/NotificationsBellButton.h>
#include <Velk/Yarrow/Notifications/NotificationsStore.h>
#include <Velk/Yarrow/Pins/PinsStore.h>
#include <Velk/Yarrow/Plan/PlanPillButton.h>
#include <Velk/Yarrow/Plan/ProductSwitcherButton.h>
#include <Velk/Yarrow/Updates/UpdatesPillButton.h>

#include <QHBoxLayout>
#include <QPainter>

namespace velk {

namespace {

// The desktop draws the window's own buttons, so the row starts near the edge.
constexpr int leadingGap = 12;
constexpr int topPadding = 6;
constexpr int switcherGap = 8;
constexpr int pillGap = 6;
constexpr int trailingGap = 16;
constexpr double chromeShade = 0.12;
constexpr std::chrono::milliseconds fillFadeTime{400};

// Blends each channel in a straight line, alpha included: 0.2 to 0.6 at progress 0.25 gives 0.3.
// Both colours are brought to RGB first, since a QColor may be held in another model.
QColor mixed(const QColor& from, const QColor& to, qreal progress)
{
    const QColor a = from.toRgb();
    const QColor b = to.toRgb();
    auto mix = [progress](float x, float y) { return float(x + (y - x) * progress); };
    return QColor::fromRgbF(mix(a.redF(), b.redF()), mix(a.greenF(), b.greenF()), mix(a.blueF(), b.blueF()),
                            mix(a.alphaF(), b.alphaF()));
}

} // namespace

TopBarView::TopBarView(WindowSessionModel& window, std::function<void(const QUuid&)> moveToNewWindow, QWidget* parent)
    : WindowDragArea(parent)
    , m_window(window)
{
    setFixedHeight(barHeight);
    auto* layout = new QHBoxLayout(this);
    // Only the left and top have margins, so the row is centred in the lower 46 of the bar's 52
    // and its middle lies at 29. A control 26 high spans 16 to 42.
    layout->setContentsMargins(leadingGap, topPadding, 0, 0);
    layout->setSpacing(0);

    // The Yarrow controls: the product switcher, the Updates, Plan and Changes pills and the notifications bell.
    m_yarrowControls = new QWidget(this);
    auto* yarrowLayout = new QHBoxLayout(m_yarrowControls);
    yarrowLayout->setContentsMargins(0, 0, 0, 0);
    yarrowLayout->setSpacing(6);
    // Both stores must exist before any of these four controls is made. The bell below depends on
    // its own store alone, but it sits in the same container and so is hidden along with them.
    if (YarrowPreference::hasShared() && PinsStore::hasShared()) {
        m_productSwitcher = new ProductSwitcherButton(YarrowPreference::shared(), m_yarrowControls);
        yarrowLayout->addWidget(m_productSwitcher, 0, Qt::AlignVCenter);
        m_updatesPill = new UpdatesPillButton(window, YarrowPreference::shared(), {}, m_yarrowControls);
        yarrowLayout->addWidget(m_updatesPill, 0, Qt::AlignVCenter);
        m_planPill = new PlanPillButton(window, m_yarrowControls);
        yarrowLayout->addWidget(m_planPill, 0, Qt::AlignVCenter);
        m_changesPill = new ChangesPillButton(window, m_yarrowControls);
        yarrowLayout->addWidget(m_changesPill, 0, Qt::AlignVCenter);
    }
    if (NotificationsStore::hasShared()) {
        NotificationsStore& notifications = NotificationsStore::shared();
        m_notificationsBell = new NotificationsBellButton(notifications, notifications.preference(), m_yarrowControls);
        yarrowLayout->addWidget(m_notificationsBell, 0, Qt::AlignVCenter);
    }
    // Added even when it is empty, so yarrowControls() has a widget to return in every case.
    layout->addWidget(m_yarrowControls, 0, Qt::AlignVCenter);

    m_tabStrip = new TabStrip(window, std::move(moveToNewWindow), this);
    layout->addWidget(m_tabStrip, 0, Qt::AlignVCenter);
    // Takes up the spare width, which pushes everything added after it to the right edge.
    layout->addStretch(1);
    m_layoutSwitcher = new LayoutSwitcher(window, this);
    layout->addWidget(m_layoutSwitcher, 0, Qt::AlignVCenter);
    layout->addSpacing(switcherGap);
    m_triagePill = new TriagePillButton(window, this);
    layout->addWidget(m_triagePill, 0, Qt::AlignVCenter);
    layout->addSpacing(pillGap);
    m_newTerminal = new NewTerminalCompoundButton(window, this);
    layout->addWidget(m_newTerminal, 0, Qt::AlignVCenter);
    layout->addSpacing(trailingGap);

    connect(&window, &WindowSessionModel::tabsChanged, this, &TopBarView::showTabStrip);
    // The signal reports later changes only, so the state at the start is applied by hand.
    // refreshYarrowControls() is called below for the same reason.
    showTabStrip();
    if (YarrowPreference::hasShared()) {
        YarrowPreference& yarrow = YarrowPreference::shared();
        connect(&yarrow, &YarrowPreference::enabledChanged, this, &TopBarView::refreshYarrowControls);
        connect(&yarrow, &YarrowPreference::tokenSourceChanged, this, &TopBarView::refreshYarrowControls);
    }
    refreshYarrowControls();

    // Starts at its end value, so no fade runs at first. The fade and m_fillTo are both set before
    // the connection below, because fadeFill() reads them straight away.
    m_fillFade = new EasedValue(*this, fillFadeTime, 1);
    m_fillTo = fillTarget();
    connect(&window, &WindowSessionModel::chromeColorChanged, this, &TopBarView::fadeFill);
}

void TopBarView::showTabStrip()
{
    m_tabStrip->setVisible(!m_window.tabs().isEmpty());
}

void TopBarView::refreshYarrowControls()
{
    // The credentials are looked up on a change only: the keyring may be slow to answer.
    bool shown = false;
    if (YarrowPreference::hasShared()) {
        const YarrowPreference& yarrow = YarrowPreference::shared();
        shown = yarrow.enabled() && yarrow.tokenSource().kind != YarrowTokenSource::Kind::none;
    }
    // Hides or shows the container as a whole; the controls inside keep their own visibility.
    // Without a shared preference it stays hidden.
    m_yarrowControls->setVisible(shown);
}

QColor TopBarView::fillTarget() const
{
    const Appearance appearance = appearanceOf(palette());
    return m_window.shadedChromeColor(chromeShade, Palette::chromeBackground().resolve(appearance), appearance);
}

// Starts from the colour now on screen, so a change in the middle of a fade does not jump: halfway
// from A to B, a change to C fades from the even mix of A and B.
void TopBarView::fadeFill()
{
    // Must come before m_fillTo is overwritten, as the mix still needs the old target.
    const QColor shown = m_fillFade->isRunning() ? mixed(m_fillFrom, m_fillTo, m_fillFade->value()) : m_fillTo;
    m_fillTo = fillTarget();
    if (shown == m_fillTo)
        return;
    m_fillFrom = shown;
    // Puts the progress back to 0, where the mix equals m_fillFrom, before sending it to 1, where
    // it equals m_fillTo.
    m_fillFade->jumpTo(0);
    m_fillFade->setTarget(1);
}

void TopBarView::paintEvent(QPaintEvent*)
{
    QPainter painter(this);
    // A change of appearance alone is not faded.
    const QColor fill = m_fillFade->isRunning() ? mixed(m_fillFrom, m_fillTo, m_fillFade->value()) : fillTarget();
    painter.fillRect(rect(), fill);
}

} // namespace velk
