// "New Note from Selection" through the desktop's own opener: a fake xdg-open on PATH records what
// it was asked to open.
#include <Velk/Attention/RemindersCapture.h>
#include <Velk/Sessions/VelkTerminalView.h>

#include <support/TempHome.h>
#include <support/WaitUntil.h>

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QMenu>
#include <QTemporaryDir>
#include <QTest>
#include <QUrl>

#include <gtest/gtest.h>

using namespace Qt::StringLiterals;
using namespace velk;
using velk::test::waitUntil;

namespace {

QByteArray readAll(const QString& path)
{
    QFile file(path);
    return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
}

// Qt looks the desktop's opener up once per process and keeps its path, so one fake xdg-open serves
// every test; it writes its argument into the HOME of the test that runs.
void installFakeOpener()
{
    static QTemporaryDir bin;
    static const bool installed = [] {
        QFile opener(bin.filePath(u"xdg-open"_s));
        if (!opener.open(QIODevice::WriteOnly))
            return false;
        opener.write("#!/bin/sh\nprintf '%s' \"$1\" > \"$HOME/opened.txt\"\n");
        opener.close();
        opener.setPermissions(QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner);
        qputenv("PATH", bin.path().toLocal8Bit() + ':' + qgetenv("PATH"));
        return true;
    }();
    ASSERT_TRUE(installed);
}

// A temporary home and the desktop's capture with a fixed clock.
class NotesFixture {
public:
    NotesFixture()
    {
        installFakeOpener();
        RemindersCapture::Hooks hooks = RemindersCapture::desktopHooks();
        hooks.alert = [this](const QString& message, const QString&) { alerts.append(message); };
        hooks.now = [] { return QDateTime(QDate(2026, 12, 14), QTime(22, 5, 3)); };
        capture = std::make_unique<RemindersCapture>(hooks);
        SelectionCapture::setShared(capture.get());
    }
    ~NotesFixture() { SelectionCapture::setShared(nullptr); }

    QString opened() const { return QString::fromUtf8(readAll(home.filePath(u"opened.txt"_s))); }
    bool waitForOpened()
    {
        return waitUntil([&] { return !opened().isEmpty(); });
    }

    velk::test::TempHome home;
    QStringList alerts;
    std::unique_ptr<RemindersCapture> capture;
};

} // namespace

TEST(NotesCapture, TheNoteHoldsExactlyTheTextAndTheDesktopOpensIt)
{
    NotesFixture fixture;
    const QString text = u"  計画: デプロイ 🚀 完了\n\tsecond line, with a tab\r\n👩‍💻 last"_s;
    fixture.capture->addToNotes(text);

    ASSERT_TRUE(fixture.waitForOpened());
    const QString path = QUrl(fixture.opened()).toLocalFile();
    EXPECT_EQ(QFileInfo(path).dir().path(), fixture.home.filePath(u"Documents/Velk Notes"_s));
    EXPECT_EQ(QFileInfo(path).fileName(), u"Note 2026-12-14 22.05.03.md"_s);
    EXPECT_EQ(readAll(path), text.toUtf8());

    // A second note in the same second gets a file of its own.
    fixture.capture->addToNotes(u"other"_s);
    const QString second = fixture.home.filePath(u"Documents/Velk Notes/Note 2026-12-14 22.05.03 (2).md"_s);
    EXPECT_TRUE(waitUntil([&] { return QUrl(fixture.opened()).toLocalFile() == second; }));
    EXPECT_EQ(readAll(second), "other");
    EXPECT_EQ(readAll(path), text.toUtf8());
    EXPECT_TRUE(fixture.alerts.isEmpty());
}

TEST(NotesCapture, NewNoteFromSelectionTakesTheTerminalsSelectedText)
{
    NotesFixture fixture;
    VelkTerminalView view;
    view.resize(400, 200);
    view.show();
    const QByteArray shown = "メモ: デプロイ 🚀 完了";
    view.emulator().feed(shown);
    Q_EMIT view.terminal().outputProcessed(shown);
    // A triple click selects the line.
    const QPoint onText(static_cast<int>(view.painter().cellWidth()), view.painter().cellHeight() / 2);
    QTest::mouseDClick(&view, Qt::LeftButton, {}, onText);
    QTest::mouseClick(&view, Qt::LeftButton, {}, onText);
    const QString selected = view.selectedTextOrEmpty();
    ASSERT_EQ(selected, QString::fromUtf8(shown));

    std::unique_ptr<QMenu> menu(view.createContextMenu());
    menu->actions().at(3)->trigger();
    ASSERT_TRUE(fixture.waitForOpened());
    EXPECT_EQ(QString::fromUtf8(readAll(QUrl(fixture.opened()).toLocalFile())), selected);
}
