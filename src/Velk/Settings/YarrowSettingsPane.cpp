/*
 * Builds the settings form once, in the constructor, and from then on rewrites it from the model.
 * Controls call a model method when the user acts; the model answers with changed(), and refresh()
 * reads the displayed values again. While refresh() writes to the check box and the app picker it
 * blocks their signals, so that its own writes don't come back as edits. Show and hide events tell
 * the model when the form is on screen, and a palette change goes through the same refresh().
 */
#include "YarrowSettingsPane.h"

#include "SettingsForm.h"
#include "YarrowSettingsModel.h"

#include <Velk/Shell/Appearance.h>
#include <Velk/Shell/KeyboardHold.h>
#include <Velk/Shell/Palette.h>
#include <Velk/Yarrow/Connection/YarrowPreference.h>

#include <QCheckBox>
#include <QComboBox>
#include <QEvent>
#include <QFontDatabase>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QProgressBar>
#include <QPushButton>
#include <QSignalBlocker>
#include <Velk/Yarrow/YarrowMessages.h>

using namespace Qt::StringLiterals;

namespace velk {

using namespace settingsForm;
using Tone = YarrowSettingsModel::Tone;

namespace {

QLabel* dot(int side)
{
    auto* label = new QLabel;
    label->setFixedSize(side, side);
    return label;
}

// A radius of half the width makes the square a disc: a side of 8 gives 4, a side of 6 gives 3.
// The colour is fixed text in the style sheet, so it doesn't follow the palette and must be
// written again when that changes.
void paintDot(QLabel& label, const QColor& colour)
{
    label.setStyleSheet(u"background: rgba(%1, %2, %3, %4); border-radius: %5px;"_s.arg(colour.red())
                          .arg(colour.green())
                          .arg(colour.blue())
                          .arg(colour.alpha())
                          .arg(label.width() / 2));
}

QFont sized(QFont font, qreal points, QFont::Weight weight = QFont::Normal)
{
    font.setPointSizeF(scaledPointSize(points));
    font.setWeight(weight);
    return font;
}

} // namespace

YarrowSettingsPane::YarrowSettingsPane(YarrowSettingsModel& model, QWidget* parent)
    : QWidget(parent)
    , m_model(model)
{
    auto* pane = new QVBoxLayout(this);
    pane->setContentsMargins(20, 16, 20, 16);

    QVBoxLayout* enable = addSection(*pane, {});
    m_enabled = new QCheckBox(u"Enable Yarrow"_s);
    enable->addWidget(m_enabled);
    // toggled also fires on setChecked(), which is why refresh() blocks it.
    connect(m_enabled, &QCheckBox::toggled, this, [this](bool on) { m_model.setEnabled(on); });
    addNote(*enable, QString::fromUtf8(YarrowSettingsModel::enableFooter), 11);

    QVBoxLayout* yarrow = addSection(*pane, u"Yarrow"_s);
    auto* status = new QHBoxLayout;
    status->setContentsMargins(0, 2, 0, 2);
    status->setSpacing(8);
    m_statusDot = dot(8);
    status->addWidget(m_statusDot, 0, Qt::AlignTop | Qt::AlignLeft);
    auto* statusTexts = new QVBoxLayout;
    statusTexts->setSpacing(2);
    m_statusTitle = new QLabel;
    m_statusTitle->setFont(sized(m_statusTitle->font(), 12, QFont::Medium));
    // Under the title: an address in a fixed-width font, or a note that may show `code`.
    m_statusAddress = new QLabel;
    // Plain text keeps an address from being read as markup. refresh() shows at most one of this
    // label and m_statusDetail.
    m_statusAddress->setTextFormat(Qt::PlainText);
    m_statusAddress->setFont(sized(QFontDatabase::systemFont(QFontDatabase::FixedFont), 11));
    m_statusAddress->setForegroundRole(QPalette::PlaceholderText);
    m_statusDetail = new QLabel;
    m_statusDetail->setTextFormat(Qt::MarkdownText);
    m_statusDetail->setWordWrap(true);
    m_statusDetail->setFont(sized(m_statusDetail->font(), 11));
    m_statusDetail->setForegroundRole(QPalette::PlaceholderText);
    statusTexts->addWidget(m_statusTitle);
    statusTexts->addWidget(m_statusAddress);
    statusTexts->addWidget(m_statusDetail);
    status->addLayout(statusTexts, 1);
    yarrow->addLayout(status);

    auto* buttons = new QHBoxLayout;
    buttons->setSpacing(10);
    m_test = new QPushButton(u"Test connection"_s);
    connect(m_test, &QPushButton::clicked, this, [this] { m_model.testConnection(); });
    m_recheck = new QPushButton(u"Re-check CLI"_s);
    const QString recheckText = QString::fromUtf8(YarrowSettingsModel::recheckToolTip);
    m_recheck->setToolTip(yarrowMessages::richText(recheckText));
    // A screen reader would read the tooltip's markup aloud.
    m_recheck->setAccessibleDescription(yarrowMessages::spokenText(recheckText));
    connect(m_recheck, &QPushButton::clicked, this, [this] { m_model.recheckCLI(); });
    m_spinner = new QProgressBar;
    // A range from 0 to 0 makes the bar a busy indicator with no percentage.
    m_spinner->setRange(0, 0);
    m_spinner->setTextVisible(false);
    m_spinner->setFixedSize(48, 8);
    m_testDot = dot(6);
    m_testText = new QLabel;
    m_testText->setFont(sized(m_testText->font(), 11, QFont::Medium));
    m_testText->setForegroundRole(QPalette::PlaceholderText);
    buttons->addWidget(m_test);
    buttons->addWidget(m_recheck);
    buttons->addWidget(m_spinner);
    buttons->addStretch(1);
    buttons->addWidget(m_testDot);
    buttons->addSpacing(6);
    buttons->addWidget(m_testText);
    yarrow->addLayout(buttons);
    m_testError = new QLabel;
    // refresh() fills this through richText(), so the format is set rather than guessed from the
    // text.
    m_testError->setTextFormat(Qt::RichText);
    m_testError->setWordWrap(true);
    m_testError->setFont(sized(m_testError->font(), 11));
    yarrow->addWidget(m_testError);

    m_tokenHeader = new QLabel;
    m_tokenHeader->setFont(sized(m_tokenHeader->font(), 13, QFont::DemiBold));
    pane->addWidget(m_tokenHeader);
    QVBoxLayout* token = addSection(*pane, {});
    m_token = new QLineEdit;
    m_token->setAccessibleName(u"Personal access token"_s);
    m_token->setEchoMode(QLineEdit::Password);
    QFont tokenFont = QFontDatabase::systemFont(QFontDatabase::FixedFont);
    tokenFont.setPointSizeF(scaledPointSize(12));
    m_token->setFont(tokenFont);
    token->addWidget(m_token);
    // Written once the user is done with the field, not on each keystroke: the keyring may take seconds.
    connect(m_token, &QLineEdit::editingFinished, this, [this] { m_model.saveToken(m_token->text()); });
    m_tokenError = addNote(*token, {}, 11);
    m_tokenFooter = addNote(*token, {}, 11);
    m_tokenFooter->setTextFormat(Qt::RichText);

    // A widget of its own around the section, so that refresh() can hide heading, picker and note
    // together.
    m_apps = new QWidget;
    auto* appsBox = new QVBoxLayout(m_apps);
    appsBox->setContentsMargins(0, 0, 0, 0);
    QVBoxLayout* apps = addSection(*appsBox, u"App"_s);
    auto* pickerRow = new QHBoxLayout;
    pickerRow->addWidget(new QLabel(u"Default app"_s));
    m_appPicker = new QComboBox;
    m_appPicker->setAccessibleName(u"Default app"_s);
    pickerRow->addWidget(m_appPicker, 1);
    apps->addLayout(pickerRow);
    // activated comes only from the user's choice, not from refresh() refilling the list. Each row
    // carries its app's id as data, so two apps may share a name.
    connect(m_appPicker, &QComboBox::activated, this,
            [this](int index) { m_model.chooseApp(m_appPicker->itemData(index).toUuid()); });
    addNote(*apps, QString::fromUtf8(YarrowSettingsModel::appFooter), 11);
    pane->addWidget(m_apps);
    pane->addStretch(1);

    // Comes last, because refresh() writes to the widgets made above without checking for null.
    connect(&m_model, &YarrowSettingsModel::changed, this, &YarrowSettingsPane::refresh);
    refresh();
}

void YarrowSettingsPane::showEvent(QShowEvent* event)
{
    QWidget::showEvent(event);
    // shown() ends in changed(), so the form is rewritten each time it appears.
    m_model.shown();
}

void YarrowSettingsPane::hideEvent(QHideEvent* event)
{
    QWidget::hideEvent(event);
    m_model.hidden();
}

void YarrowSettingsPane::changeEvent(QEvent* event)
{
    QWidget::changeEvent(event);
    // The tones were worked out from the old palette and are already written into the widgets.
    if (event->type() == QEvent::PaletteChange)
        refresh();
}

// Takes an int because the header only forward-declares YarrowSettingsModel, and a nested enum
// can't be named from that. Green and red are resolved for the palette's appearance; faint is the
// secondary colour at 30 percent opacity.
QColor YarrowSettingsPane::toneColour(int tone) const
{
    const Appearance appearance = appearanceOf(palette());
    QColor secondary = palette().color(QPalette::PlaceholderText);
    switch (Tone(tone)) {
    case Tone::green:
        return Palette::positive().resolve(appearance);
    case Tone::red:
        return Palette::negative().resolve(appearance);
    case Tone::faint:
        secondary.setAlphaF(0.3f);
        return secondary;
    case Tone::secondary:
        break;
    }
    return secondary;
}

// Reads the model anew whatever has changed, and runs often: once when a test starts and again
// when it ends, for example. Nothing in it may cause an edit, since a write that reached the model
// could emit changed() and come back here.
void YarrowSettingsPane::refresh()
{
    {
        // Without this, setChecked() would send toggled on to setEnabled(). The blocker ends with
        // the braces, so the user's clicks are heard again.
        const QSignalBlocker blocker(m_enabled);
        m_enabled->setChecked(m_model.preference().enabled());
    }

    const YarrowSettingsModel::StatusRow row = m_model.statusRow();
    paintDot(*m_statusDot, toneColour(int(row.tone)));
    m_statusTitle->setText(row.title);
    // A row with no detail, as for a pasted token, hides both labels; the address of a CLI login
    // goes to the fixed-width one.
    m_statusAddress->setVisible(row.detail && row.monospacedDetail);
    m_statusDetail->setVisible(row.detail && !row.monospacedDetail);
    (row.monospacedDetail ? m_statusAddress : m_statusDetail)->setText(row.detail.value_or(QString()));

    setEnabledHoldingKeyboard(*m_test, m_model.testEnabled());
    m_spinner->setVisible(m_model.testing());
    const YarrowSettingsModel::TestStatus test = m_model.testStatus();
    paintDot(*m_testDot, toneColour(int(test.tone)));
    m_testText->setText(test.text);
    m_testError->setVisible(m_model.lastTestError().has_value());
    m_testError->setText(yarrowMessages::richText(m_model.lastTestError().value_or(QString())));
    setTextColour(*m_testError, toneColour(int(Tone::red)));

    m_tokenHeader->setText(m_model.tokenHeader());
    m_token->setEnabled(m_model.tokenFieldEnabled());
    m_token->setPlaceholderText(m_model.tokenPlaceholder());
    // A token the keyring refused stays in the field, so the user can try again.
    const bool keepTyped = m_model.tokenSaveError() || m_model.savingToken();
    // During a save the keyring may still hold the old token, which would undo what was typed.
    // With focus, the user may be in the middle of typing. Equal text is left alone so the cursor
    // stays put. setText() doesn't emit editingFinished, so this write starts no save.
    if (!keepTyped && !m_token->hasFocus() && m_token->text() != m_model.pastedToken())
        m_token->setText(m_model.pastedToken());
    m_tokenError->setVisible(m_model.tokenSaveError().has_value());
    m_tokenError->setText(m_model.tokenSaveError().value_or(QString()));
    setTextColour(*m_tokenError, toneColour(int(Tone::red)));
    m_tokenFooter->setText(yarrowMessages::richText(m_model.tokenFooter()));

    m_apps->setVisible(m_model.showsAppPicker());
    // Lasts to the end of the function and so covers the clearing, filling and selecting below.
    const QSignalBlocker blocker(m_appPicker);
    m_appPicker->clear();
    for (const auto& app : m_model.appRows())
        m_appPicker->addItem(app.name, app.id);
    const auto selected = m_model.selectedAppId();
    // An id that is not in the list makes findData() return -1, the same as no selection, and the
    // box then shows no app.
    m_appPicker->setCurrentIndex(selected ? m_appPicker->findData(*selected) : -1);
    // Rows appear and go on every refresh: lay them out now, not after the next paint.
    layout()->activate();
}

} // namespace velk
