#include "SettingsWindow.h"

#include "AppearanceSettingsModel.h"
#include "AppearanceSettingsPane.h"
#include "BrowserSettingsPane.h"
#include "CloudSyncSettingsModel.h"
#include "CloudSyncSettingsView.h"
#include "LLMSettingsModel.h"
#include "LLMSettingsPane.h"
#include "MonitoringSettingsView.h"
#include "PlaceholderSettingsPane.h"
#include "SettingsForm.h"
#include "SettingsTabButton.h"
#include "SettingsTabs.h"
#include "YarrowSettingsModel.h"
#include "YarrowSettingsPane.h"

#include <Velk/Shell/AccessibleRole.h>
#include <Velk/Shell/Appearance.h>
#include <Velk/Shell/Palette.h>
#include <Velk/Shell/SymbolImage.h>
#include <Velk/Windows/WindowStore.h>

#include <QEvent>
#include <QScreen>
#include <QShortcut>
#include <QButtonGroup>
#include <QHBoxLayout>
#include <QStackedWidget>
#include <QVBoxLayout>

using namespace Qt::StringLiterals;

namespace velk {

SettingsWindow::SettingsWindow(Services services, QWidget* parent)
    : QWidget(parent, Qt::Window)
    , m_detection(std::make_unique<LLMSettingsModel>(services.preference, services.keychain, services.localLLM))
    , m_appearance(std::make_unique<AppearanceSettingsModel>(services.persistence, std::move(services.chooseTheme)))
    , m_yarrow(std::make_unique<YarrowSettingsModel>(services.yarrow, WindowStore::shared()))
    , m_cloudSync(services.cloudSync ? std::make_unique<CloudSyncSettingsModel>(*services.cloudSync) : nullptr)
{
    // Before any child is added, which has screen readers read this window already.
    accessibleRole::set(*this, QAccessible::Dialog);
    setWindowTitle(u"Settings"_s);
    setFixedSize(520, 460);
    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 6, 0, 0);
    layout->setSpacing(0);
    // A row of buttons with the symbol above the label, so all six tabs fit the fixed width.
    auto* tabList = new QWidget;
    accessibleRole::set(*tabList, QAccessible::PageTabList);
    auto* bar = new QHBoxLayout(tabList);
    bar->setContentsMargins(0, 0, 0, 0);
    bar->setSpacing(2);
    bar->addStretch(1);
    m_buttons = new QButtonGroup(this);
    m_pages = new QStackedWidget;

    for (const SettingsTabs::Tab& tab : SettingsTabs::all()) {
        QWidget* pane = nullptr;
        if (tab.identifier == u"detection")
            pane = settingsForm::scrolling(new LLMSettingsPane(*m_detection));
        else if (tab.identifier == u"iphone")
            pane = m_cloudSync ? settingsForm::scrolling(new CloudSyncSettingsView(*m_cloudSync))
                               : new PlaceholderSettingsPane(u"Answering from your phone is not available yet."_s);
        else if (tab.identifier == u"triage")
            pane = new MonitoringSettingsView(services.policyStore);
        else if (tab.identifier == u"yarrow")
            pane = settingsForm::scrolling(new YarrowSettingsPane(*m_yarrow));
        else if (tab.identifier == u"browser")
            pane = new BrowserSettingsPane;
        else
            pane = m_appearancePane = new AppearanceSettingsPane(*m_appearance);
        pane->setObjectName(tab.identifier);
        m_pages->addWidget(pane);

        auto* button = new SettingsTabButton(tab.label);
        m_buttons->addButton(button, int(m_pages->count() - 1));
        bar->addWidget(button);
    }
    bar->addStretch(1);
    settingsForm::enterAtChosen(*m_buttons);
    layout->addWidget(tabList);
    auto* line = new QFrame;
    line->setFrameShape(QFrame::HLine);
    line->setFrameShadow(QFrame::Plain);
    line->setForegroundRole(QPalette::Mid);
    layout->addWidget(line);
    layout->addWidget(m_pages, 1);
    refreshIcons();

    // Checked, not clicked: a screen reader toggles the button without a click.
    connect(m_buttons, &QButtonGroup::idToggled, this, [](int index, bool checked) {
        if (checked && index != SettingsTabs::shared().selectedIndex())
            SettingsTabs::shared().select(SettingsTabs::all()[index].identifier);
    });
    connect(&SettingsTabs::shared(), &SettingsTabs::selectedChanged, this, &SettingsWindow::showSelected);
    showSelected();

    // As a dialog closes on Esc, and as the tab it stands in for would close.
    for (const QKeyCombination keys : {QKeyCombination(Qt::Key_Escape), Qt::ControlModifier | Qt::Key_W,
                                       Qt::ControlModifier | Qt::ShiftModifier | Qt::Key_W})
        connect(new QShortcut(QKeySequence(keys), this), &QShortcut::activated, this, &QWidget::close);
}

void SettingsWindow::showStoredTheme()
{
    m_appearancePane->refresh();
}

void SettingsWindow::showSelected()
{
    const int index = SettingsTabs::shared().selectedIndex();
    m_pages->setCurrentIndex(index);
    m_buttons->button(index)->setChecked(true);
}

void SettingsWindow::present(const QWidget* over)
{
    if (!isVisible()) {
        const QRect around = over ? over->frameGeometry() : screen()->availableGeometry();
        move(around.center() - QPoint(width() / 2, height() / 2));
    }
    // Opened again, the window gives the keyboard back to the control that had it, whose ring must
    // show at once: a window opened from the keyboard is used from the keyboard.
    setAttribute(Qt::WA_KeyboardFocusChange);
    show();
    raise();
    activateWindow();
}

QWidget* SettingsWindow::currentPane() const
{
    return m_pages->currentWidget();
}

QAbstractButton* SettingsWindow::tabButton(int index) const
{
    return m_buttons->button(index);
}

SettingsWindow::~SettingsWindow()
{
    // The panes tell their models when they are hidden, and a window still shown hides its panes
    // only in QWidget's destructor, after the models held here are gone.
    hide();
}

void SettingsWindow::changeEvent(QEvent* event)
{
    QWidget::changeEvent(event);
    if (event->type() == QEvent::PaletteChange)
        refreshIcons();
}

void SettingsWindow::refreshIcons()
{
    const QColor colour = Palette::textPrimary().resolve(appearanceOf(palette()));
    for (int index = 0; index < m_pages->count(); ++index) {
        const QImage image = SymbolImage::render(SettingsTabs::all()[index].symbol, QSize(20, 20), colour, devicePixelRatioF());
        m_buttons->button(index)->setIcon(QIcon(QPixmap::fromImage(image)));
    }
}

} // namespace velk
