/*
 * Runs one table row per scope through runningProgramsQuestion and compares the title, the text
 * and both button labels word for word.
 */
#include <Velk/App/RunningProgramsQuestion.h>

#include <gtest/gtest.h>

using namespace Qt::StringLiterals;
using namespace velk;

TEST(RunningProgramsQuestion, NamesWhatIsClosedAndEveryProgramItEnds)
{
    // The rows also cover how names are joined: one takes "is" and "ends it", two are joined by
    // "and", and three put a comma before that, as in "vim, make and claude".
    const struct {
        CloseScope scope;
        QStringList programs;
        QString title;
        QString text;
    } cases[] = {
        {CloseScope::tab, {u"sleep"_s}, u"Close this tab?"_s, u"sleep is still running. Closing ends it."_s},
        {CloseScope::window, {u"make"_s, u"claude"_s}, u"Close this window?"_s,
         u"make and claude are still running. Closing ends them."_s},
        {CloseScope::application, {u"vim"_s, u"make"_s, u"claude"_s}, u"Quit Velk?"_s,
         u"vim, make and claude are still running. Quitting ends them."_s},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.text.toStdString());
        const RunningProgramsQuestion question = runningProgramsQuestion(c.scope, c.programs);
        EXPECT_EQ(question.title, c.title);
        EXPECT_EQ(question.text, c.text);
        EXPECT_EQ(question.closeButton, u"Close"_s);
        EXPECT_EQ(question.cancelButton, u"Cancel"_s);
    }
}
