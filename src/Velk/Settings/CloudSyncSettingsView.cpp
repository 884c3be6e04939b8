/*
 * Builds the sync page and keeps it in step with its model. Committed fields, the switch and the
 * buttons call the model directly; the model answers with changed, on which refresh sets every
 * control that varies. The view holds no sync state of its own, so refresh can run at any time,
 * and it has to leave alone what the user is editing and must not send displayed values back as
 * input.
 */
#include "CloudSyncSettingsView.h"

#include "CloudSyncSettingsModel.h"
#include "SettingsForm.h"

#include <Velk/Shell/Appearance.h>
#include <Velk/Shell/KeyboardHold.h>
#include <Velk/Shell/Palette.h>

#include <QCheckBox>
#include <QClipboard>
#include <QEvent>
#include <QFontDatabase>
#include <QFormLayout>
#include <QGuiApplication>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QSignalBlocker>
#include <QVBoxLayout>

#include <functional>

using namespace Qt::StringLiterals;

namespace velk {

using namespace settingsForm;
using Tone = CloudSyncSettingsModel::Tone;

namespace {

// Replaces the text only when it differs and the user is not typing in the field.
void showText(QLineEdit& field, const QString& text)
{
    // Keyring and server answers cause refreshes at unpredictable moments. A field skipped because
    // it has the focus is brought up to date by the next refresh after the focus has left it.
    if (field.text() != text && !field.hasFocus())
        field.setText(text);
}

} // namespace

CloudSyncSettingsView::CloudSyncSettingsView(CloudSyncSettingsModel& model, QWidget* parent)
    : QWidget(parent)
    , m_model(model)
{
    auto* pane = new QVBoxLayout(this);
    pane->setContentsMargins(20, 16, 20, 16);

    QVBoxLayout* companion = addSection(*pane, u"Phone Companion"_s);
    m_switch = new QCheckBox(u"Sync to phone"_s);
    companion->addWidget(m_switch);
    // Follows the switch's state, which a screen reader may change without a click.
    connect(m_switch, &QCheckBox::toggled, this, [this](bool on) { m_model.setSwitchOn(on); });
    addNote(*companion, CloudSyncSettingsModel::caption(), 11);
    // Created empty; refresh supplies the text and hides the label while the switch can be used.
    m_reason = addNote(*companion, {}, 11);

    QVBoxLayout* server = addSection(*pane, u"Sync Server"_s);
    auto* form = new QFormLayout;
    form->setContentsMargins(0, 0, 0, 0);
    form->setFieldGrowthPolicy(QFormLayout::ExpandingFieldsGrow);
    // Builds one labelled row and ties it to the setter that stores its text. Pressing Enter and
    // then leaving the field may report the same text twice, which the model's setters ignore.
    const auto field = [this, form](const QString& label, const QString& placeholder,
                                    std::function<void(const QString&)> store) {
        auto* edit = new QLineEdit;
        edit->setPlaceholderText(placeholder);
        form->addRow(label, edit);
        // Stored once the user leaves the field, so the sync is not set up again on every key press.
        connect(edit, &QLineEdit::editingFinished, this, [edit, store = std::move(store)] { store(edit->text()); });
        return edit;
    };
    m_serverURL = field(u"Server URL"_s, u"https://couch.example.org:6984"_s,
                        [this](const QString& text) { m_model.setServerURL(text); });
    m_database = field(u"Database"_s, u"velk"_s, [this](const QString& text) { m_model.setDatabase(text); });
    m_login = field(u"User"_s, {}, [this](const QString& text) { m_model.setLogin(text); });
    m_password = field(u"Password"_s, {}, [this](const QString& text) { m_model.setPassword(text); });
    // Only the display is masked; text still returns the characters typed, which is what gets
    // stored.
    m_password->setEchoMode(QLineEdit::Password);
    server->addLayout(form);
    auto* testRow = new QHBoxLayout;
    testRow->setSpacing(10);
    m_test = new QPushButton(u"Test connection"_s);
    connect(m_test, &QPushButton::clicked, this, [this] { m_model.testConnection(); });
    m_status = new QLabel;
    m_status->setWordWrap(true);
    testRow->addWidget(m_test);
    testRow->addWidget(m_status, 1);
    server->addLayout(testRow);

    // The section gets a widget of its own, since a layout cannot be hidden: one setVisible in
    // refresh then covers heading, key row and note together.
    m_pairing = new QWidget;
    auto* pairingBox = new QVBoxLayout(m_pairing);
    pairingBox->setContentsMargins(0, 0, 0, 0);
    QVBoxLayout* pairing = addSection(*pairingBox, u"Pairing"_s);
    auto* keyRow = new QHBoxLayout;
    keyRow->setSpacing(8);
    m_key = new QLineEdit;
    m_key->setReadOnly(true);
    // The key starts out masked and appears only while the Show button is pressed down.
    m_key->setEchoMode(QLineEdit::Password);
    m_key->setAccessibleName(u"Sync key"_s);
    QFont keyFont = QFontDatabase::systemFont(QFontDatabase::FixedFont);
    keyFont.setPointSizeF(scaledPointSize(11));
    m_key->setFont(keyFont);
    m_showKey = new QPushButton(u"Show"_s);
    m_showKey->setCheckable(true);
    connect(m_showKey, &QPushButton::toggled, this, [this](bool shown) {
        m_key->setEchoMode(shown ? QLineEdit::Normal : QLineEdit::Password);
        m_showKey->setText(shown ? u"Hide"_s : u"Show"_s);
    });
    auto* copy = new QPushButton(u"Copy"_s);
    // Taken from the model, not the line edit, so copying works while the key is masked.
    connect(copy, &QPushButton::clicked, this, [this] { QGuiApplication::clipboard()->setText(m_model.syncKey()); });
    keyRow->addWidget(m_key, 1);
    keyRow->addWidget(m_showKey);
    keyRow->addWidget(copy);
    pairing->addLayout(keyRow);
    addNote(*pairing,
            u"Enter this key in the phone companion to pair it. It seals your answers on the way; keep it private."_s, 10);
    pane->addWidget(m_pairing);
    pane->addStretch(1);

    connect(&m_model, &CloudSyncSettingsModel::changed, this, &CloudSyncSettingsView::refresh);
    // Fills the page for the first time; later runs follow the model's signal and palette changes.
    refresh();
}

void CloudSyncSettingsView::changeEvent(QEvent* event)
{
    QWidget::changeEvent(event);
    // The status colour is resolved for one light or dark appearance and set on the label, so a
    // new palette needs it worked out again.
    if (event->type() == QEvent::PaletteChange)
        refresh();
}

void CloudSyncSettingsView::refresh()
{
    {
        // Without the blocker, showing the model's state would call setSwitchOn, which stores the
        // value and emits changed, leading back here. The braces end the block before the rest
        // runs.
        const QSignalBlocker blocker(m_switch);
        m_switch->setChecked(m_model.switchOn());
    }
    m_switch->setEnabled(m_model.switchEnabled());
    m_reason->setText(m_model.switchDisabledReason().value_or(QString()));
    m_reason->setVisible(m_model.switchDisabledReason().has_value());

    // These need no blocker: setting a line edit's text from code does not emit editingFinished.
    showText(*m_serverURL, m_model.serverURL());
    showText(*m_database, m_model.database());
    showText(*m_login, m_model.login());
    showText(*m_password, m_model.password());

    // Starting a test makes canTestConnection false, so the button is disabled as a result of its
    // own click, and Qt moves the focus off a widget that is disabled.
    setEnabledHoldingKeyboard(*m_test, m_model.canTestConnection());
    const std::optional<CloudSyncSettingsModel::Status> status = m_model.connectionStatus();
    m_status->setText(status ? status->text : QString());
    const Appearance appearance = appearanceOf(palette());
    // The same muted colour serves a test in progress and the empty label before any test.
    const QColor colour = !status || status->tone == Tone::secondary ? palette().color(QPalette::PlaceholderText)
        : status->tone == Tone::green                                 ? Palette::positive().resolve(appearance)
                                                                       : Palette::negative().resolve(appearance);
    setTextColour(*m_status, colour);

    // Without an account that has a key there is nothing to pair with, and the whole section
    // disappears. It shows up once an account with a key reaches the coordinator, as the model
    // emits changed after that.
    m_pairing->setVisible(!m_model.syncKey().isEmpty());
    m_key->setText(m_model.syncKey());
}

} // namespace velk
