#pragma once

#include <QString>

namespace velk {

// What is at a tab's folder, as far as a shell started there is concerned.
enum class FolderPresence {
    // A folder that can be entered and looked at: a shell starts there.
    enterable,
    // Something that cannot be entered: a file, a folder without permission, a mount whose server is
    // gone ("transport endpoint is not connected"). The tab keeps it; it may come back.
    unusable,
    // Nothing: the path, or a folder on the way to it, does not exist.
    missing,
};

// Looks at `path`, entering it as a shell would (a mount's root can pass a permission check while
// opening it waits on its server). May wait in the kernel: ask it through FolderQuestion.
FolderPresence lookAtFolder(const QString& path);

} // namespace velk
