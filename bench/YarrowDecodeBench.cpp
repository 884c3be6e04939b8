// Fetches a changes list of 3,000 pull requests from a server on 127.0.0.1 and reports the longest time the
// caller's event loop went without running while the answer was received and decoded: decoding on the
// caller's thread stalls it for as long as decoding takes.

#include <VelkYarrow/YarrowClient.h>
#include <VelkYarrow/YarrowDecoder.h>

#include <support/LoopbackHttpServer.h>

#include <QCoreApplication>
#include <QElapsedTimer>
#include <QTimer>

#include <QCoro/QCoroTask>

#include <algorithm>
#include <cstdio>

using namespace Qt::StringLiterals;

namespace {

constexpr int pullRequests = 3000;

// Builds the whole answer in memory, so that the direct decoding and the server's reply use the
// same bytes.
QByteArray changesList()
{
    QByteArray body = R"({"feature_tags":[],"pull_requests":[)";
    for (int i = 0; i < pullRequests; ++i) {
        if (i > 0)
            body += ',';
        // Starting at 100000000000 keeps the id's last group at twelve digits for every i: 0 gives
        // 100000000000 and 2999 gives 100000002999.
        body += R"({"id":"3f2504e0-4f89-41d3-9a0c-)" + QByteArray::number(100000000000LL + i) + R"(",)"
            + R"("repository":"velk/app","pr_number":)" + QByteArray::number(i)
            + R"(,"title":"Change number )" + QByteArray::number(i) + R"(","html_url":"https://git.example/velk/app/pull/1",)"
            + R"("state":"open","status":"open","merged":false,"draft":false,"opened_at":"2025-03-10T08:00:00Z",)"
            + R"("last_event_at":"2025-03-10T09:15:00.250Z","author_login":"mira","assignees":[{"login":"ana"}],)"
            + R"("requested_reviewers":[],"labels":["auth","feature"],"files_changed_count":12,"additions":340,)"
            + R"("deletions":21,"feature_tag_ids":[],"head_ref":"feature/oauth","base_ref":"main",)"
            + R"("created_at":"2025-03-10T08:00:00Z","updated_at":"2025-03-10T09:15:00Z","ci_status":"passing"})";
    }
    return body + "]}";
}

} // namespace

int main(int argc, char** argv)
{
    QCoreApplication app(argc, argv);
    const QByteArray body = changesList();
    // The baseline: decoding on this thread with no server or event loop involved. Rounds are
    // printed one by one, so a slower first round stays visible instead of being averaged in.
    for (int round = 0; round < 3; ++round) {
        QElapsedTimer decoding;
        decoding.start();
        const auto decoded = velk::yarrow::YarrowDecoder::shared().decode<velk::yarrow::YarrowChangesListEnvelope>(body);
        std::printf("decoding the %d pull requests alone: %.1f ms (%s)\n", pullRequests,
                    double(decoding.nsecsElapsed()) / 1e6, decoded ? "decoded" : "FAILED");
    }

    velk::test::LoopbackHttpServer server;
    server.replyWith(velk::test::LoopbackHttpServer::Reply::json(200, body));
    const velk::yarrow::YarrowClient client(server.url(), u"bench-token"_s);

    // A zero-interval timer runs whenever the event loop does; the widest gap between two runs is the stall.
    QElapsedTimer sinceTick;
    // The timer's lambda holds this and sinceTick by reference, so both are declared before the
    // ticker and outlive it.
    qint64 widestGapNs = 0;
    QTimer ticker;
    ticker.setInterval(0);
    // Each run records the time since the previous one and starts counting again. Runs at 0, 2 and
    // 45 ms leave 43 ms as the widest gap.
    QObject::connect(&ticker, &QTimer::timeout, [&] {
        widestGapNs = std::max(widestGapNs, sinceTick.nsecsElapsed());
        sinceTick.restart();
    });

    for (int round = 0; round < 5; ++round) {
        // Reset for every round, or one long stall would be reported again by all later rounds.
        // The clock starts before the ticker, so the wait for the first tick counts too.
        widestGapNs = 0;
        sinceTick.start();
        ticker.start();
        QElapsedTimer whole;
        whole.start();
        auto exchange = client.changes(u"velk"_s);
        // Waiting runs an event loop on this thread until the exchange finishes, which is what
        // lets the ticker fire meanwhile.
        const auto result = QCoro::waitFor(exchange);
        ticker.stop();
        // Timings of a failed or incomplete answer would mean nothing, so the run ends with an
        // error status instead.
        if (!result || result->pullRequests.size() != pullRequests) {
            std::fprintf(stderr, "the changes list did not decode\n");
            return 1;
        }
        std::printf("changes(app:) with %d pull requests: %.1f ms in all, the caller's event loop stalled at most "
                    "%.1f ms\n",
                    pullRequests, double(whole.nsecsElapsed()) / 1e6, double(widestGapNs) / 1e6);
    }
    return 0;
}
