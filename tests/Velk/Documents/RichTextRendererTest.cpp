/*
 * Builds a RichTextRenderer from hand-made parts and checks the widgets it lays out: one label
 * joining the text of the parts, and under it a row with a chip for each reference. The first test
 * shows the renderer in a host window, so that the positions it compares come from a finished
 * layout, and then saves a picture in each appearance. The second covers text without references.
 */
#include <Velk/Documents/ReferenceChipButton.h>
#include <Velk/Documents/RichTextRenderer.h>
#include <Velk/Documents/StyledTextLabel.h>
#include <Velk/Shell/StockWidgetPalette.h>

#include <QDir>
#include <QLayout>
#include <QTest>

#include <gtest/gtest.h>

using namespace Qt::StringLiterals;

namespace velk {
namespace {

using yarrow::RichTextPart;
using yarrow::YarrowReference;

// One reference has a title and a detail, the other just a label, so the two chips take their
// tooltips from different fields.
QList<RichTextPart> digest()
{
    RichTextPart status;
    status.text = u"Payments"_s;
    status.bold = true;
    status.status = u"at-risk"_s;
    RichTextPart rest;
    rest.text = u": the retry queue is behind by two days."_s;
    YarrowReference pr;
    pr.type = u"pr"_s;
    pr.title = u"Drain the retry queue"_s;
    pr.url = u"https://example.com/pr/7"_s;
    pr.detail = u"Opened yesterday"_s;
    YarrowReference branch;
    branch.type = u"branch"_s;
    branch.label = u"retry-drain"_s;
    rest.references = QList<YarrowReference>{pr, branch};
    return {status, rest};
}

TEST(RichTextRenderer, ShowsTheTextThenOneRowOfChips)
{
    QWidget host;
    host.resize(420, 120);
    QFont font = host.font();
    font.setPixelSize(13);
    auto* renderer = new RichTextRenderer(digest(), font, &host);
    renderer->setGeometry(10, 10, 400, 100);
    host.show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&host));

    // The status at-risk becomes a yellow circle and a space before "Payments"; the second part
    // brings its own colon, so nothing is put between the parts.
    EXPECT_EQ(renderer->textLabel()->text(), u"\U0001F7E1 Payments: the retry queue is behind by two days."_s);
    const QList<ReferenceChipButton*> chips = renderer->findChildren<ReferenceChipButton*>();
    ASSERT_EQ(chips.size(), 2);
    EXPECT_EQ(chips[0]->text(), u"Drain the retry queue"_s);
    EXPECT_EQ(chips[0]->toolTip(), u"Opened yesterday"_s);
    EXPECT_EQ(chips[1]->toolTip(), u"retry-drain"_s);
    EXPECT_EQ(chips[0]->y(), chips[1]->y());
    EXPECT_LT(chips[0]->x(), chips[1]->x());
    EXPECT_GT(chips[0]->y(), renderer->textLabel()->geometry().bottom());

    // Saving a picture doesn't create folders, so the folder has to exist first.
    QDir().mkpath(QStringLiteral(VELK_SCREENSHOTS));
    for (const Appearance appearance : {Appearance::light, Appearance::dark}) {
        host.setPalette(stockWidgetPalette(appearance));
        host.setAutoFillBackground(true);
        QCoreApplication::processEvents();
        const QString name = appearance == Appearance::light ? u"/richtext-light.png"_s : u"/richtext-dark.png"_s;
        ASSERT_TRUE(host.grab().save(QStringLiteral(VELK_SCREENSHOTS) + name));
    }
}

TEST(RichTextRenderer, NoReferencesNoChipRow)
{
    RichTextPart plain;
    plain.text = u"Quiet day."_s;
    const RichTextRenderer renderer({plain}, QFont());
    EXPECT_TRUE(renderer.findChildren<ReferenceChipButton*>().isEmpty());
    // The label alone: an empty chip row would still count as a second item.
    EXPECT_EQ(renderer.layout()->count(), 1);
}

} // namespace
} // namespace velk
