#pragma once

#include "Emulator.h"
#include "Pty.h"

#include <QObject>

namespace velk::term {

// A child process on a pseudo-terminal wired to an emulator: the child's output is parsed, and the
// emulator's replies and encoded keys go back to the child. The same pair serves the widget and
// headless users. The child's output is read and parsed on a thread of its own (see Pty); everything
// here is called on the GUI thread.
class Terminal : public QObject {
    Q_OBJECT

public:
    explicit Terminal(int rows = 24, int columns = 80, QObject* parent = nullptr);

    Emulator& emulator() { return m_emulator; }
    const Emulator& emulator() const { return m_emulator; }
    Pty& pty() { return m_pty; }

    // Starts the program at the emulator's current size.
    Expected<void, QString> start(const QString& program, const QStringList& arguments,
                                  const QStringList& environment, const QString& workingDirectory);
    void resize(int rows, int columns, int pixelWidth = 0, int pixelHeight = 0);
    bool send(QByteArrayView bytes) { return m_pty.send(bytes); }

Q_SIGNALS:
    // Output the emulator has parsed, on the GUI thread; one signal may carry several reads.
    void outputProcessed(const QByteArray& chunk);
    void finished(velk::term::ProcessExit exit);

private:
    Emulator m_emulator;
    Pty m_pty;
    int m_pixelWidth = 0;
    int m_pixelHeight = 0;
};

} // namespace velk::term
