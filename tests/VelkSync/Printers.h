/*
 * Supplies the PrintTo overloads that gtest looks up by argument type when a check fails. Requests
 * go through show, errors through describe, and policies and envelopes through their compact JSON.
 * An expected value prints whichever side it holds by calling gtest again, which leads back to the
 * overload for that side.
 */
#pragma once

// Readable gtest output for the module's values, so a failing table row shows what it got.

#include <VelkSync/BrowseRequest.h>
#include <VelkSync/DecodeError.h>
#include <VelkSync/DiagramRequest.h>
#include <VelkSync/MarkdownPath.h>
#include <VelkSync/MonitoringStateEnvelope.h>
#include <VelkSync/TabCustomization.h>

#include <gtest/gtest.h>

#include <QJsonDocument>

#include <QString>
#include <QUrl>

#include <ostream>

// Sits in the global namespace because lookup searches the namespace of QString. Without it gtest
// would treat the string as a container and list its characters one by one.
inline void PrintTo(const QString& text, std::ostream* os)
{
    *os << '"' << text.toStdString() << '"';
}

// The QUrl(...) wrapper tells a URL apart from a string with the same text.
inline void PrintTo(const QUrl& url, std::ostream* os)
{
    *os << "QUrl(" << url.toString(QUrl::FullyEncoded).toStdString() << ')';
}

namespace velk::sync {

// Defined in Printers.cpp, so a test program that prints requests has to link that file.
std::string show(const BrowseRequest& request);
std::string show(const DiagramRequest& request);
std::string show(const MarkdownPath& request);

inline void PrintTo(const DecodeError& error, std::ostream* os)
{
    *os << describe(error).toStdString();
}

// Prints the same form the JSON tests use, so a failure can be compared directly with a table row.
inline void PrintTo(const MonitoringPolicy& policy, std::ostream* os) { *os << toCompactJson(policy).toStdString(); }
inline void PrintTo(const MonitoringStateEnvelope& envelope, std::ostream* os)
{
    *os << toCompactJson(envelope).toStdString();
}
inline void PrintTo(TabTint tint, std::ostream* os) { *os << toString(tint).toStdString(); }
// QJsonDocument writes the keys in sorted order, whatever order toJson inserted them in.
inline void PrintTo(const TabCustomization& customization, std::ostream* os)
{
    *os << QJsonDocument(toJson(customization)).toJson(QJsonDocument::Compact).toStdString();
}
inline void PrintTo(const BrowseRequest& request, std::ostream* os) { *os << show(request); }
inline void PrintTo(const DiagramRequest& request, std::ostream* os) { *os << show(request); }
inline void PrintTo(const MarkdownPath& request, std::ostream* os) { *os << show(request); }
inline void PrintTo(const BrowseRequest::ParseError& e, std::ostream* os) { *os << describe(e).toStdString(); }
inline void PrintTo(const DiagramRequest::ParseError& e, std::ostream* os) { *os << describe(e).toStdString(); }
inline void PrintTo(const MarkdownPath::ParseError& e, std::ostream* os) { *os << describe(e).toStdString(); }

// Found by argument-dependent lookup through the value and error types of this namespace.
template <class T, class E>
void PrintTo(const tl::expected<T, E>& result, std::ostream* os)
{
    *os << (result ? ::testing::PrintToString(*result) : ::testing::PrintToString(result.error()));
}

} // namespace velk::sync
