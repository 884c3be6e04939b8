/*
 * Builds a capsule from two symbol buttons laid side by side on one glass background. The parent
 * paints the glass and the halves, being children, draw over it, so they paint only a symbol and a
 * focus ring. The left half starts a terminal directly; the right one pops up a menu that is
 * filled once, in the constructor, and is given the same action.
 */
#include "NewTerminalCompoundButton.h"

#include <Velk/Shell/FocusRing.h>
#include <Velk/Shell/LiquidGlassModifier.h>
#include <Velk/Shell/Palette.h>
#include <Velk/Shell/SymbolImage.h>
#include <Velk/Tabs/NewSessionMenuItems.h>
#include <Velk/Tabs/RecentReposCache.h>
#include <Velk/Windows/WindowSessionModel.h>

#include <QAbstractButton>
#include <QHBoxLayout>
#include <QMenu>
#include <QPainter>
#include <QPainterPath>

using namespace Qt::StringLiterals;

namespace velk {

namespace {

// One half of the capsule: a symbol in the text colour over the whole of its frame.
class SymbolHalf : public QAbstractButton {
public:
    SymbolHalf(QString symbolName, QSize frame, int symbolSide, qreal opacity, QWidget* parent)
        : QAbstractButton(parent)
        , m_symbolName(std::move(symbolName))
        , m_symbolSide(symbolSide)
        , m_opacity(opacity)
    {
        setFixedSize(frame);
        // Reached with Tab only: a click must leave the keyboard with the terminal.
        setFocusPolicy(Qt::TabFocus);
    }

protected:
    void paintEvent(QPaintEvent*) override
    {
        QPainter painter(this);
        painter.setRenderHint(QPainter::Antialiasing);
        const Appearance appearance = appearanceOf(palette());
        if (hasFocus()) {
            QPainterPath focus;
            // Inset by 2 on each side, so the two halves' rings stay clear of each other and of
            // the capsule's edge.
            focus.addRoundedRect(QRectF(rect()).adjusted(2, 2, -2, -2), 6, 6);
            paintFocusRing(painter, focus, appearance);
        }
        const QColor colour = withOpacity(Palette::textPrimary().resolve(appearance), m_opacity);
        // Centres the symbol: 12 in the 26 by 26 half starts at 7, 7, and 10 in the 22 by 26 half
        // at 6, 8.
        const QRectF target(QPointF((width() - m_symbolSide) / 2.0, (height() - m_symbolSide) / 2.0),
                            QSizeF(m_symbolSide, m_symbolSide));
        painter.drawImage(target, SymbolImage::render(m_symbolName, QSize(m_symbolSide, m_symbolSide), colour,
                                                      SymbolImage::targetPixelRatio(painter)));
    }

private:
    QString m_symbolName;
    int m_symbolSide;
    qreal m_opacity;
};

} // namespace

NewTerminalCompoundButton::NewTerminalCompoundButton(WindowSessionModel& window, QWidget* parent)
    : QWidget(parent)
    , m_window(window)
{
    // Has Qt repaint the widget when the pointer enters or leaves, which the hovered look in
    // paintEvent() depends on.
    setAttribute(Qt::WA_Hover);
    setSizePolicy(QSizePolicy::Fixed, QSizePolicy::Fixed);
    auto* layout = new QHBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(0);

    m_main = new SymbolHalf(u"plus"_s, QSize(26, 26), 12, 1.0, this);
    m_main->setToolTip(newTerminalToolTip);
    connect(m_main, &QAbstractButton::clicked, this, [this] { m_window.newTerminal(); });
    layout->addWidget(m_main);
    // With this gap the capsule is 26 + 1 + 22 = 49 wide, and the fixed size policy holds it
    // there.
    layout->addSpacing(1);

    m_chevron = new SymbolHalf(u"chevron.down"_s, QSize(22, 26), 10, 0.85, this);
    m_chevron->setToolTip(menuToolTip.toString());
    m_menu = new QMenu(this);
    new NewSessionMenuItems(*m_menu, window, [this] { m_window.newTerminal(); }, RecentReposCache::shared());
    // The menu opens with its corner at the chevron's bottom left. popup() returns at once rather
    // than waiting for a choice.
    connect(m_chevron, &QAbstractButton::clicked, this,
            [this] { m_menu->popup(m_chevron->mapToGlobal(QPoint(0, m_chevron->height()))); });
    layout->addWidget(m_chevron);
}

void NewTerminalCompoundButton::paintEvent(QPaintEvent*)
{
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    LiquidGlassModifier glass;
    glass.interactive = true;
    // underMouse() stays true while the pointer is over either half, so the whole capsule lights
    // up as one.
    glass.paint(painter, QRectF(rect()), appearanceOf(palette()),
                underMouse() ? GlassInteraction::hovered : GlassInteraction::none);
}

} // namespace velk
