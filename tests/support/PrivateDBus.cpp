/*
 * Writes a bus configuration into a temporary folder, runs dbus-daemon on it as a child process
 * and keeps the address the daemon prints. A configuration that cannot be opened or a daemon that
 * cannot be started leaves the address empty.
 */
#include "PrivateDBus.h"

#include <QFile>

using namespace Qt::StringLiterals;

namespace velk::test {

namespace {

// A session bus that anyone of this user may use, without <servicedir>: nothing is started on demand.
constexpr auto configText = R"(<!DOCTYPE busconfig PUBLIC "-//freedesktop//DTD D-Bus Bus Configuration 1.0//EN"
 "http://www.freedesktop.org/standards/dbus/1.0/busconfig.dtd">
<busconfig>
  <type>session</type>
  <listen>unix:dir=%1</listen>
  <auth>EXTERNAL</auth>
  <policy context="default">
    <allow send_destination="*" eavesdrop="true"/>
    <allow eavesdrop="true"/>
    <allow own="*"/>
  </policy>
</busconfig>
)";

} // namespace

PrivateDBus::PrivateDBus()
{
    const QString configPath = m_dir.filePath(u"bus.conf"_s);
    QFile config(configPath);
    if (!config.open(QIODevice::WriteOnly))
        return;
    config.write(QString::fromUtf8(configText).arg(m_dir.path()).toUtf8());
    config.close();

    m_daemon.start(u"dbus-daemon"_s, {u"--nofork"_s, u"--print-address=1"_s, u"--config-file="_s + configPath});
    if (!m_daemon.waitForStarted())
        return;
    // The address comes on standard output and may arrive in pieces, so this waits for a whole
    // line, up to ten seconds for each piece.
    while (!m_daemon.canReadLine() && m_daemon.waitForReadyRead(10000)) {
    }
    m_address = QString::fromUtf8(m_daemon.readLine()).trimmed();
}

PrivateDBus::~PrivateDBus()
{
    if (m_daemon.state() != QProcess::NotRunning) {
        m_daemon.terminate();
        if (!m_daemon.waitForFinished(5000))
            m_daemon.kill();
        // Collects the child after kill(); returns at once if terminate() was enough.
        m_daemon.waitForFinished(5000);
    }
}

} // namespace velk::test
