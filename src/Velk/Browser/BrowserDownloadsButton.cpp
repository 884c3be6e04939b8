#include "BrowserDownloadsButton.h"

#include "BrowserDownloadsList.h"
#include "DownloadManager.h"
#include "DownloadsPopoverSide.h"

#include <Velk/Shell/AccessibleRole.h>
#include <Velk/Shell/Palette.h>
#include <Velk/Shell/PopoverPlacement.h>
#include <Velk/Shell/WindowTranslucency.h>

#include <QPainter>
#include <QPainterPath>
#include <QPointer>
#include <QScreen>
#include <QVBoxLayout>

using namespace Qt::StringLiterals;

namespace velk {

namespace {

constexpr int cornerRadius = 10;
constexpr int gap = 6;

// The popover's frame: the card colour in a rounded rectangle with a hairline (square, filling the
// whole window, where no compositor shows transparent corners), closing when the user clicks elsewhere, without handing
// that click on (so a click on the button only closes it). It stays beside its button on the side
// it opened on, within the window where it fits there, and within the screen: the list scrolls
// sooner rather than grow past the screen.
class DownloadsPopover : public QWidget {
public:
    DownloadsPopover(DownloadManager& manager, QWidget& anchor)
        : QWidget(&anchor, Qt::Popup | Qt::FramelessWindowHint)
        , m_anchor(&anchor)
        , m_rounded(translucentWindowsWork(anchor))
    {
        // Before any child is added, which has screen readers read this window already.
        accessibleRole::set(*this, QAccessible::Dialog);
        setAccessibleName(BrowserDownloadsButton::help);
        setAttribute(Qt::WA_DeleteOnClose);
        // A window with an alpha channel either way: an opaque one showed only black under an X
        // window manager without a compositor.
        setAttribute(Qt::WA_TranslucentBackground);
        setAttribute(Qt::WA_NoMouseReplay);
        auto* layout = new QVBoxLayout(this);
        layout->setContentsMargins(1, cornerRadius / 2, 1, cornerRadius / 2);
        layout->setSizeConstraint(QLayout::SetFixedSize);
        m_list = new BrowserDownloadsList(manager, this);
        layout->addWidget(m_list);
    }

    BrowserDownloadsList* list() const { return m_list; }

    // On the side of the button where it fits within the window (see downloadsPopoverSide); moved
    // sideways as far as the screen's edge asks.
    void place()
    {
        adjustSize();
        const QRect anchorRect(m_anchor->mapToGlobal(QPoint(0, 0)), m_anchor->size());
        const QWidget* window = m_anchor->window();
        const QRect windowRect(window->mapToGlobal(QPoint(0, 0)), window->size());
        const QScreen* screen = m_anchor->screen();
        const QRect available = screen ? screen->availableGeometry() : windowRect;
        m_placement.side = downloadsPopoverSide(anchorRect, height(), m_placement.gap, windowRect, available);
        fitOnScreen();
    }

protected:
    void showEvent(QShowEvent* event) override
    {
        QWidget::showEvent(event);
        // Opened by keys or by a click, the keyboard is in the popover, on the newest download.
        m_list->focusRows();
    }

    void resizeEvent(QResizeEvent* event) override
    {
        QWidget::resizeEvent(event);
        // Rows added while it is open: the popover grows away from its button, never over it.
        if (m_anchor && isVisible())
            fitOnScreen();
    }

    void paintEvent(QPaintEvent*) override
    {
        QPainter painter(this);
        painter.setRenderHint(QPainter::Antialiasing);
        const Appearance appearance = appearanceOf(palette());
        const qreal radius = m_rounded ? cornerRadius : 0;
        QPainterPath shape;
        shape.addRoundedRect(QRectF(rect()).adjusted(0.5, 0.5, -0.5, -0.5), radius, radius);
        painter.fillPath(shape, Palette::cardBackground().resolve(appearance));
        painter.setPen(QPen(Palette::separator().resolve(appearance), 1));
        painter.drawPath(shape);
    }

private:
    void fitOnScreen()
    {
        const QScreen* screen = m_anchor->screen();
        if (!screen)
            return;
        const QRect available = screen->availableGeometry();
        const QRect anchorRect(m_anchor->mapToGlobal(QPoint(0, 0)), m_anchor->size());
        const int room = m_placement.side == PopoverPlacement::Side::above
            ? anchorRect.top() - m_placement.gap - available.top()
            : available.bottom() - anchorRect.bottom() - m_placement.gap;
        const int margins = layout()->contentsMargins().top() + layout()->contentsMargins().bottom();
        m_list->fitWithin(room - margins);
        adjustSize();
        const QWidget* window = m_anchor->window();
        const QRect windowRect(window->mapToGlobal(QPoint(0, 0)), window->size());
        move(m_placement.position(anchorRect, size(), downloadsPopoverArea(size(), windowRect, available)));
    }

    QPointer<QWidget> m_anchor;
    bool m_rounded;
    PopoverPlacement m_placement{PopoverPlacement::Side::below, PopoverPlacement::Alignment::centre, gap};
    BrowserDownloadsList* m_list = nullptr;
};

} // namespace

BrowserDownloadsButton::BrowserDownloadsButton(DownloadManager& manager, QWidget* parent)
    : GlassButton(symbolLook(glass(GlassShape::circle()), QSize(26, 26), 12, QFont::DemiBold, &Palette::textSecondary()),
                  parent)
    , m_manager(manager)
{
    setSymbol(u"arrow.down.circle"_s);
    setToolTip(help);
    setAccessibleName(help);
    connect(this, &QAbstractButton::clicked, this, [this] { setShowPopover(!showPopover()); });
    connect(&manager, &DownloadManager::changed, this, &BrowserDownloadsButton::showState);
    showState();
}

BrowserDownloadsList* BrowserDownloadsButton::list() const
{
    return m_popover ? static_cast<DownloadsPopover*>(m_popover.data())->list() : nullptr;
}

void BrowserDownloadsButton::setShowPopover(bool show)
{
    if (show == showPopover())
        return;
    if (!show) {
        m_popover->close();
        return;
    }
    auto* popover = new DownloadsPopover(m_manager, *this);
    m_popover = popover;
    popover->place();
    popover->show();
}

void BrowserDownloadsButton::showState()
{
    const bool any = !m_manager.items().isEmpty();
    setColour(m_manager.hasActiveDownloads() ? Palette::attention() : Palette::textSecondary());
    // The popover belongs to the button and goes with it.
    if (!any && m_popover)
        m_popover->close();
    setVisible(any);
}

} // namespace velk
