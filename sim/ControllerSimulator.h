#pragma once
// A filling-station controller on a pseudo-terminal: the service shell with rdfile, wrfile and
// reload over the files "config" and "tanks.tbl", plus the line faults a tester needs.
// Runs on its own thread; every public function may be called from any other thread.

#include <QByteArray>
#include <QList>
#include <QString>
#include <QtGlobal>

#include <functional>
#include <memory>

// Counters count non-empty command lines and restart at setFaults().
struct SimulatorFaults {
    bool noEcho = false; // answer without echoing the command
    int silentAfterCommands = -1; // after answering N commands, answer nothing more (not even echo)
    int garbleHexAtCommand = -1; // the Nth rdfile (1-based) gets one hex line garbled (non-hex chars)
    int dropDigitAtRead = -1; // the Nth rdfile (1-based) loses one hex digit of one line
    int halfReplyAtRead = -1; // the Nth rdfile (1-based) prints only the first half of its bytes
    int errorLineAtCommand =
        -1; // the Nth command (1-based) answers an error line in place of its data, then the prompt
    int hangUpAfterCommands = -1; // close the master (hang up) after answering N commands
    int hangUpAfterBytes = -1; // hang up after sending N bytes in all
    QByteArray refuseWrite; // "FILE OFFSET": that wrfile answers an error line and stores nothing
    int refuseWriteTimes = 1; // how often refuseWrite refuses; 0 = always
    int floodAtCommand = -1; // the Nth command (1-based) is answered, after its echo, by endless
                             // output and no prompt, until the next line arrives
    bool floodNoise = false; // the flood is bytes without line ends instead of hex lines
};

struct SimulatorOptions {
    QString stateDir; // holds "config" and "tanks.tbl"; seeded when missing; survives restarts; empty = memory only
    bool paced = false; // send bytes at the byte time of 9600 baud 8N1
    bool randomChunks = false; // cut every reply into random chunks with short gaps
    quint32 seed = 1; // for randomChunks
    QString linkPath {}; // if set, a symlink to the slave device is made here
};

class ControllerSimulator {
public:
    using Responder = std::function<QList<QByteArray>(const QByteArray& command)>;
    using CommandObserver = std::function<void(const QByteArray& command)>;

    explicit ControllerSimulator(SimulatorOptions options);
    ~ControllerSimulator();
    ControllerSimulator(const ControllerSimulator&) = delete;
    ControllerSimulator& operator=(const ControllerSimulator&) = delete;

    // Opens the pty and starts the thread; returns the slave device path. Throws std::runtime_error.
    QString start();
    void stop();
    QString devicePath() const;

    // Every line received, without its line end, in order (empty lines included).
    QList<QByteArray> commands() const;
    void clearCommands();

    QByteArray file(const QByteArray& name) const;
    void setFile(const QByteArray& name, const QByteArray& content);
    int reloadCount() const;

    void setFaults(const SimulatorFaults& faults);
    // Closes the master now; start() after stop() opens a fresh line.
    void hangUp();
    bool isHungUp() const;

    // Scripted mode: every received line is answered by the returned chunks instead of the
    // shell (no echo, no faults but hangUpAfterBytes); each chunk goes out in one write(),
    // chunkGapMs apart. An empty responder returns to the shell.
    void setResponder(Responder responder, int chunkGapMs = 30);
    // Written at once, in one write(), after whatever is already queued.
    void sendRaw(const QByteArray& bytes);

    // Called on the simulator's thread for every line received.
    void setCommandObserver(CommandObserver observer);

private:
    struct Private;
    std::unique_ptr<Private> d;
};
