#include "WindowManager.h"

#include "WaitUntil.h"

#include <QProcessEnvironment>

using namespace Qt::StringLiterals;

namespace velk::test {

namespace {

// A window manager that runs sets _NET_SUPPORTING_WM_CHECK on the root window.
bool rootNamesAWindowManager()
{
    QProcess query;
    query.start(u"xprop"_s, {u"-root"_s, u"_NET_SUPPORTING_WM_CHECK"_s});
    return query.waitForFinished() && query.readAllStandardOutput().contains("window id");
}

} // namespace

WindowManager::WindowManager()
{
    QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
    environment.insert(u"HOME"_s, m_home.path());
    environment.insert(u"XDG_CONFIG_HOME"_s, m_home.filePath(u".config"_s));
    m_process.setProcessEnvironment(environment);
    m_process.setStandardOutputFile(QProcess::nullDevice());
    m_process.setStandardErrorFile(QProcess::nullDevice());
    // A window manager that ended leaves its mark on the root window: only a mark made anew tells
    // that this one manages the screen.
    QProcess unmark;
    unmark.setStandardErrorFile(QProcess::nullDevice());
    unmark.start(u"xprop"_s, {u"-root"_s, u"-remove"_s, u"_NET_SUPPORTING_WM_CHECK"_s});
    unmark.waitForFinished();
    m_process.start(u"openbox"_s, {u"--sm-disable"_s});
    m_managing = m_process.waitForStarted() && waitUntil(rootNamesAWindowManager);
}

WindowManager::~WindowManager()
{
    if (m_process.state() == QProcess::NotRunning)
        return;
    m_process.terminate();
    if (!m_process.waitForFinished(10000))
        m_process.kill();
    m_process.waitForFinished(5000);
}

} // namespace velk::test
