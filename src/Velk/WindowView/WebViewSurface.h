#pragma once

class QWidget;

namespace velk {

// Makes the window that will hold `inside` able to show web views from its start. A web view is
// composited from a texture, and the first one placed in a window made without that ability makes
// Qt replace the window's native window: the window is hidden and shown again and loses the
// keyboard, and the terminal on show takes it back. Call before the window is first shown.
void prepareWindowForWebViews(QWidget& inside);

} // namespace velk
