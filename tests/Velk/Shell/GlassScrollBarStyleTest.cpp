// Velk's thin scroll bars: no arrow buttons, a thumb that spans the page it shows and reaches both
// ends, and pages on a click beside it.
#include <Velk/Shell/GlassScrollBarStyle.h>

#include <QScrollBar>
#include <QStyleFactory>
#include <QStyleOptionSlider>
#include <QTest>

#include <gtest/gtest.h>

using namespace Qt::StringLiterals;

namespace velk {
namespace {

class ProbedScrollBar : public QScrollBar {
public:
    using QScrollBar::QScrollBar;
    QStyleOptionSlider option() const
    {
        QStyleOptionSlider made;
        initStyleOption(&made);
        return made;
    }
};

TEST(GlassScrollBarStyle, AThinBarIsAllThumbAndPagesWithoutArrows)
{
    GlassScrollBarStyle style(QStyleFactory::create(u"Fusion"_s));
    ProbedScrollBar bar(Qt::Vertical);
    bar.setStyle(&style);
    bar.setRange(0, 900);
    bar.setPageStep(100);
    bar.resize(bar.sizeHint().width(), 300);
    EXPECT_LE(bar.sizeHint().width(), GlassScrollBarStyle::extent);

    for (const QStyle::SubControl arrow : {QStyle::SC_ScrollBarAddLine, QStyle::SC_ScrollBarSubLine,
                                           QStyle::SC_ScrollBarFirst, QStyle::SC_ScrollBarLast}) {
        const QStyleOptionSlider option = bar.option();
        EXPECT_TRUE(style.subControlRect(QStyle::CC_ScrollBar, &option, arrow, &bar).isEmpty()) << arrow;
    }
    const struct {
        int value;
        int top;
        int bottom;
    } cases[] = {{0, 0, 30}, {450, 135, 165}, {900, 270, 300}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.value);
        bar.setValue(c.value);
        const QStyleOptionSlider option = bar.option();
        const QRect thumb = style.subControlRect(QStyle::CC_ScrollBar, &option, QStyle::SC_ScrollBarSlider, &bar);
        // A tenth of the content is shown, so the thumb is a tenth of the bar, and it reaches both ends.
        EXPECT_EQ(thumb.top(), c.top);
        EXPECT_EQ(thumb.bottom() + 1, c.bottom);
    }

    bar.setValue(0);
    QTest::mouseClick(&bar, Qt::LeftButton, {}, QPoint(bar.width() / 2, 298));
    EXPECT_EQ(bar.value(), 100) << "a click below the thumb pages down";
}

TEST(GlassScrollBarStyle, ALongListKeepsAThumbLargeEnoughToGrab)
{
    GlassScrollBarStyle style(QStyleFactory::create(u"Fusion"_s));
    ProbedScrollBar bar(Qt::Horizontal);
    bar.setStyle(&style);
    bar.setRange(0, 1'000'000);
    bar.setPageStep(10);
    bar.resize(200, GlassScrollBarStyle::extent);
    bar.setValue(1'000'000);
    const QStyleOptionSlider option = bar.option();
    const QRect thumb = style.subControlRect(QStyle::CC_ScrollBar, &option, QStyle::SC_ScrollBarSlider, &bar);
    EXPECT_EQ(thumb.width(), GlassScrollBarStyle::minimumThumb);
    EXPECT_EQ(thumb.right() + 1, 200);
}

} // namespace
} // namespace velk
