/*
 * Lays out the mode buttons and the two source switches and ties them to the settings model it
 * owns. User input goes from a control to the model and on to the store; the model's changed
 * signal then runs refresh(), which sets the controls from the stored policy with their signals
 * blocked.
 */
#include "MonitoringSettingsView.h"

#include "MonitoringModeLabel.h"
#include "SettingsForm.h"

#include <QButtonGroup>
#include <QCheckBox>
#include <QLabel>
#include <QRadioButton>
#include <QSignalBlocker>
#include <QVBoxLayout>

using namespace Qt::StringLiterals;

namespace velk {

using namespace settingsForm;

MonitoringSettingsView::MonitoringSettingsView(MonitoringPolicyStore& store, QWidget* parent)
    : QWidget(parent)
    , m_model(store)
{
    auto* pane = new QVBoxLayout(this);
    pane->setContentsMargins(20, 16, 20, 16);
    QVBoxLayout* modes = addSection(*pane, {});
    modes->addWidget(new QLabel(u"When a terminal needs attention"_s));
    m_mode = new QButtonGroup(this);
    for (const sync::MonitoringMode mode : sync::allMonitoringModes) {
        auto* button = new QRadioButton(monitoringModeLabel(mode));
        // The mode's integer value serves as the button's id, which the toggle handler casts back
        // and refresh() looks up.
        m_mode->addButton(button, int(mode));
        modes->addWidget(button);
    }
    enterAtChosen(*m_mode);
    // Follows the buttons' state, which a screen reader may change without a click.
    connect(m_mode, &QButtonGroup::idToggled, this, [this](int mode, bool checked) {
        // Moving the choice toggles two buttons, the old one off and the new one on; only the
        // latter stores a mode.
        if (checked)
            m_model.setMode(sync::MonitoringMode(mode));
    });

    QVBoxLayout* sources = addSection(*pane, u"Sources"_s);
    m_llm = new QCheckBox(u"LLM detection"_s);
    m_cli = new QCheckBox(u"Agent CLI signals"_s);
    sources->addWidget(m_llm);
    sources->addWidget(m_cli);
    connect(m_llm, &QCheckBox::toggled, this, [this](bool on) { m_model.setLLMEnabled(on); });
    connect(m_cli, &QCheckBox::toggled, this, [this](bool on) { m_model.setCLIEnabled(on); });
    m_footer = addNote(*sources, {}, 10);
    pane->addStretch(1);

    connect(&m_model, &MonitoringSettingsModel::changed, this, &MonitoringSettingsView::refresh);
    // Comes last because it touches the group, both switches and the footer.
    refresh();
}

void MonitoringSettingsView::refresh()
{
    const sync::MonitoringPolicy policy = m_model.userDefault();
    if (QAbstractButton* chosen = m_mode->button(int(policy.mode))) {
        // Keeps showing the stored mode from being taken as a choice and written back.
        const QSignalBlocker blocker(m_mode);
        chosen->setChecked(true);
    }
    // Without these, setting a check mark would call the model's setter and write to the store in
    // the middle of a refresh.
    const QSignalBlocker llmBlocker(m_llm);
    const QSignalBlocker cliBlocker(m_cli);
    m_llm->setChecked(policy.llmEnabled);
    m_cli->setChecked(policy.cliEnabled);
    m_llm->setEnabled(m_model.switchesEnabled());
    m_cli->setEnabled(m_model.switchesEnabled());
    m_footer->setText(m_model.footer());
}

} // namespace velk
