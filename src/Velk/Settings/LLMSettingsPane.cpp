/*
 * Builds the language model settings pane and keeps its widgets in step with LLMSettingsModel. The
 * constructor creates the widgets once and connects user input to the model or to LLMPreference.
 * State flows back through refresh(), which runs at the end of construction, on the model's
 * changed() signal, after a backend choice and on a palette change. Because refresh() can run
 * while the user is working, it leaves a focused text field alone and silences the backend buttons
 * and the debug box, so that showing a stored value is not taken for a new choice. Show and hide
 * events tell the model whether the pane is on screen.
 */
#include "LLMSettingsPane.h"

#include "LLMSettingsModel.h"
#include "SettingsForm.h"

#include <Velk/Detection/LLMPreference.h>
#include <Velk/Shell/Appearance.h>
#include <Velk/Shell/KeyboardHold.h>
#include <Velk/Shell/Palette.h>

#include <QButtonGroup>
#include <QCheckBox>
#include <QComboBox>
#include <QEvent>
#include <QFontDatabase>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QProgressBar>
#include <QPushButton>
#include <QRadioButton>
#include <QSignalBlocker>

using namespace Qt::StringLiterals;

namespace velk {

using namespace settingsForm;
using Tone = LLMSettingsModel::Tone;

namespace {

// The field is created without a parent; the layout it is added to hands it to the pane, so a
// caller must add it to one.
QLineEdit* monospacedField(const QString& placeholder)
{
    auto* field = new QLineEdit;
    QFont font = QFontDatabase::systemFont(QFontDatabase::FixedFont);
    font.setPointSizeF(scaledPointSize(12));
    field->setFont(font);
    field->setPlaceholderText(placeholder);
    return field;
}

// Replaces the text only when it differs and the user is not typing in the field.
void showText(QLineEdit& field, const QString& text)
{
    if (field.text() != text && !field.hasFocus())
        field.setText(text);
}

} // namespace

// The model and its LLMPreference must outlive the pane, which keeps references to both. The
// widgets are created before the closing refresh(), since that call touches nearly all of them.
LLMSettingsPane::LLMSettingsPane(LLMSettingsModel& model, QWidget* parent)
    : QWidget(parent)
    , m_model(model)
{
    // The lambdas below capture this by reference. It stays valid after the constructor returns
    // because it names the model's own object, not a local copy.
    LLMPreference& preference = m_model.preference();
    auto* pane = new QVBoxLayout(this);
    pane->setContentsMargins(20, 16, 20, 16);

    QVBoxLayout* detection = addSection(*pane, u"Detection model"_s);
    detection->addWidget(new QLabel(u"Backend"_s));
    // Exclusive, so that the arrows move the choice as in any group of radio buttons; refresh()
    // lifts that while it shows the stored mode, so that no row shows chosen before the first choice.
    m_backend = new QButtonGroup(this);
    for (const auto& row : LLMSettingsModel::backendRows()) {
        auto* button = new QRadioButton(row.text);
        button->setEnabled(row.enabled);
        // The mode's number doubles as the button's id: idToggled hands it back to be stored, and
        // refresh() finds the row for the stored mode with it.
        m_backend->addButton(button, int(row.mode));
        detection->addWidget(button);
    }
    enterAtChosen(*m_backend);
    // Follows the buttons' state, which a screen reader may change without a click. The group
    // turns the former choice off on its own, which needs nothing more.
    connect(m_backend, &QButtonGroup::idToggled, this, [this, &preference](int mode, bool checked) {
        if (!checked)
            return;
        // Store first, then refresh: refresh() reads the mode back to decide which row is checked
        // and which sections show.
        preference.setModeSelection(LLMPreferenceMode(mode));
        refresh();
    });
    m_description = addNote(*detection, {}, 11);

    // The section has a widget of its own so that refresh() can hide its title, fields and notes
    // with one call. The zero margins keep it aligned with the sections placed directly in the
    // pane.
    m_pemmican = new QWidget;
    auto* pemmicanBox = new QVBoxLayout(m_pemmican);
    pemmicanBox->setContentsMargins(0, 0, 0, 0);
    QVBoxLayout* pemmican = addSection(*pemmicanBox, u"Pemmican"_s);
    pemmican->addWidget(new QLabel(u"API key"_s));
    m_apiKey = monospacedField({});
    m_apiKey->setEchoMode(QLineEdit::Password);
    // The labels above the fields say which section they are in only by where they stand.
    m_apiKey->setAccessibleName(u"Pemmican API key"_s);
    pemmican->addWidget(m_apiKey);
    // Written once the user is done with the field, not on each keystroke: the keyring may take seconds.
    connect(m_apiKey, &QLineEdit::editingFinished, this, [this] { m_model.saveAPIKey(m_apiKey->text()); });
    m_keyError = addNote(*pemmican, {}, 11);
    m_keyNotice = addNote(*pemmican, {}, 10);
    pemmican->addWidget(new QLabel(u"Base URL"_s));
    m_pemmicanURL = monospacedField(m_model.pemmicanBaseURLPlaceholder());
    m_pemmicanURL->setAccessibleName(u"Pemmican Base URL"_s);
    pemmican->addWidget(m_pemmicanURL);
    // textEdited fires only for the user's own changes, unlike textChanged, so an address written
    // by refresh() does not come back to the model as typing.
    connect(m_pemmicanURL, &QLineEdit::textEdited, &m_model, &LLMSettingsModel::editPemmicanBaseURL);
    // Return or leaving the field ends the edit, so the address is stored at once instead of after
    // the settle delay of 600 ms.
    connect(m_pemmicanURL, &QLineEdit::editingFinished, &m_model, &LLMSettingsModel::commitAddresses);
    m_pemmicanFooter = addNote(*pemmican, {}, 10);
    pane->addWidget(m_pemmican);

    QVBoxLayout* debug = addSection(*pane, u"Debug"_s);
    m_debug = new QCheckBox(u"Show LLM rationale on detects"_s);
    debug->addWidget(m_debug);
    // toggled also fires when code changes the box, which is why refresh() blocks its signals
    // before setting it.
    connect(m_debug, &QCheckBox::toggled, &preference, &LLMPreference::setDebugDetectReason);
    addNote(*debug,
            u"When on, each LLM-driven detect shows the model's free-text reason in the triage card and logs it to the system log. Useful for debugging false positives."_s,
            10);

    m_ollama = new QWidget;
    auto* ollamaBox = new QVBoxLayout(m_ollama);
    ollamaBox->setContentsMargins(0, 0, 0, 0);
    QVBoxLayout* ollama = addSection(*ollamaBox, u"Ollama"_s);
    ollama->addWidget(new QLabel(u"Base URL"_s));
    // The default address is only a hint seen while the field is empty. The field's real text
    // comes from the stored preference in refreshOllama().
    m_ollamaURL = monospacedField(QString::fromLatin1(LLMPreference::defaultOllamaBaseURL));
    m_ollamaURL->setAccessibleName(u"Ollama Base URL"_s);
    ollama->addWidget(m_ollamaURL);
    connect(m_ollamaURL, &QLineEdit::textEdited, &m_model, &LLMSettingsModel::editOllamaBaseURL);
    connect(m_ollamaURL, &QLineEdit::editingFinished, &m_model, &LLMSettingsModel::commitAddresses);

    auto* modelRow = new QHBoxLayout;
    modelRow->setSpacing(8);
    m_modelPicker = new QComboBox;
    m_modelPicker->setAccessibleName(u"Model"_s);
    // activated fires only when the user picks a row, not when refreshOllama() refills the list.
    // The model's name is taken from the row's data, because the text shown may differ from it.
    connect(m_modelPicker, &QComboBox::activated, this, [this, &preference](int index) {
        preference.setOllamaModelSelection(m_modelPicker->itemData(index).toString());
    });
    // Shares its row with the picker; refreshOllama() shows exactly one of the two, depending on
    // whether the server listed models.
    m_modelField = monospacedField(QString::fromLatin1(LLMSettingsModel::recommendedModel));
    m_modelField->setAccessibleName(u"Model"_s);
    connect(m_modelField, &QLineEdit::textEdited, &preference, &LLMPreference::setOllamaModelSelection);
    modelRow->addWidget(m_modelPicker, 1);
    modelRow->addWidget(m_modelField, 1);
    ollama->addLayout(modelRow);

    auto* testRow = new QHBoxLayout;
    testRow->setSpacing(10);
    m_test = new QPushButton(u"Test connection"_s);
    connect(m_test, &QPushButton::clicked, this, [this] { m_model.testConnection(); });
    m_spinner = new QProgressBar;
    // An empty range from 0 to 0 makes Qt draw a moving busy bar, as a probe has no measurable
    // progress.
    m_spinner->setRange(0, 0);
    m_spinner->setTextVisible(false);
    m_spinner->setFixedSize(48, 8);
    m_light = new QLabel;
    m_light->setFixedSize(6, 6);
    m_status = new QLabel;
    QFont statusFont = m_status->font();
    statusFont.setPointSizeF(scaledPointSize(11));
    statusFont.setWeight(QFont::Medium);
    m_status->setFont(statusFont);
    m_status->setForegroundRole(QPalette::PlaceholderText);
    testRow->addWidget(m_test);
    testRow->addWidget(m_spinner);
    testRow->addStretch(1);
    testRow->addWidget(m_light);
    testRow->addSpacing(6);
    testRow->addWidget(m_status);
    ollama->addLayout(testRow);
    m_notice = addNote(*ollama, {}, 11);

    m_download = new QWidget;
    auto* download = new QVBoxLayout(m_download);
    download->setContentsMargins(0, 0, 0, 0);
    download->setSpacing(6);
    auto* buttons = new QHBoxLayout;
    buttons->setSpacing(10);
    m_pull = new QPushButton;
    // Downloads the recommended model whatever name is selected in the picker or typed in the
    // field.
    connect(m_pull, &QPushButton::clicked, this,
            [this] { m_model.startPull(QString::fromLatin1(LLMSettingsModel::recommendedModel)); });
    m_cancel = new QPushButton(u"Cancel"_s);
    connect(m_cancel, &QPushButton::clicked, this, [this] { m_model.cancelPull(); });
    buttons->addWidget(m_pull);
    buttons->addWidget(m_cancel);
    buttons->addStretch(1);
    download->addLayout(buttons);
    m_progress = new QProgressBar;
    m_progress->setTextVisible(false);
    m_progress->setFixedHeight(6);
    download->addWidget(m_progress);
    m_progressText = addNote(*download, {}, 10);
    QFont progressFont = QFontDatabase::systemFont(QFontDatabase::FixedFont);
    progressFont.setPointSizeF(scaledPointSize(10));
    m_progressText->setFont(progressFont);
    m_pullError = addNote(*download, {}, 11);
    ollama->addWidget(m_download);
    addNote(*ollama, m_model.ollamaFooter(), 10);
    pane->addWidget(m_ollama);
    pane->addStretch(1);

    connect(&m_model, &LLMSettingsModel::changed, this, &LLMSettingsPane::refresh);
    refresh();
}

// Runs each time the pane becomes visible, not just the first time, so coming back to it asks for
// a fresh probe.
void LLMSettingsPane::showEvent(QShowEvent* event)
{
    QWidget::showEvent(event);
    m_model.shown();
}

void LLMSettingsPane::hideEvent(QHideEvent* event)
{
    QWidget::hideEvent(event);
    m_model.hidden();
}

// The tone colours are worked out for the current appearance and then fixed in the labels, so they
// must be set again when the palette changes.
void LLMSettingsPane::changeEvent(QEvent* event)
{
    QWidget::changeEvent(event);
    if (event->type() == QEvent::PaletteChange)
        refresh();
}

// Takes a Tone converted to int. Secondary leaves the switch and gets the palette's placeholder
// colour, which follows the theme by itself.
QColor LLMSettingsPane::toneColour(int tone) const
{
    const Appearance appearance = appearanceOf(palette());
    switch (Tone(tone)) {
    case Tone::green:
        return Palette::positive().resolve(appearance);
    case Tone::orange:
        return Palette::attention().resolve(appearance);
    case Tone::red:
        return Palette::negative().resolve(appearance);
    case Tone::secondary:
        break;
    }
    return palette().color(QPalette::PlaceholderText);
}

void LLMSettingsPane::refresh()
{
    const LLMPreference& preference = m_model.preference();
    {
        // Without the block, checking a button here would emit idToggled, store the mode again and
        // call refresh() from within itself. The inner scope ends the block as soon as the buttons
        // are right.
        const QSignalBlocker blocker(m_backend);
        // button() returns null when no row carries the stored mode; a row still checked is then
        // released.
        if (QAbstractButton* chosen = m_backend->button(int(preference.mode()))) {
            chosen->setChecked(true);
        } else if (QAbstractButton* checked = m_backend->checkedButton()) {
            // An exclusive group keeps its choice: it is let go only to show none.
            m_backend->setExclusive(false);
            checked->setChecked(false);
            m_backend->setExclusive(true);
        }
    }
    m_description->setText(m_model.modeDescription());
    m_description->setVisible(!m_model.modeDescription().isEmpty());

    m_pemmican->setVisible(m_model.showsPemmicanSection());
    // A key the keyring refused stays in the field, so the user can try again.
    if (!m_model.apiKeySaveError() && !m_model.savingAPIKey())
        showText(*m_apiKey, m_model.apiKey());
    m_keyError->setVisible(m_model.apiKeySaveError().has_value());
    m_keyError->setText(m_model.apiKeySaveError().value_or(QString()));
    setTextColour(*m_keyError, toneColour(int(Tone::red)));
    m_apiKey->setPlaceholderText(m_model.apiKeyPlaceholder());
    m_keyNotice->setText(m_model.apiKeyNotice().value_or(QString()));
    m_keyNotice->setVisible(m_model.apiKeyNotice().has_value());
    m_pemmicanFooter->setText(m_model.pemmicanFooter());
    showText(*m_pemmicanURL, preference.pemmicanBaseURL());

    // Stops setChecked() from writing the value back to the preference through toggled. This block
    // lasts until refresh() returns.
    const QSignalBlocker blocker(m_debug);
    m_debug->setChecked(preference.debugDetectReason());

    m_ollama->setVisible(m_model.showsOllamaSection());
    refreshOllama();
}

// Runs even while the Ollama section is hidden, so its contents are already current when it
// appears.
void LLMSettingsPane::refreshOllama()
{
    const LLMPreference& preference = m_model.preference();
    showText(*m_ollamaURL, preference.ollamaBaseURL());

    m_modelPicker->setVisible(m_model.showsModelPicker());
    m_modelField->setVisible(!m_model.showsModelPicker());
    {
        const QSignalBlocker blocker(m_modelPicker);
        // The rows are rebuilt from scratch, which loses the current choice, so it has to be
        // looked up again afterwards.
        m_modelPicker->clear();
        for (const auto& row : m_model.modelRows())
            m_modelPicker->addItem(row.text, row.model);
        // findData() gives -1 when the stored model is not among the rows. The picker then shows
        // no choice, rather than a wrong one, and the preference stays as it is.
        m_modelPicker->setCurrentIndex(m_modelPicker->findData(preference.ollamaModel()));
    }
    showText(*m_modelField, preference.ollamaModel());

    setEnabledHoldingKeyboard(*m_test, !m_model.probing());
    m_spinner->setVisible(m_model.probing());
    const LLMSettingsModel::Line status = m_model.status();
    m_status->setText(status.text);
    // A radius of 3 px on the label's fixed 6 by 6 px turns the square into a round dot.
    m_light->setStyleSheet(u"background: %1; border-radius: 3px;"_s.arg(toneColour(int(status.tone)).name()));

    const auto notice = m_model.notice();
    m_notice->setVisible(notice.has_value());
    if (notice) {
        m_notice->setText(notice->text);
        setTextColour(*m_notice, toneColour(int(notice->tone)));
    }

    m_download->setVisible(m_model.showsDownloadBlock());
    m_pull->setText(m_model.pullButtonTitle());
    setEnabledHoldingKeyboard(*m_pull, !m_model.pulling());
    m_cancel->setVisible(m_model.pulling());
    m_progress->setVisible(m_model.showsProgressBar());
    if (m_model.showsProgressBar()) {
        // The bar counts in kibibytes so that a multi-gigabyte download fits its int range.
        m_progress->setRange(0, int(m_model.pullTotal() / 1024));
        // Must use the same unit as the range. For example, 2 GiB is 2147483648 bytes, one more
        // than a 32-bit int holds, but only 2097152 KiB.
        m_progress->setValue(int(m_model.pullCompleted() / 1024));
    }
    // Visible for the whole download, while the bar waits for a known size; until then the status
    // text is the only progress shown.
    m_progressText->setVisible(m_model.pulling());
    m_progressText->setText(m_model.pullProgressText());
    // An error shows only when no download is running, so a message from an earlier attempt cannot
    // stand beside the progress of a new one.
    const bool showsError = !m_model.pulling() && m_model.pullError().has_value();
    m_pullError->setVisible(showsError);
    if (showsError) {
        m_pullError->setText(*m_model.pullError());
        setTextColour(*m_pullError, toneColour(int(Tone::red)));
    }
}

} // namespace velk
