#include "BrowserDownloadsButton.h"

#include "BrowserDownloadsList.h"
#include "DownloadManager.h"

#include <Velk/Shell/Palette.h>
#include <Velk/Shell/PopoverPlacement.h>

#include <QPainter>
#include <QPainterPath>
#include <QVBoxLayout>

using namespace Qt::StringLiterals;

namespace velk {

namespace {

constexpr int cornerRadius = 10;
constexpr int gap = 6;

// The popover's frame: the card colour in a rounded rectangle with a hairline, closing when the
// user clicks elsewhere, without handing that click on (so a click on the button only closes it).
class DownloadsPopover : public QWidget {
public:
    DownloadsPopover(DownloadManager& manager, QWidget* parent)
        : QWidget(parent, Qt::Popup | Qt::FramelessWindowHint)
    {
        setAttribute(Qt::WA_DeleteOnClose);
        setAttribute(Qt::WA_TranslucentBackground);
        setAttribute(Qt::WA_NoMouseReplay);
        auto* layout = new QVBoxLayout(this);
        layout->setContentsMargins(1, cornerRadius / 2, 1, cornerRadius / 2);
        layout->setSizeConstraint(QLayout::SetFixedSize);
        m_list = new BrowserDownloadsList(manager, this);
        layout->addWidget(m_list);
    }

    BrowserDownloadsList* list() const { return m_list; }

protected:
    void paintEvent(QPaintEvent*) override
    {
        QPainter painter(this);
        painter.setRenderHint(QPainter::Antialiasing);
        const Appearance appearance = appearanceOf(palette());
        QPainterPath shape;
        shape.addRoundedRect(QRectF(rect()).adjusted(0.5, 0.5, -0.5, -0.5), cornerRadius, cornerRadius);
        painter.fillPath(shape, Palette::cardBackground().resolve(appearance));
        painter.setPen(QPen(Palette::separator().resolve(appearance), 1));
        painter.drawPath(shape);
    }

private:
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
    auto* popover = new DownloadsPopover(m_manager, this);
    m_popover = popover;
    // Under the button when there is room on its screen, else above it; moved sideways as far as
    // the screen's edge asks.
    PopoverPlacement{PopoverPlacement::Side::below, PopoverPlacement::Alignment::centre, gap}.place(*popover, *this);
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
