/*
 * Lays out and paints styled runs through a QTextDocument, and turns clicks on links into a
 * signal. document() builds the text when it is first needed and again after a change of palette,
 * appearance or inherited font. Measuring and drawing share that one document, and each sets its
 * text width, so paintEvent() and linkRect() call layOutText() before they rely on line positions.
 */
#include "StyledTextLabel.h"

#include "DocumentColors.h"

#include <Velk/Shell/FocusRing.h>

#include <QAbstractTextDocumentLayout>
#include <QEvent>
#include <QMouseEvent>
#include <QPainter>
#include <QPainterPath>
#include <QTextBlock>
#include <QTextCursor>
#include <QTextLayout>

#include <cmath>

namespace velk {

using documents::StyledRun;

StyledTextLabel::StyledTextLabel(documents::StyledText text, Style style, QWidget* parent)
    : QWidget(parent)
    , m_text(std::move(text))
    , m_style(style)
{
    m_links = documents::links(m_text);
    m_hasLinks = !m_links.isEmpty();
    // Without tracking, move events come only while a button is held, and the cursor would not
    // change over a link.
    setMouseTracking(m_hasLinks);
    // A wrapping label lets its width vary and derives its height from it; one that does not wrap
    // keeps the size of its hint.
    QSizePolicy policy(m_style.wrap ? QSizePolicy::Preferred : QSizePolicy::Fixed, QSizePolicy::Fixed);
    policy.setHeightForWidth(m_style.wrap);
    setSizePolicy(policy);
}

QString StyledTextLabel::text() const
{
    return documents::plainText(m_text);
}

QColor StyledTextLabel::color(documents::ColorRole role) const
{
    QColor resolved = documentColor(role, appearanceOf(palette()));
    // Multiplied rather than replaced, so a translucent colour keeps its share: alpha 0.5 at
    // opacity 0.5 gives 0.25.
    resolved.setAlphaF(resolved.alphaF() * float(m_style.opacity));
    return resolved;
}

QColor StyledTextLabel::runColor(const StyledRun& run) const
{
    if (!run.color && m_style.inheritFontAndColor)
        return palette().color(QPalette::WindowText);
    return color(run.color.value_or(m_style.color));
}

QFont StyledTextLabel::runFont(const StyledRun& run) const
{
    if (!run.font && m_style.inheritFontAndColor)
        return font();
    return documentFont(run.font.value_or(m_style.font));
}

// Const methods measure and draw through this cache, which is why the document and its flags are
// mutable. Comparing the appearance renews the colours even while m_built is still set.
QTextDocument& StyledTextLabel::document() const
{
    const Appearance appearance = appearanceOf(palette());
    if (!m_built || m_builtFor != appearance) {
        m_builtFor = appearance;
        build();
        m_built = true;
    }
    return m_document;
}

void StyledTextLabel::build() const
{
    m_document.clear();
    // QTextDocument brings a margin of its own; at 0 the style's padding is the only space around
    // the text.
    m_document.setDocumentMargin(0);
    m_document.setDefaultFont(m_style.inheritFontAndColor ? font() : documentFont(m_style.font));
    QTextOption option = m_document.defaultTextOption();
    option.setWrapMode(m_style.wrap ? QTextOption::WrapAtWordBoundaryOrAnywhere : QTextOption::NoWrap);
    option.setAlignment(m_style.alignment);
    m_document.setDefaultTextOption(option);

    QTextCursor cursor(&m_document);
    QTextBlockFormat blockFormat;
    blockFormat.setLineHeight(m_style.lineSpacing, QTextBlockFormat::LineDistanceHeight);
    cursor.setBlockFormat(blockFormat);
    for (const StyledRun& run : m_text) {
        QTextCharFormat format;
        // setFont() writes weight, strikeout and underline as well, so it must come before the
        // calls that set them one by one.
        format.setFont(runFont(run));
        if (run.bold)
            format.setFontWeight(QFont::Bold);
        format.setForeground(runColor(run));
        if (run.background) {
            QColor fill = color(run.background->role);
            fill.setAlphaF(fill.alphaF() * float(run.background->opacity));
            format.setBackground(fill);
        }
        format.setFontStrikeOut(run.strikethrough);
        format.setFontUnderline(run.underline);
        if (!run.link.isEmpty()) {
            format.setAnchor(true);
            // The address goes through the document as text: encoded here, parsed again in
            // linkAt().
            format.setAnchorHref(run.link.toString(QUrl::FullyEncoded));
        }
        // Line feeds of the text are new lines of one paragraph, so the paragraph's spacing holds.
        QString text = run.text;
        text.replace(u'\n', QChar::LineSeparator);
        cursor.insertText(text, format);
    }
}

int StyledTextLabel::heightForWidth(int width) const
{
    QTextDocument& doc = document();
    // A width of 100 with 8 of padding on both sides leaves 84 for the text. The lower bound of 1
    // matters because a negative text width means no limit, as the -1 does on purpose.
    doc.setTextWidth(m_style.wrap ? std::max(1, width - horizontalPadding()) : -1);
    return int(std::ceil(doc.size().height())) + verticalPadding();
}

QSize StyledTextLabel::sizeHint() const
{
    QTextDocument& doc = document();
    // Without a limit the document is as wide as its longest line, which is the preferred width. A
    // wrapping label then takes its height from heightForWidth(), which sets the width anew.
    doc.setTextWidth(-1);
    const QSizeF ideal = doc.size();
    const int width = int(std::ceil(ideal.width())) + horizontalPadding();
    return {width, m_style.wrap ? heightForWidth(width) : int(std::ceil(ideal.height())) + verticalPadding()};
}

QSize StyledTextLabel::minimumSizeHint() const
{
    if (!m_style.wrap)
        return sizeHint();
    // The least width leaves one pixel for the text, and the height is what wrapping that narrowly
    // takes.
    return {horizontalPadding() + 1, heightForWidth(horizontalPadding() + 1)};
}

void StyledTextLabel::paintEvent(QPaintEvent*)
{
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    if (m_style.background) {
        QColor fill = color(m_style.background->role);
        fill.setAlphaF(fill.alphaF() * float(m_style.background->opacity));
        QPainterPath path;
        path.addRoundedRect(QRectF(rect()), m_style.cornerRadius, m_style.cornerRadius);
        painter.fillPath(path, fill);
    }
    // A size query may have left another width in the document, so it is set again before the ring
    // and the text are drawn.
    layOutText();
    if (m_ringedLink >= 0 && m_ringedLink < m_links.size()) {
        // Inside the label, so that a link at its edge keeps its whole ring.
        const QRectF around = QRectF(linkRect(m_ringedLink)).adjusted(-3, -1, 3, 1) & QRectF(rect()).adjusted(1, 1, -1, -1);
        QPainterPath ring;
        ring.addRoundedRect(around, 4, 4);
        paintFocusRing(painter, ring, appearanceOf(palette()));
    }
    // Only after the fill and the ring, which are in the label's coordinates; the document draws
    // from its own origin.
    painter.translate(m_style.padding.left(), m_style.padding.top());
    document().drawContents(&painter);
}

void StyledTextLabel::layOutText() const
{
    QTextDocument& doc = document();
    const int available = std::max(1, width() - horizontalPadding());
    if (m_style.wrap) {
        doc.setTextWidth(available);
    } else {
        // As wide as the longest line at least, so lines never wrap, and as the label at most
        // otherwise, so trailing alignment lines texts up at the label's edge.
        doc.setTextWidth(-1);
        doc.setTextWidth(std::max(doc.idealWidth(), qreal(available)));
    }
}

// Gives the link's bounds in the label's coordinates, empty for an index out of range. A link
// broken over several lines gets one rectangle around all its pieces.
QRect StyledTextLabel::linkRect(int index) const
{
    if (index < 0 || index >= m_links.size())
        return {};
    layOutText();
    const documents::TextLink& link = m_links.at(index);
    // build() turns line feeds into line separators, which start no new block, so offsets into the
    // text count from the start of this block.
    const QTextBlock block = document().firstBlock();
    const QTextLayout* layout = block.layout();
    if (!layout)
        return {};
    const qsizetype start = link.start;
    const qsizetype end = link.start + link.length;
    QRectF found;
    for (int index = 0; index < layout->lineCount(); ++index) {
        const QTextLine line = layout->lineAt(index);
        // The part of the link on this line: a link from 8 to 15 and a line from 0 to 10 give 8 to
        // 10, and the rest falls to the lines after it.
        const qsizetype from = std::max<qsizetype>(start, line.textStart());
        const qsizetype to = std::min<qsizetype>(end, line.textStart() + line.textLength());
        if (from >= to)
            continue;
        const qreal left = line.cursorToX(int(from));
        const qreal right = line.cursorToX(int(to));
        // In right-to-left text the end lies left of the start, so the smaller x is the edge and
        // the width is taken without its sign.
        found |= QRectF(std::min(left, right), line.y(), std::abs(right - left), line.height());
    }
    // Lines are placed relative to the block's layout, the layout within the document, and the
    // padding moves both to where paintEvent() draws them.
    const QPointF origin = layout->position() + QPointF(m_style.padding.left(), m_style.padding.top());
    return found.translated(origin).toAlignedRect();
}

// The index is stored unchecked; paintEvent() draws a ring only when it names an existing link.
void StyledTextLabel::setRingedLink(int index)
{
    if (index == m_ringedLink)
        return;
    m_ringedLink = index;
    update();
}

void StyledTextLabel::changeEvent(QEvent* event)
{
    QWidget::changeEvent(event);
    // A label that uses its style's font does not depend on the widget's, so a font change then
    // needs no rebuild.
    const bool restyled = event->type() == QEvent::PaletteChange
        || (event->type() == QEvent::FontChange && m_style.inheritFontAndColor);
    if (restyled) {
        m_built = false;
        updateGeometry();
        update();
    }
}

QUrl StyledTextLabel::linkAt(QPointF position) const
{
    if (!m_hasLinks)
        return {};
    // Takes the padding off again, as the document knows nothing of it.
    const QString href = document().documentLayout()->anchorAt(position - QPointF(m_style.padding.left(), m_style.padding.top()));
    return href.isEmpty() ? QUrl() : QUrl(href, QUrl::StrictMode);
}

void StyledTextLabel::mouseMoveEvent(QMouseEvent* event)
{
    setCursor(linkAt(event->position()).isEmpty() ? Qt::ArrowCursor : Qt::PointingHandCursor);
    QWidget::mouseMoveEvent(event);
}

void StyledTextLabel::mousePressEvent(QMouseEvent* event)
{
    // Kept for mouseReleaseEvent() to compare with. Another button stores an empty link, so its
    // release activates nothing.
    m_pressedLink = event->button() == Qt::LeftButton ? linkAt(event->position()) : QUrl();
    if (m_pressedLink.isEmpty())
        QWidget::mousePressEvent(event);
}

void StyledTextLabel::mouseReleaseEvent(QMouseEvent* event)
{
    // Taken and cleared at once, so a press counts for one release. The link is activated only if
    // the left button comes up over the same address; dragging off it cancels the click.
    const QUrl link = std::exchange(m_pressedLink, QUrl());
    if (!link.isEmpty() && event->button() == Qt::LeftButton && linkAt(event->position()) == link) {
        Q_EMIT linkActivated(link);
        return;
    }
    QWidget::mouseReleaseEvent(event);
}

} // namespace velk
