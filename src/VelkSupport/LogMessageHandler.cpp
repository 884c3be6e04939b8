/*
 * Turns every Qt log message into one UTF-8 line on standard error, tagged by its category and
 * flushed at once.
 */
#include "LogMessageHandler.h"

#include <cstdio>
#include <cstring>

namespace velk {

QString logTagForCategory(const char* category)
{
    if (!category)
        return {};
    // Has to come before the "velk." test, which would match this category too and tag it.
    if (std::strcmp(category, "velk.cloudsync") == 0)
        return {};
    if (std::strncmp(category, "yarrow.", 7) == 0)
        return QStringLiteral("[Yarrow] ");
    if (std::strncmp(category, "velk.", 5) == 0)
        return QStringLiteral("[Velk] ");
    return {};
}

namespace {

void writeLine(QtMsgType, const QMessageLogContext& context, const QString& message)
{
    const QByteArray line = (logTagForCategory(context.category) + message).toUtf8();
    std::fprintf(stderr, "%s\n", line.constData());
    std::fflush(stderr);
}

} // namespace

void installLogMessageHandler()
{
    qInstallMessageHandler(writeLine);
}

} // namespace velk
