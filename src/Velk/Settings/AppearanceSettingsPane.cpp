/*
 * Binds a group of radio buttons and a checkbox to the appearance model. A change of state in
 * either goes to the model at once. In the other direction refresh reads the model and sets the
 * controls with their signals blocked, so showing a value does not store it again; it runs at the
 * end of construction and whenever the pane is shown.
 */
#include "AppearanceSettingsPane.h"

#include "AppearanceSettingsModel.h"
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

AppearanceSettingsPane::AppearanceSettingsPane(AppearanceSettingsModel& model, QWidget* parent)
    : QWidget(parent)
    , m_model(model)
{
    auto* pane = new QVBoxLayout(this);
    pane->setContentsMargins(20, 16, 20, 16);

    QVBoxLayout* theme = addSection(*pane, u"Theme"_s);
    theme->addWidget(new QLabel(u"Theme"_s));
    m_theme = new QButtonGroup(this);
    for (const AppTheme choice : allAppThemes) {
        auto* button = new QRadioButton(AppearanceSettingsModel::themeName(choice));
        // The button's id is the theme's integer value, which lets the toggle handler cast it back
        // and refresh find the button for a theme.
        m_theme->addButton(button, int(choice));
        theme->addWidget(button);
    }
    enterAtChosen(*m_theme);
    // Follows the buttons' state, which a screen reader may change without a click.
    connect(m_theme, &QButtonGroup::idToggled, this, [this](int choice, bool checked) {
        // Picking another theme toggles two buttons, the one left and the one chosen; only the
        // chosen one may set the theme.
        if (checked)
            m_model.setTheme(AppTheme(choice));
    });
    addNote(*theme, u"Auto follows your desktop's appearance setting."_s, 11);

    QVBoxLayout* tabs = addSection(*pane, u"Tabs"_s);
    m_restore = new QCheckBox(u"Reopen tabs when Velk launches"_s);
    tabs->addWidget(m_restore);
    connect(m_restore, &QCheckBox::toggled, this, [this](bool on) { m_model.setRestoreTabsOnLaunch(on); });
    addNote(*tabs,
            u"When on, the terminals you had open at last quit will reopen automatically. Custom names, colours, and icons are remembered either way, keyed by working directory."_s,
            11);
    pane->addStretch(1);
    refresh();
}

void AppearanceSettingsPane::showEvent(QShowEvent* event)
{
    QWidget::showEvent(event);
    // The Appearance menu may have changed the theme meanwhile.
    refresh();
}

void AppearanceSettingsPane::refresh()
{
    if (QAbstractButton* chosen = m_theme->button(int(m_model.theme()))) {
        // The group sends idToggled, so it is the group that is blocked, not the button.
        const QSignalBlocker themeBlocker(m_theme);
        chosen->setChecked(true);
    }
    const QSignalBlocker blocker(m_restore);
    m_restore->setChecked(m_model.restoreTabsOnLaunch());
}

} // namespace velk
