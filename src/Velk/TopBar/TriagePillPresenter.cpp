/*
 * Turns the waiting count and the shown state into the pill's symbol name and badge text.
 */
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

} // namespace velk
