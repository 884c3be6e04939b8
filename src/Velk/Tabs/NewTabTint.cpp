/*
 * Keeps the default as a single QSettings entry, where a missing key stands for no tint.
 */
#include "NewTabTint.h"

#include <QSettings>

using namespace Qt::StringLiterals;

namespace velk {

void setNewTabTintDefault(std::optional<sync::TabTint> tint)
{
    const QString key = u"newTab.tint"_s;
    if (tint)
        QSettings().setValue(key, sync::toString(*tint));
    else
        QSettings().remove(key);
}

} // namespace velk
