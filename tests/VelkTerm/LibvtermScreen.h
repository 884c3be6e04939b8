#pragma once

#include "ScreenSnapshot.h"

#include <QByteArrayView>
#include <QStringList>

struct VTerm;
struct VTermScreen;

namespace velk::term::testing {

// libvterm's screen fed the same bytes as ours, as the second opinion of the differential tests.
// Its replies to queries are dropped; its scroll-back is kept as text.
class LibvtermScreen {
public:
    LibvtermScreen(int rows, int columns);
    ~LibvtermScreen();
    LibvtermScreen(const LibvtermScreen&) = delete;
    LibvtermScreen& operator=(const LibvtermScreen&) = delete;

    void feed(QByteArrayView bytes);
    void resize(int rows, int columns);
    ScreenSnapshot snapshot() const;

    // libvterm's callbacks: a line leaving the top of the screen, and a property changing.
    static int pushLineThunk(int columns, const void* cells, void* user);
    static int setPropertyThunk(int property, void* value, void* user);

private:

    VTerm* m_terminal;
    VTermScreen* m_screen;
    int m_rows;
    int m_columns;
    bool m_cursorVisible = true;
    QStringList m_scrollback;
};

} // namespace velk::term::testing
