/*
 * Adds the source of a terminal's policy to the policy's own JSON, in both directions. The writers
 * extend what the policy's writers produce and the reader runs the policy's reader first, so a
 * change to the policy's form carries over here, and an error in the policy is reported before one
 * in the source.
 */
#include "MonitoringStateEnvelope.h"

using namespace Qt::StringLiterals;

namespace velk::sync {

QString toString(MonitoringPolicySource source)
{
    switch (source) {
    case MonitoringPolicySource::default_:
        return u"default"_s;
    case MonitoringPolicySource::override:
        return u"override"_s;
    }
    return {};
}

std::optional<MonitoringPolicySource> monitoringPolicySourceFromString(QStringView text)
{
    for (MonitoringPolicySource source : allMonitoringPolicySources) {
        if (text == toString(source))
            return source;
    }
    return std::nullopt;
}

QJsonObject toJson(const MonitoringStateEnvelope& envelope)
{
    QJsonObject object = toJson(envelope.policy);
    object.insert(u"source"_s, toString(envelope.source));
    return object;
}

QByteArray toCompactJson(const MonitoringStateEnvelope& envelope)
{
    QByteArray text = toCompactJson(envelope.policy);
    // For example, {"mode":"off","llm":false,"cli":false} loses its last character and then gains
    // ,"source":"override"}. This relies on the policy's text ending in the brace with nothing
    // after it.
    text.chop(1); // the policy's closing brace; "source" goes inside the same object
    text.append(",\"source\":\"");
    text.append(toString(envelope.source).toLatin1());
    text.append("\"}");
    return text;
}

Expected<MonitoringStateEnvelope, DecodeError> monitoringStateEnvelopeFromJson(const QJsonValue& value)
{
    const auto policy = monitoringPolicyFromJson(value);
    if (!policy)
        return unexpected(policy.error());
    // The policy reader has already refused anything but an object, so toObject() yields the real
    // one here.
    const auto sourceText = requireString(value.toObject(), u"source"_s);
    if (!sourceText)
        return unexpected(sourceText.error());
    const auto source = monitoringPolicySourceFromString(*sourceText);
    if (!source)
        return unexpected(DecodeError{DecodeError::Kind::dataCorrupted, u"source"_s,
                                      u"unknown monitoring policy source"_s});
    return MonitoringStateEnvelope{*policy, *source};
}

} // namespace velk::sync
