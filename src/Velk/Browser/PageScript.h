#pragma once

#include <QCoro/QCoroTask>

#include <QPointer>
#include <QString>
#include <QVariant>

#include <chrono>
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

// With a deadline, a script still unanswered when it passes fails, and the page counts as not
// answering (see WebPage::Halt) unless it has begun another load since. Without one the script is
// awaited for as long as the page does not halt.
QCoro::Task<PageScriptResult> runPageScript(QPointer<WebPage> page, QString source,
                                            std::optional<std::chrono::steady_clock::time_point> deadline = std::nullopt);

// `text` as a JavaScript string literal, so that a value passed into a script stays a value.
QString javaScriptStringLiteral(const QString& text);

} // namespace velk
