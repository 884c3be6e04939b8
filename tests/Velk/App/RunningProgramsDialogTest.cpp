#include <Velk/App/RunningProgramsDialog.h>

#include <gtest/gtest.h>

#include <QApplication>
#include <QLabel>
#include <QMessageBox>
#include <QTimer>

using namespace Qt::StringLiterals;
using namespace velk;

namespace {

struct Shown {
    int width = 0;
    int titleWidth = 0;
    bool textOnOneLine = false;
};

// Asks, and reads the dialog as it is shown before cancelling it.
Shown ask(CloseScope scope, const QStringList& programs)
{
    Shown shown;
    QTimer::singleShot(0, [&shown] {
        auto* box = qobject_cast<QMessageBox*>(QApplication::activeModalWidget());
        if (!box)
            return;
        QFont bold = box->font();
        bold.setBold(true);
        shown.width = box->width();
        shown.titleWidth = QFontMetrics(bold).horizontalAdvance(box->windowTitle());
        if (auto* text = box->findChild<QLabel*>(u"qt_msgbox_informativelabel"_s))
            shown.textOnOneLine = text->contentsRect().width() >= text->fontMetrics().horizontalAdvance(text->text());
        box->reject();
    });
    EXPECT_FALSE(askToCloseRunningPrograms(nullptr, scope, programs));
    return shown;
}

} // namespace

// Window managers put an icon and up to three buttons beside the title, about 100 pixels, and cut
// a title without that room. A short explanation reads on one line; a long list wraps rather than
// stretching the dialog across the screen.
TEST(RunningProgramsDialog, HoldsItsTitleBesideAFramesButtonsAndWrapsOnlyLongLists)
{
    for (const CloseScope scope : {CloseScope::tab, CloseScope::window, CloseScope::application}) {
        const Shown shown = ask(scope, {u"sleep"_s});
        SCOPED_TRACE(int(scope));
        EXPECT_GE(shown.width, shown.titleWidth + 100);
        EXPECT_TRUE(shown.textOnOneLine);
    }
    const Shown many = ask(CloseScope::application, {u"vim"_s, u"make"_s, u"claude"_s, u"npm"_s, u"cargo"_s, u"python3"_s});
    EXPECT_FALSE(many.textOnOneLine);
    EXPECT_LT(many.width, 600);
}
