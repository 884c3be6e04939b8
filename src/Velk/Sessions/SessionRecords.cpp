#include "SessionRecords.h"

#include <QJsonValue>

using namespace Qt::StringLiterals;
using velk::sync::DecodeError;

namespace velk {

namespace {

DecodeError typeMismatch(const QString& key, const QString& expected)
{
    return {DecodeError::Kind::typeMismatch, key, u"expected "_s + expected};
}

Expected<std::optional<QString>, DecodeError> optionalString(const QJsonObject& object, const QString& key)
{
    const QJsonValue value = object.value(key);
    if (value.isUndefined() || value.isNull())
        return std::optional<QString>();
    if (!value.isString())
        return unexpected(typeMismatch(key, u"a string"_s));
    return std::optional<QString>(value.toString());
}

// An address that does not parse is left out rather than failing its record: the tab still
// reopens, without its page.
Expected<std::optional<QUrl>, DecodeError> optionalUrl(const QJsonObject& object, const QString& key)
{
    auto text = optionalString(object, key);
    if (!text)
        return unexpected(text.error());
    if (!*text || (*text)->isEmpty())
        return std::optional<QUrl>();
    // Taken as it reads back from the text it is saved as: Qt keeps some characters as given (a "#"
    // inside the fragment) that its encoded text spells otherwise, and would never compare equal.
    const QUrl url(QUrl(**text, QUrl::TolerantMode).toString(QUrl::FullyEncoded), QUrl::TolerantMode);
    // A page is reopened only from a whole URL; a relative one (a scheme that does not parse is one)
    // would not even read back the same from the text it is saved as.
    if (!url.isValid() || url.isRelative())
        return std::optional<QUrl>();
    return std::optional<QUrl>(url);
}

} // namespace

QJsonObject toJson(const OpenTabRecord& record)
{
    QJsonObject object{{u"cwd"_s, record.cwd}};
    if (record.paneURL)
        object.insert(u"paneURL"_s, record.paneURL->toString(QUrl::FullyEncoded));
    if (record.paneWidth)
        object.insert(u"paneWidth"_s, *record.paneWidth);
    return object;
}

Expected<OpenTabRecord, DecodeError> openTabRecordFromJson(const QJsonValue& value)
{
    auto object = sync::requireObject(value);
    if (!object)
        return unexpected(object.error());
    auto cwd = sync::requireString(*object, u"cwd"_s);
    if (!cwd)
        return unexpected(cwd.error());
    auto paneURL = optionalUrl(*object, u"paneURL"_s);
    if (!paneURL)
        return unexpected(paneURL.error());
    OpenTabRecord record{*cwd, *paneURL, std::nullopt};
    const QJsonValue width = object->value(u"paneWidth"_s);
    if (width.isDouble())
        record.paneWidth = width.toDouble();
    else if (!width.isUndefined() && !width.isNull())
        return unexpected(typeMismatch(u"paneWidth"_s, u"a number"_s));
    return record;
}

QJsonObject toJson(const BrowserRecord& record)
{
    QJsonObject object{{u"id"_s, record.id.toString(QUuid::WithoutBraces).toUpper()}, {u"title"_s, record.title}};
    if (record.url)
        object.insert(u"url"_s, record.url->toString(QUrl::FullyEncoded));
    if (record.customTitle)
        object.insert(u"customTitle"_s, *record.customTitle);
    if (record.iconSymbolName)
        object.insert(u"iconSymbolName"_s, *record.iconSymbolName);
    if (record.tintColorID)
        object.insert(u"tintColorID"_s, sync::toString(*record.tintColorID));
    return object;
}

Expected<BrowserRecord, DecodeError> browserRecordFromJson(const QJsonValue& value)
{
    auto object = sync::requireObject(value);
    if (!object)
        return unexpected(object.error());
    auto idText = sync::requireString(*object, u"id"_s);
    if (!idText)
        return unexpected(idText.error());
    const QUuid id = QUuid::fromString(*idText);
    if (id.isNull())
        return unexpected(DecodeError{DecodeError::Kind::dataCorrupted, u"id"_s, u"not a UUID"_s});
    auto title = sync::requireString(*object, u"title"_s);
    if (!title)
        return unexpected(title.error());
    auto url = optionalUrl(*object, u"url"_s);
    auto customTitle = optionalString(*object, u"customTitle"_s);
    auto icon = optionalString(*object, u"iconSymbolName"_s);
    auto tintText = optionalString(*object, u"tintColorID"_s);
    if (!url)
        return unexpected(url.error());
    if (!customTitle)
        return unexpected(customTitle.error());
    if (!icon)
        return unexpected(icon.error());
    if (!tintText)
        return unexpected(tintText.error());
    std::optional<sync::TabTint> tint;
    if (*tintText) {
        tint = sync::tabTintFromString(**tintText);
        if (!tint)
            return unexpected(DecodeError{DecodeError::Kind::dataCorrupted, u"tintColorID"_s, u"unknown tint"_s});
    }
    return BrowserRecord{id, *url, *title, *customTitle, *icon, tint};
}

} // namespace velk
