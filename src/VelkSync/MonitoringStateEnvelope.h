#pragma once

#include <VelkSync/MonitoringPolicy.h>

namespace velk::sync {

// Whether a terminal follows the user-wide default or has a policy of its own. `default` is a C++
// keyword, hence the trailing underscore; the raw text is "default".
enum class MonitoringPolicySource { default_, override };

inline constexpr std::array allMonitoringPolicySources{
    MonitoringPolicySource::default_, MonitoringPolicySource::override};

QString toString(MonitoringPolicySource source);
// Exact, case-sensitive match of the raw text.
std::optional<MonitoringPolicySource> monitoringPolicySourceFromString(QStringView text);

// A terminal's monitoring state as its shell sees it in VELK_MODE and `velk mode` prints it from
// the terminal's mode file: one flat JSON object, the policy's keys with "source" beside them.
struct MonitoringStateEnvelope {
    MonitoringPolicy policy;
    MonitoringPolicySource source = MonitoringPolicySource::default_;

    friend bool operator==(const MonitoringStateEnvelope&, const MonitoringStateEnvelope&) = default;
};

QJsonObject toJson(const MonitoringStateEnvelope& envelope);
// Compact JSON text with the keys in the order "mode", "llm", "cli", "source"; for the default
// policy: {"mode":"handleQuestions","llm":true,"cli":true,"source":"default"}.
QByteArray toCompactJson(const MonitoringStateEnvelope& envelope);
// Strict: the policy's three keys and "source" are required; other keys are ignored.
Expected<MonitoringStateEnvelope, DecodeError> monitoringStateEnvelopeFromJson(const QJsonValue& value);

} // namespace velk::sync
