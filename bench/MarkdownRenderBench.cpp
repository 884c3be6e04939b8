// Renders a generated Markdown file of about 1 MB (headings, paragraphs with inline markup, nested and task
// lists, tables, Swift and JSON code) and prints how long parsing and rendering to the block model take,
// then how long the lazily built block list takes to show its first screen and to jump to the end.
// Run with QT_QPA_PLATFORM=offscreen or under an X server.

#include <Velk/Documents/MarkdownBlockList.h>
#include <VelkDocuments/MarkdownRenderer.h>

#include <QApplication>
#include <QElapsedTimer>
#include <QScrollBar>

#include <algorithm>
#include <cstdio>
#include <ctime>

using namespace velk;
using namespace velk::documents;

namespace {

constexpr qsizetype targetSize = 1024 * 1024;
constexpr int rounds = 5;

// One section of a plan as agents write them: a heading, prose with inline markup, a task list, a
// table and a code block, about 1 KB. `codeHeavy` adds a second code block to every section.
QByteArray section(int n, bool codeHeavy)
{
    const QByteArray number = QByteArray::number(n);
    QByteArray text = "## Step " + number + ": migrate the store\n\n"
        + "Agents write *plans* and **reports**; this is step " + number
        + " with `inline code`, a [link](https://example.com/" + number + ") and ~~old~~ text.\n"
        + "A soft break continues it, and it goes on long enough to wrap in a narrow pane, as real notes do.\n\n"
        + "The second paragraph explains why: the old store kept every record in one file, so a crash while "
        + "saving could lose all of them; the new one writes each record on its own and renames it into place.\n\n"
        + "- first item\n- [ ] open task " + number + "\n- [x] done task\n  1. nested step\n  2. another step\n\n"
        + "| Name | Count | State |\n| :--- | :---: | ----: |\n| alpha | " + number + " | ok |\n| beta | 2 | **late** |\n\n"
        + "> A quote about step " + number + ".\n\n";
    const QByteArray swift = "```swift\nfunc step" + number + "(count: Int) -> String {\n    if count > 1 { return \"many\" }\n"
        + "    return Formatter.describe(count)\n}\n```\n\n";
    const QByteArray json = "```json\n{\"step\": " + number + ", \"done\": false, \"tags\": [\"a\", \"b\"]}\n```\n\n";
    if (codeHeavy)
        return text + swift + json;
    return text + (n % 2 ? swift : json);
}

QByteArray document(bool codeHeavy)
{
    QByteArray text = "# Generated plan\n\n";
    for (int n = 1; text.size() < targetSize; ++n)
        text += section(n, codeHeavy);
    return text;
}

double threadCpuMilliseconds()
{
    timespec now{};
    clock_gettime(CLOCK_THREAD_CPUTIME_ID, &now);
    return double(now.tv_sec) * 1e3 + double(now.tv_nsec) / 1e6;
}

struct Timing {
    double wall = 1e12;
    // On a busy machine the wall time also counts the time other processes had the core.
    double cpu = 1e12;
};

// The best of several rounds of `work`; what it returns is destroyed after the clock stops.
template <class Work>
Timing best(Work work)
{
    Timing result;
    for (int i = 0; i < rounds; ++i) {
        QElapsedTimer timer;
        timer.start();
        const double cpuStart = threadCpuMilliseconds();
        const auto kept = work();
        result.cpu = std::min(result.cpu, threadCpuMilliseconds() - cpuStart);
        result.wall = std::min(result.wall, timer.nsecsElapsed() / 1e6);
    }
    return result;
}

struct Rendered {
    MarkdownDocument document;
    QList<MarkdownRenderer::Block> blocks;
};

Rendered render(const QByteArray& markdown)
{
    MarkdownDocument document = MarkdownDocument::parse(markdown);
    QList<MarkdownRenderer::Block> blocks = MarkdownRenderer::blocks(document);
    return Rendered{std::move(document), std::move(blocks)};
}

} // namespace

int main(int argc, char** argv)
{
    QApplication app(argc, argv);
    const QByteArray markdown = document(false);
    const QByteArray codeHeavy = document(true);

    QElapsedTimer grammars;
    grammars.start();
    MarkdownRenderer::sharedHighlighter();
    const double grammarMs = grammars.nsecsElapsed() / 1e6;

    const Timing parse = best([&] { return MarkdownDocument::parse(markdown); });
    const Timing rendering = best([&] { return render(markdown); });
    const Timing renderCodeHeavy = best([&] { return render(codeHeavy); });
    const QList<MarkdownRenderer::Block> blocks = render(markdown).blocks;
    const qsizetype blockCount = blocks.size();

    MarkdownBlockList list;
    list.resize(520, 900);
    list.show();
    // Fonts and the platform's first-use work, so the figures below are the list's own.
    list.setBlocks(blocks.mid(0, 5));
    list.setBlocks({});

    const auto measure = [](auto step) {
        QElapsedTimer timer;
        timer.start();
        const double cpuStart = threadCpuMilliseconds();
        step();
        return Timing{timer.nsecsElapsed() / 1e6, threadCpuMilliseconds() - cpuStart};
    };
    const Timing firstScreen = measure([&] { list.setBlocks(blocks); });
    const qsizetype builtFirst = list.builtBlockCount();
    const Timing jump = measure([&] { list.verticalScrollBar()->setValue(list.verticalScrollBar()->maximum()); });
    const qsizetype builtAfterJump = list.builtBlockCount();
    QList<MarkdownRenderer::Block> reloaded = render(markdown).blocks;
    const Timing reload = measure([&] { list.setBlocks(std::move(reloaded)); });

    std::printf("document: %lld bytes, %lld blocks\n", static_cast<long long>(markdown.size()),
                static_cast<long long>(blockCount));
    std::printf("grammars loaded once: %.1f ms\n", grammarMs);
    std::printf("parse (cmark-gfm): %.1f ms wall, %.1f ms CPU (best of %d)\n", parse.wall, parse.cpu, rounds);
    std::printf("parse + render to block model: %.1f ms wall, %.1f ms CPU (best of %d)\n", rendering.wall, rendering.cpu,
                rounds);
    std::printf("code-heavy document (%lld bytes, two code blocks a section): parse + render %.1f ms wall, %.1f ms CPU\n",
                static_cast<long long>(codeHeavy.size()), renderCodeHeavy.wall, renderCodeHeavy.cpu);
    std::printf("block list, first screen: %.1f ms wall, %.1f ms CPU (%lld blocks built)\n", firstScreen.wall,
                firstScreen.cpu, static_cast<long long>(builtFirst));
    std::printf("block list, jump to the end: %.1f ms wall, %.1f ms CPU (%lld blocks built)\n", jump.wall, jump.cpu,
                static_cast<long long>(builtAfterJump));
    std::printf("block list, the same blocks again after a reload: %.1f ms wall, %.1f ms CPU\n", reload.wall,
                reload.cpu);
    return 0;
}
