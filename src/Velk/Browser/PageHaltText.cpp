/*
 * Turns a page's halt state into wording: one sentence for the agent, and a title and detail for
 * the notice. Each function switches over the same states and gives nothing for a page that has
 * not halted, so a new state needs a case in all three. Waiting times are read from WebPage when
 * the text is made.
 */
#include "PageHaltText.h"

using namespace Qt::StringLiterals;

namespace velk::PageHaltText {

namespace {

QString seconds(std::chrono::milliseconds wait)
{
    // Dividing by 1000.0 keeps fractions: 60000 ms reads "60" and 1500 ms reads "1.5".
    return QString::number(wait.count() / 1000.0);
}

QString seconds()
{
    return seconds(WebPage::loadTimeout());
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
        // Shares its wording with a request whose own wait ran out, so the agent reads one
        // sentence for both.
        return unfinishedLoadError(timedOutURL, WebPage::loadTimeout());
    case WebPage::Halt::notAnswering:
        return u"the page does not answer: it has been busy for %1 s; reload it or open an address"_s.arg(
            seconds(WebPage::answerTimeout()));
    }
    // Reached only by a value outside the enumeration. The switch has no default, so compilers can
    // warn about a state left out.
    return std::nullopt;
}

QString unfinishedLoadError(const QUrl& url, std::chrono::milliseconds waited)
{
    // Both values go into one arg call on purpose. With chained calls, a "%2F" inside the address
    // would be taken for the "%2" marker and filled with the seconds.
    return u"browse: the page did not load: %1 did not answer within %2 s"_s.arg(url.toString(), seconds(waited));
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
    case WebPage::Halt::notAnswering:
        return u"The page does not answer"_s;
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
        // One arg call here as well, so percent signs in the address are left alone.
        return u"%1 did not answer within %2 seconds."_s.arg(timedOutURL.toString(), seconds());
    case WebPage::Halt::notAnswering:
        return u"It has been busy for %1 seconds. Reload it or open an address."_s.arg(seconds(WebPage::answerTimeout()));
    }
    return {};
}

} // namespace velk::PageHaltText
