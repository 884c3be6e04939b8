#include "PageHaltText.h"

using namespace Qt::StringLiterals;

namespace velk::PageHaltText {

namespace {

QString seconds()
{
    return QString::number(WebPage::loadTimeout().count() / 1000.0);
}

} // namespace

std::optional<QString> agentError(WebPage::Halt halt, const QUrl& timedOutURL)
{
    switch (halt) {
    case WebPage::Halt::none:
        return std::nullopt;
    case WebPage::Halt::rendererEnded:
        return QString(rendererEndedError);
    case WebPage::Halt::loadTimedOut:
        return u"browse: the page did not load: %1 did not answer within %2 s"_s.arg(timedOutURL.toString(), seconds());
    }
    return std::nullopt;
}

QString noticeTitle(WebPage::Halt halt)
{
    switch (halt) {
    case WebPage::Halt::none:
        return {};
    case WebPage::Halt::rendererEnded:
        return u"The page stopped"_s;
    case WebPage::Halt::loadTimedOut:
        return u"The page did not load"_s;
    }
    return {};
}

QString noticeDetail(WebPage::Halt halt, const QUrl& timedOutURL)
{
    switch (halt) {
    case WebPage::Halt::none:
        return {};
    case WebPage::Halt::rendererEnded:
        return u"The process that drew it ended. Reload it or open an address."_s;
    case WebPage::Halt::loadTimedOut:
        return u"%1 did not answer within %2 seconds."_s.arg(timedOutURL.toString(), seconds());
    }
    return {};
}

} // namespace velk::PageHaltText
