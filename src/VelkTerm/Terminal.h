#pragma once

#include "Emulator.h"
#include "Pty.h"

#include <QObject>

namespace velk::term {

// A child process on a pseudo-terminal wired to an emulator: the child's output is parsed, and the
// emulator's replies and encoded keys go back to the child. The same pair serves the widget and
// headless users. GUI thread.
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
    void send(QByteArrayView bytes) { m_pty.send(bytes); }

Q_SIGNALS:
    // A chunk of the child's output, emitted after the emulator parsed it.
    void outputProcessed(const QByteArray& chunk);
    void finished(velk::term::ProcessExit exit);

private:
    void processOutput(const QByteArray& chunk);

    Emulator m_emulator;
    Pty m_pty;
};

} // namespace velk::term
