/*
 * Builds a scrolling feature page in the constructor: header, summary, related specs, recent
 * activity and sources, where the parts after the header appear only if they have content. The
 * activity list is the part that changes later. A click on its toggle flips the presenter's flag,
 * the presenter's signal calls showActivity, and that adds or fades out rows and rewrites the
 * toggle's text. m_activityShown carries the number of current rows from one such call to the
 * next, and activityRows() relies on it too.
 */
#include "PlanFeatureView.h"

#include "CopyPathsButton.h"
#include "PageRowButton.h"
#include "PlanFeatureModel.h"

#include <Velk/Documents/RichTextRenderer.h>
#include <Velk/Sidebar/OpacityFade.h>
#include <Velk/Sidebar/SectionHeader.h>
#include <Velk/Yarrow/PaletteLabel.h>
#include <Velk/Yarrow/Pins/BellButton.h>
#include <Velk/Yarrow/SymbolView.h>
#include <Velk/Yarrow/TextStyle.h>
#include <VelkYarrow/UuidText.h>

#include <QBoxLayout>
#include <QDesktopServices>
#include <QEvent>
#include <QToolButton>

using namespace Qt::StringLiterals;

namespace velk {

namespace {

// Used for rows going and rows coming, so both directions take the same time.
constexpr std::chrono::milliseconds activityFadeTime{180};

// Returns the inner layout with the header already in it; the caller adds its content below. The
// gap between sections is left to the column's own spacing.
QVBoxLayout* addSection(QVBoxLayout* column, const QString& title, QWidget* parent)
{
    auto* section = new QVBoxLayout();
    section->setSpacing(10);
    section->addWidget(new SectionHeader(title, parent));
    column->addLayout(section);
    return section;
}

// An event without an address that the model accepts does nothing when clicked.
void openEvent(const yarrow::YarrowEventSummary& event)
{
    if (const std::optional<QUrl> url = PlanFeatureModel::eventURLToOpen(event))
        QDesktopServices::openUrl(*url);
}

// The row is complete when returned. Its age is worked out once from the time passed in and does
// not advance while the page stays open.
PageRowButton* activityRow(const yarrow::YarrowEventSummary& event, const QDateTime& now, QWidget* parent)
{
    const PlanFeatureModel::ActivityBadge badge = PlanFeatureModel::activityBadge(event.type, event.source);
    auto* button = new PageRowButton(QMargins(10, 6, 10, 6), 10, std::nullopt, parent);
    button->setToolTip(PlanFeatureModel::activityTooltip(event, badge.label));
    // The button has no text of its own, since the title is a child label, so the title is given
    // to assistive tools here.
    button->setAccessibleName(PlanFeatureModel::activityTitle(event));
    auto* symbol = new SymbolView(badge.symbolName, 11, namedColor(badge.colour), button);
    // One width for all symbols keeps the titles of the rows in line.
    symbol->setFixedWidth(14);
    button->row()->addWidget(symbol);
    auto* title = new PaletteLabel(PlanFeatureModel::activityTitle(event), textStyleFont(TextStyle::body),
                                   Palette::textPrimary(), button);
    title->elideAtTail();
    // The title takes the spare width and is elided when there is too little, which leaves the
    // date at the right edge.
    button->row()->addWidget(title, 1);
    button->row()->addSpacing(8);
    if (event.occurredAt)
        button->row()->addWidget(new PaletteLabel(PlanFeatureModel::relativeDateText(*event.occurredAt, now),
                                                  textStyleFont(TextStyle::callout), Palette::textSecondary(), button));
    // Has to follow the last widget added to the row, because it reaches only the children present
    // at the call.
    button->finish();
    // The event is captured by value, so the click does not depend on the record the row was made
    // from.
    QObject::connect(button, &QAbstractButton::clicked, button, [event] { openEvent(event); });
    return button;
}

} // namespace

// The time is fixed once for the whole page: an invalid one is replaced by the current time, and
// all the relative dates then count from the same instant. The presenter takes its paths from
// m_content, as the content argument has been moved away.
PlanFeatureView::PlanFeatureView(Content content, std::function<void(const yarrow::YarrowSpecSummary&)> onSelectSpec,
                                 PinsStore& pins, QDateTime now, QWidget* parent)
    : QScrollArea(parent)
    , m_content(std::move(content))
    , m_onSelectSpec(std::move(onSelectSpec))
    , m_pins(pins)
    , m_now(now.isValid() ? now : QDateTime::currentDateTimeUtc())
    , m_presenter(m_content.feature.patternsByRepo)
{
    setFrameShape(QFrame::NoFrame);
    // Tab goes through the page's controls, each brought into view; the page itself is no stop.
    setFocusPolicy(Qt::NoFocus);
    setWidgetResizable(true);
    setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOn);
    viewport()->setAutoFillBackground(false);

    auto* page = new QWidget(this);
    auto* outer = new QHBoxLayout(page);
    outer->setContentsMargins(0, 0, 0, 0);
    auto* body = new QWidget(page);
    body->setMaximumWidth(maximumColumnWidth);
    // The body takes the width up to its maximum; the stretch after it gets what is left, which
    // keeps the column at the left of a wide page.
    outer->addWidget(body, 1, Qt::AlignTop);
    outer->addStretch(0);
    auto* column = new QVBoxLayout(body);
    column->setContentsMargins(24, 20, 24, 20);
    column->setSpacing(24);

    addHeader(column, body);
    addSummary(column, body);
    addRelatedSpecs(column, body);
    // Without events none of the activity members are set, which is why activityRows() and
    // applyTextColour() test them for null.
    if (!m_content.events.isEmpty()) {
        QVBoxLayout* section = addSection(column, u"Recent activity"_s, body);
        m_activity = new QWidget(body);
        m_activityRows = new QVBoxLayout(m_activity);
        m_activityRows->setContentsMargins(0, 0, 0, 0);
        m_activityRows->setSpacing(2);
        section->addWidget(m_activity);
        auto* toggle = new QToolButton(body);
        toggle->setAutoRaise(true);
        toggle->setCursor(Qt::ArrowCursor);
        toggle->setFont(textStyleFont(TextStyle::callout));
        toggle->setStyleSheet(u"QToolButton { border: none; background: transparent; padding: 2px 0 0 10px; }"_s);
        connect(toggle, &QToolButton::clicked, this,
                [this] { m_presenter.setActivityExpanded(!m_presenter.activityExpanded()); });
        m_activityToggle = toggle;
        section->addWidget(toggle, 0, Qt::AlignLeft);
        // The signal's argument is dropped: showActivity reads the flag from the presenter, so the
        // direct call below can use the same path to fill the list at first.
        connect(&m_presenter, &PlanFeaturePresenter::activityExpandedChanged, this, &PlanFeatureView::showActivity);
        showActivity();
    }
    addSources(column, body);
    column->addStretch(1);
    // Has to come before the background is switched off, since setWidget turns filling on for the
    // widget it takes.
    setWidget(page);
    // The page lies on whatever hosts it; the scroll area would paint the window colour under it.
    page->setAutoFillBackground(false);
    applyTextColour();
}

void PlanFeatureView::addHeader(QVBoxLayout* column, QWidget* body)
{
    const yarrow::YarrowFeature& feature = m_content.feature;
    auto* header = new QVBoxLayout();
    header->setSpacing(8);
    auto* titleRow = new QHBoxLayout();
    titleRow->setSpacing(8);
    auto* name = new PaletteLabel(feature.name, textStyleFont(TextStyle::title), Palette::textPrimary(), body);
    name->setTextInteractionFlags(Qt::TextSelectableByMouse);
    name->setWordWrap(true);
    titleRow->addWidget(name, 0, Qt::AlignBaseline);
    titleRow->addStretch(1);
    // A fixed gap beside the stretch: the stretch can shrink to nothing with a long name, and this
    // still keeps the name off the bell.
    titleRow->addSpacing(8);
    // The bell identifies the feature by its uuid, so a feature without one gets no bell.
    if (feature.uuid) {
        auto* bell = new BellButton(m_pins, m_content.product,
                                    BellPresenter::Entity{u"feature"_s, yarrow::uuidText(*feature.uuid), feature.name, std::nullopt},
                                    BellPresenter::Size::medium, body);
        titleRow->addWidget(bell, 0, Qt::AlignVCenter);
    }
    header->addLayout(titleRow);
    if (feature.updatedAt)
        header->addWidget(new PaletteLabel(u"Updated "_s + PlanFeatureModel::relativeDateText(*feature.updatedAt, m_now),
                                           textStyleFont(TextStyle::callout), Palette::textSecondary(), body));
    column->addLayout(header);
}

// The first text that is not empty wins: the status summary as rich text, otherwise the feature's
// description in a label. If both are missing or empty, nothing is added and no gap appears.
void PlanFeatureView::addSummary(QVBoxLayout* column, QWidget* body)
{
    const std::optional<yarrow::YarrowFeatureStatus>& status = m_content.status;
    if (status && status->summary && !status->summary->isEmpty()) {
        column->addWidget(new RichTextRenderer(*status->summary, textStyleFont(TextStyle::title3), body));
        return;
    }
    const std::optional<QString>& description = m_content.feature.description;
    if (!description || description->isEmpty())
        return;
    auto* text = new PaletteLabel(*description, textStyleFont(TextStyle::body), Palette::textPrimary(), body);
    text->setWordWrap(true);
    text->setTextInteractionFlags(Qt::TextSelectableByMouse);
    column->addWidget(text);
}

void PlanFeatureView::addRelatedSpecs(QVBoxLayout* column, QWidget* body)
{
    if (m_content.relatedSpecs.isEmpty())
        return;
    QVBoxLayout* section = addSection(column, u"Related specs"_s, body);
    auto* rows = new QVBoxLayout();
    rows->setSpacing(4);
    for (const yarrow::YarrowSpecSummary& spec : m_content.relatedSpecs) {
        // The fill opacity puts a capsule behind the row, unlike the activity rows, which pass
        // none.
        auto* row = new PageRowButton(QMargins(12, 8, 12, 8), 12, 0.4, body);
        row->setAccessibleName(spec.title);
        auto* title = new PaletteLabel(spec.title, textStyleFont(TextStyle::body), Palette::textPrimary(), row);
        title->elideAtTail();
        row->row()->addWidget(title, 1);
        if (spec.updatedAt)
            row->row()->addWidget(new PaletteLabel(PlanFeatureModel::relativeDateText(*spec.updatedAt, m_now),
                                                   textStyleFont(TextStyle::callout), Palette::textSecondary(), row));
        row->row()->addWidget(new SymbolView(u"arrow.up.right.square"_s, 12, Palette::textSecondary(), row));
        // Called after the date and the symbol are in, so that clicks on them reach the row as
        // well.
        row->finish();
        // Copies the spec, because the loop's reference must not be relied on once the click
        // comes.
        connect(row, &QAbstractButton::clicked, this, [this, spec] {
            // Calling an empty std::function throws, so a page built without a handler ignores the
            // click.
            if (m_onSelectSpec)
                m_onSelectSpec(spec);
        });
        rows->addWidget(row);
    }
    section->addLayout(rows);
}

// Lays out its own header in place of addSection, because the copy button shares the title's line.
// The button works through the presenter, which was given these same patterns, so the count shown
// and the text copied describe the same paths.
void PlanFeatureView::addSources(QVBoxLayout* column, QWidget* body)
{
    const QMap<QString, QStringList>& patterns = m_content.feature.patternsByRepo;
    if (patterns.isEmpty())
        return;
    auto* section = new QVBoxLayout();
    section->setSpacing(10);
    auto* titleRow = new QHBoxLayout();
    titleRow->setSpacing(8);
    titleRow->addWidget(new SectionHeader(u"Sources"_s, body));
    titleRow->addStretch(1);
    titleRow->addWidget(new CopyPathsButton(m_presenter, body));
    section->addLayout(titleRow);
    section->addWidget(new PaletteLabel(PlanFeatureModel::sourcesCountLine(patterns), textStyleFont(TextStyle::callout),
                                        Palette::textSecondary(), body));
    column->addLayout(section);
}

// The current rows are the first m_activityShown items of the layout; rows that are fading out
// stand behind them and are not returned. The cast holds because showActivity inserts only what
// activityRow made. Without an activity section the list is empty.
QList<PageRowButton*> PlanFeatureView::activityRows() const
{
    QList<PageRowButton*> rows;
    for (qsizetype index = 0; m_activityRows && index < m_activityShown; ++index)
        rows.append(static_cast<PageRowButton*>(m_activityRows->itemAt(int(index))->widget()));
    return rows;
}

// Only the difference to the previous call is touched. With 8 events the first call adds rows 0 to
// 4, expanding adds 5 to 7, and collapsing fades 5 to 7 out again. The presenter's flag must be
// set before the call, since both the count and the toggle's text are read from it.
void PlanFeatureView::showActivity()
{
    // Rows past the new count fade out where they stand; rows coming back fade in below the others.
    const qsizetype total = m_content.events.size();
    const qsizetype shown = PlanFeatureModel::shownEventCount(total, m_presenter.activityExpanded());
    // Taken before m_activityShown is updated: the first filling, which starts from no rows,
    // appears at once, and later additions fade in.
    const bool animated = m_activityShown > 0;
    for (qsizetype index = shown; index < m_activityShown; ++index)
        fadeOpacity(*m_activityRows->itemAt(int(index))->widget(), *this, activityFadeTime, false);
    for (qsizetype index = m_activityShown; index < shown; ++index) {
        QWidget* row = activityRow(m_content.events[index], m_now, m_activity);
        // Inserted by index and not appended, so that a row returning while old ones are still
        // fading lands ahead of them and the current rows stay at the front.
        m_activityRows->insertWidget(int(index), row);
        if (animated)
            fadeOpacity(*row, *this, activityFadeTime, true);
    }
    // Updated after both loops, which need the old count as their bound.
    m_activityShown = shown;
    // No text means that all events fit in the collapsed list, and the toggle is then hidden.
    const std::optional<QString> toggle = PlanFeatureModel::activityToggleText(total, m_presenter.activityExpanded());
    m_activityToggle->setVisible(toggle.has_value());
    m_activityToggle->setText(toggle.value_or(QString()));
    QPalette colours = m_activityToggle->palette();
    // The appearance comes from the page's palette, not from the toggle's own, so the toggle
    // matches the labels around it.
    colours.setColor(QPalette::ButtonText, Palette::textSecondary().resolve(appearanceOf(palette())));
    m_activityToggle->setPalette(colours);
}

void PlanFeatureView::changeEvent(QEvent* event)
{
    // The base class handles the event first; the colour is then worked out from the palette
    // already in force.
    QScrollArea::changeEvent(event);
    if (event->type() == QEvent::PaletteChange)
        applyTextColour();
}

void PlanFeatureView::applyTextColour()
{
    // The rich texts take the colour around them: the primary text colour.
    QPalette colours = palette();
    const QColor text = Palette::textPrimary().resolve(appearanceOf(colours));
    // Ends the round that setPalette starts: it sends a PaletteChange, changeEvent calls this
    // method again, and that inner call finds the colour in place and returns. The outer call then
    // goes on to the toggle.
    if (colours.color(QPalette::WindowText) == text)
        return;
    colours.setColor(QPalette::WindowText, text);
    setPalette(colours);
    // The toggle carries a palette colour of its own, set in showActivity, so it has to be updated
    // separately when the page's colours change.
    if (m_activityToggle) {
        QPalette toggle = m_activityToggle->palette();
        toggle.setColor(QPalette::ButtonText, Palette::textSecondary().resolve(appearanceOf(colours)));
        m_activityToggle->setPalette(toggle);
    }
}

} // namespace velk
