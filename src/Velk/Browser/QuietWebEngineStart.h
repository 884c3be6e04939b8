#pragma once

#include <QtGlobal>

namespace velk {

// While it lives, drops what Qt prints about OpenGL as the web engine's library loads: the engine
// asks to be set up for OpenGL before the application object is made, and Velk draws pages without
// OpenGL on purpose (see drawWebPagesInSoftware), so neither the advice nor the refused context
// means anything is wrong. Every other message goes where it went before. GUI thread only.
class QuietWebEngineStart {
public:
    QuietWebEngineStart();
    ~QuietWebEngineStart();
    QuietWebEngineStart(const QuietWebEngineStart&) = delete;
    QuietWebEngineStart& operator=(const QuietWebEngineStart&) = delete;

private:
    static void handle(QtMsgType type, const QMessageLogContext& context, const QString& message);
};

} // namespace velk
