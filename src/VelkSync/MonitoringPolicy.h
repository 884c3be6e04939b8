#pragma once

#include <VelkSync/DecodeError.h>

#include <QByteArray>
#include <QJsonObject>
#include <QString>
#include <QStringView>

#include <array>
#include <optional>

namespace velk::sync {

// How far Velk handles one terminal's questions. The monitoring menus list the cases in this order.
enum class MonitoringMode { off, notifyOnly, handleQuestions };

inline constexpr std::array allMonitoringModes{
    MonitoringMode::off, MonitoringMode::notifyOnly, MonitoringMode::handleQuestions};

QString toString(MonitoringMode mode);
// Exact, case-sensitive match of the raw text.
std::optional<MonitoringMode> monitoringModeFromString(QStringView text);

// How closely Velk watches one terminal. The same JSON form is read by the `velk` tool and the
// phone companion, so the keys ("mode", "llm", "cli") never change.
struct MonitoringPolicy {
    MonitoringMode mode = MonitoringMode::handleQuestions;
    bool llmEnabled = true; // attention may be raised from what the terminal prints
    bool cliEnabled = true; // requests of the agent tool are honoured

    // The user-wide default: handle questions, both switches on.
    static const MonitoringPolicy defaultPolicy;

    // A terminal whose mode is off has both switches off, whatever they say.
    MonitoringPolicy effective() const;
    // Questions only through the agent tool, nothing from output.
    bool isHandleExplicitly() const;

    friend bool operator==(const MonitoringPolicy&, const MonitoringPolicy&) = default;
};

inline constexpr MonitoringPolicy MonitoringPolicy::defaultPolicy{
    MonitoringMode::handleQuestions, true, true};

QJsonObject toJson(const MonitoringPolicy& policy);
// Compact JSON text with the keys in the order "mode", "llm", "cli".
QByteArray toCompactJson(const MonitoringPolicy& policy);
// Strict: "mode", "llm" and "cli" are required with their exact types and words; other keys are ignored.
Expected<MonitoringPolicy, DecodeError> monitoringPolicyFromJson(const QJsonValue& value);

} // namespace velk::sync
