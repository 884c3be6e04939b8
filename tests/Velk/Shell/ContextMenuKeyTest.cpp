/*
 * Checks that Shift+F10 becomes one keyboard context menu request for the focused widget, while
 * near misses stay ordinary key presses. The fixture keeps a ContextMenuKey alive beside a shown
 * window, and no test calls it directly. Keys are sent to a recording widget, which keeps menu
 * requests and key presses in two lists, so each test can see which way a key went.
 */
#include <Velk/Shell/ContextMenuKey.h>

#include <support/WaitUntil.h>

#include <gtest/gtest.h>

#include <QContextMenuEvent>
#include <QLineEdit>
#include <QTest>
#include <QVBoxLayout>

namespace velk {
namespace {

// Records the menu requests that reach it; Shift+F10 must come as one from the keyboard.
class MenuTarget : public QWidget {
public:
    using QWidget::QWidget;
    QList<QContextMenuEvent::Reason> requests;
    QList<int> keys;
    // Takes every key over shortcuts, as the terminal does for its program.
    bool claimsKeys = false;

protected:
    bool event(QEvent* event) override
    {
        if (event->type() == QEvent::ShortcutOverride && claimsKeys) {
            // In Qt, accepting a ShortcutOverride means the widget wants the key itself, so it
            // then arrives as a normal key press instead of triggering a shortcut.
            event->accept();
            return true;
        }
        return QWidget::event(event);
    }
    void contextMenuEvent(QContextMenuEvent* event) override { requests.append(event->reason()); }
    void keyPressEvent(QKeyEvent* event) override
    {
        // The modifiers come as presses of their own.
        if (event->key() != Qt::Key_Shift && event->key() != Qt::Key_Control)
            keys.append(event->key());
    }
};

class ContextMenuKeyTest : public ::testing::Test {
protected:
    ContextMenuKeyTest()
    {
        auto* layout = new QVBoxLayout(&window);
        target = new MenuTarget(&window);
        target->setFocusPolicy(Qt::StrongFocus);
        layout->addWidget(target);
        other = new QLineEdit(&window);
        layout->addWidget(other);
        window.show();
        window.activateWindow();
        EXPECT_TRUE(QTest::qWaitForWindowActive(&window));
        target->setFocus();
        // Focus may arrive through later events, so the constructor waits for it before a test
        // sends keys.
        EXPECT_TRUE(test::waitUntil([this] { return target->hasFocus(); }));
    }

    // Declared before the window, so it exists before the widgets are built and outlives them:
    // members are destroyed in reverse order.
    ContextMenuKey key;
    QWidget window;
    MenuTarget* target = nullptr;
    QLineEdit* other = nullptr;
};

TEST_F(ContextMenuKeyTest, ShiftF10OpensTheFocusedControlsMenuOnceAndGoesNoFurther)
{
    QTest::keyClick(target, Qt::Key_F10, Qt::ShiftModifier);
    EXPECT_EQ(target->requests, QList{QContextMenuEvent::Keyboard});
    EXPECT_TRUE(target->keys.isEmpty()) << "the key itself is taken";
}

TEST_F(ContextMenuKeyTest, OtherKeysAndF10AloneStayKeys)
{
    QTest::keyClick(target, Qt::Key_F10);
    // The modifiers must match exactly: with Control added, F10 is recorded as a key although
    // Shift is held too.
    QTest::keyClick(target, Qt::Key_F10, Qt::ControlModifier | Qt::ShiftModifier);
    QTest::keyClick(target, Qt::Key_F9, Qt::ShiftModifier);
    EXPECT_TRUE(target->requests.isEmpty());
    EXPECT_EQ(target->keys, (QList<int>{Qt::Key_F10, Qt::Key_F10, Qt::Key_F9}));
}

TEST_F(ContextMenuKeyTest, AControlThatClaimsTheKeyGetsShiftF10AsAKey)
{
    target->claimsKeys = true;
    QTest::keyClick(target, Qt::Key_F10, Qt::ShiftModifier);
    EXPECT_TRUE(target->requests.isEmpty());
    EXPECT_EQ(target->keys, QList<int>{Qt::Key_F10});
}

} // namespace
} // namespace velk
