/*
 * Builds a read-only scrolling page from one digest, with everything laid out in the constructor:
 * a headline or a notice, the counts line, then highlight and contributor sections where there is
 * something to list. The texts of the counts, status labels, tooltips and initials come from
 * DigestCardModel; the code here only places them. After construction only the colour of the text
 * changes: changeEvent passes palette changes on to applyTextColour, which sets the colour that
 * the rich texts pick up.
 */
#include "DigestCardView.h"

#include "DigestCardModel.h"
#include "InitialsAvatar.h"

#include <Velk/Documents/RichTextRenderer.h>
#include <Velk/Sidebar/SectionHeader.h>
#include <Velk/Yarrow/PaletteLabel.h>
#include <Velk/Yarrow/TextStyle.h>

#include <QBoxLayout>
#include <QEvent>

using namespace Qt::StringLiterals;

namespace velk {

namespace {

// A titled block: the section header, then its content 10 pt below.
QVBoxLayout* addSection(QVBoxLayout* column, const QString& title, QWidget* parent)
{
    // The caller gets the inner layout back and adds its content there, so the 10 pt gap stays
    // inside the block and does not depend on the column's own spacing of 0.
    auto* section = new QVBoxLayout();
    section->setSpacing(10);
    section->addWidget(new SectionHeader(title, parent));
    column->addLayout(section);
    return section;
}

// The stretch pushes the status to the right edge. A status for which the model has no label
// leaves just the name, and the tooltip covers the whole row either way.
QWidget* highlightRow(const yarrow::YarrowFeatureHighlight& highlight, QWidget* parent)
{
    auto* row = new QWidget(parent);
    row->setToolTip(DigestCardModel::highlightToolTip(highlight));
    auto* layout = new QHBoxLayout(row);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(12);
    layout->addWidget(new PaletteLabel(highlight.featureName, textStyleFont(TextStyle::body), Palette::textPrimary(), row),
                      0, Qt::AlignBaseline);
    layout->addStretch(1);
    if (const auto label = DigestCardModel::highlightStatusLabel(highlight.status))
        layout->addWidget(new PaletteLabel(label->text, textStyleFont(TextStyle::callout), namedColor(label->colour), row),
                          0, Qt::AlignBaseline);
    return row;
}

QWidget* contributorEntry(const yarrow::YarrowContributorEntry& contributor, QWidget* parent)
{
    auto* entry = new QWidget(parent);
    auto* layout = new QVBoxLayout(entry);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(8);
    auto* header = new QHBoxLayout();
    header->setSpacing(10);
    header->addWidget(new InitialsAvatar(DigestCardModel::contributorInitials(contributor.name), entry));
    header->addWidget(new PaletteLabel(contributor.name, textStyleFont(TextStyle::body, QFont::DemiBold),
                                       Palette::textPrimary(), entry));
    header->addStretch(1);
    layout->addLayout(header);
    layout->addWidget(new RichTextRenderer(contributor.updates, textStyleFont(TextStyle::body), entry));
    return entry;
}

} // namespace

DigestCardView::DigestCardView(yarrow::YarrowDigest digest, QWidget* parent)
    : QScrollArea(parent)
    , m_digest(std::move(digest))
{
    setFrameShape(QFrame::NoFrame);
    // No Tab stop of its own, as the other lists and pages of the Yarrow screens.
    setFocusPolicy(Qt::NoFocus);
    setWidgetResizable(true);
    setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOn);
    viewport()->setAutoFillBackground(false);

    // On a wide page the body stops at its maximum width and the trailing stretch takes the rest,
    // which keeps the text at the left: of 1000 across, 64 go to the margins, 680 to the body and
    // 256 to the stretch.
    auto* page = new QWidget(this);
    auto* outer = new QHBoxLayout(page);
    outer->setContentsMargins(32, 40, 32, 40);
    auto* body = new QWidget(page);
    body->setMaximumWidth(maximumContentWidth);
    outer->addWidget(body, 1, Qt::AlignTop);
    outer->addStretch(0);
    auto* column = new QVBoxLayout(body);
    column->setContentsMargins(0, 0, 0, 0);
    column->setSpacing(0);

    // An absent v2 narrative brings up the notice. A narrative with an empty headline adds neither
    // a text nor its gap, so the counts then come first.
    const std::optional<yarrow::NarrativeV2>& narrative = m_digest.narrative.v2;
    if (!narrative) {
        auto* notice = new PaletteLabel(DigestCardModel::unknownFormatNotice(), textStyleFont(TextStyle::title3),
                                        Palette::textSecondary(), body);
        notice->setWordWrap(true);
        column->addWidget(notice);
        column->addSpacing(12);
    } else if (!narrative->headline.isEmpty()) {
        column->addWidget(new RichTextRenderer(narrative->headline, textStyleFont(TextStyle::title), body));
        column->addSpacing(12);
    }

    auto* stats = new PaletteLabel(DigestCardModel::statsText(m_digest), textStyleFont(TextStyle::callout),
                                   Palette::textSecondary(), body);
    stats->setAccessibleName(stats->text());
    column->addWidget(stats);

    // The order of the tests matters: each one guards the dereference after it, and the result
    // also guards the one in the contributor loop below.
    const bool hasContributors = narrative && narrative->contributors && !narrative->contributors->isEmpty();
    if (!m_digest.featureHighlights.isEmpty()) {
        // The gap is added inside the condition, so a digest without highlights shows neither the
        // title nor an empty space.
        column->addSpacing(40);
        QVBoxLayout* section = addSection(column, u"Highlights"_s, body);
        auto* rows = new QVBoxLayout();
        rows->setSpacing(6);
        for (const yarrow::YarrowFeatureHighlight& highlight : m_digest.featureHighlights)
            rows->addWidget(highlightRow(highlight, body));
        section->addLayout(rows);
    }
    if (hasContributors) {
        column->addSpacing(40);
        QVBoxLayout* section = addSection(column, u"By Contributor"_s, body);
        auto* entries = new QVBoxLayout();
        entries->setSpacing(24);
        for (const yarrow::YarrowContributorEntry& contributor : *narrative->contributors)
            entries->addWidget(contributorEntry(contributor, body));
        section->addLayout(entries);
    }
    column->addStretch(1);
    // setWidget turns on background filling for the widget it takes, so switching that off has to
    // come after it.
    setWidget(page);
    // The page lies on whatever hosts it; the scroll area would paint the window colour under it.
    page->setAutoFillBackground(false);
    applyTextColour();
}

void DigestCardView::changeEvent(QEvent* event)
{
    QScrollArea::changeEvent(event);
    if (event->type() == QEvent::PaletteChange)
        applyTextColour();
}

// setPalette brings a PaletteChange back through changeEvent into this method. The comparison ends
// that round: on the second pass the colour is already in place and nothing more is set.
void DigestCardView::applyTextColour()
{
    // The rich texts take the colour around them: the primary text colour.
    QPalette colours = palette();
    const QColor text = Palette::textPrimary().resolve(appearanceOf(colours));
    if (colours.color(QPalette::WindowText) == text)
        return;
    colours.setColor(QPalette::WindowText, text);
    setPalette(colours);
}

} // namespace velk
