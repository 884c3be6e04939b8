/*
 * Shows the question held by a QuestionCardModel as a column of headline, reason, reply chips and
 * reply field, and passes typing, Return and clicks back to that model. The model answers with
 * signals: contentChanged refreshes the whole card through showContent, replyTextChanged only the
 * field and the send button. The card itself remembers just the chip texts it last built, so that
 * chips are rebuilt only when the suggestions differ. The close button belongs to no layout;
 * resizeEvent places it over the top right corner.
 */
#include "QuestionCard.h"

#include "GlassButton.h"
#include "QuestionCardModel.h"

#include <Velk/Shell/Palette.h>

#include <QEvent>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPainter>
#include <QPainterPath>
#include <QScrollArea>
#include <QScrollBar>
#include <QTimer>
#include <QVBoxLayout>

#include <chrono>

using namespace Qt::StringLiterals;
using namespace std::chrono_literals;

namespace velk {

namespace {

constexpr auto focusDelay = 80ms;
// What the first row leaves free on its trailing side for the close button, as the headline does.
constexpr int closeRoom = 28;

// 255 * 0.08 is 20.4, cut to an alpha of 20.
QColor whiteGlassTint()
{
    return QColor(255, 255, 255, int(255 * 0.08));
}

// The style hint lets Qt pick another fixed-pitch font where no family called "monospace" exists.
QFont sizedFont(int pixelSize, QFont::Weight weight, bool monospaced = false)
{
    QFont font;
    if (monospaced)
        font.setStyleHint(QFont::Monospace);
    if (monospaced)
        font.setFamily(u"monospace"_s);
    font.setPixelSize(pixelSize);
    font.setWeight(weight);
    return font;
}

void setTextColour(QWidget& widget, const DynamicColor& colour, Appearance appearance)
{
    QPalette palette = widget.palette();
    const QColor resolved = colour.resolve(appearance);
    // QLabel draws its text with WindowText and QLineEdit with Text; setting both lets one helper
    // serve either.
    palette.setColor(QPalette::WindowText, resolved);
    palette.setColor(QPalette::Text, resolved);
    widget.setPalette(palette);
}

// The rounded well the reply field and its send button sit in.
class ReplyWell : public QWidget {
public:
    using QWidget::QWidget;

protected:
    void paintEvent(QPaintEvent*) override
    {
        QPainter painter(this);
        painter.setRenderHint(QPainter::Antialiasing);
        const Appearance appearance = appearanceOf(palette());
        QPainterPath path;
        // Drawn within the margins that keep it clear of the close button.
        path.addRoundedRect(QRectF(contentsRect()).adjusted(0.5, 0.5, -0.5, -0.5), 10, 10);
        // This fill is what shows behind the typed text, because the line edit on top has a
        // transparent base.
        painter.fillPath(path, withOpacity(Palette::canvas().resolve(appearance), 0.5));
        painter.strokePath(path, QPen(Palette::separator().resolve(appearance), 1));
    }
};

// The strip of reply chips, which can keep its trailing end clear of the close button.
class ChipStrip : public QScrollArea {
public:
    using QScrollArea::QScrollArea;
    using QScrollArea::setViewportMargins;
};

} // namespace

// The model is used by reference for the card's whole life and has to outlive it. All widgets are
// made and connected before showContent runs at the end, since that method uses them without null
// checks.
QuestionCard::QuestionCard(QuestionCardModel& model, QWidget* parent)
    : QWidget(parent)
    , m_model(model)
{
    auto* column = new QVBoxLayout(this);
    column->setContentsMargins(22, 20, 22, 18);
    column->setSpacing(14);

    m_headline = new QLabel(this);
    m_headline->setWordWrap(true);
    // Keeps a summary that contains tags from being rendered as rich text.
    m_headline->setTextFormat(Qt::PlainText);
    m_headline->setFont(sizedFont(17, QFont::DemiBold));
    m_headline->setContentsMargins(0, 0, closeRoom, 0);
    column->addWidget(m_headline);

    m_reasonRow = new QWidget(this);
    auto* reasonLayout = new QHBoxLayout(m_reasonRow);
    reasonLayout->setContentsMargins(0, 0, 0, 0);
    reasonLayout->setSpacing(6);
    auto* why = new QLabel(u"why"_s, m_reasonRow);
    QFont whyFont = sizedFont(9, QFont::DemiBold, true);
    whyFont.setLetterSpacing(QFont::AbsoluteSpacing, 0.5);
    why->setFont(whyFont);
    why->setContentsMargins(0, 1, 0, 0);
    why->setAlignment(Qt::AlignTop);
    m_reason = new QLabel(m_reasonRow);
    m_reason->setWordWrap(true);
    m_reason->setTextFormat(Qt::PlainText);
    m_reason->setFont(sizedFont(11, QFont::Normal, true));
    reasonLayout->addWidget(why, 0, Qt::AlignTop);
    reasonLayout->addWidget(m_reason, 1);
    column->addWidget(m_reasonRow);

    m_chipStrip = new ChipStrip(this);
    m_chipStrip->setFrameShape(QFrame::NoFrame);
    m_chipStrip->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    m_chipStrip->setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    // Tab goes through the chips themselves; the strip scrolls to show the one the keyboard is on.
    m_chipStrip->setFocusPolicy(Qt::NoFocus);
    // The row grows to the strip's width, where its trailing stretch takes the spare room, and
    // keeps its minimum width when the strip is narrower, which is what makes scrolling possible.
    m_chipStrip->setWidgetResizable(true);
    m_chipStrip->viewport()->setAutoFillBackground(false);
    m_chipRow = new QWidget(m_chipStrip);
    m_chipRow->setAutoFillBackground(false);
    m_chipLayout = new QHBoxLayout(m_chipRow);
    m_chipLayout->setContentsMargins(0, 0, 0, 0);
    m_chipLayout->setSpacing(8);
    // QScrollArea::setWidget switches autoFillBackground on for the widget it receives, so it has
    // to be switched off again after this call.
    m_chipStrip->setWidget(m_chipRow);
    // The strip shows the card's glass through it.
    m_chipRow->setAutoFillBackground(false);
    column->addWidget(m_chipStrip);

    m_well = new ReplyWell(this);
    auto* replyLayout = new QHBoxLayout(m_well);
    replyLayout->setContentsMargins(14, 11, 14, 11);
    replyLayout->setSpacing(8);
    m_reply = new QLineEdit(m_well);
    m_reply->setFrame(false);
    m_reply->setPlaceholderText(u"reply…"_s);
    m_reply->setAccessibleName(u"Reply"_s);
    m_reply->setFont(sizedFont(15, QFont::Normal));
    m_reply->setAttribute(Qt::WA_MacShowFocusRect, false);
    QPalette fieldPalette = m_reply->palette();
    // An opaque base would cover the rounded well with a plain rectangle.
    fieldPalette.setColor(QPalette::Base, Qt::transparent);
    m_reply->setPalette(fieldPalette);
    // The glass is inactive, so only the arrow is drawn and the well serves as its background.
    m_send = new GlassButton(GlassButton::symbolLook(GlassButton::glass(GlassShape::circle(), std::nullopt, false),
                                                     QSize(22, 22), 20, QFont::Normal, &Palette::textSecondary()),
                             m_well);
    m_send->setSymbol(u"arrow.up.circle.fill"_s);
    m_send->setAccessibleName(u"Send"_s);
    replyLayout->addWidget(m_reply, 1);
    replyLayout->addWidget(m_send);
    column->addWidget(m_well);

    m_close = new GlassButton(GlassButton::symbolLook(GlassButton::glass(GlassShape::circle(), whiteGlassTint()),
                                                      QSize(24, 24), 11, QFont::DemiBold, &Palette::textSecondary(),
                                                      true),
                              this);
    m_close->setSymbol(u"xmark"_s);
    m_close->setToolTip(u"Dismiss (Esc)"_s);

    // textEdited fires for the user's edits but not for setText, so text written by the model does
    // not come back to it as typing.
    connect(m_reply, &QLineEdit::textEdited, &m_model, &QuestionCardModel::setReplyText);
    // Return does not depend on the send button being enabled, so submitReply can be called while
    // canSend is false.
    connect(m_reply, &QLineEdit::returnPressed, &m_model, &QuestionCardModel::submitReply);
    connect(m_send, &QAbstractButton::clicked, &m_model, &QuestionCardModel::submitReply);
    connect(m_close, &QAbstractButton::clicked, &m_model, &QuestionCardModel::dismiss);
    connect(&m_model, &QuestionCardModel::replyTextChanged, this, [this](const QString& text) {
        // setText moves the cursor to the end. When "ac" is edited to "abc" in the middle, the
        // model's echo equals the field's text, and skipping the write leaves the cursor after the
        // "b".
        if (m_reply->text() != text)
            m_reply->setText(text);
        showReplyState();
    });
    connect(&m_model, &QuestionCardModel::contentChanged, this, &QuestionCard::showContent);
    showContent();
}

void QuestionCard::focusReplyFieldSoon(std::function<bool()> stillWanted)
{
    // A card off screen (the triage view's, while the window shows a terminal) would take the keys
    // typed into that terminal.
    QTimer::singleShot(focusDelay, m_reply, [this, stillWanted = std::move(stillWanted)] {
        if (m_reply->isVisible() && (!stillWanted || stillWanted()))
            m_reply->setFocus(Qt::OtherFocusReason);
    });
}

// Runs at construction, on new content and on a palette change, so every step sets a complete
// state and can be repeated.
void QuestionCard::showContent()
{
    const Appearance appearance = appearanceOf(palette());
    setTextColour(*m_headline, Palette::textPrimary(), appearance);
    // Searching the row also reaches the "why" label, which has no member of its own.
    for (QLabel* label : m_reasonRow->findChildren<QLabel*>())
        setTextColour(*label, Palette::textSecondary(), appearance);
    setTextColour(*m_reply, Palette::textPrimary(), appearance);

    m_headline->setVisible(m_model.showsHeadline());
    // The close button sits over the top right corner: whichever row comes first leaves it room.
    const bool chipsFirst = !m_model.showsHeadline() && !m_model.showsReason() && !m_model.suggestions().isEmpty();
    // Without headline and reason, suggestions decide: with two chips the strip keeps 28 pixels
    // free and the well none, with no chips it is the other way round. The headline's own margin
    // is fixed in the constructor.
    const bool replyFirst = !m_model.showsHeadline() && !m_model.showsReason() && m_model.suggestions().isEmpty();
    m_reasonRow->setContentsMargins(0, 0, !m_model.showsHeadline() ? closeRoom : 0, 0);
    // The cast holds because the constructor creates m_chipStrip as a ChipStrip, which makes this
    // protected method of the scroll area public.
    static_cast<ChipStrip*>(m_chipStrip)->setViewportMargins(0, 0, chipsFirst ? closeRoom : 0, 0);
    m_well->setContentsMargins(0, 0, replyFirst ? closeRoom : 0, 0);
    m_headline->setText(m_model.summary().value_or(QString()));
    m_reasonRow->setVisible(m_model.showsReason());
    m_reason->setText(m_model.reason());
    // A palette change also comes through here; comparing the texts keeps the existing chips, and
    // with them the keyboard focus one of them may have.
    if (m_chipTexts != m_model.suggestions())
        rebuildChips();
    m_chipStrip->setVisible(!m_model.suggestions().isEmpty());
    m_reply->setEchoMode(m_model.masksReply() ? QLineEdit::Password : QLineEdit::Normal);
    showReplyState();
}

void QuestionCard::showReplyState()
{
    const bool canSend = m_model.canSend();
    m_send->setEnabled(canSend);
    // Called without an opacity, setColour returns to 1.0, which undoes the 0.5 of the other
    // branch.
    if (canSend)
        m_send->setColour(Palette::accent());
    else
        m_send->setColour(Palette::textSecondary(), 0.5);
}

void QuestionCard::rebuildChips()
{
    // A chip's own click may be what brought the new replies: the old chips go once it has returned.
    while (QLayoutItem* item = m_chipLayout->takeAt(0)) {
        // takeAt hands over the item but not its widget. The stretch at the end has no widget and
        // is simply deleted; a chip is hidden at once, as its deletion waits for the event loop.
        if (QWidget* chip = item->widget()) {
            chip->hide();
            chip->deleteLater();
        }
        delete item;
    }
    m_chips.clear();
    // Copied before the chips are made, so that each index below refers to the model's current
    // list.
    m_chipTexts = m_model.suggestions();
    for (int index = 0; index < m_chipTexts.size(); ++index) {
        auto* chip = new GlassButton(GlassButton::textLook(GlassButton::glass(GlassShape::capsule(), whiteGlassTint()),
                                                           QMargins(16, 9, 16, 9), 14, QFont::Medium,
                                                           Palette::textPrimary(), true),
                                     m_chipRow);
        chip->setText(QuestionCardModel::chipLabel(m_chipTexts.at(index)));
        chip->setObjectName(u"replyChip"_s);
        chip->setFixedSize(chip->sizeHint());
        // The chip sends its position, not its text, so two equal suggestions stay distinct. This
        // relies on the chips being rebuilt whenever the list changes.
        connect(chip, &QAbstractButton::clicked, &m_model, [this, index] { m_model.sendSuggestion(index); });
        m_chipLayout->addWidget(chip, 0, Qt::AlignVCenter);
        m_chips.append(chip);
    }
    // Keeps the chips at the leading edge; the loop above removes it at the next rebuild.
    m_chipLayout->addStretch(1);
    int chipHeight = 0;
    for (const GlassButton* chip : std::as_const(m_chips))
        chipHeight = std::max(chipHeight, chip->height());
    // The strip is as high as its tallest chip. Without suggestions that is 0, and showContent
    // hides the strip.
    m_chipStrip->setFixedHeight(chipHeight);
}

void QuestionCard::changeEvent(QEvent* event)
{
    QWidget::changeEvent(event);
    // Text colours sit in the children's palettes as resolved values and must be resolved again;
    // the buttons do this themselves when painting.
    if (event->type() == QEvent::PaletteChange)
        showContent();
}

void QuestionCard::resizeEvent(QResizeEvent* event)
{
    QWidget::resizeEvent(event);
    // On a card 400 wide the 24 pixel button spans 366 to 390. The column's content ends at 378,
    // or at 350 in the row that leaves closeRoom, which gives a gap of 16.
    m_close->move(width() - 10 - m_close->width(), 10);
    // The button overlaps the first row, and a sibling above it would take its clicks.
    m_close->raise();
}

void QuestionCard::paintEvent(QPaintEvent*)
{
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    const Appearance appearance = appearanceOf(palette());
    const QRectF bounds = QRectF(rect());
    const LiquidGlassModifier glass = GlassButton::glass(GlassShape::rect(cornerRadius));
    // Over a terminal the glass alone lets the terminal's text show through the chips and the
    // reply field: a nearly opaque card colour goes under it.
    painter.fillPath(glass.path(bounds), withOpacity(Palette::cardBackground().resolve(appearance), 0.94));
    glass.paint(painter, bounds, appearance);
    // Stroked last, over the glass, and moved in by half a pixel so the whole line stays inside
    // the card.
    painter.strokePath(glass.path(bounds.adjusted(0.5, 0.5, -0.5, -0.5)),
                       QPen(QColor(255, 255, 255, int(255 * 0.08)), 1));
}

} // namespace velk
