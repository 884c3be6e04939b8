/*
 * Converts the theme choice to and from its stored text, keeps it in the settings, and passes a
 * new choice to the shared effective appearance. Storing and applying do not call each other, so a
 * caller that wants both must make both calls.
 */
#include "AppTheme.h"

#include "EffectiveAppearance.h"

#include <QCoreApplication>
#include <QSettings>

using namespace Qt::StringLiterals;

namespace velk {

namespace {

const QString appThemeKey = u"appTheme"_s;

} // namespace

QString toString(AppTheme theme)
{
    switch (theme) {
    case AppTheme::auto_:
        return u"auto"_s;
    case AppTheme::light:
        return u"light"_s;
    case AppTheme::dark:
        return u"dark"_s;
    }
    return {};
}

std::optional<AppTheme> appThemeFromString(QStringView text)
{
    for (AppTheme theme : allAppThemes) {
        if (text == toString(theme))
            return theme;
    }
    return std::nullopt;
}

AppTheme storedAppTheme()
{
    const QVariant value = QSettings().value(appThemeKey);
    // A value of another type could still convert to text, so the type is checked before the text
    // is matched.
    if (value.typeId() != QMetaType::QString)
        return AppTheme::auto_;
    return appThemeFromString(value.toString()).value_or(AppTheme::auto_);
}

void storeAppTheme(AppTheme theme)
{
    QSettings().setValue(appThemeKey, toString(theme));
}

void applyAppTheme(AppTheme theme)
{
    QMetaObject::invokeMethod(
        QCoreApplication::instance(),
        [theme] {
            // Looked up when the queued call runs, not when it is posted, so an instance destroyed
            // in between is skipped.
            if (EffectiveAppearance* appearance = EffectiveAppearance::shared())
                appearance->setTheme(theme);
        },
        Qt::QueuedConnection);
}

} // namespace velk
