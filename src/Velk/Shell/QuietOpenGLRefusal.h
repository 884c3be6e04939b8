#pragma once

#include <QtGlobal>

namespace velk {

// While it lives, drops the one warning Qt prints when the web engine's start-up OpenGL context is
// refused (drawWebPagesInSoftware turns OpenGL off on purpose); every other message goes where it
// went before. Made just before the application object and gone right after it, the only moment
// that context is asked for. Not for other threads.
class QuietOpenGLRefusal {
public:
    QuietOpenGLRefusal();
    ~QuietOpenGLRefusal();
    QuietOpenGLRefusal(const QuietOpenGLRefusal&) = delete;
    QuietOpenGLRefusal& operator=(const QuietOpenGLRefusal&) = delete;

private:
    static void handle(QtMsgType type, const QMessageLogContext& context, const QString& message);
};

} // namespace velk
