/*
 * Supplies a shared TabButton with what is particular to a browser tab: title, tint, glyph, menu
 * and popover. attach() has to come before paintGlyph(), since it creates the spinner, and it ties
 * the session's signals to the button's refresh. The session is held weakly, and the title, tint,
 * painting, menu and popover methods use it unchecked, so a caller must know that isAlive() holds.
 * Closing and the view mode need only the copied id.
 */
#include "BrowserTabContent.h"

#include "BrowserSession.h"

#include <Velk/Shell/Palette.h>
#include <Velk/Shell/SymbolImage.h>
#include <Velk/Sidebar/LoadingSpinner.h>
#include <Velk/Tabs/OpenTerminalInTabMenuItems.h>
#include <Velk/Tabs/TabButton.h>
#include <Velk/Tabs/TabButtonPresenter.h>
#include <Velk/Tabs/TabCustomizePopover.h>
#include <Velk/Windows/WindowSessionModel.h>

#include <QMenu>
#include <QPainter>
#include <QPainterPath>

using namespace Qt::StringLiterals;

namespace velk {

namespace {

constexpr int iconSide = 14;
constexpr int symbolPixels = 12;
constexpr int faviconRadius = 3;
// A small spinning indicator at 0.6 of its size.
constexpr qreal spinnerSide = 16 * 0.6;

} // namespace

BrowserTabContent::BrowserTabContent(WindowSessionModel& window, BrowserSession& session)
    : m_window(window)
    , m_session(&session)
    , m_id(session.id())
{
}

// Meant to be called once for each content: a second call would replace the spinner and connect
// every signal again.
void BrowserTabContent::attach(TabButton& button)
{
    m_spinner = new LoadingSpinner(button);
    // The lambda uses this content, yet its connections are bound to the button's lifetime, so the
    // content has to live as long as the button does.
    const auto show = [this, &button] {
        // The spinner is set before the button refreshes, so the refresh already finds it in its
        // new state.
        m_spinner->setSpinning(m_session && m_session->isLoading());
        button.refresh();
    };
    // The entries share one deduced pointer type, so a new signal must have the same signature.
    for (auto signal : {&BrowserSession::titleChanged, &BrowserSession::customTitleChanged, &BrowserSession::urlChanged,
                        &BrowserSession::iconSymbolNameChanged, &BrowserSession::tintColorIDChanged,
                        &BrowserSession::loadingChanged, &BrowserSession::faviconChanged})
        QObject::connect(m_session, signal, &button, show);
    // The signals tell only of later changes; a page already loading at this point needs this call
    // to start its spinner.
    show();
}

QString BrowserTabContent::title() const
{
    return m_session->displayTitle();
}

std::optional<sync::TabTint> BrowserTabContent::tint() const
{
    return m_session->tintColorID();
}

int BrowserTabContent::glyphSide() const
{
    return iconSide;
}

void BrowserTabContent::paintGlyph(QPainter& painter, const QRectF& frame, Appearance appearance) const
{
    const QColor symbolColour = TabButtonPresenter::browserSymbolColor(m_session->tintColorID()).resolve(appearance);
    // Centres the symbol in whatever frame is given: a 14 px frame leaves 1 px on each side, and
    // the 9.6 px spinner leaves 2.2 px.
    const QRectF symbolFrame(frame.center() - QPointF(symbolPixels / 2.0, symbolPixels / 2.0),
                             QSizeF(symbolPixels, symbolPixels));
    const auto drawSymbol = [&](const QString& name) {
        painter.drawImage(symbolFrame, SymbolImage::render(name, QSize(symbolPixels, symbolPixels), symbolColour,
                                                           SymbolImage::targetPixelRatio(painter)));
    };
    using Icon = TabButtonPresenter::BrowserIcon;
    switch (TabButtonPresenter::browserIcon(m_session->isLoading(), m_session->iconSymbolName().has_value(),
                                            !m_session->favicon().isNull())) {
    case Icon::spinner:
        m_spinner->paint(painter, QRectF(frame.center() - QPointF(spinnerSide / 2, spinnerSide / 2),
                                         QSizeF(spinnerSide, spinnerSide)),
                         Palette::textSecondary().resolve(appearance));
        break;
    case Icon::symbol:
        // browserIcon() is told whether the name has a value, and this case relies on it answering
        // symbol only then.
        drawSymbol(*m_session->iconSymbolName());
        break;
    case Icon::favicon: {
        // Keeps the rounded clip and the smoothing hint from reaching what the caller paints next
        // with the same painter.
        painter.save();
        QPainterPath clip;
        clip.addRoundedRect(frame, faviconRadius, faviconRadius);
        painter.setClipPath(clip);
        painter.setRenderHint(QPainter::SmoothPixmapTransform);
        painter.drawImage(frame, m_session->favicon());
        painter.restore();
        break;
    }
    case Icon::globe:
        drawSymbol(u"globe"_s);
        break;
    }
}

void BrowserTabContent::close()
{
    m_window.closeBrowserTab(m_id);
}

// The caller owns and shows the menu. The customize action is connected to the button, so the
// popover is opened there and not by this content.
void BrowserTabContent::fillMenu(QMenu& menu, TabButton& button)
{
    OpenTerminalInTabMenuItems::add(menu, m_window, *m_session);
    menu.addSeparator();
    QObject::connect(menu.addAction(TabButtonPresenter::customizeTitle.toString()), &QAction::triggered, &button,
                     &TabButton::showCustomize);
}

// Hands over a new popover with the given parent; no pointer to it is kept here.
TabCustomizePopover* BrowserTabContent::makeCustomizePopover(QWidget* parent)
{
    return new TabCustomizePopover(*m_session, parent);
}

} // namespace velk
