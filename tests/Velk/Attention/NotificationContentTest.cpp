/*
 * Fixes the text and buttons of a notification through tables of cases, with no server or terminal
 * involved. An AttentionSignal goes into composeContent, which returns a title, an optional
 * subtitle and a body; desktopBody then folds subtitle and body into the single text a desktop
 * shows, using the signal again to decide what would be a repeat. Buttons take a separate path:
 * categoryFor maps a kind or a whole signal to a category, and notificationActions turns that into
 * a list of keys and labels. Wording and cut-off lengths are compared exactly, so a changed string
 * in the product code must be changed here too.
 */
#include <Velk/Attention/NotificationCategory.h>
#include <Velk/Attention/NotificationContent.h>

#include <gtest/gtest.h>

using namespace Qt::StringLiterals;
using namespace velk;

namespace {

// Passed to composeContent explicitly, so the results do not depend on the account that runs the
// tests.
const QString home = u"/home/al"_s;

// The description is a fixed text that the expected bodies fall back on when a case has nothing
// more specific to show. Tests that need another description or a program context set it on the
// returned signal.
AttentionSignal signalOf(AttentionKind kind, const QString& triggerLine, std::optional<QString> question = std::nullopt,
                         QStringList options = {})
{
    AttentionSignal signal;
    signal.kind = kind;
    signal.triggerLine = triggerLine;
    signal.question = std::move(question);
    signal.options = std::move(options);
    signal.description = u"Waiting for input"_s;
    return signal;
}

// The count is in units, not in QChars: with a unit of several code points the string is longer
// than the count.
QString repeated(qsizetype count, const QString& unit = u"x"_s)
{
    return unit.repeated(count);
}

} // namespace

TEST(NotificationContent, TitleNamesTheProgramAndTheFolderOutsideHome)
{
    struct Case {
        const char* name;
        std::optional<QString> programContext;
        QString folder;
        QString title;
    };
    // Both the program and the folder can drop out. A context of three blanks is trimmed to
    // nothing, so the session title stands in; "~/" resolves to home and leaves no label, so only
    // "npm" remains. "/home/alice" begins with "/home/al", which is why home has to be matched as
    // a whole path and not as a string prefix.
    const Case cases[] = {
        {"program in a folder under home", u"npm"_s, u"/home/al/web"_s, u"npm · web"_s},
        {"home folder has no label", u"npm"_s, u"/home/al"_s, u"npm"_s},
        {"home folder written with a tilde and a slash", u"npm"_s, u"~/"_s, u"npm"_s},
        {"tilde expands", u"npm"_s, u"~/src/x"_s, u"npm · x"_s},
        {"folder elsewhere", std::nullopt, u"/srv/x/"_s, u"Terminal 2 · x"_s},
        {"blank program context gives the session title", u"   "_s, u"/tmp/x"_s, u"Terminal 2 · x"_s},
        {"no folder", u" make "_s, u""_s, u"make"_s},
        {"the root has no label", std::nullopt, u"/"_s, u"Terminal 2"_s},
        {"a home that is only a prefix is not home", std::nullopt, u"/home/alice"_s, u"Terminal 2 · alice"_s},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // The same kind and trigger line for each row, so only the program context and the folder
        // can change the title.
        AttentionSignal signal = signalOf(AttentionKind::yesNo, u"Go? [Y/n]"_s);
        signal.programContext = c.programContext;
        EXPECT_EQ(composeContent(u"Terminal 2"_s, c.folder, signal, home).title, c.title);
    }
}

TEST(NotificationContent, SubtitleAndBodyFollowTheKindOfQuestion)
{
    struct Case {
        const char* name;
        AttentionSignal signal;
        // No value means there is no subtitle at all; a missing body is an empty string instead.
        std::optional<QString> subtitle;
        QString body;
    };
    // The subtitle is the question if it has text, otherwise the trimmed trigger line. In the
    // first row the question "Proceed?" wins, yet the "[Y/n]" still comes from the trigger line.
    // "[Yes/no]" is normalised to "[Y/n]", while "(yes/no)" marks no default and falls to "[y/N]".
    const Case cases[] = {
        {"capital Y is the default", signalOf(AttentionKind::yesNo, u"Proceed? [Y/n]"_s, u"Proceed?"_s),
         u"Proceed?"_s, u"[Y/n]"_s},
        {"bracketed Yes/no", signalOf(AttentionKind::yesNo, u"Install? [Yes/no] "_s), u"Install? [Yes/no]"_s,
         u"[Y/n]"_s},
        {"small y", signalOf(AttentionKind::yesNo, u"Continue? [y/N]"_s), u"Continue? [y/N]"_s, u"[y/N]"_s},
        {"no bracket", signalOf(AttentionKind::yesNo, u"Continue? (yes/no)"_s), u"Continue? (yes/no)"_s,
         u"[y/N]"_s},
        {"password", signalOf(AttentionKind::password, u"Password:"_s), u"Password:"_s, u"Password requested"_s},
        {"a ping asks for no reply", signalOf(AttentionKind::confirmation, u"Deploy now"_s), u"Deploy now"_s, QString()},
        {"confirmation with options",
         signalOf(AttentionKind::confirmation, u"Deploy?"_s, std::nullopt, {u"Deploy"_s, u"Wait"_s}), u"Deploy?"_s,
         u"Options: Deploy, Wait"_s},
        {"menu", signalOf(AttentionKind::interactiveMenu, u"❯ a"_s, u"Pick one"_s, {u"a"_s, u"b"_s, u"c"_s}),
         u"Pick one"_s, u"Options: a, b, c"_s},
        {"menu without options", signalOf(AttentionKind::interactiveMenu, u"❯ a"_s, u"Pick one"_s), u"Pick one"_s,
         u"Waiting for input"_s},
        {"input repeats no trigger line that is the subtitle",
         signalOf(AttentionKind::generalInput, u"  branch name: "_s), u"branch name:"_s, u"Waiting for input"_s},
        {"input shows the trigger line under the question",
         signalOf(AttentionKind::generalInput, u"  branch> "_s, u"Which branch?"_s), u"Which branch?"_s,
         u"branch>"_s},
        {"error", signalOf(AttentionKind::processError, u"error: boom"_s, u"It failed"_s), u"It failed"_s,
         u"error: boom"_s},
        {"blank question and trigger", signalOf(AttentionKind::generalInput, u"  "_s, u" "_s), std::nullopt,
         u"Waiting for input"_s},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const NotificationContent content = composeContent(u"T"_s, home, c.signal, home);
        EXPECT_EQ(content.subtitle, c.subtitle);
        // An empty and a null QString compare equal, so the ping's row accepts either.
        EXPECT_EQ(content.body, c.body);
    }
}

TEST(NotificationContent, ADesktopBodyStatesTheQuestionOnceAndAddsOnlyNews)
{
    struct Case {
        const char* name;
        AttentionSignal signal;
        QString body;
    };
    // Question, trigger line and description all hold the same sentence; the expected body has it
    // once.
    AttentionSignal agent = signalOf(AttentionKind::generalInput, u"Deploy now?"_s, u"Deploy now?"_s);
    agent.description = u"Deploy now?"_s;
    // The description "Yes/No prompt" and the two options must both stay out of the body, because
    // the question already shows its choices.
    AttentionSignal detected = signalOf(AttentionKind::yesNo, u"Deploy? [y/N] "_s, u"Deploy? [y/N]"_s, {u"Yes"_s, u"No"_s});
    detected.description = u"Yes/No prompt"_s;
    // For such input composeContent puts the trigger line in the body, as the "branch>" row of the
    // previous test shows. Here the desktop text has to drop it.
    AttentionSignal fromModel = signalOf(AttentionKind::generalInput, u"$ ./deploy.sh --target prod"_s, u"Which region?"_s);
    fromModel.description = u"Which region?"_s;
    AttentionSignal notified = signalOf(AttentionKind::confirmation, u"Build finished"_s);
    notified.description = u"Build finished"_s;
    // Where something is added, it follows the question after a line break: "Go on?" and "[Y/n]"
    // give two lines. "Name:" gets the description below it because the description says something
    // the question does not.
    const Case cases[] = {
        {"an agent's question is said once", agent, u"Deploy now?"_s},
        {"a prompt that shows its default needs no hint", detected, u"Deploy? [y/N]"_s},
        {"a question without the default gets it", signalOf(AttentionKind::yesNo, u"[Y/n]"_s, u"Go on?"_s),
         u"Go on?\n[Y/n]"_s},
        {"the screen line under a model's question is left out", fromModel, u"Which region?"_s},
        {"a shell prompt says what it waits for", signalOf(AttentionKind::generalInput, u"Name:"_s, u"Name:"_s),
         u"Name:\nWaiting for input"_s},
        {"a menu lists its options", signalOf(AttentionKind::interactiveMenu, u"❯ a"_s, u"Pick one"_s, {u"a"_s, u"b"_s}),
         u"Pick one\nOptions: a, b"_s},
        {"a message is said alone", notified, u"Build finished"_s},
        {"a password prompt", signalOf(AttentionKind::password, u"Password:"_s, u"Password:"_s),
         u"Password:\nPassword requested"_s},
        {"without any question the hint is all", signalOf(AttentionKind::generalInput, u"  "_s, u" "_s),
         u"Waiting for input"_s},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const NotificationContent content = composeContent(u"T"_s, home, c.signal, home);
        EXPECT_EQ(desktopBody(content, c.signal), c.body);
    }
}

TEST(NotificationContent, LongTextsAreCutAt120CharactersCountingWhatTheEyeSees)
{
    // The limit covers the prefix too. It has 9 characters, so an option of 111 fills the line to
    // exactly 120 and stays whole.
    const QString prefix = u"Options: "_s;
    EXPECT_EQ(optionsLine({repeated(120 - prefix.size())}).size(), 120);
    // One character more, 112, makes 121 and forces a cut: 9 of prefix, 110 of the option and the
    // ellipsis are 120 again.
    EXPECT_EQ(optionsLine({repeated(121 - prefix.size())}), prefix + repeated(119 - prefix.size()) + u'…');

    // A family emoji is one character of several code points and is never split.
    const QString family = u"👨‍👩‍👧"_s;
    // Each family takes 8 UTF-16 units, so the line is 968 units long but only 121 visible
    // characters. A cut by units at 119 would keep 14 families and break the fifteenth.
    const QString line = repeated(121, family);
    // The question "Q" takes the subtitle, which leaves the long trigger line for the body.
    // Without it the line would become the subtitle and the body would be the description.
    const NotificationContent content =
        composeContent(u"T"_s, home, signalOf(AttentionKind::generalInput, line, u"Q"_s), home);
    EXPECT_EQ(content.body, repeated(119, family) + u'…');
}

TEST(NotificationCategory, ActionsFollowTheKindAndTheServer)
{
    struct Case {
        AttentionKind kind;
        bool inlineReply;
        QStringList actions;
    };
    // Keys and labels alternate in one flat list, as the freedesktop Notify call takes them.
    // "default" is the key for a click on the notification itself.
    const QStringList click{u"default"_s, u"Open"_s};
    // Buttons do not depend on the server's inline reply, but the reply field does: general input
    // without it is left with the click alone. A password gets only the click even where replies
    // are possible.
    const Case cases[] = {
        {AttentionKind::yesNo, true, click + QStringList{u"velk.action.yes"_s, u"Yes"_s, u"velk.action.no"_s, u"No"_s}},
        {AttentionKind::confirmation, false,
         click + QStringList{u"velk.action.confirm"_s, u"Confirm"_s, u"velk.action.cancel"_s, u"Cancel"_s}},
        {AttentionKind::password, true, click},
        {AttentionKind::generalInput, true, click + QStringList{u"inline-reply"_s, u"Reply"_s}},
        {AttentionKind::interactiveMenu, true, click + QStringList{u"inline-reply"_s, u"Reply"_s}},
        {AttentionKind::processError, true, click + QStringList{u"inline-reply"_s, u"Reply"_s}},
        {AttentionKind::generalInput, false, click},
    };
    for (const Case& c : cases) {
        // Both generalInput rows print the same number here; the expected lists in the failure
        // message tell them apart.
        SCOPED_TRACE(int(c.kind));
        EXPECT_EQ(notificationActions(categoryFor(c.kind), c.inlineReply), c.actions);
    }
    // A ping (no question, no options) only opens the terminal, whatever its kind and the server.
    AttentionSignal ping;
    // The kind alone would give Confirm and Cancel, as in the table. The overload that takes the
    // whole signal also looks at its question and options; a description does not count as either.
    ping.kind = AttentionKind::confirmation;
    ping.description = u"Build finished"_s;
    EXPECT_EQ(notificationActions(categoryFor(ping), true), click);
    // A single option is enough to make the same signal answerable, although it still has no
    // question.
    ping.options = {u"Deploy"_s};
    const QStringList confirmOrCancel{u"velk.action.confirm"_s, u"Confirm"_s, u"velk.action.cancel"_s, u"Cancel"_s};
    EXPECT_EQ(notificationActions(categoryFor(ping), true), click + confirmOrCancel);
}
