/*
 * Asks for a date and time in a modal dialog, and builds the hooks through which reminders reach
 * the desktop. Both desktopHooks() functions fill the same set and differ only in the question
 * their picker shows. When the preset is pickTime, the reminder writer calls pickDate, which runs
 * pick(); an empty result there ends the request without a reminder.
 */
#include "ReminderPickerDialog.h"

#include "NotesFolder.h"
#include "RemindersCapture.h"
#include "SessionRemindService.h"

#include <QDateTimeEdit>
#include <QDesktopServices>
#include <QDialogButtonBox>
#include <QLabel>
#include <QMessageBox>
#include <QPushButton>
#include <QVBoxLayout>

using namespace Qt::StringLiterals;

namespace velk {

namespace {

constexpr QSize pickerSize{280, 28};

} // namespace

ReminderPickerDialog::ReminderPickerDialog(const QString& message, const QDateTime& proposed, QWidget* parent)
    : QDialog(parent)
    , m_picker(new QDateTimeEdit(this))
{
    setModal(true);
    auto* title = new QLabel(message, this);
    QFont bold = title->font();
    bold.setBold(true);
    title->setFont(bold);
    auto* informative = new QLabel(u"Pick when this reminder should fire."_s, this);

    m_picker->setDisplayFormat(u"yyyy-MM-dd HH:mm"_s);
    // Set before the value, so a proposed moment that is already past is raised to this minimum.
    m_picker->setMinimumDateTime(QDateTime::currentDateTime());
    m_picker->setDateTime(proposed);
    m_picker->setFixedSize(pickerSize);

    auto* buttons = new QDialogButtonBox(this);
    QPushButton* set = buttons->addButton(u"Set Reminder"_s, QDialogButtonBox::AcceptRole);
    buttons->addButton(u"Cancel"_s, QDialogButtonBox::RejectRole);
    set->setDefault(true);
    connect(buttons, &QDialogButtonBox::accepted, this, &QDialog::accept);
    connect(buttons, &QDialogButtonBox::rejected, this, &QDialog::reject);

    auto* layout = new QVBoxLayout(this);
    layout->addWidget(title);
    layout->addWidget(informative);
    layout->addWidget(m_picker);
    layout->addWidget(buttons);
    m_picker->setFocus();
}

// The reminder writer proposes one hour ahead: asked at 14:20, the picker opens on 15:20.
std::optional<QDateTime> ReminderPickerDialog::pick(const QString& message, const QDateTime& proposed)
{
    ReminderPickerDialog dialog(message, proposed);
    if (dialog.exec() != QDialog::Accepted)
        return std::nullopt;
    // The end of exec() only hides the dialog, which lives until this function returns, so the
    // picker can still be read.
    return dialog.m_picker->dateTime();
}

namespace {

ReminderHooks desktopHooksAsking(const QString& message)
{
    // The zone and the notes folder are read once, here, while the clock is read at each call. The
    // picker's lambda copies the message because the hooks outlive this call.
    return {
        .alert =
            [](const QString& text, const QString& informativeText) {
                QMessageBox box;
                box.setText(text);
                box.setInformativeText(informativeText);
                box.exec();
            },
        .pickDate = [message](const QDateTime& proposed) { return ReminderPickerDialog::pick(message, proposed); },
        .now = [] { return QDateTime::currentDateTime(); },
        .zone = QTimeZone::systemTimeZone(),
        .openUrl = [](const QUrl& url) { return QDesktopServices::openUrl(url); },
        .notesFolder = NotesFolder::defaultPath(),
    };
}

} // namespace

ReminderHooks RemindersCapture::desktopHooks()
{
    return desktopHooksAsking(u"Remind me…"_s);
}

ReminderHooks SessionRemindService::desktopHooks()
{
    return desktopHooksAsking(u"Remind me about this terminal…"_s);
}

} // namespace velk
