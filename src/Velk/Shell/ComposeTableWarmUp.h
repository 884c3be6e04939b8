#pragma once

namespace velk {

// Loads the desktop's compose sequences (dead keys, the Compose key) ahead of the first keystroke.
// Qt's own compose input context reads and parses the locale's Compose file at the first key that
// reaches a text field, which makes the first character typed after a launch several milliseconds
// late. Call once the first window is on screen: the table is read when the event loop is next idle
// with a text-taking widget in focus. Other input methods (IBus, Fcitx) are left alone.
void warmUpComposeTable();

} // namespace velk
