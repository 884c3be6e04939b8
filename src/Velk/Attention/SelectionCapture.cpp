#include "SelectionCapture.h"

#include "Log.h"

namespace velk {

namespace {

class LoggingSelectionCapture final : public SelectionCapture {
public:
    void addToNotes(const QString& text) override
    {
        qCInfo(lcAttention) << "addToNotes: no notes service yet, dropped" << text.size() << "chars";
    }
    void createReminder(const QString& text, ReminderPreset preset) override
    {
        qCInfo(lcAttention) << "createReminder: no reminders service yet, dropped" << text.size() << "chars, preset"
                            << static_cast<int>(preset);
    }
};

LoggingSelectionCapture loggingCapture;
SelectionCapture* installed = nullptr;

} // namespace

SelectionCapture& SelectionCapture::shared()
{
    return installed ? *installed : loggingCapture;
}

void SelectionCapture::setShared(SelectionCapture* capture)
{
    installed = capture;
}

} // namespace velk
