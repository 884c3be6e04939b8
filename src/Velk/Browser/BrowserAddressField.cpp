#include "BrowserAddressField.h"

#include <Velk/Shell/LiquidGlassModifier.h>
#include <Velk/Shell/Palette.h>

#include <QEvent>
#include <QFontDatabase>
#include <QFontMetrics>
#include <QFontMetricsF>
#include <QPainter>
#include <QPainterPath>

namespace velk {

namespace {

// Qt's line edit keeps 2 px of its own inside the text margins on either side, and one pixel after
// the text for the cursor: without them taken off the 12 px of padding, a text exactly as wide as
// the field was measured for scrolls, and its first character goes out of sight.
constexpr int lineEditMargin = 2;
constexpr int cursorWidth = 1;
// The start prompt's text margins.
constexpr int promptMarginX = 14;
constexpr int promptMarginY = 9;

} // namespace

BrowserAddressField::BrowserAddressField(Kind kind, BrowserTabPresenter& presenter, QWidget* parent)
    : QLineEdit(parent)
    , m_kind(kind)
    , m_presenter(presenter)
{
    setFrame(false);
    setAttribute(Qt::WA_MacShowFocusRect, false);
    setPlaceholderText(BrowserTabPresenter::placeholder);
    // A screen reader reads no placeholder; the field is known by what it asks for.
    setAccessibleName(BrowserTabPresenter::placeholder);
    QFont font = kind == Kind::Toolbar ? QFontDatabase::systemFont(QFontDatabase::FixedFont) : this->font();
    font.setPixelSize(kind == Kind::Toolbar ? 12 : 13);
    font.setWeight(QFont::Normal);
    setFont(font);
    if (kind == Kind::StartPrompt) {
        setMaximumWidth(480);
        setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Fixed);
        connect(this, &QLineEdit::textChanged, this, &BrowserAddressField::placeStartPromptText);
        placeStartPromptText();
    } else {
        setTextMargins(12 - lineEditMargin, 6, 12 - lineEditMargin - cursorWidth, 6);
    }
    applyTextColour();
    connect(this, &QLineEdit::textEdited, &presenter, &BrowserTabPresenter::setAddressText);
    connect(this, &QLineEdit::returnPressed, &presenter, &BrowserTabPresenter::submitAddress);
    showState();
}

void BrowserAddressField::setThemeTint(std::optional<sync::TabTint> tint)
{
    m_themeTint = tint;
    update();
}

void BrowserAddressField::showState()
{
    if (text() != m_presenter.addressText()) {
        setText(m_presenter.addressText());
        // A long address shows its beginning and is cut at the end.
        if (m_kind == Kind::Toolbar)
            setCursorPosition(0);
    }
    if (m_kind == Kind::Toolbar) {
        // Cut at the end on one line when the address is longer than the widest field.
        const double measured = QFontMetricsF(font()).horizontalAdvance(m_presenter.measuredAddressText());
        m_preferredWidth = int(BrowserTabPresenter::addressFieldWidth(measured));
    }
    if (!m_presenter.addressFocused() && hasFocus())
        clearFocus();
    update();
}

void BrowserAddressField::paintEvent(QPaintEvent* event)
{
    {
        QPainter painter(this);
        painter.setRenderHint(QPainter::Antialiasing);
        const Appearance appearance = appearanceOf(palette());
        const QRectF bounds = QRectF(rect()).adjusted(0.5, 0.5, -0.5, -0.5);
        const auto colors = BrowserTabPresenter::addressColors(m_themeTint, m_presenter.addressFocused(), appearance);
        const qreal radius = bounds.height() / 2;
        QPainterPath capsule;
        capsule.addRoundedRect(bounds, radius, radius);
        painter.fillPath(capsule, colors.fill);
        painter.strokePath(capsule, QPen(colors.border, 1));
        LiquidGlassModifier{true, true, GlassShape::capsule(), std::nullopt}.paint(painter, QRectF(rect()), appearance);
    }
    QLineEdit::paintEvent(event);
}

QSize BrowserAddressField::sizeHint() const
{
    const QSize natural = QLineEdit::sizeHint();
    return {natural.width() - placementMargin(), natural.height()};
}

QSize BrowserAddressField::minimumSizeHint() const
{
    const QSize natural = QLineEdit::minimumSizeHint();
    return {natural.width() - placementMargin(), natural.height()};
}

int BrowserAddressField::placementMargin() const
{
    return m_kind == Kind::StartPrompt ? textMargins().left() - promptMarginX : 0;
}

void BrowserAddressField::resizeEvent(QResizeEvent* event)
{
    QLineEdit::resizeEvent(event);
    if (m_kind == Kind::StartPrompt)
        placeStartPromptText();
}

void BrowserAddressField::placeStartPromptText()
{
    // Typed text is centred. An empty field starts its text, and so its caret, where the centred
    // placeholder starts; Qt draws the placeholder of such a field even while it has the focus.
    if (!text().isEmpty()) {
        setAlignment(Qt::AlignCenter);
        setTextMargins(promptMarginX, promptMarginY, promptMarginX, promptMarginY);
        return;
    }
    const int room = width() - 2 * promptMarginX - 2 * lineEditMargin;
    const int placeholder = QFontMetrics(font()).horizontalAdvance(placeholderText());
    setAlignment(Qt::AlignLeft | Qt::AlignVCenter);
    setTextMargins(promptMarginX + std::max(0, (room - placeholder) / 2), promptMarginY, promptMarginX, promptMarginY);
}

void BrowserAddressField::focusInEvent(QFocusEvent* event)
{
    QLineEdit::focusInEvent(event);
    m_presenter.setAddressFocused(true);
}

void BrowserAddressField::focusOutEvent(QFocusEvent* event)
{
    QLineEdit::focusOutEvent(event);
    m_presenter.setAddressFocused(false);
}

void BrowserAddressField::changeEvent(QEvent* event)
{
    QLineEdit::changeEvent(event);
    if (event->type() == QEvent::PaletteChange)
        applyTextColour();
}

void BrowserAddressField::applyTextColour()
{
    const Appearance appearance = appearanceOf(palette());
    const QColor text = Palette::textPrimary().resolve(appearance);
    if (palette().color(QPalette::Text) == text && palette().color(QPalette::Base) == Qt::transparent)
        return;
    QPalette colours = palette();
    colours.setColor(QPalette::Text, text);
    colours.setColor(QPalette::Base, Qt::transparent);
    colours.setColor(QPalette::PlaceholderText, Palette::textSecondary().resolve(appearance));
    setPalette(colours);
}

} // namespace velk
