#pragma once

#include <QCoro/QCoroTask>

#include <QColor>
#include <QImage>
#include <QPointer>
#include <QUrl>

#include <optional>

namespace velk {

class WebPage;

// What a page shows of itself beside its title: its icon and its theme colour. GUI thread.
namespace PageDecoration {

// The address of the page's best icon: the first usable icon link, replaced by a later one of at
// most 128 px that is larger, or, between icons without a size, by the later one; the origin's
// "/favicon.ico" when there is no icon link. Nothing when the script fails.
QCoro::Task<std::optional<QUrl>> faviconAddress(QPointer<WebPage> page);

// The colour of the page's theme-color meta, else of its root's or body's background when not
// transparent, at full opacity; nothing otherwise.
QCoro::Task<std::optional<QColor>> themeColor(QPointer<WebPage> page);

// The icon at `address`: only an http or https answer with status 200 whose body is an image of at
// most 1 MiB, fetched without cookies and within a time limit; a null image otherwise.
QCoro::Task<QImage> fetchFavicon(QUrl address);

} // namespace PageDecoration

} // namespace velk
