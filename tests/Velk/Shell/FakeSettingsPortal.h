#pragma once

#include <QDBusVariant>
#include <QObject>

// org.freedesktop.portal.Settings as the desktop portal offers it, holding only the colour scheme:
// Read answers with the value wrapped in a second variant, as the portal does; setColorScheme
// announces the change with SettingChanged.
class FakeSettingsPortal : public QObject {
    Q_OBJECT
    Q_CLASSINFO("D-Bus Interface", "org.freedesktop.portal.Settings")

public:
    explicit FakeSettingsPortal(uint colorScheme)
        : m_colorScheme(colorScheme)
    {
    }

    void setColorScheme(uint colorScheme)
    {
        m_colorScheme = colorScheme;
        Q_EMIT SettingChanged(QStringLiteral("org.freedesktop.appearance"), QStringLiteral("color-scheme"),
                              QDBusVariant(colorScheme));
    }
    void announceOther(const QString& settingsNamespace, const QString& key, uint value)
    {
        Q_EMIT SettingChanged(settingsNamespace, key, QDBusVariant(value));
    }

public Q_SLOTS:
    QDBusVariant Read(const QString& settingsNamespace, const QString& key)
    {
        if (settingsNamespace != QStringLiteral("org.freedesktop.appearance") || key != QStringLiteral("color-scheme"))
            return QDBusVariant(QVariant::fromValue(QDBusVariant(0u)));
        return QDBusVariant(QVariant::fromValue(QDBusVariant(m_colorScheme)));
    }

Q_SIGNALS:
    void SettingChanged(const QString& settingsNamespace, const QString& key, const QDBusVariant& value);

private:
    uint m_colorScheme;
};
