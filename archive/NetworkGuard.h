#pragma once
// Time-outs for the archive's exchanges with the team's remote, which libgit2 1.5 lacks:
// a connection not made within connectMs, or one that moves no data for silenceMs, is cut.
// libgit2's plain sockets (git://, http://, and under https:// and ssh://) are made here; a
// watchdog shuts the sockets of a stalled exchange, which also ends ssh's handshake, which
// libssh2 runs on the socket itself. Private to archive/ (uses <git2.h>).

#include "archive/ArchiveSync.h"

#include <QString>

#include <atomic>
#include <chrono>
#include <condition_variable>
#include <mutex>
#include <thread>
#include <vector>

// One exchange with the remote on this thread, from construction to destruction.
class NetworkGuard {
public:
    explicit NetworkGuard(const NetworkTimeouts& timeouts);
    ~NetworkGuard();
    NetworkGuard(const NetworkGuard&) = delete;
    NetworkGuard& operator=(const NetworkGuard&) = delete;

    // Data moved: the silence starts again.
    void touch();
    // True when the exchange was cut for silence; the Russian reason is then reason().
    bool timedOut() const { return FTimedOut; }
    QString reason() const;

    // The guard of this thread's exchange; null outside one.
    static NetworkGuard* current();
    const NetworkTimeouts& timeouts() const { return FTimeouts; }
    void addSocket(int socket);
    void removeSocket(int socket);
    void noteTimeout(bool connecting)
    {
        FTimedOut = true;
        if (connecting)
            FConnectTimedOut = true;
    }

private:
    void watch();

    NetworkTimeouts FTimeouts;
    std::mutex FMutex;
    std::condition_variable FWake;
    bool FDone = false;
    std::vector<int> FSockets;
    std::atomic<std::chrono::steady_clock::rep> FLastActivity;
    std::atomic<bool> FTimedOut {false};
    std::atomic<bool> FConnectTimedOut {false};
    std::thread FWatchdog;
};

namespace NetworkStreams {
// Puts the timed sockets in place of libgit2's own, once for the program.
void install();
} // namespace NetworkStreams
