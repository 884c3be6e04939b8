#include "PaneReplyRules.h"

#include <Velk/Browser/WebPage.h>
#include <VelkSupport/Overloaded.h>

using namespace Qt::StringLiterals;

namespace velk {

namespace {

QString noPaneOpen()
{
    return u"browse: no pane open — open one with `velk browse <url>` first"_s;
}

// The address goes to the page as the agent wrote it, so one the page would refuse ends the request
// here, before any page waits for it.
std::optional<QString> addressRefusal(const QUrl& url)
{
    const QString address = url.toString();
    if (url.scheme().isEmpty())
        return u"browse: cannot open %1: the address has no scheme (such as http:// or https://)"_s.arg(address);
    if (!WebPage::isLoadableScheme(url.scheme()))
        return u"browse: cannot open %1: only http, https, file, about, data and blob addresses open in the browser"_s
            .arg(address);
    // The engine would take such an address and never say that nothing can answer it.
    const QString scheme = url.scheme().toLower();
    if ((scheme == u"http" || scheme == u"https") && url.host().isEmpty())
        return u"browse: cannot open %1: the address has no host"_s.arg(address);
    return std::nullopt;
}

} // namespace

std::optional<QString> browseRefusal(const sync::BrowseRequest::Kind& kind, const std::optional<QString>& engineRefusal,
                                     bool allowAgentReads, bool hasWebView)
{
    // Closing needs no engine, and leaves no pane showing the reason.
    if (engineRefusal && !std::holds_alternative<sync::BrowseRequest::Close>(kind))
        return engineRefusal;
    if (const auto* open = std::get_if<sync::BrowseRequest::Open>(&kind))
        return addressRefusal(open->url);
    if (const auto* nav = std::get_if<sync::BrowseRequest::Nav>(&kind))
        return addressRefusal(nav->url);
    if (const auto* read = std::get_if<sync::BrowseRequest::Read>(&kind)) {
        if (!allowAgentReads)
            return u"browse: agent reads disabled in Settings"_s;
        // The address reads as empty text without a view; everything else needs a page.
        if (read->field != sync::BrowseRequest::ReadField::url && !hasWebView)
            return noPaneOpen();
        return std::nullopt;
    }
    if (std::holds_alternative<sync::BrowseRequest::Eval>(kind)) {
        if (!allowAgentReads)
            return u"browse: agent eval disabled in Settings"_s;
        if (!hasWebView)
            return noPaneOpen();
    }
    return std::nullopt;
}

PaneReply screenshotReply(const std::optional<QByteArray>& png)
{
    if (!png)
        return PaneReply::error(u"browse: screenshot failed"_s);
    return PaneReply::answer(QString::fromLatin1(png->toBase64()));
}

PaneReply evaluationReply(bool isError, const QString& text)
{
    return isError ? PaneReply::error(text) : PaneReply::answer(text);
}

std::optional<QString> markdownRefusal(const sync::MarkdownPath::Kind& kind, const std::optional<QUrl>& shown)
{
    if (std::holds_alternative<sync::MarkdownPath::Reveal>(kind) && !shown)
        return u"md: no file open — open one with `velk md <path>` first"_s;
    return std::nullopt;
}

QString markdownReadAnswer(const std::optional<QUrl>& shown)
{
    return shown ? shown->toLocalFile() : QString();
}

QString diagramReadAnswer(const std::optional<DiagramSource>& source)
{
    if (!source)
        return {};
    return std::visit(Overloaded{[](const DiagramSource::File& file) { return file.url.toLocalFile(); },
                                 [](const DiagramSource::Inline&) { return u"(inline)"_s; }},
                      source->kind);
}

} // namespace velk
