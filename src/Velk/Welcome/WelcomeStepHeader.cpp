/*
 * Builds the heading shared by the welcome pages: an app icon or a symbol, a title and a subtitle,
 * centred above each other. Pages can create the header directly or call stepColumn, which also
 * sets up the page's own layout and returns it for further content. The texts are read only during
 * construction, so callers may pass a temporary. The window must outlive the header, because the
 * symbol's colour function refers to it.
 */
#include "WelcomeStepHeader.h"

#include "WelcomeStyle.h"
#include "WelcomeSymbol.h"
#include "WelcomeText.h"

#include <Velk/Shell/Palette.h>
#include <Velk/Windows/WindowSessionModel.h>

#include <QLabel>
#include <QPainter>
#include <QPainterPath>
#include <QSvgRenderer>
#include <QVBoxLayout>

using namespace Qt::StringLiterals;

namespace velk {

namespace {

// The application's icon, 84 px, in a rounded square.
class AppIcon : public QWidget {
public:
    // The SVG is loaded once here and rendered again at each paint, so it stays sharp on
    // high-density screens.
    explicit AppIcon(QWidget* parent)
        : QWidget(parent)
        , m_renderer(u":/welcome/welcome-app-icon.svg"_s)
    {
        setFixedSize(84, 84);
    }

protected:
    void paintEvent(QPaintEvent*) override
    {
        QPainter painter(this);
        painter.setRenderHints(QPainter::Antialiasing | QPainter::SmoothPixmapTransform);
        QPainterPath clip;
        clip.addRoundedRect(rect(), 18.5, 18.5);
        // The clip has to be set before rendering, as it affects only what is drawn afterwards; it
        // cuts the square image to rounded corners.
        painter.setClipPath(clip);
        m_renderer.render(&painter, rect());
    }

private:
    QSvgRenderer m_renderer;
};

} // namespace

WelcomeStepHeader::WelcomeStepHeader(WindowSessionModel& window, const Texts& texts, QWidget* parent)
    : QWidget(parent)
{
    auto* column = new QVBoxLayout(this);
    column->setContentsMargins(0, 0, 0, 0);
    column->setSpacing(12);
    // The app icon takes precedence over a symbol; with neither, the header begins with the title.
    // The extra spacing adds to the column's 12 px, giving 18 px below the icon and 14 px below a
    // symbol.
    if (texts.showsAppIcon) {
        column->addWidget(new AppIcon(this), 0, Qt::AlignHCenter);
        column->addSpacing(6);
    } else if (texts.symbol) {
        auto* symbol = new WelcomeSymbol(*texts.symbol, 31, {40, 40},
                                         [&window](Appearance appearance) { return WelcomeStyle::accent(window, appearance); },
                                         this);
        // With the symbol as receiver, the connection ends by itself when the symbol is destroyed.
        connect(&window, &WindowSessionModel::themeTintChanged, symbol, qOverload<>(&QWidget::update));
        column->addWidget(symbol, 0, Qt::AlignHCenter);
        column->addSpacing(2);
    }
    auto* title = new WelcomeText(texts.title, WelcomeStyle::font(28, QFont::Bold),
                                  [](Appearance appearance) { return Palette::textPrimary().resolve(appearance); }, this);
    // A title longer than a narrow page goes onto a second line rather than being cut.
    title->setWordWrap(true);
    title->setAlignment(Qt::AlignHCenter);
    column->addWidget(title);
    auto* subtitle = new WelcomeText(texts.subtitle, WelcomeStyle::font(13), &WelcomeStyle::dimmedText, this);
    subtitle->setWordWrap(true);
    subtitle->setAlignment(Qt::AlignHCenter | Qt::AlignTop);
    // Keeps the lines at a readable length on a wide page, where the subtitle would otherwise run
    // the full width.
    subtitle->setMaximumTextWidth(430);
    column->addWidget(subtitle);
}

QVBoxLayout* WelcomeStepHeader::stepColumn(QWidget& step, WindowSessionModel& window, const Texts& texts)
{
    // This installs the layout on `step`, which must not have one yet, since a widget accepts only
    // one. The step owns the layout and the header; the returned pointer is only for adding
    // content below.
    auto* column = new QVBoxLayout(&step);
    column->setContentsMargins(0, 0, 0, 0);
    column->setSpacing(28);
    column->addWidget(new WelcomeStepHeader(window, texts, &step));
    return column;
}

} // namespace velk
