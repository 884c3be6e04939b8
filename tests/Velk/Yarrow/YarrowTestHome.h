#pragma once

#include "../Detection/SettingsHome.h"

#include <VelkYarrow/YarrowCLIAuth.h>

#include <QDir>
#include <QFile>
#include <QJsonDocument>
#include <QJsonObject>
#include <QUuid>

#include <optional>

namespace velk::test {

// A temporary home with Velk's settings file and, on request, the Yarrow command-line tool's login file.
class YarrowTestHome : public SettingsHome {
public:
    // An absent API base leaves the member out of the file.
    void writeLogin(const QString& token, const std::optional<QString>& apiBase) const
    {
        QDir(path()).mkpath(QStringLiteral(".yarrow"));
        QJsonObject object{{QStringLiteral("token"), token}};
        if (apiBase)
            object.insert(QStringLiteral("api_base"), *apiBase);
        QFile file(yarrow::YarrowCLIAuth::filePath());
        if (file.open(QIODevice::WriteOnly | QIODevice::Truncate))
            file.write(QJsonDocument(object).toJson());
    }

    void removeLogin() const { QFile::remove(yarrow::YarrowCLIAuth::filePath()); }
};

// The body of an app list answer with one app per name; ids are fixed per name so tests can compare them.
inline QUuid appId(int index)
{
    return QUuid(QStringLiteral("0f8fad5b-d9cb-469f-a165-7086772895%1").arg(index, 2, 10, QLatin1Char('0')));
}

inline QByteArray appListBody(const QStringList& slugs)
{
    QByteArray body = "{\"apps\":[";
    for (int i = 0; i < slugs.size(); ++i) {
        if (i)
            body += ',';
        body += "{\"id\":\"" + appId(i).toString(QUuid::WithoutBraces).toUtf8() + "\",\"slug\":\"" + slugs[i].toUtf8()
                + "\",\"name\":\"" + slugs[i].toUpper().toUtf8() + "\"}";
    }
    return body + "]}";
}

} // namespace velk::test
