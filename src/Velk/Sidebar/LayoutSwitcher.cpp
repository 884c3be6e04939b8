/*
 * Shows the window's tab layout as two buttons and changes it on a click. The buttons keep no
 * state of their own: they ask the window model as they paint, and its change signal has them
 * repainted. The model must therefore outlive the switcher.
 */
#include "LayoutSwitcher.h"

#include "LayoutSwitcherButton.h"

#include <Velk/Shell/ChoiceGroup.h>
#include <Velk/Shell/LiquidGlassModifier.h>
#include <Velk/Windows/WindowSessionModel.h>

#include <QHBoxLayout>
#include <QPainter>
#include <QSettings>

using namespace Qt::StringLiterals;

namespace velk {

LayoutSwitcher::LayoutSwitcher(WindowSessionModel& window, QWidget* parent)
    : QWidget(parent)
    , m_window(window)
{
    auto* layout = new QHBoxLayout(this);
    layout->setContentsMargins(2, 2, 2, 2);
    layout->setSpacing(2);
    m_horizontal = new LayoutSwitcherButton(u"rectangle.tophalf.inset.filled"_s,
                                            [this] { return !m_window.verticalTabs(); }, this);
    m_horizontal->setToolTip(u"Horizontal Tabs (Ctrl+Shift+O)"_s);
    m_vertical = new LayoutSwitcherButton(u"sidebar.leading"_s, [this] { return m_window.verticalTabs(); }, this);
    m_vertical->setToolTip(u"Vertical Tabs (Ctrl+Shift+O)"_s);
    layout->addWidget(m_horizontal);
    layout->addWidget(m_vertical);
    connect(m_horizontal, &QAbstractButton::clicked, this, [this] { choose(false); });
    connect(m_vertical, &QAbstractButton::clicked, this, [this] { choose(true); });
    // Listening to the model rather than to the clicks keeps the buttons right when the layout
    // changes by another route. Both are updated, since one loses the selection as the other gains
    // it.
    connect(&window, &WindowSessionModel::verticalTabsChanged, this, [this] {
        for (QAbstractButton* button : {m_horizontal, m_vertical}) {
            AccessibleChoice::announce(*button);
            button->update();
        }
    });
    new ChoiceGroup({m_horizontal, m_vertical}, this);
    // The size comes from the layout: two buttons of 22 by 18 with margins and spacing of 2 make
    // 50 by 22.
    setSizePolicy(QSizePolicy::Fixed, QSizePolicy::Fixed);
}

void LayoutSwitcher::choose(bool vertical)
{
    m_window.setVerticalTabs(vertical);
    // Stored on each click, even on the layout already in use, so the last click in any window
    // decides.
    QSettings().setValue(WindowSessionModel::verticalTabsKey, vertical);
}

void LayoutSwitcher::paintEvent(QPaintEvent*)
{
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    LiquidGlassModifier glass;
    glass.interactive = true;
    glass.paint(painter, QRectF(rect()), appearanceOf(palette()));
}

} // namespace velk
