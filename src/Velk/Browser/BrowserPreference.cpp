/*
 * Reads the setting from QSettings once at construction and serves it from memory from then on,
 * while an assignment updates memory, tells listeners and is written back.
 */
#include "BrowserPreference.h"

#include <QCoreApplication>
#include <QSettings>

using namespace Qt::StringLiterals;

namespace velk {

namespace {

// The settings file keeps a Boolean as the text "true" or "false"; anything else allows.
bool readAllowAgentReads()
{
    const QVariant stored = QSettings().value(QString::fromLatin1(BrowserPreference::allowAgentReadsKey));
    if (stored.typeId() == QMetaType::Bool)
        return stored.toBool();
    // The match is exact: "False" or "0" falls through to true, as a missing key does.
    if (stored.typeId() == QMetaType::QString && stored.toString() == u"false")
        return false;
    return true;
}

} // namespace

BrowserPreference::BrowserPreference(QObject* parent)
    : QObject(parent)
    , m_allowAgentReads(readAllowAgentReads())
{
}

BrowserPreference& BrowserPreference::shared()
{
    static auto* preference = new BrowserPreference(QCoreApplication::instance());
    return *preference;
}

void BrowserPreference::setAllowAgentReads(bool allow)
{
    const bool changed = allow != m_allowAgentReads;
    m_allowAgentReads = allow;
    // Listeners run before the write below, so they should take the value from the signal or the
    // getter, not from QSettings.
    if (changed)
        Q_EMIT allowAgentReadsChanged(allow);
    QSettings().setValue(QString::fromLatin1(allowAgentReadsKey), m_allowAgentReads);
}

} // namespace velk
