#include "BrowserSettingsPane.h"

#include "SettingsForm.h"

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
    allow->setChecked(m_model.allowAgentReads());
    browser->addWidget(allow);
    connect(allow, &QCheckBox::toggled, this, [this](bool on) { m_model.setAllowAgentReads(on); });
    QLabel* footer = addNote(
        *browser,
        u"When on, agents using <code>velk browse</code> can read the page (URL, title, visible text), screenshot it, and run JavaScript. When off, they can only open / navigate / close — they can't see what the page contains."_s,
        11);
    footer->setTextFormat(Qt::RichText);
    pane->addStretch(1);
}

} // namespace velk
