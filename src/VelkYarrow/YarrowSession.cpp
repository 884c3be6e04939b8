#include "YarrowSession.h"

namespace velk::yarrow {

YarrowSession::YarrowSession()
    : YarrowSession(Timeouts{})
{
}

YarrowSession::YarrowSession(Timeouts timeouts)
    : m_timeouts(timeouts)
    , m_manager(new QNetworkAccessManager)
{
    // Redirects are refused per request as well; this keeps any request made on the manager from
    // carrying a token to another host.
    m_manager->setRedirectPolicy(QNetworkRequest::ManualRedirectPolicy);
}

YarrowSession::~YarrowSession()
{
    m_manager->deleteLater();
}

} // namespace velk::yarrow
