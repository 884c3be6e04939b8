/*
 * Drives a PtyReader from a plain pipe and compares what its parse callback saw, and what finish()
 * returns, with the bytes written.
 */
#include <VelkTerm/PtyReader.h>

#include <support/WaitUntil.h>

#include <gtest/gtest.h>

#include <atomic>
#include <fcntl.h>
#include <mutex>
#include <thread>
#include <sys/ioctl.h>
#include <unistd.h>

using velk::term::PtyReader;
using velk::test::waitUntil;

namespace {

void writeAll(int descriptor, QByteArrayView bytes)
{
    // A write may take fewer bytes than asked, so the remainder goes next; a failed ASSERT leaves
    // only this helper, not the test.
    while (!bytes.isEmpty()) {
        const ssize_t written = write(descriptor, bytes.data(), static_cast<size_t>(bytes.size()));
        ASSERT_GT(written, 0);
        bytes = bytes.sliced(written);
    }
}

} // namespace

TEST(PtyReader, WhatWasReadBeforeTheEndIsParsedAndHandedOverWhileTheParserWasBusy)
{
    // The parser is held in its first chunk while the rest is read and the source ends: stopping
    // then must still parse and hand over everything that was read, in order.
    int pipe[2];
    ASSERT_EQ(pipe2(pipe, O_CLOEXEC), 0);
    fcntl(pipe[0], F_SETFL, fcntl(pipe[0], F_GETFL) | O_NONBLOCK);

    std::mutex parsedMutex;
    QByteArray parsed;
    std::atomic<bool> parsing = false;
    std::atomic<bool> released = false;
    PtyReader reader(
        pipe[0],
        [&](QByteArrayView chunk, const velk::term::OutputOrigin&) {
            parsing = true;
            // Stalls the parser in its first chunk until the test sets released; later chunks fall
            // straight through.
            while (!released)
                std::this_thread::yield();
            const std::lock_guard lock(parsedMutex);
            parsed += chunk;
        },
        [] {});

    QByteArray sent = "first";
    writeAll(pipe[1], sent);
    ASSERT_TRUE(waitUntil([&] { return parsing.load(); }));
    QByteArray rest;
    for (int i = 0; i < 20000; ++i) {
        rest += QByteArray::number(i);
        rest += '\n';
    }
    // These 108,890 bytes exceed a default Linux pipe's 64 KiB, so this blocking write ends only
    // if reading goes on while the parser is stuck.
    writeAll(pipe[1], rest);
    sent += rest;
    close(pipe[1]);
    int unread = -1;
    // An empty pipe shows the reader took everything before the parser is let go.
    ASSERT_TRUE(waitUntil([&] { return ioctl(pipe[0], FIONREAD, &unread) == 0 && unread == 0; }));

    released = true;
    const QByteArray handedOver = reader.finish();
    EXPECT_EQ(handedOver.size(), sent.size());
    EXPECT_TRUE(handedOver == sent);
    const std::lock_guard lock(parsedMutex);
    EXPECT_TRUE(parsed == sent);
    close(pipe[0]);
}
