/*
 * Overloads gtest finds by argument-dependent lookup, so each has to sit in the namespace of the
 * type it prints: global for the Qt types, velk::yarrow for the module's own.
 */
#pragma once

// Readable gtest output for the module's values, so that a failing row shows what it got.

#include <VelkYarrow/ChangesColumns.h>
#include <VelkYarrow/RateLimitState.h>
#include <VelkYarrow/YarrowClientError.h>

#include <QDateTime>
#include <QString>
#include <QUuid>

#include <gtest/gtest.h>

#include <optional>
#include <ostream>

inline void PrintTo(const QString& text, std::ostream* os)
{
    *os << '"' << text.toStdString() << '"';
}

// Milliseconds are kept, as two times that differ only there would otherwise print alike in a
// failed comparison.
inline void PrintTo(const QDateTime& dateTime, std::ostream* os)
{
    *os << dateTime.toString(Qt::ISODateWithMs).toStdString();
}

inline void PrintTo(const QUuid& uuid, std::ostream* os)
{
    *os << uuid.toString(QUuid::WithoutBraces).toStdString();
}

namespace velk::yarrow {

inline void PrintTo(const YarrowClientError& error, std::ostream* os)
{
    // Indexed by the integer value of error.kind, so the names must stay in the enumerators' order
    // and a new kind needs its entry here.
    static const char* const kinds[] = {"http", "transport", "decode", "unauthorized", "insufficientAICredits",
                                        "missingKey"};
    *os << kinds[int(error.kind)] << '(' << error.status << ", \"" << error.message.toStdString() << "\", "
        << int(error.transportCode) << ')';
}

inline void PrintTo(ChangesColumnKey key, std::ostream* os)
{
    *os << toString(key).toStdString();
}

inline void PrintTo(const RateLimitState& state, std::ostream* os)
{
    *os << "RateLimitState(";
    // An unset member prints as "-", for example RateLimitState(42, -).
    if (state.remaining)
        *os << *state.remaining;
    else
        *os << "-";
    *os << ", ";
    if (state.resetAt)
        *os << state.resetAt->toString(Qt::ISODateWithMs).toStdString();
    else
        *os << "-";
    *os << ')';
}

} // namespace velk::yarrow
