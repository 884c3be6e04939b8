#pragma once

#include <Velk/Yarrow/Connection/YarrowTokenSource.h>

#include <QCoro/QCoroTask>
#include <QList>
#include <QObject>
#include <QString>
#include <QUuid>

#include <optional>

namespace velk {

class WindowStore;
class YarrowPreference;

namespace yarrow {
struct YarrowClientError;
}

// Everything the Yarrow settings pane shows and does, without widgets. Lasting state lives in
// YarrowPreference; this object keeps only the connection test's outcome and the token source as last
// read (read again when the pane shows, on "Re-check CLI" and when a pasted token is saved). A test
// that a newer one or the pane's closing superseded changes nothing, nor one whose credentials were
// replaced while it ran; a change of credentials drops what the last test found. Turning the integration off while the pane shows moves every window
// showing Updates, Plan or Changes to triage. GUI thread.
class YarrowSettingsModel : public QObject {
    Q_OBJECT
public:
    enum class Tone { secondary, faint, green, red };

    struct StatusRow {
        Tone tone;
        QString title;
        // The line under the title; monospaced when it is an address.
        std::optional<QString> detail;
        bool monospacedDetail = false;
        friend bool operator==(const StatusRow&, const StatusRow&) = default;
    };

    struct TestStatus {
        Tone tone;
        QString text;
        friend bool operator==(const TestStatus&, const TestStatus&) = default;
    };

    struct AppRow {
        QString name;
        QUuid id;
        friend bool operator==(const AppRow&, const AppRow&) = default;
    };

    static constexpr auto enableFooter =
        "Updates, Plan, and Changes come from your Yarrow apps. Turning this off hides them everywhere.";
    static constexpr auto recheckToolTip =
        "Velk reads ~/.yarrow/auth.json again whenever it changes. Click to read it now, after `yarrow login` or `yarrow logout` in another terminal.";
    static constexpr auto appFooter =
        "The Updates tab will show this app's digest by default. You can switch from the tab itself.";

    YarrowSettingsModel(YarrowPreference& preference, WindowStore& windows, QObject* parent = nullptr);

    YarrowPreference& preference() const { return m_preference; }

    // The pane came on screen: the token source is read again.
    void shown();
    // The pane went away: a running test no longer counts.
    void hidden();

    void setEnabled(bool on);

    const YarrowTokenSource& tokenSource() const { return m_source; }
    void recheckCLI();

    bool testing() const { return m_testing; }
    const std::optional<QString>& lastTestError() const { return m_lastTestError; }
    const std::optional<int>& lastTestAppCount() const { return m_lastTestAppCount; }
    bool testEnabled() const;
    void testConnection();

    StatusRow statusRow() const;
    TestStatus testStatus() const;

    QString tokenHeader() const;
    bool tokenFieldEnabled() const;
    QString tokenPlaceholder() const;
    // Words in backticks are commands.
    QString tokenFooter() const;
    // What the keyring holds, the empty text when nothing.
    QString pastedToken() const;
    // Stores the token on a worker thread, unless it is the one the keyring holds.
    void saveToken(const QString& text);
    bool savingToken() const { return m_savingToken; }
    // Why the last token given could not be stored; the field then keeps what was typed.
    const std::optional<QString>& tokenSaveError() const { return m_tokenSaveError; }

    bool showsAppPicker() const;
    QList<AppRow> appRows() const;
    std::optional<QUuid> selectedAppId() const;
    void chooseApp(const QUuid& id);

    // The text of a failed test for the client's error; `host` is the host the client talked to.
    static QString testErrorText(const yarrow::YarrowClientError& error, const QString& host);

Q_SIGNALS:
    // Any of the above may read differently.
    void changed();

private:
    void readTokenSource();
    void forgetTest();
    QCoro::Task<void> runTest(int run);
    void moveYarrowWindowsToTriage();

    YarrowPreference& m_preference;
    WindowStore& m_windows;
    YarrowTokenSource m_source;
    bool m_shown = false;
    // Counts tests; a newer one, or the pane's closing, ends the one before.
    int m_testRun = 0;
    bool m_testing = false;
    std::optional<QString> m_lastTestError;
    std::optional<int> m_lastTestAppCount;
    std::optional<QString> m_submittedToken;
    bool m_savingToken = false;
    std::optional<QString> m_tokenSaveError;
};

} // namespace velk
