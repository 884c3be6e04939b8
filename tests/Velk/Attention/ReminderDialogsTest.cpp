// The reminder's alert and date picker as the desktop shows them, read back from the display, in
// light and dark.
#include <Velk/Attention/RemindMeMenu.h>
#include <Velk/Attention/RemindersCapture.h>
#include <Velk/Attention/SessionRemindService.h>
#include <Velk/Sessions/TerminalSession.h>
#include <Velk/Shell/StockWidgetPalette.h>

#include <support/WaitUntil.h>

#include <QApplication>
#include <QDateTimeEdit>
#include <QDialog>
#include <QLabel>
#include <QMessageBox>
#include <QScreen>
#include <QSet>
#include <QTest>
#include <QTimer>

#include <gtest/gtest.h>

using namespace Qt::StringLiterals;
using namespace velk;
using velk::test::waitUntil;

namespace {

QString screenshotPath(const QString& name)
{
    return QCoreApplication::applicationDirPath() + u"/reminder-"_s + name + u".png"_s;
}

// How many colours the image holds: one for a window nobody painted.
qsizetype colourCount(const QImage& image)
{
    QSet<QRgb> colours;
    for (int y = 0; y < image.height(); y += 2)
        for (int x = 0; x < image.width(); x += 2)
            colours.insert(image.pixel(x, y));
    return colours.size();
}

// Runs the modal question that `show` opens; once it is on the display, reads it back from the
// screen, keeps what `inspect` says of the dialog, and answers it with Escape.
QImage screenOfModal(const std::function<void()>& show, const std::function<void(QWidget&)>& inspect)
{
    QImage shot;
    QTimer::singleShot(0, [&] {
        QWidget* dialog = nullptr;
        if (!waitUntil([&] { return (dialog = QApplication::activeModalWidget()) != nullptr; }))
            return;
        EXPECT_TRUE(QTest::qWaitForWindowExposed(dialog));
        // What the display holds, not what the widget would paint: shown means painted.
        waitUntil([&] {
            shot = dialog->screen()->grabWindow(dialog->winId()).toImage();
            return colourCount(shot) > 8;
        });
        inspect(*dialog);
        QTest::keyClick(dialog, Qt::Key_Escape);
    });
    show();
    return shot;
}

} // namespace

TEST(ReminderDialogs, TheAlertAndTheDatePickerArePaintedInLightAndDark)
{
    const QDateTime proposed = QDateTime::currentDateTime().addSecs(3600);
    for (const Appearance appearance : {Appearance::light, Appearance::dark}) {
        QApplication::setPalette(stockWidgetPalette(appearance));
        const QString name = appearance == Appearance::dark ? u"dark"_s : u"light"_s;
        SCOPED_TRACE(name.toStdString());

        QString alertText;
        const QImage alert = screenOfModal(
            [] {
                RemindersCapture::desktopHooks().alert(u"Reminders access required"_s,
                                                       u"Install or start evolution-data-server."_s);
            },
            [&](QWidget& dialog) {
                if (auto* box = qobject_cast<QMessageBox*>(&dialog))
                    alertText = box->text();
            });
        EXPECT_EQ(alertText, u"Reminders access required"_s);
        EXPECT_GT(colourCount(alert), 8);
        EXPECT_TRUE(alert.save(screenshotPath(u"alert-"_s + name)));

        std::optional<QDateTime> picked = QDateTime();
        QStringList labels;
        QDateTime shownDate;
        const QImage picker = screenOfModal(
            [&] { picked = SessionRemindService::desktopHooks().pickDate(proposed); },
            [&](QWidget& dialog) {
                for (const QLabel* label : dialog.findChildren<QLabel*>())
                    labels.append(label->text());
                if (const auto* edit = dialog.findChild<QDateTimeEdit*>()) {
                    shownDate = edit->dateTime();
                    EXPECT_EQ(edit->size(), QSize(280, 28));
                    // The focus arrives with the window manager's activation, later on a busy machine.
                    EXPECT_TRUE(waitUntil([&] { return edit->hasFocus() || QApplication::focusWidget() == edit; }));
                }
            });
        // Escape is "Cancel": nothing picked.
        EXPECT_EQ(picked, std::nullopt);
        EXPECT_EQ(labels, (QStringList{u"Remind me about this terminal…"_s, u"Pick when this reminder should fire."_s}));
        EXPECT_EQ(shownDate.toString(u"yyyy-MM-dd HH:mm"_s), proposed.toString(u"yyyy-MM-dd HH:mm"_s));
        EXPECT_GT(colourCount(picker), 8);
        EXPECT_TRUE(picker.save(screenshotPath(u"picker-"_s + name)));
    }
}

TEST(ReminderDialogs, TheTerminalsReminderMenuOffersThePresetsThenPickTime)
{
    TerminalSession terminal(QUuid::createUuid(), u"build"_s, u"/srv/app"_s);
    RemindMeMenu menu(terminal);
    EXPECT_EQ(menu.title(), u"Remind Me About This Later"_s);
    QStringList titles;
    for (const QAction* item : menu.actions())
        titles.append(item->isSeparator() ? u"—"_s : item->text());
    EXPECT_EQ(titles, (QStringList{u"In 1 Hour"_s, u"This Evening"_s, u"Tomorrow Morning"_s, u"Next Week"_s, u"—"_s,
                                   u"Pick Time…"_s}));
}
