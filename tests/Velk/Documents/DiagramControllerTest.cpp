// The diagram pane on a real display: the bundled page draws with Mermaid in a real web view,
// from inline text and from files in temporary folders.
#include "../Windows/WindowFixture.h"

#include <Velk/AnswerSurface/GlassButton.h>
#include <Velk/Browser/WebPage.h>
#include <Velk/Documents/DiagramController.h>
#include <Velk/Documents/DiagramErrorStrip.h>
#include <Velk/Documents/DiagramPanePresenter.h>
#include <Velk/Documents/DiagramPaneView.h>
#include <Velk/Documents/MarkdownController.h>
#include <Velk/Documents/MiddleElidedLabel.h>
#include <Velk/Documents/ProgressSpinner.h>
#include <Velk/Browser/PageHaltNotice.h>

#include <support/RendererKill.h>
#include <support/WaitUntil.h>

#include <QLabel>

#include <QFile>
#include <QImage>
#include <QTemporaryDir>
#include <QTest>

#include <gtest/gtest.h>

#include <memory>
#include <set>

using namespace Qt::StringLiterals;

namespace velk {
namespace {

// The two diagrams share no label, so finding "Alpha" or "Gamma" in the drawing's text tells which
// one the page holds.
const auto firstDiagram = u"graph TD\n  A[Alpha] --> B[Beta]\n"_s;
const auto secondDiagram = u"graph LR\n  C[Gamma] --> D[Delta]\n"_s;

// Joins a real terminal session, its diagram controller and a pane that shows that controller.
// Tests act on the controller or on files, then check three places: the controller's state, the
// page's own document through scripts, and the pane's widgets and pixels.
class DiagramControllerTest : public ::testing::Test {
protected:
    DiagramControllerTest()
        : terminal(QUuid::createUuid(), u"Terminal"_s, dir.path())
        , pane(terminal, terminal.diagramController(), [this] { terminal.diagramController().close(); })
    {
        // The pane is on screen before any test body runs, because isVisible() on a child is false
        // while its window is hidden.
        pane.resize(420, 520);
        pane.show();
        EXPECT_TRUE(QTest::qWaitForWindowExposed(&pane));
    }

    DiagramController& controller() { return terminal.diagramController(); }
    QString path(const QString& name) const { return dir.filePath(name); }
    // Writes the bytes to a neighbouring file and renames it over the target. A watcher then sees
    // the old content or the new, never a half-written file. The rename also puts a different file
    // under the name, so a watch has to follow the path and not the file first opened.
    void replace(const QString& name, const QByteArray& bytes) const
    {
        QFile file(path(name + u".tmp"_s));
        ASSERT_TRUE(file.open(QIODevice::WriteOnly));
        file.write(bytes);
        file.close();
        // The C function is used because it replaces an existing target, which QFile::rename()
        // refuses to do.
        ASSERT_EQ(::rename(QFile::encodeName(path(name + u".tmp"_s)).constData(),
                           QFile::encodeName(path(name)).constData()),
                  0);
    }

    // What a script run in the page gives back, as text; empty without a page.
    QString pageText(const QString& script)
    {
        WebPage* page = controller().page();
        if (!page)
            return {};
        // Shared with the callback, which may still run after the wait below has timed out and
        // this function has returned. The outer optional tells "no answer yet" from an empty
        // answer; a timeout reads as an empty string.
        auto result = std::make_shared<std::optional<QString>>();
        page->runJavaScript(script, [result](const QVariant& value) { *result = value.toString(); });
        test::waitUntil([&] { return result->has_value(); });
        return result->value_or(QString());
    }
    // The text of the page's drawing; empty while there is none.
    QString drawnText()
    {
        return pageText(u"(() => { const svg = document.querySelector('#diagram svg');"
                        " return svg ? svg.textContent : ''; })()"_s);
    }
    // What the page says of a text it could not draw; empty while it shows none.
    QString failureText()
    {
        return pageText(u"document.body.classList.contains('failed')"
                        " ? document.getElementById('failure').textContent : ''"_s);
    }
    bool draws(const QString& text)
    {
        // Runs the script anew on each try. The long limit leaves time for a web view to start and
        // load its page before the first drawing.
        return test::waitUntil([&] { return drawnText().contains(text); }, std::chrono::seconds(30));
    }
    // Whether the pane's picture has more than a background: a blank page grabs as one colour.
    bool paneShowsADrawing()
    {
        // Uses webView() unchecked, so it may be called only while the controller has a page.
        const QImage image = controller().webView()->grab().toImage();
        std::set<QRgb> colours;
        for (int y = 0; y < image.height(); y += 4)
            for (int x = 0; x < image.width(); x += 4)
                colours.insert(image.pixel(x, y));
        return colours.size() > 2;
    }

    // The order of these members matters. The session fixture exists before the terminal and
    // outlives it, the folder is there when its path is handed to the terminal, and the pane,
    // which refers to the terminal and its controller, is destroyed first.
    test::SessionFixture sessions;
    QTemporaryDir dir;
    TerminalSession terminal;
    DiagramPaneView pane;
};

TEST_F(DiagramControllerTest, TextShownBeforeThePageLoadedIsDrawnOnceItHasTheNewestWinning)
{
    controller().show(firstDiagram);
    ASSERT_NE(controller().webView(), nullptr);
    // The page loads through the event loop, which has had no chance to run since show(). The
    // second text therefore arrives while the first is still waiting.
    EXPECT_FALSE(controller().isTemplateLoaded());
    controller().show(secondDiagram);
    EXPECT_EQ(terminal.diagramSource(), DiagramSource{DiagramSource::Inline{secondDiagram}});
    ASSERT_TRUE(draws(u"Gamma"_s));
    EXPECT_FALSE(drawnText().contains(u"Alpha"_s)) << "the older parked text is never drawn";
    EXPECT_TRUE(test::waitUntil([&] { return paneShowsADrawing(); }));
    EXPECT_EQ(pane.titleLabel().text(), u"graph"_s);
    // Text shown inline has no file behind it, so there is nothing to reveal.
    EXPECT_FALSE(pane.revealButton().isVisible());
    EXPECT_FALSE(pane.spinner().isVisible());
}

TEST_F(DiagramControllerTest, EditingTheWatchedFileRedrawsIt)
{
    replace(u"flow.mmd"_s, firstDiagram.toUtf8());
    controller().open(QUrl::fromLocalFile(path(u"flow.mmd"_s)));
    EXPECT_EQ(terminal.diagramSource(), DiagramSource{DiagramSource::File{QUrl::fromLocalFile(path(u"flow.mmd"_s))}});
    ASSERT_TRUE(draws(u"Alpha"_s));
    EXPECT_EQ(pane.titleLabel().text(), u"flow.mmd"_s);
    EXPECT_TRUE(pane.revealButton().isVisible());
    // No second open() follows: the redraw has to come from the watch on the file.
    replace(u"flow.mmd"_s, secondDiagram.toUtf8());
    EXPECT_TRUE(draws(u"Gamma"_s));
    EXPECT_EQ(controller().currentDSL(), secondDiagram);
}

TEST_F(DiagramControllerTest, APageWhoseRendererEndedSaysSoAndTheNextDrawingStartsANewOne)
{
    replace(u"flow.mmd"_s, firstDiagram.toUtf8());
    controller().open(QUrl::fromLocalFile(path(u"flow.mmd"_s)));
    ASSERT_TRUE(draws(u"Alpha"_s));
    // Where the drawing leaves the page empty, the card shows through.
    const auto backgroundShown = [&] {
        // Samples a point near the view's lower left corner, 6 pixels in and 6 up: in a view 400
        // high that is (6, 394), then mapped to the pane. The whole pane is grabbed because the
        // card lies behind the view and would be missing from a grab of the view alone. The view
        // is fetched on each call, so a replaced one is handled too.
        QWidget* view = controller().webView();
        const QPoint corner = view->mapTo(&pane, QPoint(6, view->height() - 6));
        return pane.grab().toImage().pixel(corner);
    };
    ASSERT_TRUE(test::waitUntil([&] { return paneShowsADrawing(); }));
    const QRgb cardBackground = backgroundShown();
    // White is what a web page paints by default, so another colour here shows that the card
    // really comes through.
    EXPECT_NE(cardBackground, QColor(Qt::white).rgb());
    // Ends the renderer and waits until both the controller and the notice have noticed. When no
    // renderer was killed it gives up at once, as there would be nothing to wait for.
    const auto stops = [&] {
        if (test::killRenderers() == 0)
            return false;
        return test::waitUntil([&] { return controller().pageStopped() && pane.stoppedNotice().isVisible(); });
    };

    EXPECT_EQ(pane.titleLabel().text(), u"flow.mmd"_s);
    ASSERT_TRUE(stops());
    EXPECT_EQ(pane.stoppedNotice().titleLabel().text(), u"The page stopped"_s);
    EXPECT_EQ(pane.titleLabel().text(), u"flow.mmd — stopped"_s) << "the header says so too";
    // A diagram pane has no address: Reload is all it offers.
    EXPECT_EQ(pane.stoppedNotice().detailLabel().text(), u"The process that drew the diagram ended. Reload to draw it again."_s);
    EXPECT_TRUE(pane.stoppedNotice().reloadButton().isVisible());
    EXPECT_FALSE(controller().webView()->isVisible()) << "the notice takes the dead page's place";
    // First way back: the file changes while the page is stopped, with no call to the controller.
    replace(u"flow.mmd"_s, secondDiagram.toUtf8());
    EXPECT_TRUE(draws(u"Gamma"_s)) << "the next edit draws on a new renderer";
    EXPECT_FALSE(pane.stoppedNotice().isVisible());
    EXPECT_EQ(pane.titleLabel().text(), u"flow.mmd"_s);
    EXPECT_TRUE(controller().webView()->isVisible());

    // Second way back: the file stays as it is, so the redraw must come from the text the
    // controller already holds.
    ASSERT_TRUE(stops());
    pane.stoppedNotice().reloadButton().click();
    EXPECT_TRUE(draws(u"Gamma"_s)) << "Reload draws the current text again";
    EXPECT_TRUE(test::waitUntil([&] { return backgroundShown() == cardBackground; }))
        << "the new renderer leaves the card's background showing: " << std::hex << backgroundShown()
        << " in place of " << cardBackground;

    // Third way back: new text replaces the file as the source.
    ASSERT_TRUE(stops());
    controller().show(firstDiagram);
    EXPECT_TRUE(draws(u"Alpha"_s)) << "so does text sent inline";
    EXPECT_FALSE(controller().pageStopped());
}

TEST_F(DiagramControllerTest, AFileThatIsNotUtf8ShowsTheStripOverTheLastDrawing)
{
    replace(u"flow.mmd"_s, firstDiagram.toUtf8());
    controller().open(QUrl::fromLocalFile(path(u"flow.mmd"_s)));
    ASSERT_TRUE(draws(u"Alpha"_s));
    // The byte E9 opens a three-byte sequence in UTF-8, but the next byte is "]", which can't
    // continue one. Decoding therefore fails, although the rest is a proper diagram.
    replace(u"flow.mmd"_s, "graph TD\n  A[Caf\xe9]\n");
    ASSERT_TRUE(test::waitUntil([&] { return controller().renderError().has_value(); }));
    EXPECT_EQ(controller().renderError(), u"The file isn't valid UTF-8 text."_s);
    EXPECT_TRUE(pane.errorStrip().isVisible());
    EXPECT_EQ(pane.errorStrip().text(), u"The file isn't valid UTF-8 text."_s);
    EXPECT_TRUE(drawnText().contains(u"Alpha"_s)) << "the last drawing stays";
    // The controller keeps the last text it could read, so the source and the drawing still match.
    EXPECT_EQ(controller().currentDSL(), firstDiagram);
    pane.grab().save(QCoreApplication::applicationDirPath() + u"/diagram-pane-error.png"_s);

    replace(u"flow.mmd"_s, secondDiagram.toUtf8());
    ASSERT_TRUE(draws(u"Gamma"_s));
    // A good read of the same file clears the error without a new open().
    EXPECT_EQ(controller().renderError(), std::nullopt);
    EXPECT_FALSE(pane.errorStrip().isVisible());
}

TEST_F(DiagramControllerTest, AFileThatFailsToParseShowsTheFailureInsteadOfTheDrawingBeforeIt)
{
    replace(u"flow.mmd"_s, firstDiagram.toUtf8());
    controller().open(QUrl::fromLocalFile(path(u"flow.mmd"_s)));
    ASSERT_TRUE(draws(u"Alpha"_s));
    ASSERT_TRUE(test::waitUntil([&] { return paneShowsADrawing(); }));
    // Kept for comparison with the pane's pixels after the failure.
    const QImage drawing = controller().webView()->grab().toImage();
    // This is valid UTF-8, so reading succeeds and the failure arises in the page. That is why the
    // test looks at failureText() and not at renderError().
    replace(u"broken.mmd"_s, "this is no diagram at all\n");
    controller().open(QUrl::fromLocalFile(path(u"broken.mmd"_s)));
    ASSERT_TRUE(test::waitUntil([&] { return !failureText().isEmpty(); }, std::chrono::seconds(30)));
    EXPECT_EQ(drawnText(), QString()) << "the other file's drawing is gone";
    EXPECT_EQ(pane.titleLabel().text(), u"broken.mmd"_s);
    // The page's document can change before the view has repainted, so the pixels get their own
    // wait.
    EXPECT_TRUE(test::waitUntil([&] { return controller().webView()->grab().toImage() != drawing; }))
        << "the pane no longer shows the drawing";
    pane.grab().save(QCoreApplication::applicationDirPath() + u"/diagram-pane-parse-failure.png"_s);

    // The watch stays on a file that failed to parse, and a good edit removes the failure text.
    replace(u"broken.mmd"_s, secondDiagram.toUtf8());
    ASSERT_TRUE(draws(u"Gamma"_s));
    EXPECT_EQ(failureText(), QString());
}

TEST_F(DiagramControllerTest, DevicesAndMissingFilesBlockNothing)
{
    // Reading /dev/zero never reaches an end, so the controller has to turn it down by its kind
    // and not by what it contains.
    controller().open(QUrl::fromLocalFile(u"/dev/zero"_s));
    EXPECT_TRUE(test::waitUntil([&] { return controller().renderError() == u"Not a regular file."_s; }));
    // A file that is not there yet: no error, nothing new drawn, and it is drawn once created.
    controller().open(QUrl::fromLocalFile(path(u"later.mmd"_s)));
    EXPECT_EQ(controller().renderError(), u"Not a regular file."_s) << "only a read clears or sets the error";
    // Creating the file is enough to have it read, and that first successful read also clears the
    // error left by the device.
    replace(u"later.mmd"_s, firstDiagram.toUtf8());
    EXPECT_TRUE(draws(u"Alpha"_s));
    EXPECT_EQ(controller().renderError(), std::nullopt);
}

TEST_F(DiagramControllerTest, CloseEmptiesThePaneAndAShowAfterItLoadsThePageAgain)
{
    controller().show(firstDiagram);
    ASSERT_TRUE(draws(u"Alpha"_s));
    controller().close();
    EXPECT_EQ(controller().webView(), nullptr);
    EXPECT_EQ(controller().currentDSL(), std::nullopt);
    EXPECT_FALSE(controller().isTemplateLoaded());
    EXPECT_EQ(terminal.diagramSource(), std::nullopt);
    // With no source the pane goes back to its progress state and an empty title.
    EXPECT_TRUE(pane.presenter().showsProgress());
    EXPECT_EQ(pane.titleLabel().text(), QString());

    controller().show(secondDiagram);
    // close() gave up the old page, so the text waits for a new one to load, as on first use.
    EXPECT_FALSE(controller().isTemplateLoaded());
    EXPECT_TRUE(draws(u"Gamma"_s));
}

// One side pane at a time: a terminal's diagram and its window's Markdown file close each other.
TEST(DiagramSidePaneRule, ADiagramAndTheWindowsMarkdownFileCloseEachOther)
{
    test::WindowFixture fixture;
    WindowSessionModel& window = fixture.makeWindow(false);
    WindowStore::shared().registerModel(window);
    TerminalSession& terminal = window.newTerminal();
    // This test writes no plan.md: what counts is the path the controller holds, not the file's
    // content.
    const QUrl plan = QUrl::fromLocalFile(fixture.home.filePath(u"plan.md"_s));
    window.markdownController().open(plan);
    terminal.diagramController().show(firstDiagram);
    // Checked with no wait in between, so the other pane must close within the call that opens
    // this one.
    EXPECT_EQ(window.markdownController().path(), std::nullopt);
    ASSERT_TRUE(terminal.diagramSource());

    // The same rule in the other direction, this time with a web view to give up.
    window.markdownController().open(plan);
    EXPECT_EQ(terminal.diagramSource(), std::nullopt);
    EXPECT_EQ(terminal.diagramController().webView(), nullptr);
    // The shared store outlives this test's fixture, so the model is taken out before the fixture
    // goes.
    WindowStore::shared().removeModel(window.id());
}

} // namespace
} // namespace velk
