/*
 * Sets up the application's menu commands and carries each one out on whichever window is active
 * at the moment it is triggered. The constructor gives the actions their text, keys and tool tips,
 * connects them, and ends by working out which are enabled. Handlers look the active window's
 * model up afresh and do nothing when there is none; work that belongs to the application goes out
 * through optional hooks. Enabled states are only as fresh as the last refreshEnabled or
 * refreshClipboard call, so handlers check their target again instead of relying on them.
 */
#include "AppCommands.h"

#include "Log.h"

#include <Velk/Attention/ReminderPreset.h>
#include <Velk/Browser/BrowserSession.h>
#include <Velk/Attention/SelectionCapture.h>
#include <Velk/Sessions/TerminalSession.h>
#include <Velk/Sessions/VelkTerminalView.h>
#include <Velk/Shell/AppTheme.h>
#include <Velk/Windows/WindowSessionModel.h>
#include <Velk/Windows/WindowStore.h>

#include <QClipboard>
#include <QGuiApplication>
#include <QSettings>
#include <QTimer>

using namespace Qt::StringLiterals;

namespace velk {

namespace {

QString usualToolTip(const QAction& action)
{
    // Shown in menus and tool tips, so people learn the Linux keys.
    const QKeySequence keys = action.shortcut();
    // On Linux, Ctrl+Shift+N on "New Window" gives "New Window (Ctrl+Shift+N)"; an action without
    // keys, such as "Light", shows its text alone.
    return keys.isEmpty() ? action.text() : action.text() + u" ("_s + keys.toString(QKeySequence::NativeText) + u')';
}

void setUp(QAction& action, const QString& text, const QKeySequence& keys = {})
{
    action.setText(text);
    action.setShortcut(keys);
    // Comes last because usualToolTip reads the text and the shortcut set just above.
    action.setToolTip(usualToolTip(action));
}

// A disabled command's tool tip says what would make it work.
void setAvailable(QAction& action, bool enabled, const QString& reason)
{
    action.setEnabled(enabled);
    // Enabling builds the usual tip anew, so a reason shown while the command was disabled does
    // not linger.
    action.setToolTip(enabled ? usualToolTip(action) : reason);
}

// A modifier | key expression yields a QKeyCombination; this turns it into a sequence of that
// single chord.
QKeySequence keys(QKeyCombination combination)
{
    return QKeySequence(combination);
}

} // namespace

AppCommands::AppCommands(WindowStore& windows, Hooks hooks, QObject* parent)
    : QObject(parent)
    , m_windows(windows)
    , m_hooks(std::move(hooks))
{
    constexpr auto ctrlShift = Qt::ControlModifier | Qt::ShiftModifier;
    setUp(newWindow, u"New Window"_s, keys(ctrlShift | Qt::Key_N));
    setUp(newTerminal, u"New Terminal"_s, keys(ctrlShift | Qt::Key_T));
    setUp(newBrowserTab, u"New Browser Tab"_s, keys(ctrlShift | Qt::Key_B));
    setUp(showTriage, u"Show Triage"_s, keys(ctrlShift | Qt::Key_R));
    setUp(closeTab, u"Close Tab"_s, keys(ctrlShift | Qt::Key_W));
    setUp(nextTerminal, u"Next Terminal"_s, keys(Qt::ControlModifier | Qt::Key_PageDown));
    setUp(previousTerminal, u"Previous Terminal"_s, keys(Qt::ControlModifier | Qt::Key_PageUp));
    setUp(openLocation, u"Open Location"_s, keys(ctrlShift | Qt::Key_L));
    setUp(settings, u"Settings…"_s, keys(Qt::ControlModifier | Qt::Key_Comma));
    setUp(quit, u"Quit"_s, keys(ctrlShift | Qt::Key_Q));
    setUp(toggleTabOrientation, u"Toggle Tab Orientation"_s, keys(ctrlShift | Qt::Key_O));
    setUp(appearanceAuto, u"Auto (Default)"_s);
    setUp(appearanceLight, u"Light"_s);
    setUp(appearanceDark, u"Dark"_s);
    setUp(copy, u"Copy"_s, keys(ctrlShift | Qt::Key_C));
    setUp(paste, u"Paste"_s, keys(ctrlShift | Qt::Key_V));
    // The terminal takes these keys itself, and a text field has its own; the menu only shows them.
    copy.setShortcutContext(Qt::WidgetShortcut);
    paste.setShortcutContext(Qt::WidgetShortcut);
    setUp(newNoteFromSelection, u"New Note from Selection"_s, keys(ctrlShift | Qt::AltModifier | Qt::Key_N));
    setUp(remindInOneHour, u"In 1 Hour"_s);
    setUp(remindThisEvening, u"This Evening"_s);
    setUp(remindTomorrowMorning, u"Tomorrow Morning"_s);
    setUp(remindNextWeek, u"Next Week"_s);
    setUp(remindPickTime, u"Pick Time…"_s, keys(ctrlShift | Qt::AltModifier | Qt::Key_R));
    setUp(welcome, u"Welcome to Velk"_s);

    // A hook may be left empty: each is tested before the call, since calling an empty
    // std::function throws.
    connect(&newWindow, &QAction::triggered, this, [this] {
        if (m_hooks.openNewWindow)
            m_hooks.openNewWindow();
    });
    connect(&newTerminal, &QAction::triggered, this, [this] {
        if (WindowSessionModel* model = m_windows.activeWindowModel())
            model->newTerminal();
    });
    connect(&newBrowserTab, &QAction::triggered, this, [this] {
        if (WindowSessionModel* model = m_windows.activeWindowModel())
            model->newBrowserTab();
    });
    connect(&openLocation, &QAction::triggered, this, [this] {
        WindowSessionModel* model = m_windows.activeWindowModel();
        // Null both without an active window and when the view shown is not a browser tab; either
        // way the command does nothing.
        if (BrowserSession* browser = model ? model->activeBrowserSession() : nullptr)
            browser->requestAddressFocus();
    });
    connect(&showTriage, &QAction::triggered, this, [this] {
        if (WindowSessionModel* model = m_windows.activeWindowModel())
            model->setViewMode(ViewMode::triage());
    });
    connect(&closeTab, &QAction::triggered, this, &AppCommands::closeSelectedTab);
    connect(&nextTerminal, &QAction::triggered, this, [this] {
        if (WindowSessionModel* model = m_windows.activeWindowModel())
            model->selectNextTab();
    });
    connect(&previousTerminal, &QAction::triggered, this, [this] {
        if (WindowSessionModel* model = m_windows.activeWindowModel())
            model->selectPreviousTab();
    });
    connect(&settings, &QAction::triggered, this, [this] {
        if (m_hooks.openSettings)
            m_hooks.openSettings();
    });
    connect(&quit, &QAction::triggered, this, [this] {
        if (m_hooks.quit)
            m_hooks.quit();
    });
    connect(&toggleTabOrientation, &QAction::triggered, this, &AppCommands::toggleOrientation);
    connect(&welcome, &QAction::triggered, this, [this] {
        if (WindowSessionModel* model = m_windows.activeWindowModel())
            model->openWelcomeTab();
    });

    for (QAction* choice : {&appearanceAuto, &appearanceLight, &appearanceDark}) {
        choice->setCheckable(true);
        m_appearance.addAction(choice);
    }
    // Ticks the stored choice at start. setChecked emits toggled but not triggered, so this never
    // runs chooseTheme.
    showStoredTheme();
    connect(&appearanceAuto, &QAction::triggered, this, [this] { chooseTheme(AppTheme::auto_); });
    connect(&appearanceLight, &QAction::triggered, this, [this] { chooseTheme(AppTheme::light); });
    connect(&appearanceDark, &QAction::triggered, this, [this] { chooseTheme(AppTheme::dark); });

    connect(&copy, &QAction::triggered, this, [this] {
        if (TerminalSession* session = shownTerminal())
            session->terminalView().copy();
    });
    connect(&paste, &QAction::triggered, this, [this] {
        if (TerminalSession* session = shownTerminal())
            session->terminalView().paste();
    });
    connect(&newNoteFromSelection, &QAction::triggered, this, [this] {
        const QString text = captureSelection();
        // captureSelection has already beeped by now, so only the log line is left to do.
        if (text.isEmpty()) {
            qCInfo(lcApp) << "New Note from Selection: nothing is selected";
            return;
        }
        SelectionCapture::shared().addToNotes(text);
    });
    connect(&remindInOneHour, &QAction::triggered, this, [this] { remind(int(ReminderPreset::inOneHour)); });
    connect(&remindThisEvening, &QAction::triggered, this, [this] { remind(int(ReminderPreset::thisEvening)); });
    connect(&remindTomorrowMorning, &QAction::triggered, this, [this] { remind(int(ReminderPreset::tomorrowMorning)); });
    connect(&remindNextWeek, &QAction::triggered, this, [this] { remind(int(ReminderPreset::nextWeek)); });
    connect(&remindPickTime, &QAction::triggered, this, [this] { remind(int(ReminderPreset::pickTime)); });
    // Must follow every setUp call, which would otherwise overwrite the reasons given to disabled
    // commands with the usual tool tips.
    refreshEnabled();
}

bool AppCommands::selectionCommandsEnabled() const
{
    const WindowSessionModel* model = m_windows.activeWindowModel();
    const TerminalSession* session = model ? model->activeSession() : nullptr;
    // Reads only whether a selection exists; the text itself is fetched by captureSelection when a
    // command runs, and may be empty by then if the selection has gone.
    return session && session->hasSelection();
}

// Null when no window is active or when the active one has no active terminal session, so callers
// must check the result.
TerminalSession* AppCommands::shownTerminal() const
{
    const WindowSessionModel* model = m_windows.activeWindowModel();
    return model ? model->activeSession() : nullptr;
}

void AppCommands::refreshEnabled()
{
    const WindowSessionModel* model = m_windows.activeWindowModel();
    const bool terminal = shownTerminal() != nullptr;
    const bool selection = selectionCommandsEnabled();
    const QString selectFirst = u"Select text in a terminal first."_s;
    for (QAction* action : selectionCommands())
        setAvailable(*action, selection, selectFirst);
    setAvailable(copy, selection, selectFirst);
    // Paste needs both a terminal and clipboard text. With neither, the tip asks for a terminal
    // first; the clipboard is named only once a terminal is shown.
    setAvailable(paste, terminal && m_clipboardHasText,
                 terminal ? u"The clipboard holds no text to paste."_s : u"Show a terminal to paste into it."_s);

    // The test of model comes first because the later operands dereference it. A terminal, a
    // browser tab or an open welcome view counts as a tab; the triage view does not.
    const bool tab = model && (terminal || model->activeBrowserSession()
                               || (model->viewMode().kind == ViewMode::Kind::welcome && model->welcomeModel()));
    setAvailable(closeTab, tab, u"The view shown is not a tab."_s);
    setAvailable(openLocation, model && model->activeBrowserSession(), u"Show a browser tab to type an address."_s);
}

void AppCommands::refreshClipboard()
{
    // Looks at the explicit clipboard, not the mouse selection that X11 keeps apart. The answer is
    // remembered, so refreshEnabled can run often without asking the clipboard; call this one when
    // the clipboard changes.
    m_clipboardHasText = !QGuiApplication::clipboard()->text(QClipboard::Clipboard).isEmpty();
    refreshEnabled();
}

void AppCommands::closeSelectedTab()
{
    WindowSessionModel* model = m_windows.activeWindowModel();
    if (!model)
        return;
    // Tries the kinds of tab in turn and closes at most one. A terminal is closed by request,
    // through its session's id, while a browser tab is found by the id in the view mode.
    if (TerminalSession* session = model->activeSession())
        model->requestCloseTerminalTab(session->id());
    else if (model->activeBrowserSession())
        model->closeBrowserTab(model->viewMode().id);
    else if (model->viewMode().kind == ViewMode::Kind::welcome)
        model->closeWelcomeTab();
}

void AppCommands::toggleOrientation()
{
    WindowSessionModel* model = m_windows.activeWindowModel();
    if (!model)
        return;
    model->setVerticalTabs(!model->verticalTabs());
    // Saves the value read back from the model after the flip, so the setting matches what the
    // window holds.
    QSettings().setValue(WindowSessionModel::verticalTabsKey, model->verticalTabs());
}

void AppCommands::chooseTheme(AppTheme theme)
{
    // Stored before the other two steps: showStoredTheme reads the stored value back to move the
    // tick, and the hook runs when the new choice is already in place.
    storeAppTheme(theme);
    showStoredTheme();
    if (m_hooks.applyTheme)
        m_hooks.applyTheme();
}

void AppCommands::showStoredTheme()
{
    // Names each theme without a default, so a theme added later needs its own case here, or the
    // tick stays where it was.
    switch (storedAppTheme()) {
    case AppTheme::light:
        appearanceLight.setChecked(true);
        break;
    case AppTheme::dark:
        appearanceDark.setChecked(true);
        break;
    case AppTheme::auto_:
        appearanceAuto.setChecked(true);
        break;
    }
}

QString AppCommands::captureSelection() const
{
    // The window the user works in, for both the enabled state and the capture, so a command
    // enabled for one window never takes another window's selection.
    const WindowSessionModel* model = m_windows.activeWindowModel();
    const TerminalSession* session = model ? model->activeSession() : nullptr;
    const QString text = session ? session->terminalView().selectedTextOrEmpty() : QString();
    // Beeps for a missing window, a missing terminal and an empty selection alike, so callers just
    // return on empty text.
    if (text.isEmpty() && m_hooks.beep)
        m_hooks.beep();
    return text;
}

void AppCommands::remind(int preset)
{
    // Taken before the timer starts and copied into it, so a selection changed meanwhile does not
    // alter the reminder. With this object as the timer's context, the call is dropped if the
    // object is destroyed first.
    const QString text = captureSelection();
    if (text.isEmpty())
        return;
    // The reminder writer may ask for a date; the command itself returns at once.
    QTimer::singleShot(0, this, [text, preset] { SelectionCapture::shared().createReminder(text, ReminderPreset(preset)); });
}

// The commands that refreshEnabled switches together by the selection; one added here gets its
// enabled state and reason from that loop. The pointers are to members, so the list must not
// outlive this object.
QList<QAction*> AppCommands::selectionCommands()
{
    return {&newNoteFromSelection, &remindInOneHour, &remindThisEvening, &remindTomorrowMorning, &remindNextWeek,
            &remindPickTime};
}

} // namespace velk
