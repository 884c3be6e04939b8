/*
 * Lays out a page that explains the tab groups as a fixed list under the step header. The
 * constructor asks bucketRow for one row per group and stacks them in order; a row pairs a
 * BucketLabel of fixed size with a description that wraps in the remaining width. The label paints
 * itself from its dot colour, the appearance of its palette and the window's theme colour. Page
 * and labels hold the window by reference, so it must outlive them.
 */
#include "WelcomeBucketsStep.h"

#include "WelcomeStepHeader.h"
#include "WelcomeStyle.h"
#include "WelcomeText.h"

#include <Velk/Windows/WindowSessionModel.h>

#include <QHBoxLayout>
#include <QPainter>
#include <QVBoxLayout>

using namespace Qt::StringLiterals;

namespace velk {

namespace {

// A bucket's name with its coloured dot, as a pill in the window's theme colour.
class BucketLabel : public QWidget {
public:
    BucketLabel(WindowSessionModel& window, const DynamicColor& dot, const QString& name, QWidget* parent)
        : QWidget(parent)
        , m_window(window)
        , m_dot(dot)
        , m_name(name)
    {
        // Set before the size below, which is measured with this font.
        setFont(WelcomeStyle::font(12, QFont::Medium));
        // The theme colour is read in paintEvent, so a new tint needs only a repaint. The
        // qOverload picks the update() without arguments among QWidget's overloads.
        connect(&window, &WindowSessionModel::themeTintChanged, this, qOverload<>(&QWidget::update));
        // The 20 is a margin of 10 at each end, 6 the dot and 8 the gap after it. A name 50 wide
        // gives 84: the text starts at 24, where paintEvent draws it, ends at 74 and leaves 10.
        // Change these numbers together with those in paintEvent.
        setFixedSize(fontMetrics().horizontalAdvance(name) + 20 + 6 + 8, fontMetrics().height() + 12);
    }

protected:
    void paintEvent(QPaintEvent*) override
    {
        QPainter painter(this);
        const Appearance appearance = appearanceOf(palette());
        WelcomeStyle::paintCardChrome(painter, rect(), WelcomeStyle::themeColor(m_window, appearance), false, 999,
                                      appearance);
        painter.setRenderHint(QPainter::Antialiasing);
        painter.setPen(Qt::NoPen);
        painter.setBrush(m_dot.resolve(appearance));
        // Centres the dot vertically: at a height of 28 it reaches from 11 to 17.
        painter.drawEllipse(QRectF(10, height() / 2.0 - 3, 6, 6));
        painter.setPen(Palette::textPrimary().resolve(appearance));
        painter.drawText(QRect(24, 0, width() - 24, height()), Qt::AlignVCenter | Qt::AlignLeft, m_name);
    }

private:
    WindowSessionModel& m_window;
    DynamicColor m_dot;
    QString m_name;
};

} // namespace

WelcomeBucketsStep::WelcomeBucketsStep(WindowSessionModel& window, QWidget* parent)
    : QWidget(parent)
    , m_window(window)
{
    auto* column = WelcomeStepHeader::stepColumn(
        *this, window,
        {.title = u"Tabs sorted by what needs you"_s,
         .subtitle = u"Sessions waiting on input rise to the top. The ones still working stay quiet at the bottom. No "
                     u"digging through tabs to find the one that paused."_s,
         .symbol = u"arrow.up.to.line"_s,
         .showsAppIcon = false});
    auto* list = new QVBoxLayout;
    list->setSpacing(10);
    list->addWidget(bucketRow(Palette::attention(), u"Review"_s,
                              u"A session stopped to ask you something. Answer from triage, a notification, or the terminal itself."_s));
    list->addWidget(bucketRow(Palette::positive(), u"Active"_s,
                              u"Alive and producing output — an agent mid-task, a build running."_s));
    list->addWidget(bucketRow(Palette::textSecondary(), u"Background"_s,
                              u"Ambient long-runners like dev servers and watchers. They live in a tray at the bottom, out of the way."_s));
    list->addWidget(bucketRow(Palette::textSecondary(), u"Idle"_s,
                              u"Quiet for a few minutes, or finished. Still there when you need it."_s));
    column->addLayout(list);
}

// The row is a child of the page from the start, so the page owns it. No pointer to it is kept, as
// its texts do not change later.
QWidget* WelcomeBucketsStep::bucketRow(const DynamicColor& colour, const QString& name, const QString& detail)
{
    auto* row = new QWidget(this);
    auto* line = new QHBoxLayout(row);
    line->setContentsMargins(0, 0, 0, 0);
    line->setSpacing(10);
    // Every label takes the same width, so the four descriptions start on one line.
    auto* labelBox = new QWidget(row);
    // The pill needs 34 besides its text, so a name wider than 96 would be cut off at the edge of
    // this box.
    labelBox->setFixedWidth(130);
    auto* labelLine = new QHBoxLayout(labelBox);
    labelLine->setContentsMargins(0, 0, 0, 0);
    labelLine->addWidget(new BucketLabel(m_window, colour, name, labelBox), 0, Qt::AlignLeft | Qt::AlignTop);
    line->addWidget(labelBox, 0, Qt::AlignTop);
    auto* description = new WelcomeText(detail, WelcomeStyle::font(11), &WelcomeStyle::dimmedText, row);
    description->setWordWrap(true);
    // The pill has about 6 pixels above its text, so this top margin brings the first line of the
    // description to nearly the same height.
    description->setContentsMargins(0, 5, 0, 0);
    line->addWidget(description, 1, Qt::AlignTop);
    return row;
}

} // namespace velk
