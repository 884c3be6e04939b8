#include "BrowserSettingsModel.h"

#include <QSettings>

namespace velk {

bool BrowserSettingsModel::allowAgentReads() const
{
    const QVariant value = QSettings().value(QString::fromLatin1(allowAgentReadsKey));
    // The settings file keeps a Boolean as the text "true" or "false".
    if (value.typeId() == QMetaType::Bool || value.toString() == u"true" || value.toString() == u"false")
        return value.toBool();
    return true;
}

void BrowserSettingsModel::setAllowAgentReads(bool allow)
{
    QSettings().setValue(QString::fromLatin1(allowAgentReadsKey), allow);
}

} // namespace velk
