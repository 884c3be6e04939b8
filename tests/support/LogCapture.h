#pragma once

#include <VelkSupport/LogMessageHandler.h>

#include <QList>
#include <QString>
#include <QStringList>
#include <QThread>
#include <QtGlobal>

#include <cstring>
#include <mutex>

namespace velk::test {

// Collects the lines logged while it lives (one capture at a time): those of one category, or of
// every category when none is given, optionally with the tag the application's handler adds. Lines may
// come from any thread.
class LogCapture {
public:
    enum class Tags { without, with };

    explicit LogCapture(const char* category = nullptr, Tags tags = Tags::without)
        : m_category(category)
        , m_tags(tags)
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

    QStringList lines() const
    {
        const std::lock_guard guard(m_lock);
        return m_lines;
    }
    // The thread each line was logged on, in the same order.
    QList<QThread*> threads() const
    {
        const std::lock_guard guard(m_lock);
        return m_threads;
    }
    bool contains(const QString& line) const { return lines().contains(line); }
    qsizetype count(const QString& line) const { return lines().count(line); }
    void clear()
    {
        const std::lock_guard guard(m_lock);
        m_lines.clear();
        m_threads.clear();
    }

private:
    static void handle(QtMsgType, const QMessageLogContext& context, const QString& message)
    {
        LogCapture* capture = s_active;
        if (!capture)
            return;
        if (capture->m_category && (!context.category || std::strcmp(context.category, capture->m_category) != 0))
            return;
        const std::lock_guard guard(capture->m_lock);
        capture->m_lines.append(capture->m_tags == Tags::with ? logTagForCategory(context.category) + message
                                                             : message);
        capture->m_threads.append(QThread::currentThread());
    }

    static inline LogCapture* s_active = nullptr;
    const char* m_category;
    Tags m_tags;
    QtMessageHandler m_previous = nullptr;
    mutable std::mutex m_lock;
    QStringList m_lines;
    QList<QThread*> m_threads;
};

} // namespace velk::test
