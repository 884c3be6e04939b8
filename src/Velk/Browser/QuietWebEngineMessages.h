#pragma once

#include <QtGlobal>

namespace velk {

// From the moment the web engine's library is about to load, drops what the engine prints about
// OpenGL: it asks to be set up for OpenGL before the application object is made, and finds no OpenGL
// to draw with, while Velk draws pages without OpenGL on purpose (see drawWebPagesInSoftware), so
// nothing is wrong. Every other message goes to the handler installed before. Installs once.
void quietWebEngineOpenGLMessages();

} // namespace velk
