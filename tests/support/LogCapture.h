#pragma once

#include <VelkSupport/LogMessageHandler.h>

#include <QString>
#include <QStringList>
#include <QtGlobal>

#include <cstring>

namespace velk::test {

// Collects the lines logged while it lives (one capture at a time): those of one category, or of
// every category when none is given, optionally with the tag the application's handler adds.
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

    const QStringList& lines() const { return m_lines; }
    bool contains(const QString& line) const { return m_lines.contains(line); }
    qsizetype count(const QString& line) const { return m_lines.count(line); }
    void clear() { m_lines.clear(); }

private:
    static void handle(QtMsgType, const QMessageLogContext& context, const QString& message)
    {
        LogCapture* capture = s_active;
        if (!capture)
            return;
        if (capture->m_category && (!context.category || std::strcmp(context.category, capture->m_category) != 0))
            return;
        capture->m_lines.append(capture->m_tags == Tags::with ? logTagForCategory(context.category) + message
                                                             : message);
    }

    static inline LogCapture* s_active = nullptr;
    const char* m_category;
    Tags m_tags;
    QtMessageHandler m_previous = nullptr;
    QStringList m_lines;
};

} // namespace velk::test
