#include "AppearancePortal.h"

#include "Log.h"

#include <QDBusError>
#include <QDBusMessage>
#include <QDBusPendingCallWatcher>
#include <QDBusPendingReply>
#include <QDBusVariant>

using namespace Qt::StringLiterals;

namespace velk::platform {

namespace {

const QString portalService = u"org.freedesktop.portal.Desktop"_s;
const QString portalPath = u"/org/freedesktop/portal/desktop"_s;
const QString settingsInterface = u"org.freedesktop.portal.Settings"_s;
const QString appearanceNamespace = u"org.freedesktop.appearance"_s;
const QString colorSchemeKey = u"color-scheme"_s;

// Errors that say only that this desktop offers no colour scheme: no portal, or one without the
// setting. The palette then decides, as it does on most desktops; nothing is wrong.
bool meansNoColourScheme(const QDBusError& error)
{
    return error.type() == QDBusError::ServiceUnknown || error.name() == u"org.freedesktop.DBus.Error.NameHasNoOwner"
        || error.name() == u"org.freedesktop.portal.Error.NotFound";
}

// Read wraps the value in one more variant than SettingChanged does; unwrap however deep it is.
QVariant unwrapped(QVariant value)
{
    while (value.metaType() == QMetaType::fromType<QDBusVariant>())
        value = qvariant_cast<QDBusVariant>(value).variant();
    return value;
}

AppearancePortal::ColorScheme schemeFromValue(const QVariant& value)
{
    bool ok = false;
    const uint number = unwrapped(value).toUInt(&ok);
    if (!ok)
        return AppearancePortal::ColorScheme::noPreference;
    switch (number) {
    case 1:
        return AppearancePortal::ColorScheme::dark;
    case 2:
        return AppearancePortal::ColorScheme::light;
    default:
        return AppearancePortal::ColorScheme::noPreference;
    }
}

} // namespace

AppearancePortal::AppearancePortal(QDBusConnection bus, QObject* parent)
    : QObject(parent)
    , m_bus(std::move(bus))
{
    // The signal's value type must be known by name before the slot can be matched to it.
    qRegisterMetaType<QDBusVariant>();
    // Listen before asking, so a change made while the read is on its way is not lost.
    if (!m_bus.connect(portalService, portalPath, settingsInterface, u"SettingChanged"_s, this,
                       SLOT(onSettingChanged(QString,QString,QDBusVariant))))
        qCInfo(lcPlatform) << "cannot follow the desktop portal's colour scheme:" << m_bus.lastError().message();
    QDBusMessage read = QDBusMessage::createMethodCall(portalService, portalPath, settingsInterface, u"Read"_s);
    read << appearanceNamespace << colorSchemeKey;
    auto* watcher = new QDBusPendingCallWatcher(m_bus.asyncCall(read), this);
    connect(watcher, &QDBusPendingCallWatcher::finished, this, &AppearancePortal::onReadFinished);
}

void AppearancePortal::onReadFinished(QDBusPendingCallWatcher* watcher)
{
    watcher->deleteLater();
    const QDBusPendingReply<QDBusVariant> reply = *watcher;
    if (reply.isError()) {
        if (!meansNoColourScheme(reply.error()))
            qCInfo(lcPlatform) << "no colour scheme from the desktop portal:" << reply.error().message();
    }
    else if (!m_changedBeforeAnswer)
        setColorScheme(schemeFromValue(QVariant::fromValue(reply.value())));
    m_answered = true;
    Q_EMIT answered();
}

void AppearancePortal::onSettingChanged(const QString& settingsNamespace, const QString& key,
                                        const QDBusVariant& value)
{
    if (settingsNamespace != appearanceNamespace || key != colorSchemeKey)
        return;
    m_changedBeforeAnswer = !m_answered;
    setColorScheme(schemeFromValue(value.variant()));
}

void AppearancePortal::setColorScheme(ColorScheme scheme)
{
    if (scheme == m_colorScheme)
        return;
    m_colorScheme = scheme;
    Q_EMIT colorSchemeChanged(scheme);
}

} // namespace velk::platform
