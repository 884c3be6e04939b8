/*
 * Turns the JSON bytes of one request into a VelkAskRequest or into the first error met, and
 * interprets the request's free-form text on demand. A broken document or a missing "v" or "id"
 * returns at once; other failures are collected in one OptionalReader, which keeps the first of
 * them while reading goes on. The request is handed out only when that reader holds no error, so a
 * half-filled one never leaves the decoder. The accessors look at the stored text later, where an
 * unfamiliar word leads to a default or to none instead of failing the request.
 */
#include "VelkAskRequest.h"

#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QJsonParseError>
#include <QRegularExpression>

#include <algorithm>
#include <cmath>
#include <limits>

using namespace Qt::StringLiterals;

namespace velk {

namespace {

using sync::DecodeError;

// Counted in UTF-16 units, which for an accepted id is also its length in characters and in UTF-8
// bytes, since only ASCII passes.
constexpr qsizetype maxRequestIdLength = 128;
// Integers beyond this lose precision as JSON doubles; no request needs them.
constexpr double largestExactInteger = 9007199254740992.0;

// An empty key stands for the document as a whole, as when its top level is an array.
DecodeError typeMismatch(const QString& key, const QString& expected)
{
    return DecodeError{DecodeError::Kind::typeMismatch, key, expected};
}

// Each reader leaves `target` empty for an absent or null key and fails on any other type.
class OptionalReader {
public:
    // Keeps a reference, not a copy: the object has to outlive the reader.
    explicit OptionalReader(const QJsonObject& object)
        : m_object(object)
    {
    }

    // The first failure only, so the order in which keys are read decides which one is reported.
    std::optional<DecodeError> error;

    void string(const QString& key, std::optional<QString>& target)
    {
        if (const QJsonValue value = present(key); !value.isUndefined()) {
            if (value.isString())
                target = value.toString();
            else
                fail(typeMismatch(key, u"a string"_s));
        }
    }

    void boolean(const QString& key, std::optional<bool>& target)
    {
        if (const QJsonValue value = present(key); !value.isUndefined()) {
            if (value.isBool())
                target = value.toBool();
            else
                fail(typeMismatch(key, u"a Boolean"_s));
        }
    }

    void integer(const QString& key, std::optional<qint64>& target)
    {
        if (const QJsonValue value = present(key); !value.isUndefined()) {
            // On failure integerValue has already recorded the error, so there is nothing left to
            // do here.
            if (auto number = integerValue(key, value))
                target = *number;
        }
    }

    void strings(const QString& key, std::optional<QStringList>& target)
    {
        const QJsonValue value = present(key);
        if (value.isUndefined())
            return;
        if (!value.isArray()) {
            fail(typeMismatch(key, u"an array of strings"_s));
            return;
        }
        // Filled apart from the target, so that ["a", 1] leaves it empty instead of holding just
        // "a". An empty array does set the target, to an empty list, which differs from an absent
        // key.
        QStringList list;
        for (const QJsonValue element : value.toArray()) {
            if (!element.isString()) {
                fail(typeMismatch(key, u"an array of strings"_s));
                return;
            }
            list.append(element.toString());
        }
        target = list;
    }

    std::optional<qint64> integerValue(const QString& key, const QJsonValue& value)
    {
        const double number = value.toDouble();
        if (!value.isDouble() || std::trunc(number) != number || std::fabs(number) > largestExactInteger) {
            fail(typeMismatch(key, u"an integer"_s));
            return std::nullopt;
        }
        return static_cast<qint64>(number);
    }

    void fail(DecodeError decodeError)
    {
        if (!error)
            error = std::move(decodeError);
    }

private:
    // Undefined for an absent key and for null alike.
    QJsonValue present(const QString& key) const
    {
        const QJsonValue value = m_object.value(key);
        return value.isNull() ? QJsonValue(QJsonValue::Undefined) : value;
    }

    const QJsonObject& m_object;
};

bool isRequestIdCharacter(QChar c)
{
    // Spelled out as ASCII ranges because QChar::isLetterOrNumber would also let letters such as é
    // through.
    return (c >= u'a' && c <= u'z') || (c >= u'A' && c <= u'Z') || (c >= u'0' && c <= u'9') || c == u'.'
        || c == u'_' || c == u'-';
}

} // namespace

bool isValidRequestId(QStringView id)
{
    // The empty case needs its own test, as all_of is true for an empty range.
    if (id.isEmpty() || id.size() > maxRequestIdLength || id.startsWith(u'.'))
        return false;
    return std::all_of(id.begin(), id.end(), isRequestIdCharacter);
}

std::optional<qint32> askerPid(QStringView requestId)
{
    // Compiled once and reused. "req-4711-x" gives 4711, while "req-0-x", "req-007-x" and "req-12"
    // do not match: no leading zero, and the dash after the digits is required.
    static const QRegularExpression form(u"^req-([1-9][0-9]{0,9})-"_s);
    const QRegularExpressionMatch match = form.match(requestId.toString());
    if (!match.hasMatch())
        return std::nullopt;
    const qint64 pid = match.capturedView(1).toLongLong();
    // Ten digits can go up to 9999999999, past the qint32 maximum of 2147483647, so the number is
    // parsed in 64 bits and compared before it is narrowed.
    if (pid > std::numeric_limits<qint32>::max())
        return std::nullopt;
    return qint32(pid);
}

QString VelkAskRequest::operation() const
{
    return op ? op->toLower() : u"ask"_s;
}

AttentionKind VelkAskRequest::attentionKind() const
{
    // An absent kind becomes an empty string, which equals none of the spellings and so ends at
    // generalInput; "Yes_No" is lowered to "yes_no" and gives yesNo.
    const QString lowered = kind.value_or(QString()).toLower();
    if (lowered == u"yesno" || lowered == u"yes_no" || lowered == u"yn")
        return AttentionKind::yesNo;
    if (lowered == u"confirmation" || lowered == u"confirm")
        return AttentionKind::confirmation;
    if (lowered == u"interactivemenu" || lowered == u"menu" || lowered == u"select")
        return AttentionKind::interactiveMenu;
    if (lowered == u"processerror" || lowered == u"error")
        return AttentionKind::processError;
    return AttentionKind::generalInput;
}

std::optional<detect::AgentKind> VelkAskRequest::agentKind() const
{
    if (!agent)
        return std::nullopt;
    return detect::agentKindFromString(agent->toLower());
}

SessionPin VelkAskRequest::requestedPin() const
{
    if (!pin)
        return SessionPin::auto_;
    return sessionPinFromString(*pin).value_or(SessionPin::auto_);
}

bool VelkAskRequest::isPaneRequest() const
{
    // The dot is part of each prefix: "MD.open" counts once lowered, "browse" alone or "browser.x"
    // does not. An absent op reads as "ask" and gives false.
    const QString lowered = operation();
    return lowered.startsWith(u"browse.") || lowered.startsWith(u"md.") || lowered.startsWith(u"diagram.");
}

Expected<VelkAskRequest, sync::DecodeError> velkAskRequestFromJson(const QByteArray& json)
{
    QJsonParseError parseError;
    const QJsonDocument document = QJsonDocument::fromJson(json, &parseError);
    if (parseError.error != QJsonParseError::NoError)
        return unexpected(DecodeError{DecodeError::Kind::dataCorrupted, {}, parseError.errorString()});
    if (!document.isObject())
        return unexpected(typeMismatch({}, u"an object"_s));
    const QJsonObject object = document.object();

    VelkAskRequest request;
    OptionalReader read(object);

    const QJsonValue version = object.value(u"v"_s);
    if (version.isUndefined() || version.isNull())
        return unexpected(DecodeError{DecodeError::Kind::keyNotFound, u"v"_s, {}});
    // A "v" of the wrong type is only recorded, so a missing "id" further down is reported in its
    // place.
    if (auto number = read.integerValue(u"v"_s, version))
        request.v = *number;

    const QJsonValue id = object.value(u"id"_s);
    if (id.isUndefined() || id.isNull())
        return unexpected(DecodeError{DecodeError::Kind::keyNotFound, u"id"_s, {}});
    // Recorded rather than returned, which lets an earlier error on "v" win. The id is stored only
    // in the branch where it has passed the check.
    if (!id.isString())
        read.fail(typeMismatch(u"id"_s, u"a string"_s));
    else if (!isValidRequestId(id.toString()))
        read.fail(DecodeError{DecodeError::Kind::dataCorrupted, u"id"_s, u"not usable as a file name"_s});
    else
        request.id = id.toString();

    // From here on the order matters only for the error: {"url": 2, "kind": 1} reports "kind",
    // because it is read first.
    read.string(u"kind"_s, request.kind);
    read.string(u"program"_s, request.program);
    read.string(u"question"_s, request.question);
    read.strings(u"options"_s, request.options);
    read.string(u"urgency"_s, request.urgency);
    read.integer(u"expires_s"_s, request.expiresS);
    read.string(u"session"_s, request.session);
    read.string(u"op"_s, request.op);
    read.string(u"url"_s, request.url);
    read.string(u"field"_s, request.field);
    read.string(u"js"_s, request.js);
    read.string(u"selector"_s, request.selector);
    read.boolean(u"fresh"_s, request.fresh);
    read.string(u"path"_s, request.path);
    read.string(u"dsl"_s, request.dsl);
    read.string(u"mode"_s, request.mode);
    read.string(u"llm"_s, request.llm);
    read.string(u"cli"_s, request.cli);
    read.string(u"pin"_s, request.pin);
    read.string(u"agent"_s, request.agent);
    read.string(u"title"_s, request.title);
    read.string(u"icon"_s, request.icon);
    read.string(u"color"_s, request.color);
    read.boolean(u"reset"_s, request.reset);
    read.string(u"token"_s, request.token);

    // The one place where recorded failures take effect; a new key has to be read above it.
    if (read.error)
        return unexpected(*read.error);
    return request;
}

} // namespace velk
