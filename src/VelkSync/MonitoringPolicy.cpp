/*
 * Converts a monitoring policy to JSON and back, and works out what its switches amount to. Both
 * writers emit the stored switches without applying effective(), so a policy that is off but has a
 * switch on survives a round trip. The reader checks the object, then the mode, then the two
 * switches, and the first refusal ends the decoding.
 */
#include "MonitoringPolicy.h"

using namespace Qt::StringLiterals;

namespace velk::sync {

QString toString(MonitoringMode mode)
{
    switch (mode) {
    case MonitoringMode::off:
        return u"off"_s;
    case MonitoringMode::notifyOnly:
        return u"notifyOnly"_s;
    case MonitoringMode::handleQuestions:
        return u"handleQuestions"_s;
    }
    return {};
}

// Compares against toString() of each listed mode, so a new mode needs both its word there and an
// entry in allMonitoringModes to be readable.
std::optional<MonitoringMode> monitoringModeFromString(QStringView text)
{
    for (MonitoringMode mode : allMonitoringModes) {
        if (text == toString(mode))
            return mode;
    }
    return std::nullopt;
}

MonitoringPolicy MonitoringPolicy::effective() const
{
    if (mode == MonitoringMode::off)
        return MonitoringPolicy{MonitoringMode::off, false, false};
    return *this;
}

// An off policy already fails the mode test, so effective() need not be applied first.
bool MonitoringPolicy::isHandleExplicitly() const
{
    return mode == MonitoringMode::handleQuestions && !llmEnabled && cliEnabled;
}

QJsonObject toJson(const MonitoringPolicy& policy)
{
    return QJsonObject{
        {u"mode"_s, toString(policy.mode)},
        {u"llm"_s, policy.llmEnabled},
        {u"cli"_s, policy.cliEnabled},
    };
}

QByteArray toCompactJson(const MonitoringPolicy& policy)
{
    // QJsonDocument sorts keys, but the shell and the agent tool see this text as it is, so it is
    // composed by hand. Every value is a fixed word, so nothing needs escaping.
    QByteArray text = "{\"mode\":\"";
    // Latin-1 loses nothing here because the mode words are plain ASCII.
    text.append(toString(policy.mode).toLatin1());
    text.append("\",\"llm\":");
    text.append(policy.llmEnabled ? "true" : "false");
    text.append(",\"cli\":");
    text.append(policy.cliEnabled ? "true" : "false");
    text.append('}');
    return text;
}

Expected<MonitoringPolicy, DecodeError> monitoringPolicyFromJson(const QJsonValue& value)
{
    const auto object = requireObject(value);
    if (!object)
        return unexpected(object.error());
    const auto modeText = requireString(*object, u"mode"_s);
    if (!modeText)
        return unexpected(modeText.error());
    const auto mode = monitoringModeFromString(*modeText);
    if (!mode)
        return unexpected(DecodeError{DecodeError::Kind::dataCorrupted, u"mode"_s,
                                      u"unknown monitoring mode"_s});
    const auto llm = requireBool(*object, u"llm"_s);
    if (!llm)
        return unexpected(llm.error());
    const auto cli = requireBool(*object, u"cli"_s);
    if (!cli)
        return unexpected(cli.error());
    return MonitoringPolicy{*mode, *llm, *cli};
}

} // namespace velk::sync
