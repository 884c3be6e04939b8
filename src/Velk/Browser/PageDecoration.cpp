/*
 * Asks a page, by script, for its icon address and theme colour, and downloads an icon into an
 * image. Both scripts run in the page's own world through runPageScript, so their answers are
 * checked here before they are used. A caller takes the address from faviconAddress and hands it
 * to fetchFavicon, which reads nothing from the page itself. Failure at any step ends in an empty
 * optional or a null image.
 */
#include "PageDecoration.h"

#include "PageScript.h"
#include "WebPage.h"

#include <VelkSupport/InFlight.h>

#include <QCoreApplication>
#include <QNetworkAccessManager>
#include <QNetworkReply>
#include <QNetworkRequest>

#include <QCoro/QCoroSignal>

#include <chrono>
#include <memory>

using namespace Qt::StringLiterals;
using namespace std::chrono_literals;

namespace velk::PageDecoration {

namespace {

// Compared with "greater than", so a body of exactly 1048576 bytes still passes.
constexpr qint64 faviconByteLimit = 1024 * 1024;
constexpr qint64 faviconReadBuffer = 64 * 1024;
constexpr auto faviconTimeout = 15s;

// Only the first number in `sizes` counts: "16x16 32x32" is 16, while "any" or a missing attribute
// is 0. Links of 16, 32 and 192 in that order give 32, since 192 is over the limit. If 192 comes
// first it stays, because a later 32 is not larger. An unsized icon never replaces a sized one.
const auto faviconScript = uR"js((function() {
  var best = null;
  var bestSize = 0;
  var links = document.querySelectorAll('link[rel~="icon"], link[rel="shortcut icon"], link[rel="apple-touch-icon"]');
  for (var i = 0; i < links.length; i++) {
    var href = links[i].href;
    if (!href) continue;
    var size = 0;
    var sizes = links[i].getAttribute('sizes');
    var digits = sizes ? sizes.match(/(\d+)/) : null;
    if (digits) size = parseInt(digits[1], 10);
    if (best === null || (size <= 128 && size > bestSize) || (bestSize === 0 && size === 0)) {
      best = href;
      bestSize = size;
    }
  }
  return best !== null ? best : location.origin + '/favicon.ico';
})())js"_s;

// The probe element lets the browser turn any notation it knows into rgb() form: "#ff8000"
// computes to "rgb(255, 128, 0)" and returns [255, 128, 0]. A fourth, alpha component is not read.
// A computed colour in another form does not match and gives null.
const auto themeColorScript = uR"js((function() {
  function parse(text) {
    if (!text) return null;
    var probe = document.createElement('div');
    probe.style.color = text;
    document.body.appendChild(probe);
    var computed = getComputedStyle(probe).color;
    probe.remove();
    var parts = computed.match(/rgba?\((\d+),\s*(\d+),\s*(\d+)/);
    return parts ? [parseInt(parts[1], 10), parseInt(parts[2], 10), parseInt(parts[3], 10)] : null;
  }
  function opaque(color) {
    return color && color !== 'rgba(0, 0, 0, 0)' && color !== 'transparent';
  }
  var meta = document.querySelector('meta[name="theme-color"]');
  if (meta && meta.content) return parse(meta.content);
  var root = getComputedStyle(document.documentElement).backgroundColor;
  if (opaque(root)) return parse(root);
  if (document.body) {
    var body = getComputedStyle(document.body).backgroundColor;
    if (opaque(body)) return parse(body);
  }
  return null;
})())js"_s;

QNetworkAccessManager& faviconNetwork()
{
    // Made on first use and then shared by every fetch; the application object owns it.
    static auto* network = new QNetworkAccessManager(QCoreApplication::instance());
    return *network;
}

} // namespace

QCoro::Task<std::optional<QUrl>> faviconAddress(QPointer<WebPage> page)
{
    const PageScriptResult result = co_await runPageScript(page, faviconScript);
    const QUrl address(result.text(), QUrl::StrictMode);
    // A script that failed or returned no text gives an empty address, which is not valid and so
    // ends here too. A relative address has no scheme to fetch by.
    if (!address.isValid() || address.isRelative())
        co_return std::nullopt;
    co_return address;
}

QCoro::Task<std::optional<QColor>> themeColor(QPointer<WebPage> page)
{
    const PageScriptResult result = co_await runPageScript(page, themeColorScript);
    // The order matters: `value` may be dereferenced only once the script is known to have
    // succeeded. A null from the script is no list, so it also means no colour.
    if (!result.succeeded() || result.value->typeId() != QMetaType::QVariantList)
        co_return std::nullopt;
    const QVariantList parts = result.value->toList();
    if (parts.size() < 3)
        co_return std::nullopt;
    int rgb[3];
    for (int i = 0; i < 3; ++i) {
        bool isNumber = false;
        rgb[i] = parts.at(i).toInt(&isNumber);
        // toInt reports through the flag whether the element converts; without it, something that
        // is not a number would pass as 0, a valid channel.
        if (!isNumber || rgb[i] < 0 || rgb[i] > 255)
            co_return std::nullopt;
    }
    // Channels are scaled to 0..1, so [255, 128, 0] becomes about (1.0, 0.502, 0.0).
    co_return QColor::fromRgbF(float(rgb[0]) / 255.0f, float(rgb[1]) / 255.0f, float(rgb[2]) / 255.0f, 1.0f);
}

QCoro::Task<QImage> fetchFavicon(QUrl address)
{
    const QString scheme = address.scheme().toLower();
    // A page may name an icon by a data: or file: address; those end here, before any request is
    // made.
    if (scheme != u"http" && scheme != u"https")
        co_return QImage();
    const InFlight fetching;
    QNetworkRequest request(address);
    // A private view's icon must not carry or leave cookies, so no icon fetch does.
    request.setAttribute(QNetworkRequest::CookieLoadControlAttribute, QNetworkRequest::Manual);
    request.setAttribute(QNetworkRequest::CookieSaveControlAttribute, QNetworkRequest::Manual);
    // 15 s is passed as 15000 ms. Qt counts this as time without any bytes moving and then aborts
    // the reply, which arrives below as an error.
    request.setTransferTimeout(int(std::chrono::duration_cast<std::chrono::milliseconds>(faviconTimeout).count()));
    QNetworkReply* reply = faviconNetwork().get(request);
    // Without a bound, Qt's network thread reads a body that keeps coming for as long as it comes,
    // never getting back to the abort below. Bounded, it waits for the body to be taken here.
    reply->setReadBufferSize(faviconReadBuffer);
    // Shared between the readyRead handler, which lives as long as its connection, and this
    // coroutine, which reads the bytes after the wait.
    auto body = std::make_shared<QByteArray>();
    QObject::connect(reply, &QNetworkReply::readyRead, reply, [reply, body] {
        body->append(reply->readAll());
        // Checked after each append, so the body can pass the limit by one read at most before the
        // abort. An aborted reply finishes with an error, and the partial body is never decoded.
        if (body->size() > faviconByteLimit)
            reply->abort();
    });
    // Ends a transfer as soon as its announced size is too large. An unknown size is reported as
    // -1 and passes, which leaves the count of received bytes to stop it.
    QObject::connect(reply, &QNetworkReply::downloadProgress, reply, [reply](qint64, qint64 total) {
        if (total > faviconByteLimit)
            reply->abort();
    });
    co_await qCoro(reply, &QNetworkReply::finished);
    // Deferred, because the coroutine may be resumed from within the reply's own finished signal;
    // the reply also stays usable for the reads below.
    reply->deleteLater();
    if (reply->error() != QNetworkReply::NoError || reply->attribute(QNetworkRequest::HttpStatusCodeAttribute).toInt() != 200)
        co_return QImage();
    // Takes what arrived after the last readyRead; without it the end of the image could be
    // missing.
    body->append(reply->readAll());
    // Bytes that Qt cannot decode as an image give a null image, the same answer as a failed
    // fetch.
    co_return QImage::fromData(*body);
}

} // namespace velk::PageDecoration
