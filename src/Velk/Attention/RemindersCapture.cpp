#include "RemindersCapture.h"

#include "Log.h"
#include "NotesFolder.h"
#include "ReminderDueDate.h"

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
    const Expected<QString, QString> written = NotesFolder(hooks.notesFolder).write(text, hooks.now());
    if (!written) {
        qCWarning(lcAttention).noquote() << u"addToNotes unavailable: "_s + written.error();
        return;
    }
    if (!hooks.openUrl(QUrl::fromLocalFile(*written)))
        qCWarning(lcAttention).noquote() << u"addToNotes: no application opened "_s + *written;
}

void RemindersCapture::createReminder(const QString& text, ReminderPreset preset)
{
    m_writer.create(ReminderText::fromCapture(text), preset);
}

} // namespace velk
