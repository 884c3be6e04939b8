/*
 * Checks a scrolling list of Markdown blocks through its widgets, its keyboard handling and its
 * accessibility tree. Text goes through render() into blocks, setBlocks() hands them to a list
 * that is already shown, and the tests then find labels by their words or walk the accessible
 * parts. Widgets are built only for blocks near the view, so a test that looks for a label makes
 * the list tall enough or scrolls first. The accessible parts cover every block, built or not.
 * Each test makes its own list; they share only the constant text and the helper functions.
 */
#include <Velk/Documents/MarkdownBlockList.h>
#include <Velk/Documents/StyledTextLabel.h>
#include <Velk/Shell/StockWidgetPalette.h>
#include <VelkDocuments/MarkdownRenderer.h>

#include <QAccessible>
#include <QApplication>
#include <QDir>
#include <QMouseEvent>
#include <QPointer>
#include <QPushButton>
#include <QScrollBar>
#include <QSignalSpy>
#include <QTest>
#include <QVBoxLayout>

#include <gtest/gtest.h>

#include <algorithm>
#include <functional>

using namespace Qt::StringLiterals;

namespace velk {
namespace {

using documents::MarkdownDocument;
using documents::MarkdownRenderer;

// Several tests depend on details of this text. The two spaces after "break and hard" make a hard
// line break and must survive any editor that trims lines. The table's three rows of three give
// the nine cells counted below, and the Swift function is the line too long for a narrow pane.
const QByteArray fixture = R"(# Release notes with *emphasis*

Soft line
break and hard  
break with ***x***, `inline code` and **a [link](https://example.com/a) inside**.

- one
- [ ] open task
- [x] done task
  1. nested
  2. second

0. zero
1. one

| Left | Centre | Right |
| :--- | :----: | ----: |
| a | `code` | ~~gone~~ |
| longer cell | 2 | three |

<div class="note">
<b>raw</b>
</div>

![alt text](picture.png) and [doc](notes/other.md)

```Swift
// A long line scrolls sideways instead of wrapping, however narrow the pane is.
func greet(name: String) -> String { if name.isEmpty { return "nobody" }; return Greeter.format(name) }
```

```json
{"key": "value", "count": 12, "ok": true}
```

> A quoted remark
> with a **bold** word.

---

Last paragraph.
)";

// Takes the same two steps for every test: parse the text into a document, then turn the document
// into the blocks setBlocks() accepts.
QList<MarkdownRenderer::Block> render(const QByteArray& markdown)
{
    return MarkdownRenderer::blocks(MarkdownDocument::parse(markdown));
}

QString screenshotPath(const QString& name)
{
    // Creates the folder and its missing parents; one that already exists is no error.
    QDir().mkpath(QStringLiteral(VELK_SCREENSHOTS));
    return QStringLiteral(VELK_SCREENSHOTS) + u"/"_s + name;
}

template <class T>
QList<T*> visibleChildren(QWidget* root)
{
    QList<T*> result;
    for (T* child : root->findChildren<T*>()) {
        if (child->isVisibleTo(root))
            result.append(child);
    }
    return result;
}

// Finds the first label whose text contains the words, at any depth below root. Only built blocks
// have labels, so null can mean that the block is out of view as well as that the words are
// nowhere. Words that also occur elsewhere need an ending that tells them apart, such as the space
// in "Paragraph 0 ".
StyledTextLabel* labelWithText(QWidget* root, const QString& text)
{
    for (StyledTextLabel* label : root->findChildren<StyledTextLabel*>()) {
        if (label->text().contains(text))
            return label;
    }
    return nullptr;
}

TEST(MarkdownBlockList, DrawsTheFixtureInLightAndDark)
{
    MarkdownBlockList list;
    // Tall enough for the whole fixture, so every block is built and the scroll bar has no range.
    // The two checks below hold this, as otherwise the pictures would miss the end of the
    // document.
    list.resize(560, 1500);
    list.show();
    list.setBlocks(render(fixture));
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&list));
    EXPECT_EQ(list.builtBlockCount(), list.blocks().size());
    EXPECT_EQ(list.verticalScrollBar()->maximum(), 0) << list.contentHeight();

    // Starts as a null image, so the first comparison passes by itself. The second sets dark
    // against light and fails if the new palette changes nothing.
    QImage previous;
    for (const Appearance appearance : {Appearance::light, Appearance::dark}) {
        list.setPalette(stockWidgetPalette(appearance));
        // Lets events posted by the palette change run before the picture is taken.
        QCoreApplication::processEvents();
        const QImage image = list.grab().toImage();
        const QString name = appearance == Appearance::light ? u"markdown-light.png"_s : u"markdown-dark.png"_s;
        ASSERT_TRUE(image.save(screenshotPath(name)));
        EXPECT_NE(image, previous);
        previous = image;
    }
}

// Code and prose get opposite treatment at the same width: code may grow past the viewport, while
// a paragraph has to fit it.
TEST(MarkdownBlockList, CodeKeepsItsLinesAndTextWraps)
{
    MarkdownBlockList list;
    list.resize(360, 1400);
    list.show();
    list.setBlocks(render(fixture));
    StyledTextLabel* code = labelWithText(list.viewport(), u"func greet"_s);
    // The source has a line end between "line" and "break"; finding the words with a space there
    // shows that a soft break joins the lines.
    StyledTextLabel* paragraph = labelWithText(list.viewport(), u"Soft line break"_s);
    ASSERT_TRUE(code && paragraph);
    // The widths are read without going back to the event loop, so setBlocks() must leave the
    // labels laid out.
    EXPECT_GT(code->width(), list.viewport()->width()) << "the long line is not wrapped";
    EXPECT_LE(paragraph->width(), list.viewport()->width());
    EXPECT_GT(paragraph->heightForWidth(120), paragraph->heightForWidth(1000)) << "the paragraph wraps";
    // Text that wraps gets taller as it gets narrower. An equal height at 120 and at 1000 means
    // the code breaks only at its own line ends.
    EXPECT_EQ(code->heightForWidth(120), code->heightForWidth(1000));
}

TEST(MarkdownBlockList, ClickOnALinkReportsItsTarget)
{
    MarkdownBlockList list;
    list.resize(560, 1400);
    list.show();
    list.setBlocks(render(fixture));
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&list));
    StyledTextLabel* label = labelWithText(list.viewport(), u"a link inside"_s);
    ASSERT_TRUE(label);
    QSignalSpy clicked(&list, &MarkdownBlockList::linkActivated);
    // Find a point over the link: the cursor turns into a pointing hand there. The move goes to
    // the label directly: QTest::mouseMove warps the X pointer, whose event arrives when it will.
    std::optional<QPoint> over;
    // Tries (2, 2), (6, 2), (10, 2) and so on, then rows 5, 8 and further down, until one point
    // lies over the link. The steps are small enough to hit a word of ordinary text size.
    for (int y = 2; y < label->height() && !over; y += 3) {
        for (int x = 2; x < label->width() && !over; x += 4) {
            // A move with no button held, so it counts as hovering and not as dragging.
            QMouseEvent hover(QEvent::MouseMove, QPointF(x, y), label->mapToGlobal(QPointF(x, y)), Qt::NoButton,
                Qt::NoButton, Qt::NoModifier);
            // sendEvent() returns only after the label has handled the move, so the cursor can be
            // read straight after it.
            QApplication::sendEvent(label, &hover);
            if (label->cursor().shape() == Qt::PointingHandCursor)
                over = QPoint(x, y);
        }
    }
    ASSERT_TRUE(over);
    QTest::mouseClick(label, Qt::LeftButton, {}, *over);
    ASSERT_EQ(clicked.size(), 1);
    EXPECT_EQ(clicked[0][0].toUrl(), QUrl(u"https://example.com/a"_s));
    // Text that is no link reports nothing.
    QTest::mouseClick(label, Qt::LeftButton, {}, QPoint(2, 2));
    // The count stays at one, because (2, 2) is at the paragraph's opening words, far from the
    // link.
    EXPECT_EQ(clicked.size(), 1);
}

// The blank line after each sentence makes it a paragraph of its own, so the count given is also
// the number of blocks. Numbering starts at 0: 2000 paragraphs end with "Paragraph 1999".
QByteArray longDocument(int paragraphs)
{
    QByteArray text;
    for (int i = 0; i < paragraphs; ++i)
        text += "Paragraph " + QByteArray::number(i) + " of a long document.\n\n";
    return text;
}

TEST(MarkdownBlockList, BuildsOnlyWhatScrollsIntoView)
{
    MarkdownBlockList list;
    list.resize(500, 400);
    list.show();
    list.setBlocks(render(longDocument(2000)));
    // Read right after setBlocks(), so the first screen must be built by then. A view 400 high has
    // to get by with fewer than 40 of the 2000 blocks.
    const qsizetype firstScreen = list.builtBlockCount();
    EXPECT_GT(firstScreen, 0);
    EXPECT_LT(firstScreen, 40);
    EXPECT_NE(labelWithText(list.viewport(), u"Paragraph 0 "_s), nullptr);

    list.verticalScrollBar()->setValue(list.verticalScrollBar()->maximum());
    // Jumping to the end may build another screenful but not the blocks jumped over. With 20 built
    // at first, the total must stay below 60. Whether the first ones are kept or dropped is left
    // open.
    EXPECT_LT(list.builtBlockCount(), firstScreen + 40);
    StyledTextLabel* last = labelWithText(list.viewport(), u"Paragraph 1999 "_s);
    ASSERT_TRUE(last);
    EXPECT_TRUE(last->isVisible());
    // isVisible() is true for a widget scrolled out of sight too, so its place is compared with
    // the viewport. This fails if the scroll range does not end where the last block does.
    EXPECT_TRUE(list.viewport()->rect().intersects(QRect(last->mapTo(list.viewport(), QPoint()), last->size())));
}

TEST(MarkdownBlockList, UnchangedBlocksKeepTheirWidgetsAcrossReloads)
{
    MarkdownBlockList list;
    list.resize(500, 800);
    list.show();
    list.setBlocks(render("# Title\n\nFirst.\n\nSecond.\n"));
    // Blocks are numbered from 0: the title, "First." and then "Second.", which is block 2.
    QWidget* title = list.blockWidget(0);
    const QPointer<QWidget> second = list.blockWidget(2);
    // The second paragraph's text changes in place; the lines above stay as they are.
    list.setBlocks(render("# Title\n\nFirst.\n\nSecond, edited.\n"));
    EXPECT_EQ(list.blockWidget(0), title);
    // The QPointer turns null when its widget is destroyed. No events run in between, so the
    // replaced widget has to be deleted within setBlocks() and not later.
    EXPECT_TRUE(second.isNull());
    EXPECT_NE(labelWithText(list.viewport(), u"Second, edited."_s), nullptr);
    // The full stop matters: "Second, edited." does not contain "Second.", so a match would be the
    // old label left behind.
    EXPECT_EQ(labelWithText(list.viewport(), u"Second."_s), nullptr);
}

// Each level adds its indentation, marker column and gap to those of the levels around it.
TEST(MarkdownBlockList, NestedListsIndentByTheirMarkerColumns)
{
    MarkdownBlockList list;
    list.resize(500, 400);
    list.show();
    list.setBlocks(render("1. outer\n   - inner\n"));
    QWidget* block = list.blockWidget(0);
    ASSERT_TRUE(block);
    // Lets any pending layout finish before positions are read.
    QCoreApplication::processEvents();
    // Gives a label's left edge measured from the block. It compares the whole text, since "1." or
    // a bullet could also be part of a longer one, and gives -1 when no label matches, which no
    // expected value equals.
    const auto left = [block](const QString& text) {
        StyledTextLabel* label = nullptr;
        for (StyledTextLabel* candidate : block->findChildren<StyledTextLabel*>()) {
            if (candidate->text() == text)
                label = candidate;
        }
        return label ? label->mapTo(block, QPoint()).x() : -1;
    };
    // The indentation is 16 per level and the gap 8; the number's column is 22 wide and the
    // bullet's 14. That puts "outer" at 46, the bullet at 62 and "inner" at 84.
    EXPECT_EQ(left(u"1."_s), 16);
    EXPECT_EQ(left(u"outer"_s), 16 + 22 + 8);
    EXPECT_EQ(left(u"•"_s), 16 + 22 + 8 + 16);
    EXPECT_EQ(left(u"inner"_s), 16 + 22 + 8 + 16 + 14 + 8);
}

// What a screen reader finds: every block, built or not, with its role and its words, readable
// through the text interface; the parts inside lists, tables and quotes under their block.
TEST(MarkdownBlockList, AScreenReaderReadsEveryBlockWithItsRoleAndWords)
{
    MarkdownBlockList list;
    // Only 120 high, so most of the fixture stays unbuilt. The assertion below makes sure of that;
    // without it the test could pass by reading widgets alone.
    list.resize(560, 120);
    list.show();
    list.setBlocks(render(fixture));
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&list));
    ASSERT_LT(list.builtBlockCount(), list.blocks().size()) << "the reading must not wait for widgets";

    QAccessibleInterface* document = QAccessible::queryAccessibleInterface(&list);
    ASSERT_TRUE(document);
    EXPECT_EQ(document->role(), QAccessible::Document);
    EXPECT_TRUE(list.focusPolicy() & Qt::TabFocus);
    // One child for each block, not for each widget.
    ASSERT_EQ(document->childCount(), list.blocks().size());

    // Reads the whole text through the text interface; a part without one reads as empty.
    const auto read = [](QAccessibleInterface* part) {
        QAccessibleTextInterface* text = part->textInterface();
        return text ? text->text(0, text->characterCount()) : QString();
    };
    // Depth first, each part as "role: words".
    QStringList parts;
    // A std::function, because the walk calls itself for each child and a plain lambda has no name
    // to call.
    std::function<void(QAccessibleInterface*)> walk = [&](QAccessibleInterface* part) {
        EXPECT_EQ(part->text(QAccessible::Name), read(part)) << "the name and the text say the same";
        // The role is written as a hexadecimal number and runs of white space become one space.
        // ListItem is 0x22 in Qt, so the second nested item becomes "22: 2. second".
        parts.append(QString::number(int(part->role()), 16) + u": "_s + read(part).simplified());
        for (int index = 0; index < part->childCount(); ++index) {
            // Parent and child must agree, and the same part has to come back as the same
            // interface, since pointers are compared.
            EXPECT_EQ(part->child(index)->parent(), part);
            walk(part->child(index));
        }
    };
    for (int index = 0; index < document->childCount(); ++index)
        walk(document->child(index));
    // Matches the whole entry, so both the role and the complete words must be right.
    const auto has = [&](QAccessible::Role role, const QString& words) {
        return parts.contains(QString::number(int(role), 16) + u": "_s + words);
    };
    EXPECT_TRUE(has(QAccessible::Heading, u"Release notes with emphasis"_s)) << parts.join(u'\n').toStdString();
    EXPECT_EQ(document->child(0)->text(QAccessible::Description), u"Heading level 1"_s);
    // The item's number belongs to its words, so a listener hears which step it is.
    EXPECT_TRUE(has(QAccessible::ListItem, u"2. second"_s)) << parts.join(u'\n').toStdString();
    EXPECT_TRUE(has(QAccessible::ColumnHeader, u"Centre"_s));
    EXPECT_TRUE(has(QAccessible::Cell, u"longer cell"_s));
    EXPECT_TRUE(has(QAccessible::Paragraph, u"A quoted remark with a bold word."_s));
    EXPECT_TRUE(has(QAccessible::Paragraph, u"Last paragraph."_s));
    // Looks for a piece of the text only, as the entry holds the whole code block run together on
    // one line.
    EXPECT_TRUE(std::any_of(parts.begin(), parts.end(), [](const QString& part) {
        return part.startsWith(QString::number(int(QAccessible::Section), 16)) && part.contains(u"func greet"_s);
    })) << "the code block's text";
    // The nested list is a list inside its item.
    EXPECT_TRUE(has(QAccessible::List, QString()));

    // New text: the reading follows.
    list.setBlocks(render("## Only this\n"));
    // The interface fetched at the start is used again, so it has to follow the list to its new
    // blocks. Parts taken from the old text are not touched after this.
    ASSERT_EQ(document->childCount(), 1);
    EXPECT_EQ(read(document->child(0)), u"Only this"_s);
    EXPECT_EQ(document->child(0)->text(QAccessible::Description), u"Heading level 2"_s);
}

// A document with a link in a paragraph, one in a list item and one in a table cell, far enough
// apart that the later ones start out of view.
QByteArray linkedDocument()
{
    // The 30 paragraphs push the list and the table below a window 320 high. One target is
    // relative and two are absolute, so both kinds are tried.
    return "Read [the guide](https://example.com/guide) first.\n\n" + longDocument(30)
        + "- plain item\n- item with [notes](notes/two.md)\n\n| Name | Where |\n| --- | --- |\n| x | [home](https://example.com/home) |\n";
}

TEST(MarkdownBlockList, TabGoesFromLinkToLinkAndReturnOpensTheOneItIsOn)
{
    QWidget window;
    auto* layout = new QVBoxLayout(&window);
    // The buttons give Tab somewhere to come from and somewhere to go. Tab follows the order of
    // creation, so the list has to be made between them.
    auto* before = new QPushButton(u"Before"_s, &window);
    auto* list = new MarkdownBlockList(&window);
    auto* after = new QPushButton(u"After"_s, &window);
    for (QWidget* widget : {static_cast<QWidget*>(before), static_cast<QWidget*>(list), static_cast<QWidget*>(after)})
        layout->addWidget(widget);
    window.resize(480, 320);
    window.show();
    list->setBlocks(render(linkedDocument()));
    window.activateWindow();
    // Widgets have keyboard focus only in an active window; without this wait the focus checks
    // would depend on timing.
    ASSERT_TRUE(QTest::qWaitForWindowActive(&window));
    before->setFocus(Qt::TabFocusReason);
    QSignalSpy opened(list, &MarkdownBlockList::linkActivated);
    QAccessibleInterface* document = QAccessible::queryAccessibleInterface(list);
    ASSERT_TRUE(document);

    // The key goes to whichever widget has the focus at that moment, so the same helper works on
    // the buttons and inside the list. Going back sends Backtab with Shift held, as a keyboard
    // does.
    const auto tab = [&](bool forward) {
        QTest::keyClick(QApplication::focusWidget(), forward ? Qt::Key_Tab : Qt::Key_Backtab,
                        forward ? Qt::NoModifier : Qt::ShiftModifier);
    };
    tab(true);
    ASSERT_TRUE(list->hasFocus());
    // -1 stands for no link: the document has the focus as a whole.
    EXPECT_EQ(list->focusedLink(), -1) << "Tab first lands on the document itself";
    ASSERT_EQ(list->linkCount(), 3);

    const QList<std::pair<QString, QUrl>> links{{u"the guide"_s, QUrl(u"https://example.com/guide"_s)},
                                                {u"notes"_s, QUrl(u"notes/two.md"_s)},
                                                {u"home"_s, QUrl(u"https://example.com/home"_s)}};
    // The links are expected in reading order, and each round begins with the focus one stop
    // before its link.
    for (qsizetype index = 0; index < links.size(); ++index) {
        SCOPED_TRACE(links[index].first.toStdString());
        tab(true);
        ASSERT_TRUE(list->hasFocus());
        EXPECT_EQ(list->focusedLink(), index);
        // A screen reader finds the keyboard on a link part named by its words, inside the view.
        QAccessibleInterface* focused = document->focusChild();
        ASSERT_TRUE(focused);
        EXPECT_EQ(focused->role(), QAccessible::Link);
        EXPECT_EQ(focused->text(QAccessible::Name), links[index].first);
        EXPECT_TRUE(focused->state().focused);
        EXPECT_TRUE(focused->state().focusable);
        // Accessible rectangles are in screen coordinates, so the viewport is converted to them as
        // well. The link must fit in it completely; touching the edge is not enough.
        const QRect shown(list->viewport()->mapToGlobal(QPoint()), list->viewport()->size());
        EXPECT_TRUE(shown.contains(focused->rect())) << "the link scrolls into view";
        window.grab().save(screenshotPath(u"markdown-link-%1.png"_s.arg(index)));
        QTest::keyClick(list, Qt::Key_Return);
        ASSERT_EQ(opened.size(), 1);
        // The target arrives as it was written: "notes/two.md" stays relative and is not resolved
        // by the list.
        EXPECT_EQ(opened.last()[0].toUrl(), links[index].second);
        // Pressed as a screen reader presses it, the link opens as well.
        ASSERT_TRUE(focused->actionInterface());
        focused->actionInterface()->doAction(QAccessibleActionInterface::pressAction());
        ASSERT_EQ(opened.size(), 2);
        EXPECT_EQ(opened.last()[0].toUrl(), links[index].second);
        // Emptied so that the counts of one and two hold for the next link, and so that the last
        // check of the test starts from nothing.
        opened.clear();
    }
    tab(true);
    EXPECT_TRUE(after->hasFocus()) << "after the last link Tab leaves the document";

    // Back: the last link first, then each one before it, the document, and out.
    tab(false);
    ASSERT_TRUE(list->hasFocus());
    // Coming in from behind lands on link 2, the last of three, and not on the document itself.
    EXPECT_EQ(list->focusedLink(), 2);
    // The document's own stop comes after link 0 on the way back, just as it came before link 0 on
    // the way in.
    for (const int expected : {1, 0, -1}) {
        tab(false);
        EXPECT_EQ(list->focusedLink(), expected);
    }
    tab(false);
    EXPECT_TRUE(before->hasFocus());
    // The focus is on the button now, so Return must not reach a link that was focused earlier.
    QTest::keyClick(before, Qt::Key_Return);
    EXPECT_TRUE(opened.isEmpty()) << "Return opens nothing when the keyboard is on no link";
}

TEST(MarkdownBlockList, ListItemsAndTableCellsStandWhereTheyAreDrawn)
{
    MarkdownBlockList list;
    list.resize(560, 1400);
    list.show();
    list.setBlocks(render(fixture));
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&list));
    QAccessibleInterface* document = QAccessible::queryAccessibleInterface(&list);
    ASSERT_TRUE(document);
    std::vector<QAccessibleInterface*> items;
    std::vector<QAccessibleInterface*> cells;
    // Gathers items and cells depth first, so a nested item comes right after the item that holds
    // it and cells follow each other along their rows.
    std::function<void(QAccessibleInterface*)> walk = [&](QAccessibleInterface* part) {
        if (part->role() == QAccessible::ListItem)
            items.push_back(part);
        if (part->role() == QAccessible::Cell || part->role() == QAccessible::ColumnHeader)
            cells.push_back(part);
        for (int index = 0; index < part->childCount(); ++index)
            walk(part->child(index));
    };
    for (int index = 0; index < document->childCount(); ++index)
        walk(document->child(index));
    ASSERT_GE(items.size(), 4u);
    // Three header cells and two rows of three.
    ASSERT_EQ(cells.size(), 9u);

    // Each part stands inside the block it belongs to, apart from the parts beside it.
    const auto topLevel = [&](QAccessibleInterface* part) {
        while (part->parent() != document)
            part = part->parent();
        return part;
    };
    for (const std::vector<QAccessibleInterface*>* parts : {&items, &cells}) {
        for (size_t index = 0; index < parts->size(); ++index) {
            QAccessibleInterface* part = (*parts)[index];
            const QRect rect = part->rect();
            SCOPED_TRACE(part->text(QAccessible::Name).toStdString());
            EXPECT_FALSE(rect.isEmpty());
            EXPECT_TRUE(topLevel(part)->rect().contains(rect));
            // Reporting the whole block's rectangle would pass the check above, so it is ruled out
            // separately.
            EXPECT_NE(rect, topLevel(part)->rect()) << "a part reports its own place, not its block's";
            // Siblings stand apart.
            if (index > 0 && (*parts)[index - 1]->parent() == part->parent()) {
                EXPECT_FALSE(rect.intersects((*parts)[index - 1]->rect()));
            }
        }
    }
    // The cell that says "longer cell" is where its words are drawn.
    StyledTextLabel* longer = labelWithText(list.viewport(), u"longer cell"_s);
    ASSERT_TRUE(longer);
    const auto cell = std::find_if(cells.begin(), cells.end(),
                                   [](QAccessibleInterface* part) { return part->text(QAccessible::Name) == u"longer cell"_s; });
    ASSERT_NE(cell, cells.end());
    // The rectangle must equal the label's in both place and size, in screen coordinates, which
    // ties what a screen reader is told to what is drawn.
    EXPECT_EQ((*cell)->rect(), QRect(longer->mapToGlobal(QPoint()), longer->size()));
}

} // namespace
} // namespace velk
