#pragma once

#include <QDBusConnection>
#include <QObject>

class QDBusPendingCallWatcher;
class QDBusVariant;

namespace velk::platform {

// The colour scheme the desktop prefers, as the XDG desktop portal's settings tell it: read once
// when made, then kept current by the portal's change signal. Without a portal on the bus the
// scheme stays `noPreference`. GUI thread.
class AppearancePortal : public QObject {
    Q_OBJECT

public:
    enum class ColorScheme { noPreference, dark, light };

    explicit AppearancePortal(QDBusConnection bus = QDBusConnection::sessionBus(), QObject* parent = nullptr);

    ColorScheme colorScheme() const { return m_colorScheme; }
    // True once the portal has answered the first read, with a value or an error.
    bool hasAnswered() const { return m_answered; }

Q_SIGNALS:
    void colorSchemeChanged(velk::platform::AppearancePortal::ColorScheme scheme);
    void answered();

private Q_SLOTS:
    void onSettingChanged(const QString& settingsNamespace, const QString& key, const QDBusVariant& value);

private:
    void onReadFinished(QDBusPendingCallWatcher* watcher);
    void setColorScheme(ColorScheme scheme);

    QDBusConnection m_bus;
    ColorScheme m_colorScheme = ColorScheme::noPreference;
    bool m_answered = false;
    bool m_changedBeforeAnswer = false;
};

} // namespace velk::platform
