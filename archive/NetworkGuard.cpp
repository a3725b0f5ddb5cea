#include "archive/NetworkGuard.h"

#include <algorithm>
#include <cerrno>
#include <cstdlib>
#include <cstring>
#include <git2.h>
#include <git2/sys/stream.h>
// On Windows libgit2's own sockets stay, without the time-outs for now.
#ifndef _WIN32
#include <fcntl.h>
#include <netdb.h>
#include <poll.h>
#include <sys/socket.h>
#include <unistd.h>
#endif

namespace {

thread_local NetworkGuard* tCurrent = nullptr;

std::chrono::steady_clock::rep now()
{
    return std::chrono::steady_clock::now().time_since_epoch().count();
}

#ifndef _WIN32
// The layout of libgit2 1.5's own socket stream: its ssh transport takes the socket from
// the field s of whatever plain stream it is given.
struct TimedStream {
    git_stream parent;
    char* host;
    char* port;
    int s;
};

NetworkTimeouts timeoutsNow()
{
    NetworkGuard* guard = NetworkGuard::current();
    return guard ? guard->timeouts() : NetworkTimeouts();
}

int waitFor(int socket, short events, int ms)
{
    pollfd entry {socket, events, 0};
    int ready;
    do {
        ready = poll(&entry, 1, ms);
    } while (ready < 0 && errno == EINTR);
    return ready;
}

int connectOne(const addrinfo* address, int timeoutMs)
{
    const int s = socket(address->ai_family, address->ai_socktype | SOCK_CLOEXEC, address->ai_protocol);
    if (s < 0)
        return -1;
    const int flags = fcntl(s, F_GETFL);
    fcntl(s, F_SETFL, flags | O_NONBLOCK);
    if (connect(s, address->ai_addr, address->ai_addrlen) < 0 && errno != EINPROGRESS) {
        close(s);
        return -1;
    }
    if (waitFor(s, POLLOUT, timeoutMs) <= 0) {
        if (NetworkGuard* guard = NetworkGuard::current())
            guard->noteTimeout(true);
        close(s);
        errno = ETIMEDOUT;
        return -1;
    }
    int error = 0;
    socklen_t length = sizeof error;
    getsockopt(s, SOL_SOCKET, SO_ERROR, &error, &length);
    if (error != 0) {
        close(s);
        errno = error;
        return -1;
    }
    // Blocking again, as libssh2 and libgit2 expect; reads wait through poll.
    fcntl(s, F_SETFL, flags);
    return s;
}

int streamConnect(git_stream* base)
{
    auto* stream = reinterpret_cast<TimedStream*>(base);
    addrinfo hints {};
    hints.ai_socktype = SOCK_STREAM;
    hints.ai_family = AF_UNSPEC;
    addrinfo* found = nullptr;
    if (const int code = getaddrinfo(stream->host, stream->port, &hints, &found); code != 0) {
        git_error_set(GIT_ERROR_NET, "%s: %s", stream->host, gai_strerror(code));
        return -1;
    }
    int saved = 0;
    for (const addrinfo* address = found; address && stream->s < 0; address = address->ai_next) {
        stream->s = connectOne(address, timeoutsNow().connectMs);
        saved = errno;
    }
    freeaddrinfo(found);
    if (stream->s < 0) {
        git_error_set(GIT_ERROR_OS, "%s:%s: %s", stream->host, stream->port, std::strerror(saved));
        return -1;
    }
    if (NetworkGuard* guard = NetworkGuard::current()) {
        guard->addSocket(stream->s);
        guard->touch();
    }
    return 0;
}

ssize_t streamRead(git_stream* base, void* data, size_t size)
{
    auto* stream = reinterpret_cast<TimedStream*>(base);
    if (waitFor(stream->s, POLLIN, timeoutsNow().silenceMs) <= 0) {
        if (NetworkGuard* guard = NetworkGuard::current())
            guard->noteTimeout(false);
        git_error_set(GIT_ERROR_NET, "no data");
        return -1;
    }
    ssize_t got;
    do {
        got = recv(stream->s, data, size, 0);
    } while (got < 0 && errno == EINTR);
    if (got < 0) {
        git_error_set(GIT_ERROR_OS, "%s", std::strerror(errno));
        return -1;
    }
    if (got > 0)
        if (NetworkGuard* guard = NetworkGuard::current())
            guard->touch();
    return got;
}

ssize_t streamWrite(git_stream* base, const char* data, size_t size, int /*flags*/)
{
    auto* stream = reinterpret_cast<TimedStream*>(base);
    size_t sent = 0;
    while (sent < size) {
        if (waitFor(stream->s, POLLOUT, timeoutsNow().silenceMs) <= 0) {
            if (NetworkGuard* guard = NetworkGuard::current())
                guard->noteTimeout(false);
            git_error_set(GIT_ERROR_NET, "no progress");
            return -1;
        }
        const ssize_t done = send(stream->s, data + sent, size - sent, MSG_NOSIGNAL);
        if (done < 0 && errno == EINTR)
            continue;
        if (done < 0) {
            git_error_set(GIT_ERROR_OS, "%s", std::strerror(errno));
            return -1;
        }
        sent += size_t(done);
        if (NetworkGuard* guard = NetworkGuard::current())
            guard->touch();
    }
    return ssize_t(size);
}

int streamClose(git_stream* base)
{
    auto* stream = reinterpret_cast<TimedStream*>(base);
    if (stream->s >= 0) {
        if (NetworkGuard* guard = NetworkGuard::current())
            guard->removeSocket(stream->s);
        close(stream->s);
        stream->s = -1;
    }
    return 0;
}

void streamFree(git_stream* base)
{
    auto* stream = reinterpret_cast<TimedStream*>(base);
    streamClose(base);
    std::free(stream->host);
    std::free(stream->port);
    delete stream;
}

int streamNew(git_stream** out, const char* host, const char* port)
{
    auto* stream = new TimedStream {};
    stream->parent.version = GIT_STREAM_VERSION;
    stream->parent.connect = streamConnect;
    stream->parent.read = streamRead;
    stream->parent.write = streamWrite;
    stream->parent.close = streamClose;
    stream->parent.free = streamFree;
    stream->host = strdup(host);
    stream->port = strdup(port);
    stream->s = -1;
    *out = &stream->parent;
    return 0;
}
#endif

} // namespace

NetworkGuard::NetworkGuard(const NetworkTimeouts& timeouts)
    : FTimeouts(timeouts)
    , FLastActivity(now())
{
    NetworkStreams::install();
    tCurrent = this;
    FWatchdog = std::thread([this] { watch(); });
}

NetworkGuard::~NetworkGuard()
{
    {
        const std::lock_guard<std::mutex> lock(FMutex);
        FDone = true;
    }
    FWake.notify_all();
    FWatchdog.join();
    tCurrent = nullptr;
}

NetworkGuard* NetworkGuard::current()
{
    return tCurrent;
}

void NetworkGuard::touch()
{
    FLastActivity = now();
}

QString NetworkGuard::reason() const
{
    if (FConnectTimedOut)
        return QStringLiteral("не удалось соединиться за %1 с").arg(FTimeouts.connectMs / 1000.0);
    return QStringLiteral("нет ответа за %1 с").arg(FTimeouts.silenceMs / 1000.0);
}

void NetworkGuard::addSocket(int socket)
{
    const std::lock_guard<std::mutex> lock(FMutex);
    FSockets.push_back(socket);
}

void NetworkGuard::removeSocket(int socket)
{
    const std::lock_guard<std::mutex> lock(FMutex);
    FSockets.erase(std::remove(FSockets.begin(), FSockets.end(), socket), FSockets.end());
}

void NetworkGuard::watch()
{
    const auto silence =
        std::chrono::duration_cast<std::chrono::steady_clock::duration>(std::chrono::milliseconds(FTimeouts.silenceMs))
            .count();
    std::unique_lock<std::mutex> lock(FMutex);
    while (!FDone) {
        FWake.wait_for(lock, std::chrono::milliseconds(100));
        if (FDone || now() - FLastActivity < silence)
            continue;
            // Reads and writes blocked on these sockets (ssh's among them) end at once.
#ifndef _WIN32
        for (const int socket : FSockets)
            shutdown(socket, SHUT_RDWR);
#endif
        if (!FSockets.empty())
            FTimedOut = true;
    }
}

namespace NetworkStreams {

void install()
{
#ifndef _WIN32
    static const bool installed = [] {
        git_stream_registration registration {};
        registration.version = GIT_STREAM_VERSION;
        registration.init = streamNew;
        return git_stream_register(GIT_STREAM_STANDARD, &registration) == 0;
    }();
    (void)installed;
#endif
}

} // namespace NetworkStreams
