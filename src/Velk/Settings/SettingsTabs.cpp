/*
 * Holds the fixed table of settings tabs and keeps the chosen one in QSettings by identifier.
 * Reads go back to the settings each time, and indexes refer to positions in all().
 */
#include "SettingsTabs.h"

#include <QSettings>

using namespace Qt::StringLiterals;

namespace velk {

const QList<SettingsTabs::Tab>& SettingsTabs::all()
{
    // The first entry is also the fallback of selectedIndex(), so reordering changes the default
    // tab.
    static const QList<Tab> tabs{
        {u"detection"_s, u"Detection"_s, u"text.magnifyingglass"_s},
        {u"iphone"_s, u"Phone"_s, u"iphone"_s},
        {u"triage"_s, u"Triage"_s, u"bell"_s},
        {u"yarrow"_s, u"Yarrow"_s, u"newspaper"_s},
        {u"browser"_s, u"Browser"_s, u"globe"_s},
        {u"appearance"_s, u"Appearance"_s, u"paintbrush"_s},
    };
    return tabs;
}

SettingsTabs& SettingsTabs::shared()
{
    // Never deleted, so it outlives static destruction at exit.
    static SettingsTabs* instance = new SettingsTabs;
    return *instance;
}

int SettingsTabs::selectedIndex() const
{
    const QString stored = QSettings().value(QString::fromLatin1(selectedTabKey)).toString();
    for (qsizetype index = 0; index < all().size(); ++index)
        if (all()[index].identifier == stored)
            return int(index);
    return 0;
}

QString SettingsTabs::selected() const
{
    return all()[selectedIndex()].identifier;
}

void SettingsTabs::select(const QString& identifier)
{
    // Stored before the signal, because listeners may read selectedIndex() in response.
    QSettings().setValue(QString::fromLatin1(selectedTabKey), identifier);
    Q_EMIT selectedChanged(identifier);
}

} // namespace velk
