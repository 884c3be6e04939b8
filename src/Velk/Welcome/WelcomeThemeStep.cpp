/*
 * Builds a page of a header above a wrapping row of colour swatches and turns a click into a
 * choice. The click runs select, which records the tint, moves the ring and then passes the tint
 * on for the window. The row derives its number of lines from the width in one place, so the
 * height it asks for and the placing of its swatches agree.
 */
#include "WelcomeThemeStep.h"

#include "WelcomeChoices.h"
#include "WelcomeStepHeader.h"
#include "WelcomeSwatch.h"

#include <Velk/Shell/ChoiceGroup.h>

#include <QHBoxLayout>

#include <algorithm>
#include <QVBoxLayout>

using namespace Qt::StringLiterals;

namespace velk {

namespace {

constexpr int swatchSpacing = 12;

// The swatches in one centred row, or, where the page is too narrow for all nine (a Markdown pane
// beside the welcome), in as few centred rows as fit, so that no swatch or its ring is cut.
class SwatchRow : public QWidget {
public:
    explicit SwatchRow(QWidget* parent)
        : QWidget(parent)
    {
        // Not fixed in height: a fixed height would hold it to one row.
        QSizePolicy policy(QSizePolicy::Preferred, QSizePolicy::Preferred);
        policy.setHeightForWidth(true);
        setSizePolicy(policy);
    }

    // Nothing is moved here: the swatches get their places in the next resizeEvent.
    void setSwatches(QList<WelcomeSwatch*> swatches)
    {
        m_swatches = std::move(swatches);
        updateGeometry();
    }

    bool hasHeightForWidth() const override { return true; }
    int heightForWidth(int width) const override
    {
        const int rows = rowCount(width);
        return rows * side() + (rows - 1) * swatchSpacing;
    }
    QSize sizeHint() const override
    {
        const int count = int(m_swatches.size());
        return {count * side() + (count - 1) * swatchSpacing, side()};
    }
    QSize minimumSizeHint() const override { return {side(), side()}; }

protected:
    void resizeEvent(QResizeEvent*) override
    {
        const int count = int(m_swatches.size());
        const int rows = rowCount(width());
        // Rounded up, which evens out the rows and never exceeds what fits: nine swatches with
        // room for eight make two rows of five and four, not eight and one.
        const int perRow = (count + rows - 1) / rows;
        for (int row = 0; row < rows; ++row) {
            const int first = row * perRow;
            const int inRow = std::min(perRow, count - first);
            const int rowWidth = inRow * side() + (inRow - 1) * swatchSpacing;
            int x = (width() - rowWidth) / 2;
            for (int index = first; index < first + inRow; ++index) {
                m_swatches[index]->move(x, row * (side() + swatchSpacing));
                x += side() + swatchSpacing;
            }
        }
    }

private:
    // The first swatch stands for all: the sums here take them as square and equal in size.
    int side() const { return m_swatches.isEmpty() ? 0 : m_swatches.first()->width(); }
    int rowCount(int width) const
    {
        const int count = std::max(1, int(m_swatches.size()));
        // The last swatch in a row has no gap after it, so one gap is added to the width before
        // dividing. With a side of 40 and a width of 196, 208 / 52 gives four, and nine swatches
        // then take three rows. The lower bound of one keeps the division below valid in a very
        // narrow row.
        const int fit = std::clamp((width + swatchSpacing) / std::max(1, side() + swatchSpacing), 1, count);
        return (count + fit - 1) / fit;
    }

    QList<WelcomeSwatch*> m_swatches;
};

} // namespace

WelcomeThemeStep::WelcomeThemeStep(WindowSessionModel& window, std::optional<sync::TabTint> selected, QWidget* parent)
    : QWidget(parent)
    , m_window(window)
    , m_selected(selected)
{
    auto* column = WelcomeStepHeader::stepColumn(
        *this, window,
        {.title = u"Choose your new tab color"_s,
         .subtitle = u"Every new tab starts with this color. Any single tab can be changed later from its Customize menu."_s,
         .symbol = u"paintpalette"_s,
         .showsAppIcon = false});
    auto* row = new SwatchRow(this);
    // No colour comes first as an empty optional, which equals an empty m_selected, so its swatch
    // gets the ring when no colour is stored.
    QList<std::optional<sync::TabTint>> tints{std::nullopt};
    for (sync::TabTint tint : sync::allTabTints)
        tints.append(tint);
    for (const std::optional<sync::TabTint>& tint : tints) {
        auto* swatch = new WelcomeSwatch(tint, row);
        swatch->setSelected(tint == m_selected);
        connect(swatch, &QAbstractButton::clicked, this, [this, tint] { select(tint); });
        m_swatches.append(swatch);
    }
    row->setSwatches(m_swatches);
    column->addWidget(row);
    new ChoiceGroup(QList<QAbstractButton*>(m_swatches.begin(), m_swatches.end()), this);
}

void WelcomeThemeStep::select(std::optional<sync::TabTint> tint)
{
    m_selected = tint;
    for (WelcomeSwatch* swatch : std::as_const(m_swatches))
        swatch->setSelected(swatch->tint() == tint);
    WelcomeChoices::chooseTint(m_window, tint);
}

} // namespace velk
