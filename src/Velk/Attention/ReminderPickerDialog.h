#pragma once

#include <QDateTime>
#include <QDialog>

#include <optional>

class QDateTimeEdit;

namespace velk {

// The modal "Remind me…" question: a date and time no earlier than the moment it opened.
class ReminderPickerDialog : public QDialog {
    Q_OBJECT

public:
    ReminderPickerDialog(const QString& message, const QDateTime& proposed, QWidget* parent = nullptr);

    // Runs the dialog; the picked date, or none when it was closed any other way than "Set Reminder".
    static std::optional<QDateTime> pick(const QString& message, const QDateTime& proposed);

private:
    QDateTimeEdit* m_picker;
};

} // namespace velk
