#include "TriagePillPresenter.h"

using namespace Qt::StringLiterals;

namespace velk {

QString TriagePillPresenter::symbolName() const
{
    return showsTriage ? u"tray.fill"_s : u"tray"_s;
}

QString TriagePillPresenter::badgeText() const
{
    return waitingCount > 0 ? QString::number(waitingCount) : QString();
}

QString TriagePillPresenter::accessibleName() const
{
    return waitingCount > 0 ? u"Assistant, %1 waiting"_s.arg(waitingCount) : u"Assistant"_s;
}

} // namespace velk
