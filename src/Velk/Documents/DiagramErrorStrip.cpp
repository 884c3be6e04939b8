/*
 * Paints a translucent red band and shows a plain-text reason in it beside a warning sign. The
 * sign and the band work out their shade of red from the palette each time they are painted, while
 * the label keeps its colour in a palette of its own and so has to be given a new one when the
 * strip's palette changes.
 */
#include "DiagramErrorStrip.h"

#include <Velk/Shell/Palette.h>
#include <Velk/Shell/SymbolImage.h>

#include <QEvent>
#include <QFontDatabase>
#include <QHBoxLayout>
#include <QLabel>
#include <QPainter>

using namespace Qt::StringLiterals;

namespace velk {
namespace {

constexpr int fontSize = 11;
constexpr int maximumLines = 3;

// The desktop's plain red, in its dark and light shades.
const DynamicColor& red()
{
    static const DynamicColor colour(u"FF453A"_s, u"FF3B30"_s);
    return colour;
}

// The warning sign, drawn in red at the strip's text size.
class WarningSign : public QWidget {
public:
    explicit WarningSign(QWidget* parent)
        : QWidget(parent)
    {
        // 11 + 2 = 13 pixels each way, a little larger than the text beside it.
        setFixedSize(fontSize + 2, fontSize + 2);
    }

protected:
    void paintEvent(QPaintEvent*) override
    {
        QPainter painter(this);
        const QColor colour = red().resolve(appearanceOf(palette()));
        painter.drawImage(QRectF(rect()), SymbolImage::render(u"exclamationmark.triangle.fill"_s, size(), colour,
                                                              SymbolImage::targetPixelRatio(painter)));
    }
};

} // namespace

DiagramErrorStrip::DiagramErrorStrip(QWidget* parent)
    : QWidget(parent)
{
    auto* layout = new QHBoxLayout(this);
    layout->setContentsMargins(22, 10, 22, 10);
    layout->setSpacing(8);
    m_icon = new WarningSign(this);
    layout->addWidget(m_icon, 0, Qt::AlignVCenter);
    m_label = new QLabel(this);
    // Without this QLabel guesses the format, and a reason containing angle brackets could be
    // taken for rich text.
    m_label->setTextFormat(Qt::PlainText);
    m_label->setWordWrap(true);
    QFont font = QFontDatabase::systemFont(QFontDatabase::FixedFont);
    font.setPixelSize(fontSize);
    m_label->setFont(font);
    // Caps the label at three lines of exactly this font, so a long reason is cut short instead of
    // growing the strip further over the diagram.
    m_label->setMaximumHeight(QFontMetrics(font).lineSpacing() * maximumLines);
    m_label->setAlignment(Qt::AlignLeft | Qt::AlignVCenter);
    layout->addWidget(m_label, 1);
    applyColours();
}

void DiagramErrorStrip::setText(const QString& text)
{
    m_label->setText(text);
}

QString DiagramErrorStrip::text() const
{
    return m_label->text();
}

void DiagramErrorStrip::changeEvent(QEvent* event)
{
    QWidget::changeEvent(event);
    // The new colours are set on the label, not on the strip, so this does not set off another
    // palette change here.
    if (event->type() == QEvent::PaletteChange)
        applyColours();
}

void DiagramErrorStrip::applyColours()
{
    QPalette colours = m_label->palette();
    // WindowText is the role QLabel draws its text with; the label's other colours stay as they
    // were.
    colours.setColor(QPalette::WindowText, red().resolve(appearanceOf(palette())));
    m_label->setPalette(colours);
}

void DiagramErrorStrip::paintEvent(QPaintEvent*)
{
    QPainter painter(this);
    const Appearance appearance = appearanceOf(palette());
    const QColor colour = red().resolve(appearance);
    // A thin see-through chrome layer stands in for the blurred material under the red wash.
    painter.fillRect(rect(), withOpacity(Palette::chromeBackground().resolve(appearance), 0.7));
    painter.fillRect(rect(), withOpacity(colour, 0.08));
    painter.fillRect(QRect(0, 0, width(), 1), withOpacity(colour, 0.25));
}

} // namespace velk
