// The compose table read ahead of the first keystroke, through Qt's own compose input context on a
// real display: only once a widget that takes text has the focus.
#include <Velk/Shell/ComposeTableWarmUp.h>

#include <support/LogCapture.h>
#include <support/WaitUntil.h>

#include <gtest/gtest.h>

#include <QApplication>
#include <QLineEdit>
#include <QLoggingCategory>
#include <QPushButton>
#include <QTest>
#include <QVBoxLayout>
#include <QWidget>

#include <algorithm>

using namespace Qt::StringLiterals;

namespace velk {
namespace {

// Qt's compose context logs the locale it reads the table for, once, as it reads it.
bool tableRead(const test::LogCapture& log)
{
    const QStringList lines = log.lines();
    return std::any_of(lines.cbegin(), lines.cend(),
                       [](const QString& line) { return line.startsWith(u"detected locale"_s); });
}

TEST(ComposeTableWarmUp, ReadsTheTableOnceATextFieldHasTheFocusWithoutAKeystroke)
{
    QLoggingCategory::setFilterRules(u"qt.xkb.compose.debug=true"_s);
    const test::LogCapture log("qt.xkb.compose");

    QWidget window;
    auto* layout = new QVBoxLayout(&window);
    auto* button = new QPushButton(u"Button"_s);
    auto* field = new QLineEdit;
    layout->addWidget(button);
    layout->addWidget(field);
    window.show();
    window.activateWindow();
    ASSERT_TRUE(QTest::qWaitForWindowActive(&window));
    button->setFocus();
    ASSERT_TRUE(test::waitUntil([&] { return QGuiApplication::focusObject() == button; }));

    warmUpComposeTable();
    QCoreApplication::processEvents();
    QCoreApplication::processEvents();
    EXPECT_FALSE(tableRead(log)) << "read while the focus takes no text";

    field->setFocus();
    EXPECT_TRUE(test::waitUntil([&] { return tableRead(log); })) << log.lines().join(u'\n').toStdString();
    EXPECT_TRUE(field->text().isEmpty());
    QLoggingCategory::setFilterRules({});
}

} // namespace
} // namespace velk
