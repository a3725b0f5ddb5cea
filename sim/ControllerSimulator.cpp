/*
 * Plays the controller at the far end of a pseudo terminal. One thread polls the terminal and an
 * event descriptor: bytes read are gathered into lines, a finished line is answered by the shell
 * or by a responder set from outside, and the answer is queued as segments that go out with the
 * gaps, pacing and faults asked for. The public methods change the shared state under one mutex
 * and wake the thread where it has to act at once. While the thread runs, only it closes the line.
 */
#include "sim/ControllerSimulator.h"

#include "sim/ControllerShell.h"
#include "sim/PseudoTerminal.h"
#include "sim/SimConstants.h"

#include <QFile>
#include <QFileInfo>

#include <algorithm>
#include <cerrno>
#include <condition_variable>
#include <cstring>
#include <deque>
#include <mutex>
#include <optional>
#include <poll.h>
#include <random>
#include <stdexcept>
#include <sys/eventfd.h>
#include <thread>
#include <unistd.h>

namespace {

using Clock = std::chrono::steady_clock;
using namespace std::chrono_literals;

// Under pacing, bytes that fell behind go out in bursts of at most this many.
constexpr qsizetype MaxPacedBurst = 64;
constexpr int MaxRandomChunk = 48;
constexpr int MaxRandomGapMs = 6;
constexpr auto HangUpWait = 2s;
// A planned hang-up waits this long at most for the reader to take the last bytes.
constexpr auto DrainLimit = 1s;
constexpr auto DrainPoll = 5ms;

const QByteArray FaultErrorLine = "ERROR: device busy";
const QByteArray RefusedWriteLine = "ERROR: write failed";
// A flood goes out in blocks of this size, one queued whenever the line has taken the last.
constexpr int FloodBlockBytes = 4096;

struct Segment {
    QByteArray data;
    int gapMs = 0; // silence before the first byte
    bool atomic = false; // one write(), never paced
    bool hangUp = false; // close the line when this point of the queue is reached
};

// The space at the end means that at least one argument follows; a bare "rdfile" is not counted as
// a read.
bool isReadCommand(const QByteArray& line)
{
    return line.simplified().startsWith("rdfile ");
}

// "wrfile NAME OFFSET HEX" aimed at "NAME OFFSET".
bool isWriteTo(const QByteArray& line, const QByteArray& target)
{
    // The offset is compared as text: the target "config 0" matches offset 0 but not 00. An empty
    // target matches nothing.
    const QList<QByteArray> words = line.simplified().split(' ');
    return !target.isEmpty() && words.size() == 4 && words[0] == "wrfile" && words[1] + ' ' + words[2] == target;
}

// Puts two characters that are not hex digits at position 10, or at the end of a shorter line: at
// 4 in a line of 6. The length stays the same from two digits up.
void garble(QByteArray& hexLine)
{
    const qsizetype at = qMax<qsizetype>(0, qMin<qsizetype>(10, hexLine.size() - 2));
    hexLine.replace(at, qMin<qsizetype>(2, hexLine.size()), "ZX");
}

// Leaves an odd number of digits: a line of 64 becomes 63.
void dropDigit(QByteArray& hexLine)
{
    if (!hexLine.isEmpty())
        hexLine.remove(hexLine.size() / 2, 1);
}

// Cuts at a whole byte, so the reply is short but still good hex: 7 bytes are 14 digits, of which
// 14 / 4 * 2 = 6 are kept, or 3 bytes.
QList<QByteArray> firstHalf(const QList<QByteArray>& hexLines)
{
    const QByteArray hex = hexLines.join();
    const QByteArray kept = hex.left(hex.size() / 4 * 2);
    QList<QByteArray> lines;
    for (qsizetype at = 0; at < kept.size(); at += 2 * Sim::HexBytesPerLine)
        lines.append(kept.mid(at, 2 * Sim::HexBytesPerLine));
    return lines;
}

} // namespace

struct ControllerSimulator::Private {
    explicit Private(SimulatorOptions o)
        : options(std::move(o))
        , shell(options.stateDir)
        , random(options.seed)
    {
    }

    // All below run on the simulator thread with `mutex` held unless noted.
    void run();
    // Takes the lock along because handleLine() lets go of it while it calls code from outside.
    void receive(std::unique_lock<std::mutex>& lock, const QByteArray& bytes);
    void handleLine(std::unique_lock<std::mutex>& lock, const QByteArray& line);
    void answer(const QByteArray& line);
    bool echoing() const;
    bool silent() const;
    void queue(const QByteArray& bytes);
    // Writes what is due; returns how long to wait for the next write, or nothing.
    std::optional<Clock::duration> pumpOutput(bool& blocked);
    QByteArray floodBlock();
    // Lets the reader take what was sent, then closes the line: the kernel drops unread
    // bytes on a hang-up, and a fault should cut the line where the counter says.
    void hangUpWhenDrained();
    std::optional<Clock::duration> drainThenClose();
    void closeLine();
    void wake() const;

    // Declared before the shell and the random generator, which are initialised from it.
    const SimulatorOptions options;
    mutable std::mutex mutex;
    std::condition_variable lineClosed;
    ControllerShell shell;
    PseudoTerminal pty;
    QString devicePath;
    std::thread thread;
    int wakeFd = -1;
    bool running = false;
    bool stopRequested = false;
    bool hangUpRequested = false;
    bool hungUp = false;
    bool draining = false;
    Clock::time_point drainDeadline;
    int drainQuietChecks = 0;

    QByteArray lineBuffer;
    // Kept between reads, as a CR and its LF can arrive in different ones.
    bool lastWasCR = false;
    QList<QByteArray> commands;
    Responder responder;
    int chunkGapMs = 30;
    CommandObserver observer;

    SimulatorFaults faults;
    // Fault counters, started anew by setFaults() and not by start(). Seen counts lines that are
    // not empty; answered counts those that got a reply with a prompt, so silence and floods do
    // not raise it.
    int commandsSeen = 0;
    int readsSeen = 0;
    int commandsAnswered = 0;
    qint64 bytesSent = 0;
    int writesRefused = 0;
    bool flooding = false;

    std::deque<Segment> out;
    qsizetype outOffset = 0;
    // True once the front segment's gap has been added to readyAt, so that it is added once
    // however often the pump comes back.
    bool frontArmed = false;
    Clock::time_point readyAt;
    std::mt19937 random;
};

ControllerSimulator::ControllerSimulator(SimulatorOptions options)
    : d(std::make_unique<Private>(std::move(options)))
{
}

ControllerSimulator::~ControllerSimulator()
{
    // Joins the thread, which must not outlive the state it works on.
    stop();
}

QString ControllerSimulator::start()
{
    std::unique_lock lock(d->mutex);
    if (d->running)
        return d->devicePath;
    d->shell.load();
    d->pty.open();
    d->wakeFd = eventfd(0, EFD_CLOEXEC | EFD_NONBLOCK);
    if (d->wakeFd < 0) {
        d->pty.close();
        throw std::runtime_error("eventfd failed");
    }
    d->devicePath = d->pty.slavePath();
    if (!d->options.linkPath.isEmpty()) {
        // Only a link of an earlier run is replaced, never a file of the user's.
        if (QFileInfo(d->options.linkPath).isSymLink())
            QFile::remove(d->options.linkPath);
        if (!QFile::link(d->devicePath, d->options.linkPath))
            qWarning("tolv-sim: cannot make the link %s", qPrintable(d->options.linkPath));
    }
    // Leftovers of an earlier run are cleared before the thread exists. The thread then waits for
    // the mutex until this method returns.
    d->stopRequested = false;
    d->hangUpRequested = false;
    d->hungUp = false;
    d->draining = false;
    d->lineBuffer.clear();
    d->lastWasCR = false;
    d->out.clear();
    d->outOffset = 0;
    d->frontArmed = false;
    d->running = true;
    d->thread = std::thread([this] { d->run(); });
    return d->devicePath;
}

void ControllerSimulator::stop()
{
    {
        std::unique_lock lock(d->mutex);
        if (!d->running)
            return;
        d->stopRequested = true;
        d->wake();
    }
    // Joined without the lock, since the thread needs it to see the request. Only afterwards are
    // the descriptors closed that it was polling.
    d->thread.join();
    std::unique_lock lock(d->mutex);
    d->pty.close();
    ::close(d->wakeFd);
    d->wakeFd = -1;
    d->running = false;
    // Removed only while it still points to this run's terminal; another simulator may have put
    // its own link there since.
    if (!d->options.linkPath.isEmpty() && QFile::symLinkTarget(d->options.linkPath) == d->devicePath)
        QFile::remove(d->options.linkPath);
}

QString ControllerSimulator::devicePath() const
{
    std::unique_lock lock(d->mutex);
    return d->devicePath;
}

QList<QByteArray> ControllerSimulator::commands() const
{
    std::unique_lock lock(d->mutex);
    return d->commands;
}

void ControllerSimulator::clearCommands()
{
    std::unique_lock lock(d->mutex);
    d->commands.clear();
}

QByteArray ControllerSimulator::file(const QByteArray& name) const
{
    std::unique_lock lock(d->mutex);
    d->shell.load();
    return d->shell.file(name);
}

void ControllerSimulator::setFile(const QByteArray& name, const QByteArray& content)
{
    std::unique_lock lock(d->mutex);
    d->shell.setFile(name, content);
}

int ControllerSimulator::reloadCount() const
{
    std::unique_lock lock(d->mutex);
    return d->shell.reloadCount();
}

void ControllerSimulator::setFaults(const SimulatorFaults& faults)
{
    std::unique_lock lock(d->mutex);
    // Fault numbers count from this call on. The wake makes new limits apply to output that is
    // already waiting.
    d->faults = faults;
    d->commandsSeen = 0;
    d->readsSeen = 0;
    d->commandsAnswered = 0;
    d->bytesSent = 0;
    d->writesRefused = 0;
    d->flooding = false;
    d->wake();
}

void ControllerSimulator::hangUp()
{
    std::unique_lock lock(d->mutex);
    if (!d->running) {
        d->pty.close();
        return;
    }
    d->hangUpRequested = true;
    d->wake();
    // Waiting frees the mutex, so the thread can close the line. The test on the request guards
    // against wake-ups that come early, and the time limit against a thread that is held up.
    d->lineClosed.wait_for(lock, HangUpWait, [this] { return !d->hangUpRequested; });
}

bool ControllerSimulator::isHungUp() const
{
    std::unique_lock lock(d->mutex);
    return d->hungUp;
}

void ControllerSimulator::setResponder(Responder responder, int chunkGapMs)
{
    std::unique_lock lock(d->mutex);
    d->responder = std::move(responder);
    d->chunkGapMs = chunkGapMs;
}

// Goes behind what is already queued, neither paced nor cut into random chunks.
void ControllerSimulator::sendRaw(const QByteArray& bytes)
{
    std::unique_lock lock(d->mutex);
    d->out.push_back(Segment {bytes, 0, true, false});
    d->wake();
}

void ControllerSimulator::setCommandObserver(CommandObserver observer)
{
    std::unique_lock lock(d->mutex);
    d->observer = std::move(observer);
}

void ControllerSimulator::Private::wake() const
{
    if (wakeFd >= 0) {
        // Adds one to the event counter. The result can be ignored: the write fails only when the
        // counter is full, and then the descriptor is readable anyway.
        const quint64 one = 1;
        [[maybe_unused]] ssize_t n = ::write(wakeFd, &one, sizeof one);
    }
}

void ControllerSimulator::Private::run()
{
    char buffer[4096];
    std::unique_lock lock(mutex);
    for (;;) {
        if (stopRequested)
            return;
        if (hangUpRequested) {
            closeLine();
            hangUpRequested = false;
            lineClosed.notify_all();
        }
        bool blocked = false;
        std::optional<Clock::duration> wait;
        if (pty.isOpen())
            wait = pumpOutput(blocked);
        // Only this thread closes the master, so the descriptor stays valid while unlocked.
        const int master = pty.masterFd();
        lock.unlock();

        // Room to write is asked for only after a blocked write; a line with free space would
        // otherwise end each poll at once and keep the loop spinning.
        pollfd fds[2] = {{wakeFd, POLLIN, 0}, {master, short(POLLIN | (blocked ? POLLOUT : 0)), 0}};
        timespec timeout {};
        if (wait) {
            const auto ns = std::chrono::duration_cast<std::chrono::nanoseconds>(*wait).count();
            timeout.tv_sec = ns / 1'000'000'000;
            timeout.tv_nsec = ns % 1'000'000'000;
        }
        // Without a timeout it sleeps until a descriptor is ready. Once the line is closed only
        // the wake descriptor is polled.
        const int ready = ppoll(fds, master >= 0 ? 2 : 1, wait ? &timeout : nullptr, nullptr);
        if (ready > 0 && (fds[0].revents & POLLIN)) {
            // Reading sets the counter back to zero, so several wakes are served by one pass.
            quint64 count;
            [[maybe_unused]] ssize_t n = ::read(wakeFd, &count, sizeof count);
        }
        QByteArray received;
        bool lineFailed = false;
        if (ready > 0 && master >= 0 && (fds[1].revents & (POLLIN | POLLHUP | POLLERR))) {
            const ssize_t n = ::read(master, buffer, sizeof buffer);
            if (n > 0)
                received = QByteArray(buffer, n);
            else if (n == 0 || (errno != EAGAIN && errno != EINTR))
                lineFailed = true;
        }

        lock.lock();
        if (!received.isEmpty())
            receive(lock, received);
        if (lineFailed && pty.masterFd() == master) {
            qWarning("tolv-sim: the line failed, closing it");
            closeLine();
        }
    }
}

void ControllerSimulator::Private::receive(std::unique_lock<std::mutex>& lock, const QByteArray& bytes)
{
    if (draining)
        return;
    // Collected and queued before the command runs, so that it goes out ahead of the reply. The
    // bytes a, b, delete, c, CR echo "ab", the erase sequence and "c", and run the line "ac".
    QByteArray echo;
    for (const char c : bytes) {
        // A human's CR LF ends one line, not two.
        if (c == '\n' && lastWasCR) {
            // Only one LF is swallowed: CR LF LF is a line followed by an empty one.
            lastWasCR = false;
            continue;
        }
        lastWasCR = c == '\r';
        if (c == '\r' || c == '\n') {
            queue(echo);
            echo.clear();
            const QByteArray line = lineBuffer;
            lineBuffer.clear();
            handleLine(lock, line);
            if (!pty.isOpen() || draining)
                return;
            continue;
        }
        if (c == '\b' || c == '\x7f') {
            if (!lineBuffer.isEmpty()) {
                lineBuffer.chop(1);
                if (echoing())
                    echo += "\b \b";
            }
            continue;
        }
        lineBuffer += c;
        // Echo as typed, like the controller does; the tool sees the same bytes either way.
        if (echoing())
            echo += c;
    }
    queue(echo);
}

void ControllerSimulator::Private::handleLine(std::unique_lock<std::mutex>& lock, const QByteArray& line)
{
    commands.append(line);
    flooding = false;
    if (observer) {
        // Called on a copy and without the lock, so the observer may call the simulator's own
        // methods or be replaced meanwhile without a deadlock. It must not call stop(), which
        // would join the thread it runs on. The same holds for the responder below.
        const CommandObserver notify = observer;
        lock.unlock();
        notify(line);
        lock.lock();
    }
    if (!responder) {
        answer(line);
        return;
    }
    const Responder respond = responder;
    lock.unlock();
    const QList<QByteArray> chunks = respond(line);
    lock.lock();
    for (qsizetype i = 0; i < chunks.size(); ++i)
        out.push_back(Segment {chunks[i], i == 0 ? 0 : chunkGapMs, true, false});
}

void ControllerSimulator::Private::answer(const QByteArray& line)
{
    // An empty line brings a new prompt and does not move the fault counters.
    if (line.isEmpty()) {
        if (!silent())
            queue(QByteArray(Sim::EchoEnd) + Sim::Prompt);
        return;
    }
    ++commandsSeen;
    const bool isRead = isReadCommand(line);
    if (isRead)
        ++readsSeen;
    // With a limit of 0 the first command already cuts the line unanswered. Otherwise this catches
    // a command that comes in before the queued hang-up is reached.
    if (faults.hangUpAfterCommands >= 0 && commandsAnswered >= faults.hangUpAfterCommands) {
        hangUpWhenDrained();
        return;
    }
    if (silent())
        return;

    // No prompt follows; pumpOutput() keeps supplying blocks until the next line comes in, even an
    // empty one.
    if (commandsSeen == faults.floodAtCommand) {
        if (!faults.noEcho)
            queue(Sim::EchoEnd);
        flooding = true;
        return;
    }
    ShellReply reply;
    if (commandsSeen == faults.errorLineAtCommand) {
        reply.lines = {FaultErrorLine};
    } else if (isWriteTo(line, faults.refuseWrite)
               && (faults.refuseWriteTimes == 0 || writesRefused < faults.refuseWriteTimes)) {
        // The shell is not run, so the file keeps its bytes. With refuseWriteTimes at 2 the first
        // two matching writes fail and the third goes through; 0 refuses them all.
        ++writesRefused;
        reply.lines = {RefusedWriteLine};
    } else {
        reply = shell.execute(line);
        // Compared with the count of rdfile commands, not of all commands. The middle line is
        // changed: the third of five.
        if (isRead && readsSeen == faults.garbleHexAtCommand && !reply.lines.isEmpty())
            garble(reply.lines[reply.lines.size() / 2]);
        if (isRead && readsSeen == faults.dropDigitAtRead && !reply.lines.isEmpty())
            dropDigit(reply.lines[reply.lines.size() / 2]);
        if (isRead && readsSeen == faults.halfReplyAtRead)
            reply.lines = firstHalf(reply.lines);
    }

    QByteArray bytes = faults.noEcho ? QByteArray() : QByteArray(Sim::EchoEnd);
    for (const QByteArray& output : std::as_const(reply.lines))
        bytes += output + Sim::LineEnd;
    bytes += Sim::Prompt;
    queue(bytes);

    // Raised after the reply is queued, so a limit of 3 still lets the third command be answered
    // in full.
    ++commandsAnswered;
    if (faults.hangUpAfterCommands >= 0 && commandsAnswered >= faults.hangUpAfterCommands)
        out.push_back(Segment {{}, 0, false, true});
}

bool ControllerSimulator::Private::silent() const
{
    return faults.silentAfterCommands >= 0 && commandsAnswered >= faults.silentAfterCommands;
}

bool ControllerSimulator::Private::echoing() const
{
    return !responder && !faults.noEcho && !silent();
}

void ControllerSimulator::Private::queue(const QByteArray& bytes)
{
    if (bytes.isEmpty())
        return;
    if (!options.randomChunks) {
        out.push_back(Segment {bytes, 0, false, false});
        return;
    }
    std::uniform_int_distribution<int> size(1, MaxRandomChunk);
    std::uniform_int_distribution<int> gap(0, MaxRandomGapMs);
    for (qsizetype at = 0; at < bytes.size();) {
        const qsizetype count = qMin<qsizetype>(size(random), bytes.size() - at);
        out.push_back(Segment {bytes.mid(at, count), gap(random), false, false});
        at += count;
    }
}

std::optional<Clock::duration> ControllerSimulator::Private::pumpOutput(bool& blocked)
{
    if (draining)
        return drainThenClose();
    if (out.empty() && flooding)
        out.push_back(Segment {floodBlock(), 0, false, false});
    while (!out.empty() && pty.isOpen()) {
        const Clock::time_point now = Clock::now();
        Segment& segment = out.front();
        if (!frontArmed) {
            // The gap starts when the previous bytes would have been through the line, or now if
            // it has been idle longer.
            readyAt = std::max(readyAt, now) + std::chrono::milliseconds(segment.gapMs);
            frontArmed = true;
        }
        if (now < readyAt)
            return readyAt - now;
        if (segment.hangUp) {
            hangUpWhenDrained();
            return drainThenClose();
        }
        const bool paced = options.paced && !segment.atomic;
        qsizetype allowed = segment.data.size() - outOffset;
        // One byte is due at readyAt and one more for each byte time since. A pass that comes 5
        // byte times late may send 6 bytes, one that comes 200 late sends 64.
        if (paced)
            allowed = std::min<qsizetype>({allowed, MaxPacedBurst, 1 + qsizetype((now - readyAt) / Sim::ByteTime)});
        // With a limit of 100 and 90 bytes sent, only 10 more go out, even from the middle of a
        // segment.
        if (faults.hangUpAfterBytes >= 0)
            allowed = qMin<qsizetype>(allowed, faults.hangUpAfterBytes - bytesSent);
        if (allowed <= 0 && faults.hangUpAfterBytes >= 0) {
            // This empties the queue, so segment refers to nothing from here on and must not be
            // used.
            hangUpWhenDrained();
            return drainThenClose();
        }
        const ssize_t n = ::write(pty.masterFd(), segment.data.constData() + outOffset, size_t(allowed));
        if (n < 0) {
            if (errno == EAGAIN || errno == EINTR) {
                blocked = true;
                return std::nullopt;
            }
            qWarning("tolv-sim: write failed: %s", strerror(errno));
            closeLine();
            break;
        }
        outOffset += n;
        bytesSent += n;
        // Paced time moves on by the bytes sent and not to the present, so a late pass is made up
        // for by the next ones.
        readyAt = paced ? readyAt + n * Sim::ByteTime : now;
        if (faults.hangUpAfterBytes >= 0 && bytesSent >= faults.hangUpAfterBytes) {
            hangUpWhenDrained();
            return drainThenClose();
        }
        if (outOffset < segment.data.size()) {
            // An unpaced write that took less than asked means the line is full. A paced one was
            // held back on purpose, and the next round returns the time to wait.
            if (!paced) {
                blocked = true;
                return std::nullopt;
            }
            continue;
        }
        out.pop_front();
        outOffset = 0;
        frontArmed = false;
        if (out.empty() && flooding)
            out.push_back(Segment {floodBlock(), 0, false, false});
    }
    return std::nullopt;
}

QByteArray ControllerSimulator::Private::floodBlock()
{
    QByteArray block;
    block.reserve(FloodBlockBytes);
    if (faults.floodNoise) {
        // Never a line end nor a prompt: one line that grows for ever.
        std::uniform_int_distribution<int> byte(0, 255);
        while (block.size() < FloodBlockBytes) {
            const char c = char(byte(random));
            if (c != '\n' && c != '\r' && c != Sim::Prompt)
                block += c;
        }
    } else {
        while (block.size() < FloodBlockBytes)
            block += QByteArray(Sim::HexBytesPerLine, char(0xA5)).toHex().toUpper() + Sim::LineEnd;
    }
    return block;
}

void ControllerSimulator::Private::hangUpWhenDrained()
{
    // A second call must not move the deadline. What is still queued is dropped; only bytes
    // already written are waited for.
    if (draining)
        return;
    draining = true;
    drainDeadline = Clock::now() + DrainLimit;
    drainQuietChecks = 0;
    out.clear();
    outOffset = 0;
    frontArmed = false;
}

std::optional<Clock::duration> ControllerSimulator::Private::drainThenClose()
{
    // Bytes can still sit in the kernel's buffer between master and slave, so the queue must
    // read empty twice in a row.
    drainQuietChecks = pty.unreadBytes() == 0 ? drainQuietChecks + 1 : 0;
    // Unread counts of 120, 0 and 0 close the line at the third look; any other count starts the
    // two over again.
    if (drainQuietChecks >= 2 || Clock::now() >= drainDeadline) {
        closeLine();
        return std::nullopt;
    }
    return DrainPoll;
}

void ControllerSimulator::Private::closeLine()
{
    // The thread goes on without a line until stop() ends it, so running stays true.
    draining = false;
    pty.close();
    hungUp = true;
    out.clear();
    outOffset = 0;
    frontArmed = false;
    lineBuffer.clear();
    lineClosed.notify_all();
}
