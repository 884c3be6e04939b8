// An agent's pointer menu kept at the bottom of its terminal while output arrives above it, as agent
// programs draw it (raw mode, cursor hidden, the menu cleared and drawn again under the new lines), under
// openbox on Xvfb with a notification server of the test's own on the bus of dbus-run-session.
#include "../Attention/FakeNotificationServer.h"
#include "../Windows/WindowFixture.h"

#include <Platform/DesktopNotifier.h>
#include <Velk/App/VelkWindow.h>
#include <Velk/App/WindowRaise.h>
#include <Velk/Attention/NotificationManager.h>
#include <Velk/Sessions/FrontSession.h>

#include <support/WindowManager.h>

#include <QDBusConnection>
#include <QScopeGuard>
#include <QWidget>
#include <QWindow>

#include <gtest/gtest.h>

#include <iostream>

using namespace Qt::StringLiterals;
using namespace velk;
using velk::test::FakeNotificationServer;
using velk::test::waitUntil;

namespace {

// Draws its menu, then every 0.5 s clears it, writes two lines of work and draws it again below them,
// each frame in one write, until a key picks a row: a digit, or Enter on the row the arrow keys moved the
// pointer to. Writes how many frames it drew to `frames` and the row it got to `chosen`.
QByteArray redrawingMenu()
{
    return uR"(import os, select, sys, tty
frames_file, chosen_file = sys.argv[1], sys.argv[2]
rows = ['PostgreSQL', 'SQLite', 'MongoDB']
tty.setraw(0)
def menu(at):
    lines = ['Which database should the new service use?']
    lines += [('\u276f ' if i == at else '  ') + f'{i + 1}. {name}' for i, name in enumerate(rows)]
    lines.append('Enter to select \u00b7 \u2191/\u2193 to navigate \u00b7 Esc to cancel')
    return ''.join(line + '\r\n' for line in lines)
height = len(rows) + 2
def put(text):
    os.write(1, text.encode())
at = 0
frame = 0
# Arrow keys move the pointer; a digit picks its row, Enter the pointer's.
def pick(keys):
    global at
    i = 0
    while i < len(keys):
        if keys[i:i + 3] in (b'\x1b[A', b'\x1bOA', b'\x1b[B', b'\x1bOB'):
            at = max(0, min(len(rows) - 1, at + (1 if keys[i + 2] == ord('B') else -1)))
            i += 3
        elif ord('1') <= keys[i] <= ord('3'):
            return keys[i] - ord('1')
        elif keys[i] == 13:
            return at
        else:
            i += 1
    return None
put('\x1b[?25l' + menu(at))
while True:
    if select.select([0], [], [], 0.5)[0]:
        picked = pick(os.read(0, 64))
        if picked is not None:
            break
        put(f'\x1b[{height}A\x1b[J' + menu(at))
        continue
    frame += 1
    put(f'\x1b[{height}A\x1b[J' + f'\u23fa Working, step {frame}\r\n  read {frame * 3} files\r\n' + menu(at))
    open(frames_file, 'w').write(str(frame))
put(f'\x1b[{height}A\x1b[J\x1b[?25h')
open(chosen_file, 'w').write(rows[picked])
put(f'chose-[{rows[picked]}]\r\n')
)"_s.toUtf8();
}

} // namespace

TEST(MenuRedrawnUnderOpenbox, AMenuDrawnAgainUnderNewOutputIsOneQuestionWithOneNotificationAndItsReplyPicksItsRow)
{
    velk::test::WindowFixture fixture;
    FakeNotificationServer server({u"actions"_s, u"body"_s, u"inline-reply"_s});
    ASSERT_TRUE(server.start());
    WindowSessionModel& model = fixture.makeWindow();
    TerminalSession& front = model.newTerminal();
    TerminalSession& agent = model.newTerminal();
    QWidget window;
    window.setProperty(VelkWindow::idProperty.data(), model.id().value.toString(QUuid::WithoutBraces).toUpper());
    window.resize(480, 320);
    window.show();
    ASSERT_TRUE(waitUntil([&] { return window.windowHandle() && window.windowHandle()->isExposed(); }));
    velk::test::WindowManager manager;
    ASSERT_TRUE(manager.isManaging());
    window.activateWindow();

    platform::DesktopNotifier notifier(QDBusConnection::sessionBus());
    NotificationManager notifications(&notifier, &fixture.store, &fixture.windows, &raiseWindow);
    NotificationManager::setShared(&notifications);
    const auto unset = qScopeGuard([] { NotificationManager::setShared(nullptr); });
    ASSERT_TRUE(fixture.waitForShell(front));
    ASSERT_TRUE(fixture.waitForShell(agent));
    // The user works in the other tab.
    FrontSession::setActiveSession(&front);
    QList<QUuid> raised;
    int withdrawn = 0;
    QObject::connect(&agent, &TerminalSession::attentionChanged, &agent, [&] {
        const std::optional<AttentionSignal>& signal = agent.attentionSignal();
        if (signal && !raised.contains(signal->id))
            raised.append(signal->id);
    });
    QObject::connect(&agent, &TerminalSession::attentionWithdrawn, &agent, [&] { ++withdrawn; });

    const QString program = fixture.home.filePath(u"agent.py"_s);
    const QString frames = fixture.home.filePath(u"frames"_s);
    const QString chosen = fixture.home.filePath(u"chosen"_s);
    fixture.write(program, redrawingMenu());
    fixture.type(agent, u"clear; /usr/bin/python3 %1 %2 %3\r"_s.arg(program, frames, chosen));
    ASSERT_TRUE(waitUntil([&] { return server.notified().size() == 1; }, std::chrono::seconds(30)));
    ASSERT_EQ(raised.size(), 1);
    EXPECT_EQ(agent.attentionSignal()->question, u"Which database should the new service use?"_s);

    // 20 s of frames, the menu a few lines lower each time.
    ASSERT_TRUE(waitUntil([&] { return fixture.read(frames).toInt() >= 40; }, std::chrono::seconds(60)));
    EXPECT_EQ(server.notified().size(), 1);
    EXPECT_TRUE(server.closedByCall().isEmpty());
    EXPECT_EQ(withdrawn, 0);
    EXPECT_EQ(raised.size(), 1);
    ASSERT_TRUE(agent.needsAttention());
    EXPECT_EQ(agent.attentionSignal()->id, raised.first());

    // Answered from the notification while the frames go on: the menu takes the row named.
    server.sendReplied(server.notified().first().id, u"2"_s);
    ASSERT_TRUE(waitUntil([&] { return !fixture.read(chosen).isEmpty(); }, std::chrono::seconds(30)))
        << agent.terminalView().visibleLines().join(u'\n').toStdString();
    EXPECT_EQ(fixture.read(chosen), "SQLite");
    EXPECT_TRUE(fixture.screenShows(agent, u"chose-[SQLite]"_s));
    EXPECT_FALSE(agent.needsAttention());
    EXPECT_EQ(withdrawn, 0);
    EXPECT_EQ(server.notified().size(), 1);
}
