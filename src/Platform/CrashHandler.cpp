/*
 * Prepares a report file at startup and, when a fatal signal arrives, fills it with JSON and
 * renames it into place. installCrashHandler does the work that needs Qt or the heap ahead of time
 * and leaves the results in s_prepared; onFatalSignal reads them and writes through a
 * SignalSafeWriter on its own stack. The signal handlers are registered last, so a signal does not
 * find s_prepared half filled. A normal exit deletes the pending file, and a later start deletes
 * those left by processes that no longer exist.
 */
#include "CrashHandler.h"

#include "Log.h"

#include <QDir>
#include <QUuid>

#include <atomic>
#include <cerrno>
#include <csignal>
#include <cstdlib>
#include <cstring>
#include <ctime>

#include <execinfo.h>
#include <fcntl.h>
#include <unistd.h>

using namespace Qt::StringLiterals;

namespace velk::platform {

namespace {

// Each signal listed here needs a case in signalName, or its report says "unknown".
constexpr int handledSignals[] = {SIGSEGV, SIGBUS, SIGABRT, SIGFPE, SIGILL};
constexpr int maxFrames = 64;
constexpr size_t pathCapacity = 4096;
// Enough for the main thread to run the handler after a stack overflow.
constexpr size_t alternateStackSize = 64 * 1024;

// Everything the handler needs is prepared here at install time: it may not allocate or format.
struct Prepared {
    // Also tells whether the handler is installed: -1 until the pending file is open.
    int reportFd = -1;
    int symbolsRead = -1;
    int symbolsWrite = -1;
    char pendingPath[pathCapacity] = {};
    char folderPrefix[pathCapacity] = {}; // "<folder>/diagnostic-"
    char suffix[16] = {};                 // "-XXXXXXXX.json"
};

Prepared s_prepared;
// Set by the first fatal signal and not cleared again, as the process is about to die.
std::atomic_flag s_entered = ATOMIC_FLAG_INIT;

// Returns literals from its own table, since strsignal may allocate or translate its text.
const char* signalName(int signal)
{
    switch (signal) {
    case SIGSEGV:
        return "SIGSEGV";
    case SIGBUS:
        return "SIGBUS";
    case SIGABRT:
        return "SIGABRT";
    case SIGFPE:
        return "SIGFPE";
    case SIGILL:
        return "SIGILL";
    default:
        return "unknown";
    }
}

// A bounded buffer filled without allocating, flushed to a file descriptor with write().
class SignalSafeWriter {
public:
    explicit SignalSafeWriter(int fd)
        : m_fd(fd)
    {
    }
    ~SignalSafeWriter() { flush(); }

    void put(char c)
    {
        if (m_used == sizeof m_buffer)
            flush();
        m_buffer[m_used++] = c;
    }
    // Stops at the NUL and escapes nothing, so it suits only text known to be valid where it lands
    // in the JSON.
    void put(const char* text)
    {
        while (*text)
            put(*text++);
    }
    void putDecimal(unsigned long long value)
    {
        // Digits come out lowest first and are then put in reverse; do-while makes 0 print as "0".
        // The largest 64-bit value has 20 digits.
        char digits[24];
        int count = 0;
        do {
            digits[count++] = char('0' + value % 10);
            value /= 10;
        } while (value != 0);
        while (count > 0)
            put(digits[--count]);
    }
    void putHex(unsigned long long value)
    {
        put("0x");
        char digits[20];
        int count = 0;
        do {
            digits[count++] = "0123456789abcdef"[value & 0xF];
            value >>= 4;
        } while (value != 0);
        while (count > 0)
            put(digits[--count]);
    }
    // One character inside a JSON string.
    void putEscaped(char c)
    {
        if (c == '"' || c == '\\') {
            put('\\');
            put(c);
        } else if (static_cast<unsigned char>(c) < 0x20) {
            put("\\u00");
            put("0123456789abcdef"[(c >> 4) & 0xF]);
            put("0123456789abcdef"[c & 0xF]);
        } else {
            put(c);
        }
    }
    void flush()
    {
        size_t done = 0;
        while (done < m_used) {
            // A write may take only part of the buffer, so the loop goes on from `done`.
            const ssize_t written = ::write(m_fd, m_buffer + done, m_used - done);
            if (written <= 0)
                break;
            done += size_t(written);
        }
        // Emptied even when write() failed: the unwritten rest is lost, but put() relies on a
        // flush making room and would otherwise run past the buffer.
        m_used = 0;
    }

private:
    int m_fd;
    char m_buffer[1024];
    size_t m_used = 0;
};

struct UtcTime {
    long long year;
    unsigned month, day, hour, minute, second;
};

// Civil date from days since 1970-01-01 (Howard Hinnant's algorithm); gmtime_r is not
// async-signal-safe.
UtcTime utcTimeOf(time_t seconds)
{
    // Rounds down for times before 1970 as well: -1 second gives day -1 and second 86399 of it,
    // which is 23:59:59.
    const long long days = seconds >= 0 ? seconds / 86400 : (seconds - 86399) / 86400;
    const long long secondOfDay = seconds - days * 86400;
    // Counting from 1 March of year 0 puts the leap day at the end of a year, so one formula fits
    // the month lengths. Day 0 gives z 719468, era 4, day 135080 of that era, year 369 of it, day
    // 306 of that year and month index 10, day 1: 1 January.
    const long long z = days + 719468;
    const long long era = (z >= 0 ? z : z - 146096) / 146097;
    const unsigned dayOfEra = unsigned(z - era * 146097);
    const unsigned yearOfEra = (dayOfEra - dayOfEra / 1460 + dayOfEra / 36524 - dayOfEra / 146096) / 365;
    const unsigned dayOfYear = dayOfEra - (365 * yearOfEra + yearOfEra / 4 - yearOfEra / 100);
    const unsigned monthIndex = (5 * dayOfYear + 2) / 153;
    const unsigned day = dayOfYear - (153 * monthIndex + 2) / 5 + 1;
    const unsigned month = monthIndex < 10 ? monthIndex + 3 : monthIndex - 9;
    // January and February close the March-based year, so they belong to the next calendar year:
    // 369 + 4 * 400 + 1 = 1970.
    return {yearOfEra + era * 400 + (month <= 2 ? 1 : 0), month, day, unsigned(secondOfDay / 3600),
            unsigned(secondOfDay / 60 % 60), unsigned(secondOfDay % 60)};
}

// "2026-03-05T14:07:09Z" with `separator` between hours, minutes and seconds, NUL-terminated.
constexpr size_t timeTextCapacity = 24;
void formatTime(char (&text)[timeTextCapacity], const UtcTime& t, char separator)
{
    size_t length = 0;
    // Writes exactly `count` digits from the right, with leading zeros: 7 in two places becomes
    // "07". The whole text takes 20 characters and a NUL for a four-digit year.
    const auto digits = [&](unsigned long long value, int count) {
        for (int i = count - 1; i >= 0; --i) {
            text[length + size_t(i)] = char('0' + value % 10);
            value /= 10;
        }
        length += size_t(count);
    };
    const auto put = [&](char c) { text[length++] = c; };
    digits(static_cast<unsigned long long>(t.year), 4);
    put('-');
    digits(t.month, 2);
    put('-');
    digits(t.day, 2);
    put('T');
    digits(t.hour, 2);
    put(separator);
    digits(t.minute, 2);
    put(separator);
    digits(t.second, 2);
    put('Z');
    text[length] = '\0';
}

void writeBacktrace(SignalSafeWriter& out)
{
    void* frames[maxFrames];
    const int count = ::backtrace(frames, maxFrames);
    out.put("\"backtrace\":[");
    // Without the pipe the report still gets the raw addresses, one string per frame.
    if (s_prepared.symbolsWrite < 0) {
        for (int i = 0; i < count; ++i) {
            if (i > 0)
                out.put(',');
            out.put('"');
            out.putHex(reinterpret_cast<unsigned long long>(frames[i]));
            out.put('"');
        }
        out.put(']');
        return;
    }
    // The symbolised lines go through a pipe so each can be escaped into a JSON string.
    ::backtrace_symbols_fd(frames, count, s_prepared.symbolsWrite);
    // Both flags live outside the read loop, so a line split between two chunks still becomes one
    // JSON string.
    bool inLine = false;
    bool first = true;
    char chunk[512];
    for (;;) {
        // The write end stays open in this process, so end of file does not come; the pipe is
        // non-blocking, and read() fails once it is drained, which ends the loop. A blocking pipe
        // would hang the dying process here.
        const ssize_t got = ::read(s_prepared.symbolsRead, chunk, sizeof chunk);
        if (got <= 0)
            break;
        for (ssize_t i = 0; i < got; ++i) {
            if (chunk[i] == '\n') {
                if (inLine)
                    out.put('"');
                inLine = false;
                continue;
            }
            if (!inLine) {
                if (!first)
                    out.put(',');
                out.put('"');
                inLine = true;
                first = false;
            }
            out.putEscaped(chunk[i]);
        }
    }
    if (inLine)
        out.put('"');
    out.put(']');
}

// SA_RESETHAND has already put back the default action on entry. The signal stays blocked while
// the handler runs, so the raise at the end takes effect when it returns.
void onFatalSignal(int signal, siginfo_t* info, void*)
{
    // Only the first entry writes. A fault inside the handler comes back here with the flag set
    // and goes straight to the default action instead of starting another report.
    if (!s_entered.test_and_set()) {
        timespec now{};
        ::clock_gettime(CLOCK_REALTIME, &now);
        // One reading of the clock serves both the timestamp in the report and the file name, so
        // the two agree.
        const UtcTime time = utcTimeOf(now.tv_sec);
        {
            // The enclosing block ends the writer's life: its destructor flushes the last bytes,
            // which must happen before the descriptor is synced and closed.
            SignalSafeWriter out(s_prepared.reportFd);
            out.put("{\"kind\":\"crash\",\"signal\":");
            out.putDecimal(static_cast<unsigned long long>(signal));
            out.put(",\"signalName\":\"");
            out.put(signalName(signal));
            out.put('"');
            // A signal sent by a process (kill, sigqueue, raise, abort) carries no address: the
            // sender's pid and uid fill the place where a fault's address would be.
            if (info && info->si_code <= 0) {
                out.put(",\"sender\":{\"pid\":");
                out.putDecimal(static_cast<unsigned long long>(info->si_pid));
                out.put(",\"uid\":");
                out.putDecimal(static_cast<unsigned long long>(info->si_uid));
                out.put('}');
            } else {
                out.put(",\"faultAddress\":\"");
                out.putHex(reinterpret_cast<unsigned long long>(info ? info->si_addr : nullptr));
                out.put('"');
            }
            out.put(",\"pid\":");
            out.putDecimal(static_cast<unsigned long long>(::getpid()));
            out.put(",\"timestamp\":\"");
            char timestamp[timeTextCapacity];
            formatTime(timestamp, time, ':');
            out.put(timestamp);
            out.put("\",");
            writeBacktrace(out);
            out.put("}\n");
        }
        ::fsync(s_prepared.reportFd);
        ::close(s_prepared.reportFd);

        // The prefix is shorter than pathCapacity, and the 64 extra bytes hold the 20 characters
        // of the time and the 14 of the suffix.
        char finalPath[pathCapacity + 64];
        size_t length = 0;
        const auto append = [&](const char* text) {
            while (*text && length + 1 < sizeof finalPath)
                finalPath[length++] = *text++;
        };
        append(s_prepared.folderPrefix);
        char stamp[timeTextCapacity];
        formatTime(stamp, time, '-');
        append(stamp);
        append(s_prepared.suffix);
        finalPath[length] = '\0';
        ::rename(s_prepared.pendingPath, finalPath);
    }
    // Die of the signal as if no handler had been there.
    ::signal(signal, SIG_DFL);
    ::raise(signal);
}

// Cuts text that does not fit and always ends it with a NUL. The caller checks both paths
// beforehand, as a cut path would name another file.
void copyInto(char* target, size_t capacity, const QByteArray& text)
{
    const size_t length = std::min(size_t(text.size()), capacity - 1);
    std::memcpy(target, text.constData(), length);
    target[length] = '\0';
}

// Pending files of processes that ended without crashing and without cleaning up (killed).
void removeAbandonedPendingFiles(const QString& folder)
{
    const QDir dir(folder);
    const QStringList names = dir.entryList({u".crash-*.pending"_s}, QDir::Files | QDir::Hidden);
    for (const QString& name : names) {
        bool ok = false;
        // ".crash-4242.pending" gives "4242.pending" after the first dash and 4242 before the dot.
        const pid_t pid = pid_t(name.section(u'-', 1).section(u'.', 0, 0).toLongLong(&ok));
        // Signal 0 only asks whether the process exists. ESRCH alone proves it is gone; EPERM
        // means it runs under another user, so its file stays.
        if (ok && pid != ::getpid() && ::kill(pid, 0) != 0 && errno == ESRCH)
            QFile::remove(dir.filePath(name));
    }
}

void removeOwnPendingFile()
{
    if (s_prepared.pendingPath[0] != '\0')
        ::unlink(s_prepared.pendingPath);
}

} // namespace

// The order matters: the file, paths, pipe and unwinder must be ready before the first sigaction,
// because a signal may arrive right after it.
bool installCrashHandler(const QString& folder)
{
    // A repeated call changes nothing and keeps the folder of the first one.
    if (s_prepared.reportFd >= 0)
        return true;
    QDir().mkpath(folder);
    removeAbandonedPendingFiles(folder);

    // The pending file lies in the same folder as the finished report, so the rename stays within
    // one file system. The pid keeps running instances apart.
    const QString pending = QDir(folder).filePath(u".crash-%1.pending"_s.arg(::getpid()));
    const QByteArray pendingPath = QFile::encodeName(pending);
    const QByteArray prefix = QFile::encodeName(QDir(folder).filePath(u"diagnostic-"_s));
    if (size_t(pendingPath.size()) >= pathCapacity || size_t(prefix.size()) >= pathCapacity) {
        qCWarning(lcPlatform) << "crash reports disabled: folder path too long:" << folder;
        return false;
    }
    // O_TRUNC empties a file left by an earlier process that had the same pid, which the cleanup
    // above skips. O_CLOEXEC keeps the descriptor out of programs started from here.
    const int fd = ::open(pendingPath.constData(), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, 0600);
    if (fd < 0) {
        qCWarning(lcPlatform) << "crash reports disabled: cannot open" << pending << ":" << std::strerror(errno);
        return false;
    }
    s_prepared.reportFd = fd;
    copyInto(s_prepared.pendingPath, pathCapacity, pendingPath);
    copyInto(s_prepared.folderPrefix, pathCapacity, prefix);
    // Eight random hex digits keep apart reports of the same second. With the dash and ".json"
    // that makes 14 characters, which fit the 16 bytes with their NUL.
    const QByteArray suffix =
        '-' + QUuid::createUuid().toString(QUuid::WithoutBraces).left(8).toUpper().toLatin1() + ".json";
    copyInto(s_prepared.suffix, sizeof s_prepared.suffix, suffix);
    std::atexit(removeOwnPendingFile);
    // The quit ends the process without the teardown.
    std::at_quick_exit(removeOwnPendingFile);

    int symbols[2];
    // If this fails, both ends stay at -1 and writeBacktrace falls back to addresses. Non-blocking
    // also keeps the handler from waiting on a full pipe that only it could empty.
    if (::pipe2(symbols, O_CLOEXEC | O_NONBLOCK) == 0) {
        s_prepared.symbolsRead = symbols[0];
        s_prepared.symbolsWrite = symbols[1];
    }
    // The first backtrace() loads the unwinder, which allocates: do it now, not in the handler.
    void* warmUp[1];
    ::backtrace(warmUp, 1);

    // Never freed, since the kernel may switch to it until the process ends. sigaltstack covers
    // only the calling thread; other threads run the handler on their own stacks.
    static char* alternateStack = new char[alternateStackSize];
    stack_t stack{};
    stack.ss_sp = alternateStack;
    stack.ss_size = alternateStackSize;
    ::sigaltstack(&stack, nullptr);

    struct sigaction action {};
    action.sa_sigaction = onFatalSignal;
    action.sa_flags = SA_SIGINFO | SA_ONSTACK | SA_RESETHAND;
    sigemptyset(&action.sa_mask);
    for (int signal : handledSignals)
        ::sigaction(signal, &action, nullptr);
    return true;
}

} // namespace velk::platform
