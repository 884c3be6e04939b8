#pragma once

#include <VelkSupport/Expected.h>
#include <VelkSync/DecodeError.h>
#include <VelkSync/TabTint.h>

#include <QJsonObject>
#include <QString>
#include <QUrl>
#include <QUuid>

#include <optional>

namespace velk {

// A terminal tab to reopen at the next launch.
struct OpenTabRecord {
    QString cwd;
    std::optional<QUrl> paneURL;
    std::optional<double> paneWidth;

    friend bool operator==(const OpenTabRecord&, const OpenTabRecord&) = default;
};

// A standalone browser tab to reopen at the next launch.
struct BrowserRecord {
    QUuid id;
    std::optional<QUrl> url;
    QString title;
    std::optional<QString> customTitle;
    std::optional<QString> iconSymbolName;
    std::optional<sync::TabTint> tintColorID;

    friend bool operator==(const BrowserRecord&, const BrowserRecord&) = default;
};

// Absent values are left out; null and absent read the same.
QJsonObject toJson(const OpenTabRecord& record);
Expected<OpenTabRecord, sync::DecodeError> openTabRecordFromJson(const QJsonValue& value);
QJsonObject toJson(const BrowserRecord& record);
Expected<BrowserRecord, sync::DecodeError> browserRecordFromJson(const QJsonValue& value);

} // namespace velk
