/*
 * Offers one checkbox for the preference the browser panes share. The box takes its state from
 * BrowserPreference when the pane is built, and from then on each toggle goes straight to that
 * object's setter, with no settings model between them.
 */
#include "BrowserSettingsPane.h"

#include "SettingsForm.h"

#include <Velk/Browser/BrowserPreference.h>

#include <QCheckBox>
#include <QLabel>
#include <QVBoxLayout>

using namespace Qt::StringLiterals;

namespace velk {

using namespace settingsForm;

BrowserSettingsPane::BrowserSettingsPane(QWidget* parent)
    : QWidget(parent)
{
    auto* pane = new QVBoxLayout(this);
    pane->setContentsMargins(20, 16, 20, 16);
    QVBoxLayout* browser = addSection(*pane, u"Browser pane"_s);
    auto* allow = new QCheckBox(u"Allow agents to read browser content"_s);
    // The one preference the browser panes read, so a change reaches them at once.
    BrowserPreference& preference = BrowserPreference::shared();
    // Set before the connection below is made, so filling in the box does not write the preference
    // back.
    allow->setChecked(preference.allowAgentReads());
    browser->addWidget(allow);
    connect(allow, &QCheckBox::toggled, &preference, &BrowserPreference::setAllowAgentReads);
    QLabel* footer = addNote(
        *browser,
        u"When on, agents using <code>velk browse</code> can read the page (URL, title, visible text), screenshot it, and run JavaScript. When off, they can only open / navigate / close — they can't see what the page contains."_s,
        11);
    // The note marks its command with a tag, which rich text renders instead of showing it
    // literally.
    footer->setTextFormat(Qt::RichText);
    pane->addStretch(1);
}

} // namespace velk
