#pragma once

#include <QCoro/QCoroTask>

#include <QPointer>
#include <QString>
#include <QVariant>

#include <optional>

namespace velk {

class WebPage;

// One script run in a page's main world. The result arrives exactly once: the script's value,
// or, when the page reports no value because the script failed or the page went away, the
// page's own description of the failure when it gave one.
struct PageScriptResult {
    std::optional<QVariant> value;
    QString failure;

    bool succeeded() const { return value.has_value(); }
    // The value when it is text, else the empty text.
    QString text() const;
};

QCoro::Task<PageScriptResult> runPageScript(QPointer<WebPage> page, QString source);

// `text` as a JavaScript string literal, so that a value passed into a script stays a value.
QString javaScriptStringLiteral(const QString& text);

} // namespace velk
