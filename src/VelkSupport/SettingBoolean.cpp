/*
 * Accepts a stored value only if it is a real Boolean or exactly the text "true" or "false";
 * "True" and 1 give nothing.
 */
#include "SettingBoolean.h"

using namespace Qt::StringLiterals;

namespace velk {

std::optional<bool> settingBoolean(const QVariant& stored)
{
    if (stored.typeId() == QMetaType::Bool)
        return stored.toBool();
    if (stored.typeId() == QMetaType::QString) {
        if (stored.toString() == u"true")
            return true;
        if (stored.toString() == u"false")
            return false;
    }
    return std::nullopt;
}

} // namespace velk
