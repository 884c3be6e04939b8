#pragma once

#include "WebPage.h"

#include <QString>
#include <QUrl>

#include <chrono>
#include <optional>

namespace velk {

// What is said about a page that halted: to the agent whose request it ends, and on the surface
// that shows the page, with the Reload control beside it.
namespace PageHaltText {

inline constexpr QLatin1StringView rendererEndedError("the page stopped: reload it or open an address");
inline constexpr QLatin1StringView reloadTitle("Reload");

// None for a page that has not halted.
std::optional<QString> agentError(WebPage::Halt halt, const QUrl& timedOutURL);
// A request whose own wait ran out while the document at `url` was still arriving: as for a load
// given up, what came of it is not the page.
QString unfinishedLoadError(const QUrl& url, std::chrono::milliseconds waited);
QString noticeTitle(WebPage::Halt halt);
QString noticeDetail(WebPage::Halt halt, const QUrl& timedOutURL);

} // namespace PageHaltText

} // namespace velk
