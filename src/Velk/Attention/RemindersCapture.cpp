#include "RemindersCapture.h"

#include "Log.h"
#include "NotesFolder.h"
#include "ReminderDueDate.h"

#include <Velk/Sessions/FolderQuestion.h>

using namespace Qt::StringLiterals;

namespace velk {

RemindersCapture::RemindersCapture(Hooks hooks, QObject* parent)
    : QObject(parent)
    , m_writer(std::move(hooks), &reminderDueDate, this)
{
}

void RemindersCapture::addToNotes(const QString& text)
{
    const ReminderHooks& hooks = m_writer.hooks();
    const QString folder = hooks.notesFolder;
    const QDateTime now = hooks.now();
    // The documents folder may be on a mount that stopped answering: the window never waits for it,
    // and the note is written, and opened, whenever it answers.
    FolderQuestion::askLater<Expected<QString, QString>>(
        folder, this, [folder, text, now] { return NotesFolder(folder).write(text, now); },
        [this](const Expected<QString, QString>& written) {
            if (!written) {
                qCWarning(lcAttention).noquote() << u"addToNotes unavailable: "_s + written.error();
                return;
            }
            if (!m_writer.hooks().openUrl(QUrl::fromLocalFile(*written)))
                qCWarning(lcAttention).noquote() << u"addToNotes: no application opened "_s + *written;
        },
        [folder] { qCWarning(lcAttention).noquote() << u"addToNotes: the notes folder does not answer: "_s + folder; },
        FolderQuestion::WhenStalled::askAnyway);
}

void RemindersCapture::createReminder(const QString& text, ReminderPreset preset)
{
    m_writer.create(ReminderText::fromCapture(text), preset);
}

} // namespace velk
