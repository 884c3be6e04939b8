/*
 * Reads the processes below a shell and classifies them as a server role and an agent. scan()
 * queues scanNow() on a private pool; scanNow() gathers the live process data and passes it to
 * evaluate(), which works only on its arguments, then adds the tree description itself.
 */
#include "ServerDetector.h"

#include <VelkDetect/Classifier.h>

#include <QtConcurrent/QtConcurrentRun>

#include <algorithm>

namespace velk {

namespace Classifier = detect::Classifier;

ServerDetector::ServerDetector()
{
    // One thread makes the scans run one after another, in the order they were asked for.
    m_pool.setMaxThreadCount(1);
}

ServerDetector::~ServerDetector()
{
    m_pool.waitForDone();
}

QFuture<ServerDetector::ScanResult> ServerDetector::scan(qint32 shellPid)
{
    if (shellPid < 1)
        return QtFuture::makeReadyFuture(ScanResult{});
    // Only the pid is captured, so the task does not touch the detector's members.
    return QtConcurrent::run(&m_pool, [shellPid] { return scanNow(shellPid); });
}

ServerDetector::ScanResult ServerDetector::scanNow(qint32 shellPid)
{
    if (shellPid < 1)
        return {};
    // Taken once, so that the ages in one scan are measured from the same moment.
    const auto now = std::chrono::system_clock::now();
    const QList<ProcInspector::ProcessRecord> descendants = ProcInspector::descendants(shellPid);
    ScanResult result = evaluate(descendants, ProcInspector::executablePath(shellPid),
                                 ProcInspector::arguments(shellPid), now);
    for (const ProcInspector::ProcessRecord& record : descendants) {
        // A listener reads like "412 /usr/bin/node 3000"; without a port the entry ends after the
        // second space.
        result.tree.append(QString::number(record.pid) + u' ' + record.executable + u' ' +
                           (record.listeningPort ? QString::number(*record.listeningPort) : QString()));
    }
    return result;
}

ServerDetector::ScanResult ServerDetector::evaluate(const QList<ProcInspector::ProcessRecord>& descendants,
                                                    const QString& shellExecutable, const QStringList& shellArgs,
                                                    std::chrono::system_clock::time_point now)
{
    QList<Classifier::Descendant> classified;
    classified.reserve(descendants.size());
    for (const ProcInspector::ProcessRecord& record : descendants) {
        // The cast drops fractions: a process 2.9 seconds old counts as 2.
        const auto age = std::chrono::duration_cast<std::chrono::seconds>(now - record.startTime);
        classified.append({record.executable, record.args, record.listeningPort, age.count()});
    }

    ScanResult result;
    result.role = Classifier::detectServer(classified);
    if (!result.role) {
        for (const Classifier::Descendant& descendant : classified) {
            // Listeners at or over the minimum age are left out, as waiting longer would not
            // change how their age is judged.
            if (!descendant.listeningPort || descendant.ageSeconds >= Classifier::minimumListenerAgeSeconds)
                continue;
            const int age = int(descendant.ageSeconds);
            // value_or(age) lets the first young listener stand as its own minimum: ages 7, then
            // 3, give 7, then 3.
            result.youngestUnclassifiedListenerAge = std::min(result.youngestUnclassifiedListenerAge.value_or(age), age);
        }
    }

    // A launch command execs the agent in place of the shell, so the shell itself is asked first.
    result.agent = Classifier::classify(shellExecutable, shellArgs);
    // The loop ends at the first process that classifies as an agent, so the order of the
    // descendants decides between several.
    for (qsizetype i = 0; !result.agent && i < descendants.size(); ++i)
        result.agent = Classifier::classify(descendants[i].executable, descendants[i].args);
    return result;
}

} // namespace velk
