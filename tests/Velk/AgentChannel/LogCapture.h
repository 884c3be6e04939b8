/*
 * Swaps in a global Qt message handler for the object's lifetime and puts the former one back at
 * the end. The handler is a plain function, so it finds the live object through a static pointer.
 */
#pragma once

#include <QList>
#include <QString>
#include <QStringList>
#include <QtGlobal>

#include <cstring>

namespace velk::test {

// Collects the lines logged under "velk.agentchannel" while it lives (one at a time).
class LogCapture {
public:
    LogCapture()
    {
        s_active = this;
        m_previous = qInstallMessageHandler(&LogCapture::handle);
    }
    ~LogCapture()
    {
        qInstallMessageHandler(m_previous);
        s_active = nullptr;
    }
    LogCapture(const LogCapture&) = delete;
    LogCapture& operator=(const LogCapture&) = delete;

    const QStringList& lines() const { return m_lines; }
    bool contains(const QString& line) const { return m_lines.contains(line); }
    void clear() { m_lines.clear(); }

private:
    static void handle(QtMsgType, const QMessageLogContext& context, const QString& message)
    {
        // The category must match exactly. Other messages are dropped here, not passed on to the
        // previous handler.
        if (s_active && context.category && std::strcmp(context.category, "velk.agentchannel") == 0)
            s_active->m_lines.append(message);
    }

    static inline LogCapture* s_active = nullptr;
    QtMessageHandler m_previous = nullptr;
    QStringList m_lines;
};

} // namespace velk::test
