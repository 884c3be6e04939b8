/*
 * Swaps in a Qt message handler while an object lives and keeps the text of matching messages; the
 * handler is a plain function, so it reaches the collecting object through a static pointer, and
 * messages it does not collect are dropped rather than passed to the previous handler.
 */
#pragma once

#include <QString>
#include <QStringList>
#include <QtGlobal>

#include <cstring>

namespace velk::test {

// Collects the lines logged under "velk.detection" while it lives (one at a time).
class DetectionLog {
public:
    DetectionLog()
    {
        s_active = this;
        m_previous = qInstallMessageHandler(&DetectionLog::handle);
    }
    ~DetectionLog()
    {
        qInstallMessageHandler(m_previous);
        s_active = nullptr;
    }
    DetectionLog(const DetectionLog&) = delete;
    DetectionLog& operator=(const DetectionLog&) = delete;

    const QStringList& lines() const { return m_lines; }
    qsizetype count(const QString& line) const { return m_lines.count(line); }
    void clear() { m_lines.clear(); }

private:
    static void handle(QtMsgType, const QMessageLogContext& context, const QString& message)
    {
        // The category may be null, and strcmp must not be given a null pointer.
        if (s_active && context.category && std::strcmp(context.category, "velk.detection") == 0)
            s_active->m_lines.append(message);
    }

    static inline DetectionLog* s_active = nullptr;
    QtMessageHandler m_previous = nullptr;
    QStringList m_lines;
};

} // namespace velk::test
