#include "Terminal.h"

namespace velk::term {

Terminal::Terminal(int rows, int columns, QObject* parent)
    : QObject(parent)
    , m_emulator(rows, columns)
{
    // Parsing happens on the reading thread; the GUI thread only hears that a chunk was parsed.
    m_pty.setOutputHandler([this](QByteArrayView chunk) { m_emulator.feed(chunk); });
    connect(&m_pty, &Pty::outputReceived, this, &Terminal::outputProcessed);
    connect(&m_pty, &Pty::finished, this, &Terminal::finished);
    // Answers come on the reading thread, while the output that asked is parsed: the pty tells by
    // that output whether they are still wanted.
    connect(
        &m_emulator, &Emulator::outputReady, this,
        [this](const QByteArray& bytes, bool answer) {
            if (answer)
                m_pty.sendAnswer(bytes);
            else
                m_pty.send(bytes);
        },
        Qt::DirectConnection);
}

Expected<void, QString> Terminal::start(const QString& program, const QStringList& arguments,
                                        const QStringList& environment, const QString& workingDirectory)
{
    return m_pty.start({program, arguments, environment, workingDirectory, m_emulator.rows(), m_emulator.columns(),
                        m_pixelWidth, m_pixelHeight});
}

void Terminal::resize(int rows, int columns, int pixelWidth, int pixelHeight)
{
    m_emulator.resize(rows, columns);
    m_pixelWidth = pixelWidth;
    m_pixelHeight = pixelHeight;
    m_pty.resize(m_emulator.rows(), m_emulator.columns(), pixelWidth, pixelHeight);
}

} // namespace velk::term
