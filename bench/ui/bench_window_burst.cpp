// The CPU the whole program spends showing a burst of received text: the main window with
// the page "Терминал" on view, its port on a pty, and 2 MB of controller output written to
// the other end by a child process. Prints the CPU seconds (user + system, all threads) from
// the first byte to the last one shown, so that it can be set beside another serial terminal
// fed the same bytes on the same kind of pty.
//   bench_window_burst [megabytes]

#include "bench/ui/ControllerOutput.h"
#include "ui/main/TfmMain.h"

#include <QApplication>
#include <QElapsedTimer>
#include <QPlainTextEdit>
#include <QTabWidget>
#include <QTemporaryDir>
#include <QTextDocument>
#include <QTimer>

#include <cstdio>
#include <cstdlib>
#include <pty.h>
#include <sys/resource.h>
#include <sys/wait.h>
#include <unistd.h>

namespace {

double cpuSeconds()
{
    rusage usage {};
    getrusage(RUSAGE_SELF, &usage);
    return usage.ru_utime.tv_sec + usage.ru_stime.tv_sec + (usage.ru_utime.tv_usec + usage.ru_stime.tv_usec) / 1e6;
}

// What the log shows of the data once all of it has arrived: CR dropped, LF a line break.
qint64 shownCharacters(const QByteArray& data)
{
    return data.size() - data.count('\r');
}

} // namespace

int main(int argc, char* argv[])
{
    QApplication app(argc, argv);
    const double megabytes = argc > 1 ? std::atof(argv[1]) : 2.0;
    const QByteArray burst = controllerOutput(qint64(megabytes * 1024 * 1024));

    int master = -1;
    int slave = -1;
    char device[256] = {};
    if (openpty(&master, &slave, device, nullptr, nullptr) != 0) {
        std::perror("openpty");
        return 1;
    }

    QTemporaryDir dir;
    const QString settings = dir.filePath(QStringLiteral("tolv_conf.ini"));
    QFile file(settings);
    if (!file.open(QIODevice::WriteOnly))
        return 1;
    file.write(QByteArray("[conn]\r\nport=1\r\n[ports]\r\nCOM1=") + device + "\r\n");
    file.close();

    TfmMain::Options options;
    options.settingsPath = settings;
    TfmMain window(options);
    window.show();
    window.findChild<QTabWidget*>(QStringLiteral("pc"))->setCurrentIndex(1);
    const QPlainTextEdit* log = window.findChild<QPlainTextEdit*>(QStringLiteral("mLog"));
    QElapsedTimer settle;
    settle.start();
    while (settle.elapsed() < 500)
        QCoreApplication::processEvents(QEventLoop::AllEvents, 50);

    const double cpuBefore = cpuSeconds();
    QElapsedTimer wall;
    wall.start();
    const pid_t writer = fork();
    if (writer == 0) {
        for (qint64 done = 0; done < burst.size();) {
            const ssize_t n = ::write(master, burst.constData() + done, size_t(burst.size() - done));
            if (n <= 0)
                _exit(1);
            done += n;
        }
        _exit(0);
    }

    // The log holds one character per shown byte and one per line break but the last.
    const qint64 expected = shownCharacters(burst);
    QTimer poll;
    poll.setInterval(20);
    QObject::connect(&poll, &QTimer::timeout, [&] {
        if (log->document()->characterCount() - 1 >= expected || wall.elapsed() > 120000)
            QCoreApplication::quit();
    });
    poll.start();
    app.exec();
    const double cpu = cpuSeconds() - cpuBefore;
    const double seconds = wall.elapsed() / 1000.0;
    waitpid(writer, nullptr, 0);

    std::printf("burst of %.1f MB on %s, page \"Терминал\" on view\n", burst.size() / 1024.0 / 1024.0, device);
    std::printf("  shown: %lld of %lld characters, %d log lines\n",
                static_cast<long long>(log->document()->characterCount() - 1), static_cast<long long>(expected),
                log->document()->blockCount());
    std::printf("  window CPU: %.2f s (user + system, all threads) over %.2f s\n", cpu, seconds);
    ::close(slave);
    ::close(master);
    return 0;
}
