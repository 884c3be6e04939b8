// Both document panes in a real window beside a real terminal, in the light and the dark
// appearance, saved as pictures for a person to look at.
#include "../Windows/WindowFixture.h"

#include <Velk/App/AppCommands.h>
#include <Velk/AnswerSurface/GlassButton.h>
#include <Velk/App/VelkWindow.h>
#include <Velk/Browser/WebPage.h>
#include <Velk/Documents/DiagramController.h>
#include <Velk/Documents/DiagramPaneView.h>
#include <Velk/Documents/MarkdownController.h>
#include <Velk/Documents/MarkdownPaneView.h>
#include <Velk/Shell/StockWidgetPalette.h>
#include <Velk/WindowView/ContentView.h>
#include <Velk/WindowView/MarkdownSplitPane.h>
#include <Velk/WindowView/RightPaneSlot.h>
#include <Velk/WindowView/TerminalContainerView.h>

#include <support/WaitUntil.h>

#include <QApplication>
#include <QFile>
#include <QImage>
#include <QPainter>
#include <QPixmap>
#include <QTest>

#include <gtest/gtest.h>

#include <set>

using namespace Qt::StringLiterals;

namespace velk {
namespace {

// One heading, paragraph, numbered list, fenced code block and quote, so a single picture shows
// all of these kinds of block.
const QByteArray plan = R"(# Migration plan

The **session store** moves to the new format in three steps:

1. Read both formats.
2. Write the new one.
3. Drop the old reader.

```json
{"version": 2, "sessions": []}
```

> Ask before step 3.
)";

const auto flow = u"graph TD\n  A[Agent asks] --> B{Waiting?}\n  B -->|yes| C[Bring to user]\n  B -->|no| D[Keep watching]\n"_s;

// Each test in this class runs once per appearance; GetParam() picks both the palette and the
// picture's file name.
class DocumentPanesScreenshot : public ::testing::TestWithParam<Appearance>, public test::WindowFixture {
protected:
    // The window was built with store and commands, so it is deleted here in the body, before
    // members and base classes are destroyed. If something else has already deleted it, the
    // QPointer is null and the delete does nothing.
    ~DocumentPanesScreenshot() override { delete m_window.data(); }

    VelkWindow& openWindow()
    {
        // The palette belongs to the whole application and is set before the window exists, so the
        // widgets are created with it.
        QApplication::setPalette(stockWidgetPalette(GetParam()));
        m_window = new VelkWindow(WindowID::make(), store, commands, [](const WindowID&) {});
        m_window->resize(1200, 720);
        m_window->show();
        // EXPECT and not ASSERT: a fatal assertion returns without a value, which a function
        // returning a reference cannot do.
        EXPECT_TRUE(QTest::qWaitForWindowExposed(m_window));
        return *m_window;
    }
    static QString name() { return GetParam() == Appearance::dark ? u"dark"_s : u"light"_s; }
    // The web page draws outside the widget tree's own painting, so its picture is laid over the
    // window's where the page sits.
    static void save(QWidget& window, const QString& what, QWidget* page = nullptr)
    {
        QPixmap picture = window.grab();
        if (page) {
            QPainter painter(&picture);
            // mapTo() needs the window to be an ancestor of the page. It turns the page's top left
            // corner into window coordinates, so a page that starts at (600, 40) is painted at
            // (600, 40) of the picture.
            painter.drawPixmap(page->mapTo(&window, QPoint(0, 0)), page->grab());
        }
        // The pictures land beside the test program, for example document-panes-markdown-dark.png.
        picture.save(QCoreApplication::applicationDirPath() + u"/document-panes-"_s + what + u"-"_s + name()
                           + u".png"_s);
    }
    // Tells whether the page's document already holds a drawing. No page yet, no answer in time
    // and no svg element all count as false, so a caller can simply ask again.
    static bool pageDrew(DiagramController& controller)
    {
        WebPage* page = controller.page();
        if (!page)
            return false;
        // The callback shares ownership of the answer. If the wait below gives up first, a late
        // reply still writes into live memory and not into a stack frame that is gone.
        auto drawn = std::make_shared<std::optional<bool>>();
        page->runJavaScript(u"document.querySelector('#diagram svg') !== null"_s,
                            [drawn](const QVariant& value) { *drawn = value.toBool(); });
        test::waitUntil([&] { return drawn->has_value(); });
        return drawn->value_or(false);
    }

    AppCommands commands{WindowStore::shared(), {}};
    QPointer<VelkWindow> m_window;
};

TEST_P(DocumentPanesScreenshot, MarkdownAndDiagramBesideATerminal)
{
    VelkWindow& window = openWindow();
    // A session the window already has is used; a new terminal is opened only when there is none.
    TerminalSession& terminal = window.model().activeSession() ? *window.model().activeSession()
                                                               : window.model().newTerminal();
    // The shell has to be up before anything is typed; the carriage return in the next line is
    // what makes it run the command.
    ASSERT_TRUE(waitForShell(terminal));
    type(terminal, u"echo 'agent: plan written to plan.md'\r"_s);

    const QString planPath = home.filePath(u"plan.md"_s);
    write(planPath, plan);
    window.model().markdownController().open(QUrl::fromLocalFile(planPath));
    // Three waits in the order things appear: the blocks are filled, the pane around them shows,
    // then the view inside it does. The view is looked up only after the pane is visible.
    ASSERT_TRUE(test::waitUntil([&] { return !window.model().markdownController().blocks().isEmpty(); }));
    ASSERT_TRUE(test::waitUntil([&] { return window.contentView().markdownPane().isVisible(); }));
    auto* markdown = window.contentView().markdownPane().findChild<MarkdownPaneView*>();
    ASSERT_NE(markdown, nullptr);
    ASSERT_TRUE(test::waitUntil([&] { return markdown->isVisible(); }));
    save(window, u"markdown"_s);

    terminal.diagramController().show(flow);
    // Checked without a wait, so show() must hide the Markdown pane before it returns.
    EXPECT_FALSE(window.contentView().markdownPane().isVisible()) << "one side pane at a time";
    RightPaneSlot& slot = window.contentView().container(terminal.id())->rightPane();
    ASSERT_TRUE(test::waitUntil([&] { return slot.isVisible() && slot.diagramPane(); }));
    // The page has to load before it can draw, hence the longer limit. Until then pageDrew() keeps
    // answering false and is asked again.
    ASSERT_TRUE(test::waitUntil([&] { return pageDrew(terminal.diagramController()); }, std::chrono::seconds(30)));
    // The page shows its drawing a frame or two after it is in the document.
    const auto framed = [&] {
        // Samples every fourth pixel both ways, so an 800 by 600 image gives 200 * 150 = 30000
        // samples. A blank page has one colour; more than two means that something is drawn on it.
        const QImage image = terminal.diagramController().webView()->grab().toImage();
        std::set<QRgb> colours;
        for (int y = 0; y < image.height(); y += 4)
            for (int x = 0; x < image.width(); x += 4)
                colours.insert(image.pixel(x, y));
        return colours.size() > 2;
    };
    // Not fatal, so the picture is saved even when the drawing never shows, and a person can see
    // what was there.
    EXPECT_TRUE(test::waitUntil(framed));
    save(window, u"diagram"_s, terminal.diagramController().webView());

    // The pane's own close button takes it away, while its click is still being handled.
    QTest::mouseClick(&slot.diagramPane()->closeButton(), Qt::LeftButton);
    // The source must be gone as soon as the click returns, while the slot is given time to hide
    // and let go of the pane.
    EXPECT_EQ(terminal.diagramSource(), std::nullopt);
    EXPECT_TRUE(test::waitUntil([&] { return !slot.isVisible() && !slot.diagramPane(); }));
}

// The lambda's text ends the test's name, as in .../dark. These endings must be unique and hold
// only letters, digits and underscores.
INSTANTIATE_TEST_SUITE_P(Appearances, DocumentPanesScreenshot, ::testing::Values(Appearance::light, Appearance::dark),
                         [](const auto& info) { return info.param == Appearance::dark ? "dark" : "light"; });

} // namespace
} // namespace velk
